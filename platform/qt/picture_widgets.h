#pragma once

// The widgets that show pictures: the picture box (a background colour with
// the picture at its natural size in the top-left corner; a container for
// other controls) and the image cell (the picture stretched to the cell, or
// nothing, so that the container shows through).  Both report pointer moves
// and presses; the cell also double-clicks.

#include <QColor>
#include <QImage>
#include <QWidget>

#include "platform/window_services.h"

namespace rindova::qt {

// What both hold and report: a picture, pointer moves and button presses.
class PictureSurface : public QWidget {
  Q_OBJECT

 public:
  explicit PictureSurface(QWidget* parent);

  void setPicture(const QImage& picture);
  const QImage& picture() const { return picture_; }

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
};

class PictureBoxWidget : public PictureSurface {
  Q_OBJECT

 public:
  PictureBoxWidget(QWidget* parent, QColor background);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor background_;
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
