#include "platform/posix/posix_file_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <utility>

#include "platform/posix/posix_calls.h"

namespace rindova {

using posix_detail::cPath;
using posix_detail::sys;

namespace {

// Opens path for reading when it is a regular file (links followed); -1
// otherwise.  A device or FIFO is never opened, so opening has no side
// effect and cannot block.
int openRegularForReading(const std::string& path) {
  struct stat st;
  if (sys([&] { return ::stat(path.c_str(), &st); }) != 0 || !S_ISREG(st.st_mode)) return -1;
  const int fd =
      sys([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); });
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

// The file a replacement is written to: the file a symbolic link leads to,
// so that replacing content keeps the link; the path itself otherwise.
std::string replacementTarget(const std::string& path) {
  struct stat st;
  if (sys([&] { return ::lstat(path.c_str(), &st); }) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

// A fresh name for a hidden temporary file beside path.
std::string temporaryBeside(const std::string& path) {
  static const std::uint64_t seed = std::random_device{}();
  static std::atomic<std::uint64_t> counter{0};
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  char name[64];
  std::snprintf(
      name, sizeof name, ".rindova-%ld-%016llx.tmp", static_cast<long>(::getpid()),
      static_cast<unsigned long long>(seed ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL)));
  return folder + name;
}

// The permission bits a replacement of path must carry: those of the
// existing file; nullopt (keep the creation default) when there is none.
// Fails when path is something other than a regular file or lacks the owner
// write bit.
struct ReplaceCheck {
  bool allowed;
  std::optional<mode_t> mode;
  std::optional<std::pair<dev_t, ino_t>> identity;
};
ReplaceCheck checkReplaceable(const std::string& path) {
  struct stat st;
  if (sys([&] { return ::stat(path.c_str(), &st); }) != 0) {
    return {true, std::nullopt, std::nullopt};
  }
  if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
    return {false, std::nullopt, std::nullopt};
  }
  return {true, st.st_mode & 07777, std::make_pair(st.st_dev, st.st_ino)};
}

// Writes a temporary file beside target with what fill() writes to its
// descriptor, then renames it over target.  Nothing of target changes unless
// every step succeeds.
template <typename Fill>
bool replaceFile(const std::string& target, std::optional<mode_t> mode, Fill fill) {
  const std::string temporary = temporaryBeside(target);
  const int fd = sys([&] {
    return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  });
  if (fd < 0) return false;
  bool ok = fill(fd);
  if (ok && mode) ok = sys([&] { return ::fchmod(fd, *mode); }) == 0;
  if (ok) ok = sys([&] { return ::fsync(fd); }) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = sys([&] { return ::rename(temporary.c_str(), target.c_str()); }) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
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

PosixFileServices::PosixFileServices(std::string application_folder, ListingCacheBound bound)
    : application_folder_(std::move(application_folder)),
      lister_(std::make_unique<FolderLister>(bound)) {}

PosixFileServices::~PosixFileServices() { closeAll(); }

// --- Listing -----------------------------------------------------------

std::string PosixFileServices::listFirst(std::string_view pattern, bool include_folders) {
  return lister_->first(pattern, include_folders);
}

std::optional<std::string> PosixFileServices::listNext() { return lister_->next(); }

ListingCacheUse PosixFileServices::listingCacheUse() const { return lister_->use(); }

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
  bool ok = sys([&] { return ::fstat(in, &source_stat); }) == 0;
  const std::string destination = replacementTarget(*c_target);
  const ReplaceCheck check = checkReplaceable(destination);
  ok = ok && check.allowed &&
       check.identity != std::make_pair(source_stat.st_dev, source_stat.st_ino);
  if (ok) {
    ok = replaceFile(destination, check.mode, [in](int out) {
      char buffer[1 << 16];
      for (;;) {
        const ssize_t n = sys([&] { return ::read(in, buffer, sizeof buffer); });
        if (n < 0) return false;
        if (n == 0) return true;
        if (!writeAll(out, std::string_view(buffer, static_cast<std::size_t>(n)))) return false;
      }
    });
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
  struct stat st;
  if (sys([&] { return ::stat(c_path->c_str(), &st); }) == 0 &&
      (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0)) {
    return false;
  }
  const int fd = sys([&] {
    return ::open(c_path->c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  });
  if (fd < 0) return false;
  if (sys([&] { return ::fstat(fd, &st); }) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  record_files_.emplace(number, RecordFile{fd, record_length});
  return true;
}

namespace {

// Byte offset of record n (from 1); nullopt when it does not fit in off_t.
std::optional<off_t> recordOffset(std::int64_t record, int record_length) {
  if (record < 1 || record > std::numeric_limits<off_t>::max() / record_length) {
    return std::nullopt;
  }
  return static_cast<off_t>((record - 1) * record_length);
}

}  // namespace

bool PosixFileServices::writeRecord(int number, std::int64_t record, std::string_view bytes) {
  const auto it = record_files_.find(number);
  if (it == record_files_.end()) return false;
  const RecordFile& file = it->second;
  if (bytes.size() != static_cast<std::size_t>(file.record_length)) return false;
  const auto offset = recordOffset(record, file.record_length);
  return offset && pwriteAll(file.fd, bytes, *offset);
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
  const int fd = openRegularForReading(*c_path);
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
  const std::string destination = replacementTarget(*c_path);
  const ReplaceCheck check = checkReplaceable(destination);
  if (!check.allowed) return false;
  return replaceFile(destination, check.mode, [bytes](int fd) { return writeAll(fd, bytes); });
}

}  // namespace rindova
