#include "platform/posix/stored_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/posix/pending_file.h"
#include "platform/posix/posix_calls.h"

namespace rindova {

using posix_detail::folderOf;
using posix_detail::sys;
using posix_detail::sysError;

namespace {

// Writes what fill writes to the descriptor of the open regular file fd in
// place: the file keeps its inode, owner, mode and other links.  The space
// is reserved first where the file system can, so a full disk is found
// before the old content is touched.
bool rewriteInPlace(int fd, std::int64_t expected_size, const FillFile& fill) {
  if (expected_size > 0) {
    const int error =
        sysError([&] { return ::fallocate(fd, 0, 0, static_cast<off_t>(expected_size)); });
    if (error == ENOSPC || error == EFBIG || error == EDQUOT) return false;
  }
  if (::lseek(fd, 0, SEEK_SET) != 0 || !fill(fd)) return false;
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  return end >= 0 && sys([&] { return ::ftruncate(fd, end); }) == 0;
}

// Gives the new file fd the group and mode of the file it replaces (st).
// Only what differs is changed: a file system without owners or modes (FAT)
// refuses the calls even where nothing would change.
bool takeGroupAndMode(int fd, const struct stat& st) {
  struct stat made;
  if (sys([&] { return ::fstat(fd, &made); }) != 0) return false;
  if (made.st_gid != st.st_gid &&
      sys([&] { return ::fchown(fd, static_cast<uid_t>(-1), st.st_gid); }) != 0) {
    return false;
  }
  return (made.st_mode & 07777) == (st.st_mode & 07777) ||
         sys([&] { return ::fchmod(fd, st.st_mode & 07777); }) == 0;
}

constexpr std::string_view kAccessAcl = "system.posix_acl_access";

// The extended attributes a replacement carries over: the access ACL and
// the user's own (user.*).  Others belong to the system (security labels,
// which the kernel gives the new file) or need privileges.
bool isCarried(std::string_view name) { return name == kAccessAcl || name.substr(0, 5) == "user."; }

// The value of attribute name of the file at path; nullopt when unreadable.
std::optional<std::vector<char>> attributeOf(const std::string& path, const char* name) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const ssize_t size = sys([&] { return ::lgetxattr(path.c_str(), name, nullptr, 0); });
    if (size < 0) return std::nullopt;
    std::vector<char> value(static_cast<std::size_t>(size));
    const ssize_t got =
        sys([&] { return ::lgetxattr(path.c_str(), name, value.data(), value.size()); });
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;  // grew meanwhile: asked again
  }
  return std::nullopt;
}

// Gives the new file fd the access ACL and user.* attributes of the file at
// path, and no ACL where that has none (the new file may have inherited the
// folder's default one).  False when one of them cannot be read or set: the
// file is then written in place, which keeps them.  A file system without
// extended attributes has none to carry.
bool takeAttributes(int fd, const std::string& path) {
  const ssize_t size = sys([&] { return ::llistxattr(path.c_str(), nullptr, 0); });
  if (size < 0) return errno == ENOTSUP;
  std::vector<char> names(static_cast<std::size_t>(size));
  const ssize_t got = sys([&] { return ::llistxattr(path.c_str(), names.data(), names.size()); });
  if (got < 0) return false;
  bool has_acl = false;
  for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
    const char* name = names.data() + at;
    const std::string_view view(name);
    at += view.size() + 1;
    if (!isCarried(view)) continue;
    has_acl = has_acl || view == kAccessAcl;
    const auto value = attributeOf(path, name);
    if (!value ||
        sys([&] { return ::fsetxattr(fd, name, value->data(), value->size(), 0); }) != 0) {
      return false;
    }
  }
  if (!has_acl) {
    const int error = sysError([&] { return ::fremovexattr(fd, kAccessAcl.data()); });
    if (error != 0 && error != ENODATA && error != ENOTSUP) return false;
  }
  return true;
}

// Gives fd the times of the rules, where they name any.
void takeTimes(int fd, const StoreRules& rules) {
  if (rules.times) sys([&] { return ::futimens(fd, rules.times->data()); });
}

bool sameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Gives the published file its times again where its naming changed them
// (fusefat sets the modification time on a rename).
void keepTimes(const PendingFile& published, const StoreRules& rules) {
  struct stat st;
  if (!rules.times || sys([&] { return ::fstat(published.heldFd(), &st); }) != 0) return;
  if (!sameTime(st.st_mtim, (*rules.times)[1])) takeTimes(published.heldFd(), rules);
}

}  // namespace

bool storeFile(const std::string& target, std::int64_t expected_size, const FillFile& fill,
               const StoreRules& rules, const NamingCalls& calls) {
  struct stat st;
  if (const int error = sysError([&] { return ::lstat(target.c_str(), &st); }); error != 0) {
    if (error != ENOENT) return false;
    PendingFile pending(target, calls);
    if (!pending.ok() || !fill(pending.fd())) return false;
    takeTimes(pending.fd(), rules);
    if (!pending.publishNew(target)) return false;
    keepTimes(pending, rules);
    return true;
  }
  if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return false;

  const bool links_allow = st.st_nlink == 1 || !rules.other_links_see_new_content;
  if (links_allow && st.st_uid == ::geteuid() &&
      ::access(folderOf(target).c_str(), W_OK | X_OK) == 0) {
    PendingFile pending(target, calls);
    // What the new file cannot take of the old one is kept by a write in
    // place instead.
    if (pending.ok() && takeGroupAndMode(pending.fd(), st) &&
        takeAttributes(pending.fd(), target)) {
      if (!fill(pending.fd())) return false;
      takeTimes(pending.fd(), rules);
      if (!pending.publishOver(target)) return false;
      keepTimes(pending, rules);
      return true;
    }
  }

  const int fd = sys([&] {
    return ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  });
  if (fd < 0) return false;
  struct stat opened;
  bool ok = sys([&] { return ::fstat(fd, &opened); }) == 0 && S_ISREG(opened.st_mode) &&
            opened.st_dev == st.st_dev && opened.st_ino == st.st_ino;
  ok = ok && rewriteInPlace(fd, expected_size, fill);
  if (ok) takeTimes(fd, rules);
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace rindova
