#pragma once

// The two routines through which every access to the settings file goes.
// Texts are UTF-8 in memory and CP932 in the file; the file path is a Linux
// path and is passed unchanged.  Like the NUL-terminated calls they stand
// for, each text ends at its first NUL byte.

#include <string>
#include <string_view>

namespace rindova {

class FileServices;

// The value stored under key in section of file, or "" when there is none.
// The value is received into a 256-byte buffer: at most 255 bytes of its
// stored form come back, never half a double-byte character.
std::string ReadIni(FileServices& files, std::string_view section, std::string_view key,
                    std::string_view file);

// Stores value under key in section of file, creating the file and the
// section when needed.  Section and key names pass through 128-byte buffers:
// their stored forms are cut to 127 bytes.  A refused write goes unnoticed.
void WriteIni(FileServices& files, std::string_view section, std::string_view key,
              std::string_view value, std::string_view file);

}  // namespace rindova
