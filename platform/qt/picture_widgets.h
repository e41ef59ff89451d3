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

class PictureBoxWidget : public QWidget {
  Q_OBJECT

 public:
  PictureBoxWidget(QWidget* parent, QColor background);

  void setPicture(const QImage& picture);
  const QImage& picture() const { return picture_; }

 signals:
  void mouseMoved();
  void mousePressed(rindova::MouseButton button);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QColor background_;
  QImage picture_;
};

class ImageCellWidget : public QWidget {
  Q_OBJECT

 public:
  ImageCellWidget(QWidget* parent, bool stretch);

  void setPicture(const QImage& picture);
  const QImage& picture() const { return picture_; }

 signals:
  void mouseMoved();
  void mousePressed(rindova::MouseButton button);
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool stretch_;
  QImage picture_;
};

}  // namespace rindova::qt
