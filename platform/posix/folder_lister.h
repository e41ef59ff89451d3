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
// The trail of a walk:
//  * The folders from the first one listed down to the one listed last are
//    held as a trail, the deepest kTrailDescriptors open, and each with its
//    device and inode from the time it is needed: a folder that was listed
//    with subfolders, or one closed to keep the bound, is opened again only
//    when it is still the folder that was listed.  A folder listed right below the last one of
//    the trail is opened relative to it with O_NOFOLLOW | O_DIRECTORY, so a
//    subfolder swapped for a symbolic link after its parent was listed lists
//    as empty, like a vanished folder: the walk never leaves its tree.  Any
//    other folder (the first of a walk) is opened by its path, as named.
//    The folders a walk has left are closed in batches (descriptor_batch.h),
//    the last by endWalk().
//  * Between beginWalk() and endWalk() the subfolders of each folder entered
//    are read ahead on worker threads (folder_read_ahead.h), once the walk's
//    own reads have shown the storage slow (ReadAheadBound::slow_read); on a
//    page cache the walk reads every folder itself.  A listing read ahead is
//    taken only when a stat of the folder, relative to its parent on the
//    trail, shows the stamp it was read with, and the rules of the kept
//    listings below decide when a stamp can be trusted.  endWalk() stops the
//    read ahead and closes the trail.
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
//  * Kept are only folders that were complete within the bound (in a walk,
//    only those with subfolders, which the nested walk lists again), on file
//    systems that change a folder's times with its entries (ext2/3/4, XFS,
//    Btrfs, F2FS, ZFS, bcachefs, tmpfs, overlayfs), and not changed in the
//    kListingSettleTime before they were read (two seconds for times in whole
//    seconds): a change in the same clock tick as the read could leave the
//    times as they were.  A listing read ahead is kept by the same rules
//    once taken.  A folder larger than the bound is read as it is
//    listed and not kept.
//  * Keeping a listing drops the least recently used others until all fit
//    the bound again; the listing in progress is never dropped.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/posix/descriptor_batch.h"
#include "platform/posix/folder_listing.h"
#include "platform/posix/folder_read_ahead.h"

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

// The folders of the trail held open at most.
inline constexpr std::size_t kTrailDescriptors = 16;

class FolderLister {
 public:
  explicit FolderLister(ListingCacheBound bound = {}, ReadAheadBound read_ahead = kWalkReadAhead);
  ~FolderLister();
  FolderLister(const FolderLister&) = delete;
  FolderLister& operator=(const FolderLister&) = delete;

  // Start a new listing, abandoning the one in progress, and give its first
  // name; "" when there is none.
  std::string first(std::string_view pattern, bool include_folders);
  // The next name of the listing in progress; "" once it is exhausted, and
  // nullopt when called again after that or before any listing.
  std::optional<std::string> next();
  // next() into name's buffer; false where next() gives nullopt.
  bool nextInto(std::string& name);
  // Passes the names of the listing in progress up to and including the next
  // one equal to name; false (the listing failed, as next() does after "")
  // when none is.
  bool skipTo(std::string_view name);

  // A walk's bracket (FileServices): read ahead from beginWalk() until
  // stopWalkAhead() or endWalk(); listings read ahead are taken until
  // endWalk(), which also closes the trail.
  void beginWalk();
  void stopWalkAhead();
  void endWalk();

  // The attribute word of path when the listing in progress gave it out;
  // nullopt otherwise (the caller asks the file system).
  std::optional<std::uint32_t> listedAttributes(std::string_view path);
  // The folder being listed, open, and the name in it of path, when the
  // folder listing in progress gave path out; nullopt otherwise.  Both stay
  // valid until the next first() or next().
  std::optional<std::pair<int, const char*>> openEntry(std::string_view path);

  ListingCacheUse use() const;
  ReadAheadUse readAheadUse() const { return read_ahead_.use(); }

 private:
  using FolderEntry = posix_detail::FolderEntry;
  using FolderListing = posix_detail::FolderListing;
  using FolderStamp = posix_detail::FolderStamp;
  enum class State { kNone, kFolder, kSingle, kExhausted, kFailed };
  using Kept = std::list<FolderListing>;
  static constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

  // One folder of the trail: its path (ending in the separator), its name in
  // its parent, what it is (once identified), and its descriptor when open.
  // A folder that is not identified cannot be opened again once closed.
  struct TrailFolder {
    std::string path;
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
    bool identified = false;
    int fd = -1;
  };
  // Where a folder is opened or stat'ed: relative to `at`, not following a
  // final link when `no_follow`.
  struct Place {
    int at;
    const char* name;
    bool no_follow;
  };

  void closeListing();
  void releaseTrail();
  void popTrail();
  bool listFolder(const std::string& folder);
  bool readFresh(const std::string& folder, const Place& place, bool relist);
  void reclassify(FolderEntry& entry);
  void setTrailTop(const std::string& folder, const struct stat* st, int fd, bool relist);
  bool identify(TrailFolder& folder, struct stat* st);
  int trailFd(std::size_t index);
  void limitOpenTrail();
  bool readEntry();
  std::string_view nextFolderEntry();
  // The next entry the listing gives out; nullptr at its end.
  FolderEntry* nextListed();
  // The entry that path names when the listing in progress gave it out.
  const FolderEntry* known(std::string_view path);
  bool worthKeeping() const;
  void keep(const FolderStamp& stamp);
  void drop(Kept::iterator it);
  int folderFd();
  void askReadAhead();
  // One of the walk's own reads; sleeps_before: the thread's sleeps before
  // it when it was watched, -1 otherwise.
  void noteReadTime(std::chrono::steady_clock::duration taken, long sleeps_before);

  const ListingCacheBound bound_;
  State state_ = State::kNone;
  bool include_folders_ = false;
  std::string prefix_;                    // what precedes the listed names in their paths
  std::unique_ptr<FolderListing> fresh_;  // the listing being read
  FolderListing* listing_ = nullptr;      // *fresh_ or a kept one
  bool folder_listing_ = false;           // listing_ lists a folder (of the trail's top)
  bool reused_ = false;                   // read before: links are looked at again
  std::size_t cursor_ = 0;                // entries [0, cursor_) have been passed
  std::size_t latest_ = kNoEntry;         // the entry given out last
  posix_detail::FolderReader reader_;     // the trail's top as read, while it has more

  std::vector<TrailFolder> trail_;
  std::vector<std::string> spare_paths_;   // of folders popped from the trail
  posix_detail::DescriptorBatch closing_;  // folders a walk has left
  std::string place_name_;                 // the name a Place points to
  std::size_t trail_open_ = 0;
  bool walking_ = false;           // listings read ahead are taken
  bool asking_ = false;            // folders entered have their subfolders read ahead
  bool ahead_ = false;             // the read ahead of this walk has started
  bool kept_before_walk_ = false;  // listings were kept when the walk began
  SlowReadSign slow_sign_;
  posix_detail::FileSystemTimes times_;
  FolderReadAhead read_ahead_;

  Kept kept_;  // the most recently used first
  std::unordered_map<std::string_view, Kept::iterator> by_folder_;
  std::size_t kept_names_ = 0;
  std::size_t kept_bytes_ = 0;
};

}  // namespace rindova
