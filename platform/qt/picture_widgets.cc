/*
 * Two widgets paint a stored picture and turn mouse input into signals. Setting a picture only
 * schedules a repaint; the drawing happens when Qt delivers the paint event. The box fills its own
 * background and paints opaquely, while the cell leaves the pixels it does not cover to its
 * parent.
 */
#include "platform/qt/picture_widgets.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "platform/qt/qt_conversions.h"

namespace rindova::qt {

PictureBoxWidget::PictureBoxWidget(QWidget* parent, QColor background)
    : QWidget(parent), background_(background) {
  // Without tracking, Qt sends move events only while a button is held, and mouseMoved would miss
  // plain hovering.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBoxWidget::setPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void PictureBoxWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect exposed = event->rect();
  painter.fillRect(exposed, background_);
  // Widget and picture share their origin, so one rectangle is both source and target: with a
  // picture 100 wide and columns 60 to 139 exposed, columns 60 to 99 are drawn. A null picture
  // gives an empty rectangle.
  const QRect shown = exposed.intersected(picture_.rect());
  if (!shown.isEmpty()) painter.drawImage(shown.topLeft(), picture_, shown);
}

void PictureBoxWidget::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  emit mouseMoved();
}

void PictureBoxWidget::mousePressEvent(QMouseEvent* event) {
  event->accept();
  emit mousePressed(toMouseButton(event->button()));
}

// The second press of a double-click is a press like any other here.
void PictureBoxWidget::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

ImageCellWidget::ImageCellWidget(QWidget* parent, bool stretch)
    : QWidget(parent), stretch_(stretch) {
  setMouseTracking(true);
}

void ImageCellWidget::setPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void ImageCellWidget::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  if (stretch_) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), picture_);
  } else {
    painter.drawImage(QPoint(0, 0), picture_);
  }
}

void ImageCellWidget::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  emit mouseMoved();
}

void ImageCellWidget::mousePressEvent(QMouseEvent* event) {
  // An accepted event stops here instead of going on to the parent widget.
  event->accept();
  emit mousePressed(toMouseButton(event->button()));
}

// A left double-click replaces the second press; with another button the
// second press stays a press.
void ImageCellWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton)
    emit doubleClicked();
  else
    emit mousePressed(toMouseButton(event->button()));
}

}  // namespace rindova::qt
