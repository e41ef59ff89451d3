#include "pictures/wmf/wmf_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pictures/wmf/wmf_limits.h"
#include "pictures/wmf/wmf_mapping.h"
#include "pictures/wmf/wmf_records.h"

namespace rindova::qt::wmf {

namespace {

constexpr int kDefaultInch = 1440;

}  // namespace

QSize fitOutput(QSizeF size) {
  const double w = std::max(size.width(), 1.0);
  const double h = std::max(size.height(), 1.0);
  const double shrink = std::min({1.0, kMaxOutputSide / w, kMaxOutputSide / h,
                                  std::sqrt(static_cast<double>(kMaxOutputPixels) / (w * h))});
  const auto side = [](double v) {
    return std::clamp(static_cast<int>(std::floor(v + 0.5)), 1, kMaxOutputSide);
  };
  int out_w = side(w * shrink);
  int out_h = side(h * shrink);
  // Rounding to the nearest pixel may step past the pixel bound: the side
  // that rounding enlarged most gives up a pixel until the picture fits, so
  // the aspect stays within a pixel of the file's.
  while (std::int64_t{out_w} * out_h > kMaxOutputPixels) {
    if (out_w * h >= out_h * w)
      --out_w;
    else
      --out_h;
  }
  return {out_w, out_h};
}

std::optional<Frame> findFrame(QByteArrayView bytes, const WmfHeader& header) {
  Frame frame;
  if (header.placeable) {
    const double w = header.right - header.left;
    const double h = header.bottom - header.top;
    if (w == 0 || h == 0) return std::nullopt;
    const int inch = header.inch == 0 ? kDefaultInch : header.inch;
    frame.window_org = {static_cast<double>(header.left), static_cast<double>(header.top)};
    frame.window_ext = {w, h};
    frame.natural = fitOutput({std::abs(w) * 96 / inch, std::abs(h) * 96 / inch});
    return frame;
  }
  std::optional<QPointF> org;
  std::optional<QPointF> ext;
  std::optional<QPointF> viewport_ext;
  int map_mode = kMmText;
  WmfRecordReader reader(bytes, header.first_record);
  WmfRecord record;
  while (reader.next(record)) {
    const int function = record.function();
    // Past the extent, the records that set up the mapping still count;
    // the first other one ends the search.
    const bool mapping = function == kSetMapMode || function == kSetWindowOrg ||
                         function == kSetViewportExt || function == kSetViewportOrg;
    if (ext && !mapping) break;
    if (function == kSetMapMode && record.has(1)) map_mode = record.i16(0);
    if (!record.has(2)) continue;
    const QPointF value(record.i16(1), record.i16(0));
    const bool extent = value.x() != 0 && value.y() != 0;
    if (function == kSetWindowOrg && !org) org = value;
    if (function == kSetWindowExt && !ext && extent) ext = value;
    if (function == kSetViewportExt && !viewport_ext && extent) viewport_ext = value;
  }
  if (!ext) return std::nullopt;
  frame.window_org = org.value_or(QPointF());
  frame.window_ext = *ext;
  // Without the header the extent's units are the mapping's: device pixels
  // in the text mode (also when no mode is set), the mode's own units in
  // the metric modes, and the viewport's pixels in the scaled modes.
  Mapping mapping;
  mapping.map_mode = map_mode;
  mapping.window_ext = *ext;
  mapping.viewport_ext = viewport_ext.value_or(*ext);
  const QPointF scale = mapping.scale();
  frame.natural = fitOutput({std::abs(ext->x() * scale.x()), std::abs(ext->y() * scale.y())});
  return frame;
}

}  // namespace rindova::qt::wmf
