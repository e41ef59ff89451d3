// The framed panel's painting: colour arithmetic as tables, then the paint
// of the main window's panel traced call by call and checked pixel by pixel
// on an in-memory surface.

#include "controls/frame_painting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controls/memory_surface.h"

namespace rindova {
namespace {

constexpr Colour grey(int v) { return rgb(v, v, v); }
constexpr Colour kGrey224 = 0x00E0E0E0;
constexpr Colour kPurple = 0x00C000C0;

// A MemorySurface that also keeps a trace of the drawing calls.
class TracingSurface : public MemorySurface {
 public:
  using MemorySurface::MemorySurface;
  void clear(Colour background) override {
    log("clear " + hex(background));
    MemorySurface::clear(background);
  }
  void setPen(Colour colour) override {
    log("pen " + hex(colour));
    MemorySurface::setPen(colour);
  }
  void setFill(FillStyle style, Colour colour) override {
    log(style == FillStyle::Solid ? "fill " + hex(colour) : std::string("fill none"));
    MemorySurface::setFill(style, colour);
  }
  void rectangle(int l, int t, int r, int b) override {
    log("rect " + coords({l, t, r, b}));
    MemorySurface::rectangle(l, t, r, b);
  }
  void roundRect(int l, int t, int r, int b, int ew, int eh) override {
    log("round " + coords({l, t, r, b, ew, eh}));
    MemorySurface::roundRect(l, t, r, b, ew, eh);
  }
  void setPixel(int x, int y, Colour colour) override {
    writes.push_back({x, y});
    MemorySurface::setPixel(x, y, colour);
  }

  std::vector<std::string> calls;
  std::vector<Point> writes;

 private:
  void log(std::string text) { calls.push_back(std::move(text)); }
  static std::string hex(Colour c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%06X", c);
    return buffer;
  }
  static std::string coords(std::initializer_list<int> values) {
    std::string text;
    for (int v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
    return text;
  }
};

FrameProperties mainWindowPanel() {
  FrameProperties p;
  p.frame_style = 0;
  p.fill_colour = kGrey224;
  p.back_colour = kGrey224;
  p.back_colour_is = 1;
  p.border_colour = kPurple;
  return p;  // shadow shown, opacity 50, depth 5, corners 10
}

const FrameContext kFrameX2{0x00FFFFFF, 8895, 1455, 15};  // 593 x 97 pixels

TEST(BlendColour, QuotientIsTruncatedBeforeTheMultiply) {
  struct Row {
    Colour c1, c2;
    std::int16_t steps, step;
    Colour expected;
  } rows[] = {
      {0, kGrey224, 100, 50, grey(100)},   // the base of opacity 50
      {0, kGrey224, 100, 100, grey(200)},  // opacity 0: 224 / 100 truncates to 2
      {0, kGrey224, 100, 0, grey(0)},      // opacity 100
      {0, grey(99), 100, 100, grey(0)},    // parts of 99 or less: the base is black
      {grey(100), kGrey224, 5, 0, grey(100)},
      {grey(100), kGrey224, 5, 1, grey(124)},
      {grey(100), kGrey224, 5, 2, grey(148)},
      {grey(100), kGrey224, 5, 3, grey(172)},
      {grey(100), kGrey224, 5, 4, grey(196)},
      {grey(100), kGrey224, 5, 5, grey(220)},  // not 224: -124 / 5 is -24
      {rgb(10, 200, 30), rgb(250, 0, 30), 7, 3, rgb(10 + 34 * 3, 200 - 28 * 3, 30)},
      {grey(7), grey(200), 0, 3, grey(7)},  // no steps: the first colour
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.steps) + "/" + std::to_string(row.step));
    EXPECT_EQ(BlendColour(row.c1, row.c2, row.steps, row.step), row.expected);
  }
}

TEST(SplitColour, PartsOfTheBgrValue) {
  const ColourParts parts = SplitColour(0x00C000C0);
  EXPECT_EQ(parts.red, 192);
  EXPECT_EQ(parts.green, 0);
  EXPECT_EQ(parts.blue, 192);
  const ColourParts system = SplitColour(0x8000000F);  // an index, used as a plain number
  EXPECT_EQ(system.red, 15);
  EXPECT_EQ(system.blue, 0);
}

TEST(TwipsToPixels, RoundsTwiceToSixteenBitsTiesToEven) {
  struct Row {
    double twips;
    int per_pixel;
    int pixels;
  } rows[] = {
      {8895, 15, 593},    {1455, 15, 97},
      {4695, 15, 313},    {7, 15, 0},
      {8, 15, 1},         {5, 2, 2},
      {7, 2, 4},          {2.5, 1, 2},
      {3.5, 1, 4},        {-22, 15, -1},
      {32767, 15, 2184},  {40000, 15, 2184},  // beyond 16 bits: held at 32767 twips
      {100000, 1, 32767}, {-100000, 1, -32768},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.twips);
    EXPECT_EQ(TwipsToPixels(row.twips, row.per_pixel), row.pixels);
  }
}

