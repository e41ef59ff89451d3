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
// The drawing work of all records together, estimated in nanoseconds of
// Qt's raster engine, and the costs the estimate is made of.  Measured on
// the build machine (bench/README.md, "WMF drawing work"):
// - covering pixels (a shape's clipped box, a line's length x width, a
//   bitmap's target): about 2.5 ns a pixel on a picture of 64 Mpixel, whose
//   memory the system makes real as it is first drawn on (kFirstTouchNs a
//   pixel of the picture, charged before the first record), counted as
//   kAreaNs; a hatched or bitmap brush twice that;
// - an anti-aliased fill costs about kCellNs for each pixel cell its edges
//   cross (a 4000-pixel circle, 16,000 cells: 8 ms) while its edges cross a
//   row a few times; past kPlainCrossingsPerRow edges a row it grows with
//   the square of them: a zig-zag polygon whose 55 edges all cross each of
//   4000 rows takes 6.2 s, about kAntialiasedCellNs per cell and excess
//   edge a row;
// - a wide pen is filled as the outline around the path: twice the cells,
//   and a sloped edge costs with the square of its length: kStrokeRowNs
//   per cell it crosses and row it spans, all times the edges crossing a
//   row to the power kStrokeCrossingPower (one 20-pixel line across 8192 x
//   8192: 0.1 s, upright: 1 ms; seven of them zig-zagging down the
//   picture: 1.4 s, at any pen width; a circle, of many short edges, is
//   cheap);
// - a line of one pixel: kThinLineCellNs a pixel anti-aliased,
//   kAliasedCellNs without;
// - the same fill without anti-aliasing: about 100 to 250 ns per row an
//   edge crosses (16 ms for that zig-zag), counted as kAliasedEdgeRowNs;
// - text: kGlyphNs a character and kGlyphAreaNs per pixel of its em square;
//   a record: kRecordNs.
// A shape whose anti-aliased drawing would cost more than
// kMaxAntialiasedShapeNs is drawn without anti-aliasing, at a small part of
// the cost, and once the estimate of everything drawn passes kMaxDrawingNs
// the player stops (keeping what it drew).  A large real-world metafile
// (3,000 outlined polygons, 300 ellipses, a coastline of 20,000 points, 300
// lines of text at 1200 x 900) estimates at a fraction of it.
inline constexpr double kAreaNs = 3;
inline constexpr double kFirstTouchNs = 2;
inline constexpr double kCellNs = 300;
inline constexpr double kPlainCrossingsPerRow = 16;
inline constexpr double kAntialiasedCellNs = 500;
inline constexpr double kStrokeRowNs = 0.35;
inline constexpr double kStrokeCrossingPower = 0.7;
inline constexpr double kThinLineCellNs = 500;
inline constexpr double kAliasedCellNs = 50;
inline constexpr double kAliasedEdgeRowNs = 300;
inline constexpr double kGlyphNs = 2000;
inline constexpr double kGlyphAreaNs = 2;
inline constexpr double kRecordNs = 50;
inline constexpr double kMaxAntialiasedShapeNs = 50e6;
inline constexpr double kMaxDrawingNs = 1.5e9;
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
