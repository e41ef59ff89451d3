#pragma once

// What tells one state of a file from another without reading it: the
// device and inode it lives on, its length, and the times of its last
// content change and last status change, to the nanosecond.  A file
// rewritten in place changes its length or its times; one replaced by
// another name (a rename over it, a copy) changes its inode or device; a
// rewrite that puts the old modification time back (rsync -t, cp -p onto
// the same inode) still changes the status-change time, which no user
// call can set.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace rindova::qt {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at path (links followed, as the picture
// loader opens it); nullopt when there is none or it cannot be read.
std::optional<FileIdentity> identityOf(const std::string& path);

}  // namespace rindova::qt
