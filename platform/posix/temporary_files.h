#pragma once

// The program's own temporary files: a hidden file beside a target, written
// and then renamed into place, on file systems without unnamed files
// (O_TMPFILE) and while an unnamed file is being put over a target.  Named
// ".rindova-<pid>-<16 hex digits>.tmp".

#include <string>

namespace rindova {

// A fresh name for a temporary file in the folder of path.
std::string temporaryBeside(const std::string& path);

}  // namespace rindova
