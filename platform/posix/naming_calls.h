#pragma once

// The system calls by which a file written unseen gets its name in a folder.
// The real ones by default; a test puts its own in their place to play a file
// system that refuses some of them: FAT has no unnamed files (O_TMPFILE) and
// no hard links, and a FUSE file system may take no flags for a rename.
// Each returns what the system call returns, with errno set on failure.

#include <sys/types.h>

namespace rindova {

struct NamingCalls {
  // open(folder, O_TMPFILE | flags, mode): an unnamed file in folder.
  int (*open_unnamed)(const char* folder, int flags, mode_t mode);
  // linkat(2), which names an unnamed file and gives a file a second name.
  int (*linkat)(int from_folder, const char* from, int to_folder, const char* to, int flags);
  // renameat2(from, to, RENAME_NOREPLACE): fails with EEXIST when to exists.
  int (*rename_no_replace)(const char* from, const char* to);
  // rename(2), which replaces what to names.
  int (*rename)(const char* from, const char* to);
};

// The calls of the running system.
const NamingCalls& systemNamingCalls();

}  // namespace rindova
