#pragma once

// The picture box and the image cell of a Qt window.

#include <QColor>

#include "window_backend/picture_widgets.h"
#include "window_backend/qt_control.h"

namespace rindova::qt {

// A picture box: a container (its children are placed in pixels) showing
// one picture at its natural size; with auto_size it takes the picture's
// size.  MouseMove and MouseDown (with the button).
class QtPictureBox : public QtControl, public PictureHolder {
 public:
  QtPictureBox(ControlHost& host, const ControlDesign& design, bool pixelUnits, QWidget* parent,
               QColor ambientBackground);

  bool loadPicture(std::string_view path) override;
  void clearPicture() override;
  bool hasPicture() const override { return !picture_.isNull(); }
  std::optional<Size> pictureSize() const override;
  // On a scaled screen the box covers the layout pixels the picture falls
  // in, and the picture stands at its exact screen pixel inside it.
  void moveScreenPixels(Point at) override;
  void showScaledTo(std::optional<Size> size) override;
  void setFocusRing(std::optional<Rect> area) override;
  std::optional<Rect> focusRing() const override { return ring_; }

 private:
  double pixelRatio() const;
  std::optional<Rect> ring_;
  // The picture as shown: scaled, or the picture itself.
  const QImage& shown() const { return scaled_.isNull() ? picture_ : scaled_; }
  void sizeToShown();

  QImage picture_;
  QImage scaled_;
  QPointer<PictureBoxWidget> box_;
};

// An image cell of a control array: its picture stretched to the cell.
// MouseMove, MouseDown (with the button) and DblClick, with the cell's index.
class QtImageCell : public QtControl, public PictureHolder {
 public:
  QtImageCell(ControlHost& host, const ControlDesign& design, bool pixelUnits, QWidget* parent);
  ~QtImageCell() override;

  bool loadPicture(std::string_view path) override;
  void clearPicture() override;
  bool hasPicture() const override { return !picture_.isNull(); }
  std::optional<Size> pictureSize() const override;
  void moveScreenPixels(Point at) override;

  // A new element of the array starts with the picture of the one it copies.
  void sharePicture(const QImage& picture);
  const QImage& picture() const { return picture_; }

 private:
  QImage picture_;
  QPointer<ImageCellWidget> cell_;
};

}  // namespace rindova::qt
