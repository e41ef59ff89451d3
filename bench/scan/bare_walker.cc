// bare_walker <folder>: the scan benchmark's bare peer.  One thread walks
// the folder with opendir/readdir, told folders from files by d_type (an
// lstat only where the file system gives no type), skips dot-named entries
// as the program's listing does, and lstat's each file whose name ends in
// an image type, as the scan measures each match.  It keeps nothing and
// writes nothing: the least any walk of the tree must do.  Prints
// "matches=N seconds=S", the walk alone timed (not the process start).

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/common/wall_clock.h"

namespace {

bool endsWithIgnoringCase(const char* name, std::size_t length, const char* ending) {
  const std::size_t n = std::strlen(ending);
  if (length < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = name[length - n + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != ending[i]) return false;
  }
  return true;
}

bool imageName(const char* name) {
  const std::size_t length = std::strlen(name);
  for (const char* ending : {"BMP", "JPG", "GIF", "ICO", "WMF", "JPEG"}) {
    if (endsWithIgnoringCase(name, length, ending)) return true;
  }
  return false;
}

// path ends in '/'; it grows and shrinks as the walk goes down and up.
long long walk(std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return 0;
  long long matches = 0;
  const std::size_t length = path.size();
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    path.resize(length);
    path += entry->d_name;
    unsigned char type = entry->d_type;
    struct stat st;
    if (type == DT_UNKNOWN) {
      if (::lstat(path.c_str(), &st) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      path += '/';
      matches += walk(path);
    } else if (type == DT_REG && imageName(entry->d_name) && ::lstat(path.c_str(), &st) == 0) {
      ++matches;
    }
  }
  path.resize(length);
  ::closedir(dir);
  return matches;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare_walker <folder>\n");
    return 2;
  }
  std::string path = argv[1];
  if (path.empty() || path.back() != '/') path += '/';
  const rindova::bench::Stopwatch watch;
  const long long matches = walk(path);
  std::printf("matches=%lld seconds=%.6f\n", matches, watch.seconds());
  return 0;
}
