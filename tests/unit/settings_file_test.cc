/*
 * Checks the settings file's exact bytes, its length limits, what a refused write leaves behind,
 * and how the main window starts from damaged copies. The first group of tests drives WriteIni and
 * ReadIni through a FileServices object, mostly an in-memory one, with one run in a real temporary
 * folder that must give the same bytes. settingsFilePath derives the file's location from that
 * object, so both kinds share one helper. The last test works the other way round: it plants the
 * files directly and starts a whole window from them.
 */
#include "shell/settings_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "main_window_fixture.h"
#include "platform/fake/memory_file_services.h"
#include "platform/file_services.h"
#include "platform/posix/posix_file_services.h"
#include "platform/text_codec.h"

namespace rindova {
namespace {

// The keys a first scan writes (only JPG ticked, size box unticked), then
// the destination pick.
void writeFirstScanAndPick(FileServices& files, const std::string& file) {
  const char* keys[][2] = {{"PIC0", "0"}, {"PIC1", "1"}, {"PIC2", "0"},
                           {"PIC3", "0"}, {"PIC4", "0"}, {"Path", "/home/u/Photos"},
                           {"Size", "0"}, {"From", "0"}, {"To", "0"}};
  // Each pair is a separate WriteIni call, so a later key has to join the section already in the
  // file without adding a second header.
  for (const auto& [key, value] : keys) WriteIni(files, "Section", key, value, file);
  WriteIni(files, "Section", "CopyF", "/tmp/Out", file);
}

// Keys stand in the order of their first write, with CopyF last because it follows the loop, and
// each line ends in CR LF.
const char kFirstScanFile[] =
    "[Section]\r\nPIC0=0\r\nPIC1=1\r\nPIC2=0\r\nPIC3=0\r\nPIC4=0\r\n"
    "Path=/home/u/Photos\r\nSize=0\r\nFrom=0\r\nTo=0\r\nCopyF=/tmp/Out\r\n";

class SettingsFileTest : public ::testing::Test {
 protected:
  MemoryFileServices files_{"/app"};
  // Computed from files_, so it must stay declared after it: members are initialised in
  // declaration order.
  const std::string file_ = settingsFilePath(files_);
};

TEST_F(SettingsFileTest, FirstScanWritesTheExactFile) {
  EXPECT_EQ(file_, "/app/Rindova.ini");
  writeFirstScanAndPick(files_, file_);
  EXPECT_EQ(files_.content(file_), kFirstScanFile);
  EXPECT_EQ(ReadIni(files_, "Section", "PIC1", file_), "1");
  EXPECT_EQ(ReadIni(files_, "Section", "Path", file_), "/home/u/Photos");
  EXPECT_EQ(ReadIni(files_, "Section", "CopyF", file_), "/tmp/Out");
}

TEST_F(SettingsFileTest, SameFileOnARealDisk) {
  std::string folder = (std::filesystem::temp_directory_path() / "rindova-ini-XXXXXX").string();
  // mkdtemp replaces the X's inside the string itself, so folder holds the real name from here on.
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  {
    PosixFileServices posix(folder);
    const std::string file = settingsFilePath(posix);
    writeFirstScanAndPick(posix, file);
    // Binary mode and stream-buffer iterators keep CR, LF and blanks, so the comparison covers the
    // exact bytes.
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kFirstScanFile);
    EXPECT_EQ(ReadIni(posix, "Section", "To", file), "0");
  }
  // The stream closed with the inner block, so nothing here still holds the file open when the
  // folder goes.
  std::filesystem::remove_all(folder);
}

TEST_F(SettingsFileTest, AbsentFileReadsEmptyAndStaysAbsent) {
  for (const char* key : {"PIC0", "Path", "CopyF", "Size", "From", "To"}) {
    EXPECT_EQ(ReadIni(files_, "Section", key, file_), "") << key;
  }
  // Reading must not create the file as a side effect.
  EXPECT_FALSE(files_.exists(file_));
}

TEST_F(SettingsFileTest, ProgramInTheRootFolder) {
  MemoryFileServices root("/");
  const std::string file = settingsFilePath(root);
  // The folder "/" and the separator give two slashes; the file is still found under
  // "/Rindova.ini" below.
  EXPECT_EQ(file, "//Rindova.ini");
  WriteIni(root, "Section", "Path", "/x", file);
  EXPECT_EQ(root.content("/Rindova.ini"), "[Section]\r\nPath=/x\r\n");
  EXPECT_EQ(ReadIni(root, "Section", "Path", file), "/x");
}

TEST_F(SettingsFileTest, TextIsStoredAsItsOwnBytes) {
  // The NUL row passes its length of 4, because a plain literal would already end at the NUL and
  // never test the cut.
  const struct {
    const char* label;
    std::string value;
    std::string stored;
  } cases[] = {
      {"kanji folder", "/home/u/写真", "/home/u/写真"},
      {"accented folder", "/home/u/été", "/home/u/été"},
      {"Hangul", "/사진", "/사진"},
      {"emoji", "/\xF0\x9F\x98\x80", "/\xF0\x9F\x98\x80"},
      {"not UTF-8", "/caf\xE9/a\xFF", "/caf\xE9/a\xFF"},
      {"ends at NUL", std::string("/a\0b", 4), "/a"},
  };
  for (const auto& c : cases) {
    WriteIni(files_, "Section", "Path", c.value, file_);
    // Each row overwrites the Path of the row before, so the file must hold just one Path line.
    EXPECT_EQ(files_.content(file_), "[Section]\r\nPath=" + c.stored + "\r\n") << c.label;
    EXPECT_EQ(ReadIni(files_, "Section", "Path", file_), c.stored) << c.label;
  }
}

// Any folder path comes back whole (4095 bytes); a longer value is cut.
TEST_F(SettingsFileTest, ValueComesBackWholeUpTo4095Bytes) {
  std::string hangul1365;
  for (int i = 0; i < 1365; ++i) hangul1365 += "사";  // 4095 bytes
  const std::string emoji = "\xF0\x9F\x98\x80";
  // A cut never splits a character. "a" plus 1365 three-byte characters is 4096 bytes; the last
  // one would cross byte 4095, so 1 + 1364 * 3 = 4093 bytes come back. Likewise 4093 letters leave
  // two bytes, too few for a four-byte character.
  const struct {
    const char* label;
    std::string value;
    std::string read_back;
  } cases[] = {
      {"300 ASCII bytes", std::string(300, 'p'), std::string(300, 'p')},
      {"5000 ASCII bytes", std::string(5000, 'p'), std::string(4095, 'p')},
      {"exactly 4095 bytes", hangul1365, hangul1365},
      {"a character across byte 4095", "a" + hangul1365, "a" + hangul1365.substr(0, 1364 * 3)},
      {"a 4-byte character at the cut", std::string(4093, 'a') + emoji, std::string(4093, 'a')},
  };
  for (const auto& c : cases) {
    WriteIni(files_, "Section", "Path", c.value, file_);
    EXPECT_EQ(ReadIni(files_, "Section", "Path", file_), c.read_back) << c.label;
  }
}

TEST_F(SettingsFileTest, NamesAreCutTo127Bytes) {
  WriteIni(files_, std::string(200, 'S'), std::string(200, 'K'), "v", file_);
  EXPECT_EQ(files_.content(file_),
            "[" + std::string(127, 'S') + "]\r\n" + std::string(127, 'K') + "=v\r\n");
  // The names are passed already cut here, which shows that the shortened names are the ones to
  // look up.
  EXPECT_EQ(ReadIni(files_, std::string(127, 'S'), std::string(127, 'K'), file_), "v");
  // Nine bytes with a NUL after "Path": the name ends there, so the value is found under plain
  // "Path".
  WriteIni(files_, "Section", std::string("Path\0junk", 9), "w", file_);
  EXPECT_EQ(ReadIni(files_, "Section", "Path", file_), "w");
}

TEST_F(SettingsFileTest, FilePathIsALinuxPath) {
  const std::string file = "/app/写真\xFF/Rindova.ini";
  // The folder has to exist first, since a write does not create it (see the "/missing" case in
  // the next test). The \xFF byte keeps the path from being valid UTF-8.
  files_.addFolder("/app/写真\xFF");
  WriteIni(files_, "Section", "Path", "/x", file);
  EXPECT_TRUE(files_.exists(file));
  EXPECT_EQ(ReadIni(files_, "Section", "Path", file), "/x");
}

TEST_F(SettingsFileTest, RefusedWriteIsReportedAndChangesNothing) {
  EXPECT_TRUE(WriteIni(files_, "Section", "Path", "/x", file_));
  files_.setReadOnly(file_);
  EXPECT_FALSE(WriteIni(files_, "Section", "Path", "/y", file_));
  // Writing several keys at once has to fail in the same way as writing one.
  EXPECT_FALSE(WriteIniKeys(files_, "Section", {{"Path", "/y"}, {"Size", "1"}}, file_));
  EXPECT_EQ(ReadIni(files_, "Section", "Path", file_), "/x");
  EXPECT_FALSE(WriteIni(files_, "Section", "Path", "/y", "/missing/Rindova.ini"));
  EXPECT_FALSE(files_.exists("/missing/Rindova.ini"));
}

}  // namespace
}  // namespace rindova

