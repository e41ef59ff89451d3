#pragma once

// The pixels of the outlined and filled shapes of a RasterSurface, shared by
// its implementations so that every surface draws the same pixels.
//
// A shape covers the rectangle from (left, top) to (right, bottom), right and
// bottom excluded.  The rounded shapes are rasterised as the Windows device
// context draws RoundRect: each corner is a whole-pixel ellipse of the given
// width and height traced by the integer midpoint rule (Zingl's algorithm);
// with a one-pixel pen the outline is that 8-connected curve joined by the
// straight edges, and the interior is the round-rectangle region of the same
// rule (CreateRoundRectRgn over the same rectangle).  A corner ellipse of 2
// pixels or less in either direction gives square corners.
//
// A wider pen (the panels' outline on a scaled screen) draws a band of that
// many pixels inward from the shape's edge: the shape's region less the
// region inset by the pen's width, whose corner ellipses are smaller by
// twice the width, so that the band keeps its width round the corners.

#include <functional>

namespace rindova {

enum class SpanKind { Outline, Interior };

// Called per run of pixels [x_begin, x_end) on row y, clipped to
// [0, clip_width) x [0, clip_height).  Rows come top to bottom; on a row the
// interior comes first, and outline runs may cover part of it: the outline
// is painted over the fill, as the device context paints it.
using SpanSink = std::function<void(SpanKind kind, int y, int x_begin, int x_end)>;

// Coordinates given the wrong way round are swapped first; an empty shape
// gives no span.  Ellipse sizes are taken without their sign and limited to
// the shape's size; 0 draws square corners.  A pen narrower than 1 is 1.
void rasteriseShape(long long left, long long top, long long right, long long bottom,
                    long long ellipse_width, long long ellipse_height, int pen_width,
                    int clip_width, int clip_height, const SpanSink& sink);

}  // namespace rindova
