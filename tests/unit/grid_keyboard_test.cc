// The main window from the keyboard: the focus ring over the cells, Enter
// and the context-menu key on the ringed cell, Enter in the criteria boxes.

#include "browse/grid_keyboard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "main_window_fixture.h"

namespace rindova::testing {
namespace {

// 20 results: /k/f1001.jpg .. /k/f1020.jpg, cells 1..20.
class GridKeyboardTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    std::vector<std::string> names;
    for (int k = 1; k <= 20; ++k) {
      // Starting from 1000 keeps every number at four digits, and cell k shows f(1000 + k), so
      // cell 16 is f1016.jpg.
      names.push_back("f" + std::to_string(1000 + k) + ".jpg");
      files.addFile("/k/" + names.back(), "picture " + std::to_string(k));
    }
    // The listing order is fixed here because the tests rely on which file lands in which cell.
    files.setListingOrder("/k", names);
    files.addFolder("/out");
    start();
    criteria({1}, "/k");
    scan();
    shared.CopyFolder = "/out";
  }
  bool press(Key key) { return ui.key(window(), "Pic_BK", key); }
  std::optional<Rect> ring() { return window().picture("Pic_BK").focusRing(); }
  // Where the ring stands round cell n (inside Pic_BK, in pixels).
  static Rect ringOf(int n) {
    // Cells are 32 pixels wide at a step of 40, 14 to a row, after a margin of 8. Cell 17 has
    // column 2 and row 1, giving {88, 48, 120, 80}.
    const int x = 8 + 40 * ((n - 1) % 14), y = 8 + 40 * ((n - 1) / 14);
    return {x, y, x + 32, y + 32};
  }
};

struct MoveCase {
  const char* name;
  int from;
  Key key;
  int to;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class RingMoves : public GridKeyboardTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(RingMoves, ArrowKeysMoveTheRingWithinTheGrid) {
  const MoveCase& c = GetParam();
  state().FocusedCell = c.from;
  // The cell was set directly, so the ring is drawn before the key arrives. Cases that stay put
  // then start with the ring on their own cell.
  showFocusRing(main.context());
  ASSERT_TRUE(press(c.key));
  EXPECT_EQ(state().FocusedCell, c.to);
  EXPECT_EQ(ring(), ringOf(c.to));
}

// Rows hold 14 cells, so 14 ends the first row, 15 starts the second, and down from 3 gives 17.
// Cell 90 lies in the seventh row, 85 to 98, well past the 20 results: the ring also moves over
// empty cells.
INSTANTIATE_TEST_SUITE_P(
    Table, RingMoves,
    ::testing::Values(MoveCase{"right", 1, Key::Right, 2}, MoveCase{"left", 2, Key::Left, 1},
                      MoveCase{"left at the row's start stays", 15, Key::Left, 15},
                      MoveCase{"right at the row's end stays", 14, Key::Right, 14},
                      MoveCase{"down a row", 3, Key::Down, 17},
                      MoveCase{"up a row", 17, Key::Up, 3},
                      MoveCase{"up from the top row stays", 5, Key::Up, 5},
                      MoveCase{"down from the bottom row stays", 90, Key::Down, 90},
                      MoveCase{"other keys leave it", 7, Key::F, 7}),
    [](const auto& info) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so "up a row" becomes
      // "up_a_row". Names must still differ after this. The cast is needed because isalnum is
      // undefined for negative values.
      for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST_F(GridKeyboardTest, TheRingStartsOnCellOneAndShowsThePathAsHoveringDoes) {
  EXPECT_EQ(ring(), ringOf(1));
  // From cell 1, right gives 2 and down adds 14, which makes 16.
  press(Key::Right);
  press(Key::Down);
  EXPECT_EQ(window().textBox("txt_F_Name").text(), "/k/f1016.jpg");
}

TEST_F(GridKeyboardTest, EnterOpensTheViewerOnTheRingedCell) {
  std::vector<std::string> titles;
  ui.on_modal = [&](FakeWindow& viewer) { titles.push_back(viewer.caption()); };
  press(Key::Right);
  press(Key::Enter);
  EXPECT_EQ(titles, std::vector<std::string>{"32*32 /k/f1002.jpg"});
  // An empty cell opens nothing, as a double-click on it.
  state().FocusedCell = 30;
  press(Key::Enter);
  // Cell 30 is past the 20 results, so the count stays at the one viewer opened before.
  EXPECT_EQ(titles.size(), 1u);
}

TEST_F(GridKeyboardTest, TheContextMenuKeyCopiesTheRingedCell) {
  press(Key::Right);
  press(Key::Right);
  press(Key::ContextMenu);
  EXPECT_EQ(files.content("/out/f1003.jpg"), "picture 3");
  EXPECT_EQ(ui.messages, std::vector<std::string>{"指定フォルダにコピーしました！"});
}

TEST_F(GridKeyboardTest, EnterInTheFolderOrASizeBoxStartsAScanWhenItCan) {
  for (const char* box : {"txt_Folder", "T_From", "T_To"}) {
    window().textBox("T_From").setEnabled(true);
    window().textBox("T_To").setEnabled(true);
    // Removing the list first means the 20 entries must come from the scan this key press started,
    // not from the previous box's.
    files.remove("/app/Rindova.pth");
    ASSERT_TRUE(ui.key(window(), box, Key::Enter)) << box;
    EXPECT_EQ(listFile().size(), 20u) << box;
  }
  // Other keys and a scan already running start none.
  files.remove("/app/Rindova.pth");
  ui.key(window(), "txt_Folder", Key::Space);
  EXPECT_FALSE(files.exists("/app/Rindova.pth"));
  int nested = 0;
  ui.on_each_yield = [&](int) {
    // Enter is pressed once, at the first yield that finds the scan running; the counter keeps
    // later yields from pressing it again.
    if (state().Scanning && nested == 0) {
      ++nested;
      ui.key(window(), "txt_Folder", Key::Enter);
    }
  };
  // Taken just before the scan, so that only its own yields are counted below.
  const auto yields = ui.yields;
  scan();
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(listFile().size(), 20u);
  EXPECT_LT(ui.yields - yields, 100);  // one walk, not two
}

}  // namespace
}  // namespace rindova::testing
