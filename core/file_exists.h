#pragma once

// The general file test of both windows.

#include <string_view>

#include "platform/file_services.h"

namespace rindova {

// True when the file at path can be opened for reading.  A final separator
// is dropped first, so a folder always gives false.
bool FileExists(FileServices& files, std::string_view path);

}  // namespace rindova
