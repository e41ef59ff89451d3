#pragma once

// FolderLister: the one program-wide listing cursor of the POSIX file
// services (listFirst / listNext), over opendir/readdir, and the cache of
// recent folder listings behind it.
//
// Listing rules:
//  * A pattern ending in '/' lists the entries of that folder in the order
//    readdir yields them; a folder that cannot be opened lists as empty.  Any
//    other pattern lists the one entry it names, by its last part.
//  * Listed are "." and ".."; names not starting with '.' that are real
//    folders (not symbolic links; only with include_folders), regular files,
//    or symbolic links to regular files.  Never listed: other dot names,
//    FIFOs, sockets, devices, dangling links, links to folders.
//  * For a name the listing in progress has given out, listedAttributes()
//    answers from what the listing learnt (no system call), and openEntry()
//    hands out the folder open and the name in it, so that a stat of the
//    entry need not walk the whole path.
//
// The cache of unchanged folders:
//  * Folder listings are kept for reuse, the most recently used first, within
//    a ListingCacheBound on their names and bytes; the nested walk lists its
//    folder anew after each subfolder.  first() on a kept folder reuses its
//    listing when one stat of the folder shows the same device, inode, size
//    and change and modification times as when it was read, and reads it
//    again otherwise, so an added, removed or renamed entry is always seen,
//    and so is a folder replaced by another of the same name.  A reused
//    listing gives the same names in the same order as the read it came from;
//    a symbolic link in it is followed again when the listing reaches it, as a
//    fresh read would.
//  * Kept are only folders that were complete within the bound, on file
//    systems that change a folder's times with its entries (ext2/3/4, XFS,
//    Btrfs, F2FS, ZFS, bcachefs, tmpfs, overlayfs), and not changed in the
//    kListingSettleTime before they were read (two seconds for times in whole
//    seconds): a change in the same clock tick as the read could leave the
//    times as they were.  A folder larger than the bound is read as it is
//    listed and not kept.
//  * Keeping a listing drops the least recently used others until all fit
//    the bound again; the listing in progress is never dropped.

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rindova {

// How much the kept folder listings may hold together.  A listing counts its
// names, its bookkeeping and the index of its names.
struct ListingCacheBound {
  std::size_t names = 256 * 1024;
  std::size_t bytes = 32 * 1024 * 1024;
};

// What the kept folder listings hold: their folders (as listFirst was given
// them), the most recently used first, and their names and bytes together.
struct ListingCacheUse {
  std::vector<std::string> folders;
  std::size_t names = 0;
  std::size_t bytes = 0;
};

// A folder changed this short a time before it was read is not kept.
inline constexpr std::chrono::milliseconds kListingSettleTime{50};

class FolderLister {
 public:
  explicit FolderLister(ListingCacheBound bound = {});
  ~FolderLister();
  FolderLister(const FolderLister&) = delete;
  FolderLister& operator=(const FolderLister&) = delete;

  // Start a new listing, abandoning the one in progress, and give its first
  // name; "" when there is none.
  std::string first(std::string_view pattern, bool include_folders);
  // The next name of the listing in progress; "" once it is exhausted, and
  // nullopt when called again after that or before any listing.
  std::optional<std::string> next();

  // The attribute word of path when the listing in progress gave it out;
  // nullopt otherwise (the caller asks the file system).
  std::optional<std::uint32_t> listedAttributes(std::string_view path);
  // The folder being listed, open, and the name in it of path, when the
  // folder listing in progress gave path out; nullopt otherwise.  Both stay
  // valid until the next first() or next().
  std::optional<std::pair<int, const char*>> openEntry(std::string_view path);

  ListingCacheUse use() const;

 private:
  struct FolderEntry;
  struct FolderListing;
  enum class State { kNone, kFolder, kSingle, kExhausted, kFailed };
  using Kept = std::list<FolderListing>;
  static constexpr std::size_t kNoEntry = std::numeric_limits<std::size_t>::max();

  void close();
  bool reuse(const std::string& folder);
  bool readFresh(const std::string& folder);
  bool readEntry();
  std::string nextFolderEntry();
  // The entry that path names when the listing in progress gave it out.
  const FolderEntry* known(std::string_view path);
  void keep(const struct stat& st);
  void drop(Kept::iterator it);
  int folderFd();

  const ListingCacheBound bound_;
  State state_ = State::kNone;
  bool include_folders_ = false;
  std::string prefix_;                    // what precedes the listed names in their paths
  std::unique_ptr<FolderListing> fresh_;  // the listing being read
  FolderListing* listing_ = nullptr;      // *fresh_ or a kept one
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

}  // namespace rindova
