#pragma once

// How a file written by the program (a copy, the settings file) takes the
// place of what its name held.

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/posix/naming_calls.h"

namespace rindova {

// Writes the whole new content to the descriptor it is given, at its
// current offset; false when a write fails.
using FillFile = std::function<bool(int fd)>;

// What a store keeps of the file it replaces, beyond its owner, group and
// mode.
struct StoreRules {
  // True for the settings file: a file with other hard links is written in
  // place, so every name sees the new content.  False for a copy: the
  // target is replaced like any other and its other names keep the old
  // file.
  bool other_links_see_new_content = false;
  // The access and modification times the stored file gets (futimens); none:
  // the time of the write.  Set where the file system and the file's owner
  // allow it; the store does not fail for them.
  std::optional<std::array<timespec, 2>> times;
};

// Stores what fill writes as the file at target, which is not reached
// through a link: a symbolic link, a folder or another special entry there
// is refused, as is a file without the owner write bit (also for root).  An
// absent target is created (0666 less the umask).  An existing one keeps its
// owner, group, mode, access ACL and user.* extended attributes: it is
// replaced at once (a temporary file renamed over it, so that a program
// killed meanwhile leaves the old or the new file whole) where that keeps
// them, and written in place otherwise: another user's file, a folder this
// user may not write, a group or an attribute the new file cannot take, and
// a file with other hard links where the rules say so.  expected_size is
// what fill will write, reserved beforehand for a write in place.
bool storeFile(const std::string& target, std::int64_t expected_size, const FillFile& fill,
               const StoreRules& rules, const NamingCalls& calls);

}  // namespace rindova
