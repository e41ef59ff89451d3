#pragma once

// The store of a control's named design-time properties, as the host window
// keeps them: text values under names.  A value written with a default equal
// to it is left out of the store (and comes back as whatever default the
// reader gives); reading a name that is absent gives the reader's default.
//
// Beside the store, the conversions from stored text to the kinds of the
// controls' properties.  A text that cannot be converted gives nullopt, and
// the control then leaves its property as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window_services.h"

namespace rindova {

class PropertyStore {
 public:
  PropertyStore() = default;
  // A store holding the given values (the first of duplicate names counts).
  explicit PropertyStore(const StoredProperties& values);

  // The stored text of `name` (names match exactly), or `default_value`.
  std::string read(std::string_view name, std::string_view default_value) const;
  // Stores `value` under `name`, or removes `name` when the value equals the
  // default.  A name already stored keeps its place; a new one goes last.
  void write(std::string_view name, std::string_view value, std::string_view default_value);

  bool contains(std::string_view name) const;
  // The values held, in the order they were first stored.
  const StoredProperties& values() const { return values_; }

 private:
  StoredProperties values_;
};

// Texts of the kinds: a boolean is written "True" or "False"; whole numbers
// in decimal.
std::string booleanText(bool value);
std::string wholeText(long long value);

// "True" or "False" in any case, or a number (not 0 is true).
std::optional<bool> storedBoolean(std::string_view text);
// A number in decimal (blanks around it allowed, a fraction rounded to the
// nearest whole, ties to even) or "&H" followed by hexadecimal digits, within
// [minimum, maximum].
std::optional<long long> storedWhole(std::string_view text, long long minimum, long long maximum);
std::optional<std::uint8_t> storedByte(std::string_view text);
std::optional<std::int16_t> storedInt16(std::string_view text);
std::optional<std::int32_t> storedInt32(std::string_view text);
// A 32-bit colour: as storedInt32, and also unsigned decimal up to 4294967295,
// taken as its bit pattern.
std::optional<Colour> storedColour(std::string_view text);

}  // namespace rindova
