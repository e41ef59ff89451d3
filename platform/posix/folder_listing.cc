/*
 * Turns the raw records of an open folder into a packed FolderListing and supplies the checks that
 * say whether it can be relied on later. FolderReader::start takes a descriptor, then each
 * readEntry call passes records through classify until FolderListing::add stores one. stampOf,
 * settledBefore and FileSystemTimes::followEntries judge the folder's own stat, not its entries.
 * find indexes names only when asked, so it works on a listing that is still growing.
 */
#include "platform/posix/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/vfs.h>
#include <time.h>

#include <algorithm>
#include <bit>
#include <functional>

#include "platform/file_services.h"
#include "platform/posix/posix_calls.h"

namespace rindova::posix_detail {
namespace {

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// As much as glibc's readdir asks for at once.
constexpr std::size_t kReadBytes = 32 * 1024;

}  // namespace

bool isDotName(std::string_view name) { return name == "." || name == ".."; }

// A link to a folder, a dangling link, or a link met with a negative dir_fd comes back kUnlisted
// with *link set, which readEntry tells apart from an entry to drop.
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
      // Not following here lets S_ISLNK see the link itself; otherwise *link would stay false.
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

FolderStamp stampOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

bool operator==(const FolderStamp& a, const FolderStamp& b) {
  // The change time matters beside the modification time, which a program can set back.
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified == b.modified && a.changed == b.changed;
}

std::int64_t now() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
  return nanoseconds(t);
}

bool settledBefore(const struct stat& st, std::int64_t read_at) {
  // Zero fractions in both times are taken to mean whole-second times. Read at 10.000 s, a folder
  // changed at 9.960 s is unsettled (limit 9.950 s), and so is one stamped 8 s when times are
  // whole (limit 8 s, compared strictly).
  const bool whole_seconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
  const std::int64_t settle = whole_seconds ? std::int64_t{2'000'000'000}
                                            : std::chrono::nanoseconds(kListingSettleTime).count();
  return nanoseconds(st.st_mtim) < read_at - settle && nanoseconds(st.st_ctim) < read_at - settle;
}

bool FileSystemTimes::followEntries(dev_t device, int fd) {
  if (const auto known = known_.find(device); known != known_.end()) return known->second;
  struct statfs fs;
  // A failure is not remembered, so the next call for the device asks again.
  if (sys([&] { return ::fstatfs(fd, &fs); }) != 0) return false;
  bool follow = false;
  switch (static_cast<std::uint32_t>(fs.f_type)) {
    case 0xEF53u:      // ext2, ext3, ext4
    case 0x58465342u:  // XFS
    case 0x9123683Eu:  // Btrfs
    case 0xF2F52010u:  // F2FS
    case 0x2FC12FC1u:  // ZFS
    case 0xCA451A4Eu:  // bcachefs
    case 0x01021994u:  // tmpfs
    case 0x794C7630u:  // overlayfs
      follow = true;
      break;
    default:
      break;
  }
  known_.emplace(device, follow);
  return follow;
}

void FolderListing::add(std::string_view name, EntryKind kind, bool link) {
  // The offset is taken before the name is appended: after "." and ".." with their NULs, the next
  // name starts at 5.
  entries.push_back({names.size(), static_cast<std::uint8_t>(name.size()), kind, link});
  if (kind == EntryKind::kFolder && !link && !isDotName(name)) ++subfolder_count;
  names.append(name.data(), name.size() + 1);  // with its NUL
}

void FolderListing::clear() {
  folder.clear();
  names.clear();
  entries.clear();
  trusted = false;
  name_slots.clear();
  indexed = 0;
  counted_bytes = 0;
  subfolder_count = 0;
}

std::optional<std::size_t> FolderListing::find(std::string_view name, std::size_t below) {
  if (indexed < below) {
    // Keeps the table at most half full, so every probe meets a free slot. With 20 entries it has
    // 64 slots and serves up to below = 32; at 33 all names are placed anew, since the mask
    // changes.
    if (name_slots.size() < below * 2) {
      name_slots.assign(slotCountFor(entries.size()), 0);
      indexed = 0;
    }
    for (; indexed < below; ++indexed) {
      std::size_t slot = hash(this->name(entries[indexed]));
      while (name_slots[slot] != 0) slot = (slot + 1) & (name_slots.size() - 1);
      name_slots[slot] = static_cast<std::uint32_t>(indexed + 1);
    }
  }
  // hash() needs a non-empty table, and none exists if nothing was ever indexed.
  if (name_slots.empty()) return std::nullopt;
  for (std::size_t slot = hash(name); name_slots[slot] != 0;
       slot = (slot + 1) & (name_slots.size() - 1)) {
    const std::size_t entry = name_slots[slot] - 1;
    // An earlier call may have indexed entries past below; those are stepped over.
    if (entry < below && this->name(entries[entry]) == name) return entry;
  }
  return std::nullopt;
}

std::vector<std::string> FolderListing::subfolders() const {
  std::vector<std::string> paths;
  for (const FolderEntry& entry : entries) {
    if (entry.kind != EntryKind::kFolder || entry.link || isDotName(name(entry))) continue;
    std::string path;
    path.reserve(folder.size() + entry.length + 1);
    path.append(folder).append(name(entry)).push_back(kSeparator);
    paths.push_back(std::move(path));
  }
  return paths;
}

std::size_t FolderListing::hash(std::string_view name) const {
  // The mask works because slotCountFor gives a power of two.
  return std::hash<std::string_view>{}(name) & (name_slots.size() - 1);
}

FolderReader::FolderReader() : buffer_(std::make_unique<char[]>(kReadBytes)) {}

void FolderReader::start(int fd) {
  // Emptying the buffer range discards records left from the previous folder.
  fd_ = fd;
  at_ = 0;
  end_ = 0;
}

bool FolderReader::readEntry(FolderListing& listing) {
  while (fd_ >= 0) {
    if (at_ == end_) {
      const ssize_t n = sys([&] { return ::getdents64(fd_, buffer_.get(), kReadBytes); });
      if (n <= 0) break;
      at_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    const auto* entry = reinterpret_cast<const dirent64*>(buffer_.get() + at_);
    // Advanced before the skips below, so a dropped record is not read again.
    at_ += entry->d_reclen;
    const std::string_view name(entry->d_name);
    if (isDotName(name)) {
      listing.add(name, EntryKind::kFolder, false);
      return true;
    }
    if (name[0] == '.') continue;
    bool link = false;
    const EntryKind kind = classify(fd_, entry->d_name, entry->d_type, &link);
    // A link is kept even when unlisted, as its target can change without altering this folder.
    if (kind == EntryKind::kUnlisted && !link) continue;
    listing.add(name, kind, link);
    return true;
  }
  fd_ = -1;
  return false;
}

}  // namespace rindova::posix_detail
