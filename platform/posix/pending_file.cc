#include "platform/posix/pending_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/posix_calls.h"
#include "platform/posix/temporary_files.h"

namespace rindova {

using posix_detail::folderOf;
using posix_detail::sys;
using posix_detail::sysError;

PendingFile::PendingFile(const std::string& target, const NamingCalls& calls) : calls_(calls) {
  fd_ = sys(
      [&] { return calls_.open_unnamed(folderOf(target).c_str(), O_WRONLY | O_CLOEXEC, 0666); });
  if (fd_ < 0) {
    named_ = temporaryBeside(target);
    fd_ = sys([&] {
      return ::open(named_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    });
    if (fd_ < 0) {
      named_.clear();
      return;
    }
  }
  held_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  // The lock tells a cleaner at the start of another program that this
  // file is being written (temporary_files.h); held until it is dropped or
  // published.  A cleaner may have taken the name in the moment before.
  if (held_ >= 0 && (sys([&] { return ::flock(held_, LOCK_EX); }) != 0 || !stillNamed())) {
    ::close(std::exchange(held_, -1));
  }
  if (held_ < 0) {
    if (!named_.empty()) ::unlink(std::exchange(named_, std::string()).c_str());
    ::close(std::exchange(fd_, -1));
  }
}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!named_.empty()) ::unlink(named_.c_str());
  if (held_ >= 0) ::close(held_);
}

bool PendingFile::publishNew(const std::string& target) {
  if (named_.empty()) return linkUnnamed(target) && closeFile();
  if (!closeFile() || !renameNew(target)) return false;
  named_.clear();
  return true;
}

bool PendingFile::publishOver(const std::string& target) {
  if (named_.empty()) {
    const std::string name = temporaryBeside(target);
    if (!linkUnnamed(name)) return false;
    named_ = name;
  }
  if (!closeFile() || sys([&] { return calls_.rename(named_.c_str(), target.c_str()); }) != 0)
    return false;
  named_.clear();
  return true;
}

// True unless the hidden temporary file's name no longer leads to it.
bool PendingFile::stillNamed() const {
  if (named_.empty()) return true;
  struct stat named;
  struct stat held;
  return ::lstat(named_.c_str(), &named) == 0 && ::fstat(fd_, &held) == 0 &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

bool PendingFile::closeFile() { return ::close(std::exchange(fd_, -1)) == 0; }

// Names the unnamed file (its descriptor still open).
bool PendingFile::linkUnnamed(const std::string& name) {
  const std::string handle = "/proc/self/fd/" + std::to_string(fd_);
  const int error = sysError([&] {
    return calls_.linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
  });
  // Without /proc, a privileged process may still link the descriptor.
  if (error == ENOENT) {
    return sys([&] { return calls_.linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH); }) == 0;
  }
  return error == 0;
}

// Moves the hidden temporary file to target, which must not exist.  A rename
// that refuses to replace does it in one step; where the file system takes
// no such flag (FUSE, NFS), a hard link to the target and the temporary
// file's removal; where it has no hard links either (FAT), a rename once the
// name is found free.
bool PendingFile::renameNew(const std::string& target) {
  const char* from = named_.c_str();
  const char* to = target.c_str();
  const int renamed = sysError([&] { return calls_.rename_no_replace(from, to); });
  if (renamed == 0 || renamed == EEXIST) return renamed == 0;
  const int linked = sysError([&] { return calls_.linkat(AT_FDCWD, from, AT_FDCWD, to, 0); });
  if (linked == 0) {
    ::unlink(from);
    return true;
  }
  if (linked == EEXIST) return false;
  struct stat st;
  if (sysError([&] { return ::lstat(to, &st); }) != ENOENT) return false;
  return sys([&] { return calls_.rename(from, to); }) == 0;
}

}  // namespace rindova
