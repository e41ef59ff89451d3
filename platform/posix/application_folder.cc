/*
 * Settles which folder holds the program's own files and creates it on demand.
 * chooseApplicationFolder keeps the executable's folder if it passes two checks, and otherwise
 * takes a per-user folder formed from the environment. Choosing creates nothing;
 * makeApplicationFolderFor does that separately.
 */
#include "platform/posix/application_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/file_services.h"

namespace rindova {

namespace {

bool isAbsolute(std::string_view path) { return !path.empty() && path.front() == kSeparator; }

std::string withoutFinalSeparators(std::string_view path) {
  while (path.size() > 1 && path.back() == kSeparator) path.remove_suffix(1);
  return std::string(path);
}

}  // namespace

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && isAbsolute(home)) return home;
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  // A user without an entry gives 0 with found left null, so both are tested. pw_dir points into
  // buffer and is copied out by the return.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return "";
}

bool isOwnApplicationFolder(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // AT_EACCESS checks with the effective user, the same one the owner test below uses.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  const std::string prefix = folder == "/" ? folder : folder + kSeparator;
  for (const std::string_view name : kApplicationFileNames) {
    const std::string path = prefix + std::string(name);
    // lstat judges a symbolic link by its own owner, not its target's. A missing file is fine; any
    // other error rejects the folder.
    if (::lstat(path.c_str(), &st) == 0) {
      if (st.st_uid != ::geteuid()) return false;
    } else if (errno != ENOENT) {
      return false;
    }
  }
  return true;
}

bool isInstalledProgramFolder(const std::string& executable_folder) {
  const std::string metadata = executable_folder + "/../" + std::string(kInstalledMetadata);
  struct stat st;
  return ::stat(metadata.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string userDataFolder(std::string_view xdg_data_home, std::string_view home) {
  std::string base;
  if (isAbsolute(xdg_data_home)) {
    base = withoutFinalSeparators(xdg_data_home);
  } else if (isAbsolute(home)) {
    base = withoutFinalSeparators(home);
    // "/home/u/" gives "/home/u/.local/share/rindova"; the root folder gets no second separator.
    base += base == "/" ? ".local/share" : "/.local/share";
  } else {
    return "";
  }
  if (base != "/") base += kSeparator;
  return base + "rindova";
}

std::string chooseApplicationFolder(const std::string& executable_folder) {
  // An installed program skips its own folder even when the user could write there.
  if (!isInstalledProgramFolder(executable_folder) && isOwnApplicationFolder(executable_folder)) {
    return executable_folder;
  }
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const std::string own = userDataFolder(xdg != nullptr ? xdg : "", homeFolder());
  // With no home at all there is nowhere better: the files are then not kept.
  return own.empty() ? executable_folder : own;
}

void makeApplicationFolderFor(std::string_view path, const std::string& application_folder) {
  const std::size_t slash = path.rfind(kSeparator);
  if (slash == std::string_view::npos || !isAbsolute(application_folder)) return;
  const std::string_view parent = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
  // Nothing is created for a path lying directly in some other folder.
  if (withoutFinalSeparators(parent) != application_folder) return;
  struct stat st;
  if (::stat(application_folder.c_str(), &st) == 0) return;
  // Makes each level in turn, the search starting past the leading separator: "/a/b" makes "/a",
  // then "/a/b". At npos, substr takes the whole path, which is the last step.
  for (std::size_t end = application_folder.find(kSeparator, 1);;
       end = application_folder.find(kSeparator, end + 1)) {
    const std::string step = application_folder.substr(0, end);
    if (::mkdir(step.c_str(), 0700) != 0 && errno != EEXIST) return;
    if (end == std::string::npos) return;
  }
}

}  // namespace rindova