TEST(DrawFrame, MainWindowPanelDrawsSixRingsThenSmoothsThenTheFrame) {
  TracingSurface surface({593, 97});
  DrawFrame(surface, mainWindowPanel(), kFrameX2);
  const std::vector<std::string> expected_start = {
      "clear E0E0E0",
      "fill none",
      "pen 646464",
      "round 10,10,588,92,10,10",
      "pen 7C7C7C",
      "round 9,9,589,93,10,10",
      "pen 949494",
      "round 8,8,590,94,10,10",
      "pen ACACAC",
      "round 7,7,591,95,10,10",
      "pen C4C4C4",
      "round 6,6,592,96,10,10",
      "pen DCDCDC",
      "round 5,5,593,97,10,10",
      "fill E0E0E0",
      "pen C000C0",
      "round 0,0,588,92,10,10",
  };
  EXPECT_EQ(surface.calls, expected_start);
  // The smoothing ran between the rings and the frame, only in its three areas.
  for (const Point& p : surface.writes) {
    const bool in_corner = p.x >= 573 && p.x <= 590 && p.y >= 77 && p.y <= 94;
    const bool in_top_right = p.x >= 573 && p.x <= 590 && p.y >= 5 && p.y <= 20;
    const bool in_bottom_left = p.x >= 5 && p.x <= 20 && p.y >= 77 && p.y <= 94;
    EXPECT_TRUE(in_corner || in_top_right || in_bottom_left) << p.x << "," << p.y;
  }
  EXPECT_FALSE(surface.writes.empty());
}

TEST(DrawFrame, MainWindowPanelPixels) {
  MemorySurface surface({593, 97});
  DrawFrame(surface, mainWindowPanel(), kFrameX2);
  // Outline and fill of the frame, right and bottom edges excluded.
  EXPECT_EQ(surface.pixel(300, 0), kPurple);
  EXPECT_EQ(surface.pixel(0, 46), kPurple);
  EXPECT_EQ(surface.pixel(587, 46), kPurple);
  EXPECT_EQ(surface.pixel(300, 91), kPurple);
  EXPECT_EQ(surface.pixel(300, 46), kGrey224);
  EXPECT_EQ(surface.pixel(0, 0), kGrey224);  // outside the rounded corner
  // The visible band of the shadow, darkest next to the frame.
  const int greys[] = {124, 148, 172, 196, 220};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(surface.pixel(588 + i, 46), grey(greys[i])) << "column " << 588 + i;
    EXPECT_EQ(surface.pixel(300, 92 + i), grey(greys[i])) << "row " << 92 + i;
  }
  // Above the shadow's top-right end and left of its bottom-left end: background.
  EXPECT_EQ(surface.pixel(590, 2), kGrey224);
  EXPECT_EQ(surface.pixel(2, 95), kGrey224);
}

TEST(DrawFrame, WithoutShadowTheFrameCoversThePanel) {
  TracingSurface surface({593, 97});
  FrameProperties p = mainWindowPanel();
  p.show_shadow = false;
  DrawFrame(surface, p, kFrameX2);
  EXPECT_EQ(surface.calls, (std::vector<std::string>{"clear E0E0E0", "fill E0E0E0", "pen C000C0",
                                                     "round 0,0,593,97,10,10"}));
  EXPECT_EQ(surface.pixel(592, 48), kPurple);
  EXPECT_TRUE(surface.writes.empty());
}

