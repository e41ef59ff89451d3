/*
 * Lets a framed panel draw into an image the widget holds, and copies that image to the screen. A
 * resize fits the image first and then tells the panel; the panel's painted() call schedules the
 * repaint, and paintEvent only copies.
 */
#include "window_backend/frame_panel_widget.h"

#include <QPainter>

#include "controls/property_store.h"
#include "window_backend/screen_pixels.h"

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

// Counts per device pixel, while sizeTwips() starts from logical ones: at a ratio of 2, a width of
// 100 divides out to 200 screen pixels.
double FramePanelWidget::twipsPerPixel() const { return kTwipsPerPixel / devicePixelRatioF(); }

Size FramePanelWidget::screenSize() const { return screenPixelsOf(*this); }

RasterSurface& FramePanelWidget::surface() {
  // The pixel ratio can change without a resize event, so the size is checked here too.
  if (surface_.size() != screenSize()) surface_.resize(screenSize());
  return surface_;
}

void FramePanelWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawScreenPixels(painter, surface_.image());
}

void FramePanelWidget::resizeEvent(QResizeEvent*) {
  surface_.resize(screenSize());
  panel_.resized();
}

}  // namespace rindova::qt
