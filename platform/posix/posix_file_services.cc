#include "platform/posix/posix_file_services.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <list>
#include <random>
#include <unordered_map>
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

namespace {

enum class EntryKind : std::uint8_t { kUnlisted, kFolder, kFile };

// Listable kind of the entry `name` of the folder open as dir_fd, told by its
// d_type where the file system gives it.  *link is set for a symbolic link,
// whose kind is that of the file it leads to and may change while the folder
// does not.
EntryKind classify(int dir_fd, const char* name, unsigned char d_type, bool* link) {
  struct stat st;
  *link = false;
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
  *link = true;
  // A symbolic link is listed when it leads to a regular file.
  if (dir_fd < 0 || sys([&] { return ::fstatat(dir_fd, name, &st, 0); }) != 0) {
    return EntryKind::kUnlisted;
  }
  return S_ISREG(st.st_mode) ? EntryKind::kFile : EntryKind::kUnlisted;
}

bool listable(EntryKind kind, bool include_folders) {
  return kind == EntryKind::kFile || (kind == EntryKind::kFolder && include_folders);
}

std::uint32_t attributeWord(EntryKind kind) {
  return kind == EntryKind::kFolder ? kFolderAttribute : 0;
}

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// What a folder's stat must still show for a kept listing of it to hold.
struct FolderStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
};

FolderStamp stampOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

bool operator==(const FolderStamp& a, const FolderStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified == b.modified && a.changed == b.changed;
}

// True when a change to the folder after `read_at` must give it other times:
// its times lie far enough before the read that no clock tick, nor the
// granularity of the file system's times, can hide a later change.
bool settledBefore(const struct stat& st, std::int64_t read_at) {
  const bool whole_seconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
  const std::int64_t settle = whole_seconds ? std::int64_t{2'000'000'000}
                                            : std::chrono::nanoseconds(kListingSettleTime).count();
  return nanoseconds(st.st_mtim) < read_at - settle && nanoseconds(st.st_ctim) < read_at - settle;
}

std::int64_t now() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return nanoseconds(t);
}

// File systems that change a folder's modification and change times with
// every entry added, removed or renamed in it.  Elsewhere (/proc, network
// and user-space file systems) the times do not tell, and nothing is kept.
bool timesFollowEntries(int fd) {
  struct statfs fs;
  if (sys([&] { return ::fstatfs(fd, &fs); }) != 0) return false;
  switch (static_cast<std::uint32_t>(fs.f_type)) {
    case 0xEF53u:      // ext2, ext3, ext4
    case 0x58465342u:  // XFS
    case 0x9123683Eu:  // Btrfs
    case 0xF2F52010u:  // F2FS
    case 0x2FC12FC1u:  // ZFS
    case 0xCA451A4Eu:  // bcachefs
    case 0x01021994u:  // tmpfs
    case 0x794C7630u:  // overlayfs
      return true;
    default:
      return false;
  }
}

// One listable entry (or symbolic link) of a folder, in the order read.
struct FolderEntry {
  std::size_t offset;   // of the name in FolderListing::names
  std::uint8_t length;  // a name has at most 255 bytes
  EntryKind kind;
  bool link;
};

// The listable entries of one folder, their names packed in one buffer, each
// followed by a NUL so that it can be handed to the system as it is.
struct FolderListing {
  std::string folder;
  FolderStamp stamp;
  std::string names;
  std::vector<FolderEntry> entries;
  // Open-addressed index of the names of entries [0, indexed): entry + 1 per
  // slot, 0 for a free slot.  Built when a name other than the latest given
  // out is asked about.
  std::vector<std::uint32_t> slots;
  std::size_t indexed = 0;
  std::size_t counted_bytes = 0;  // while kept

  std::string_view name(const FolderEntry& entry) const {
    return std::string_view(names.data() + entry.offset, entry.length);
  }
  const char* cName(const FolderEntry& entry) const { return names.data() + entry.offset; }

