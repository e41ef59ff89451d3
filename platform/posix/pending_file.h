#pragma once

// A file being written that nobody sees until it is published under its
// target's name: an unnamed file (O_TMPFILE) in the target's folder where the
// file system has them, so a program killed meanwhile leaves nothing behind;
// a hidden temporary file beside the target otherwise (temporary_files.h).
// Dropped unless published.

#include <string>

#include "platform/posix/naming_calls.h"

namespace rindova {

class PendingFile {
 public:
  // Opens the file for writing, 0666 less the umask; ok() tells whether
  // that worked.
  PendingFile(const std::string& target, const NamingCalls& calls);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  // The descriptor to write the content to, until the file is published.
  int fd() const { return fd_; }
  // A descriptor of the file that stays open after it is published, until
  // the PendingFile ends: what the naming did to the file can be seen and
  // mended through it.
  int heldFd() const { return held_; }

  // Gives the file the name target, which must not exist: never replaces a
  // file that appeared there meanwhile, except on a file system that has
  // neither hard links nor a rename that refuses to replace, where the name
  // is found free just before a rename.
  bool publishNew(const std::string& target);

  // Puts the file in place of target at once: a reader, and a program
  // killed meanwhile, see the old file or the new one whole.
  bool publishOver(const std::string& target);

 private:
  bool closeFile();
  bool stillNamed() const;
  bool linkUnnamed(const std::string& name);
  bool renameNew(const std::string& target);

  const NamingCalls& calls_;
  int fd_ = -1;
  int held_ = -1;
  std::string named_;  // the hidden temporary file, while it has a name
};

}  // namespace rindova
