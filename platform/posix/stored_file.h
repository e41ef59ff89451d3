#pragma once

// How a file written by the program (a copy, the settings file) takes the
// place of what its name held.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/posix/naming_calls.h"

namespace rindova {

// Writes the whole new content to the descriptor it is given, at its
// current offset; false when a write fails.
using FillFile = std::function<bool(int fd)>;

// Stores what fill writes as the file at target, which is not reached
// through a link: a symbolic link, a folder or another special entry there
// is refused, as is a file without the owner write bit (also for root).  An
// absent target is created (0666 less the umask).  An existing one keeps
// itself: it is replaced at once (a temporary file renamed over it) only
// where that keeps its owner, group, mode and links (this user's file with
// one link, in a folder this user may write); otherwise it is written in
// place.  expected_size is what fill will write, reserved beforehand for a
// write in place.
bool storeFile(const std::string& target, std::int64_t expected_size, const FillFile& fill,
               const NamingCalls& calls);

}  // namespace rindova