  void add(std::string_view name, EntryKind kind, bool link) {
    entries.push_back({names.size(), static_cast<std::uint8_t>(name.size()), kind, link});
    names.append(name);
    names.push_back('\0');
  }

  static std::size_t slotCountFor(std::size_t entries) {
    return std::bit_ceil(std::max<std::size_t>(16, entries * 2));
  }

  // The bytes the listing holds once kept, its index counted as built.
  std::size_t bytes() const {
    return sizeof(FolderListing) + 64 + folder.capacity() + names.capacity() +
           entries.capacity() * sizeof(FolderEntry) +
           slotCountFor(entries.size()) * sizeof(std::uint32_t);
  }

  void clear() {
    folder.clear();
    names.clear();
    entries.clear();
    slots.clear();
    indexed = 0;
    counted_bytes = 0;
  }

  // The entry among [0, below) named `name`.
  std::optional<std::size_t> find(std::string_view name, std::size_t below) {
    if (indexed < below) {
      if (slots.size() < below * 2) {
        slots.assign(slotCountFor(entries.size()), 0);
        indexed = 0;
      }
      for (; indexed < below; ++indexed) {
        std::size_t slot = hash(this->name(entries[indexed]));
        while (slots[slot] != 0) slot = (slot + 1) & (slots.size() - 1);
        slots[slot] = static_cast<std::uint32_t>(indexed + 1);
      }
    }
    if (slots.empty()) return std::nullopt;
    for (std::size_t slot = hash(name); slots[slot] != 0; slot = (slot + 1) & (slots.size() - 1)) {
      const std::size_t entry = slots[slot] - 1;
      if (entry < below && this->name(entries[entry]) == name) return entry;
    }
    return std::nullopt;
  }

 private:
  std::size_t hash(std::string_view name) const {
    return std::hash<std::string_view>{}(name) & (slots.size() - 1);
  }
};

}  // namespace

class PosixFileServices::Lister {
 public:
  explicit Lister(ListingCacheBound bound) : bound_(bound) {}
  ~Lister() { close(); }
  Lister(const Lister&) = delete;
  Lister& operator=(const Lister&) = delete;

  std::string first(std::string_view pattern, bool include_folders);
  std::optional<std::string> next();

  // The entry that path names when the listing in progress gave it out.
  const FolderEntry* known(std::string_view path);
  // The folder being listed, open, and the name in it of path, when the
  // folder listing in progress gave path out; nullopt otherwise.
  std::optional<std::pair<int, const char*>> openEntry(std::string_view path);

  ListingCacheUse use() const;

 private:
  enum class State { kNone, kFolder, kSingle, kExhausted, kFailed };
  using Kept = std::list<FolderListing>;
  static constexpr std::size_t kNoEntry = std::numeric_limits<std::size_t>::max();

  void close();
  bool reuse(const std::string& folder);
  bool readFresh(const std::string& folder);
  bool readEntry();
  std::string nextFolderEntry();
  void keep(const struct stat& st);
  void drop(Kept::iterator it);
  int folderFd();

  const ListingCacheBound bound_;
  State state_ = State::kNone;
  bool include_folders_ = false;
  std::string prefix_;  // what precedes the listed names in their paths
  FolderListing fresh_;
  FolderListing* listing_ = nullptr;  // fresh_ or a kept one
  bool reused_ = false;
  std::size_t cursor_ = 0;         // entries [0, cursor_) have been passed
  std::size_t latest_ = kNoEntry;  // the entry given out last
  DIR* dir_ = nullptr;             // the folder as read, open while listing it
  bool reading_ = false;           // dir_ has more to give
  int folder_fd_ = -1;             // a reused listing's folder, opened when needed

  Kept kept_;  // the most recently used first
  std::unordered_map<std::string_view, Kept::iterator> by_folder_;
  std::size_t kept_names_ = 0;
  std::size_t kept_bytes_ = 0;
};

