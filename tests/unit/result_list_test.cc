#include <gtest/gtest.h>

#include "case_name.h"
#include "core/file_exists.h"
#include "core/keep_failures.h"
#include "core/long_path_record.h"
#include "core/result_list_file.h"
#include "main_window_fixture.h"
#include "platform/fake/faulty_file_services.h"
#include "platform/text_codec.h"

namespace rindova::testing {
namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

std::string repeated(const std::string& text, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += text;
  return s;
}

struct RecordCase {
  const char* name;
  std::string path;
  std::string bytes;  // the stored bytes before the blanks that pad them to 255
};

class RecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordTest, StoredBytesAndReadBack) {
  const auto& c = GetParam();
  const std::string stored = recordText(c.path);
  ASSERT_EQ(stored.size(), 255u);
  EXPECT_EQ(stored, c.bytes + blanks(255 - c.bytes.size()));
  EXPECT_EQ(decodeRecord(stored), trimTrailingBlanks(c.bytes));
}

// The path's own bytes: a name the file system gives keeps every byte.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordTest,
    ::testing::Values(
        RecordCase{"Ascii", "/Photos/a.jpg", "/Photos/a.jpg"},
        RecordCase{"Kanji", "/写真/a.jpg", "/写真/a.jpg"},
        RecordCase{"AccentedFolder", "/été/a.jpg", "/été/a.jpg"},
        RecordCase{"Hangul", "/사진/a.jpg", "/사진/a.jpg"},
        RecordCase{"Emoji", "/\xF0\x9F\x98\x80.jpg", "/\xF0\x9F\x98\x80.jpg"},
        RecordCase{"NotUtf8", "/caf\xE9/a\xFF.jpg", "/caf\xE9/a\xFF.jpg"},
        RecordCase{"Trimmed", "  /a.jpg  ", "/a.jpg"},
        RecordCase{"CutAt255Bytes", "/" + std::string(299, 'x'), "/" + std::string(254, 'x')},
        // 85 Hangul syllables of 3 bytes fill 255 bytes exactly.
        RecordCase{"WholeCharacterAtTheEnd", repeated("사", 90), repeated("사", 85)},
        // The 4-byte emoji would take bytes 253 to 256: its bytes become blanks.
        RecordCase{"FourByteCharacterAtTheCut", std::string(252, 'a') + "\xF0\x9F\x98\x80" + "b",
                   std::string(252, 'a')},
        RecordCase{"TwoByteCharacterAtTheCut", std::string(254, 'a') + "é", std::string(254, 'a')},
        // An invalid byte is a character of its own: it may end the record.
        RecordCase{"InvalidByteAtTheCut", std::string(254, 'a') + "\xFF\xFE",
                   std::string(254, 'a') + "\xFF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Record, BlankRecordNamesNothing) { EXPECT_EQ(decodeRecord(blanks(255)), ""); }

TEST_F(MainWindowTest, FileExistsOnlyForReadableFiles) {
  files.addFile("/d/a.jpg", "x");
  EXPECT_TRUE(FileExists(files, "/d/a.jpg"));
  EXPECT_FALSE(FileExists(files, "/d/b.jpg"));
  EXPECT_FALSE(FileExists(files, "/d"));
  EXPECT_FALSE(FileExists(files, "/d/"));
  EXPECT_FALSE(FileExists(files, ""));
}

struct ReloadCase {
  std::size_t bytes;
  int records;
  int pages;
  bool paging;
};

class ReloadTest : public MainWindowTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadTest, CountsTheWholeRecordsAtStart) {
  const auto& c = GetParam();
  listOf(static_cast<int>(c.bytes / 255));
  auto content = *files.content("/app/Rindova.pth");
  content.append(c.bytes % 255, ' ');
  files.addFile("/app/Rindova.pth", content);
  start();
  EXPECT_EQ(state().FileCount, c.records);
  EXPECT_EQ(window().label("lbl_F_Cnt").caption(),
            c.records ? "ﾌｧｲﾙ数 " + std::to_string(c.records) : "");
  EXPECT_EQ(enabled("Cmd_Next"), c.paging);
  EXPECT_EQ(enabled("P_HScroll"), c.paging);
  EXPECT_EQ(enabled("Cmd_Page"), c.paging);
  EXPECT_FALSE(enabled("Cmd_Befor"));
  EXPECT_EQ(state().PagePaths[1], c.records ? "/photos/img1.jpg" : "");
  if (c.records) {
    EXPECT_EQ(state().PageCount, c.pages);
    EXPECT_EQ(caption("Cmd_Page"), "1/" + std::to_string(c.pages) + "ﾍﾟｰｼﾞ");
  }
  EXPECT_TRUE(enabled("Scan_Start"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReloadTest,
    ::testing::Values(ReloadCase{0, 0, 0, false}, ReloadCase{254, 0, 0, false},
                      ReloadCase{255, 1, 1, false}, ReloadCase{24990, 98, 1, false},
                      ReloadCase{25245, 99, 2, true}, ReloadCase{25245 + 254, 99, 2, true}),
    [](const auto& row) { return "bytes_" + std::to_string(row.param.bytes); });

TEST_F(MainWindowTest, ReloadLabelHasOneBlankAndGroupsTheCount) {
  listOf(1234);
  start();
  EXPECT_EQ(window().label("lbl_F_Cnt").caption(), "ﾌｧｲﾙ数 1,234");
  EXPECT_TRUE(shared.FileList.count() == 0);  // the reload reads pages from the file
}

// A list the user may read but not write is shown at start and on every
// page; a scan in its folder replaces it as usual.
TEST_F(MainWindowTest, ReadOnlyListIsShownAtStartAndInThePages) {
  listOf(120);
  files.setReadOnly("/app/Rindova.pth");
  start();
  ASSERT_EQ(state().FileCount, 120);
  EXPECT_EQ(window().label("lbl_F_Cnt").caption(), "ﾌｧｲﾙ数 120");
  EXPECT_EQ(state().PagePaths[1], "/photos/img1.jpg");
  ASSERT_TRUE(enabled("Cmd_Next"));
  ui.click(window(), "Cmd_Next");
  EXPECT_EQ(caption("Cmd_Page"), "2/2ﾍﾟｰｼﾞ");
  EXPECT_EQ(state().PagePaths[1], "/photos/img99.jpg");
  EXPECT_EQ(state().PagePaths[22], "/photos/img120.jpg");
  EXPECT_EQ(state().PagePaths[23], "");
  ui.click(window(), "Cmd_Befor");
  EXPECT_EQ(state().PagePaths[98], "/photos/img98.jpg");
}

TEST_F(MainWindowTest, NoListFileStartsWithoutResults) {
  start();
  EXPECT_EQ(state().FileCount, 0);
  EXPECT_EQ(window().label("lbl_F_Cnt").caption(), "");
  EXPECT_FALSE(enabled("Cmd_Next"));
}

TEST_F(MainWindowTest, RecordsThatNameNothingGiveBlackCellsWithTheirPaths) {
  files.addFile("/app/Rindova.pth",
                std::string("\xFF\xFF", 2) + std::string(253, ' ') + recordText("/gone.jpg"));
  ui.decoder = [&](std::string_view path) -> std::optional<Size> {
    if (!files.exists(path)) return std::nullopt;
    return Size{32, 32};
  };
  start();
  EXPECT_EQ(state().FileCount, 2);
  EXPECT_FALSE(window().picture("pImage", 2).hasPicture());
  EXPECT_EQ(window().picture("pImage", 2).pointer(), Pointer::Hand);
  EXPECT_EQ(state().PagePaths[2], "/gone.jpg");
  EXPECT_EQ(state().PagePaths[1], "\xFF\xFF");
}

}  // namespace
}  // namespace rindova::testing

namespace rindova::testing {
namespace {

// Names outside the Japanese code page, and one that is not UTF-8 in a
// folder named été, through a scan, page 2 and a restart: every cell holds
// the file's own path and shows its picture.
TEST_F(MainWindowTest, NamesKeepTheirBytesOnEveryPageAndAfterARestart) {
  const std::string folder = "/photos/\xC3\xA9t\xC3\xA9";  // été
  const std::vector<std::string> names = {"\xC3\xA9.jpg", "사진.jpg", "\xF0\x9F\x98\x80.jpg",
                                          "caf\xE9\xFF.jpg"};
  files.addFolder(folder);
  std::vector<std::string> order;
  for (int i = 1; i <= 98; ++i) order.push_back("img" + std::to_string(i) + ".jpg");
  for (const auto& name : names) order.push_back(name);
  for (const auto& name : order) files.addFile(folder + "/" + name, "x");
  files.setListingOrder(folder, order);
  ui.decoder = [&](std::string_view path) -> std::optional<Size> {
    if (!files.exists(path)) return std::nullopt;
    return Size{32, 32};
  };
  const auto expectSecondPage = [&](MainWindow& main_window) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const int cell = static_cast<int>(i) + 1;
      EXPECT_EQ(main_window.state().PagePaths[cell], folder + "/" + names[i]) << cell;
      EXPECT_TRUE(main_window.window().picture("pImage", cell).hasPicture()) << cell;
    }
  };

  start();
  criteria({1}, folder);
  scan();
  ASSERT_EQ(state().FileCount, 102);
  ui.click(window(), "Cmd_Next");
  expectSecondPage(main);
  EXPECT_EQ(listFile()[98], folder + "/" + names[0]);

  StartedWindow next(files);
  next.ui.decoder = ui.decoder;
  EXPECT_EQ(next.window().textBox("txt_Folder").text(), folder);
  ASSERT_EQ(next.state().FileCount, 102);
  next.ui.click(next.window(), "Cmd_Next");
  expectSecondPage(next.main);
}

}  // namespace
}  // namespace rindova::testing

