/*
 * Keeps named texts in a list searched from the front and converts such texts to typed values. The
 * whole-number conversions go through storedWhole, which takes a double from storedNumber, rounds
 * it and checks the range; storedBoolean tries the two words first and then uses storedNumber
 * directly. Failure travels up as nullopt, so a caller can tell an unusable text from a real 0.
 */
#include "controls/property_store.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/text_codec.h"

namespace rindova {
namespace {

// The number a stored property text holds: decimal in the C form, or &H and
// up to 8 hexadecimal digits; blanks and tabs around it.
std::optional<double> storedNumber(std::string_view text) {
  text = trimBlanksAndTabs(text);
  if (text.empty()) return std::nullopt;
  // A bare "&H" fails the length test, falls through to the decimal parser and is refused there.
  if (text.size() > 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
    std::uint64_t value = 0;
    const auto digits = text.substr(2);
    if (digits.size() > 8) return std::nullopt;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // The whole text must be used up, so a stray character after valid digits refuses it.
    // "&HFFFFFFFF" passes and becomes 4294967295 - 4294967296 = -1, while "&HFFFF" stays 65535,
    // too large for storedInt16.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // Hexadecimal texts are bit patterns: 8 digits with the top bit set are negative.
    if (digits.size() == 8 && value > 0x7FFFFFFF) return static_cast<double>(value) - 4294967296.0;
    return static_cast<double>(value);
  }
  // std::from_chars does not accept a leading plus sign.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan", which the finite test turns away.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

// Dropping repeated names keeps them unique, which lets write() erase or replace a single entry.
PropertyStore::PropertyStore(const StoredProperties& values) {
  for (const auto& [name, value] : values)
    if (!contains(name)) values_.emplace_back(name, value);
}

std::string PropertyStore::read(std::string_view name, std::string_view default_value) const {
  for (const auto& [stored_name, value] : values_)
    if (stored_name == name) return value;
  return std::string(default_value);
}

void PropertyStore::write(std::string_view name, std::string_view value,
                          std::string_view default_value) {
  auto it = std::find_if(values_.begin(), values_.end(),
                         [&](const auto& entry) { return entry.first == name; });
  // The comparison is between texts, not numbers: "05" with default "5" is stored. A name removed
  // here and written again later goes to the end.
  if (value == default_value) {
    if (it != values_.end()) values_.erase(it);
    return;
  }
  if (it != values_.end())
    it->second = std::string(value);
  else
    values_.emplace_back(std::string(name), std::string(value));
}

bool PropertyStore::contains(std::string_view name) const {
  return std::any_of(values_.begin(), values_.end(),
                     [&](const auto& entry) { return entry.first == name; });
}

std::string booleanText(bool value) { return value ? "True" : "False"; }

std::string wholeText(long long value) { return std::to_string(value); }

std::optional<bool> storedBoolean(std::string_view text) {
  const auto trimmed = trimBlanksAndTabs(text);
  if (equalsIgnoringAsciiCase(trimmed, "True")) return true;
  if (equalsIgnoringAsciiCase(trimmed, "False")) return false;
  const auto number = storedNumber(trimmed);
  if (!number) return std::nullopt;
  // The number is not rounded first, so "0.4" counts as true.
  return *number != 0;
}

std::optional<long long> storedWhole(std::string_view text, long long minimum, long long maximum) {
  const auto number = storedNumber(text);
  if (!number) return std::nullopt;
  const double rounded = std::nearbyint(*number);  // the default mode: ties to even
  // The range is tested after rounding, so storedByte takes "255.4" as 255 but refuses "255.5",
  // which rounds to 256. It must precede the cast, because converting an out-of-range double to an
  // integer is undefined.
  if (rounded < static_cast<double>(minimum) || rounded > static_cast<double>(maximum))
    return std::nullopt;
  return static_cast<long long>(rounded);
}

std::optional<std::uint8_t> storedByte(std::string_view text) {
  const auto v = storedWhole(text, 0, 255);
  if (!v) return std::nullopt;
  return static_cast<std::uint8_t>(*v);
}

// A value out of range is refused, not held at the limit: "40000" gives nullopt.
std::optional<std::int16_t> storedInt16(std::string_view text) {
  const auto v = storedWhole(text, -32768, 32767);
  if (!v) return std::nullopt;
  return static_cast<std::int16_t>(*v);
}

std::optional<std::int32_t> storedInt32(std::string_view text) {
  const auto v = storedWhole(text, -2147483648LL, 2147483647LL);
  if (!v) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

// Negative and unsigned spellings of the same bits meet here: "-1", "4294967295" and "&HFFFFFFFF"
// all give the pattern 0xFFFFFFFF.
std::optional<Colour> storedColour(std::string_view text) {
  const auto v = storedWhole(text, -2147483648LL, 4294967295LL);
  if (!v) return std::nullopt;
  return static_cast<Colour>(static_cast<std::uint32_t>(*v & 0xFFFFFFFFLL));
}

}  // namespace rindova
