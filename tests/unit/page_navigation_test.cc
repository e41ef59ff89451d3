/*
 * Drives the main window through its paging controls and compares the 98-cell grid, the page
 * caption and the buttons with the stored list of results. A test first stores a list and starts
 * the window, then clicks or drags. Filling a page yields to the user interface between cells, and
 * several tests use the hook called at each yield to start a second page request or a scan inside
 * the first. What they check is that the later request decides what the grid and the controls show
 * in the end.
 */
#include "browse/page_navigation.h"

#include <gtest/gtest.h>

#include "main_window_fixture.h"

namespace rindova::testing {
namespace {

// The page count is the count divided by 98, rounded up, and the rest is what the last page holds,
// with 0 meaning a full page: 197 gives 3 pages and rest 1, 196 gives 2 and rest 0. At the cap,
// 334 full pages hold 32,732 records, which leaves 35 for page 335.
TEST(PageArithmetic, NinetyEightResultsAPage) {
  struct {
    std::int32_t count;
    double pages;
    double rest;
  } rows[] = {{1, 1, 1},   {97, 1, 97},      {98, 1, 0},       {99, 2, 1}, {196, 2, 0},
              {197, 3, 1}, {32767, 335, 35}, {100000, 335, 35}};  // pages reach only as far as
                                                                  // record 32,767
  for (auto r : rows) {
    MainState s;
    s.FileCount = r.count;
    computePages(s);
    EXPECT_EQ(s.PageCount, r.pages) << r.count;
    EXPECT_EQ(s.PageRest, r.rest) << r.count;
  }
  EXPECT_EQ(pageCaption(3, 12), "3/12ﾍﾟｰｼﾞ");
}

class PagingTest : public MainWindowTest {
 protected:
  // The list has to be stored before the window starts, because the start-up shows page 1 from it.
  void startWith(int records) {
    listOf(records);
    start();
  }
  // Cells count from 1, so index 0 is left out; an empty path marks an unused cell.
  int filledCells() {
    int filled = 0;
    for (int n = 1; n <= 98; ++n) filled += state().PagePaths[n].empty() ? 0 : 1;
    return filled;
  }
};

TEST_F(PagingTest, NextAndPreviousFollowThePage) {
  startWith(250);  // three pages
  ui.click(window(), "Cmd_Next");
  EXPECT_EQ(caption("Cmd_Page"), "2/3ﾍﾟｰｼﾞ");
  EXPECT_EQ(state().PagePaths[1], "/photos/img99.jpg");
  EXPECT_TRUE(enabled("Cmd_Befor"));
  EXPECT_TRUE(enabled("Cmd_Next"));
  ui.click(window(), "Cmd_Next");
  EXPECT_EQ(caption("Cmd_Page"), "3/3ﾍﾟｰｼﾞ");
  // The last page holds 54 results, so the other 44 cells must have lost the paths of page 2.
  EXPECT_EQ(filledCells(), 250 - 196);
  EXPECT_FALSE(enabled("Cmd_Next"));
  ui.click(window(), "Cmd_Befor");
  ui.click(window(), "Cmd_Befor");
  EXPECT_EQ(caption("Cmd_Page"), "1/3ﾍﾟｰｼﾞ");
  EXPECT_FALSE(enabled("Cmd_Befor"));
  EXPECT_EQ(state().PagePaths[98], "/photos/img98.jpg");
}

TEST_F(PagingTest, LastPageOfNinetyNineHoldsOneResult) {
  startWith(99);
  ui.click(window(), "Cmd_Next");
  EXPECT_EQ(state().PagePaths[1], "/photos/img99.jpg");
  EXPECT_EQ(filledCells(), 1);
}

// Dragging moves the page number and the buttons but loads nothing until a button is clicked. Page
// 5 then starts at record 4 * 98 + 1 = 393, and the next one at 491.
TEST_F(PagingTest, ScrollBarSelectsAndThePageButtonLoads) {
  startWith(98 * 8 + 5);  // nine pages
  ui.drag(window(), "P_HScroll", 5);
  EXPECT_EQ(caption("Cmd_Page"), "5/9ﾍﾟｰｼﾞ");
  EXPECT_EQ(state().PagePaths[1], "/photos/img1.jpg");  // the grid keeps the old page
  EXPECT_TRUE(enabled("Cmd_Befor"));
  ui.click(window(), "Cmd_Page");
  EXPECT_EQ(state().PagePaths[1], "/photos/img" + std::to_string(4 * 98 + 1) + ".jpg");
  ui.click(window(), "Cmd_Next");
  EXPECT_EQ(caption("Cmd_Page"), "6/9ﾍﾟｰｼﾞ");
  EXPECT_EQ(state().PagePaths[1], "/photos/img" + std::to_string(5 * 98 + 1) + ".jpg");
}

// A page request reads the list file again, so without the file there is nothing to fill the cells
// with. The page number must stay at 1 and the buttons with it.
TEST_F(PagingTest, DeletedListFileEmptiesTheGridAndChangesNothingElse) {
  startWith(200);
  files.remove("/app/Rindova.pth");
  ui.click(window(), "Cmd_Next");
  EXPECT_EQ(filledCells(), 0);
  EXPECT_EQ(caption("Cmd_Page"), "1/3ﾍﾟｰｼﾞ");
  EXPECT_TRUE(enabled("Cmd_Next"));
  EXPECT_FALSE(enabled("Cmd_Befor"));
}

TEST_F(PagingTest, InterruptingPageRequestWins) {
  startWith(300);
  // While page 2 fills, at its fifth cell, the user asks for page 3.
  int cells_seen = 0;
  // The click runs inside the outer click's fill. When it returns, page 3 is complete, and the
  // outer fill has to stop without writing its remaining cells of page 2 over it.
  ui.on_each_yield = [&](int) {
    if (caption("Cmd_Page") == "2/4ﾍﾟｰｼﾞ" && ++cells_seen == 5) ui.click(window(), "Cmd_Next");
  };
  ui.click(window(), "Cmd_Next");
  EXPECT_EQ(caption("Cmd_Page"), "3/4ﾍﾟｰｼﾞ");
  for (int n = 1; n <= 98; ++n)
    EXPECT_EQ(state().PagePaths[n], "/photos/img" + std::to_string(196 + n) + ".jpg") << n;
}

TEST_F(PagingTest, ScanInsideAPageDisplayKeepsTheScansFirstPage) {
  startWith(300);
  photos(3, "/new");
  criteria({1}, "/new");
  bool scanned = false;
  ui.on_each_yield = [&](int) {
    if (!scanned && caption("Cmd_Page") == "2/4ﾍﾟｰｼﾞ" && state().PagePaths[3] != "") {
      // Set before the click, because the scan yields too and would enter this branch again.
      scanned = true;
      ui.click(window(), "Scan_Start");
    }
  };
  ui.click(window(), "Cmd_Next");
  ASSERT_TRUE(scanned);
  EXPECT_EQ(filledCells(), 3);
  EXPECT_EQ(state().PagePaths[1], "/new/img1.jpg");
  // Cell 4 would hold a path of the old list if the interrupted fill went on after the scan.
  EXPECT_EQ(state().PagePaths[4], "");
  EXPECT_EQ(listFile().size(), 3u);
}

// With page 3 shown, a new scan resets the scroll bar to page 1, which
// enables > while the scan fills its first page.
TEST_F(PagingTest, PageRequestInsideTheScansFirstPageEndsThatFill) {
  startWith(300);
  ui.click(window(), "Cmd_Next");
  ui.click(window(), "Cmd_Next");
  ASSERT_EQ(caption("Cmd_Page"), "3/4ﾍﾟｰｼﾞ");
  photos(230);
  criteria({1}, "/photos");
  bool paged = false;
  ui.on_each_yield = [&](int) {
    // Waits until the scan is partly through its first page, so that the request really cuts a
    // fill short.
    if (!paged && state().Scanning && state().PagePaths[20] != "" && enabled("Cmd_Next")) {
      paged = true;
      EXPECT_TRUE(ui.click(window(), "Cmd_Next"));
    }
  };
  ASSERT_TRUE(scan());
  ASSERT_TRUE(paged);
  const std::vector<std::string> list = listFile();
  ASSERT_EQ(list.size(), 230u);
  EXPECT_EQ(caption("Cmd_Page"), "2/3ﾍﾟｰｼﾞ");
  // The list counts from 0 and the cells from 1, so cell 1 of page 2 is list[98], the 99th record.
  for (int n = 1; n <= 98; ++n) EXPECT_EQ(state().PagePaths[n], list[98 + n - 1]) << n;
  // The controls are those of page 2 of 3.
  EXPECT_TRUE(enabled("Cmd_Befor"));
  EXPECT_TRUE(enabled("Cmd_Next"));
  EXPECT_TRUE(enabled("Cmd_Page"));
  EXPECT_TRUE(window().scrollBar("P_HScroll").enabled());
  EXPECT_EQ(window().scrollBar("P_HScroll").value(), 2);
  // The scan must still end in the normal way, with its own buttons back in the idle state.
  EXPECT_TRUE(enabled("Scan_Start"));
  EXPECT_FALSE(enabled("Cmd_Stop"));
}

TEST_F(PagingTest, PageRequestOnTheLastPageInsideTheFirstPageKeepsNextDisabled) {
  startWith(300);
  ui.drag(window(), "P_HScroll", 3);
  ui.click(window(), "Cmd_Page");
  photos(150);  // two pages
  criteria({1}, "/photos");
  bool paged = false;
  ui.on_each_yield = [&](int) {
    if (!paged && state().Scanning && state().PagePaths[5] != "" && enabled("Cmd_Next")) {
      paged = true;
      ui.click(window(), "Cmd_Next");
    }
  };
  ASSERT_TRUE(scan());
  ASSERT_TRUE(paged);
  EXPECT_EQ(caption("Cmd_Page"), "2/2ﾍﾟｰｼﾞ");
  EXPECT_EQ(state().PagePaths[1], listFile()[98]);
  // 150 results leave 52 for page 2, so cell 53 is the first empty one.
  EXPECT_EQ(state().PagePaths[53], "");
  EXPECT_FALSE(enabled("Cmd_Next"));
  EXPECT_TRUE(enabled("Cmd_Befor"));
}

TEST_F(PagingTest, PageFillPrefetchesItsCellsInOrder) {
  startWith(100);
  // Drops what the start-up recorded, so that only the click's own batch is counted.
  ui.prefetches.clear();
  ui.click(window(), "Cmd_Next");
  ASSERT_EQ(ui.prefetches.size(), 1u);
  EXPECT_EQ(ui.prefetches[0],
            (std::vector<std::string>{"/photos/img99.jpg", "/photos/img100.jpg"}));
}

// Both ends are included: photoPaths(99, 196) gives the 98 paths of page 2.
std::vector<std::string> photoPaths(int first, int last) {
  std::vector<std::string> paths;
  for (int n = first; n <= last; ++n) paths.push_back("/photos/img" + std::to_string(n) + ".jpg");
  return paths;
}

// A page filled whole names the next page's cells, to be decoded while the
// window is idle: after the start-up reload, a page request and a scan's
// first page; never after the last page, nor after a fill that another
// page request cut short.
TEST_F(PagingTest, WholePageNamesTheNextPage) {
  startWith(250);
  ASSERT_EQ(ui.next_pages.size(), 1u);
  EXPECT_EQ(ui.next_pages[0], photoPaths(99, 196));
  ui.click(window(), "Cmd_Next");
  ASSERT_EQ(ui.next_pages.size(), 2u);
  EXPECT_EQ(ui.next_pages[1], photoPaths(197, 250));
  ui.click(window(), "Cmd_Next");  // the last page
  EXPECT_EQ(ui.next_pages.size(), 2u);

  ui.click(window(), "Cmd_Befor");
  ui.click(window(), "Cmd_Befor");
  // From page 1, page 2 cut short at its 5th cell by a request for page 1.
  bool paged = false;
  // Reacts once, to the fill of page 2, and goes back to page 1 from inside it. The fill that was
  // cut short must name nothing.
  ui.on_each_yield = [&](int) {
    if (!paged && state().PagePaths[5] != "") {
      paged = true;
      ui.click(window(), "Cmd_Befor");
    }
  };
  ui.next_pages.clear();
  ui.click(window(), "Cmd_Next");
  ASSERT_TRUE(paged);
  ASSERT_EQ(ui.next_pages.size(), 1u);  // the page request's own, page 1's next
  EXPECT_EQ(ui.next_pages[0], photoPaths(99, 196));
  ui.on_each_yield = nullptr;

  photos(150);
  criteria({1}, "/photos");
  ui.next_pages.clear();
  ASSERT_TRUE(scan());
  ASSERT_EQ(ui.next_pages.size(), 1u);
  EXPECT_EQ(ui.next_pages[0].size(), 150u - 98u);
  // FileList counts from 1, so entry 99 is the first record of page 2.
  EXPECT_EQ(ui.next_pages[0][0], shared.FileList.at(99));
}

TEST_F(PagingTest, OnePageNamesNoNextPage) {
  startWith(98);
  ui.click(window(), "Cmd_Page");
  EXPECT_TRUE(ui.next_pages.empty());
}

// The 50 records past the last addressable one are still counted in the label but lie on no page.
// Page 335 ends at cell 35 with record 32,767.
TEST_F(PagingTest, ListsBeyondTheAddressableRecordsStopAtTheLastPage) {
  startWith(32767 + 50);
  EXPECT_EQ(state().PageCount, 335);
  EXPECT_EQ(window().scrollBar("P_HScroll").maximum(), 335);
  ui.drag(window(), "P_HScroll", 335);
  ui.click(window(), "Cmd_Page");
  EXPECT_EQ(filledCells(), 32767 - 334 * 98);
  EXPECT_EQ(state().PagePaths[35], "/photos/img32767.jpg");
  EXPECT_EQ(window().label("lbl_F_Cnt").caption(), "ﾌｧｲﾙ数 32,817");
}

}  // namespace
}  // namespace rindova::testing
