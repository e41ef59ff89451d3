/*
 * Checks text helpers on bytes that may not be valid UTF-8: cutting, taking the last characters,
 * UTF-16LE conversion, upper-casing and trimming. Tables of byte strings fix the expected results,
 * then a random test holds lastCharacters against utf8CutLength, so both must agree on what one
 * character is.
 */
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace rindova {
namespace {

TEST(TextCodecTest, Utf8CutNeverSplitsACharacter) {
  const std::string e_acute = "\xC3\xA9";        // 2 bytes
  const std::string hangul = "\xED\x95\x9C";     // 3 bytes
  const std::string emoji = "\xF0\x9F\x98\x80";  // 4 bytes
  const struct {
    const char* label;
    std::string text;
    std::size_t max;
    std::size_t expected;
  } cases[] = {
      {"fits", "abc", 5, 3},
      {"ascii cut", "abc", 2, 2},
      {"two-byte character whole", "a" + e_acute, 3, 3},
      {"two-byte character across the cut", "a" + e_acute, 2, 1},
      {"three-byte character across the cut", "ab" + hangul, 4, 2},
      {"four-byte character ends at the cut", "a" + emoji, 5, 5},
      {"four-byte character, cut after its first byte", "a" + emoji, 2, 1},
      {"four-byte character, cut after its third byte", "a" + emoji, 4, 1},
      {"invalid byte is a character of its own", "a\xFF\xFE", 2, 2},
      {"truncated sequence is bytes of their own", "a\xE5\x86", 2, 2},
      {"nothing fits", emoji, 3, 0},
      {"zero", "abc", 0, 0},
  };
  // Limit and result are byte counts: "a" plus a two-byte character cut at 2 gives 1, since byte 2
  // is only half of it. A byte outside any valid sequence counts as a whole character.
  for (const auto& c : cases) EXPECT_EQ(utf8CutLength(c.text, c.max), c.expected) << c.label;
}

TEST(TextCodecTest, Utf16leKeepsEveryName) {
  const struct {
    const char* label;
    std::string text;
    std::string utf16le;
  } cases[] = {
      {"ascii", "A=1",
       std::string("A\0=\0"
                   "1\0",
                   6)},
      {"accented letter", "\xC3\xA9", std::string("\xE9\0", 2)},
      {"kanji", "写", "\x99\x51"},
      {"emoji is a surrogate pair", "\xF0\x9F\x98\x80", std::string("\x3D\xD8\x00\xDE", 4)},
      {"byte that is not UTF-8 is an escaped unit", "a\xFF", std::string("a\0\xFF\xDC", 4)},
      {"embedded NUL", std::string("a\0", 2), std::string("a\0\0\0", 4)},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encodeUtf16le(c.text), c.utf16le) << c.label;
    // The way back must restore the input exactly, even the stray 0xFF: it travels as the lone
    // unit 0xDCFF and returns as the same byte.
    EXPECT_EQ(decodeUtf16le(c.utf16le), c.text) << c.label;
  }
}

TEST(TextCodecTest, Utf16leThatIsNotTextDecodesReplaced) {
  const std::string replacement = "\xEF\xBF\xBD";
  // The literal is split because \xD8a would take the letter as one more hex digit.
  EXPECT_EQ(decodeUtf16le(std::string("\x00\xD8"
                                      "a\0",
                                      4)),
            replacement + "a")
      << "lone high surrogate";
  EXPECT_EQ(decodeUtf16le(std::string("\x00\xDE", 2)), replacement) << "lone low surrogate";
  EXPECT_EQ(decodeUtf16le(std::string("a\0b", 3)), "a") << "half a unit at the end";
}

TEST(TextCodecTest, LastCharactersCountsCharactersNotBytes) {
  const struct {
    std::string text;
    std::string last3;
  } cases[] = {
      {"photo.jpg", "jpg"},
      {"写真.jpg", "jpg"},
      {"a.写真", ".写真"},
      {"a\xFF"
       "b",
       "a\xFF"
       "b"},
      {"x\xE5\x86", "x\xE5\x86"},
      {"\xC3\xA9\xA9\xA9", "\xC3\xA9\xA9\xA9"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"", ""},
  };
  // C3 A9 A9 A9 is three characters, one pair and two stray bytes, so all four bytes come back;
  // stepping back over continuation bytes alone would miscount it.
  for (const auto& c : cases) EXPECT_EQ(lastCharacters(c.text, 3), c.last3) << c.text;
  EXPECT_EQ(lastCharacters("photo.JPEG", 4), "JPEG");
  EXPECT_EQ(lastCharacters("ab", 0), "");
}

// The backward reading of lastCharacters must cut where the forward reading
// (the cuts of utf8CutLength) puts character boundaries, also in byte soup.
TEST(TextCodecTest, LastCharactersAgreesWithForwardReading) {
  std::mt19937 random(1234);
  // Lead bytes, continuation bytes and bytes never valid in UTF-8, so that pairs such as E0 80, ED
  // A9 and F4 90, ill-formed despite their valid lead, can turn up.
  const unsigned char alphabet[] = {'a',  0x80, 0x9F, 0xA9, 0xBF, 0xC2, 0xC3, 0xE0,
                                    0xE5, 0xED, 0xF0, 0xF4, 0xF5, 0xFF, 0x90, 0x86};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
      text.push_back(static_cast<char>(alphabet[random() % sizeof alphabet]));
    }
    // Every boundary, from the end of the text back to its start.
    std::vector<std::size_t> boundaries{text.size()};
    for (std::size_t max = text.size(); max-- > 0;) {
      const std::size_t cut = utf8CutLength(text, max);
      // For "a" plus a two-byte character, limits 2, 1 and 0 give cuts 1, 1 and 0; skipping the
      // repeat leaves boundaries 3, 1, 0.
      if (cut != boundaries.back()) boundaries.push_back(cut);
    }
    ASSERT_EQ(boundaries.back(), 0U) << "round " << round;
    const std::size_t characters = boundaries.size() - 1;
    for (std::size_t n = 0; n <= characters + 1; ++n) {
      // The last n characters start at boundaries[n]; asking for one more than there are must
      // return the whole text.
      const std::size_t start = boundaries[std::min(n, characters)];
      ASSERT_EQ(lastCharacters(text, n), std::string_view(text).substr(start))
          << "round " << round << " n " << n;
    }
  }
}

TEST(TextCodecTest, AsciiUpperTouchesOnlyAsciiLetters) {
  EXPECT_EQ(asciiUpper("photo.Jpeg"), "PHOTO.JPEG");
  // 0xE9 is a lowercase letter in Latin-1, yet here it must stay as it is.
  EXPECT_EQ(asciiUpper("写真\xE9z"), "写真\xE9Z");
}

TEST(TextCodecTest, TrimsOnlyBlanks) {
  EXPECT_EQ(trimBlanks("  a b  "), "a b");
  EXPECT_EQ(trimBlanks("\ta\t"), "\ta\t");
  EXPECT_EQ(trimBlanks("    "), "");
  EXPECT_EQ(trimTrailingBlanks("  a  "), "  a");
  EXPECT_EQ(trimTrailingBlanks(""), "");
}

}  // namespace
}  // namespace rindova
