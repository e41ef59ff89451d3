#include "controls/raster_shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rindova {
namespace {

// Columns left out at each end of the row `k` rows from the top or bottom
// edge of a shape whose corners are ellipses of the given size.
long long cornerInset(long long k, long long ellipse_width, long long ellipse_height) {
  if (ellipse_width <= 0 || ellipse_height <= 0) return 0;
  const double a = ellipse_width / 2.0;
  const double b = ellipse_height / 2.0;
  const double centre_offset = b - (k + 0.5);
  if (centre_offset <= 0) return 0;
  const double dy = centre_offset / b;
  const double half_width = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
  const double inset = std::ceil(a - half_width - 0.5 - 1e-9);
  return std::max(0LL, static_cast<long long>(inset));
}

struct Span {
  long long begin = 0;
  long long end = 0;  // excluded
};

}  // namespace

void rasteriseShape(long long left, long long top, long long right, long long bottom,
                    long long ellipse_width, long long ellipse_height, int clip_width,
                    int clip_height, const SpanSink& sink) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const long long width = right - left;
  const long long height = bottom - top;
  if (width <= 0 || height <= 0 || clip_width <= 0 || clip_height <= 0) return;
  long long ew = std::min(ellipse_width, width);
  long long eh = std::min(ellipse_height, height);
  if (ew <= 0 || eh <= 0) ew = eh = 0;

  auto span_of = [&](long long y) -> Span {
    if (y < top || y >= bottom) return {};
    const long long k = std::min(y - top, bottom - 1 - y);
    const long long inset = cornerInset(k, ew, eh);
    return {left + inset, right - inset};
  };
  auto emit = [&](SpanKind kind, long long y, long long begin, long long end) {
    begin = std::max(begin, 0LL);
    end = std::min(end, static_cast<long long>(clip_width));
    if (begin < end)
      sink(kind, static_cast<int>(y), static_cast<int>(begin), static_cast<int>(end));
  };

  const long long first_row = std::max(top, 0LL);
  const long long last_row = std::min(bottom, static_cast<long long>(clip_height));
  for (long long y = first_row; y < last_row; ++y) {
    const Span row = span_of(y);
    if (row.begin >= row.end) continue;
    const Span above = span_of(y - 1);
    const Span below = span_of(y + 1);
    const long long inner_begin = std::max({row.begin + 1, above.begin, below.begin});
    const long long inner_end = std::min({row.end - 1, above.end, below.end});
    if (above.begin >= above.end || below.begin >= below.end || inner_begin >= inner_end) {
      emit(SpanKind::Outline, y, row.begin, row.end);
      continue;
    }
    emit(SpanKind::Outline, y, row.begin, inner_begin);
    emit(SpanKind::Interior, y, inner_begin, inner_end);
    emit(SpanKind::Outline, y, inner_end, row.end);
  }
}

}  // namespace rindova
