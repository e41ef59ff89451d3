#pragma once

// Hard bounds of the WMF player: no file, however built, makes it run long,
// allocate without limit or crash.  Reaching a bound of work stops the
// playing; what was drawn until then is the picture (as for a truncated
// file).

#include <cstdint>

namespace rindova::qt::wmf {

// Records played from one file.
inline constexpr std::int64_t kMaxRecords = 1'000'000;
// SaveDC levels kept; a deeper SaveDC is ignored.
inline constexpr int kMaxSavedStates = 1024;
// Side and pixel count of the picture rendered; a larger natural frame is
// scaled down to fit, keeping its aspect (64 Mpixel = 256 MiB of ARGB).
inline constexpr int kMaxOutputSide = 16384;
inline constexpr std::int64_t kMaxOutputPixels = std::int64_t{64} << 20;
// Points of all drawing records together.
inline constexpr std::int64_t kMaxTotalPoints = 4'000'000;
// Output pixels that all drawing together may cover (a rough estimate of
// each operation's cost: its clipped bounding box, or length x width for
// lines).
inline constexpr double kMaxPaintedPixels = 2e9;
// Characters of all text records together.
inline constexpr std::int64_t kMaxTextCharacters = 200'000;
// Pixels of one embedded bitmap, and of all of them together (each counts
// as at least 64 x 64).
inline constexpr std::int64_t kMaxBitmapPixels = std::int64_t{64} << 20;
inline constexpr std::int64_t kMaxTotalBitmapPixels = std::int64_t{256} << 20;
// Output coordinates are clamped to +-kCoordinateLimit pixels.
inline constexpr double kCoordinateLimit = 1 << 20;
// Rectangles a clipping region or a region object may hold; an operation
// that would make more is ignored.
inline constexpr int kMaxRegionRects = 4096;
// Largest text em, in output pixels.
inline constexpr double kMaxFontPixels = 4096;

}  // namespace rindova::qt::wmf
