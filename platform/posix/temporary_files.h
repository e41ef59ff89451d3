#pragma once

// The program's own temporary files: a hidden file beside a target, written
// and then renamed into place, on file systems without unnamed files
// (O_TMPFILE) and while an unnamed file is being put over a target.  Named
// ".rindova-<pid>-<16 hex digits>.tmp".

#include <string>
#include <string_view>

namespace rindova {

// A fresh name for a temporary file in the folder of path.  Its writer
// holds an exclusive flock on it for as long as it has the name.
std::string temporaryBeside(const std::string& path);

// True for a name of the program's own temporary files.
bool isTemporaryName(std::string_view name);

// Removes the program's own temporary files left in folder by a program that
// was killed: those named so, regular files of this user, whose lock can be
// taken (no running program writes them).
void removeStaleTemporaries(const std::string& folder);

}  // namespace rindova
