/*
 * Computes where the parts of a button's face go and paints them in layers: background, gradient,
 * then the picture's border slices, each covering what lies below. Nothing is kept between calls,
 * so the caller holds the gradient's orientation and passes it back in for the states that leave
 * it unchanged.
 */
#include "controls/button_face.h"

#include <algorithm>
#include <cmath>

namespace rindova {
namespace {

constexpr int kMaxTwips = 32767;

// The pixel that holds a twips position.  Twips and pixels per twip are
// whole or halves, so the quotient is exact in double precision.
int floorDiv(double value, double twips_per_pixel) {
  // Floor rather than a plain cast, which would round a negative position up towards zero.
  return static_cast<int>(std::floor(value / twips_per_pixel));
}

// `twips_per_pixel` across and down.
struct PixelPitch {
  double x;
  double y;
};

// Converts both edges instead of the width, so boxes sharing an edge in twips also share it in
// pixels. At 15 twips per pixel, left 1 and width 60 give 0 and floor(61 / 15) = 4.
Rect toPixels(const TwipsBox& box, PixelPitch pitch) {
  return {floorDiv(box.x, pitch.x), floorDiv(box.y, pitch.y),
          floorDiv(static_cast<double>(box.x) + box.width, pitch.x),
          floorDiv(static_cast<double>(box.y) + box.height, pitch.y)};
}

}  // namespace

std::array<FaceSlice, 8> FaceSlices(Size face_twips) {
  const int w = std::clamp(face_twips.width, 0, kMaxTwips);
  const int h = std::clamp(face_twips.height, 0, kMaxTwips);
  constexpr int b = kFaceBorderTwips;
  constexpr int pw = kStatePictureWidthTwips;
  constexpr int ph = kStatePictureHeightTwips;
  constexpr int edge_x = pw - 2 * b;  // 840
  constexpr int edge_y = ph - 2 * b;  // 255
  return {{
      {{1, 1, b, b}, {0, 0, b, b}},
      {{b, 1, w - 2 * b, b}, {b, 1, edge_x, b}},
      {{w - b, 1, b, b}, {pw - b, 1, b, b}},
      {{w - b, b, b, h - 2 * b}, {pw - b, b, b, edge_y}},
      {{w - b, h - b, b, b}, {pw - b, ph - b, b, b}},
      {{b, h - b, w - 2 * b, b}, {b, ph - b, edge_x, b}},
      {{1, h - b, b, b}, {0, ph - b, b, b}},
      {{1, b, b, h - 2 * b}, {1, b, b, edge_y}},
  }};
}

CaptionPlacement captionPlacementFor(Size face_twips) {
  const int w = std::clamp(face_twips.width, 0, kMaxTwips);
  const int h = std::clamp(face_twips.height, 0, kMaxTwips);
  CaptionPlacement placement;
  placement.left = 0;
  placement.width = w;
  placement.height = kCaptionHeightTwips;
  // A face 375 twips high gives (375 - 195 - 20) / 2 = 80. Below 215 the result turns negative and
  // the label starts above the face.
  placement.top = (static_cast<float>(h) - static_cast<float>(kCaptionHeightTwips) - 20.0f) / 2.0f;
  return placement;
}

bool gradientFlippedFor(ButtonState state, bool previous) {
  switch (state) {
    case ButtonState::Normal:
    case ButtonState::Selected:
      return false;
    case ButtonState::Highlight:
      return true;
    case ButtonState::Uninitialised:
    case ButtonState::HighlightSelected:
      return previous;
  }
  // Reached for a value that matches none of the enumerators; it keeps the orientation too.
  return previous;
}

void FillGradient(RasterSurface& surface, bool gradient_flipped) {
  const Colour top = gradient_flipped ? kGradientShade : kGradientLight;
  const Colour bottom = gradient_flipped ? kGradientLight : kGradientShade;
  const Size size = surface.size();
  surface.fillVerticalGradient({0, 0, size.width - 1, size.height - 1}, top, bottom);
}

CaptionPlacement DrawFace(RasterSurface& surface, Size face_twips, const Picture* picture,
                          bool gradient_flipped, double twips_per_pixel) {
  if (twips_per_pixel <= 0) twips_per_pixel = kTwipsPerPixel;
  const auto slices = FaceSlices(face_twips);
  surface.clear(kButtonBackground);
  FillGradient(surface, gradient_flipped);
  if (picture != nullptr) {
    // The picture measures 960 x 375 twips whatever its form (64 x 25
    // pixels, or 128 x 50 for scaled screens).
    const Size pixels = picture->size();
    // The pitch follows from the picture's own pixels: 960 / 64 = 15 twips per pixel, or 960 / 128
    // = 7.5 for the larger form. An empty picture takes the surface's pitch, which avoids dividing
    // by zero.
    const PixelPitch source =
        pixels.width > 0 && pixels.height > 0
            ? PixelPitch{static_cast<double>(kStatePictureWidthTwips) / pixels.width,
                         static_cast<double>(kStatePictureHeightTwips) / pixels.height}
            : PixelPitch{twips_per_pixel, twips_per_pixel};
    for (const FaceSlice& slice : slices)
      surface.drawPicture(*picture, toPixels(slice.source, source),
                          toPixels(slice.face, {twips_per_pixel, twips_per_pixel}));
  }
  return captionPlacementFor(face_twips);
}

}  // namespace rindova
