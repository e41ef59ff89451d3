#pragma once

// Small Qt widgets that turn raw input into the events the windows deliver:
// the window's own surface, a clickable label and a check box that moves
// between ticked and unticked only.

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include "platform/window_services.h"

namespace rindova::qt {

// The client area of a window.  A title-bar close is turned into
// closeRequested and refused: the window's handler unloads the window
// itself.  A click whose press and release both land on the surface (not on
// a child control) gives surfaceClicked.  A key of the window's own (one no
// control took) gives keyPressed.
class WindowSurface : public QWidget {
  Q_OBJECT

 public:
  explicit WindowSurface(Qt::WindowFlags flags);

  // Lets the next close through (unloading).
  void allowClose() { closing_ = true; }

 signals:
  void closeRequested();
  void surfaceClicked(rindova::MouseButton button);
  void keyPressed(rindova::Key key);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool onSurface(const QPointF& position) const;

  bool closing_ = false;
  bool pressed_ = false;
};

// A label raising clicked when the left button is pressed and released on it.
class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickLabel(QWidget* parent);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

// A check box that shows the greyed state when the program sets it, while a
// click by the user always gives ticked (from unticked or greyed) or
// unticked (from ticked).
class ValueCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  ValueCheckBox(const QString& text, QWidget* parent);

 protected:
  void nextCheckState() override;
};

}  // namespace rindova::qt
