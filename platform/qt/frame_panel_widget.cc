/*
 * Hands itself to the panel object, keeps an image surface at the widget's pixel size, and answers
 * each paint by copying that image to the screen.
 */
#include "platform/qt/frame_panel_widget.h"

#include <QPainter>

#include "controls/property_store.h"

namespace rindova::qt {

FramePanelWidget::FramePanelWidget(QWidget* parent, const rindova::StoredProperties& stored,
                                   QColor ambientBackground)
    : QWidget(parent),
      ambient_(fromQRgb(ambientBackground.rgb())),
      surface_({width(), height()}),
      panel_(*this) {
  // Every pixel is painted from the frame image.
  setAttribute(Qt::WA_OpaquePaintEvent);
  panel_.readProperties(PropertyStore(stored));
}

FramePanelWidget::~FramePanelWidget() = default;

void FramePanelWidget::setAmbientBackground(QColor colour) {
  ambient_ = fromQRgb(colour.rgb());
  panel_.ambientChanged();
}

Size FramePanelWidget::sizeTwips() const {
  return {width() * kTwipsPerPixel, height() * kTwipsPerPixel};
}

RasterSurface& FramePanelWidget::surface() {
  // Qt holds back the resize event of a hidden widget, so the surface may lag behind the widget's
  // size until it is checked here.
  if (surface_.size() != Size{width(), height()}) surface_.resize({width(), height()});
  return surface_;
}

void FramePanelWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, surface_.image());
}

void FramePanelWidget::resizeEvent(QResizeEvent*) {
  // The surface takes the new size first, so the panel finds it ready when told.
  surface_.resize({width(), height()});
  panel_.resized();
}

}  // namespace rindova::qt
