#include "search/file_filter.h"

#include <array>
#include <cstdint>

#include "core/picture_types.h"

namespace rindova {
namespace {

constexpr char asciiUpperOf(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool upperCase(std::string_view text) {
  for (const char c : text)
    if (c != asciiUpperOf(c)) return false;
  return true;
}

constexpr bool upperCaseEndings() {
  for (const PictureType& type : kPictureTypes)
    if (!upperCase(type.caption) || !upperCase(type.long_ending)) return false;
  return true;
}
static_assert(upperCaseEndings(), "the endings are compared with upper-cased bytes");

// The last bytes of a name, upper-cased, one byte in each byte of a word
// (the last byte lowest): an ending of up to four bytes is then one compare.
// Its last bytes are its last characters: in UTF-8 an ASCII byte is a
// character of its own.
constexpr std::uint32_t endingWord(std::string_view text, std::size_t length) {
  std::uint32_t word = 0;
  for (std::size_t i = text.size() - length; i < text.size(); ++i)
    word = word << 8 | static_cast<unsigned char>(asciiUpperOf(text[i]));
  return word;
}

constexpr std::size_t kLongestEnding = 4;

constexpr bool endingsFitAWord() {
  for (const PictureType& type : kPictureTypes)
    if (type.caption.empty() || type.caption.size() > kLongestEnding ||
        type.long_ending.size() > kLongestEnding)
      return false;
  return true;
}
static_assert(endingsFitAWord(), "every ending is compared as one word");

struct EndingWord {
  std::uint32_t word;
  std::size_t length;  // 0: no ending
};

constexpr EndingWord wordOf(std::string_view ending) {
  return {ending.empty() ? 0 : endingWord(ending, ending.size()), ending.size()};
}

constexpr std::array<EndingWord, kPictureTypeCount> endingWords(bool long_endings) {
  std::array<EndingWord, kPictureTypeCount> words{};
  for (int k = 0; k < kPictureTypeCount; ++k)
    words[k] = wordOf(long_endings ? kPictureTypes[k].long_ending : kPictureTypes[k].caption);
  return words;
}
constexpr auto kCaptionWords = endingWords(false);
constexpr auto kLongEndingWords = endingWords(true);

// Which bytes end an ending of some type, in either case: most names that
// are not pictures are told apart by their last byte alone.
constexpr std::array<bool, 256> lastBytesOfEndings() {
  std::array<bool, 256> last{};
  for (const PictureType& type : kPictureTypes) {
    for (const std::string_view ending : {type.caption, type.long_ending}) {
      if (ending.empty()) continue;
      const auto upper = static_cast<unsigned char>(ending.back());
      last[upper] = true;
      if (upper >= 'A' && upper <= 'Z') last[upper - 'A' + 'a'] = true;
    }
  }
  return last;
}
constexpr std::array<bool, 256> kLastBytesOfEndings = lastBytesOfEndings();

// The type whose ending (of `words`) path ends in, in any case.
std::optional<int> typeEndingIn(std::string_view path,
                                const std::array<EndingWord, kPictureTypeCount>& words) {
  std::size_t length = 0;
  std::uint32_t last = 0;
  for (int k = 0; k < kPictureTypeCount; ++k) {
    const EndingWord ending = words[k];
    if (ending.length == 0 || ending.length > path.size()) continue;
    if (ending.length != length) {
      length = ending.length;
      last = endingWord(path, length);
    }
    if (last == ending.word) return k;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> typeBoxFor(std::string_view path) {
  if (path.empty() || !kLastBytesOfEndings[static_cast<unsigned char>(path.back())]) {
    return std::nullopt;
  }
  if (const auto type = typeEndingIn(path, kCaptionWords)) return type;
  return typeEndingIn(path, kLongEndingWords);
}

}  // namespace rindova
