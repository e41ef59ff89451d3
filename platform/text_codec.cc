#include "platform/text_codec.h"

#include <iconv.h>

#include <cerrno>

namespace rindova {

namespace {

constexpr char kAnsiCodePage[] = "CP932";
// KATAKANA MIDDLE DOT, the replacement for bytes that are not valid CP932.
constexpr char kAnsiReplacement[] = "\xE3\x83\xBB";
// REPLACEMENT CHARACTER, shown for bytes that are not valid UTF-8.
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

bool isAnsiTrailByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// One conversion direction, opened once per thread: the encoder runs for
// every match of a scan.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts input into out, appending.  Stops at the first sequence the
  // conversion refuses and returns the number of input bytes consumed.
  std::size_t convert(std::string_view input, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in_ptr = const_cast<char*>(input.data());
    std::size_t in_left = input.size();
    char buffer[1024];
    while (in_left > 0) {
      char* out_ptr = buffer;
      std::size_t out_left = sizeof buffer;
      const std::size_t rc = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
      const int error = errno;
      out.append(buffer, out_ptr - buffer);
      if (rc != static_cast<std::size_t>(-1)) break;
      if (error != E2BIG) break;  // EILSEQ or EINVAL: the caller decides
    }
    return input.size() - in_left;
  }

 private:
  iconv_t cd_;
};

Converter& encoder() {
  thread_local Converter converter(kAnsiCodePage, "UTF-8");
  return converter;
}

Converter& decoder() {
  thread_local Converter converter("UTF-8", kAnsiCodePage);
  return converter;
}

}  // namespace

std::string encodeAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  Converter& converter = encoder();
  std::size_t i = 0;
  while (i < utf8.size()) {
    if (converter.ok()) i += converter.convert(utf8.substr(i), out);
    if (i >= utf8.size()) break;
    // The conversion stopped at a character CP932 lacks or at a byte that
    // is not valid UTF-8: either becomes one '?'.
    out.push_back('?');
    i += characterLength(utf8, i);
  }
  return out;
}

std::string decodeAnsi(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() + cp932.size() / 2);
  Converter& converter = decoder();
  std::size_t i = 0;
  while (i < cp932.size()) {
    if (converter.ok()) i += converter.convert(cp932.substr(i), out);
    if (i >= cp932.size()) break;
    // An unmapped pair (lead and trail bytes) is one offending sequence; a
    // lead byte without a trail byte, or an unmapped single byte, is one.
    const auto b = static_cast<unsigned char>(cp932[i]);
    const bool pair = isAnsiLeadByte(b) && i + 1 < cp932.size() &&
                      isAnsiTrailByte(static_cast<unsigned char>(cp932[i + 1]));
    out += kAnsiReplacement;
    i += pair ? 2 : 1;
  }
  return out;
}

bool isAnsiLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

std::size_t ansiCutLength(std::string_view cp932, std::size_t max_bytes) {
  if (cp932.size() <= max_bytes) return cp932.size();
  std::size_t i = 0;
  while (i < max_bytes) {
    const std::size_t width =
        isAnsiLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
    if (i + width > max_bytes) break;
    i += width;
  }
  return i;
}

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += characterLength(text, i)) ++count;
  return count;
}

std::string_view firstCharacters(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (; i < text.size() && n > 0; --n) i += characterLength(text, i);
  return text.substr(0, i);
}

std::string_view lastCharacters(std::string_view text, std::size_t n) {
  std::size_t start = text.size();
  for (; start > 0 && n > 0; --n) start = characterStartBefore(text, start);
  return text.substr(start);
}

std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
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

std::string displayText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = validSequenceLength(text, i);
    if (length == 0) {
      out += kDisplayReplacement;
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace rindova
