#include "controls/raster_shapes.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace rindova {
namespace {

// Corner ellipses larger than this are beyond any surface; the limit keeps
// the tables below small whatever a caller passes.
constexpr long long kMaxEllipse = 1 << 16;

struct Run {
  long long begin = 0;
  long long end = 0;  // excluded
  bool empty() const { return begin >= end; }
};

// The error terms of the integer midpoint rule for an ellipse of w x h
// whole pixels (Alois Zingl, "A Rasterizing Algorithm for Drawing Curves"),
// started on the horizontal axis as the device context starts it.
struct EllipseStepper {
  EllipseStepper(long long w, long long h) {
    const long long a = w - 1;
    const long long b = h - 1;
    a_step = 8 * a * a;
    b_step = 8 * b * b;
    dx = 4 * b * b * (1 - a);
    dy = 4 * a * a * (1 + b % 2);
    err = dx + dy + a * a * (b % 2);
  }
  // Which coordinates the next step moves: x (across) and y (down the
  // quadrant, away from the horizontal axis).
  std::pair<bool, bool> step() {
    const std::int64_t e2 = 2 * err;
    const bool move_x = e2 >= dx;
    if (move_x) {
      dx += b_step;
      err += dx;
    }
    const bool move_y = e2 <= dy;
    if (move_y) {
      dy += a_step;
      err += dy;
    }
    return {move_x, move_y};
  }
  std::int64_t a_step, b_step, dx, dy, err;
};

// What the midpoint rule gives for one ellipse of w x h pixels, both
// halves of it the device context uses: the run of pixels the one-pixel
// outline's quadrant holds on each of its rows, and the inset of each row
// of the region.  Worked out once per size and kept for the next shapes
// (the rings of a panel share their corners).
struct EllipseTables {
  long long w = 0;
  long long h = 0;
  // Quadrant rows: entry k holds the x run (first, last) of the points at
  // y = h / 2 + k, counting x from the ellipse's left edge.
  std::vector<std::pair<long long, long long>> quadrant;
  // Region: row j of the lower half (j from h / 2 to h - 1) leaves inset[j]
  // pixels out at each end; the upper half mirrors it.
  std::vector<long long> inset;
};

EllipseTables makeTables(long long w, long long h) {
  EllipseTables t;
  t.w = w;
  t.h = h;
  {
    long long x = w - 1;
    long long y = h / 2;
    EllipseStepper stepper(w, h);
    while (x >= w / 2) {
      const auto k = static_cast<size_t>(y - h / 2);
      if (k == t.quadrant.size()) t.quadrant.push_back({x, x});
      t.quadrant[k].first = x;
      const auto [move_x, move_y] = stepper.step();
      if (move_x) --x;
      if (move_y) ++y;
    }
  }
  t.inset.assign(static_cast<size_t>(h), 0);
  long long x = 0;
  long long y = h / 2;
  EllipseStepper stepper(w, h);
  while (x <= w / 2) {
    const auto [move_x, move_y] = stepper.step();
    if (move_x) ++x;
    if (move_y && y + 1 < h) t.inset[static_cast<size_t>(++y)] = x;
  }
  for (long long j = y + 1; j < h; ++j) t.inset[static_cast<size_t>(j)] = x;
  return t;
}

std::shared_ptr<const EllipseTables> tablesFor(long long w, long long h) {
  thread_local std::vector<std::shared_ptr<const EllipseTables>> kept;
  for (const auto& t : kept)
    if (t->w == w && t->h == h) return t;
  if (kept.size() == 4) kept.erase(kept.begin());
  kept.push_back(std::make_shared<const EllipseTables>(makeTables(w, h)));
  return kept.back();
}

// The round-rectangle region over [left, right) x [top, bottom), each corner
// cut by an ellipse of w x h: per row, the run of pixels it covers.
class RoundRectRegion {
 public:
  RoundRectRegion(long long left, long long top, long long right, long long bottom, long long w,
                  long long h)
      : left_(left), top_(top), right_(right), bottom_(bottom) {
    w = std::min(w, right - left);
    h = std::min(h, bottom - top);
    if (w < 2 || h < 2) return;  // square corners
    h_ = h;
    tables_ = tablesFor(w, h);
  }

  Run row(long long y) const {
    if (y < top_ || y >= bottom_ || left_ >= right_) return {};
    long long inset = 0;
    if (h_ > 0) {
      const long long from_top = y - top_;
      const long long from_bottom_band = y - (bottom_ - h_);
      if (from_top < h_ / 2)
        inset = tables_->inset[static_cast<size_t>(h_ - 1 - from_top)];
      else if (from_bottom_band > h_ / 2)
        inset = tables_->inset[static_cast<size_t>(from_bottom_band)];
    }
    return {left_ + inset, right_ - inset};
  }

