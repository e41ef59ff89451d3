/*
 * Turns a path into the stat fields that stand for a file's state, each time joined into one
 * nanosecond count.
 */
#include "pictures/file_identity.h"

#include <sys/stat.h>

namespace rindova::qt {
namespace {

std::int64_t nanoseconds(const timespec& t) {
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

std::optional<FileIdentity> identityOf(const std::string& path) {
  // c_str() ends at the first NUL, so stat would otherwise look up a shorter path.
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim),
                      nanoseconds(st.st_ctim)};
}

}  // namespace rindova::qt
