// lean_walker <folder>: the scan benchmark's lean peer, the least a walk of
// the tree on one thread can do.  getdents64 straight into one buffer per
// level, each subfolder opened relative to its parent (openat, O_NOFOLLOW),
// folders told from files by d_type (an fstatat only where the file system
// gives no type), dot-named entries skipped as the program's listing does,
// and an fstatat relative to the parent of each file whose name ends in an
// image type, as the scan measures each match.  It keeps nothing and writes
// nothing.  Prints "matches=N seconds=S", the walk alone timed (not the
// process start).

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "bench/common/wall_clock.h"

namespace {

constexpr std::size_t kBufferBytes = 32 * 1024;
constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool imageName(const char* name) {
  const std::size_t length = std::strlen(name);
  if (length < 3) return false;
  char last[4];
  const std::size_t n = length >= 4 ? 4 : 3;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = name[length - n + i];
    last[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (n == 4 && std::memcmp(last, "JPEG", 4) == 0) return true;
  const char* three = last + (n - 3);
  for (const char* ending : {"BMP", "JPG", "GIF", "ICO", "WMF"}) {
    if (std::memcmp(three, ending, 3) == 0) return true;
  }
  return false;
}

// Walks the folder open as fd (closed here); one read buffer per level.
long long walk(int fd) {
  const auto buffer = std::make_unique<char[]>(kBufferBytes);
  long long matches = 0;
  for (;;) {
    const long n = ::getdents64(fd, buffer.get(), kBufferBytes);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.') continue;
      unsigned char type = entry->d_type;
      struct stat st;
      if (type == DT_UNKNOWN) {
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
      }
      if (type == DT_DIR) {
        const int child = ::openat(fd, name, kOpenFlags);
        if (child >= 0) matches += walk(child);
      } else if (type == DT_REG && imageName(name) &&
                 ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        ++matches;
      }
    }
  }
  ::close(fd);
  return matches;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lean_walker <folder>\n");
    return 2;
  }
  const rindova::bench::Stopwatch watch;
  const int fd = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const long long matches = fd >= 0 ? walk(fd) : 0;
  std::printf("matches=%lld seconds=%.6f\n", matches, watch.seconds());
  return fd >= 0 ? 0 : 1;
}
