/*
 * Checks how a scan picks and orders files: first the path, type and size rules on their own, then
 * whole scans over a small file tree. In the scan tests, criteria() sets type boxes and folder,
 * scan() runs the walk, and fileList() and sometimes listFile() give the matches in order found. A
 * folder text ending in a separator selects the listed walk, files before subfolders; otherwise
 * the nested walk enters subfolders where they stand. Tests that interfere mid-scan hook
 * ui.on_each_yield, which runs during the scan, and use the txt_F_Name text to tell which entry is
 * in hand.
 */
#include "search/folder_walk.h"

#include <gtest/gtest.h>

#include "case_name.h"
#include "main_window_fixture.h"
#include "search/file_filter.h"

namespace rindova::testing {
namespace {

using Paths = std::vector<std::string>;

// The cut falls at the last separator, which is dropped too: a trailing slash costs only itself,
// while "/home/u/Photos" loses its final name.
TEST(TrimToFolder, KeepsUpToTheLastSeparator) {
  EXPECT_EQ(TrimToFolder("/home/u/Photos/"), "/home/u/Photos");
  EXPECT_EQ(TrimToFolder("/home/u/Photos"), "/home/u");
  EXPECT_EQ(TrimToFolder("/"), "");
  EXPECT_EQ(TrimToFolder("Photos"), "");
}

// An expected box of nullopt means that no type box covers the path.
struct FilterCase {
  const char* path;
  std::optional<int> box;
};

class FileFilterTest : public ::testing::TestWithParam<FilterCase> {};

// The ending is compared without regard to case and needs no dot, so "photoBMP" and a bare "bmp"
// both give box 0, while "peg" and "g" are too short to match.
TEST_P(FileFilterTest, TypeBoxByTheLastCharacters) {
  EXPECT_EQ(typeBoxFor(GetParam().path), GetParam().box) << GetParam().path;
}

// GoogleTest needs a distinct, valid name per row, so caseName must keep apart paths that differ
// only in case and cope with empty and non-ASCII ones.
INSTANTIATE_TEST_SUITE_P(
    Table, FileFilterTest,
    ::testing::Values(FilterCase{"/p/photo.jpg", 1}, FilterCase{"/p/photo.JPG", 1},
                      FilterCase{"/p/photo.Jpg", 1}, FilterCase{"/p/photo.jpeg", 1},
                      FilterCase{"/p/PHOTO.JPEG", 1}, FilterCase{"/p/photo.png", std::nullopt},
                      FilterCase{"/p/photo.tif", std::nullopt},
                      FilterCase{"/p/photo.jpe", std::nullopt}, FilterCase{"/p/photoBMP", 0},
                      FilterCase{"/p/a.gif", 2}, FilterCase{"/p/a.ico", 3},
                      FilterCase{"/p/a.wmf", 4}, FilterCase{"/p/写真.bmp", 0},
                      FilterCase{"/p/写真", std::nullopt}, FilterCase{"", std::nullopt},
                      FilterCase{"bmp", 0}, FilterCase{"jpeg", 1}, FilterCase{"peg", std::nullopt},
                      FilterCase{"g", std::nullopt}, FilterCase{"/p/x.JpEg", 1}),
    [](const auto& row) { return caseName(row.param.path); });

// Bytes are cut down to whole kilobytes before comparing, and both bounds are inclusive: 10239
// bytes count as 9 KB, 11263 as 10 and 11264 as 11, so a range of 10 to 10 accepts only the middle
// one.
TEST(SizeRule, WholeKilobytes) {
  EXPECT_FALSE(sizeInRange(1023, 1, 9999999));
  EXPECT_TRUE(sizeInRange(1024, 1, 9999999));
  EXPECT_FALSE(sizeInRange(10239, 10, 10));
  EXPECT_TRUE(sizeInRange(10240, 10, 10));
  EXPECT_TRUE(sizeInRange(11263, 10, 10));
  EXPECT_FALSE(sizeInRange(11264, 10, 10));
  EXPECT_TRUE(sizeInRange(std::int64_t{3} << 30, 0, 9999999));  // 3 GiB measured in 64 bits
}

// The example tree: F lists a.jpg, Sub, z.jpg; Sub holds b.jpg.
class WalkTest : public MainWindowTest {
 protected:
  // Tests start from the nested walk, as "/F" has no trailing separator; those wanting the listed
  // walk call criteria() again with "/F/".
  void SetUp() override {
    MainWindowTest::SetUp();
    files.addFile("/F/a.jpg", "a");
    files.addFile("/F/Sub/b.jpg", "b");
    files.addFile("/F/z.jpg", "z");
    // The order is fixed because the expected results depend on where Sub stands between the
    // files.
    files.setListingOrder("/F", {".", "..", "a.jpg", "Sub", "z.jpg"});
    start();
    criteria({1}, "/F");
  }
};

TEST_F(WalkTest, NestedWalkDescendsWhereTheSubfolderStands) {
  scan();
  EXPECT_EQ(fileList(), (Paths{"/F/a.jpg", "/F/Sub/b.jpg", "/F/z.jpg"}));
  EXPECT_EQ(listFile(), fileList());
}

TEST_F(WalkTest, ListedWalkTakesFilesFirst) {
  criteria({1}, "/F/");
  scan();
  EXPECT_EQ(fileList(), (Paths{"/F/a.jpg", "/F/z.jpg", "/F/Sub/b.jpg"}));
  EXPECT_EQ(listFile(), fileList());
}

TEST_F(WalkTest, StopInNestedWalkHandlesNoFurtherEntry) {
  // Stop while a.jpg is in hand: it is finished, nothing after it is handled.
  ui.on_each_yield = [&](int) {
    if (window().textBox("txt_F_Name").text() == "/F/a.jpg") ui.click(window(), "Cmd_Stop");
  };
  scan();
  EXPECT_EQ(fileList(), Paths{"/F/a.jpg"});
  EXPECT_EQ(state().FileCount, 1);
  EXPECT_TRUE(enabled("Scan_Start"));
  EXPECT_FALSE(enabled("Cmd_Stop"));
}

// The stop must unwind through the parent as well: z.jpg, which follows Sub in /F, is not handled.
TEST_F(WalkTest, StopInsideSubfolderOfNestedWalkEndsEveryLevel) {
  ui.on_each_yield = [&](int) {
    if (window().textBox("txt_F_Name").text() == "/F/Sub/b.jpg") ui.click(window(), "Cmd_Stop");
  };
  scan();
  EXPECT_EQ(fileList(), (Paths{"/F/a.jpg", "/F/Sub/b.jpg"}));
}

TEST_F(WalkTest, StopInListedWalkStillOpensEachRemainingSubfolderOnce) {
  // G lists One and Two; the user stops while One's a.jpg is in hand.  Two is
  // still entered, and the one entry it handles, its first, is a match.
  files.addFile("/G/One/a.jpg", "a");
  files.addFile("/G/Two/b.jpg", "b");
  files.addFile("/G/Two/c.jpg", "c");
  files.setListingOrder("/G", {"One", "Two"});
  // With the dots last, the single entry handled in Two is b.jpg; c.jpg is there to show that a
  // second one is not.
  files.setListingOrder("/G/Two", {"b.jpg", "c.jpg", ".", ".."});
  criteria({1}, "/G/");
  ui.on_each_yield = [&](int) {
    if (window().textBox("txt_F_Name").text() == "/G/One/a.jpg") ui.click(window(), "Cmd_Stop");
  };
  scan();
  EXPECT_EQ(fileList(), (Paths{"/G/One/a.jpg", "/G/Two/b.jpg"}));
}

// Two gets no listing order here, so its one handled entry is "." and b.jpg goes unfound.
TEST_F(WalkTest, StopInListedWalkFindsNothingMoreWhenTheFirstEntryIsDot) {
  files.addFile("/G/One/a.jpg", "a");
  files.addFile("/G/Two/b.jpg", "b");
  files.setListingOrder("/G", {"One", "Two"});
  criteria({1}, "/G/");
  ui.on_each_yield = [&](int) {
    if (window().textBox("txt_F_Name").text() == "/G/One/a.jpg") ui.click(window(), "Cmd_Stop");
  };
  scan();
  EXPECT_EQ(fileList(), Paths{"/G/One/a.jpg"});
}

// Sub is listed first, yet the files pass comes before any subfolder, so a stop at a.jpg leaves
// Sub unopened.
TEST_F(WalkTest, StopAtTheTopOfTheListedWalkWalksNoSubfolder) {
  files.setListingOrder("/F", {"Sub", "a.jpg", "z.jpg"});
  criteria({1}, "/F/");
  ui.on_each_yield = [&](int) {
    if (window().textBox("txt_F_Name").text() == "/F/a.jpg") ui.click(window(), "Cmd_Stop");
  };
  scan();
  EXPECT_EQ(fileList(), Paths{"/F/a.jpg"});
}
TEST_F(WalkTest, SubfolderDeletedDuringNestedWalkEndsTheWalkWithWhatWasFound) {
  // c.jpg gives the walk something still to find in Sub when the folder vanishes. Neither it nor
  // z.jpg in the parent is reached, and no message appears.
  files.addFile("/F/Sub/c.jpg", "c");
  ui.on_each_yield = [&](int) {
    if (window().textBox("txt_F_Name").text() == "/F/Sub/b.jpg") files.remove("/F/Sub");
  };
  scan();
  EXPECT_EQ(fileList(), (Paths{"/F/a.jpg", "/F/Sub/b.jpg"}));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(caption("Cmd_Page"), "1/1ﾍﾟｰｼﾞ");
}

TEST_F(WalkTest, FailingQueryInListedWalkSkipsOnlyThatEntry) {
  files.addFile("/F/y.jpg", "y");
  files.setListingOrder("/F", {"a.jpg", "y.jpg", "Sub", "z.jpg"});
  criteria({1}, "/F/");
  ui.on_each_yield = [&](int) {
    // y.jpg is removed after the listing has begun but before its turn. Unlike the nested walk
    // above, this one carries on with z.jpg and Sub.
    if (window().textBox("txt_F_Name").text() == "/F/a.jpg") files.remove("/F/y.jpg");
  };
  scan();
  EXPECT_EQ(fileList(), (Paths{"/F/a.jpg", "/F/z.jpg", "/F/Sub/b.jpg"}));
}

TEST_F(WalkTest, CountLabelShowsTwoBlanksAfterTheFirstMatch) {
  files.addFile("/F/0.txt", "t");
  files.setListingOrder("/F", {"0.txt", "a.jpg", "Sub", "z.jpg"});
  std::vector<std::string> labels;
  ui.on_each_yield = [&](int) { labels.push_back(window().label("lbl_F_Cnt").caption()); };
  scan();
  // A fatal assertion, since the indexing below would run past the end of a shorter vector.
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(labels[0], "");  // the scan's own first yield
  EXPECT_EQ(labels[1], "");  // 0.txt: no match yet
  EXPECT_EQ(window().label("lbl_F_Cnt").caption(), "ﾌｧｲﾙ数  3");
}

// A size of 1 byte is 0 KB and lies within 0 to 0, whereas 2048 bytes make 2 KB and fall outside.
TEST_F(WalkTest, SizeBoxTickedMidScanAppliesBoundsZeroZero) {
  files.addFile("/F/z.jpg", std::string(2048, 'z'));
  ui.on_each_yield = [&](int) {
    // The ticked() test keeps a further yield with a.jpg still in hand from toggling the box back
    // off.
    if (window().textBox("txt_F_Name").text() == "/F/a.jpg" &&
        !window().checkBox("Chk_Size").ticked())
      ui.toggle(window(), "Chk_Size");
  };
  scan();
  // b.jpg (1 byte) is under 1 KB and still matches; z.jpg (2 KB) does not.
  EXPECT_EQ(fileList(), (Paths{"/F/a.jpg", "/F/Sub/b.jpg"}));
}

TEST_F(WalkTest, EntriesTheListingHidesAreNeitherFoundNorEntered) {
  // A dot file, a dot folder holding a match and a FIFO stand between the
  // listed entries; both walks find the visible matches, in their own order.
  files.addFile("/F/.hidden.jpg", "h");
  files.addFile("/F/.cache/c.jpg", "c");
  files.addSpecial("/F/pipe.jpg");
  files.setListingOrder("/F",
                        {".", "..", ".hidden.jpg", "a.jpg", ".cache", "Sub", "pipe.jpg", "z.jpg"});
  // Both hidden files have matching names, so only the listing rule can keep them out. The second
  // scan's results must hold nothing left over from the first.
  const struct {
    const char* folder;
    Paths found;
  } cases[] = {
      {"/F", {"/F/a.jpg", "/F/Sub/b.jpg", "/F/z.jpg"}},
      {"/F/", {"/F/a.jpg", "/F/z.jpg", "/F/Sub/b.jpg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    criteria({1}, c.folder);
    scan();
    EXPECT_EQ(fileList(), c.found);
    EXPECT_EQ(listFile(), c.found);
  }
}

TEST_F(WalkTest, EmptySearchFolderWalksTheRootNested) {
  // The empty text does not end in a separator: the nested walk of "/", each
  // subfolder where it stands.
  files.addFile("/F/Sub/Deeper/c.jpg", "c");
  files.addFile("/top.jpg", "t");
  // F stands before top.jpg, so its whole subtree must come first; a files-first walk would begin
  // with top.jpg.
  files.setListingOrder("/", {"F", "top.jpg", "app"});
  criteria({1}, "");
  scan();
  EXPECT_EQ(fileList(),
            (Paths{"/F/a.jpg", "/F/Sub/b.jpg", "/F/Sub/Deeper/c.jpg", "/F/z.jpg", "/top.jpg"}));
}

}  // namespace
}  // namespace rindova::testing
