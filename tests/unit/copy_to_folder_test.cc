#include "browse/copy_to_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "main_window_fixture.h"
#include "platform/posix/posix_file_services.h"

namespace rindova::testing {
namespace {

using Strings = std::vector<std::string>;

TEST(AddBackslash, AppendsOneSeparator) {
  EXPECT_EQ(AddBackslash("/out"), "/out/");
  EXPECT_EQ(AddBackslash("/out/"), "/out/");
  EXPECT_EQ(AddBackslash("/out  "), "/out/");
  EXPECT_EQ(AddBackslash(""), "/");
}

class CopyTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    files.addFile("/p/a.jpg", "picture a");
    files.addFolder("/out");
    start();
    criteria({1}, "/p");
    scan();
    shared.CopyFolder = "/out";
  }
  bool rightClick(int n) { return ui.mouseDown(window(), "pImage", n, MouseButton::Right); }
};

TEST_F(CopyTest, RightButtonCopiesUnderTheFilesOwnName) {
  rightClick(1);
  EXPECT_EQ(ui.messages, Strings{"指定フォルダにコピーしました！"});
  EXPECT_EQ(files.content("/out/a.jpg"), "picture a");
  // The same picture again replaces the first copy.
  files.addFile("/p/a.jpg", "picture a, edited");
  rightClick(1);
  EXPECT_EQ(files.content("/out/a.jpg"), "picture a, edited");
  EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(CopyTest, OtherButtonsOnlyClearViewPath) {
  shared.ViewPath = "/p/a.jpg";
  ui.mouseDown(window(), "pImage", 1, MouseButton::Left);
  EXPECT_EQ(shared.ViewPath, "");
  ui.mouseDown(window(), "pImage", 1, MouseButton::Middle);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(files.exists("/out/a.jpg"));
}

TEST_F(CopyTest, NothingHappensForAnEmptyCellOrAMissingDestination) {
  rightClick(2);
  shared.CopyFolder = "/gone";
  rightClick(1);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CopyTest, NothingHappensDuringAScan) {
  // One right click on the filled cell, at the first yield of the scan that
  // lets it through; copying inside the walk would move its listing cursor.
  bool delivered = false;
  ui.on_each_yield = [&](int) {
    if (state().Scanning && !delivered) delivered = rightClick(1);
  };
  scan();
  EXPECT_TRUE(delivered);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(files.exists("/out/a.jpg"));
}

TEST_F(CopyTest, CopyOntoItselfFailsAndLeavesTheFileIntact) {
  shared.CopyFolder = "/p";
  rightClick(1);
  EXPECT_EQ(ui.messages, Strings{"失敗しました！ /p/a.jpg"});
  EXPECT_EQ(files.content("/p/a.jpg"), "picture a");
}

TEST_F(CopyTest, ReadOnlyTargetFails) {
  files.addFile("/out/a.jpg", "older");
  files.setReadOnly("/out/a.jpg");
  rightClick(1);
  EXPECT_EQ(ui.messages, Strings{"失敗しました！ /p/a.jpg"});
  EXPECT_EQ(files.content("/out/a.jpg"), "older");
}

TEST_F(CopyTest, DestinationPickedWithTheDialogIsUsedAndSaved) {
  files.addFolder("/picked");
  ui.folder_answers.push_back("/picked");
  ui.click(window(), "Cmd_Copy");
  EXPECT_EQ(ui.chooser_titles, Strings{"ﾌｫﾙﾀﾞをｸﾘｯｸして選択状態にしてから ＯＫ を押してください"});
  EXPECT_EQ(window().label("lbl_CopyF").caption(), "/picked");
  rightClick(1);
  EXPECT_EQ(files.content("/picked/a.jpg"), "picture a");
}

TEST_F(CopyTest, CancelledPickersEmptyTheirTargets) {
  window().textBox("txt_Folder").setText("/p");
  ui.click(window(), "Cmd_Folder");
  EXPECT_EQ(window().textBox("txt_Folder").text(), "");
  ui.click(window(), "Cmd_Copy");
  EXPECT_EQ(shared.CopyFolder, "");
  EXPECT_EQ(window().label("lbl_CopyF").caption(), "");
  // At the next start the empty setting gives the application folder again.
  SharedValues next_shared;
  MainWindow next{files, ui, next_shared};
  next.start();
  EXPECT_EQ(next_shared.CopyFolder, "/app");
}

// With no destination chosen, the copy goes to the folder the file services
// name for it (for an installed program the user's pictures folder).
TEST(DefaultDestination, EmptyCopyFGivesTheDefaultCopyFolder) {
  MemoryFileServices files("/app");
  files.addFolder("/app");
  files.addFolder("/home/u/Pictures");
  files.addFile("/p/a.jpg", "picture a");
  files.setDefaultCopyFolder("/home/u/Pictures");
  StartedWindow w(files);
  EXPECT_EQ(w.shared.CopyFolder, "/home/u/Pictures");
  EXPECT_EQ(w.window().label("lbl_CopyF").caption(), "/home/u/Pictures");
  w.scanJpegs("/p");
  w.ui.mouseDown(w.window(), "pImage", 1, MouseButton::Right);
  EXPECT_EQ(w.ui.messages, Strings{"指定フォルダにコピーしました！"});
  EXPECT_EQ(files.content("/home/u/Pictures/a.jpg"), "picture a");
  EXPECT_FALSE(files.exists("/app/a.jpg"));
}

}  // namespace
}  // namespace rindova::testing

namespace rindova::testing {
namespace {

// On a real disk: a destination folder whose entry of the picture's name is
// a symbolic link, leading to another file or to nothing.  The copy is
// refused with its failure message and nothing is written through the link.
TEST(CopyOnDisk, LinkInTheDestinationIsRefusedWithTheFailureMessage) {
  std::string root = (std::filesystem::temp_directory_path() / "rindova-copy-XXXXXX").string();
  ASSERT_NE(::mkdtemp(root.data()), nullptr);
  std::filesystem::create_directories(root + "/p");
  std::filesystem::create_directories(root + "/out");
  std::ofstream(root + "/p/a.jpg") << "picture a";
  std::ofstream(root + "/p/b.jpg") << "picture b";
  std::ofstream(root + "/precious") << "precious";
  std::filesystem::create_symlink(root + "/precious", root + "/out/a.jpg");
  std::filesystem::create_symlink(root + "/nothing", root + "/out/b.jpg");
  {
    PosixFileServices files(root);
    StartedWindow w(files);
    w.scanJpegs(root + "/p/");
    w.shared.CopyFolder = root + "/out";
    for (int n = 1; n <= 2; ++n) w.ui.mouseDown(w.window(), "pImage", n, MouseButton::Right);
    EXPECT_EQ(w.ui.messages, (Strings{"失敗しました！ " + w.state().PagePaths[1],
                                      "失敗しました！ " + w.state().PagePaths[2]}));
  }
  std::ifstream precious(root + "/precious");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(precious), {}), "precious");
  EXPECT_FALSE(std::filesystem::exists(root + "/nothing"));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace rindova::testing
