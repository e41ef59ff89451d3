#pragma once

// The skinned push button on screen.  The widget is thin: it forwards mouse,
// focus and resize events to the button's logic and shows the face and the
// caption the logic decided.

#include <QFont>
#include <QWidget>

#include <string>
#include <string_view>

#include "platform/window_services.h"

namespace rindova::qt {

class CommandWidget : public QWidget {
  Q_OBJECT

 public:
  // `stored` are the design-time properties of the button; `ambientFont` is
  // the font of the form that holds it (the button's font when none is stored).
  CommandWidget(QWidget* parent, const rindova::StoredProperties& stored,
                const QFont& ambientFont);
  ~CommandWidget() override;

  std::string caption() const;
  void setCaption(std::string_view caption);

  // The Enabled getter: reading it brings the face up to date with the flag.
  bool enabledFlag();
  void setEnabledFlag(bool enabled);

  // Paints the normal face; the windows call it once after loading.
  void initialize();

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::string caption_;
  bool enabled_ = true;
};

}  // namespace rindova::qt
