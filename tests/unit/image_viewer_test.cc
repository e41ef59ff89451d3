/*
 * Checks the picture viewer, first through its static size and position arithmetic and then by
 * double-clicking grid cells of a whole main window. The viewer is modal, so what it shows can
 * only be read while the double-click is still running: each test hangs its probes on ui.on_modal,
 * which gets the open viewer, and looks at the collected values afterwards. A scan has to fill the
 * grid before a cell leads anywhere. Sizes are in pixels and control positions in twips, at 15
 * twips to the pixel.
 */
#include "browse/image_viewer.h"

#include <gtest/gtest.h>

#include "main_window_fixture.h"

namespace rindova::testing {
namespace {

TEST(ViewerArithmetic, FitsLargePicturesKeepingTheirProportionsAndLeavesSmallOnes) {
  // The smaller of the two ratios decides and the other side is cut down: for 3000 x 2000 the
  // width ratio 1024/3000 is below 742/2000, and 2000 * 1024 / 3000 = 682.67 gives 682.
  const Size area{1024, 742};
  EXPECT_EQ(ImageViewer::fitted({640, 480}, area), (Size{640, 480}));
  EXPECT_EQ(ImageViewer::fitted({1024, 742}, area), (Size{1024, 742}));
  EXPECT_EQ(ImageViewer::fitted({3000, 2000}, area), (Size{1024, 682}));  // width meets first
  EXPECT_EQ(ImageViewer::fitted({1000, 3000}, area), (Size{247, 742}));   // height meets first
  EXPECT_EQ(ImageViewer::fitted({100000, 10}, area), (Size{1024, 1}));    // at least a pixel
}

TEST(ViewerArithmetic, CentresSmallLargeAndUndecodablePictures) {
  const Size screen{1024, 768};
  EXPECT_EQ(ImageViewer::centred(screen, {640, 480}), (Point{192, 144}));
  // Half the difference, truncated toward zero: (1024 - 3001) / 2 = -988.5 gives -988, where
  // rounding down would give -989. A negative position means that the picture overhangs the
  // screen.
  EXPECT_EQ(ImageViewer::centred(screen, {3001, 2000}), (Point{-988, -616}));
  EXPECT_EQ(ImageViewer::centred(screen, {45, 49}), (Point{489, 359}));
  EXPECT_EQ(ImageViewer::title({640, 480}, "/p/a.jpg"), "640*480 /p/a.jpg");
}

class ViewerTest : public MainWindowTest {
 protected:
  // The order matters: files, listing order and decoder must stand before the scan fills the grid.
  // The listing order puts big.jpg in cell 1 and bad.jpg in cell 2, which the tests rely on when
  // they double-click by number.
  void SetUp() override {
    MainWindowTest::SetUp();
    files.addFile("/p/big.jpg", "x");
    files.addFile("/p/bad.jpg", "x");
    files.setListingOrder("/p", {"big.jpg", "bad.jpg"});
    ui.decoder = [](std::string_view path) -> std::optional<Size> {
      if (path == "/p/big.jpg") return Size{640, 480};
      return std::nullopt;
    };
    ui.setScreenTwips({1024 * 15, 768 * 15});
    start();
    criteria({1}, "/p");
    scan();
    ui.on_modal = [this](FakeWindow& viewer) {
      // The fallback 1 differs from white, so a viewer that set no background colour fails the
      // colour check instead of passing it.
      seen.push_back({viewer.caption(), viewer.picture("Pic_A").position(),
                      viewer.clientSizePixels(), viewer.backColour().value_or(1)});
    };
  }
  struct Seen {
    std::string title;
    Point picture_twips;
    Size client;
    Colour back;
  };
  std::vector<Seen> seen;
};

TEST_F(ViewerTest, ShowsThePictureCentredOnAWhiteFullScreenWindow) {
  ui.dblClick(window(), "pImage", 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "640*480 /p/big.jpg");
  EXPECT_EQ(seen[0].client, (Size{1024, 768}));
  EXPECT_EQ(seen[0].picture_twips, (Point{192 * 15, 144 * 15}));
  EXPECT_EQ(seen[0].back, 0x00FFFFFFu);
  EXPECT_EQ(ui.modal_shown, std::vector<std::string>{"Quelmar_D"});
}

// The decoder gives no size for cell 2, so a 45 x 49 box stands in, centred and named in the title
// like a picture of that size: (1024 - 45) / 2 = 489 and (768 - 49) / 2 = 359.
TEST_F(ViewerTest, UndecodablePictureShowsTheEmptyBox) {
  ui.dblClick(window(), "pImage", 2);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "45*49 /p/bad.jpg");
  EXPECT_EQ(seen[0].picture_twips, (Point{489 * 15, 359 * 15}));
}

TEST_F(ViewerTest, NothingOpensForAnEmptyCellAGoneFileOrDuringAScan) {
  // The scan found two files, so cell 3 holds no result.
  ui.dblClick(window(), "pImage", 3);
  files.remove("/p/big.jpg");
  ui.dblClick(window(), "pImage", 1);
  EXPECT_TRUE(seen.empty());
  // The file is put back so that the running scan is the only thing left to keep the viewer shut.
  files.addFile("/p/big.jpg", "x");
  ui.on_each_yield = [&](int) {
    if (state().Scanning) ui.dblClick(window(), "pImage", 1);
  };
  scan();
  EXPECT_TRUE(seen.empty());
}

TEST_F(ViewerTest, AnyClickClosesAndTheCloseAnimationReturnsToItsOwnAnchor) {
  int closed = 0;
  ui.on_modal = [&](FakeWindow& viewer) {
    // The pointer moves away before the click, so a closing zoom aimed at the current pointer
    // would end at (1, 1) and fail the checks below.
    ui.setCursor(Point{1, 1});
    ui.mouseDown(viewer, "Pic_A", -1, MouseButton::Middle);
    if (!viewer.loaded()) ++closed;
  };
  const auto before = ui.animations.size();
  ui.setCursor(Point{300, 200});
  ui.dblClick(window(), "pImage", 1);
  ui.setCursor(Point{700, 20});
  ui.dblClick(window(), "pImage", 1);
  EXPECT_EQ(closed, 2);
  // Two viewers give four animations in the order open, close, open, close. An opening one starts
  // from an empty rectangle at the anchor (first) and a closing one ends there (second); the
  // second pair shows that each opening takes a new anchor.
  ASSERT_EQ(ui.animations.size(), before + 4);
  EXPECT_EQ(ui.animations[before].first, (Rect{300, 200, 300, 200}));
  EXPECT_EQ(ui.animations[before + 1].second, (Rect{300, 200, 300, 200}));
  EXPECT_EQ(ui.animations[before + 2].first, (Rect{700, 20, 700, 20}));
  EXPECT_EQ(ui.animations[before + 3].second, (Rect{700, 20, 700, 20}));
}

TEST_F(ViewerTest, SurfaceClickAndCloseBoxClose) {
  for (EventKind kind : {EventKind::Click, EventKind::Close}) {
    // Two flags tell a viewer that never opened from one that opened and ignored the event.
    bool shown = false, closed = false;
    ui.on_modal = [&](FakeWindow& viewer) {
      shown = true;
      viewer.deliver({"", -1, kind});
      closed = !viewer.loaded();
    };
    ui.dblClick(window(), "pImage", 1);
    EXPECT_TRUE(shown) << "event " << static_cast<int>(kind);
    EXPECT_TRUE(closed) << "event " << static_cast<int>(kind);
  }
}

TEST_F(ViewerTest, EscEnterAndSpaceCloseWithTheClosingZoom) {
  for (Key key : {Key::Escape, Key::Enter, Key::Space}) {
    bool closed = false;
    ui.on_modal = [&](FakeWindow& viewer) {
      ui.key(viewer, Key::Up);  // not one of the viewer's keys
      // A failed ASSERT leaves only this lambda, not the test; closed then stays false and the
      // check after the double-click fails too.
      ASSERT_TRUE(viewer.loaded());
      // Counted after the opening zoom, so the one extra animation is the closing one.
      const auto before = ui.animations.size();
      ui.key(viewer, key);
      closed = !viewer.loaded() && ui.animations.size() == before + 1;
    };
    ui.dblClick(window(), "pImage", 1);
    EXPECT_TRUE(closed) << "key " << static_cast<int>(key);
  }
}

TEST_F(ViewerTest, FillsTheWorkAreaUnderAPanel) {
  // The panel takes 26 pixels off the height, so the picture moves up: (742 - 480) / 2 = 131
  // instead of 144.
  ui.setWorkArea({0, 0, 1024, 742});
  ui.dblClick(window(), "pImage", 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].client, (Size{1024, 742}));
  EXPECT_EQ(seen[0].picture_twips, (Point{192 * 15, 131 * 15}));
}

