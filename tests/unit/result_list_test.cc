#include "search/result_list.h"

#include <gtest/gtest.h>

#include "main_window_fixture.h"

namespace rindova::testing {
namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

struct RecordCase {
  const char* name;
  std::string path;
  std::string bytes;  // the stored 255 bytes
};

class RecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordTest, StoredBytes) {
  const auto& c = GetParam();
  const std::string stored = encodeRecord(recordText(c.path));
  ASSERT_EQ(stored.size(), 255u);
  EXPECT_EQ(stored, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordTest,
    ::testing::Values(RecordCase{"Ascii", "/Photos/a.jpg", "/Photos/a.jpg" + blanks(242)},
                      RecordCase{"Kanji", "/写真/a.jpg", "/\x8E\xCA\x90\x5E/a.jpg" + blanks(244)},
                      RecordCase{"Trimmed", "  /a.jpg  ", "/a.jpg" + blanks(249)},
                      RecordCase{"CutAt255Characters", "/" + std::string(299, 'x'),
                                 "/" + std::string(254, 'x')},
                      // Byte 254 (counted from 0) would be the first half of the 128th
                      // kanji, so it becomes a blank.
                      RecordCase{"NoHalfCharacter",
                                 [] {
                                   std::string s;
                                   for (int i = 0; i < 130; ++i) s += "写";
                                   return s;
                                 }(),
                                 [] {
                                   std::string s;
                                   for (int i = 0; i < 127; ++i) s += "\x8E\xCA";
                                   return s + " ";
                                 }()},
                      RecordCase{"WholeCharacterAtTheEnd",
                                 "a" +
                                     [] {
                                       std::string s;
                                       for (int i = 0; i < 130; ++i) s += "写";
                                       return s;
                                     }(),
                                 "a" +
                                     [] {
                                       std::string s;
                                       for (int i = 0; i < 127; ++i) s += "\x8E\xCA";
                                       return s;
                                     }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Record, DecodesBackWithoutTrailingBlanks) {
  EXPECT_EQ(decodeRecord(encodeRecord(recordText("/写真/a.jpg"))), "/写真/a.jpg");
  EXPECT_EQ(decodeRecord(blanks(255)), "");
}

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

INSTANTIATE_TEST_SUITE_P(Table, ReloadTest,
                         ::testing::Values(ReloadCase{0, 0, 0, false}, ReloadCase{254, 0, 0, false},
                                           ReloadCase{255, 1, 1, false},
                                           ReloadCase{24990, 98, 1, false},
                                           ReloadCase{25245, 99, 2, true},
                                           ReloadCase{25245 + 254, 99, 2, true}));

TEST_F(MainWindowTest, ReloadLabelHasOneBlankAndGroupsTheCount) {
  listOf(1234);
  start();
  EXPECT_EQ(window().label("lbl_F_Cnt").caption(), "ﾌｧｲﾙ数 1,234");
  EXPECT_TRUE(shared.FileList.count() == 0);  // the reload reads pages from the file
}

TEST_F(MainWindowTest, NoListFileStartsWithoutResults) {
  start();
  EXPECT_EQ(state().FileCount, 0);
  EXPECT_EQ(window().label("lbl_F_Cnt").caption(), "");
  EXPECT_FALSE(enabled("Cmd_Next"));
}

TEST_F(MainWindowTest, RecordsThatNameNothingGiveBlackCellsWithTheirPaths) {
  files.addFile("/app/Rindova.pth", std::string("\xFF\xFF", 2) + std::string(253, ' ') +
                                        encodeRecord(recordText("/gone.jpg")));
  ui.decoder = [&](std::string_view path) -> std::optional<Size> {
    if (!files.exists(path)) return std::nullopt;
    return Size{32, 32};
  };
  start();
  EXPECT_EQ(state().FileCount, 2);
  EXPECT_FALSE(window().picture("pImage", 2).hasPicture());
  EXPECT_EQ(window().picture("pImage", 2).pointer(), Pointer::Hand);
  EXPECT_EQ(state().PagePaths[2], "/gone.jpg");
  EXPECT_EQ(state().PagePaths[1], "・・");
}

}  // namespace
}  // namespace rindova::testing
