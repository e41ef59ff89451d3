/*
 * Names the numbers that the reader, the player and its shape code compare against: record
 * functions, then the values found inside record parameters. WmfRecordReader stops at kEof, and
 * Player::play() switches on the other functions. The modes and styles are stored in the drawing
 * state as read and interpreted when something is drawn.
 */
#pragma once

// Record functions and GDI constants of the Windows Metafile format.

#include <cstdint>

namespace rindova::qt::wmf {

// The high byte is the nominal number of parameter words, as in kLineTo (2) and kRectangle (4),
// but records can be longer. The full 16 bits are compared, so a function with another high byte
// is not recognised.
enum Function : std::uint16_t {
  // Ends the reading in WmfRecordReader::next(), so it does not reach the player.
  kEof = 0x0000,
  kSetBkColor = 0x0201,
  kSetBkMode = 0x0102,
  kSetMapMode = 0x0103,
  kSetRop2 = 0x0104,
  kSetRelAbs = 0x0105,
  kSetPolyFillMode = 0x0106,
  kSetStretchBltMode = 0x0107,
  kSetTextCharExtra = 0x0108,
  kSetTextColor = 0x0209,
  kSetTextJustification = 0x020A,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kSetViewportOrg = 0x020D,
  kSetViewportExt = 0x020E,
  kOffsetWindowOrg = 0x020F,
  kScaleWindowExt = 0x0410,
  kOffsetViewportOrg = 0x0211,
  kScaleViewportExt = 0x0412,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kExcludeClipRect = 0x0415,
  kIntersectClipRect = 0x0416,
  kArc = 0x0817,
  kEllipse = 0x0418,
  kFloodFill = 0x0419,
  kPie = 0x081A,
  kRectangle = 0x041B,
  kRoundRect = 0x061C,
  kPatBlt = 0x061D,
  kSaveDc = 0x001E,
  kSetPixel = 0x041F,
  kOffsetClipRgn = 0x0220,
  kTextOut = 0x0521,
  // The device-dependent blits have no case in play(); the kDib forms below are the ones drawn.
  kBitBlt = 0x0922,
  kStretchBlt = 0x0B23,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kEscape = 0x0626,
  kRestoreDc = 0x0127,
  kFillRegion = 0x0228,
  kFrameRegion = 0x0429,
  kInvertRegion = 0x012A,
  kPaintRegion = 0x012B,
  kSelectClipRegion = 0x012C,
  kSelectObject = 0x012D,
  kSetTextAlign = 0x012E,
  kChord = 0x0830,
  kSetMapperFlags = 0x0231,
  kExtTextOut = 0x0A32,
  kSetDibToDev = 0x0D33,
  kSelectPalette = 0x0234,
  kRealizePalette = 0x0035,
  kAnimatePalette = 0x0436,
  kSetPalEntries = 0x0037,
  kPolyPolygon = 0x0538,
  kResizePalette = 0x0139,
  kDibBitBlt = 0x0940,
  kDibStretchBlt = 0x0B41,
  kDibCreatePatternBrush = 0x0142,
  kStretchDib = 0x0F43,
  kExtFloodFill = 0x0548,
  kSetLayout = 0x0149,
  kDeleteObject = 0x01F0,
  // Drawn with nowhere, yet it must take an entry in the object table to keep later indices right.
  kCreatePalette = 0x00F7,
  kCreatePatternBrush = 0x01F9,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  kCreateRegion = 0x06FF,
};

// Map modes.
inline constexpr int kMmText = 1;
inline constexpr int kMmLoMetric = 2;
inline constexpr int kMmHiMetric = 3;
inline constexpr int kMmLoEnglish = 4;
inline constexpr int kMmHiEnglish = 5;
inline constexpr int kMmTwips = 6;
// One scale for both axes, where kMmAnisotropic lets each have its own.
inline constexpr int kMmIsotropic = 7;
inline constexpr int kMmAnisotropic = 8;

// Background modes.
inline constexpr int kTransparent = 1;
inline constexpr int kOpaque = 2;

// Polygon fill modes.
inline constexpr int kAlternate = 1;
// Other values fill by the odd-even rule.
inline constexpr int kWinding = 2;

// Pen styles.
inline constexpr int kPsSolid = 0;
inline constexpr int kPsDash = 1;
inline constexpr int kPsDot = 2;
inline constexpr int kPsDashDot = 3;
inline constexpr int kPsDashDotDot = 4;
// No outline: penWidth() gives 0 and pen() gives no pen.
inline constexpr int kPsNull = 5;
// outlineBox() moves the outline in by half the pen's width, so a pen 4 wide shrinks the box by 2
// on each side.
inline constexpr int kPsInsideFrame = 6;
// A pen's style word packs three fields, so mask before comparing: 0x2201 is a dash (0x0001) with
// flat caps (0x0200) and mitred joins (0x2000). Zero in the cap or join bits means round.
inline constexpr int kPsStyleMask = 0x000F;
inline constexpr int kPsEndCapMask = 0x0F00;
inline constexpr int kPsEndCapSquare = 0x0100;
inline constexpr int kPsEndCapFlat = 0x0200;
inline constexpr int kPsJoinMask = 0xF000;
inline constexpr int kPsJoinBevel = 0x1000;
inline constexpr int kPsJoinMiter = 0x2000;

// Brush styles and hatches.
inline constexpr int kBsSolid = 0;
inline constexpr int kBsNull = 1;
inline constexpr int kBsHatched = 2;
// Becomes an Inert object when it comes in a kDibCreatePatternBrush record.
inline constexpr int kBsPattern = 3;
inline constexpr int kBsDibPattern = 5;
// createObject() stores this style for its bitmap brushes, whatever other style the record gave.
inline constexpr int kBsDibPatternPt = 6;
inline constexpr int kHsHorizontal = 0;
inline constexpr int kHsVertical = 1;
inline constexpr int kHsFDiagonal = 2;
inline constexpr int kHsBDiagonal = 3;
inline constexpr int kHsCross = 4;
inline constexpr int kHsDiagCross = 5;

// Text alignment.
inline constexpr int kTaUpdateCp = 0x0001;
inline constexpr int kTaRight = 0x0002;
inline constexpr int kTaCenter = 0x0006;
// kTaCenter contains the bit of kTaRight, so compare the masked value: testing for 0x0002 alone
// would take centred text for right-aligned.
inline constexpr int kTaHorizontalMask = 0x0006;
inline constexpr int kTaBottom = 0x0008;
inline constexpr int kTaBaseline = 0x0018;
// The same holds here, as kTaBaseline contains the bit of kTaBottom.
inline constexpr int kTaVerticalMask = 0x0018;

// ExtTextOut options.
inline constexpr int kEtoOpaque = 0x0002;
inline constexpr int kEtoClipped = 0x0004;

// Binary raster operations (SetROP2).
inline constexpr int kR2Black = 1;
inline constexpr int kR2Not = 6;
inline constexpr int kR2XorPen = 7;
inline constexpr int kR2MaskPen = 9;
// Leaves the picture alone: pen() and brush() both return nothing to draw with.
inline constexpr int kR2Nop = 11;
inline constexpr int kR2CopyPen = 13;
inline constexpr int kR2MergePen = 15;
// Like kR2Black, done by replacing the colour and painting normally, not by a raster operation.
inline constexpr int kR2White = 16;

// Ternary raster operations of the blits.
inline constexpr std::uint32_t kSrcCopy = 0x00CC0020;
// Bits 16 to 23 are the truth table of the operation, with source 0xCC, destination 0xAA and
// pattern 0xF0: source or destination is 0xCC | 0xAA = 0xEE.
inline constexpr std::uint32_t kSrcPaint = 0x00EE0086;
inline constexpr std::uint32_t kSrcAnd = 0x008800C6;
inline constexpr std::uint32_t kSrcInvert = 0x00660046;
inline constexpr std::uint32_t kSrcErase = 0x00440328;
inline constexpr std::uint32_t kNotSrcCopy = 0x00330008;
inline constexpr std::uint32_t kNotSrcErase = 0x001100A6;
inline constexpr std::uint32_t kMergePaint = 0x00BB0226;
inline constexpr std::uint32_t kPatCopy = 0x00F00021;
inline constexpr std::uint32_t kPatInvert = 0x005A0049;
// Needs neither source nor brush, as its table 0x55 is the inverse of 0xAA.
inline constexpr std::uint32_t kDstInvert = 0x00550009;
inline constexpr std::uint32_t kBlackness = 0x00000042;
inline constexpr std::uint32_t kWhiteness = 0x00FF0062;

// Stretch modes.
inline constexpr int kHalftone = 4;

// Colour usage of a bitmap's table.
inline constexpr int kDibRgbColours = 0;
// The table holds 16-bit palette indices in place of colours, which also makes it shorter.
inline constexpr int kDibPalColours = 1;

}  // namespace rindova::qt::wmf
