#pragma once

// Text in memory is UTF-8.  Linux names are bytes, so a path may hold bytes
// that are not valid UTF-8: every function here treats such a byte as one
// character of its own and carries it unchanged.
//
// The stored files (settings file, result list file) hold text in the
// system's encoding, which on Linux is the bytes of the file system's names:
// a path is stored as its own bytes, with no conversion, so no name is lost.

#include <cstddef>
#include <string>
#include <string_view>

namespace rindova {

// The length of the longest prefix of text of at most max_bytes bytes that
// does not end inside a valid UTF-8 sequence (an invalid byte is a character
// of its own and may end a prefix).
std::size_t utf8CutLength(std::string_view text, std::size_t max_bytes);

// UTF-16LE (without its mark) to the program's text.  A unit pair that is
// not a valid surrogate pair is kept as follows: a lone surrogate
// U+DC80..U+DCFF stands for the byte 0x80..0xFF that encodeUtf16le could
// not encode (so every name survives a UTF-16LE file), any other lone
// surrogate becomes U+FFFD.  A final odd byte (half a unit) is dropped.
std::string decodeUtf16le(std::string_view bytes);

// The program's text to UTF-16LE (without a mark); a byte that is not valid
// UTF-8 becomes the lone surrogate U+DC00 + byte, which decodeUtf16le reads
// back as that byte.
std::string encodeUtf16le(std::string_view text);

// The last n characters (a valid UTF-8 sequence counts one, an invalid
// byte one) of text (all of it when shorter).
std::string_view lastCharacters(std::string_view text, std::size_t n);

// ASCII letters upper-cased; every other byte unchanged (whatever the locale:
// std::toupper would change bytes of a non-UTF-8 locale).
constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string asciiUpper(std::string_view text);

// True when a and b are equal with ASCII letters compared without case.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Blanks and tabs removed at both ends.
std::string_view trimBlanksAndTabs(std::string_view text);

// Blanks (U+0020 only) removed at both ends / at the end.
std::string_view trimBlanks(std::string_view text);
std::string_view trimTrailingBlanks(std::string_view text);

}  // namespace rindova