void PosixFileServices::Lister::close() {
  if (dir_ != nullptr) ::closedir(dir_);
  dir_ = nullptr;
  reading_ = false;
  if (folder_fd_ >= 0) ::close(folder_fd_);
  folder_fd_ = -1;
  listing_ = nullptr;
  reused_ = false;
  cursor_ = 0;
  latest_ = kNoEntry;
  fresh_.clear();
  prefix_.clear();
}

std::string PosixFileServices::Lister::first(std::string_view pattern, bool include_folders) {
  close();
  state_ = State::kExhausted;
  include_folders_ = include_folders;
  const auto path = cPath(pattern);
  if (!path || path->empty()) return "";

  if (path->back() == kSeparator) {
    if (!reuse(*path) && !readFresh(*path)) return "";
    prefix_ = *path;
    state_ = State::kFolder;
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
  prefix_ = path->substr(0, path->size() - name.size());
  fresh_.add(name, kind, false);
  listing_ = &fresh_;
  cursor_ = 1;
  latest_ = 0;
  state_ = State::kSingle;
  return name;
}

// Takes the kept listing of folder when the folder still is as it was read.
bool PosixFileServices::Lister::reuse(const std::string& folder) {
  const auto found = by_folder_.find(folder);
  if (found == by_folder_.end()) return false;
  const Kept::iterator it = found->second;
  struct stat st;
  if (sys([&] { return ::stat(folder.c_str(), &st); }) != 0 || !(stampOf(st) == it->stamp)) {
    drop(it);
    return false;
  }
  kept_.splice(kept_.begin(), kept_, it);
  listing_ = &kept_.front();
  reused_ = true;
  return true;
}

// Opens folder and reads it up to the bound; keeps the listing when the
// folder was read whole within it and its times will tell a change.
bool PosixFileServices::Lister::readFresh(const std::string& folder) {
  const std::int64_t read_at = now();
  const int fd =
      sys([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) return false;
  struct stat st;
  const bool stamped = sys([&] { return ::fstat(fd, &st); }) == 0;
  dir_ = ::fdopendir(fd);
  if (dir_ == nullptr) {
    ::close(fd);
    return false;
  }
  fresh_.folder = folder;
  listing_ = &fresh_;
  reading_ = true;
  bool whole = false;
  for (;;) {
    if (!readEntry()) {
      whole = true;
      break;
    }
    if (fresh_.entries.size() > bound_.names || fresh_.bytes() > bound_.bytes) break;
  }
  if (whole && stamped && settledBefore(st, read_at) && timesFollowEntries(::dirfd(dir_))) {
    keep(st);
  }
  return true;
}

// Reads the next listable entry (or symbolic link) of dir_ into the listing;
// false at the end of the folder.
bool PosixFileServices::Lister::readEntry() {
  if (!reading_) return false;
  while (const dirent* entry = ::readdir(dir_)) {
    const char* name = entry->d_name;
    if (isDotName(name)) {
      listing_->add(name, EntryKind::kFolder, false);
      return true;
    }
    if (name[0] == '.') continue;
    bool link = false;
    const EntryKind kind = classify(::dirfd(dir_), name, entry->d_type, &link);
    if (kind == EntryKind::kUnlisted && !link) continue;
    listing_->add(name, kind, link);
    return true;
  }
  reading_ = false;
  return false;
}

void PosixFileServices::Lister::keep(const struct stat& st) {
  fresh_.stamp = stampOf(st);
  if (const auto old = by_folder_.find(fresh_.folder); old != by_folder_.end()) drop(old->second);
  kept_.push_front(std::move(fresh_));
  fresh_ = FolderListing();
  FolderListing& kept = kept_.front();
  kept.counted_bytes = kept.bytes();
  by_folder_.emplace(kept.folder, kept_.begin());
  kept_names_ += kept.entries.size();
  kept_bytes_ += kept.counted_bytes;
  listing_ = &kept;
  // The listing in progress is the first and always stays.
  while ((kept_names_ > bound_.names || kept_bytes_ > bound_.bytes) && kept_.size() > 1) {
    drop(std::prev(kept_.end()));
  }
}

void PosixFileServices::Lister::drop(Kept::iterator it) {
  by_folder_.erase(it->folder);
  kept_names_ -= it->entries.size();
  kept_bytes_ -= it->counted_bytes;
  kept_.erase(it);
}

std::string PosixFileServices::Lister::nextFolderEntry() {
  for (;;) {
    if (cursor_ == listing_->entries.size() && !readEntry()) {
      state_ = State::kExhausted;
      return "";
    }
    FolderEntry& entry = listing_->entries[cursor_++];
    if (entry.link && reused_) {
      bool link = false;
      entry.kind = classify(folderFd(), listing_->cName(entry), DT_LNK, &link);
    }
    if (listable(entry.kind, include_folders_)) {
      latest_ = cursor_ - 1;
      return std::string(listing_->name(entry));
    }
  }
}

std::optional<std::string> PosixFileServices::Lister::next() {
  switch (state_) {
    case State::kFolder:
      return nextFolderEntry();
    case State::kSingle:
      state_ = State::kExhausted;
      return std::string();
    case State::kExhausted:
      state_ = State::kFailed;
      return std::nullopt;
    case State::kNone:
    case State::kFailed:
      return std::nullopt;
  }
  return std::nullopt;
}

const FolderEntry* PosixFileServices::Lister::known(std::string_view path) {
  if (latest_ == kNoEntry || path.size() <= prefix_.size() ||
      path.compare(0, prefix_.size(), prefix_) != 0) {
    return nullptr;
  }
  const std::string_view name = path.substr(prefix_.size());
  if (name.find(kSeparator) != std::string_view::npos) return nullptr;
  // The walk asks about the name it was just given.
  const FolderEntry& latest = listing_->entries[latest_];
  if (listing_->name(latest) == name) return &latest;
  const auto found = listing_->find(name, cursor_);
  if (!found) return nullptr;
  const FolderEntry& entry = listing_->entries[*found];
  return listable(entry.kind, include_folders_) ? &entry : nullptr;
}

std::optional<std::pair<int, const char*>> PosixFileServices::Lister::openEntry(
    std::string_view path) {
  if (dir_ == nullptr && !reused_) return std::nullopt;  // no folder listing
  const FolderEntry* entry = known(path);
  if (entry == nullptr) return std::nullopt;
  const int fd = folderFd();
  if (fd < 0) return std::nullopt;
  return std::make_pair(fd, listing_->cName(*entry));
}

int PosixFileServices::Lister::folderFd() {
  if (dir_ != nullptr) return ::dirfd(dir_);
  if (folder_fd_ < 0) {
    folder_fd_ = sys(
        [&] { return ::open(prefix_.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC); });
  }
  return folder_fd_;
}

ListingCacheUse PosixFileServices::Lister::use() const {
  ListingCacheUse use;
  for (const FolderListing& listing : kept_) use.folders.push_back(listing.folder);
  use.names = kept_names_;
  use.bytes = kept_bytes_;
  return use;
}

PosixFileServices::PosixFileServices(std::string application_folder, ListingCacheBound bound)
    : application_folder_(std::move(application_folder)),
      lister_(std::make_unique<Lister>(bound)) {}

PosixFileServices::~PosixFileServices() { closeAll(); }

std::string PosixFileServices::listFirst(std::string_view pattern, bool include_folders) {
  return lister_->first(pattern, include_folders);
}

std::optional<std::string> PosixFileServices::listNext() { return lister_->next(); }

ListingCacheUse PosixFileServices::listingCacheUse() const { return lister_->use(); }

// --- Queries -------------------------------------------------------------

std::optional<std::uint32_t> PosixFileServices::attributes(std::string_view path) {
  if (const FolderEntry* known = lister_->known(path)) return attributeWord(known->kind);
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
