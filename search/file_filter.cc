#include "search/file_filter.h"

#include "platform/text_codec.h"

namespace rindova {

std::optional<int> typeBoxFor(std::string_view path) {
  static constexpr std::string_view kThreeLetter[] = {"BMP", "JPG", "GIF", "ICO", "WMF"};
  const std::string last3 = asciiUpper(lastCharacters(path, 3));
  for (int k = 0; k < 5; ++k)
    if (last3 == kThreeLetter[k]) return k;
  if (asciiUpper(lastCharacters(path, 4)) == "JPEG") return 1;
  return std::nullopt;
}

}  // namespace rindova
