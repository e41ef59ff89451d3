#include "platform/text_codec.h"

#include <algorithm>
#include <cstdint>

namespace rindova {

namespace {

// REPLACEMENT CHARACTER, for a lone surrogate read from UTF-16.
constexpr char kDisplayReplacement[] = "\xEF\xBF\xBD";

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence starting at text[i], or 0 when the byte
// there does not start one (overlong forms, surrogates and code points above
// U+10FFFF are not valid).
std::size_t validSequenceLength(std::string_view text, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = at(i);
  if (b < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (at(i + 1) < low || at(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!isContinuation(at(i + k))) return 0;
  }
  return length;
}

// Length of the character at text[i]: a valid sequence, or one invalid byte.
std::size_t characterLength(std::string_view text, std::size_t i) {
  const std::size_t length = validSequenceLength(text, i);
  return length == 0 ? 1 : length;
}

// Start of the character that ends at `end` (> 0), consistent with the
// forward reading of characterLength: a byte that is not a continuation byte
// always starts a character, so the character is found by looking back at
// most three bytes for one.
std::size_t characterStartBefore(std::string_view text, std::size_t end) {
  const std::size_t last = end - 1;
  if (!isContinuation(static_cast<unsigned char>(text[last]))) return last;
  const std::size_t stop = end >= 4 ? end - 4 : 0;
  for (std::size_t s = last; s-- > stop;) {
    if (isContinuation(static_cast<unsigned char>(text[s]))) continue;
    return validSequenceLength(text, s) == end - s ? s : last;
  }
  return last;
}

void appendUtf8(std::uint32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

void appendUnit(std::uint32_t unit, std::string& out) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

// The code point of the valid sequence of `length` bytes at text[i].
std::uint32_t codePoint(std::string_view text, std::size_t i, std::size_t length) {
  const auto at = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[k]));
  };
  if (length == 1) return at(i);
  std::uint32_t code = at(i) & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (at(i + k) & 0x3F);
  return code;
}

// The escape of a byte that is not valid UTF-8 in a UTF-16 file.
constexpr std::uint32_t kByteEscape = 0xDC00;

}  // namespace

std::size_t utf8CutLength(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text.size();
  std::size_t i = 0;
  for (;;) {
    const std::size_t next = i + characterLength(text, i);
    if (next > max_bytes) return i;
    i = next;
  }
}

std::string decodeUtf16le(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  const auto unit = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * k])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * k + 1])) << 8;
  };
  for (std::size_t k = 0; k < units; ++k) {
    const std::uint32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 &&
        unit(k + 1) <= 0xDFFF) {
      appendUtf8(0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00), out);
      ++k;
    } else if (u >= kByteEscape + 0x80 && u <= kByteEscape + 0xFF) {
      out.push_back(static_cast<char>(u - kByteEscape));
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out += kDisplayReplacement;
    } else {
      appendUtf8(u, out);
    }
  }
  return out;
}

std::string encodeUtf16le(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = validSequenceLength(text, i);
    if (length == 0) {
      appendUnit(kByteEscape + static_cast<unsigned char>(text[i]), out);
      ++i;
      continue;
    }
    const std::uint32_t code = codePoint(text, i, length);
    if (code >= 0x10000) {
      appendUnit(0xD800 + ((code - 0x10000) >> 10), out);
      appendUnit(0xDC00 + ((code - 0x10000) & 0x3FF), out);
    } else {
      appendUnit(code, out);
    }
    i += length;
  }
  return out;
}

std::string_view lastCharacters(std::string_view text, std::size_t n) {
  std::size_t start = text.size();
  for (; start > 0 && n > 0; --n) start = characterStartBefore(text, start);
  return text.substr(start);
}

std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiUpper(c);
  return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return asciiUpper(x) == asciiUpper(y);
         });
}

std::string_view trimBlanksAndTabs(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string_view trimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return trimTrailingBlanks(text.substr(first));
}

std::string_view trimTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

}  // namespace rindova
