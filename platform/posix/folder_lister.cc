#include "platform/posix/folder_lister.h"

#include <fcntl.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <functional>

#include "platform/file_services.h"
#include "platform/posix/posix_calls.h"

namespace rindova {

using posix_detail::cPath;
using posix_detail::sys;

namespace {

bool isDotName(std::string_view name) { return name == "." || name == ".."; }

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

}  // namespace

// One listable entry (or symbolic link) of a folder, in the order read.
struct FolderLister::FolderEntry {
  std::size_t offset;   // of the name in FolderListing::names
  std::uint8_t length;  // a name has at most 255 bytes
  EntryKind kind;
  bool link;
};

// The listable entries of one folder, their names packed in one buffer, each
// followed by a NUL so that it can be handed to the system as it is.
struct FolderLister::FolderListing {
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

FolderLister::FolderLister(ListingCacheBound bound)
    : bound_(bound), fresh_(std::make_unique<FolderListing>()) {}

FolderLister::~FolderLister() { close(); }

void FolderLister::close() {
  if (dir_ != nullptr) ::closedir(dir_);
  dir_ = nullptr;
  reading_ = false;
  if (folder_fd_ >= 0) ::close(folder_fd_);
  folder_fd_ = -1;
  listing_ = nullptr;
  reused_ = false;
  cursor_ = 0;
  latest_ = kNoEntry;
  fresh_->clear();
  prefix_.clear();
}

std::string FolderLister::first(std::string_view pattern, bool include_folders) {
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
  std::string name = slash == std::string::npos ? *path : path->substr(slash + 1);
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
  fresh_->add(name, kind, false);
  listing_ = fresh_.get();
  cursor_ = 1;
  latest_ = 0;
  state_ = State::kSingle;
  return name;
}

// Takes the kept listing of folder when the folder still is as it was read.
bool FolderLister::reuse(const std::string& folder) {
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
bool FolderLister::readFresh(const std::string& folder) {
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
  fresh_->folder = folder;
  listing_ = fresh_.get();
  reading_ = true;
  bool whole = false;
  for (;;) {
    if (!readEntry()) {
      whole = true;
      break;
    }
    if (fresh_->entries.size() > bound_.names || fresh_->bytes() > bound_.bytes) break;
  }
  if (whole && stamped && settledBefore(st, read_at) && timesFollowEntries(::dirfd(dir_))) {
    keep(st);
  }
  return true;
}

// Reads the next listable entry (or symbolic link) of dir_ into the listing;
// false at the end of the folder.
bool FolderLister::readEntry() {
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

void FolderLister::keep(const struct stat& st) {
  fresh_->stamp = stampOf(st);
  if (const auto old = by_folder_.find(fresh_->folder); old != by_folder_.end()) drop(old->second);
  kept_.push_front(std::move(*fresh_));
  *fresh_ = FolderListing();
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

void FolderLister::drop(Kept::iterator it) {
  by_folder_.erase(it->folder);
  kept_names_ -= it->entries.size();
  kept_bytes_ -= it->counted_bytes;
  kept_.erase(it);
}

std::string FolderLister::nextFolderEntry() {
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

std::optional<std::string> FolderLister::next() {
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

const FolderLister::FolderEntry* FolderLister::known(std::string_view path) {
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

std::optional<std::uint32_t> FolderLister::listedAttributes(std::string_view path) {
  const FolderEntry* entry = known(path);
  if (entry == nullptr) return std::nullopt;
  return attributeWord(entry->kind);
}

std::optional<std::pair<int, const char*>> FolderLister::openEntry(std::string_view path) {
  if (dir_ == nullptr && !reused_) return std::nullopt;  // no folder listing
  const FolderEntry* entry = known(path);
  if (entry == nullptr) return std::nullopt;
  const int fd = folderFd();
  if (fd < 0) return std::nullopt;
  return std::make_pair(fd, listing_->cName(*entry));
}

int FolderLister::folderFd() {
  if (dir_ != nullptr) return ::dirfd(dir_);
  if (folder_fd_ < 0) {
    folder_fd_ = sys(
        [&] { return ::open(prefix_.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC); });
  }
  return folder_fd_;
}

ListingCacheUse FolderLister::use() const {
  ListingCacheUse use;
  for (const FolderListing& listing : kept_) use.folders.push_back(listing.folder);
  use.names = kept_names_;
  use.bytes = kept_bytes_;
  return use;
}

}  // namespace rindova
