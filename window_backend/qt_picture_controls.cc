/*
 * Carries picture changes from the program to two Qt widgets and their mouse and key signals back
 * through deliver(). The picture box loads through the host at once and keeps both the loaded
 * picture and an optional scaled copy; what it shows decides its size when auto_size is set. The
 * image cell asks the host for its picture and takes it in a callback, so its requests are tied to
 * its lifetime. Both hold their pictures themselves, and so can answer after the widget is gone.
 */
#include "window_backend/qt_picture_controls.h"

#include <QGuiApplication>
#include <cmath>
#include <string>

#include "window_backend/qt_conversions.h"

namespace rindova::qt {
namespace {

std::optional<Size> sizeOf(const QImage& picture) {
  if (picture.isNull()) return std::nullopt;
  return Size{picture.width(), picture.height()};
}

int layoutFloor(int screen, double ratio) { return static_cast<int>(std::floor(screen / ratio)); }
int layoutCeil(int screen, double ratio) { return static_cast<int>(std::ceil(screen / ratio)); }

}  // namespace

QtPictureBox::QtPictureBox(ControlHost& host, const ControlDesign& design, bool pixelUnits,
                           QWidget* parent, QColor ambientBackground)
    : QtControl(host, design, pixelUnits) {
  auto* box = new PictureBoxWidget(parent, ambientBackground);
  box_ = box;
  // connections_ is the context object: Qt drops these connections when it is destroyed, even if
  // the widget lives longer.
  QObject::connect(box, &PictureBoxWidget::mouseMoved, &connections_,
                   [this] { deliver(EventKind::MouseMove); });
  QObject::connect(box, &PictureBoxWidget::mousePressed, &connections_,
                   [this](MouseButton button) { deliver(EventKind::MouseDown, button); });
  // Without a tab stop the box takes no keyboard and reports no keys.
  if (design.tab_stop) {
    box->setTakesKeyboard(true);
    QObject::connect(box, &PictureBoxWidget::keyPressed, &connections_,
                     [this](Key key) { deliver(EventKind::KeyDown, MouseButton::None, key); });
  }
  attach(box);
}

void QtPictureBox::setFocusRing(std::optional<Rect> area) {
  if (area == ring_) return;
  // Kept before the widget is looked at, so focusRing() answers even without one.
  ring_ = area;
  if (!box_) return;
  // Rect holds edges while QRect takes a width and height: left 10 and right 50 become a width of
  // 40.
  if (area)
    box_->setFocusRing(
        QRect(area->left, area->top, area->right - area->left, area->bottom - area->top));
  else
    box_->setFocusRing(std::nullopt);
}

bool QtPictureBox::loadPicture(std::string_view path) {
  QImage picture = host_.viewerPicture(std::string(path));
  // A failed load leaves the former picture, its scaling and the size as they were.
  if (picture.isNull()) return false;
  picture_ = std::move(picture);
  // shown() prefers the scaled copy, so one left from the former picture would hide the new one
  // and give the wrong size.
  scaled_ = QImage();
  if (box_ && design_.accessible_name.empty()) box_->setAccessibleName(toQString(path));
  if (box_) box_->setPicture(picture_);
  sizeToShown();
  return true;
}

void QtPictureBox::sizeToShown() {
  if (!design_.auto_size) return;
  const double ratio = pixelRatio();
  // Rounded up so that no part of the picture is cut off: 100 screen pixels at ratio 1.5 need 67
  // layout pixels.
  size_ = {toUnits(layoutCeil(shown().width(), ratio)),
           toUnits(layoutCeil(shown().height(), ratio))};
  applyGeometry();
}

void QtPictureBox::showScaledTo(std::optional<Size> size) {
  if (picture_.isNull()) return;
  const bool natural =
      !size || (size->width == picture_.width() && size->height == picture_.height());
  // No size, or the picture's own, means showing the original; the scaled copy is then dropped
  // rather than made at the same size.
  if (natural) {
    if (scaled_.isNull()) return;
    scaled_ = QImage();
  } else {
    if (!scaled_.isNull() && scaled_.size() == QSize(size->width, size->height)) return;
    // Scaled from the original each time, so repeated size changes do not add up their losses.
    scaled_ =
        picture_.scaled(size->width, size->height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  if (box_) box_->setPicture(shown());
  sizeToShown();
}

double QtPictureBox::pixelRatio() const {
  return box_ ? box_->devicePixelRatioF() : qGuiApp->devicePixelRatio();
}

void QtPictureBox::moveScreenPixels(Point at) {
  const double ratio = pixelRatio();
  // With no fraction to make up for, or no picture, a plain move is enough; an exact place set
  // earlier must be cleared.
  if (ratio == 1.0 || shown().isNull()) {
    if (box_) box_->setScreenPlace(std::nullopt);
    move({toUnits(layoutFloor(at.x, ratio)), toUnits(layoutFloor(at.y, ratio))});
    return;
  }
  const int left = layoutFloor(at.x, ratio);
  const int top = layoutFloor(at.y, ratio);
  position_ = {toUnits(left), toUnits(top)};
  // The far edge is rounded up from the picture's place, not its width alone. At ratio 1.5 a
  // picture 100 wide at 100 runs from 66 to 134, so the box is 68 wide, one more than
  // sizeToShown() would give.
  if (design_.auto_size)
    size_ = {toUnits(layoutCeil(at.x + shown().width(), ratio) - left),
             toUnits(layoutCeil(at.y + shown().height(), ratio) - top)};
  applyGeometry();
  if (box_) box_->setScreenPlace(QPoint(at.x, at.y));
}

void QtPictureBox::clearPicture() {
  if (picture_.isNull()) return;
  picture_ = QImage();
  scaled_ = QImage();
  if (box_) box_->setPicture(picture_);
  if (design_.auto_size) {
    // With no picture to measure, the box returns to its design size.
    size_ = {design_.width, design_.height};
    applyGeometry();
  }
}

std::optional<Size> QtPictureBox::pictureSize() const { return sizeOf(picture_); }

// ---------------------------------------------------------------------------

QtImageCell::QtImageCell(ControlHost& host, const ControlDesign& design, bool pixelUnits,
                         QWidget* parent)
    : QtControl(host, design, pixelUnits) {
  auto* cell = new ImageCellWidget(parent, design.stretch);
  cell_ = cell;
  QObject::connect(cell, &ImageCellWidget::mouseMoved, &connections_,
                   [this] { deliver(EventKind::MouseMove); });
  QObject::connect(cell, &ImageCellWidget::mousePressed, &connections_,
                   [this](MouseButton button) { deliver(EventKind::MouseDown, button); });
  QObject::connect(cell, &ImageCellWidget::doubleClicked, &connections_,
                   [this] { deliver(EventKind::DblClick); });
  attach(cell);
}

// The picture may arrive in the yield after the fill (see QtWindowServices);
// until then, and for good when it cannot be decoded, the cell keeps the
// picture it had.
bool QtImageCell::loadPicture(std::string_view path) {
  if (cell_) cell_->setAccessibleName(toQString(path));
  // The callback captures this, which also serves as the owner key by which clearPicture() and the
  // destructor cancel it.
  return host_.requestCellPicture(std::string(path), this, [this](const QImage& picture) {
    picture_ = picture;
    if (cell_) cell_->setPicture(picture_);
  });
}

void QtImageCell::clearPicture() {
  // Cancelled first, even when the cell is empty: a request still under way would otherwise fill
  // the cell after it was cleared.
  host_.cancelCellPictures(this);
  if (cell_ && !cell_->accessibleName().isEmpty()) cell_->setAccessibleName(QString());
  if (picture_.isNull()) return;
  picture_ = QImage();
  if (cell_) cell_->setPicture(picture_);
}

// A picture arriving later would call into a destroyed cell.
QtImageCell::~QtImageCell() { host_.cancelCellPictures(this); }

void QtImageCell::sharePicture(const QImage& picture) {
  // QImage shares its pixels between copies until one is written to, so this is cheap.
  picture_ = picture;
  if (cell_) cell_->setPicture(picture_);
}

std::optional<Size> QtImageCell::pictureSize() const { return sizeOf(picture_); }

void QtImageCell::moveScreenPixels(Point at) {
  const double ratio = cell_ ? cell_->devicePixelRatioF() : qGuiApp->devicePixelRatio();
  move({toUnits(layoutFloor(at.x, ratio)), toUnits(layoutFloor(at.y, ratio))});
}

}  // namespace rindova::qt
