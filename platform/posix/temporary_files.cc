/*
 * Builds names for temporary files, recognizes them and clears leftovers from a folder. Naming
 * creates nothing on disk. The generator and the recognizer each spell out the same format, so
 * they must change together, or the cleanup would pass over real leftovers. The cleanup tests an
 * entry's name before opening it, then checks type, owner and lock on the open descriptor.
 */
#include "platform/posix/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>

namespace rindova {

std::string temporaryBeside(const std::string& path) {
  static const std::uint64_t seed = std::random_device{}();
  static std::atomic<std::uint64_t> counter{0};
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  char name[64];
  // Multiplying by an odd constant modulo 2^64 maps different counts to different values, and the
  // XOR keeps them apart, so names do not repeat within a process. Count 0 yields the seed itself.
  std::snprintf(
      name, sizeof name, ".rindova-%ld-%016llx.tmp", static_cast<long>(::getpid()),
      static_cast<unsigned long long>(seed ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL)));
  return folder + name;
}

bool isTemporaryName(std::string_view name) {
  constexpr std::string_view kPrefix = ".rindova-";
  constexpr std::string_view kSuffix = ".tmp";
  // 18 is the shortest middle: one pid digit, the dash and 16 hex digits. This also keeps the
  // length subtraction below from wrapping.
  if (name.size() < kPrefix.size() + kSuffix.size() + 18) return false;
  if (name.substr(0, kPrefix.size()) != kPrefix) return false;
  if (name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
  const std::string_view middle =
      name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  const std::size_t dash = middle.find('-');
  if (dash == 0 || dash == std::string_view::npos || middle.size() - dash - 1 != 16) return false;
  for (std::size_t i = 0; i < middle.size(); ++i) {
    const char c = middle[i];
    const bool digit = c >= '0' && c <= '9';
    const bool hex = digit || (c >= 'a' && c <= 'f');
    if (i != dash && !(i < dash ? digit : hex)) return false;
  }
  return true;
}

void removeStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dir_fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!isTemporaryName(entry->d_name)) continue;
    // O_NONBLOCK keeps a FIFO with a matching name from stalling the scan, and O_NOFOLLOW makes a
    // symbolic link fail to open.
    const int fd =
        ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat held;
    struct stat named;
    // Only once the lock is taken is nobody writing it; the name must still
    // be that file's.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      ::unlinkat(dir_fd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace rindova
