#pragma once

// The face of the skinned push button: a vertical two-colour gradient framed
// by eight slices cut from the 4-pixel border band of one of the six state
// pictures (corners at their own size, edges stretched), and the place of the
// caption on it.  Pure functions of (size, picture, orientation) drawn on a
// RasterSurface.
//
// Face geometry is in twips, held as 16-bit values and worked out anew at
// every paint from the face's size; the surface is drawn in pixels.

#include <array>
#include <cstdint>

#include "controls/button_state.h"
#include "controls/raster_surface.h"

namespace rindova {

// The state pictures: 64 x 25 pixels, 960 x 375 twips.
inline constexpr int kStatePictureWidthTwips = 960;
inline constexpr int kStatePictureHeightTwips = 375;
// Width of every corner and edge slice, on the face and in the picture.
inline constexpr int kFaceBorderTwips = 60;
// The caption label keeps its design height.
inline constexpr int kCaptionHeightTwips = 195;
// The face's background: what clear() leaves under the slices.
inline constexpr Colour kButtonBackground = rgb(236, 233, 216);
// The two gradient colours: white, and a light blue-grey (RGB 198, 197, 215).
inline constexpr Colour kGradientLight = rgb(255, 255, 255);
inline constexpr Colour kGradientShade = rgb(198, 197, 215);

// A rectangle as left, top, width, height.
struct TwipsBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const TwipsBox&, const TwipsBox&) = default;
};

struct FaceSlice {
  TwipsBox face;    // on the control
  TwipsBox source;  // in the picture
};

// The eight slices in drawing order: top-left corner, top edge, top-right
// corner, right edge, bottom-right corner, bottom edge, bottom-left corner,
// left edge.  Sizes beyond 32767 twips are taken as 32767; a face narrower or
// lower than 120 twips gives edge slices of negative length, which are not
// drawn.
std::array<FaceSlice, 8> FaceSlices(Size face_twips);

// Where the caption label goes: left 0, the full width, its design height,
// top (H - 195 - 20) / 2 in single precision.
struct CaptionPlacement {
  int left = 0;
  float top = 0;
  int width = 0;
  int height = kCaptionHeightTwips;
  friend bool operator==(const CaptionPlacement&, const CaptionPlacement&) = default;
};
CaptionPlacement captionPlacementFor(Size face_twips);

// The gradient's orientation for a paint in `state`: Normal and Selected put
// white on top (false), Highlight the blue-grey (true); Uninitialised and
// HighlightSelected keep the orientation of the previous paint.
bool gradientFlippedFor(ButtonState state, bool previous);

// Fills the surface but its last row and column with the vertical gradient
// from vertex (0, 0) to vertex (width - 1, height - 1): white at the top and
// blue-grey at the bottom, or the other way round when flipped.
void FillGradient(RasterSurface& surface, bool gradient_flipped);

// Paints the whole face: clears the surface to kButtonBackground, fills the
// gradient, draws the eight slices from `picture` (none when it is null),
// and gives the caption's place.  Twips become pixels of the surface at
// `twips_per_pixel` (15 at ratio 1, 7.5 on a screen scaled to 200 %) and
// pixels of the picture at its own size (960 x 375 twips), a position
// falling inside the pixel that holds it.  No focus rectangle is drawn.
CaptionPlacement DrawFace(RasterSurface& surface, Size face_twips, const Picture* picture,
                          bool gradient_flipped, double twips_per_pixel = kTwipsPerPixel);

}  // namespace rindova
