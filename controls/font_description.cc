/*
 * Turns a font description into one line of text and back. Reading is all or nothing: the fields
 * are split first, then each is checked, and a single bad one rejects the whole text.
 */
#include "controls/font_description.h"

#include <charconv>
#include <vector>

#include "controls/property_store.h"

namespace rindova {
namespace {

// Empty fields are kept, so "a;;b" gives three and an empty text gives one. The views point into
// the caller's text and must not outlive it.
std::vector<std::string_view> splitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const auto at = text.find(';');
    fields.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return fields;
    text.remove_prefix(at + 1);
  }
}

// Shortest form, a point before any fraction whatever the locale.
std::string pointsText(double points) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, points);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string fontText(const FontDescription& font) {
  return font.family + ";" + pointsText(font.points) + ";" + std::to_string(font.weight) + ";" +
         (font.italic ? "1" : "0") + ";" + (font.underline ? "1" : "0") + ";" +
         (font.strikeout ? "1" : "0") + ";" + std::to_string(font.charset);
}

std::optional<FontDescription> storedFont(std::string_view text) {
  const auto fields = splitFields(text);
  if (fields.size() != 7 || fields[0].empty()) return std::nullopt;
  FontDescription font;
  font.family = std::string(fields[0]);
  double points = 0;
  auto [end, error] =
      std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), points);
  // The number must use up its whole field, so "9.75pt" is refused. Writing !(points > 0) instead
  // of points <= 0 refuses NaN as well, and the upper bound refuses infinity.
  if (error != std::errc() || end != fields[1].data() + fields[1].size() || !(points > 0) ||
      points > 1638)
    return std::nullopt;
  font.points = points;
  const auto weight = storedWhole(fields[2], 1, 1000);
  const auto italic = storedBoolean(fields[3]);
  const auto underline = storedBoolean(fields[4]);
  const auto strikeout = storedBoolean(fields[5]);
  const auto charset = storedWhole(fields[6], 0, 255);
  if (!weight || !italic || !underline || !strikeout || !charset) return std::nullopt;
  font.weight = static_cast<int>(*weight);
  font.italic = *italic;
  font.underline = *underline;
  font.strikeout = *strikeout;
  font.charset = static_cast<int>(*charset);
  return font;
}

}  // namespace rindova