TEST(DrawFrame, SquareStyleDrawsRectanglesAndNoSmoothing) {
  TracingSurface surface({593, 97});
  FrameProperties p = mainWindowPanel();
  p.frame_style = 1;
  DrawFrame(surface, p, kFrameX2);
  ASSERT_EQ(surface.calls.size(), 17u);
  EXPECT_EQ(surface.calls[3], "rect 10,10,588,92");
  EXPECT_EQ(surface.calls[13], "rect 5,5,593,97");
  EXPECT_EQ(surface.calls[16], "rect 0,0,588,92");
  EXPECT_TRUE(surface.writes.empty());
  EXPECT_EQ(surface.pixel(592, 96), grey(220));  // square: the ring reaches the corner
}

TEST(DrawFrame, OtherFrameStylesClearOnly) {
  for (std::int32_t style : {2, -1, 1000}) {
    TracingSurface surface({593, 97});
    FrameProperties p = mainWindowPanel();
    p.frame_style = style;
    DrawFrame(surface, p, kFrameX2);
    EXPECT_EQ(surface.calls, std::vector<std::string>{"clear E0E0E0"}) << style;
    for (int y = 0; y < 97; ++y)
      for (int x = 0; x < 593; ++x) ASSERT_EQ(surface.pixel(x, y), kGrey224);
  }
}

TEST(DrawFrame, OutOfRangeStoredValuesAreHeldAtPaintTime) {
  {
    // Depth 0 paints as 1, opacity 300 as 100 (the darkest ring black).
    TracingSurface surface({593, 97});
    FrameProperties p = mainWindowPanel();
    p.shadow_depth = 0;
    p.shadow_opacity = 300;
    DrawFrame(surface, p, kFrameX2);
    EXPECT_EQ(surface.calls[2], "pen 000000");
    EXPECT_EQ(surface.calls[3], "round 2,2,592,96,10,10");
    EXPECT_EQ(surface.calls[5], "round 1,1,593,97,10,10");
  }
  {
    TracingSurface surface({593, 97});
    FrameProperties p = mainWindowPanel();
    p.shadow_depth = -40;
    p.shadow_opacity = -7;
    p.corner_depth = -3;
    DrawFrame(surface, p, kFrameX2);
    EXPECT_EQ(surface.calls[2], "pen C8C8C8");  // opacity 0: base grey 200
  }
  {
    // Values no setter gives, and a size beyond 16 bits: the paint ends.
    MemorySurface surface({60, 40});
    FrameProperties p = mainWindowPanel();
    p.shadow_depth = 32767;
    p.corner_depth = 32767;
    DrawFrame(surface, p, {0x00FFFFFF, 1e9, 1e9, 15});
    p.shadow_depth = 40;
    p.corner_depth = 50;
    DrawFrame(surface, p, {0x00FFFFFF, 60, 45, 15});  // smaller than the shadow needs
    EXPECT_EQ(surface.background(), kGrey224);
  }
}

// --- Smoothing -------------------------------------------------------------------

// A 593 x 97 surface of grey 50 (not the background, grey 224) with only the
// pixel (573, 85), first column of the corner area, of the background colour.
MemorySurface smoothingFixture(Colour above, Colour right, Colour below, Colour left) {
  MemorySurface surface({593, 97});
  surface.clear(kGrey224);
  surface.setPen(grey(50));
  surface.setFill(FillStyle::Solid, grey(50));
  surface.rectangle(0, 0, 593, 97);
  surface.setPixel(573, 85, kGrey224);
  surface.setPixel(573, 84, above);
  surface.setPixel(574, 85, right);
  surface.setPixel(573, 86, below);
  surface.setPixel(572, 85, left);
  return surface;
}

