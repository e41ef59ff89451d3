/*
 * Works out the colour of a gradient row and the source pixel of a stretched picture, in stateless
 * integer arithmetic.
 */
#include "controls/raster_surface.h"

namespace rindova {

Colour verticalGradientColour(Colour top_colour, Colour bottom_colour, int offset, int span) {
  if (span <= 0) return top_colour & 0x00FFFFFF;
  auto channel = [&](int top, int bottom) {
    const long long top16 = static_cast<long long>(top) << 8;
    const long long bottom16 = static_cast<long long>(bottom) << 8;
    // Multiplying before dividing keeps the fraction: from 0 to 255 over span 2, row 1 gives
    // 32640, shown as 127.
    const long long value = top16 + (bottom16 - top16) * offset / span;
    return static_cast<int>(value >> 8) & 0xFF;
  };
  return rgb(channel(redOf(top_colour), redOf(bottom_colour)),
             channel(greenOf(top_colour), greenOf(bottom_colour)),
             channel(blueOf(top_colour), blueOf(bottom_colour)));
}

int stretchedSource(long long target, long long target_length, long long source_length) {
  if (target_length <= 0 || source_length <= 0) return 0;
  const long long numerator = (2 * target + 1) * source_length;
  const long long denominator = 2 * target_length;
  long long source = numerator / denominator;
  // An exact division means the centre lies on a pixel boundary: stretching 4 pixels to 2 gives 1
  // and 3, and the step back makes them 1 and 2.
  if (numerator % denominator == 0 && 2 * source > source_length) --source;
  return static_cast<int>(source);
}

}  // namespace rindova
