#pragma once

// The two routines through which every access to the settings file goes.
// Texts are stored as their own bytes (UTF-8, or whatever bytes a name
// holds); the file path is a Linux path and is passed unchanged.  Like the NUL-terminated calls
// they stand for, each text ends at its first NUL byte.

#include <string>
#include <string_view>
#include <vector>

namespace rindova {

class FileServices;

// The value stored under key in section of file, or "" when there is none.
// The value is received into a 4096-byte buffer: at most 4095 bytes of it
// (any folder path) come back, never half a UTF-8 character.
std::string ReadIni(FileServices& files, std::string_view section, std::string_view key,
                    std::string_view file);

// Stores value under key in section of file, creating the file and the
// section when needed.  Section and key names pass through 128-byte buffers:
// they are cut to 127 bytes, never inside a UTF-8 character.  False when
// the file could not be written.
bool WriteIni(FileServices& files, std::string_view section, std::string_view key,
              std::string_view value, std::string_view file);

// One key of WriteIniKeys and its value.
struct IniEntry {
  std::string key;
  std::string value;
};

// Stores every entry as WriteIni does, all in one rewrite of the file, so
// that the file never holds some values of one call and some of another
// (two windows saving their criteria at once).  False when the file could
// not be written.
bool WriteIniKeys(FileServices& files, std::string_view section,
                  const std::vector<IniEntry>& entries, std::string_view file);

}  // namespace rindova