TEST(SmoothCorners, BackgroundPixelTakesTheRoundedMeanOfItsNeighbours) {
  struct Row {
    int above, right, below, left;
    int expected;
  } rows[] = {
      {100, 124, 124, 224, 143},  // 572 / 4
      {100, 124, 122, 224, 142},  // 570 / 4 = 142.5, ties to even
      {100, 124, 126, 224, 144},  // 574 / 4 = 143.5
      {0, 0, 2, 0, 0},            // 0.5
      {0, 0, 6, 0, 2},            // 1.5
  };
  for (const auto& row : rows) {
    MemorySurface surface =
        smoothingFixture(grey(row.above), grey(row.right), grey(row.below), grey(row.left));
    SmoothCorners(surface, 593, 97, 5, 10);
    EXPECT_EQ(surface.pixel(573, 85), grey(row.expected)) << row.expected;
    EXPECT_EQ(surface.pixel(572, 85), grey(row.left));  // outside the area
  }
}

TEST(SmoothCorners, PartsAreAveragedEachOnItsOwn) {
  MemorySurface surface =
      smoothingFixture(rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(1, 2, 3));
  SmoothCorners(surface, 593, 97, 5, 10);
  EXPECT_EQ(surface.pixel(573, 85), rgb(64, 64, 64));  // 256/4, 257/4, 258/4 = 64.5 -> 64
}

TEST(SmoothCorners, NeighbourReadsSeeEarlierWrites) {
  MemorySurface surface = smoothingFixture(grey(100), grey(50), kGrey224, grey(50));
  // (573, 85) then (573, 86), y in the inner loop: the second sees the first's new value.
  SmoothCorners(surface, 593, 97, 5, 10);
  EXPECT_EQ(surface.pixel(573, 85), grey(106));  // (100 + 50 + 224 + 50) / 4
  EXPECT_EQ(surface.pixel(573, 86), grey(64));   // (106 + 50 + 50 + 50) / 4
}

TEST(SmoothCorners, VisitsTheThreeAreasInOrderXOuterYInner) {
  TracingSurface surface({593, 97});
  surface.clear(kGrey224);  // every pixel is of the background colour
  SmoothCorners(surface, 593, 97, 5, 10);
  ASSERT_EQ(surface.writes.size(), 18u * 18 + 18u * 16 + 16u * 18);
  EXPECT_EQ(surface.writes[0], (Point{573, 77}));
  EXPECT_EQ(surface.writes[1], (Point{573, 78}));
  EXPECT_EQ(surface.writes[18], (Point{574, 77}));
  EXPECT_EQ(surface.writes[323], (Point{590, 94}));
  EXPECT_EQ(surface.writes[324], (Point{573, 5}));
  EXPECT_EQ(surface.writes[611], (Point{590, 20}));
  EXPECT_EQ(surface.writes[612], (Point{5, 77}));
  EXPECT_EQ(surface.writes.back(), (Point{20, 94}));
}

TEST(SmoothCorners, NeighboursOutsideTheSurfaceReadAsTheBackground) {
  MemorySurface surface({4, 4});
  surface.clear(kGrey224);
  EXPECT_EQ(NeighbourPixel(surface, 0, 0, 0), kGrey224);
  EXPECT_EQ(NeighbourPixel(surface, 3, 3, 1), kGrey224);
  EXPECT_EQ(NeighbourPixel(surface, 1, 1, 4), 0u);
  surface.setPixel(1, 0, grey(9));
  EXPECT_EQ(NeighbourPixel(surface, 1, 1, 0), grey(9));
  // A panel smaller than its corner areas: the visits keep to the surface.
  surface.setPixel(0, 0, grey(0));
  SmoothCorners(surface, 4, 4, 5, 10);
  EXPECT_EQ(surface.pixel(0, 0), grey(0));
}

// --- The shapes every surface draws ----------------------------------------------

TEST(RasterShapes, RectangleExcludesRightAndBottom) {
  MemorySurface surface({8, 8});
  surface.clear(0x00FFFFFF);
  surface.setPen(0x000000FF);
  surface.setFill(FillStyle::Solid, 0x00FF0000);
  surface.rectangle(6, 5, 2, 2);  // given the wrong way round
  const char* expected[] = {
      "........", "........", "..oooo..", "..o##o..", "..oooo..", "........",
  };
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const Colour c = surface.pixel(x, y);
      const char got = c == 0x000000FF ? 'o' : c == 0x00FF0000 ? '#' : '.';
      EXPECT_EQ(got, expected[y][x]) << x << "," << y;
    }
}

