#include "platform/posix/posix_file_services.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/posix/application_folder.h"
#include "platform/posix/posix_calls.h"
#include "platform/posix/stored_file.h"
#include "platform/posix/temporary_files.h"

namespace rindova {

using posix_detail::cPath;
using posix_detail::folderOf;
using posix_detail::sys;
using posix_detail::sysError;

namespace {

// Opens path for reading when it is a regular file (links followed unless
// follow_links is false); -1 otherwise.  A device or FIFO is never opened,
// so opening has no side effect and cannot block.
int openRegularForReading(const std::string& path, bool follow_links = true) {
  struct stat st;
  const int rc =
      sys([&] { return follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st); });
  if (rc != 0 || !S_ISREG(st.st_mode)) return -1;
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow_links ? 0 : O_NOFOLLOW);
  const int fd = sys([&] { return ::open(path.c_str(), flags); });
  if (fd < 0) return -1;
  if (sys([&] { return ::fstat(fd, &st); }) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = sys([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool pwriteAll(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = sys([&] { return ::pwrite(fd, bytes.data(), bytes.size(), offset); });
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return true;
}

// Closes the descriptor of a file that has been removed, on a thread of its
// own: the last close frees the file's blocks, which for the list of a large
// scan takes milliseconds (tens of them for a million records, more where
// the file system discards freed blocks) that the next scan need not wait
// for.
void closeRemovedFile(int fd) {
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::system_error&) {
    ::close(fd);
  }
}

// True when a user other than this one (and root) may create or replace
// entries in folder, so that an entry there may have been planted: the
// stored files are then never reached through a symbolic link.  A folder
// that cannot be examined counts as shared.
bool writableByOthers(const std::string& folder) {
  struct stat st;
  if (sys([&] { return ::stat(folder.c_str(), &st); }) != 0) return true;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return true;
  return st.st_uid != ::geteuid() && st.st_uid != 0;
}

}  // namespace

std::string PosixFileServices::executableFolder() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return ".";
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      break;
    }
    if (buffer.size() > (1u << 20)) return ".";
    buffer.resize(buffer.size() * 2);
  }
  const std::size_t slash = buffer.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : buffer.substr(0, slash);
}

std::string PosixFileServices::applicationFolder() const { return application_folder_; }

std::string PosixFileServices::defaultCopyFolder() const {
  return default_copy_folder_.empty() ? application_folder_ : default_copy_folder_;
}

PosixFileServices::PosixFileServices(std::string application_folder, ListingCacheBound bound,
                                     ReadAheadBound read_ahead, const NamingCalls& naming)
    : application_folder_(std::move(application_folder)),
      lister_(std::make_unique<FolderLister>(bound, read_ahead)),
      naming_(naming) {}

PosixFileServices::~PosixFileServices() { closeAll(); }

// --- Listing -----------------------------------------------------------

std::string PosixFileServices::listFirst(std::string_view pattern, bool include_folders) {
  return lister_->first(pattern, include_folders);
}

std::optional<std::string> PosixFileServices::listNext() { return lister_->next(); }

bool PosixFileServices::listNextInto(std::string& name) { return lister_->nextInto(name); }

bool PosixFileServices::listSkipTo(std::string_view name) { return lister_->skipTo(name); }

void PosixFileServices::beginWalk() { lister_->beginWalk(); }

void PosixFileServices::stopWalkAhead() { lister_->stopWalkAhead(); }

void PosixFileServices::endWalk() { lister_->endWalk(); }

ListingCacheUse PosixFileServices::listingCacheUse() const { return lister_->use(); }

ReadAheadUse PosixFileServices::readAheadUse() const { return lister_->readAheadUse(); }

// --- Queries -------------------------------------------------------------

std::optional<std::uint32_t> PosixFileServices::attributes(std::string_view path) {
  if (const auto listed = lister_->listedAttributes(path)) return listed;
  const auto c_path = cPath(path);
  if (!c_path) return std::nullopt;
  struct stat st;
  if (sys([&] { return ::lstat(c_path->c_str(), &st); }) != 0) return std::nullopt;
  return S_ISDIR(st.st_mode) ? kFolderAttribute : 0u;
}

