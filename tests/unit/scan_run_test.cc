/*
 * Drives whole scans through the main window over in-memory files and checks what they leave
 * behind: window state, control states, messages, the result list and the settings file. A typical
 * test lays out its files, calls start(), sets the criteria, then scans, and reads the results
 * once the scan has returned. What happens in the middle of a walk is seen through the
 * on_each_yield hook, which runs while the scan is still under way. Restarts are played by a
 * second StartedWindow that shares only the files with the first.
 */
#include "search/scan_run.h"

#include <gtest/gtest.h>

#include <optional>

#include "case_name.h"
#include "main_window_fixture.h"
#include "platform/fake/faulty_file_services.h"
#include "shell/settings_file.h"

namespace rindova::testing {
namespace {

using Paths = std::vector<std::string>;

// The whole file is compared, so the order of the keys and the CRLF line ends are fixed as well as
// the values. CopyF is absent until a destination is chosen, and is then added after the keys
// already there.
TEST_F(MainWindowTest, FirstScanWritesTheCriteriaExactly) {
  photos(2);
  start();
  criteria({1}, "/photos");
  scan();
  EXPECT_EQ(files.content("/app/Rindova.ini"),
            "[Section]\r\nPIC0=0\r\nPIC1=1\r\nPIC2=0\r\nPIC3=0\r\nPIC4=0\r\n"
            "Path=/photos\r\nSize=0\r\nFrom=0\r\nTo=0\r\n");
  // The answer is queued before the click because the folder dialog is answered within it.
  ui.folder_answers.push_back("/tmp/Out");
  ui.click(window(), "Cmd_Copy");
  EXPECT_EQ(files.content("/app/Rindova.ini"),
            "[Section]\r\nPIC0=0\r\nPIC1=1\r\nPIC2=0\r\nPIC3=0\r\nPIC4=0\r\n"
            "Path=/photos\r\nSize=0\r\nFrom=0\r\nTo=0\r\nCopyF=/tmp/Out\r\n");
}

struct BoundsCase {
  const char* from;
  const char* to;
  std::int32_t size_from;
  std::int32_t size_to;
};

class SizeBoundsTest : public MainWindowTest, public ::testing::WithParamInterface<BoundsCase> {};

// An empty upper bound becomes 9999999, and text that is no number becomes 0. Halves go to the
// even neighbour: 2.5 gives 2 but 3.5 gives 4. 99999999999 does not fit in 32 bits and gives 0,
// not a clipped value. Equal bounds such as 10 and 10 are accepted. The settings file gets the
// converted numbers, not the typed text.
TEST_P(SizeBoundsTest, BoundsAreFixedAndSaved) {
  const auto& c = GetParam();
  photos(1);
  start();
  criteria({1}, "/photos");
  sizeRange(c.from, c.to);
  scan();
  EXPECT_EQ(state().SizeFrom, c.size_from);
  EXPECT_EQ(state().SizeTo, c.size_to);
  EXPECT_EQ(ReadIni(files, "Section", "From", "/app/Rindova.ini"), std::to_string(c.size_from));
  EXPECT_EQ(ReadIni(files, "Section", "To", "/app/Rindova.ini"), std::to_string(c.size_to));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SizeBoundsTest,
    ::testing::Values(BoundsCase{"10", "", 10, 9999999}, BoundsCase{"abc", "20", 0, 20},
                      BoundsCase{"2.5", "3.5", 2, 4}, BoundsCase{"10", "10", 10, 10},
                      BoundsCase{"99999999999", "", 0, 9999999}),
    [](const auto& row) {
      // Test names may hold only letters, digits and underscores, so texts such as "2.5" go
      // through caseName first.
      return "from_" + caseName(row.param.from) + "_to_" + caseName(row.param.to);
    });

// 500 above 100 would be refused if the size box were ticked; unticked, the texts are not compared
// and both bounds are saved as 0.
TEST_F(MainWindowTest, UntickedSizeBoxSavesZeroBoundsWhateverTheBoxesHold) {
  photos(1);
  start();
  criteria({1}, "/photos");
  window().textBox("T_From").setText("500");
  window().textBox("T_To").setText("100");
  scan();
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(ReadIni(files, "Section", "From", "/app/Rindova.ini"), "0");
  EXPECT_EQ(ReadIni(files, "Section", "To", "/app/Rindova.ini"), "0");
}

// A refused scan empties the grid and the count, and nothing else.
class RefusedScanTest : public MainWindowTest {
 protected:
  // 100 matches make two pages of 98 cells, so paging is enabled before the refusal and can be
  // seen to stay so. The snapshots are taken after this good scan and hold its list and criteria.
  void SetUp() override {
    MainWindowTest::SetUp();
    photos(100);
    start();
    criteria({1}, "/photos");
    scan();
    ui.messages.clear();
    before_list = files.content("/app/Rindova.pth");
    before_settings = files.content("/app/Rindova.ini");
  }
  // The last step clicks Cmd_Page, which fills the grid again. Tests that loop over several
  // refusals rely on it: each round starts from a filled grid, so an empty first cell is the work
  // of that round's refusal.
  void expectUnchanged() {
    EXPECT_FALSE(window().picture("pImage", 1).hasPicture());
    EXPECT_EQ(state().PagePaths[1], "");
    EXPECT_EQ(window().label("lbl_F_Cnt").caption(), "");
    EXPECT_EQ(files.content("/app/Rindova.pth"), before_list);
    EXPECT_EQ(files.content("/app/Rindova.ini"), before_settings);
    EXPECT_TRUE(enabled("Cmd_Next"));
    EXPECT_TRUE(enabled("Cmd_Page"));
    EXPECT_EQ(caption("Cmd_Page"), "1/2ﾍﾟｰｼﾞ");
    EXPECT_TRUE(enabled("Scan_Start"));
    EXPECT_FALSE(enabled("Cmd_Stop"));
    // Paging shows the previous results again.
    ui.click(window(), "Cmd_Page");
    EXPECT_EQ(state().PagePaths[1], "/photos/img1.jpg");
  }
  std::optional<std::string> before_list, before_settings;
};

TEST_F(RefusedScanTest, NoTypeTicked) {
  // These ticks differ from the saved ones, so an unchanged settings file also shows that refused
  // criteria are not stored.
  criteria({}, "/photos");
  scan();
  EXPECT_EQ(ui.messages, Paths{"スキャン画像の拡張子を選択してください！！"});
  expectUnchanged();
}

TEST_F(RefusedScanTest, LowerBoundAboveUpper) {
  sizeRange("500", "100");
  scan();
  EXPECT_EQ(ui.messages, Paths{"ファイルサイズの比較　Min > Max"});
  expectUnchanged();
}

// A folder name with a line break, typed or pasted, would be stored as a
// broken line of the settings file: the scan is refused with a message.
TEST_F(RefusedScanTest, LineBreakInTheFolderName) {
  for (const char* folder : {"/photos\nother", "/photos\r", "\r\n/photos"}) {
    SCOPED_TRACE(folder);
    ui.messages.clear();
    criteria({1}, folder);
    scan();
    EXPECT_EQ(ui.messages, Paths{"改行を含む名前のﾌｫﾙﾀﾞは指定できません！！"});
    expectUnchanged();
  }
}

// Chosen in a folder dialog: refused with the message, the box, the
// destination and the settings file as they were.
TEST_F(MainWindowTest, ChosenFolderWithALineBreakIsRefused) {
  start();
  window().textBox("txt_Folder").setText("/before");
  // No scan has run yet, so there may be no file; the optional compares that case too, and a
  // refusal must not create one.
  const auto settings = files.content("/app/Rindova.ini");
  for (const char* button : {"Cmd_Folder", "Cmd_Copy"}) {
    SCOPED_TRACE(button);
    ui.messages.clear();
    ui.folder_answers.push_back("/photos/a\nb");
    ui.click(window(), button);
    EXPECT_EQ(ui.messages, Paths{"改行を含む名前のﾌｫﾙﾀﾞは指定できません！！"});
    EXPECT_EQ(window().textBox("txt_Folder").text(), "/before");
    EXPECT_EQ(shared.CopyFolder, "/app");
    EXPECT_EQ(window().label("lbl_CopyF").caption(), "/app");
    EXPECT_EQ(files.content("/app/Rindova.ini"), settings);
  }
}

struct PagesCase {
  int matches;
  int pages;
  bool paging_enabled;
  int cells_filled;
};

class ScanPagesTest : public MainWindowTest, public ::testing::WithParamInterface<PagesCase> {};

// The page count is the matches divided by 98, rounded up: 99 gives 2, and 196 fills two pages
// exactly without opening a third. Paging is enabled only from the second page on. The count label
// has two blanks after a scan, where a reload at start writes one.
TEST_P(ScanPagesTest, FirstPageAndPagingAfterTheScan) {
  const auto& c = GetParam();
  photos(c.matches);
  start();
  criteria({1}, "/photos");
  scan();
  EXPECT_EQ(state().PageCount, c.pages);
  EXPECT_EQ(caption("Cmd_Page"), "1/" + std::to_string(c.pages) + "ﾍﾟｰｼﾞ");
  EXPECT_EQ(enabled("Cmd_Next"), c.paging_enabled);
  EXPECT_EQ(enabled("P_HScroll"), c.paging_enabled);
  EXPECT_EQ(enabled("Cmd_Page"), c.paging_enabled);
  EXPECT_FALSE(enabled("Cmd_Befor"));
  int filled = 0;
  for (int n = 1; n <= 98; ++n) filled += state().PagePaths[n].empty() ? 0 : 1;
  EXPECT_EQ(filled, c.cells_filled);
  EXPECT_EQ(window().label("lbl_F_Cnt").caption(), "ﾌｧｲﾙ数  " + std::to_string(c.matches));
  EXPECT_EQ(listFile().size(), static_cast<std::size_t>(c.matches));
}

INSTANTIATE_TEST_SUITE_P(Table, ScanPagesTest,
                         ::testing::Values(PagesCase{1, 1, false, 1}, PagesCase{98, 1, false, 98},
                                           PagesCase{99, 2, true, 98}, PagesCase{196, 2, true, 98}),
                         [](const auto& row) {
                           return "matches_" + std::to_string(row.param.matches);
                         });

// A folder that does not exist counts as one without matches. The list must exist and be empty,
// since a missing file would not equal "", and the page caption shows no total.
TEST_F(MainWindowTest, ScanThatFindsNothingSaysSoAndLeavesAnEmptyList) {
  start();
  criteria({1}, "/nowhere");
  scan();
  EXPECT_EQ(ui.messages, Paths{"該当画像ﾌｧｲﾙが見つかりません！！"});
  EXPECT_EQ(files.content("/app/Rindova.pth"), "");
  EXPECT_EQ(window().label("lbl_F_Cnt").caption(), "");
  EXPECT_FALSE(enabled("Cmd_Next"));
  EXPECT_EQ(caption("Cmd_Page"), "1ﾍﾟｰｼﾞ");
}

// The file's own name fits the ticked type, but it is not taken as a match.
TEST_F(MainWindowTest, SearchFolderThatIsAFileIsWalkedAsEmpty) {
  files.addFile("/photo.jpg", "x");
  start();
  criteria({1}, "/photo.jpg");
  scan();
  EXPECT_EQ(ui.messages, Paths{"該当画像ﾌｧｲﾙが見つかりません！！"});
}

TEST_F(MainWindowTest, ControlsDuringAScan) {
  photos(3);
  start();
  criteria({1}, "/photos");
  bool checked = false;
  // The checks run once, at the first yield with Scanning set; other yields are passed over. The
  // flag is tested after the scan, so a hook that never got that far cannot pass unnoticed.
  ui.on_each_yield = [&](int) {
    if (!state().Scanning || checked) return;
    checked = true;
    EXPECT_TRUE(enabled("Cmd_Stop"));
    EXPECT_FALSE(enabled("Scan_Start"));
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(window().checkBox("PCheck", k).enabled());
    for (const char* off : {"P_HScroll", "Cmd_Next", "Cmd_Page", "Cmd_Befor"})
      EXPECT_FALSE(enabled(off)) << off;
    for (const char* on : {"Chk_Size", "txt_Folder", "Cmd_Folder", "Cmd_Copy", "Cmd_End"})
      EXPECT_TRUE(enabled(on)) << on;
  };
  scan();
  EXPECT_TRUE(checked);
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(window().checkBox("PCheck", k).enabled());
  EXPECT_EQ(window().textBox("txt_F_Name").text(), "");
}

// The criteria go into the file in one rewrite: two windows starting scans
// at once leave one window's criteria whole, never some keys of each.
TEST(ScanCriteria, AreSavedInOneRewriteOfTheFile) {
  MemoryFileServices memory{"/app"};
  memory.addFolder("/app");
  // A key from an earlier run stands first: the rewrite must keep it in its place and add the
  // criteria behind it.
  memory.addFile("/app/Rindova.ini", "[Section]\r\nCopyF=/out\r\n");
  FaultyFileServices files(memory);
  StartedWindow w(files);
  w.scanJpegs("/p");
  EXPECT_EQ(files.writeWholeFileCalls(), 1);
  EXPECT_EQ(memory.content("/app/Rindova.ini"),
            "[Section]\r\nCopyF=/out\r\nPIC0=0\r\nPIC1=1\r\nPIC2=0\r\nPIC3=0\r\nPIC4=0\r\n"
            "Path=/p\r\nSize=0\r\nFrom=0\r\nTo=0\r\n");
}

TEST(ScanWithFailingFiles, UnwritableListStillShowsEveryMatch) {
  MemoryFileServices memory{"/app"};
  memory.addFolder("/app");
  for (int i = 1; i <= 3; ++i) memory.addFile("/F/Sub/" + std::to_string(i) + ".jpg", "x");
  memory.addFile("/F/z.jpg", "z");
  FaultyFileServices files(memory);
  // Set before the window starts, so neither the settings nor the list can be written, and the
  // scan must go on regardless.
  files.setDiskFull(true);
  RecordingWindowServices ui;
  SharedValues shared;
  MainWindow main(files, ui, shared);
  main.start();
  ui.tick(main.window(), "Timer1");
  main.window().checkBox("PCheck", 1).setValue(CheckValue::Ticked);
  main.window().textBox("txt_Folder").setText("/F");
  ui.click(main.window(), "Scan_Start");
  EXPECT_EQ(main.state().FileCount, 4);
  EXPECT_EQ(shared.FileList.count(), 4u);
  EXPECT_TRUE(main.window().picture("pImage", 4).hasPicture());
  // The list may be absent or empty, but no part of a record may be left in it.
  EXPECT_EQ(memory.content("/app/Rindova.pth").value_or("").size(), 0u);
  EXPECT_FALSE(memory.exists("/app/Rindova.ini"));
}

// Folders whose paths are longer than a record come back whole at the next
// start: its scan walks the same folder, its copies go to the same one.
TEST_F(MainWindowTest, LongFoldersComeBackWholeAfterARestart) {
  // Both folders are 302 bytes long, more than the 255 of a list record.
  const std::string folder = "/" + std::string(150, 'a') + "/" + std::string(150, 'b');
  const std::string destination = "/" + std::string(200, 'd') + "/" + std::string(100, 'e');
  photos(2, folder);
  files.addFolder(destination);
  start();
  criteria({1}, folder);
  scan();
  ASSERT_EQ(state().FileCount, 2);
  ui.folder_answers.push_back(destination);
  ui.click(window(), "Cmd_Copy");
  ASSERT_EQ(shared.CopyFolder, destination);

  StartedWindow next(files);
  EXPECT_EQ(next.window().textBox("txt_Folder").text(), folder);
  EXPECT_EQ(next.shared.CopyFolder, destination);
  EXPECT_EQ(next.window().label("lbl_CopyF").caption(), destination);
  // No criteria are set in this window: the ticked type and the folder are those read back from
  // the settings file.
  next.ui.click(next.window(), "Scan_Start");
  EXPECT_EQ(next.state().FileCount, 2);
}

// While a scan runs the path box shows the path the walk examines; the
// pointer crossing the grid empties it over the background but never puts
// a cell's path there.  Once the scan has ended, a cell shows its own path.
struct CrossingCase {
  const char* name;
  const char* control;
  int index;
  const char* during_scan;  // the path box right after the move, mid-walk
  const char* after_scan;
};

class PointerCrossesGridTest : public MainWindowTest,
                               public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(PointerCrossesGridTest, PathBoxDuringAndAfterTheScan) {
  const auto& c = GetParam();
  photos(3);
  start();
  criteria({1}, "/photos");
  std::optional<std::string> during;
  // Acts once, at the yield where the box shows the second file. The box is read right after the
  // move, before the walk can write its next path: over cell 1 it must still say img2, although
  // that cell's own path is img1.
  ui.on_each_yield = [&](int) {
    if (during || window().textBox("txt_F_Name").text() != "/photos/img2.jpg") return;
    ui.mouseMove(window(), c.control, c.index);
    during = window().textBox("txt_F_Name").text();
  };
  scan();
  ui.on_each_yield = nullptr;
  ASSERT_TRUE(during) << "the walk never showed /photos/img2.jpg";
  EXPECT_EQ(*during, c.during_scan);
  // The after_scan column depends on this order, as cell n shows result n; with three results,
  // cell 50 has no path and empties the box.
  ASSERT_EQ(fileList(), (Paths{"/photos/img1.jpg", "/photos/img2.jpg", "/photos/img3.jpg"}));
  ASSERT_TRUE(ui.mouseMove(window(), c.control, c.index));
  EXPECT_EQ(window().textBox("txt_F_Name").text(), c.after_scan);
}

INSTANTIATE_TEST_SUITE_P(Table, PointerCrossesGridTest,
                         ::testing::Values(CrossingCase{"first_cell", "pImage", 1,
                                                        "/photos/img2.jpg", "/photos/img1.jpg"},
                                           CrossingCase{"third_cell", "pImage", 3,
                                                        "/photos/img2.jpg", "/photos/img3.jpg"},
                                           CrossingCase{"empty_cell", "pImage", 50,
                                                        "/photos/img2.jpg", ""},
                                           CrossingCase{"background", "Pic_BK", -1, "", ""}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace rindova::testing
