/*
 * Shows pictures and passes mouse and key input on as signals. The common base holds the picture
 * and its optional page colour; the derived widgets differ in how they paint and in what a
 * double-click means. Setters that alter the look store their value and request a repaint, so the
 * drawing itself happens in paintEvent.
 */
#include "window_backend/picture_widgets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include "pictures/picture_loader.h"
#include "window_backend/qt_conversions.h"

namespace rindova::qt {
namespace {

// The focus ring stands this far outside the cell, this wide: within the
// gap between two cells.
constexpr int kRingGap = 1;
constexpr int kRingWidth = 2;

}  // namespace

PictureSurface::PictureSurface(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void PictureSurface::setPicture(const QImage& picture) {
  picture_ = picture;
  page_ = pageColour(picture);
  update();
}

void PictureSurface::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  emit mouseMoved();
}

void PictureSurface::mousePressEvent(QMouseEvent* event) {
  event->accept();
  emit mousePressed(toMouseButton(event->button()));
}

// Qt sends the second press of a pair as a double-click, so passing it on gives mousePressed for
// both presses.
void PictureSurface::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

PictureBoxWidget::PictureBoxWidget(QWidget* parent, QColor background)
    : PictureSurface(parent), background_(background) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBoxWidget::setScreenPlace(std::optional<QPoint> at) {
  if (at == screen_place_) return;
  screen_place_ = at;
  // With a place set, painting may cover just the picture's rectangle, so the widget can no longer
  // promise to fill every pixel.
  setAttribute(Qt::WA_OpaquePaintEvent, !at);
  update();
}

void PictureBoxWidget::setTakesKeyboard(bool takes) {
  takes_keyboard_ = takes;
  // Tab only: a click on a cell keeps the focus where it was, as before.
  setFocusPolicy(takes ? Qt::TabFocus : Qt::NoFocus);
}

void PictureBoxWidget::setFocusRing(std::optional<QRect> ring) {
  if (ring == ring_) return;
  // The old ring's area is repainted to erase it and the new one's to draw it, each reaching gap
  // plus width, 3 pixels, beyond the cell.
  if (ring_)
    update(ring_->adjusted(-kRingGap - kRingWidth, -kRingGap - kRingWidth, kRingGap + kRingWidth,
                           kRingGap + kRingWidth));
  ring_ = ring;
  if (ring_)
    update(ring_->adjusted(-kRingGap - kRingWidth, -kRingGap - kRingWidth, kRingGap + kRingWidth,
                           kRingGap + kRingWidth));
}

void PictureBoxWidget::keyPressEvent(QKeyEvent* event) {
  // A key not taken goes to the base class, which ignores it so that Qt offers it to the parent.
  const Key key = takes_keyboard_ ? toKey(*event) : Key::None;
  if (key == Key::None) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  emit keyPressed(key);
}

void PictureBoxWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void PictureBoxWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void PictureBoxWidget::paintEvent(QPaintEvent* event) {
  paintPicture(event);
  // The painter in paintPicture has ended by now, as a second painter on the same widget requires.
  if (!ring_ || !hasFocus()) return;
  QPainter painter(this);
  QPen pen(palette().color(QPalette::Highlight), kRingWidth);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  const int out = kRingGap + kRingWidth / 2;
  painter.drawRect(QRectF(*ring_).adjusted(-out, -out, out, out));
}

void PictureBoxWidget::paintPicture(QPaintEvent* event) {
  QPainter painter(this);
  const QRect exposed = event->rect();
  if (screen_place_ && !picture().isNull()) {
    // Drawn in screen pixels from the painter's own origin, so that every
    // picture pixel lands on one screen pixel whatever the rounding of the
    // box's place.
    const QTransform device = painter.deviceTransform();
    const qreal ratio = devicePixelRatioF();
    const QPointF parent_origin = device.map(QPointF(-x(), -y()));
    // The place counts from the parent's origin, the drawing from the box's. At a ratio of 1.5, a
    // box at x 11 starts at 16.5, so a place of 17 gives an offset of 0.5.
    const QPointF offset = QPointF(*screen_place_) + parent_origin - device.map(QPointF(0, 0));
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    const QRectF area(offset, QSizeF(picture().size()));
    painter.fillRect(area, page().value_or(background_));
    painter.drawImage(area.topLeft(), picture());
    return;
  }
  painter.fillRect(exposed, background_);
  const QRect shown = exposed.intersected(picture().rect());
  if (shown.isEmpty()) return;
  // A picture drawn on a page (a metafile's white) shows it where it draws
  // nothing.
  if (page()) painter.fillRect(shown, *page());
  painter.drawImage(shown.topLeft(), picture(), shown);
}

ImageCellWidget::ImageCellWidget(QWidget* parent, bool stretch)
    : PictureSurface(parent), stretch_(stretch) {}

void ImageCellWidget::paintEvent(QPaintEvent*) {
  if (picture().isNull()) return;
  QPainter painter(this);
  if (stretch_) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), picture());
  } else {
    painter.drawImage(QPoint(0, 0), picture());
  }
}

// Unlike in the base class, a left double-click gives doubleClicked in place of a second
// mousePressed; other buttons still count as presses.
void ImageCellWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton)
    emit doubleClicked();
  else
    emit mousePressed(toMouseButton(event->button()));
}

}  // namespace rindova::qt
