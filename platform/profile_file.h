#pragma once

// The profile (INI) functions, rebuilt to the rules by which Windows reads a
// file edited by hand:
//  * section and key names match case-insensitively (ASCII letters);
//  * blanks and tabs around names and values are trimmed on read, and one
//    surrounding pair of double or single quotes is removed from a value;
//  * a line ends at CR LF, LF or a lone CR (CR CR LF is one line end), and a
//    ^Z at the end of the file is not part of the last value;
//  * a UTF-8 byte-order mark is skipped, and kept on rewrite; a file that
//    starts with the UTF-16LE mark is read and rewritten as UTF-16LE;
//  * lines before the first section header belong to no section;
//  * of duplicate sections and of duplicate keys the first wins;
//  * writing an existing key replaces its value in place; a new key goes after
//    the last entry of its section; a new section goes at the end of the file;
//    every line is rewritten with CR LF;
//  * the file is created on first write, lines end in CRLF, no mark; lines the
//    program does not write (comments, other keys, other sections) survive;
//  * an absent file, section or key gives the default;
//  * a value is read into a buffer of buffer_size bytes: cut to
//    buffer_size - 1 bytes without splitting a UTF-8 character.
// Texts are the program's own (UTF-8, or whatever bytes a name holds); a
// UTF-16LE file is converted on the way in and out.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rindova {

class FileServices;

// The pure core, on the bytes of a profile file.
std::optional<std::string> profileLookup(std::string_view file_bytes, std::string_view section,
                                         std::string_view key);
std::string profileWithValue(std::string_view file_bytes, std::string_view section,
                             std::string_view key, std::string_view value);

// The two platform functions.
std::string getPrivateProfileString(FileServices& files, std::string_view section,
                                    std::string_view key, std::string_view default_value,
                                    std::size_t buffer_size, std::string_view path);
bool writePrivateProfileString(FileServices& files, std::string_view section, std::string_view key,
                               std::string_view value, std::string_view path);

// One key and its value.
struct ProfileEntry {
  std::string_view key;
  std::string_view value;
};

// Stores every entry under its key, in order, in one rewrite of the file (none
// when the file holds every value already):
// a reader, another running copy and a program killed meanwhile see all of
// them or none.
bool writePrivateProfileStrings(FileServices& files, std::string_view section,
                                std::span<const ProfileEntry> entries, std::string_view path);

}  // namespace rindova
