/*
 * Supplies the accessible objects for the custom widgets. installAccessibility registers the
 * factory, which chooses by class name: the skinned button gets a class that reads caption and
 * flag from the button's logic at each query and presses through it, while the others reuse
 * QAccessibleWidget with a different role.
 */
#include "window_backend/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>

#include "window_backend/command_widget.h"
#include "window_backend/frame_panel_widget.h"
#include "window_backend/picture_widgets.h"

namespace rindova::qt {
namespace {

class CommandAccessible : public QAccessibleWidget {
 public:
  explicit CommandAccessible(CommandWidget* button)
      : QAccessibleWidget(button, QAccessible::Button), button_(button) {}

  // An accessible name set on the widget wins; the caption stands in only while that name is
  // empty.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString own = widget()->accessibleName();
      return own.isEmpty() ? QString::fromStdString(button_->button().caption()) : own;
    }
    return QAccessibleWidget::text(t);
  }

  // The widget itself is never disabled; the Enabled flag is what counts.
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (!button_->button().enabledFlag()) {
      s.disabled = true;
      s.focusable = false;
    }
    return s;
  }

  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    // This is the call the Return key makes, so the Click handler can run inside it; leave button_
    // untouched afterwards.
    if (action == pressAction())
      button_->button().enterPressed();
    else
      QAccessibleWidget::doAction(action);
  }

  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == pressAction()) return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(action);
  }

 private:
  CommandWidget* button_;
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  // The match is on the full meta-object name, so renaming a class or namespace without its string
  // here loses the role with no compile error.
  if (className == QLatin1String("rindova::qt::CommandWidget"))
    return new CommandAccessible(static_cast<CommandWidget*>(object));
  if (className == QLatin1String("rindova::qt::WindowSurface"))
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  if (className == QLatin1String("rindova::qt::FramePanelWidget"))
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
  if (className == QLatin1String("rindova::qt::ImageCellWidget") ||
      className == QLatin1String("rindova::qt::PictureBoxWidget"))
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
  // Null lets Qt go on to other factories and the base class's name.
  return nullptr;
}

}  // namespace

void installAccessibility() {
  // The static's initialiser runs once, so repeated calls do not register the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
}

}  // namespace rindova::qt