namespace rindova::testing {
namespace {

// A start after any accident is a normal start: a settings file or list file
// cut at any byte (a partial last record among them), and temporary files
// left beside them.  Every value read is the stored one or a cut of it.
TEST_F(MainWindowTest, StartsNormallyWithStoredFilesCutAtAnyByte) {
  // Two- and three-byte characters, so that some cuts land inside a character.
  const std::string folder = "/photos/\xC3\xA9t\xC3\xA9/\xEC\x82\xAC\xEC\xA7\x84";
  const std::string settings =
      "[Section]\r\nPIC0=0\r\nPIC1=1\r\nPIC2=0\r\nPIC3=0\r\nPIC4=1\r\nPath=" + folder +
      "\r\nSize=1\r\nFrom=10\r\nTo=500\r\nCopyF=/out\r\n";
  std::string list;
  for (const char* name : {"/a/\xC3\xA9.jpg", "/a/\xF0\x9F\x98\x80.jpg", "/a/\xFF.jpg"})
    list += recordText(name);
  // The same settings plain, with a UTF-8 byte order mark, and as UTF-16LE with its mark.
  const std::string forms[] = {settings, "\xEF\xBB\xBF" + settings,
                               "\xFF\xFE" + encodeUtf16le(settings)};
  files.addFile("/app/.rindova-1234-00000000000000ff.tmp", "half");
  files.addFile("/app/Rindova.ini.tmp", "[Section]\r\nPath=/tmp\r\n");
  // An empty text passes too, as for a cut before the value begins.
  const auto isCutOf = [](const std::string& read, const std::string& stored) {
    return stored.starts_with(read);
  };
  for (const std::string& form : forms) {
    // Runs to form.size() inclusive, so the undamaged file is tested as well.
    for (std::size_t cut = 0; cut <= form.size(); ++cut) {
      SCOPED_TRACE(::testing::Message() << "form of " << form.size() << " bytes cut at " << cut);
      files.addFile("/app/Rindova.ini", form.substr(0, cut));
      // The remainder keeps the length within 0 to list.size(), as the two files differ in size.
      files.addFile("/app/Rindova.pth", list.substr(0, cut % (list.size() + 1)));
      StartedWindow cut_start(files);
      Window& w = cut_start.window();
      ASSERT_TRUE(w.command("Scan_Start").enabled());
      // Integer division drops a partial record: 200 bytes of list count as 0 files.
      EXPECT_EQ(cut_start.state().FileCount, static_cast<int>((cut % (list.size() + 1)) / 255));
      EXPECT_TRUE(isCutOf(w.textBox("txt_Folder").text(), folder));
      // The program's own folder stands in when no destination was read.
      EXPECT_TRUE(cut_start.shared.CopyFolder == "/app" ||
                  isCutOf(cut_start.shared.CopyFolder, "/out"));
      for (int k = 0; k < 5; ++k) EXPECT_NE(w.checkBox("PCheck", k).value(), CheckValue::Greyed);
    }
  }
  // The starts must neither take over nor alter a leftover temporary file.
  EXPECT_EQ(files.content("/app/Rindova.ini.tmp"), "[Section]\r\nPath=/tmp\r\n");
}

}  // namespace
}  // namespace rindova::testing
