#include "search/file_filter.h"

#include "core/picture_types.h"
#include "platform/text_codec.h"

namespace rindova {
namespace {

// Whether text ends in the ASCII `ending` in any case, compared in place (the
// walk tests every file it lists).  Its last bytes are its last characters:
// in UTF-8 an ASCII byte is a character of its own.
bool endsInAnyCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() &&
         equalsIgnoringAsciiCase(text.substr(text.size() - ending.size()), ending);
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