// The device context's RoundRect with a one-pixel pen, worked out by hand
// from its rule: the corner ellipse 10 x 10 traced by the integer midpoint
// rule gives the quadrant (9,5) (9,6) (8,7) (7,8) (6,9) (5,9), placed at
// x = right - 10 + px, y = top + 9 - py and mirrored; the interior is the
// round-rectangle region of the same rule, whose rows leave 3, 2, 1, 0, 0
// pixels out from the top.  The outline is a thin 8-connected curve: no
// pixel at (1, 1).
TEST(RasterShapes, RoundRectIsTheDeviceContextsThinCurveOverItsRegion) {
  MemorySurface surface({12, 12});
  surface.clear(0x00FFFFFF);
  surface.setPen(0);
  surface.setFill(FillStyle::Solid, 0x00FF0000);
  surface.roundRect(0, 0, 12, 12, 10, 10);
  const char* expected[] = {
      "...oooooo...", "..o######o..", ".o########o.", "o##########o",
      "o##########o", "o##########o", "o##########o", "o##########o",
      "o##########o", ".o########o.", "..o######o..", "...oooooo...",
  };
  for (int y = 0; y < 12; ++y) {
    std::string row;
    for (int x = 0; x < 12; ++x) {
      const Colour c = surface.pixel(x, y);
      row += c == 0 ? 'o' : c == 0x00FF0000 ? '#' : '.';
    }
    EXPECT_EQ(row, expected[y]) << "row " << y;
  }
}

