#pragma once

// System-call helpers shared by the POSIX file services and the folder
// lister; internal to platform/posix.  The errno of a system call is read
// here and nowhere else: callers see only a call's result.

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

namespace rindova::posix_detail {

// The one place where the error of a system call is read: an interrupted
// call is repeated, every other error is the failure the caller reports.
template <typename Call>
auto sys(Call call) {
  for (;;) {
    const auto rc = call();
    if (rc == -1 && errno == EINTR) continue;
    return rc;
  }
}

// For the few callers whose next step depends on which error it was: 0 when
// the call succeeds, its error otherwise (an interrupted call is repeated).
template <typename Call>
int sysError(Call call) {
  return sys(call) == -1 ? errno : 0;
}

// The path as a C string; nullopt when it holds a NUL byte, which would
// silently name another file.
inline std::optional<std::string> cPath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(path);
}

// The folder part of path: "." for a bare name, "/" for a name in the root.
inline std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace rindova::posix_detail
