/*
 * Maps logical coordinates to device ones: toDevice moves a point by the window origin, multiplies
 * by the signed factors of scale(), then adds the viewport origin. The scaled modes divide by the
 * window extent, which the setters keep non-zero; code that writes the fields directly must do the
 * same.
 */
#include "pictures/wmf/wmf_mapping.h"

#include <cmath>

#include "pictures/wmf/wmf_records.h"

namespace rindova::qt::wmf {

namespace {

constexpr double kDpi = 96;

bool extentsApply(int mode) { return mode == kMmIsotropic || mode == kMmAnisotropic; }

// Extents stay whole numbers no larger than this, so that every scale and
// every mapped coordinate is finite.
constexpr double kLargestExtent = 1e9;

bool validExtent(double x, double y) {
  return x != 0 && y != 0 && std::abs(x) <= kLargestExtent && std::abs(y) <= kLargestExtent;
}

}  // namespace

QPointF Mapping::scale() const {
  switch (map_mode) {
    // In the metric modes y grows upwards, hence the minus; 254 units of 0.1 mm make one inch, or
    // 96 pixels.
    case kMmLoMetric:
      return {kDpi / 254, -kDpi / 254};
    case kMmHiMetric:
      return {kDpi / 2540, -kDpi / 2540};
    case kMmLoEnglish:
      return {kDpi / 100, -kDpi / 100};
    case kMmHiEnglish:
      return {kDpi / 1000, -kDpi / 1000};
    case kMmTwips:
      return {kDpi / 1440, -kDpi / 1440};
    // Both axes take the smaller factor but keep their own signs: 2 and -1 become 1 and -1.
    case kMmIsotropic: {
      const double sx = viewport_ext.x() / window_ext.x();
      const double sy = viewport_ext.y() / window_ext.y();
      const double s = std::min(std::abs(sx), std::abs(sy));
      return {std::copysign(s, sx), std::copysign(s, sy)};
    }
    case kMmAnisotropic:
      return {viewport_ext.x() / window_ext.x(), viewport_ext.y() / window_ext.y()};
    default:  // kMmText and unknown modes
      return {1, 1};
  }
}

QPointF Mapping::toDevice(double x, double y) const {
  const QPointF s = scale();
  return {(x - window_org.x()) * s.x() + viewport_org.x(),
          (y - window_org.y()) * s.y() + viewport_org.y()};
}

void Mapping::setWindowExt(double x, double y) {
  // The map mode has to be set first: an extent given in a fixed mode is dropped, not remembered.
  if (!validExtent(x, y) || !extentsApply(map_mode)) return;
  window_ext = {x, y};
}

void Mapping::setViewportExt(double x, double y) {
  if (!validExtent(x, y) || !extentsApply(map_mode)) return;
  viewport_ext = {x, y};
}

}  // namespace rindova::qt::wmf