TEST_F(ViewerTest, FTogglesBetweenTheNaturalSizeAndFittedToTheWorkArea) {
  files.addFile("/p/huge.jpg", "x");
  files.setListingOrder("/p", {"huge.jpg", "big.jpg", "bad.jpg"});
  ui.decoder = [](std::string_view path) -> std::optional<Size> {
    if (path == "/p/huge.jpg") return Size{3000, 2000};
    if (path == "/p/big.jpg") return Size{640, 480};
    return std::nullopt;
  };
  // The grid still holds the SetUp results; scanning again puts huge.jpg in cell 1.
  scan();
  struct Shown {
    Point at;
    Size size;
    std::string title;
  };
  std::vector<Shown> shown;
  ui.on_modal = [&](FakeWindow& viewer) {
    auto& picture = viewer.picture("Pic_A");
    auto note = [&] { shown.push_back({picture.position(), picture.size(), viewer.caption()}); };
    // The keys run fitted, natural, fitted, then two steps with fitting still on. Entry 2 is not
    // checked; it only sets the state for entries 3 and 4.
    for (Key key : {Key::F, Key::F, Key::F, Key::Right, Key::Right}) {
      ui.key(viewer, key);
      note();
    }
  };
  ui.dblClick(window(), "pImage", 1);
  ASSERT_EQ(shown.size(), 5u);
  // Fitted: 1024 x 682, centred; the title keeps the picture's own size.
  EXPECT_EQ(shown[0].size, (Size{1024 * 15, 682 * 15}));
  EXPECT_EQ(shown[0].at, (Point{0, 43 * 15}));
  EXPECT_EQ(shown[0].title, "3000*2000 /p/huge.jpg");
  // Natural again: overhanging both edges alike.
  EXPECT_EQ(shown[1].size, (Size{3000 * 15, 2000 * 15}));
  EXPECT_EQ(shown[1].at, (Point{-988 * 15, -616 * 15}));
  // Fitting stays on for the next picture, which fits as it is; a picture
  // that cannot be loaded is the empty box again.
  EXPECT_EQ(shown[3].size, (Size{640 * 15, 480 * 15}));
  EXPECT_EQ(shown[3].title, "640*480 /p/big.jpg");
  EXPECT_EQ(shown[4].size, (Size{45 * 15, 49 * 15}));
  EXPECT_EQ(shown[4].at, (Point{489 * 15, 359 * 15}));
  EXPECT_EQ(shown[4].title, "45*49 /p/bad.jpg");
}

