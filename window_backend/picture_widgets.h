#pragma once

// The widgets that show pictures: the picture box (a background colour with
// the picture at its natural size in the top-left corner, on the picture's
// page where it names one: picture_loader.h; a container for other
// controls) and the image cell (the picture stretched to the cell, or
// nothing, so that the container shows through).  Both report pointer moves
// and presses; the cell also double-clicks.

#include <QColor>
#include <QImage>
#include <QWidget>
#include <optional>

#include "platform/window_services.h"

namespace rindova::qt {

// What both hold and report: a picture, pointer moves and button presses.
class PictureSurface : public QWidget {
  Q_OBJECT

 public:
  explicit PictureSurface(QWidget* parent);

  void setPicture(const QImage& picture);
  const QImage& picture() const { return picture_; }
  // The page the picture is shown on (pageColour), when it names one.
  const std::optional<QColor>& page() const { return page_; }

 signals:
  void mouseMoved();
  void mousePressed(rindova::MouseButton button);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // The second press of a double-click is a press like any other here.
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QImage picture_;
  std::optional<QColor> page_;
};

class PictureBoxWidget : public PictureSurface {
  Q_OBJECT

 public:
  PictureBoxWidget(QWidget* parent, QColor background);

  // On a scaled screen: the picture's top-left corner in screen pixels of
  // the parent, where it is drawn one picture pixel to one screen pixel;
  // what the box covers beyond the picture shows the parent.  nullopt: the
  // picture stands in the box's top-left corner, as at ratio 1.
  void setScreenPlace(std::optional<QPoint> at);

  // A box that takes the keyboard gets the focus from the Tab key, reports
  // the keys it acts on and, while it has the focus, draws a ring just
  // outside `ring` (its own pixels).
  void setTakesKeyboard(bool takes);
  void setFocusRing(std::optional<QRect> ring);

 signals:
  void keyPressed(rindova::Key key);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void paintPicture(QPaintEvent* event);

  QColor background_;
  std::optional<QPoint> screen_place_;
  bool takes_keyboard_ = false;
  std::optional<QRect> ring_;
};

class ImageCellWidget : public PictureSurface {
  Q_OBJECT

 public:
  ImageCellWidget(QWidget* parent, bool stretch);

 signals:
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  // A left double-click replaces the second press; with another button the
  // second press stays a press.
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool stretch_;
};

}  // namespace rindova::qt
