#pragma once

// The profile (INI) functions, rebuilt to the semantics the settings file
// relies on:
//  * section and key names match case-insensitively (ASCII letters);
//  * blanks around names and values are trimmed on read, and one surrounding
//    pair of double quotes is removed from a value;
//  * the first of duplicate keys wins;
//  * writing an existing key replaces its value in place; a new key goes after
//    the last entry of its section; a new section goes at the end of the file;
//  * the file is created on first write, lines end in CRLF, no BOM; lines the
//    program does not write (comments, other keys, other sections) survive;
//  * an absent file, section or key gives the default;
//  * a value is read into a buffer of buffer_size bytes: cut to
//    buffer_size - 1 bytes without splitting a double-byte character.
// Every text here is in the stored form (CP932 bytes).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rindova {

class FileServices;

// The pure core, on the content of a profile file.
std::optional<std::string> profileLookup(std::string_view content, std::string_view section,
                                         std::string_view key);
std::string profileWithValue(std::string_view content, std::string_view section,
                             std::string_view key, std::string_view value);

// The two platform functions.
std::string getPrivateProfileString(FileServices& files, std::string_view section,
                                    std::string_view key, std::string_view default_value,
                                    std::size_t buffer_size, std::string_view path);
bool writePrivateProfileString(FileServices& files, std::string_view section, std::string_view key,
                               std::string_view value, std::string_view path);

}  // namespace rindova