// 100 results: 98 on page 1, two on page 2.
class ViewerSteppingTest : public MainWindowTest {
 protected:
  // Numbering from 1001 to 1100 keeps the names equally long, so their alphabetical order is also
  // the result order. No decoder is set, and the titles expect 32*32 for each picture.
  void SetUp() override {
    MainWindowTest::SetUp();
    std::vector<std::string> names;
    for (int k = 1; k <= 100; ++k) {
      const std::string name = "r" + std::to_string(1000 + k) + ".jpg";
      files.addFile("/q/" + name, "x");
      names.push_back(name);
    }
    files.setListingOrder("/q", names);
    start();
    criteria({1}, "/q");
    scan();
  }
  static std::string result(int k) { return "/q/r" + std::to_string(1000 + k) + ".jpg"; }
  // Opens the viewer on cell n, presses the keys, notes the titles.
  std::vector<std::string> keys(int n, const std::vector<Key>& pressed) {
    std::vector<std::string> titles;
    ui.on_modal = [&](FakeWindow& viewer) {
      for (Key key : pressed) {
        ui.key(viewer, key);
        // A closing key such as Escape adds no title, so the list can be shorter than the keys
        // pressed.
        if (viewer.loaded()) titles.push_back(viewer.caption());
      }
    };
    ui.dblClick(window(), "pImage", n);
    return titles;
  }
  int page() { return window().scrollBar("P_HScroll").value(); }
};

TEST_F(ViewerSteppingTest, ArrowsAndPageKeysStepThroughTheResultsAcrossPages) {
  EXPECT_EQ(keys(97, {Key::Right, Key::PageDown, Key::Right, Key::Left}),
            (std::vector<std::string>{"32*32 " + result(98), "32*32 " + result(99),
                                      "32*32 " + result(100), "32*32 " + result(99)}));
  // The main window followed to the page of result 99.
  EXPECT_EQ(page(), 2);
  // Cell 1 of page 2 is result 98 + 1 = 99, where the last Left stopped.
  EXPECT_EQ(state().PagePaths[1], result(99));
  EXPECT_EQ(window().command("Cmd_Page").caption(), "2/2ﾍﾟｰｼﾞ");
  EXPECT_TRUE(window().command("Cmd_Befor").enabled());
  EXPECT_FALSE(window().command("Cmd_Next").enabled());
  // Back to page 1 from there.
  EXPECT_EQ(keys(1, {Key::PageUp, Key::Escape}), (std::vector<std::string>{"32*32 " + result(98)}));
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(state().PagePaths[98], result(98));
}

TEST_F(ViewerSteppingTest, StepsStopAtBothEndsAndAStayOnThePageLoadsNothing) {
  EXPECT_EQ(keys(1, {Key::Left}), (std::vector<std::string>{"32*32 " + result(1)}));
  EXPECT_EQ(page(), 1);
  const auto loads = ui.pictures_loaded.size();
  EXPECT_EQ(keys(2, {Key::Left, Key::Escape}), (std::vector<std::string>{"32*32 " + result(1)}));
  // One load opens result 2 and one shows result 1; a refill of the page would add more.
  EXPECT_EQ(ui.pictures_loaded.size(), loads + 2);  // the viewer's two, no page fill
  ui.click(window(), "Cmd_Next");
  // Cell 2 of page 2 is result 100, the last, so Right leaves the viewer on it.
  EXPECT_EQ(keys(2, {Key::Right}), (std::vector<std::string>{"32*32 " + result(100)}));
}

}  // namespace
}  // namespace rindova::testing
