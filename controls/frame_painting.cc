/*
 * Paints a frame with an optional drop shadow onto a raster surface. DrawFrame clears the surface,
 * converts the control's size to pixels and scales the depths. It then draws the shadow as nested
 * outlines whose colours come from BlendColour, softens the corners of a rounded one, and lays the
 * filled face on top. The helpers hold their inputs within range, so odd sizes or depths do not
 * reach the arithmetic unchecked.
 */
#include "controls/frame_painting.h"

#include <algorithm>
#include <cmath>

namespace rindova {
namespace {

// RGB() of parts worked out in whole numbers.
Colour composeColour(long long red, long long green, long long blue) {
  auto part = [](long long v) { return static_cast<int>(std::clamp(v, 0LL, 255LL)); };
  return rgb(part(red), part(green), part(blue));
}

// Nearest whole number, ties to even (the default rounding mode).
long long roundHalfEven(double value) { return static_cast<long long>(std::nearbyint(value)); }

// A range whose start exceeds its end is empty, and the loops over it do nothing.
struct Area {
  int x_from, x_to, y_from, y_to;  // inclusive
};

}  // namespace

// Red sits in the lowest byte, green in the next and blue in the third.
ColourParts SplitColour(Colour colour) {
  return {static_cast<double>(colour & 255), static_cast<double>((colour / 256) & 255),
          static_cast<double>((colour / 65536) & 255)};
}

Colour BlendColour(Colour c1, Colour c2, std::int16_t steps, std::int16_t step) {
  if (steps <= 0) return c1;
  const ColourParts p1 = SplitColour(c1);
  const ColourParts p2 = SplitColour(c2);
  auto blend = [&](double x1, double x2) {
    const long long d = static_cast<long long>(x1) - static_cast<long long>(x2);
    // The whole-number step is fixed before multiplying, so the blend can stop short of c2. From 0
    // to 255 in 100 steps, q is -2: step 40 gives 80 and step 100 gives 200. A difference smaller
    // than steps gives no change at all.
    const long long q = d / steps;  // truncated toward zero
    return static_cast<long long>(x1) - q * step;
  };
  return composeColour(blend(p1.red, p2.red), blend(p1.green, p2.green), blend(p1.blue, p2.blue));
}

std::int16_t TwipsToPixels(double twips, double twips_per_pixel) {
  auto to16 = [](double v) -> std::int16_t {
    // Clamping leaves NaN as it is, and converting that to an integer is undefined, so it is
    // caught first.
    if (std::isnan(v)) return 0;
    return static_cast<std::int16_t>(std::clamp<double>(std::nearbyint(v), -32768.0, 32767.0));
  };
  if (twips_per_pixel <= 0) twips_per_pixel = kTwipsPerPixel;
  // Rounding happens twice, to whole twips and then to pixels. At 15 twips per pixel, 22.5 becomes
  // 22 and then 1, where a single rounding of 1.5 would give 2.
  const std::int16_t whole_twips = to16(twips);
  return to16(whole_twips / twips_per_pixel);
}

Colour NeighbourPixel(const RasterSurface& surface, int x, int y, int direction) {
  int nx = x;
  int ny = y;
  switch (direction) {
    case 0:
      --ny;
      break;
    case 1:
      ++nx;
      break;
    case 2:
      ++ny;
      break;
    case 3:
      --nx;
      break;
    default:
      return 0;
  }
  const Colour c = surface.pixel(nx, ny);
  // A neighbour beyond the surface counts as background, so kNoPixel never enters an average.
  return c == kNoPixel ? surface.background() : c;
}

void SmoothCorners(RasterSurface& surface, int w, int h, int shadow_depth, int corner_depth) {
  const long long sd = shadow_depth;
  const long long cd = corner_depth;
  const Size size = surface.size();
  const Colour background = surface.background();
  auto clampToInt = [](long long v) {
    return static_cast<int>(std::clamp<long long>(v, -1'000'000'000LL, 1'000'000'000LL));
  };
  // The bottom-right, top-right and bottom-left corners, where the shadow shows; the top-left one
  // is left out because the face covers it. With w = 100 and cd = 6 the right-hand columns run
  // from 88 to 97. The sums are done in 64 bits so large depths cannot overflow.
  const Area areas[] = {
      {clampToInt(w - 2 * cd), clampToInt(w - 3LL), clampToInt(h - 2 * cd), clampToInt(h - 3LL)},
      {clampToInt(w - 2 * cd), clampToInt(w - 3LL), clampToInt(sd), clampToInt(4 * sd)},
      {clampToInt(sd), clampToInt(4 * sd), clampToInt(h - 2 * cd), clampToInt(h - 3LL)},
  };
  for (const Area& area : areas) {
    // A pixel outside the surface is never of the background colour (reads
    // give kNoPixel) and could not be written, so the visit keeps to the
    // surface.
    const int x_from = std::max(area.x_from, 0);
    const int x_to = std::min(area.x_to, size.width - 1);
    const int y_from = std::max(area.y_from, 0);
    const int y_to = std::min(area.y_to, size.height - 1);
    for (int x = x_from; x <= x_to; ++x) {
      for (int y = y_from; y <= y_to; ++y) {
        // Pixels already drawn keep their colour; just the background gaps between the outlines
        // are filled. The writes go to the surface being read, so a later pixel averages in
        // neighbours already smoothed, and changing the visiting order changes the result.
        if (surface.pixel(x, y) != background) continue;
        double red = 0;
        double green = 0;
        double blue = 0;
        for (int k = 0; k <= 3; ++k) {
          const ColourParts parts = SplitColour(NeighbourPixel(surface, x, y, k));
          red += parts.red;
          green += parts.green;
          blue += parts.blue;
        }
        surface.setPixel(x, y,
                         composeColour(roundHalfEven(red / 4), roundHalfEven(green / 4),
                                       roundHalfEven(blue / 4)));
      }
    }
  }
}

FrameScale frameScaleFor(double twips_per_pixel, int shadow_depth, int corner_depth) {
  if (!(twips_per_pixel > 0)) twips_per_pixel = kTwipsPerPixel;
  // At 7.5 twips per pixel the ratio is 2, so a depth of 4 becomes 8 and the pen 2 pixels wide.
  // The pen is held at 1 or more, since a small ratio would round it to 0.
  const double ratio = kTwipsPerPixel / twips_per_pixel;
  auto scaled = [ratio](int value) {
    return static_cast<int>(std::clamp<double>(std::nearbyint(value * ratio), -32768.0, 32767.0));
  };
  return {std::max(1, scaled(1)), scaled(shadow_depth), scaled(corner_depth)};
}

void DrawFrame(RasterSurface& surface, const FrameProperties& properties,
               const FrameContext& context) {
  const Colour bg =
      properties.back_colour_is != 0 ? properties.back_colour : context.ambient_background;
  surface.clear(bg);
  const int w = TwipsToPixels(context.width_twips, context.twips_per_pixel);
  const int h = TwipsToPixels(context.height_twips, context.twips_per_pixel);
  const bool rounded = properties.frame_style == 0;
  // Any other style leaves the surface with just its background.
  if (!rounded && properties.frame_style != 1) return;

  const std::int16_t held_depth = std::max<std::int16_t>(properties.shadow_depth, 1);
  const FrameScale scale =
      frameScaleFor(context.twips_per_pixel, held_depth, properties.corner_depth);
  const int cd = scale.corner_depth;
  auto shape = [&](int left, int top, int right, int bottom) {
    if (rounded)
      surface.roundRect(left, top, right, bottom, cd, cd);
    else
      surface.rectangle(left, top, right, bottom);
  };

  if (!properties.show_shadow) {
    surface.setFill(FillStyle::Solid, properties.fill_colour);
    surface.setPen(properties.border_colour);
    surface.setPenWidth(scale.pen);
    shape(0, 0, w, h);
    return;
  }

  // The ring colours divide by the depth, and an opacity outside 0..100 would
  // give parts outside 0..255: both are held where their setters keep them.
  const auto sd = static_cast<std::int16_t>(std::max(scale.shadow_depth, 1));
  const std::int16_t opacity = std::clamp<std::int16_t>(properties.shadow_opacity, 0, 100);
  // Opacity 100 gives step 0, plain black; lower values move towards the background. With a
  // background part of 255, opacity 60 gives step 40 and a part of 80.
  const Colour base = BlendColour(0, bg, 100, static_cast<std::int16_t>(100 - opacity));
  surface.setFill(FillStyle::Transparent, 0);
  surface.setPenWidth(1);
  // The outlines grow from the inside out while fading towards the background. With sd = 4 the
  // first runs from 8 to w - 4 and the last from 4 to w. The transparent fill keeps each larger
  // outline from painting over the smaller ones.
  for (int i = 0; i <= sd; ++i) {
    surface.setPen(BlendColour(base, bg, sd, static_cast<std::int16_t>(i)));
    shape(2 * sd - i, 2 * sd - i, w - sd + i, h - sd + i);
  }
  // This must come before the face is drawn, while the gaps between the outlines still hold the
  // background colour.
  if (rounded) SmoothCorners(surface, w, h, sd, cd);
  surface.setFill(FillStyle::Solid, properties.fill_colour);
  surface.setPen(properties.border_colour);
  surface.setPenWidth(scale.pen);
  // Drawn last to hide the shadow's inner part; being sd smaller each way, the face leaves a strip
  // of shadow at the right and bottom.
  shape(0, 0, w - sd, h - sd);
}

}  // namespace rindova
