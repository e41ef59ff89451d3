// The framed panel's logic: setter bounds, new-instance values, stored
// properties and when it repaints.

#include "controls/framed_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/memory_surface.h"

namespace rindova {
namespace {

// Checks a FramedPanel through a host that keeps a record of what the panel tells it. The panel
// takes its ambient colour, size and drawing surface from the host, and answers through painted
// and propertyChanged, which become a count and a list of names in call order. Each test makes the
// host before the panel, because the panel goes on calling it for as long as it lives. The tests
// then use setters, load or save a PropertyStore, or signal a change, and compare getters, pixels
// and the two records.
class RecordingPanelHost : public FramedPanelHost {
 public:
  Colour ambientBackground() const override { return ambient; }
  Size sizeTwips() const override { return size_twips; }
  RasterSurface& surface() override { return canvas; }
  void painted() override { ++paints; }
  // The view is copied into a string of its own, so the record does not depend on how long the
  // caller's text lives.
  void propertyChanged(std::string_view name) override { changed.emplace_back(name); }

  Colour ambient = 0x00FFFFFF;
  // This size and the canvas below agree at 15 twips to a pixel: 8895 / 15 = 593 and 1455 / 15 =
  // 97. Change them together.
  Size size_twips{8895, 1455};
  MemorySurface canvas{{593, 97}};
  int paints = 0;
  std::vector<std::string> changed;
};

// The functions take and give int so that properties of different widths fit one table. The
// property text is also the name the host is expected to receive.
struct BoundRow {
  const char* property;
  std::function<void(FramedPanel&, int)> set;
  std::function<int(const FramedPanel&)> get;
  int given;
  int stored;
};

// The cast comes before the setter's bounds, so a given value must fit 16 bits: 32767 arrives
// unchanged, but 40000 would arrive as -25536 and test the wrong end.
const auto kSetOpacity = [](FramedPanel& p, int v) {
  p.setShadowOpacity(static_cast<std::int16_t>(v));
};
const auto kGetOpacity = [](const FramedPanel& p) { return int{p.shadowOpacity()}; };
const auto kSetCorner = [](FramedPanel& p, int v) {
  p.setCornerDepth(static_cast<std::int16_t>(v));
};
const auto kGetCorner = [](const FramedPanel& p) { return int{p.cornerDepth()}; };
const auto kSetDepth = [](FramedPanel& p, int v) {
  p.setShadowDepth(static_cast<std::int16_t>(v));
};
const auto kGetDepth = [](const FramedPanel& p) { return int{p.shadowDepth()}; };
const auto kSetStyle = [](FramedPanel& p, int v) { p.setFrameStyle(v); };
const auto kGetStyle = [](const FramedPanel& p) { return int{p.frameStyle()}; };

TEST(FramedPanel, SettersBoundTheirValues) {
  // A value outside the range goes to the nearest bound: opacity 0 to 100, corner depth 0 to 50,
  // shadow depth 2 to 50. So -300 gives 2 and 51 gives 50. FrameStyle keeps 7 and -1 as given.
  const BoundRow rows[] = {
      {"ShadowOpacity", kSetOpacity, kGetOpacity, -5, 0},
      {"ShadowOpacity", kSetOpacity, kGetOpacity, 150, 100},
      {"ShadowOpacity", kSetOpacity, kGetOpacity, 37, 37},
      {"CornerDepth", kSetCorner, kGetCorner, 80, 50},
      {"CornerDepth", kSetCorner, kGetCorner, -1, 0},
      {"CornerDepth", kSetCorner, kGetCorner, 50, 50},
      {"ShadowDepth", kSetDepth, kGetDepth, 0, 2},
      {"ShadowDepth", kSetDepth, kGetDepth, 1, 2},
      {"ShadowDepth", kSetDepth, kGetDepth, -300, 2},
      {"ShadowDepth", kSetDepth, kGetDepth, 40, 40},
      {"ShadowDepth", kSetDepth, kGetDepth, 45, 45},
      {"ShadowDepth", kSetDepth, kGetDepth, 51, 50},
      {"ShadowDepth", kSetDepth, kGetDepth, 32767, 50},
      {"FrameStyle", kSetStyle, kGetStyle, 7, 7},
      {"FrameStyle", kSetStyle, kGetStyle, -1, -1},
  };
  for (const BoundRow& row : rows) {
    SCOPED_TRACE(std::string(row.property) + " := " + std::to_string(row.given));
    // A fresh host and panel for each row keep the records at exactly one name and one paint, also
    // where the value was bounded.
    RecordingPanelHost host;
    FramedPanel panel(host);
    row.set(panel, row.given);
    EXPECT_EQ(row.get(panel), row.stored);
    EXPECT_EQ(host.changed, std::vector<std::string>{row.property});
    EXPECT_EQ(host.paints, 1);
  }
}

TEST(FramedPanel, SettingTheCurrentValueStillReportsAndRepaints) {
  RecordingPanelHost host;
  FramedPanel panel(host);
  // 0, true and 0 are what a new panel holds for BorderColour, ShowShadow and BackColourIs, so
  // none of the six calls alters a value. Each must still add one name and one paint.
  panel.setBorderColour(0);
  panel.setBorderColour(0);
  panel.setShowShadow(true);
  panel.setFillColour(panel.fillColour());
  panel.setBackColour(panel.backColour());
  panel.setBackColourIs(0);
  EXPECT_EQ(host.changed, (std::vector<std::string>{"BorderColour", "BorderColour", "ShowShadow",
                                                    "FillColour", "BackColour", "BackColourIs"}));
  EXPECT_EQ(host.paints, 6);
}

TEST(FramedPanel, NewInstanceTakesTheAmbientBackgroundAndStoresNothing) {
  RecordingPanelHost host;
  host.ambient = 0x00FFFFFF;
  FramedPanel panel(host);
  // Checked before anything else touches the panel: constructing it must not paint.
  EXPECT_EQ(host.paints, 0);
  EXPECT_EQ(panel.fillColour(), 0x00FFFFFFu);
  EXPECT_EQ(panel.backColour(), 0x00FFFFFFu);
  EXPECT_EQ(panel.frameStyle(), 1);
  EXPECT_EQ(panel.borderColour(), 0u);
  EXPECT_TRUE(panel.showShadow());
  EXPECT_EQ(panel.shadowDepth(), 5);
  EXPECT_EQ(panel.shadowOpacity(), 50);
  EXPECT_EQ(panel.cornerDepth(), 10);
  EXPECT_EQ(panel.backColourIs(), 0);
  PropertyStore store;
  // Values equal to their defaults are left out. Both colours count as defaults here because they
  // came from the ambient background.
  panel.writeProperties(store);
  EXPECT_TRUE(store.values().empty());
}

TEST(FramedPanel, StoredValuesAreReadWithoutBoundsThenPaintedOnce) {
  RecordingPanelHost host;
  host.ambient = 0x00E0E0E0;
  FramedPanel panel(host);
  // Loading does not go through the setters' bounds: opacity stays 300 where the setter would give
  // 100, and shadow depth stays 0 where it would give 2. Five values cause one paint and no change
  // reports.
  panel.readProperties(PropertyStore({{"ShadowOpacity", "300"},
                                      {"ShadowDepth", "0"},
                                      {"CornerDepth", "99"},
                                      {"FrameStyle", "0"},
                                      {"BorderColour", "12583104"}}));
  EXPECT_EQ(host.paints, 1);
  EXPECT_TRUE(host.changed.empty());
  EXPECT_EQ(panel.shadowOpacity(), 300);
  EXPECT_EQ(panel.shadowDepth(), 0);
  EXPECT_EQ(panel.cornerDepth(), 99);
  EXPECT_EQ(panel.frameStyle(), 0);
  // Colours are stored as decimal text; 12583104 is 0x00C000C0.
  EXPECT_EQ(panel.borderColour(), 12583104u);
  EXPECT_EQ(panel.fillColour(), 0x00E0E0E0u);  // absent: the ambient background
}

TEST(FramedPanel, UnconvertibleStoredValuesLeaveTheProperty) {
  RecordingPanelHost host;
  FramedPanel panel(host);
  // A text that does not convert is skipped without stopping the load. 99999 is above 32767, the
  // most a signed 16-bit depth can hold, so the depth stays at 5 instead of wrapping or being cut
  // to 50.
  panel.readProperties(PropertyStore({{"ShadowDepth", "99999"},
                                      {"FrameStyle", "rounded"},
                                      {"ShowShadow", "maybe"},
                                      {"FillColour", ""}}));
  EXPECT_EQ(panel.shadowDepth(), 5);
  EXPECT_EQ(panel.frameStyle(), 1);
  EXPECT_TRUE(panel.showShadow());
  EXPECT_EQ(panel.fillColour(), 0x00FFFFFFu);
}

TEST(FramedPanel, WritesTheNineValuesInOrderLeavingDefaultsOut) {
  RecordingPanelHost host;
  host.ambient = 0x00E0E0E0;
  FramedPanel panel(host);
  // The setters run in a different order from the expected list, which shows that the stored order
  // comes from writeProperties and not from the calls.
  panel.setCornerDepth(20);
  panel.setFrameStyle(0);
  panel.setShowShadow(false);
  panel.setBorderColour(12583104);
  panel.setBackColourIs(1);
  panel.setShadowOpacity(70);
  panel.setShadowDepth(8);
  // White differs from this host's ambient 0x00E0E0E0, so it is written, as 16777215.
  panel.setFillColour(0x00FFFFFF);
  panel.setBackColour(0x000000FF);
  PropertyStore store;
  panel.writeProperties(store);
  const StoredProperties expected = {
      {"FrameStyle", "0"},   {"ShadowOpacity", "70"},      {"ShowShadow", "False"},
      {"ShadowDepth", "8"},  {"FillColour", "16777215"},   {"BackColour", "255"},
      {"BackColourIs", "1"}, {"BorderColour", "12583104"}, {"CornerDepth", "20"}};
  EXPECT_EQ(store.values(), expected);

  RecordingPanelHost other_host;
  other_host.ambient = 0x00E0E0E0;
  FramedPanel loaded(other_host);
  // Reading back what was written must give a second panel the same nine values.
  loaded.readProperties(store);
  EXPECT_EQ(loaded.properties(), panel.properties());
}

TEST(FramedPanel, ResizeAndAmbientChangesRepaint) {
  RecordingPanelHost host;
  FramedPanel panel(host);
  panel.resized();
  panel.ambientChanged();
  panel.refresh();
  // One paint for each of the three calls, none of which reports a property.
  EXPECT_EQ(host.paints, 3);
  EXPECT_TRUE(host.changed.empty());
}

TEST(FramedPanel, BackgroundFollowsTheHostWhileBackColourIsIsZero) {
  RecordingPanelHost host;
  host.ambient = 0x00E0E0E0;
  FramedPanel panel(host);
  panel.setFrameStyle(2);
  panel.setBackColour(0x000000FF);  // red, unused
  EXPECT_EQ(host.canvas.pixel(10, 10), 0x00E0E0E0u);
  // Changing the host's colour draws nothing by itself; the canvas takes the new grey only once
  // ambientChanged is called.
  host.ambient = 0x00808080;
  panel.ambientChanged();
  EXPECT_EQ(host.canvas.pixel(10, 10), 0x00808080u);
  // The red set earlier was kept through the ambient change, and this setter's own repaint brings
  // it to the canvas.
  panel.setBackColourIs(1);
  EXPECT_EQ(host.canvas.pixel(10, 10), 0x000000FFu);
}

}  // namespace
}  // namespace rindova
