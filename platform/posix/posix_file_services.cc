#include "platform/posix/posix_file_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <utility>

namespace rindova {

namespace {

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

// The path as a C string; nullopt when it holds a NUL byte, which would
// silently name another file.
std::optional<std::string> cPath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(path);
}

bool isDotName(std::string_view name) { return name == "." || name == ".."; }

enum class EntryKind { kUnlisted, kFolder, kFile };

// Listable kind of the entry `name` of the folder open as dir_fd, told by its
// d_type where the file system gives it.
EntryKind classify(int dir_fd, const char* name, unsigned char d_type) {
  struct stat st;
  switch (d_type) {
    case DT_DIR:
      return EntryKind::kFolder;
    case DT_REG:
      return EntryKind::kFile;
    case DT_LNK:
      break;
    case DT_UNKNOWN:
      if (sys([&] { return ::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW); }) != 0) {
        return EntryKind::kUnlisted;
      }
      if (S_ISDIR(st.st_mode)) return EntryKind::kFolder;
      if (S_ISREG(st.st_mode)) return EntryKind::kFile;
      if (!S_ISLNK(st.st_mode)) return EntryKind::kUnlisted;
      break;
    default:
      return EntryKind::kUnlisted;
  }
  // A symbolic link is listed when it leads to a regular file.
  if (sys([&] { return ::fstatat(dir_fd, name, &st, 0); }) != 0) return EntryKind::kUnlisted;
  return S_ISREG(st.st_mode) ? EntryKind::kFile : EntryKind::kUnlisted;
}

bool listable(EntryKind kind, bool include_folders) {
  return kind == EntryKind::kFile || (kind == EntryKind::kFolder && include_folders);
}

std::uint32_t attributeWord(EntryKind kind) {
  return kind == EntryKind::kFolder ? kFolderAttribute : 0;
}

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
  std::snprintf(name, sizeof name, ".rindova-%ld-%016llx.tmp", static_cast<long>(::getpid()),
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
  if (sys([&] { return ::stat(path.c_str(), &st); }) != 0) return {true, std::nullopt, std::nullopt};
  if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return {false, std::nullopt, std::nullopt};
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

PosixFileServices::PosixFileServices(std::string application_folder)
    : application_folder_(std::move(application_folder)) {}

PosixFileServices::~PosixFileServices() {
  closeListing();
  closeAll();
}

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

// --- Listing -----------------------------------------------------------

void PosixFileServices::closeListing() {
  if (listing_ != nullptr) ::closedir(listing_);
  listing_ = nullptr;
  listed_.clear();
  listing_prefix_.clear();
}

std::string PosixFileServices::listFirst(std::string_view pattern, bool include_folders) {
  closeListing();
  listing_state_ = ListingState::kExhausted;
  listing_folders_ = include_folders;
  const auto path = cPath(pattern);
  if (!path || path->empty()) return "";

  if (path->back() == kSeparator) {
    listing_ = ::opendir(path->c_str());
    if (listing_ == nullptr) return "";
    listing_prefix_ = *path;
    listing_state_ = ListingState::kFolder;
    return nextFolderEntry();
  }

  // One named entry: its name is the last part of the path.
  const std::size_t slash = path->rfind(kSeparator);
  const std::string name = slash == std::string::npos ? *path : path->substr(slash + 1);
  struct stat st;
  if (sys([&] { return ::lstat(path->c_str(), &st); }) != 0) return "";
  EntryKind kind = EntryKind::kUnlisted;
  if (S_ISDIR(st.st_mode)) {
    kind = EntryKind::kFolder;
  } else if (S_ISREG(st.st_mode)) {
    kind = EntryKind::kFile;
  } else if (S_ISLNK(st.st_mode) && sys([&] { return ::stat(path->c_str(), &st); }) == 0 &&
             S_ISREG(st.st_mode)) {
    kind = EntryKind::kFile;
  }
  const bool visible = isDotName(name) || (!name.empty() && name.front() != '.');
  if (!visible || !listable(kind, include_folders)) return "";
  listing_prefix_ = path->substr(0, path->size() - name.size());
  listed_.emplace(name, attributeWord(kind));
  listing_state_ = ListingState::kSingle;
  return name;
}

std::string PosixFileServices::nextFolderEntry() {
  while (const dirent* entry = ::readdir(listing_)) {
    const char* name = entry->d_name;
    EntryKind kind;
    if (isDotName(name)) {
      kind = EntryKind::kFolder;
    } else if (name[0] == '.') {
      continue;
    } else {
      kind = classify(::dirfd(listing_), name, entry->d_type);
    }
    if (!listable(kind, listing_folders_)) continue;
    listed_.insert_or_assign(name, attributeWord(kind));
    return name;
  }
  listing_state_ = ListingState::kExhausted;
  return "";
}

std::optional<std::string> PosixFileServices::listNext() {
  switch (listing_state_) {
    case ListingState::kFolder:
      return nextFolderEntry();
    case ListingState::kSingle:
      listing_state_ = ListingState::kExhausted;
      return std::string();
    case ListingState::kExhausted:
      listing_state_ = ListingState::kFailed;
      return std::nullopt;
    case ListingState::kNone:
    case ListingState::kFailed:
      return std::nullopt;
  }
  return std::nullopt;
}

const std::uint32_t* PosixFileServices::knownEntry(std::string_view path) const {
  if (listed_.empty() || path.size() <= listing_prefix_.size() ||
      path.substr(0, listing_prefix_.size()) != listing_prefix_) {
    return nullptr;
  }
  const std::string_view name = path.substr(listing_prefix_.size());
  if (name.find(kSeparator) != std::string_view::npos) return nullptr;
  const auto it = listed_.find(name);
  return it == listed_.end() ? nullptr : &it->second;
}

// --- Queries -------------------------------------------------------------

std::optional<std::uint32_t> PosixFileServices::attributes(std::string_view path) {
  if (const std::uint32_t* known = knownEntry(path)) return *known;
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
  if (listing_ != nullptr && knownEntry(path) != nullptr) {
    // Relative to the open folder: the kernel need not walk the whole path.
    const std::string name = c_path->substr(listing_prefix_.size());
    rc = sys([&] { return ::fstatat(::dirfd(listing_), name.c_str(), &st, 0); });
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
    const ssize_t n = sys(
        [&] { return ::pread(file.fd, bytes.data() + done, bytes.size() - done, *offset); });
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