namespace rindova::testing {
namespace {

// A main window whose record writes fail as the test arranges.
class FailingListTest : public MainWindowTest {
 protected:
  FaultyFileServices faulty{files};
  std::optional<StartedWindow> failing;

  void startAndScan(int matches) {
    photos(matches);
    failing.emplace(faulty);
    failing->ui.decoder = [&](std::string_view path) -> std::optional<Size> {
      if (!files.exists(path)) return std::nullopt;
      return Size{32, 32};
    };
    failing->scanJpegs("/photos");
  }

  // Cells 1..cells of the shown page hold the paths of results from
  // first_result on, each with its picture.
  void expectPage(int first_result, int cells) {
    for (int cell = 1; cell <= cells; ++cell) {
      const std::string path = "/photos/img" + std::to_string(first_result + cell - 1) + ".jpg";
      ASSERT_EQ(failing->state().PagePaths[cell], path) << cell;
      ASSERT_TRUE(failing->window().picture("pImage", cell).hasPicture()) << cell;
    }
  }

  bool click(std::string_view control) { return failing->ui.click(failing->window(), control); }

  int reloadedCount() { return StartedWindow(files).state().FileCount; }
};

// Run from a folder the user cannot write (every write fails): the count
// and the paging are as usual, and every page shows its pictures.
TEST_F(FailingListTest, ScanWhoseListCannotBeWrittenShowsEveryPageFromMemory) {
  faulty.setDiskFull(true);
  startAndScan(320);
  ASSERT_EQ(failing->state().FileCount, 320);
  EXPECT_EQ(failing->state().PageCount, 4);
  EXPECT_TRUE(failing->window().command("Cmd_Next").enabled());
  click("Cmd_Next");
  EXPECT_EQ(failing->window().command("Cmd_Page").caption(), "2/4ﾍﾟｰｼﾞ");
  expectPage(99, 98);
  failing->window().scrollBar("P_HScroll").setValue(4);
  click("Cmd_Page");
  expectPage(295, 26);
  EXPECT_FALSE(failing->window().picture("pImage", 27).hasPicture());
  click("Cmd_Befor");
  expectPage(197, 98);
  EXPECT_EQ(reloadedCount(), 0);
}

// A write that fails in the middle of a scan (a full disk that frees up
// again): the scan writes no further record, so the file holds exactly the
// records before it, the pages come from memory, and the next start reloads
// exactly what was written.
TEST_F(FailingListTest, FailedWriteEndsTheRecordsWithoutAHole) {
  for (const int failing_write : {1, 2, 50, 99, 320}) {
    SCOPED_TRACE(failing_write);
    faulty.failWriteRecordCall(failing_write);
    if (!failing)
      startAndScan(320);
    else
      click("Scan_Start");
    ASSERT_EQ(failing->state().FileCount, 320);
    const std::vector<std::string> written = listFile();
    ASSERT_EQ(written.size(), static_cast<std::size_t>(failing_write - 1));
    for (std::size_t i = 0; i < written.size(); ++i)
      ASSERT_EQ(written[i], "/photos/img" + std::to_string(i + 1) + ".jpg");
    click("Cmd_Next");
    expectPage(99, 98);
    EXPECT_EQ(reloadedCount(), failing_write - 1);
  }
}

// After a scan whose writes failed, the next scan that can write its file
// shows its pages from the file again.
TEST_F(FailingListTest, NextScanReadsItsPagesFromTheFileAgain) {
  faulty.setDiskFull(true);
  startAndScan(200);
  faulty.setDiskFull(false);
  click("Scan_Start");
  ASSERT_EQ(listFile().size(), 200u);
  failing->shared.FileList.clear();  // what page 2 shows can only come from the file
  click("Cmd_Next");
  EXPECT_EQ(failing->state().FileCount, 200) << "the page request counts the file";
  expectPage(99, 98);
}

}  // namespace
}  // namespace rindova::testing

