/*
 * Draws a push button from a caption and an enabled flag, and reports clicks. The setters store
 * the new state and call update(), which schedules a repaint; paintEvent then reads both fields.
 * The flag also decides whether a mouse release emits clicked().
 */
#include "platform/qt/command_widget.h"

#include <QMouseEvent>
#include <QPainter>

namespace rindova::qt {

CommandWidget::CommandWidget(QWidget* parent, const rindova::StoredProperties& stored,
                             const QFont& ambientFont)
    : QWidget(parent) {
  setFont(ambientFont);
  for (const auto& [name, value] : stored)
    if (name == "Caption") caption_ = value;
}

CommandWidget::~CommandWidget() = default;

std::string CommandWidget::caption() const { return caption_; }

void CommandWidget::setCaption(std::string_view caption) {
  caption_ = std::string(caption);
  update();
}

bool CommandWidget::enabledFlag() { return enabled_; }

void CommandWidget::setEnabledFlag(bool enabled) {
  enabled_ = enabled;
  update();
}

void CommandWidget::initialize() { update(); }

void CommandWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().button());
  painter.setPen(enabled_ ? palette().buttonText().color() : palette().mid().color());
  // A one-pixel outline reaches one pixel past the rectangle's width and height, so a 100 by 30
  // widget passes 99 by 29.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(caption_));
}

void CommandWidget::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the widget after a press cancels the click.
  if (enabled_ && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace rindova::qt
