#pragma once

// A font as the controls keep it: the description a window system builds a
// font from.  Its stored text is
//   family;points;weight;italic;underline;strikeout;charset
// for example "ＭＳ Ｐゴシック;9.75;400;0;0;0;128" (weight 400 normal, 700 bold;
// the three styles 0 or 1; charset 128 Japanese).

#include <optional>
#include <string>
#include <string_view>

namespace rindova {

struct FontDescription {
  std::string family = "ＭＳ Ｐゴシック";
  double points = 9.75;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  int charset = 128;
  friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

std::string fontText(const FontDescription& font);
// nullopt when the text is not of the form above (an empty family, a size
// that is not a positive number, a field missing).
std::optional<FontDescription> storedFont(std::string_view text);

}  // namespace rindova
