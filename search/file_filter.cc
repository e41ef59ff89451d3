#include "search/file_filter.h"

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
  static constexpr std::string_view kThreeLetter[] = {"BMP", "JPG", "GIF", "ICO", "WMF"};
  for (int k = 0; k < 5; ++k)
    if (endsInAnyCase(path, kThreeLetter[k])) return k;
  if (endsInAnyCase(path, "JPEG")) return 1;
  return std::nullopt;
}

}  // namespace rindova
