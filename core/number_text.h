#pragma once

// Numbers as the user types them and as the program shows them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rindova {

// The locale-aware number test: blanks, an optional sign, digits with the
// locale's group separators, an optional decimal part after the locale's
// decimal separator, an optional exponent, blanks.  At least one digit.
// The value of such a text, or nullopt when the text is not a number.
std::optional<double> parseNumber(std::string_view text);

// The number rounded to a 32-bit integer, ties to even (2.5 gives 2);
// nullopt when the text is not a number or its value is beyond 32 bits.
std::optional<std::int32_t> parseInt32(std::string_view text);

// The integer part of the number, rounded toward minus infinity (1.9 gives 1,
// -0.5 gives -1); nullopt when not a number or beyond 32 bits.
std::optional<std::int32_t> parseIntegerPart(std::string_view text);

// A count in the pattern "###,###,###": decimal digits with the locale's
// group separator between groups of three, no padding.  1234 gives 1,234.
std::string formatCount(std::int64_t count);

}  // namespace rindova
