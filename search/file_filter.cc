#include "search/file_filter.h"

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

}  // namespace

std::optional<int> typeBoxFor(std::string_view path) {
  for (int k = 0; k < kPictureTypeCount; ++k)
    if (endsInAnyCase(path, kPictureTypes[k].caption)) return k;
  for (int k = 0; k < kPictureTypeCount; ++k) {
    const auto ending = kPictureTypes[k].long_ending;
    if (!ending.empty() && endsInAnyCase(path, ending)) return k;
  }
  return std::nullopt;
}

}  // namespace rindova