std::optional<std::int64_t> PosixFileServices::length(std::string_view path) {
  const auto c_path = cPath(path);
  if (!c_path) return std::nullopt;
  struct stat st;
  int rc;
  if (const auto entry = lister_->openEntry(*c_path)) {
    // Relative to the open folder: the kernel need not walk the whole path.
    rc = sys([&] { return ::fstatat(entry->first, entry->second, &st, 0); });
  } else {
    rc = sys([&] { return ::stat(c_path->c_str(), &st); });
  }
  if (rc != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(st.st_size);
}

bool PosixFileServices::canOpenForReading(std::string_view path) {
  const auto c_path = cPath(path);
  if (!c_path) return false;
  const int fd = openRegularForReading(*c_path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// --- Copy and delete -------------------------------------------------------

bool PosixFileServices::copyFile(std::string_view source, std::string_view target) {
  const auto c_source = cPath(source);
  const auto c_target = cPath(target);
  if (!c_source || !c_target) return false;
  const int in = openRegularForReading(*c_source);
  if (in < 0) return false;
  struct stat source_stat;
  struct stat target_stat;
  bool ok = sys([&] { return ::fstat(in, &source_stat); }) == 0;
  // The folder's own entry is the target: a link there is never written
  // through, and a copy onto the source itself is refused.
  if (ok && sys([&] { return ::lstat(c_target->c_str(), &target_stat); }) == 0) {
    ok = !S_ISLNK(target_stat.st_mode) &&
         (target_stat.st_dev != source_stat.st_dev || target_stat.st_ino != source_stat.st_ino);
  }
  if (ok && cleaned_folders_.insert(folderOf(*c_target)).second) {
    // Once a run: what a killed copy left there is another program's.
    removeStaleTemporaries(folderOf(*c_target));
  }
  if (ok) {
    const auto fill = [in](int out) {
      char buffer[1 << 16];
      for (;;) {
        const ssize_t n = sys([&] { return ::read(in, buffer, sizeof buffer); });
        if (n < 0) return false;
        if (n == 0) return true;
        if (!writeAll(out, std::string_view(buffer, static_cast<std::size_t>(n)))) return false;
      }
    };
    // The copy keeps the source's times, as the Windows file copy does.
    const StoreRules rules{.times = std::array{source_stat.st_atim, source_stat.st_mtim}};
    ok = storeFile(*c_target, source_stat.st_size, fill, rules, naming_);
  }
  ::close(in);
  return ok;
}

bool PosixFileServices::deleteFile(std::string_view path) {
  const auto c_path = cPath(path);
  if (!c_path) return false;
  struct stat st;
  if (sys([&] { return ::lstat(c_path->c_str(), &st); }) != 0 || S_ISDIR(st.st_mode)) {
    return false;
  }
  return sys([&] { return ::unlink(c_path->c_str()); }) == 0;
}

// --- Record files ------------------------------------------------------------

bool PosixFileServices::openRecordFile(int number, std::string_view path, int record_length) {
  if (number <= 0 || record_length <= 0 || record_files_.count(number) != 0) return false;
  const auto c_path = cPath(path);
  if (!c_path) return false;
  makeApplicationFolderFor(*c_path, application_folder_);
  struct stat st;
  if (sys([&] { return ::stat(c_path->c_str(), &st); }) == 0 &&
      (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0)) {
    return false;
  }
  const int no_follow = writableByOthers(folderOf(*c_path)) ? O_NOFOLLOW : 0;
  const int fd = sys([&] {
    return ::open(c_path->c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | no_follow,
                  0666);
  });
  if (fd < 0) return false;
  if (sys([&] { return ::fstat(fd, &st); }) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  record_files_.emplace(number, RecordFile{fd, record_length, true});
  return true;
}

bool PosixFileServices::openRecordFileForReading(int number, std::string_view path,
                                                 int record_length) {
  if (number <= 0 || record_length <= 0 || record_files_.count(number) != 0) return false;
  const auto c_path = cPath(path);
  if (!c_path) return false;
  const int fd = openRegularForReading(*c_path, !writableByOthers(folderOf(*c_path)));
  if (fd < 0) return false;
  record_files_.emplace(number, RecordFile{fd, record_length, false});
  return true;
}

namespace {

// The writer's lock on the open file fd: true when taken, or when the file
// system has no such locks (nothing to keep apart there); false when
// another open file holds it.
bool lockForWriter(int fd) {
  const int error = sysError([&] { return ::flock(fd, LOCK_EX | LOCK_NB); });
  return error != EWOULDBLOCK;
}

// True when path (a link followed when follow is true) is the open file fd.
bool nameLeadsTo(const std::string& path, int fd, bool follow) {
  struct stat named;
  struct stat opened;
  return sys([&] {
           return follow ? ::stat(path.c_str(), &named) : ::lstat(path.c_str(), &named);
         }) == 0 &&
         sys([&] { return ::fstat(fd, &opened); }) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}

// Byte offset of record n (from 1); nullopt when it does not fit in off_t.
std::optional<off_t> recordOffset(std::int64_t record, int record_length) {
  if (record < 1 || record > std::numeric_limits<off_t>::max() / record_length) {
    return std::nullopt;
  }
  return static_cast<off_t>((record - 1) * record_length);
}

}  // namespace

FileServices::StartedRecordFile PosixFileServices::startRecordFile(int number,
                                                                   std::string_view path,
                                                                   int record_length) {
  if (number <= 0 || record_length <= 0 || record_files_.count(number) != 0)
    return StartedRecordFile::kFailed;
  const auto c_path = cPath(path);
  if (!c_path) return StartedRecordFile::kFailed;
  makeApplicationFolderFor(*c_path, application_folder_);
  const int no_follow = writableByOthers(folderOf(*c_path)) ? O_NOFOLLOW : 0;
  const int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY | no_follow;

  // The file there: locked and removed, its lock held until the new one has
  // its own.  A name that has meanwhile been given to another file is taken
  // again (another writer replaced it).
  int old_fd = -1;
  for (int attempt = 0;; ++attempt) {
    old_fd = sys([&] { return ::open(c_path->c_str(), O_RDONLY | flags); });
    if (old_fd < 0) {
      if (errno != ENOENT) return StartedRecordFile::kFailed;
      break;
    }
    struct stat st;
    if (sys([&] { return ::fstat(old_fd, &st); }) != 0 || !S_ISREG(st.st_mode)) {
      ::close(old_fd);
      return StartedRecordFile::kFailed;
    }
    if (!lockForWriter(old_fd)) {
      ::close(old_fd);
      return StartedRecordFile::kHeldElsewhere;
    }
    if (nameLeadsTo(*c_path, old_fd, no_follow == 0)) {
      if (sys([&] { return ::unlink(c_path->c_str()); }) == 0) break;
      ::close(old_fd);
      return StartedRecordFile::kFailed;
    }
    ::close(old_fd);
    if (attempt == 2) return StartedRecordFile::kHeldElsewhere;
  }

  auto result = StartedRecordFile::kStarted;
  const int fd =
      sys([&] { return ::open(c_path->c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0666); });
  if (fd < 0) {
    // Another writer created it first.
    result = errno == EEXIST ? StartedRecordFile::kHeldElsewhere : StartedRecordFile::kFailed;
  } else if (!lockForWriter(fd) || !nameLeadsTo(*c_path, fd, false)) {
    ::close(fd);
    result = StartedRecordFile::kHeldElsewhere;
  } else {
    record_files_.emplace(number, RecordFile{fd, record_length, true});
  }
  if (old_fd >= 0) closeRemovedFile(old_fd);
  return result;
}

bool PosixFileServices::writeRecord(int number, std::int64_t record, std::string_view bytes) {
  const auto it = record_files_.find(number);
  if (it == record_files_.end()) return false;
  const RecordFile& file = it->second;
  const auto length = static_cast<std::size_t>(file.record_length);
  if (!file.writable || bytes.empty() || bytes.size() % length != 0) return false;
  const auto offset = recordOffset(record, file.record_length);
  if (!offset || static_cast<std::uint64_t>(*offset) + bytes.size() >
                     static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
    return false;
  // One write for all of them: a write into the page cache that a kill cuts
  // short stops where it passes from one page into the next, so the records
  // before the cut are whole, at most the one spanning it is cut, and a
  // reader counts whole records only.
  return pwriteAll(file.fd, bytes, *offset);
}

std::optional<std::string> PosixFileServices::readRecord(int number, std::int64_t record) {
  const auto it = record_files_.find(number);
  if (it == record_files_.end()) return std::nullopt;
  const RecordFile& file = it->second;
  auto offset = recordOffset(record, file.record_length);
  if (!offset) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(file.record_length), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        sys([&] { return ::pread(file.fd, bytes.data() + done, bytes.size() - done, *offset); });
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
    *offset += n;
  }
  return bytes;
}

bool PosixFileServices::writeBytes(int number, std::int64_t offset, std::string_view bytes) {
  const auto it = record_files_.find(number);
  if (it == record_files_.end() || !it->second.writable || offset < 0) return false;
  return pwriteAll(it->second.fd, bytes, static_cast<off_t>(offset));
}

std::optional<std::string> PosixFileServices::readBytes(int number, std::int64_t offset,
                                                        std::int64_t count) {
  const auto it = record_files_.find(number);
  if (it == record_files_.end() || offset < 0 || count < 0 || count > (std::int64_t{1} << 30))
    return std::nullopt;
  std::string bytes(static_cast<std::size_t>(count), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = sys([&] {
      return ::pread(it->second.fd, bytes.data() + done, bytes.size() - done,
                     static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    });
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

std::optional<std::string> PosixFileServices::openFileStamp(int number) {
  const auto it = record_files_.find(number);
  if (it == record_files_.end()) return std::nullopt;
  struct stat st;
  if (sys([&] { return ::fstat(it->second.fd, &st); }) != 0) return std::nullopt;
  // A write changes the change time (and mostly the length); another file
  // has another inode, or a later change time where the number came again.
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
         std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec) + ":" +
         std::to_string(st.st_size);
}

std::optional<std::int64_t> PosixFileServices::openFileLength(int number) {
  const auto it = record_files_.find(number);
  if (it == record_files_.end()) return std::nullopt;
  struct stat st;
  if (sys([&] { return ::fstat(it->second.fd, &st); }) != 0) return std::nullopt;
  return static_cast<std::int64_t>(st.st_size);
}

void PosixFileServices::closeAll() {
  for (const auto& [number, file] : record_files_) ::close(file.fd);
  record_files_.clear();
}

// --- Whole files -----------------------------------------------------------------

std::optional<std::string> PosixFileServices::readWholeFile(std::string_view path,
                                                            std::int64_t max_bytes) {
  const auto c_path = cPath(path);
  if (!c_path || max_bytes < 0) return std::nullopt;
  const int fd = openRegularForReading(*c_path, !writableByOthers(folderOf(*c_path)));
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::string> result;
  if (sys([&] { return ::fstat(fd, &st); }) == 0 && st.st_size <= max_bytes) {
    // Read one byte beyond the limit to see a file that grew meanwhile.
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t done = 0;
    bool ok = true;
    for (;;) {
      if (done == bytes.size()) {
        if (static_cast<std::int64_t>(done) > max_bytes) {
          ok = false;
          break;
        }
        bytes.resize(bytes.size() * 2);
      }
      const ssize_t n = sys([&] { return ::read(fd, bytes.data() + done, bytes.size() - done); });
      if (n < 0) ok = false;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (ok && static_cast<std::int64_t>(done) <= max_bytes) {
      bytes.resize(done);
      result = std::move(bytes);
    }
  }
  ::close(fd);
  return result;
}

bool PosixFileServices::writeWholeFile(std::string_view path, std::string_view bytes) {
  const auto c_path = cPath(path);
  if (!c_path || c_path->empty()) return false;
  makeApplicationFolderFor(*c_path, application_folder_);
  std::string destination = *c_path;
  struct stat st;
  if (sys([&] { return ::lstat(c_path->c_str(), &st); }) == 0 && S_ISLNK(st.st_mode)) {
    // A link of the user's own keeps leading to the file it names; one in a
    // folder others may write could have been planted, and is refused.
    if (writableByOthers(folderOf(*c_path))) return false;
    char* resolved = ::realpath(c_path->c_str(), nullptr);
    if (resolved == nullptr) return false;
    destination = resolved;
    std::free(resolved);
  }
  return storeFile(
      destination, static_cast<std::int64_t>(bytes.size()),
      [bytes](int fd) { return writeAll(fd, bytes); },
      StoreRules{.other_links_see_new_content = true, .times = std::nullopt}, naming_);
}

}  // namespace rindova