TEST(RasterShapes, SmallCornerEllipsesAndWidePens) {
  struct Row {
    const char* name;
    int ellipse;
    int pen;
    std::vector<const char*> rows;
  } rows[] = {
      // An ellipse of 2 pixels or less: square corners.
      {"ellipse 2", 2, 1, {"oooooo", "o####o", "o####o", "o####o", "o####o", "oooooo"}},
      // A two-pixel pen: a band two pixels wide, square here.
      {"pen 2", 0, 2, {"oooooo", "oooooo", "oo##oo", "oo##oo", "oooooo", "oooooo"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemorySurface surface({6, 6});
    surface.clear(0x00FFFFFF);
    surface.setPen(0);
    surface.setPenWidth(row.pen);
    surface.setFill(FillStyle::Solid, 0x00FF0000);
    surface.roundRect(0, 0, 6, 6, row.ellipse, row.ellipse);
    for (int y = 0; y < 6; ++y) {
      std::string got;
      for (int x = 0; x < 6; ++x) {
        const Colour c = surface.pixel(x, y);
        got += c == 0 ? 'o' : c == 0x00FF0000 ? '#' : '.';
      }
      EXPECT_EQ(got, row.rows[y]) << "row " << y;
    }
  }
}

// Both panels of the main window: the outline's corners as the rule above
// gives them for RoundRect(0, 0, 588, H - 5, 10, 10), and the corner points
// of the shadow rings i = 1 to 5, RoundRect(10 - i, 10 - i, 588 + i,
// H - 5 + i, 10, 10), that no later drawing covers: at the bottom right,
// (r - 1, b - 5) (r - 1, b - 4) (r - 2, b - 3) (r - 3, b - 2) (r - 4, b - 1)
// (r - 5, b - 1) of each ring, in its grey 100 + 24 i.
TEST(DrawFrame, PanelCornersAreTheDeviceContextsRoundRect) {
  const char* top_left[] = {"...ooo", "..o...", ".o....", "o.....", "o.....", "o....."};
  const char* top_right[] = {"ooo...", "...o..", "....o.", ".....o", ".....o", ".....o"};
  const char* bottom_left[] = {"o.....", "o.....", "o.....", ".o....", "..o...", "...ooo"};
  const char* bottom_right[] = {".....o", ".....o", ".....o", "....o.", "...o..", "ooo..."};
  struct Corner {
    const char* name;
    int x, y;  // the table's top-left pixel; y from the frame's bottom when negative
    const char* const* rows;
  } corners[] = {
      {"top left", 0, 0, top_left},
      {"top right", 582, 0, top_right},
      {"bottom left", 0, -6, bottom_left},
      {"bottom right", 582, -6, bottom_right},
  };
  for (const int height_twips : {1455, 4695}) {  // GFXFrameX2, GFXFrameX1
    const int h = height_twips / 15;
    SCOPED_TRACE("panel height " + std::to_string(h));
    MemorySurface surface({593, h});
    DrawFrame(surface, mainWindowPanel(),
              {0x00FFFFFF, 8895, static_cast<double>(height_twips), 15});
    for (const Corner& corner : corners) {
      SCOPED_TRACE(corner.name);
      const int top = corner.y < 0 ? h - 5 + corner.y : corner.y;
      for (int dy = 0; dy < 6; ++dy) {
        std::string got;
        for (int dx = 0; dx < 6; ++dx)
          got += surface.pixel(corner.x + dx, top + dy) == kPurple ? 'o' : '.';
        EXPECT_EQ(got, corner.rows[dy]) << "row " << top + dy;
      }
    }
    for (int i = 1; i <= 5; ++i) {
      const int r = 588 + i;
      const int b = h - 5 + i;
      const Point points[] = {{r - 1, b - 5}, {r - 1, b - 4}, {r - 2, b - 3},
                              {r - 3, b - 2}, {r - 4, b - 1}, {r - 5, b - 1}};
      for (const Point& p : points)
        EXPECT_EQ(surface.pixel(p.x, p.y), grey(100 + 24 * i))
            << "ring " << i << " at " << p.x << "," << p.y;
    }
  }
}

// On a scaled screen the pen, the shadow and the corners take the ratio,
// rounded to whole pixels, ties to even.
TEST(DrawFrame, ScaleOfTheDrawingFollowsThePixelRatio) {
  struct Row {
    double twips_per_pixel;
    FrameScale scale;
  } rows[] = {
      {15, {1, 5, 10}},    // 100 %
      {12, {1, 6, 12}},    // 125 %: 6.25 and 12.5
      {10, {2, 8, 15}},    // 150 %: 1.5 and 7.5 go to the even 2 and 8
      {7.5, {2, 10, 20}},  // 200 %
      {5, {3, 15, 30}},    // 300 %
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.twips_per_pixel);
    EXPECT_EQ(frameScaleFor(row.twips_per_pixel, 5, 10), row.scale);
  }
}

// The panel at 200 % is the panel at 100 % at twice the resolution: across
// its middle row and down its middle column each pixel of the plain drawing
// is two pixels of the scaled one (outline, fill, the shadow's band, the
// background beyond), the shadow's greys in finer steps.
TEST(DrawFrame, PanelAtTwiceTheResolution) {
  MemorySurface plain({593, 97});
  DrawFrame(plain, mainWindowPanel(), kFrameX2);
  MemorySurface doubled({1186, 194});
  DrawFrame(doubled, mainWindowPanel(), {0x00FFFFFF, 8895, 1455, 7.5});
  auto kind = [](Colour c) {
    return c == kPurple ? 'o' : c == kGrey224 ? '.' : 's';  // outline, fill or background, shadow
  };
  std::string plain_row, doubled_row, plain_column, doubled_column;
  for (int x = 0; x < 593; ++x) {
    plain_row += std::string(2, kind(plain.pixel(x, 48)));
    doubled_row += kind(doubled.pixel(2 * x, 97));
    doubled_row += kind(doubled.pixel(2 * x + 1, 97));
  }
  for (int y = 0; y < 97; ++y) {
    plain_column += std::string(2, kind(plain.pixel(300, y)));
    doubled_column += kind(doubled.pixel(600, 2 * y));
    doubled_column += kind(doubled.pixel(600, 2 * y + 1));
  }
  EXPECT_EQ(doubled_row, plain_row);
  EXPECT_EQ(doubled_column, plain_column);
  // The ten shadow columns step from grey 112 to grey 220 by 12.
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(doubled.pixel(1175 + i, 97), grey(100 + 12 * i)) << i;
}

}  // namespace
}  // namespace rindova
