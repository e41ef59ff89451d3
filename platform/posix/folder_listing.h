#pragma once

// One folder's listing as read from the file system: its listable entries
// (and symbolic links) in the order getdents64 yields them, and the stamp
// that tells whether the folder changed since.  Internal to platform/posix:
// the folder lister reads listings on the user-interface thread, the read
// ahead on its workers, by the same rules.

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rindova {

// A folder changed this short a time before it was read is not trusted to
// show a later change by its times.
inline constexpr std::chrono::milliseconds kListingSettleTime{50};

}  // namespace rindova

namespace rindova::posix_detail {

bool isDotName(std::string_view name);

enum class EntryKind : std::uint8_t { kUnlisted, kFolder, kFile };

// Listable kind of the entry `name` of the folder open as dir_fd, told by its
// d_type where the file system gives it.  *link is set for a symbolic link,
// whose kind is that of the file it leads to and may change while the folder
// does not.
EntryKind classify(int dir_fd, const char* name, unsigned char d_type, bool* link);

bool listable(EntryKind kind, bool include_folders);

// What a folder's stat must still show for a listing read earlier to hold.
struct FolderStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
};

FolderStamp stampOf(const struct stat& st);
bool operator==(const FolderStamp& a, const FolderStamp& b);

// The realtime clock in nanoseconds, as folder times are kept, as of the
// last clock tick: cheap, and behind the true time by at most a tick, which
// only makes a read stamped with it look earlier than it was.
std::int64_t now();

// True when a change to the folder after `read_at` must give it other times:
// its times lie far enough before the read (kListingSettleTime, or two
// seconds for times in whole seconds) that no clock tick can hide a later
// change.
bool settledBefore(const struct stat& st, std::int64_t read_at);

// Whether the file systems of the devices seen change a folder's times with
// every entry added, removed or renamed in it; one fstatfs per device.
// Elsewhere (/proc, network and user-space file systems) the times do not
// tell.  Lives for one walk: a device number may name another file system
// later.
class FileSystemTimes {
 public:
  bool followEntries(dev_t device, int fd);
  void forget() { known_.clear(); }

 private:
  std::unordered_map<dev_t, bool> known_;
};

// The slots of a name index for that many entries.
inline std::size_t slotCountFor(std::size_t entries) {
  return std::bit_ceil(std::max<std::size_t>(16, entries * 2));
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
  // Read whole, its times settled before the read, on a file system whose
  // times follow its entries: a stat showing the same stamp later proves the
  // listing still holds.
  bool trusted = false;
  // Open-addressed index of the names of entries [0, indexed): entry + 1 per
  // slot, 0 for a free slot.  Built when a name other than the latest given
  // out is asked about.
  std::vector<std::uint32_t> name_slots;
  std::size_t indexed = 0;
  std::size_t counted_bytes = 0;    // while kept
  std::size_t subfolder_count = 0;  // real subfolders, not "." and ".."

  std::string_view name(const FolderEntry& entry) const {
    return std::string_view(names.data() + entry.offset, entry.length);
  }
  const char* cName(const FolderEntry& entry) const { return names.data() + entry.offset; }

  // name is followed by a NUL (a directory entry's name, a std::string).
  void add(std::string_view name, EntryKind kind, bool link);
  // The bytes the listing holds once kept, its index counted as built
  // (asked after every entry read).
  std::size_t bytes() const {
    return sizeof(FolderListing) + 64 + folder.capacity() + names.capacity() +
           entries.capacity() * sizeof(FolderEntry) +
           slotCountFor(entries.size()) * sizeof(std::uint32_t);
  }
  void clear();
  // The entry among [0, below) named `name`.
  std::optional<std::size_t> find(std::string_view name, std::size_t below);
  // The paths (folder + name + separator) of the real subfolders, in order.
  std::vector<std::string> subfolders() const;

 private:
  std::size_t hash(std::string_view name) const;
};

// Reads a folder open as a descriptor (not owned) with getdents64, one
// listable entry (or symbolic link) at a time.
class FolderReader {
 public:
  FolderReader();
  void start(int fd);
  void stop() { fd_ = -1; }
  bool reading() const { return fd_ >= 0; }
  // Adds the next entry to listing; false at the end of the folder or on a
  // read error, which ends the listing as the end would.
  bool readEntry(FolderListing& listing);

 private:
  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
};

}  // namespace rindova::posix_detail
