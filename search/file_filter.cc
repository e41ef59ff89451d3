#include "search/file_filter.h"

#include <array>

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

// Whether text ends in the upper-case ASCII `ending` in any case, compared in
// place and given up at the first byte that differs (the walk tests every
// file it lists).  Its last bytes are its last characters: in UTF-8 an ASCII
// byte is a character of its own.
bool endsInAnyCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  const char* tail = text.data() + (text.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i)
    if (asciiUpperOf(tail[i]) != ending[i]) return false;
  return true;
}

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

}  // namespace

std::optional<int> typeBoxFor(std::string_view path) {
  if (path.empty() || !kLastBytesOfEndings[static_cast<unsigned char>(path.back())]) {
    return std::nullopt;
  }
  for (int k = 0; k < kPictureTypeCount; ++k)
    if (endsInAnyCase(path, kPictureTypes[k].caption)) return k;
  for (int k = 0; k < kPictureTypeCount; ++k) {
    const auto ending = kPictureTypes[k].long_ending;
    if (!ending.empty() && endsInAnyCase(path, ending)) return k;
  }
  return std::nullopt;
}

}  // namespace rindova
