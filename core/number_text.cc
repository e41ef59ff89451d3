/*
 * Reads typed numbers and formats counts with the separators of the process locale. parseNumber
 * checks the text itself while copying it into a plain C form, which strtod_l then converts. The
 * two integer parsers round that value and pass it through toInt32, so a text that is no number
 * and a value out of range both end as nullopt.
 */
#include "core/number_text.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace rindova {
namespace {

struct Separators {
  std::string decimal = ".";
  std::string group = ",";
};

// The C locale has no group separator; the counts still group by commas.
Separators localeSeparators() {
  Separators s;
  if (const std::lconv* conv = std::localeconv()) {
    if (conv->decimal_point && *conv->decimal_point) s.decimal = conv->decimal_point;
    if (conv->thousands_sep && *conv->thousands_sep) s.group = conv->thousands_sep;
  }
  // The two must differ, or the digit loop would skip the decimal separator as a group one and
  // read "1,5" as 15. A locale with decimal "," and no group separator gets "." for groups.
  if (s.group == s.decimal) s.group = s.decimal == "," ? "." : ",";
  return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// An empty separator must not match, as the digit loop would then never advance. The position may
// equal the text's size but not pass it, where substr throws.
bool startsWith(std::string_view text, std::size_t at, std::string_view what) {
  return !what.empty() && text.substr(at, what.size()) == what;
}

// The range is tested before the cast, because converting a double that does not fit is undefined.
std::optional<std::int32_t> toInt32(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  if (value < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
      value > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// The C locale for strtod_l, made once and kept for the life of the process;
// (locale_t)0 when it could not be made (out of memory).
locale_t cNumericLocale() {
  static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return c_locale;
}

}  // namespace

std::optional<double> parseNumber(std::string_view text) {
  const Separators sep = localeSeparators();
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && isBlank(text[i])) ++i;

  std::string plain;  // the number in the C form, for strtod
  if (i < n && (text[i] == '+' || text[i] == '-')) plain += text[i++];
  int digits = 0;
  while (i < n) {
    if (isDigit(text[i])) {
      plain += text[i++];
      ++digits;
    } else if (digits > 0 && startsWith(text, i, sep.group)) {
      // Skipped wherever it follows a digit, without checking groups of three: "12,34" gives 1234.
      i += sep.group.size();
    } else {
      break;
    }
  }
  if (startsWith(text, i, sep.decimal)) {
    i += sep.decimal.size();
    plain += '.';
    while (i < n && isDigit(text[i])) {
      plain += text[i++];
      ++digits;
    }
  }
  // Digits on either side of the decimal separator count, so ".5" passes while "+" and "." do not.
  if (digits == 0) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < n && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    int exponent_digits = 0;
    while (j < n && isDigit(text[j])) {
      exponent += text[j++];
      ++exponent_digits;
    }
    if (exponent_digits == 0) return std::nullopt;
    plain += exponent;
    i = j;
  }
  while (i < n && isBlank(text[i])) ++i;
  if (i != n) return std::nullopt;

  // strtod reads the C form whatever the process locale says.
  const locale_t c_locale = cNumericLocale();
  if (c_locale == static_cast<locale_t>(0)) return std::nullopt;
  char* end = nullptr;
  // A huge exponent such as "1e999" gives infinity here, which toInt32 turns into nullopt.
  return strtod_l(plain.c_str(), &end, c_locale);
}

std::optional<std::int32_t> parseInt32(std::string_view text) {
  auto value = parseNumber(text);
  if (!value) return std::nullopt;
  // Rounding comes before the range test, so 2147483647.4 still fits.
  return toInt32(std::nearbyint(*value));  // the default rounding mode: ties to even
}

std::optional<std::int32_t> parseIntegerPart(std::string_view text) {
  auto value = parseNumber(text);
  if (!value) return std::nullopt;
  return toInt32(std::floor(*value));
}

std::string formatCount(std::int64_t count) {
  const std::string group = localeSeparators().group;
  std::string digits = std::to_string(count < 0 ? -count : count);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in where a multiple of three digits remains: in 1234, before the 2. The
    // test on i keeps 123 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += group;
    out += digits[i];
  }
  return count < 0 ? "-" + out : out;
}

}  // namespace rindova