namespace rindova::testing {
namespace {

// Another running copy of the program is writing the result list: this
// window's scan writes nothing, shows every page from memory and says so
// once, after the scan; its later scans say nothing more.
TEST_F(FailingListTest, ListHeldByAnotherCopyKeepsTheResultsInMemoryAndTellsOnce) {
  listOf(3);
  const std::string before = *files.content("/app/Rindova.pth");
  faulty.setHeldElsewhere(true);
  startAndScan(200);
  ASSERT_EQ(failing->state().FileCount, 200);
  EXPECT_EQ(*files.content("/app/Rindova.pth"), before) << "the other copy's list is untouched";
  ASSERT_EQ(failing->ui.messages.size(), 1u);
  EXPECT_EQ(failing->ui.messages[0], std::string(kListHeldMessage) + "/app/Rindova.pth");
  click("Cmd_Next");
  expectPage(99, 98);
  click("Scan_Start");
  EXPECT_EQ(failing->ui.messages.size(), 1u) << "told once while the program runs";
  faulty.setHeldElsewhere(false);
  click("Scan_Start");
  EXPECT_EQ(listFile().size(), 200u) << "free again: the list is written";
}

// Another copy's scan replaces the list this window shows.  Its pages never
// show the other scan's pictures under this window's count: after its own
// scan they come from memory; after a reload there is nothing to show, and
// the user is told once.
TEST(ReplacedListTest, NeverShownUnderThisWindowsCount) {
  struct Case {
    const char* name;
    bool own_scan;
  };
  for (const Case c : {Case{"after its own scan", true}, Case{"after the reload", false}}) {
    SCOPED_TRACE(c.name);
    MemoryFileServices disk("/app");
    disk.addFolder("/app");
    for (int i = 1; i <= 200; ++i) disk.addFile("/photos/img" + std::to_string(i) + ".jpg", "x");
    std::string list;
    for (int i = 1; i <= 200; ++i) list += recordText("/photos/img" + std::to_string(i) + ".jpg");
    disk.addFile("/app/Rindova.pth", list);
    StartedWindow w(disk);
    if (c.own_scan) w.scanJpegs("/photos");
    ASSERT_EQ(w.state().FileCount, 200);
    std::string other;
    for (int i = 1; i <= 150; ++i) other += recordText("/other/o" + std::to_string(i) + ".jpg");
    disk.addFile("/app/Rindova.pth", other);
    w.ui.messages.clear();
    w.ui.click(w.window(), "Cmd_Next");
    if (c.own_scan) {
      EXPECT_EQ(w.state().PagePaths[1], "/photos/img99.jpg");
      EXPECT_EQ(w.state().PagePaths[98], "/photos/img196.jpg");
      EXPECT_EQ(w.state().FileCount, 200);
      EXPECT_TRUE(w.ui.messages.empty());
    } else {
      for (int n = 1; n <= 98; ++n) ASSERT_EQ(w.state().PagePaths[n], "") << n;
      ASSERT_EQ(w.ui.messages.size(), 1u);
      EXPECT_EQ(w.ui.messages[0], std::string(kListReplacedMessage) + "/app/Rindova.pth");
      w.ui.click(w.window(), "Cmd_Page");
      EXPECT_EQ(w.ui.messages.size(), 1u) << "told once";
    }
  }
}

}  // namespace
}  // namespace rindova::testing

