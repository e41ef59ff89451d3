#include "browse/image_viewer.h"

#include <gtest/gtest.h>

#include "main_window_fixture.h"

namespace rindova::testing {
namespace {

TEST(ViewerArithmetic, CentresSmallLargeAndUndecodablePictures) {
  const Size screen{1024, 768};
  EXPECT_EQ(ImageViewer::centred(screen, {640, 480}), (Point{192, 144}));
  EXPECT_EQ(ImageViewer::centred(screen, {3001, 2000}), (Point{-988, -616}));
  EXPECT_EQ(ImageViewer::centred(screen, {45, 49}), (Point{489, 359}));
  EXPECT_EQ(ImageViewer::title({640, 480}, "/p/a.jpg"), "640*480 /p/a.jpg");
}

class ViewerTest : public MainWindowTest {
 protected:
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

TEST_F(ViewerTest, UndecodablePictureShowsTheEmptyBox) {
  ui.dblClick(window(), "pImage", 2);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "45*49 /p/bad.jpg");
  EXPECT_EQ(seen[0].picture_twips, (Point{489 * 15, 359 * 15}));
}

TEST_F(ViewerTest, NothingOpensForAnEmptyCellAGoneFileOrDuringAScan) {
  ui.dblClick(window(), "pImage", 3);
  files.remove("/p/big.jpg");
  ui.dblClick(window(), "pImage", 1);
  EXPECT_TRUE(seen.empty());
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
  ASSERT_EQ(ui.animations.size(), before + 4);
  EXPECT_EQ(ui.animations[before].first, (Rect{300, 200, 300, 200}));
  EXPECT_EQ(ui.animations[before + 1].second, (Rect{300, 200, 300, 200}));
  EXPECT_EQ(ui.animations[before + 2].first, (Rect{700, 20, 700, 20}));
  EXPECT_EQ(ui.animations[before + 3].second, (Rect{700, 20, 700, 20}));
}

TEST_F(ViewerTest, SurfaceClickAndCloseBoxClose) {
  for (EventKind kind : {EventKind::Click, EventKind::Close}) {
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

}  // namespace
}  // namespace rindova::testing
