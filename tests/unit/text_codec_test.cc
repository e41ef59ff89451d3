#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace rindova {
namespace {

struct EncodeCase {
  const char* label;
  std::string utf8;
  std::string cp932;
  bool round_trips;
};

const std::vector<EncodeCase>& encodeCases() {
  static const std::vector<EncodeCase> cases = {
      {"ascii path", "C:\\Photos\\a.jpg", "C:\\Photos\\a.jpg", true},
      {"kanji path", "C:\\写真\\a.jpg", "C:\\\x8E\xCA\x90\x5E\\a.jpg", true},
      {"backslash stays a backslash", "\\", "\\", true},
      {"fullwidth tilde", "～", "\x81\x60", true},
      {"horizontal bar", "―", "\x81\x5C", true},
      {"parallel to", "∥", "\x81\x61", true},
      {"fullwidth not sign", "￢", "\x81\xCA", true},
      {"half-width katakana", "ｽｷｬﾝ", "\xBD\xB7\xAC\xDD", true},
      {"circled digit one", "①", "\x87\x40", true},
      {"parenthesized kabushiki", "㈱", "\x87\x8A", true},
      {"label caption", "ﾌｧｲﾙ数  ", "\xCC\xA7\xB2\xD9\x90\x94  ", true},
      {"accented letter", "caf\xC3\xA9", "caf?", false},
      {"emoji", "a\xF0\x9F\x98\x80z", "a?z", false},
      {"invalid byte",
       "a\xFF"
       "b",
       "a?b", false},
      {"truncated sequence, one ? per byte", "x\xE5\x86", "x??", false},
      {"overlong slash", "\xC0\xAF", "??", false},
      {"encoded surrogate", "\xED\xA0\x80", "???", false},
      {"embedded NUL", std::string("a\0b", 3), std::string("a\0b", 3), true},
      {"empty", "", "", true},
  };
  return cases;
}

TEST(TextCodecTest, EncodesToCodePage932) {
  for (const EncodeCase& c : encodeCases()) {
    EXPECT_EQ(encodeAnsi(c.utf8), c.cp932) << c.label;
    if (c.round_trips) {
      EXPECT_EQ(decodeAnsi(c.cp932), c.utf8) << c.label;
    }
  }
}

TEST(TextCodecTest, RecordExampleIsThirteenBytes) {
  const std::string encoded = encodeAnsi("C:\\写真\\a.jpg");
  EXPECT_EQ(encoded.size(), 13u);
  EXPECT_NE(encoded.find("\x8E\xCA\x90\x5E"), std::string::npos);
}

TEST(TextCodecTest, LongTextEncodesWhole) {
  // Longer than the converter's internal buffer, with a character to
  // replace on each side of its boundaries.
  std::string text;
  for (int i = 0; i < 2000; ++i) text += i % 100 == 0 ? "é" : "写";
  const std::string encoded = encodeAnsi(text);
  EXPECT_EQ(encoded.size(), 2u * 1980 + 20);
  EXPECT_EQ(decodeAnsi(encoded).size(), 3u * 1980 + 20);
}

TEST(TextCodecTest, InvalidCodePage932DecodesToMiddleDots) {
  const std::string dot = "\xE3\x83\xBB";
  const struct {
    const char* label;
    std::string cp932;
    std::string utf8;
  } cases[] = {
      {"unmapped single byte 0x80", "\x80", dot},
      {"unmapped single byte 0xA0", "a\xA0z", "a" + dot + "z"},
      {"three unmapped bytes", "\xFD\xFE\xFF", dot + dot + dot},
      {"lead byte at the end", "a\x81", "a" + dot},
      {"lead byte before a blank keeps the blank", "\x81 x", dot + " x"},
      {"unmapped pair is one sequence", "\x85\x40!", dot + "!"},
      {"valid text around", "\x8E\xCA\x80\x90\x5E", "写" + dot + "真"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeAnsi(c.cp932), c.utf8) << c.label;
}

TEST(TextCodecTest, LeadBytes) {
  for (int b = 0; b < 256; ++b) {
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(isAnsiLeadByte(static_cast<unsigned char>(b)), lead) << b;
  }
}

TEST(TextCodecTest, AnsiCutNeverSplitsDoubleByteCharacter) {
  const std::string kanji = "\x8E\xCA\x90\x5E";  // two double-byte characters
  const struct {
    std::string text;
    std::size_t max;
    std::size_t expected;
  } cases[] = {
      {"abc", 5, 3},       {"abc", 2, 2},          {kanji, 4, 4},
      {kanji, 3, 2},       {kanji, 1, 0},          {"a" + kanji, 2, 1},
      {"a" + kanji, 3, 3}, {"\xBD\xB7\xAC", 2, 2},  // half-width kana are single bytes
      {"\x81", 0, 0},      {"ab\x81", 2, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(ansiCutLength(c.text, c.max), c.expected) << c.text;
}

TEST(TextCodecTest, CharacterHelpers) {
  const struct {
    std::string text;
    std::size_t count;
    std::string first2;
    std::string last3;
  } cases[] = {
      {"photo.jpg", 9, "ph", "jpg"},
      {"写真.jpg", 6, "写真", "jpg"},
      {"a.写真", 4, "a.", ".写真"},
      {"a\xFF"
       "b",
       3, "a\xFF",
       "a\xFF"
       "b"},
      {"x\xE5\x86", 3, "x\xE5", "x\xE5\x86"},
      {"\xC3\xA9\xA9\xA9", 3, "\xC3\xA9\xA9", "\xC3\xA9\xA9\xA9"},
      {"\xF0\x9F\x98\x80", 1, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"", 0, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(characterCount(c.text), c.count) << c.text;
    EXPECT_EQ(firstCharacters(c.text, 2), c.first2) << c.text;
    EXPECT_EQ(lastCharacters(c.text, 3), c.last3) << c.text;
  }
  EXPECT_EQ(lastCharacters("photo.JPEG", 4), "JPEG");
  EXPECT_EQ(lastCharacters("ab", 0), "");
}

// The backward reading of lastCharacters must cut where the forward reading
// puts character boundaries, also in byte soup.
TEST(TextCodecTest, LastCharactersAgreesWithForwardReading) {
  std::mt19937 random(1234);
  const unsigned char alphabet[] = {'a',  0x80, 0x9F, 0xA9, 0xBF, 0xC2, 0xC3, 0xE0,
                                    0xE5, 0xED, 0xF0, 0xF4, 0xF5, 0xFF, 0x90, 0x86};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
      text.push_back(static_cast<char>(alphabet[random() % sizeof alphabet]));
    }
    std::vector<std::string_view> characters;
    for (std::string_view rest = text; !rest.empty();) {
      characters.push_back(firstCharacters(rest, 1));
      rest.remove_prefix(characters.back().size());
    }
    ASSERT_EQ(characters.size(), characterCount(text));
    for (std::size_t n = 0; n <= characters.size() + 1; ++n) {
      std::size_t bytes = 0;
      for (std::size_t k = characters.size() - std::min(n, characters.size());
           k < characters.size(); ++k) {
        bytes += characters[k].size();
      }
      ASSERT_EQ(lastCharacters(text, n), std::string_view(text).substr(text.size() - bytes))
          << "round " << round << " n " << n;
    }
  }
}

TEST(TextCodecTest, AsciiUpperTouchesOnlyAsciiLetters) {
  EXPECT_EQ(asciiUpper("photo.Jpeg"), "PHOTO.JPEG");
  EXPECT_EQ(asciiUpper("写真\xE9z"), "写真\xE9Z");
}

TEST(TextCodecTest, TrimsOnlyBlanks) {
  EXPECT_EQ(trimBlanks("  a b  "), "a b");
  EXPECT_EQ(trimBlanks("\ta\t"), "\ta\t");
  EXPECT_EQ(trimBlanks("    "), "");
  EXPECT_EQ(trimTrailingBlanks("  a  "), "  a");
  EXPECT_EQ(trimTrailingBlanks(""), "");
}

TEST(TextCodecTest, DisplayTextReplacesInvalidBytes) {
  EXPECT_EQ(displayText("写真/a\xFF"
                        "b"),
            "写真/a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(displayText("\xE5\x86"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace rindova
