#pragma once

// Text in memory is UTF-8.  Linux names are bytes, so a path may hold bytes
// that are not valid UTF-8: every function here treats such a byte as one
// character of its own and carries it unchanged, except where it encodes.
//
// The stored files (settings file, result list file) use code page 932, the
// Windows variant of Shift_JIS, through glibc iconv ("CP932": never
// "SHIFT_JIS", which turns '\' into a yen sign).

#include <cstddef>
#include <string>
#include <string_view>

namespace rindova {

// UTF-8 to CP932.  A character CP932 cannot encode, and a byte that is not
// valid UTF-8, becomes '?'.
std::string encodeAnsi(std::string_view utf8);

// CP932 to UTF-8.  A byte sequence that is not valid CP932 becomes U+30FB
// (KATAKANA MIDDLE DOT), one for each offending byte sequence.
std::string decodeAnsi(std::string_view cp932);

// True when b is the first byte of a CP932 double-byte character.
bool isAnsiLeadByte(unsigned char b);

// The length of the longest prefix of cp932 of at most max_bytes bytes that
// does not end between the two bytes of a double-byte character.
std::size_t ansiCutLength(std::string_view cp932, std::size_t max_bytes);

// Number of characters: a valid UTF-8 sequence counts one, an invalid byte one.
std::size_t characterCount(std::string_view text);

// The first n characters of text (all of it when shorter).
std::string_view firstCharacters(std::string_view text, std::size_t n);

// The last n characters of text (all of it when shorter).
std::string_view lastCharacters(std::string_view text, std::size_t n);

// ASCII letters upper-cased; every other byte unchanged.
std::string asciiUpper(std::string_view text);

// Blanks (U+0020 only) removed at both ends / at the end.
std::string_view trimBlanks(std::string_view text);
std::string_view trimTrailingBlanks(std::string_view text);

// Text fit for display: invalid UTF-8 bytes replaced by U+FFFD.
std::string displayText(std::string_view text);

}  // namespace rindova
