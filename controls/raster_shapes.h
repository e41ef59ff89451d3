#pragma once

// The pixels of the outlined and filled shapes of a RasterSurface, shared by
// its implementations so that every surface draws the same pixels.
//
// A shape covers the rectangle from (left, top) to (right, bottom), right and
// bottom excluded.  A rounded shape's corners are quarter ellipses of the
// given width and height fitted into the corners: a pixel of a corner belongs
// to the shape when its centre lies inside the ellipse.  The outline is the
// set of the shape's pixels with a 4-neighbour outside it (one pixel wide, 8-
// connected); the interior is the rest.

#include <functional>

namespace rindova {

enum class SpanKind { Outline, Interior };

// Called once per run of pixels [x_begin, x_end) on row y, clipped to
// [0, clip_width) x [0, clip_height).
using SpanSink = std::function<void(SpanKind kind, int y, int x_begin, int x_end)>;

// Coordinates given the wrong way round are swapped first; an empty shape
// gives no span.  Ellipse sizes are limited to the shape's size; when either
// is 0 or less the corners are square.
void rasteriseShape(long long left, long long top, long long right, long long bottom,
                    long long ellipse_width, long long ellipse_height, int clip_width,
                    int clip_height, const SpanSink& sink);

}  // namespace rindova