namespace rindova::testing {
namespace {

struct PlaceCase {
  const char* name;
  std::string record;
  std::optional<LongPathPlace> place;
};

class LongPathPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(LongPathPlaceTest, MarkedRecordsAndOthers) {
  const auto& c = GetParam();
  const auto place = longPathPlace(c.record);
  ASSERT_EQ(place.has_value(), c.place.has_value());
  if (!place) return;
  EXPECT_EQ(place->offset, c.place->offset);
  EXPECT_EQ(place->length, c.place->length);
  EXPECT_EQ(place->check, c.place->check);
}

std::string marked(std::string_view fields) {
  std::string record("\0RINDOVA-LONG ", 14);
  record += fields;
  record.resize(255, ' ');
  return record;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LongPathPlaceTest,
    ::testing::Values(PlaceCase{"RoundTrip", longPathRecord({1234, 600, 0xABCDEF0123456789ULL}),
                                LongPathPlace{1234, 600, 0xABCDEF0123456789ULL}},
                      PlaceCase{"PathRecord", recordText("/photos/a.jpg"), std::nullopt},
                      // A path of this text (without the NUL) is a path, never a mark.
                      PlaceCase{"MarkWithoutNul", recordText("RINDOVA-LONG 0 600 00000000000000ff"),
                                std::nullopt},
                      PlaceCase{"MissingCheck", marked("0 600"), std::nullopt},
                      PlaceCase{"NegativeOffset", marked("-5 600 ff"), std::nullopt},
                      PlaceCase{"EmptyPath", marked("0 0 ff"), std::nullopt},
                      PlaceCase{"Blank", std::string(255, ' '), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Paths longer than a record are kept whole: on page 2 read from the file,
// in the viewer, copied, and after a restart.  A path that fits (255 bytes)
// stays a plain record; every short record is as before.
TEST_F(MainWindowTest, LongPathsAreKeptWholeOnEveryPageAndAfterARestart) {
  const std::string deep = "/p/" + std::string(200, 'a') + "/" + std::string(200, 'b') + "/" +
                           std::string(180, 'c') + "/";
  const std::string long600 = deep + std::string(600 - deep.size() - 4, 'd') + ".jpg";
  const std::string fits255 = "/p/" + std::string(248, 'f') + ".jpg";
  const std::string just256 = "/p/" + std::string(249, 'g') + ".jpg";
  ASSERT_EQ(long600.size(), 600u);
  ASSERT_EQ(fits255.size(), 255u);
  ASSERT_EQ(just256.size(), 256u);
  std::vector<std::string> order;
  for (int i = 1; i <= 98; ++i) order.push_back("img" + std::to_string(i) + ".jpg");
  order.push_back(std::string(200, 'a'));
  order.push_back(fits255.substr(3));
  order.push_back(just256.substr(3));
  for (int i = 1; i <= 98; ++i) files.addFile("/p/img" + std::to_string(i) + ".jpg", "x");
  files.addFile(long600, "long picture");
  files.addFile(fits255, "x");
  files.addFile(just256, "x");
  files.setListingOrder("/p", order);
  files.addFolder("/out");
  start();
  criteria({1}, "/p");
  scan();
  ASSERT_EQ(state().FileCount, 101);
  const auto records = listFile();
  ASSERT_EQ(records.size(), 101u);
  EXPECT_EQ(records[97], "/p/img98.jpg");
  EXPECT_EQ(records[98][0], '\0') << "a marked record";
  EXPECT_EQ(records[99], fits255);
  EXPECT_EQ(records[100][0], '\0');
  EXPECT_EQ(files.content("/app/Rindova.lpth"), long600 + just256);

  const std::vector<std::string> second_page = {long600, fits255, just256};
  const auto expectSecondPage = [&](MainWindow& w, RecordingWindowServices& wui) {
    wui.click(w.window(), "Cmd_Next");
    for (int cell = 1; cell <= 3; ++cell)
      EXPECT_EQ(w.state().PagePaths[cell], second_page[cell - 1]) << cell;
  };
  shared.FileList.clear();  // page 2 can only come from the file
  expectSecondPage(main, ui);
  ui.dblClick(window(), "pImage", 1);
  EXPECT_EQ(ui.modal_shown, std::vector<std::string>{"Quelmar_D"});
  EXPECT_EQ(shared.ViewPath, long600);
  shared.CopyFolder = "/out";
  ui.mouseDown(window(), "pImage", 1, MouseButton::Right);
  EXPECT_EQ(files.content("/out/" + std::string(600 - deep.size() - 4, 'd') + ".jpg"),
            "long picture");

  StartedWindow next(files);
  ASSERT_EQ(next.state().FileCount, 101);
  expectSecondPage(next.main, next.ui);
}

// A companion file that does not hold the path a mark points to (lost, or
// another scan's) gives a cell with no path, never a wrong one.
TEST_F(MainWindowTest, MarkWhoseCompanionDoesNotMatchNamesNothing) {
  const std::string path = "/q/" + std::string(250, 'x') + "/a.jpg";
  files.addFile("/app/Rindova.pth", recordText("/q/short.jpg") +
                                        longPathRecord({0, static_cast<std::int64_t>(path.size()),
                                                        longPathCheck(path)}));
  for (const char* companion : {"", "/q/something else entirely, of another scan"}) {
    SCOPED_TRACE(companion);
    if (*companion) files.addFile("/app/Rindova.lpth", companion + std::string(300, 'z'));
    StartedWindow w(files);
    ASSERT_EQ(w.state().FileCount, 2);
    EXPECT_EQ(w.state().PagePaths[1], "/q/short.jpg");
    EXPECT_EQ(w.state().PagePaths[2], "");
  }
}

}  // namespace
}  // namespace rindova::testing

namespace rindova::testing {
namespace {

// A walk whose window handles events only on some of its yields, as the
// time-sliced event loop does: the records found between two of them reach
// the file together, before the events, so whatever the user sees (the count,
// a click) is never ahead of what the file keeps.
struct BatchCase {
  const char* name;
  int events_every;
  bool listed;
};

class BatchedRecordsTest : public MainWindowTest, public ::testing::WithParamInterface<BatchCase> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (int d = 0; d < 4; ++d) {
      for (int f = 0; f < 30; ++f) {
        const std::string folder = "/tree/d" + std::to_string(d);
        files.addFile(folder + "/p" + std::to_string(f) + ".jpg", "x");
        files.addFile(folder + "/n" + std::to_string(f) + ".txt", "x");
      }
    }
    // A path longer than a record: its companion entry comes before its mark.
    files.addFile("/tree/d2/" + std::string(300, 'L') + ".jpg", "x");
  }
};

TEST_P(BatchedRecordsTest, FileHoldsEveryCountedRecordWheneverEventsAreHandled) {
  const BatchCase& c = GetParam();
  FaultyFileServices faulty(files);
  StartedWindow w(faulty);
  w.ui.events_every = c.events_every;
  int checked = 0;
  w.ui.on_each_yield = [&](int) {
    if (!w.state().Scanning) return;
    const std::string list = files.content("/app/Rindova.pth").value_or("");
    const std::string companion = files.content("/app/Rindova.lpth").value_or("");
    ASSERT_EQ(list.size(), static_cast<std::size_t>(w.state().FileCount) * kRecordLength);
    for (std::int32_t n = 1; n <= w.state().FileCount; ++n) {
      const std::string_view record = std::string_view(list).substr(
          static_cast<std::size_t>(n - 1) * kRecordLength, kRecordLength);
      std::string path = decodeRecord(record);
      if (const auto place = longPathPlace(record)) {
        ASSERT_LE(place->offset + place->length, static_cast<std::int64_t>(companion.size()));
        path = companion.substr(static_cast<std::size_t>(place->offset),
                                static_cast<std::size_t>(place->length));
      }
      ASSERT_EQ(path, w.shared.FileList.at(n)) << n;
    }
    ++checked;
  };
  w.scanJpegs(c.listed ? "/tree/" : "/tree");
  ASSERT_EQ(w.state().FileCount, 121);
  EXPECT_GT(checked, 3);
  w.ui.on_each_yield = nullptr;
  EXPECT_EQ(listFile().size(), 121u);
  EXPECT_EQ(StartedWindow(files).state().FileCount, 121);
  // One write per run of the event loop (and one at the end), not one a match.
  const int runs = w.ui.yields / c.events_every + 1;
  EXPECT_LE(faulty.writeRecordCalls(), std::min(runs, 121));
}

INSTANTIATE_TEST_SUITE_P(Table, BatchedRecordsTest,
                         ::testing::Values(BatchCase{"EveryYieldNested", 1, false},
                                           BatchCase{"EveryYieldListed", 1, true},
                                           BatchCase{"EverySeventhNested", 7, false},
                                           BatchCase{"EverySeventhListed", 7, true},
                                           BatchCase{"EveryFortiethListed", 40, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A write of several records that fails (the disk filled up meanwhile) ends
// the writing: the file keeps the records of the writes before it, the
// message says how many, and every page comes from memory.
TEST_F(FailingListTest, FailedWriteOfSeveralRecordsKeepsTheWritesBefore) {
  photos(320);
  failing.emplace(faulty);
  failing->ui.decoder = [&](std::string_view path) -> std::optional<Size> {
    if (!files.exists(path)) return std::nullopt;
    return Size{32, 32};
  };
  failing->ui.events_every = 10;
  faulty.failWriteRecordCall(3);
  failing->scanJpegs("/photos");
  ASSERT_EQ(failing->state().FileCount, 320);
  const std::vector<std::string> written = listFile();
  ASSERT_GT(written.size(), 1u);
  ASSERT_LT(written.size(), 320u);
  for (std::size_t i = 0; i < written.size(); ++i)
    ASSERT_EQ(written[i], "/photos/img" + std::to_string(i + 1) + ".jpg");
  EXPECT_TRUE(failing->state().PagesFromMemory);
  EXPECT_EQ(failing->state().RecordsKept, static_cast<std::int32_t>(written.size()));
  ASSERT_EQ(failing->ui.messages.size(), 1u);
  EXPECT_NE(failing->ui.messages[0].find("320 件中 " + std::to_string(written.size()) + " 件"),
            std::string::npos)
      << failing->ui.messages[0];
  failing->ui.events_every = 1;
  click("Cmd_Next");
  expectPage(99, 98);
  EXPECT_EQ(reloadedCount(), static_cast<int>(written.size()));
}

}  // namespace
}  // namespace rindova::testing
