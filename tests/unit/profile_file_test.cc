/*
 * Checks the reading and writing of settings files made of [section] headers and key=value lines,
 * on two levels. The lower one works on the file's text alone: a lookup gives an optional value,
 * and a write gives back the whole new text. The upper one goes through a file service held in
 * memory and adds what a caller meets there: a default for absent values, a buffer size that cuts
 * long ones, and writes that can fail. Throughout, a write must change just the entry it is for,
 * apart from making line ends uniform, and must read back as written.
 */
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/fake/memory_file_services.h"
#include "platform/text_codec.h"

namespace rindova {
namespace {

// Names are compared without case and without blanks around them, and the first equals sign ends
// the key, so Path=a=b has the value a=b. Just the first section of a name is searched: B=3 in a
// second [Section] is not found. A header without its closing bracket opens no section, so the key
// below it belongs to none.
TEST(ProfileFileTest, Lookup) {
  const struct {
    const char* label;
    std::string content;
    std::string section;
    std::string key;
    // An empty optional means that the key is absent, while an empty string is a value that was
    // stored empty.
    std::optional<std::string> value;
  } cases[] = {
      {"plain", "[Section]\r\nPath=/x\r\n", "Section", "Path", "/x"},
      {"LF line ends", "[Section]\nA=1\nPath=/x\n", "Section", "Path", "/x"},
      {"no line end at the end", "[Section]\r\nPath=/x", "Section", "Path", "/x"},
      {"names ignore case", "[SECTION]\r\npath=/x\r\n", "section", "PATH", "/x"},
      {"blanks trimmed", "  [ Section ]  \r\n  Path \t=  /x y  \r\n", "Section", "Path", "/x y"},
      {"query names trimmed", "[Section]\r\nPath=/x\r\n", " Section ", " Path ", "/x"},
      {"quotes removed", "[Section]\r\nPath=\"  /x  \"\r\n", "Section", "Path", "  /x  "},
      {"only the outer quotes", "[Section]\r\nPath=\"a\"b\"\r\n", "Section", "Path", "a\"b"},
      {"lone quote kept", "[Section]\r\nPath=\"\r\n", "Section", "Path", "\""},
      {"unbalanced quote kept", "[Section]\r\nPath=\"a\r\n", "Section", "Path", "\"a"},
      {"empty value is a value", "[Section]\r\nPath=\r\n", "Section", "Path", ""},
      {"equals sign in value", "[Section]\r\nPath=a=b\r\n", "Section", "Path", "a=b"},
      {"semicolon in value kept", "[Section]\r\nPath=1 ;x\r\n", "Section", "Path", "1 ;x"},
      {"first duplicate wins", "[Section]\r\nPath=1\r\nPath=2\r\n", "Section", "Path", "1"},
      {"duplicate section: only the first counts",
       "[Section]\r\nA=1\r\n[Other]\r\nB=2\r\n[Section]\r\nB=3\r\n", "Section", "B", std::nullopt},
      {"key of another section", "[Other]\r\nPath=1\r\n[Section]\r\n", "Section", "Path",
       std::nullopt},
      {"key before any section", "Path=1\r\n[Section]\r\n", "Section", "Path", std::nullopt},
      {"commented out", "[Section]\r\n;Path=1\r\n", "Section", "Path", std::nullopt},
      {"header without bracket", "[Section\r\nPath=1\r\n", "Section", "Path", std::nullopt},
      {"absent section", "[Other]\r\nPath=1\r\n", "Section", "Path", std::nullopt},
      {"empty file", "", "Section", "Path", std::nullopt},
      {"binary bytes in value", std::string("[Section]\r\nP=a\0\xFF\r\n", 18), "Section", "P",
       std::string("a\0\xFF", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(profileLookup(c.content, c.section, c.key), c.value) << c.label;
  }
}

// A replaced line keeps its place and the spelling of its key but loses the blanks around it: "  b
// = 2 " becomes "b=9". A new key goes right after the section's last entry, ahead of blank lines
// and comments, or right after the header if there is no entry. A missing section is added at the
// end of the file.
TEST(ProfileFileTest, WriteValue) {
  const struct {
    const char* label;
    std::string before;
    std::string key;
    // The carriage return and the line feed each become one blank, which gives the two blanks in
    // "x  B=evil". Otherwise the rest of the value would turn into an entry of its own.
    std::string value;
    std::string after;
  } cases[] = {
      {"new file", "", "A", "1", "[Section]\r\nA=1\r\n"},
      {"replace in place", "[Section]\r\nA=1\r\nB=2\r\nC=3\r\n", "B", "9",
       "[Section]\r\nA=1\r\nB=9\r\nC=3\r\n"},
      {"replace keeps the stored spelling", "[section]\r\n  b = 2 \r\n", "B", "9",
       "[section]\r\nb=9\r\n"},
      {"replace the first duplicate only", "[Section]\r\nA=1\r\nA=2\r\n", "A", "3",
       "[Section]\r\nA=3\r\nA=2\r\n"},
      {"new key after the last entry, before blanks and comments",
       "[Section]\r\nA=1\r\n\r\n; note\r\n[Other]\r\nX=1\r\n", "B", "2",
       "[Section]\r\nA=1\r\nB=2\r\n\r\n; note\r\n[Other]\r\nX=1\r\n"},
      {"new key in a section without entries", "[Section]\r\n; c\r\n\r\n", "A", "1",
       "[Section]\r\nA=1\r\n; c\r\n\r\n"},
      {"new section at the end", "; top\r\n[Other]\r\nX=1\r\n", "A", "1",
       "; top\r\n[Other]\r\nX=1\r\n[Section]\r\nA=1\r\n"},
      {"key of another section is not touched", "[Other]\r\nA=1\r\n[Section]\r\n", "A", "2",
       "[Other]\r\nA=1\r\n[Section]\r\nA=2\r\n"},
      {"LF lines come back as CRLF", "[Section]\nA=1\nB=2\n", "A", "3",
       "[Section]\r\nA=3\r\nB=2\r\n"},
      {"last line without end", "[Section]\r\nA=1", "B", "2", "[Section]\r\nA=1\r\nB=2\r\n"},
      {"line breaks in a value become blanks", "", "A", "x\r\nB=evil",
       "[Section]\r\nA=x  B=evil\r\n"},
      {"value written as given", "", "A", " \"q\" ", "[Section]\r\nA= \"q\" \r\n"},
  };
  for (const auto& c : cases) {
    // The whole text is compared, so a change to a line that the write does not own shows up too.
    EXPECT_EQ(profileWithValue(c.before, "Section", c.key, c.value), c.after) << c.label;
  }
}

// Files as a text editor leaves them, on Linux or on Windows: what the
// program reads from each, and the file after it writes Path.
TEST(ProfileFileTest, HandEditedFiles) {
  const std::string utf16_mark = "\xFF\xFE";
  // Builds a whole UTF-16LE file, with the mark in front of the encoded text. The row cut inside a
  // unit relies on its size: 2 bytes of mark and 19 units make 40 bytes, so keeping 39 leaves half
  // of the last line feed. The carriage return before it still ends the line, and the rewritten
  // file has whole units again.
  const auto utf16 = [&](std::string_view text) { return utf16_mark + encodeUtf16le(text); };
  const struct {
    const char* label;
    std::string file;
    std::optional<std::string> path;  // read
    std::optional<std::string> pic1;  // read
    // The encoding, the byte order mark and a final ^Z stay as they were, and a new key goes in
    // before the ^Z. Line ends of other kinds all become CR LF.
    std::string after;                // after writing Path=/new
  } cases[] = {
      {"single quotes removed", "[Section]\r\nPath='/photos'\r\nPIC1='1'\r\n", "/photos", "1",
       "[Section]\r\nPath=/new\r\nPIC1='1'\r\n"},
      {"double quotes removed", "[Section]\r\nPath=\"/photos\"\r\n", "/photos", std::nullopt,
       "[Section]\r\nPath=/new\r\n"},
      {"mixed quotes kept", "[Section]\r\nPath='/photos\"\r\n", "'/photos\"", std::nullopt,
       "[Section]\r\nPath=/new\r\n"},
      {"CR CR LF is one line end", "[Section]\r\r\nPath=/p\r\r\nPIC1=1\r\r\n", "/p", "1",
       "[Section]\r\nPath=/new\r\nPIC1=1\r\n"},
      {"lone CR ends a line", "[Section]\rPath=/p\rPIC1=1\r", "/p", "1",
       "[Section]\r\nPath=/new\r\nPIC1=1\r\n"},
      {"LF ends a line", "[Section]\nPIC1=1\nPath=/p", "/p", "1",
       "[Section]\r\nPIC1=1\r\nPath=/new\r\n"},
      {"^Z at the end is not part of the value", "[Section]\r\nPIC1=1\r\nPath=/p\x1A", "/p", "1",
       "[Section]\r\nPIC1=1\r\nPath=/new\r\n\x1A"},
      {"^Z after the last line end", "[Section]\r\nPIC1=1\r\n\x1A", std::nullopt, "1",
       "[Section]\r\nPIC1=1\r\nPath=/new\r\n\x1A"},
      {"UTF-8 mark skipped and kept", "\xEF\xBB\xBF[Section]\r\nPath=/été\r\n", "/été",
       std::nullopt, "\xEF\xBB\xBF[Section]\r\nPath=/new\r\n"},
      {"UTF-8 mark before a file without the section", "\xEF\xBB\xBF; mine\r\n", std::nullopt,
       std::nullopt, "\xEF\xBB\xBF; mine\r\n[Section]\r\nPath=/new\r\n"},
      {"UTF-16LE read and rewritten", utf16("[Section]\r\nPath=/사진\r\nPIC1=1\r\n"), "/사진", "1",
       utf16("[Section]\r\nPath=/new\r\nPIC1=1\r\n")},
      {"UTF-16LE new key", utf16("[Section]\r\nPIC1=1"), std::nullopt, "1",
       utf16("[Section]\r\nPIC1=1\r\nPath=/new\r\n")},
      {"UTF-16LE cut inside a unit", utf16("[Section]\r\nPIC1=1\r\n").substr(0, 39), std::nullopt,
       "1", utf16("[Section]\r\nPIC1=1\r\nPath=/new\r\n")},
      {"lines before the first header belong to no section", "Path=/top\r\nPIC1=1\r\n[Section]\r\n",
       std::nullopt, std::nullopt, "Path=/top\r\nPIC1=1\r\n[Section]\r\nPath=/new\r\n"},
      {"first duplicate section wins", "[Section]\r\nPIC1=1\r\n[Section]\r\nPath=/second\r\n",
       std::nullopt, "1", "[Section]\r\nPIC1=1\r\nPath=/new\r\n[Section]\r\nPath=/second\r\n"},
      {"first duplicate key wins", "[Section]\r\nPath=/a\r\nPath=/b\r\n", "/a", std::nullopt,
       "[Section]\r\nPath=/new\r\nPath=/b\r\n"},
      {"names of any case", "[SECTION]\r\npath = /p \r\n", "/p", std::nullopt,
       "[SECTION]\r\npath=/new\r\n"},
      {"comments and other sections survive",
       "; mine\r\n[Other]\r\nPath=/o\r\n[Section]\r\nPIC1=1\r\n\r\n; end\r\n", std::nullopt, "1",
       "; mine\r\n[Other]\r\nPath=/o\r\n[Section]\r\nPIC1=1\r\nPath=/new\r\n\r\n; end\r\n"},
      {"non-UTF-8 bytes kept", "[Section]\r\nPath=/caf\xE9\r\n; \xFF\r\n", "/caf\xE9", std::nullopt,
       "[Section]\r\nPath=/new\r\n; \xFF\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(profileLookup(c.file, "Section", "Path"), c.path) << c.label;
    EXPECT_EQ(profileLookup(c.file, "Section", "PIC1"), c.pic1) << c.label;
    const std::string after = profileWithValue(c.file, "Section", "Path", "/new");
    EXPECT_EQ(after, c.after) << c.label;
    // Reading the new text again shows that Path has its new value and that PIC1 reads the same as
    // before, present or absent.
    EXPECT_EQ(profileLookup(after, "Section", "Path"), "/new") << c.label;
    EXPECT_EQ(profileLookup(after, "Section", "PIC1"), c.pic1) << c.label;
  }
}

// A name that is not UTF-8 survives a UTF-16LE file, written and read back.
TEST(ProfileFileTest, Utf16leFileKeepsEveryByteOfAName) {
  const std::string file = "\xFF\xFE" + encodeUtf16le("[Section]\r\n");
  // The two E9 bytes are not valid UTF-8 where they stand, and the last four bytes are one
  // character that takes two UTF-16 units. Both have to come back byte for byte.
  const std::string name = "/photos/\xE9t\xE9/\xF0\x9F\x98\x80";
  const std::string after = profileWithValue(file, "Section", "Path", name);
  // The mark must stay, because it tells the lookup below to decode the text as UTF-16LE.
  EXPECT_TRUE(after.starts_with("\xFF\xFE"));
  EXPECT_EQ(profileLookup(after, "Section", "Path"), name);
}

// Whatever bytes a file holds, a write keeps every line it does not own and
// the value written is the one read back.
TEST(ProfileFileTest, GarbageContentSurvivesWrites) {
  // A fixed seed gives the same 2000 texts on each run, so a failure can be repeated.
  std::mt19937 random(42);
  // Mostly characters that mean something to the parser, and the letters of the section and key
  // names, so that near-headers and near-entries turn up often. The list in braces adds no
  // terminator, so sizeof counts just the characters listed, the zero byte among them.
  const char alphabet[] = {'[', ']', '=', ';', '\r', '\n', ' ', '\t', '\0',   '"',    'S',
                           'e', 'c', 't', 'i', 'o',  'n',  'K', 'k',  '\xFF', '\x81', 'x'};
  for (int round = 0; round < 2000; ++round) {
    std::string garbage;
    // Lengths run from 0 to 79, so the empty file is covered as well.
    const int length = static_cast<int>(random() % 80);
    for (int i = 0; i < length; ++i) garbage.push_back(alphabet[random() % sizeof alphabet]);
    const std::string written = profileWithValue(garbage, "Section", "K", "value");
    // PrintToString escapes control and non-ASCII bytes, which makes the failing text readable.
    ASSERT_EQ(profileLookup(written, "Section", "K"), "value") << testing::PrintToString(garbage);
    // Writing it again changes nothing more.
    ASSERT_EQ(profileWithValue(written, "Section", "K", "value"), written);
  }
}

TEST(ProfileFileTest, TenThousandKeys) {
  std::string content = "[Section]\r\n";
  for (int i = 0; i < 10000; ++i)
    content += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  content += "[Other]\r\nKey1=other\r\n";
  EXPECT_EQ(profileLookup(content, "Section", "Key9999"), "9999");
  const std::string written = profileWithValue(content, "Section", "New", "n");
  // "New=n" and its CR LF are 7 bytes. The content has CR LF line ends already, so nothing else
  // may grow.
  EXPECT_EQ(written.size(), content.size() + 7);
  // The new key follows the section's last entry and stays ahead of the next header.
  EXPECT_NE(written.find("Key9999=9999\r\nNew=n\r\n[Other]"), std::string::npos);
  EXPECT_EQ(
      profileLookup(profileWithValue(written, "section", "KEY5000", "x"), "Section", "Key5000"),
      "x");
}

class ProfileFunctionsTest : public ::testing::Test {
 protected:
  // The buffer size counts one byte for a terminator, so the usual 256 leaves room for 255 bytes
  // of value.
  std::string read(const std::string& key, std::size_t buffer = 256) {
    return getPrivateProfileString(files_, "Section", key, "dflt", buffer, path_);
  }
  MemoryFileServices files_;
  const std::string path_ = "/app/Rindova.ini";
};

// The default is given both when there is no file and when the file lacks the section. Reading
// must not create the file.
TEST_F(ProfileFunctionsTest, AbsentGivesTheDefault) {
  EXPECT_EQ(read("Path"), "dflt");
  EXPECT_FALSE(files_.exists(path_));
  files_.addFile(path_, "[Other]\r\nPath=1\r\n");
  EXPECT_EQ(read("Path"), "dflt");
  // Three bytes less the terminator leave two, and a size of 0 leaves nothing at all.
  EXPECT_EQ(read("Path", 3), "df") << "the default is cut to the buffer too";
  EXPECT_EQ(read("Path", 0), "");
}

TEST_F(ProfileFunctionsTest, WriteCreatesThenUpdates) {
  ASSERT_TRUE(writePrivateProfileString(files_, "Section", "Path", "/x", path_));
  EXPECT_EQ(files_.content(path_), "[Section]\r\nPath=/x\r\n");
  ASSERT_TRUE(writePrivateProfileString(files_, "Section", "Size", "0", path_));
  // Names in another case find the same entry, so its value changes in place and no second section
  // appears.
  ASSERT_TRUE(writePrivateProfileString(files_, "SECTION", "path", "/y", path_));
  EXPECT_EQ(files_.content(path_), "[Section]\r\nPath=/y\r\nSize=0\r\n");
  EXPECT_EQ(read("Path"), "/y");
}

// A cut falls between characters. With 252 letters the three-byte character ends exactly at 255
// and stays; with 253 it would end at 256, so it is dropped whole and 253 bytes are left. The b
// after it is not pulled forward. A stray byte such as B1 counts as one character, so 300 of them
// are cut at 255.
TEST_F(ProfileFunctionsTest, ValueIsCutToTheBufferWithoutSplittingACharacter) {
  const std::string kanji = "写";  // one three-byte character
  const struct {
    const char* label;
    std::string value;
    std::string read;
  } cases[] = {
      {"short", "abc", "abc"},
      {"255 bytes fit", std::string(255, 'a'), std::string(255, 'a')},
      {"256 bytes cut", std::string(256, 'a'), std::string(255, 'a')},
      {"character ends at 255", std::string(252, 'a') + kanji, std::string(252, 'a') + kanji},
      {"character across 255", std::string(253, 'a') + kanji + "b", std::string(253, 'a')},
      {"bytes that are not UTF-8 are characters of their own", std::string(300, '\xB1'),
       std::string(255, '\xB1')},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(writePrivateProfileString(files_, "Section", "V", c.value, path_));
    EXPECT_EQ(read("V"), c.read) << c.label;
  }
}

// The limit applies to reading through the buffer, not to storing. The second write has to carry
// the long line over unchanged, which the direct lookup shows.
TEST_F(ProfileFunctionsTest, MegabyteValue) {
  const std::string big(1 << 20, 'v');
  ASSERT_TRUE(writePrivateProfileString(files_, "Section", "Big", big, path_));
  ASSERT_TRUE(writePrivateProfileString(files_, "Section", "After", "1", path_));
  EXPECT_EQ(read("Big"), std::string(255, 'v'));
  EXPECT_EQ(profileLookup(*files_.content(path_), "Section", "Big"), big);
  EXPECT_EQ(read("After"), "1");
}

TEST_F(ProfileFunctionsTest, FileThatCannotBeReadIsNeverOverwritten) {
  // Over the size limit: reads as absent, and a write must not replace it
  // with one line.
  std::string huge = "[Section]\r\nPath=/x\r\n";
  // One byte over 16 MiB, filled up with semicolons.
  huge.resize((std::size_t{16} << 20) + 1, ';');
  files_.addFile(path_, huge);
  EXPECT_EQ(read("Path"), "dflt");
  EXPECT_FALSE(writePrivateProfileString(files_, "Section", "Path", "/y", path_));
  // Comparing the size is enough to show that the file was not replaced by a short one.
  EXPECT_EQ(files_.content(path_)->size(), huge.size());

  // A path that names a folder, and one inside a folder that does not exist, must make the write
  // report failure as well.
  files_.addFolder("/app/Folder.ini");
  EXPECT_FALSE(writePrivateProfileString(files_, "Section", "Path", "/y", "/app/Folder.ini"));
  EXPECT_FALSE(writePrivateProfileString(files_, "Section", "Path", "/y", "/nowhere/R.ini"));
}

// A refused write must leave the old value readable.
TEST_F(ProfileFunctionsTest, ReadOnlyFileKeepsItsValues) {
  files_.addFile(path_, "[Section]\r\nPath=/x\r\n");
  files_.setReadOnly(path_);
  EXPECT_FALSE(writePrivateProfileString(files_, "Section", "Path", "/y", path_));
  EXPECT_EQ(read("Path"), "/x");
}

// The criteria of the last scan are stored already: nothing is written
// (a read-only file shows it, where a write would fail), and they are kept.
TEST_F(ProfileFunctionsTest, ValuesAlreadyStoredAreNotWrittenAgain) {
  files_.addFile(path_, "[Section]\r\nPath=/x\r\nSize=0\r\n");
  files_.setReadOnly(path_);
  // The names are matched without case here too, so "size" finds the stored Size and counts as
  // unchanged.
  const ProfileEntry same[] = {{"Path", "/x"}, {"size", "0"}};
  EXPECT_TRUE(writePrivateProfileStrings(files_, "Section", same, path_));
  // One value that differs is enough to need a write, which the read-only file refuses. The call
  // then reports failure and the stored text stays as it was.
  const ProfileEntry changed[] = {{"Path", "/x"}, {"Size", "1"}};
  EXPECT_FALSE(writePrivateProfileStrings(files_, "Section", changed, path_));
  EXPECT_EQ(files_.content(path_), "[Section]\r\nPath=/x\r\nSize=0\r\n");
}

}  // namespace
}  // namespace rindova