 private:
  long long left_, top_, right_, bottom_;
  long long h_ = 0;  // 0: square corners
  std::shared_ptr<const EllipseTables> tables_;
};

// The closed outline a one-pixel pen draws for a rounded rectangle: the
// corner ellipse's first quadrant, counter-clockwise from the horizontal
// axis, placed in the top-right corner and mirrored across and down, the
// four arcs joined by the straight edges.  Per row, its runs.
class ThinOutline {
 public:
  ThinOutline(long long left, long long top, long long right, long long bottom, long long w,
              long long h)
      : left_(left),
        top_(top),
        right_(right),
        bottom_(bottom),
        w_(w),
        h_(h),
        tables_(tablesFor(w, h)),
        quadrant_(tables_->quadrant) {
    // The quadrant's last point joins its mirror across the top; its first
    // point (on the right edge) joins its mirror below along the side.
    top_line_ = top + h - 1 - (h / 2 + static_cast<long long>(quadrant_.size()) - 1);
    side_from_ = top + h - 1 - h / 2;
  }

  std::vector<Run> row(long long y) const {
    std::vector<Run> runs;
    const long long mirrored = top_ + bottom_ - 1 - y;  // the row the upper half gives
    const long long upper = std::min(y, mirrored);      // the same row seen from the top
    if (upper == top_line_) {
      const long long x_last = right_ - w_ + quadrant_.back().first;
      runs.push_back({left_ + right_ - 1 - x_last, x_last + 1});
    }
    const long long k = top_ + h_ - 1 - upper - h_ / 2;
    if (k >= 0 && k < static_cast<long long>(quadrant_.size())) {
      const auto [first, last] = quadrant_[static_cast<size_t>(k)];
      const long long x0 = right_ - w_ + first;
      const long long x1 = right_ - w_ + last;
      runs.push_back({x0, x1 + 1});
      runs.push_back({left_ + right_ - 1 - x1, left_ + right_ - x0});
    }
    if (upper >= side_from_) {
      runs.push_back({right_ - 1, right_});
      runs.push_back({left_, left_ + 1});
    }
    std::sort(runs.begin(), runs.end(), [](Run p, Run q) { return p.begin < q.begin; });
    std::vector<Run> merged;
    for (const Run& r : runs) {
      if (!merged.empty() && r.begin <= merged.back().end)
        merged.back().end = std::max(merged.back().end, r.end);
      else
        merged.push_back(r);
    }
    return merged;
  }

 private:
  long long left_, top_, right_, bottom_, w_, h_;
  std::shared_ptr<const EllipseTables> tables_;
  const std::vector<std::pair<long long, long long>>& quadrant_;
  long long top_line_ = 0;
  long long side_from_ = 0;
};

}  // namespace

void rasteriseShape(long long left, long long top, long long right, long long bottom,
                    long long ellipse_width, long long ellipse_height, int pen_width,
                    int clip_width, int clip_height, const SpanSink& sink) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const long long width = right - left;
  const long long height = bottom - top;
  if (width <= 0 || height <= 0) return;
  // Every pixel of a shape lies in its rectangle.
  if (right <= 0 || bottom <= 0 || left >= clip_width || top >= clip_height) return;
  const long long w =
      std::min({ellipse_width < 0 ? -ellipse_width : ellipse_width, width, kMaxEllipse});
  const long long h =
      std::min({ellipse_height < 0 ? -ellipse_height : ellipse_height, height, kMaxEllipse});
  const bool rounded = w > 2 && h > 2;
  const long long pen = std::max(pen_width, 1);

  const long long first_row = std::max(top, 0LL);
  const long long last_row = std::min(bottom, static_cast<long long>(clip_height));
  auto emit = [&](SpanKind kind, long long y, Run run) {
    const long long begin = std::max(run.begin, 0LL);
    const long long end = std::min(run.end, static_cast<long long>(clip_width));
    if (begin < end)
      sink(kind, static_cast<int>(y), static_cast<int>(begin), static_cast<int>(end));
  };

  if (rounded && pen == 1) {
    const RoundRectRegion region(left, top, right, bottom, w, h);
    const ThinOutline outline(left, top, right, bottom, w, h);
    for (long long y = first_row; y < last_row; ++y) {
      emit(SpanKind::Interior, y, region.row(y));
      for (const Run& run : outline.row(y)) emit(SpanKind::Outline, y, run);
    }
    return;
  }

  // A band `pen` wide inside the shape's edge; the square rectangle's one-
  // pixel outline is the same band.
  const long long inner_w = rounded ? std::max(0LL, w - 2 * pen) : 0;
  const long long inner_h = rounded ? std::max(0LL, h - 2 * pen) : 0;
  const RoundRectRegion outer(left, top, right, bottom, rounded ? w : 0, rounded ? h : 0);
  const RoundRectRegion inner(left + pen, top + pen, right - pen, bottom - pen, inner_w, inner_h);
  for (long long y = first_row; y < last_row; ++y) {
    const Run o = outer.row(y);
    const Run i = inner.row(y);
    if (i.empty()) {
      emit(SpanKind::Outline, y, o);
      continue;
    }
    emit(SpanKind::Interior, y, i);
    emit(SpanKind::Outline, y, {o.begin, i.begin});
    emit(SpanKind::Outline, y, {i.end, o.end});
  }
}

}  // namespace rindova
