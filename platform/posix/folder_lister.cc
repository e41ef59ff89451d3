#include "platform/posix/folder_lister.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/file_services.h"
#include "platform/posix/posix_calls.h"

namespace rindova {

using posix_detail::EntryKind;
using posix_detail::isDotName;
using posix_detail::listable;
using posix_detail::stampOf;
using posix_detail::sys;

namespace {

constexpr int kFolderOpenFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

std::uint32_t attributeWord(EntryKind kind) {
  return kind == EntryKind::kFolder ? kFolderAttribute : 0;
}

// How often this thread has slept (given up the processor to wait).
long voluntarySwitches() {
  struct rusage usage {};
  ::getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

// The last name of a folder path ending in the separator.
std::string_view lastName(std::string_view folder) {
  folder.remove_suffix(1);
  const std::size_t slash = folder.rfind(kSeparator);
  return slash == std::string_view::npos ? folder : folder.substr(slash + 1);
}

}  // namespace

FolderLister::FolderLister(ListingCacheBound bound, ReadAheadBound read_ahead)
    : bound_(bound),
      fresh_(std::make_unique<FolderListing>()),
      slow_sign_(read_ahead.slow_read),
      read_ahead_(read_ahead) {}

FolderLister::~FolderLister() { endWalk(); }

void FolderLister::closeListing() {
  reader_.stop();
  listing_ = nullptr;
  folder_listing_ = false;
  reused_ = false;
  cursor_ = 0;
  latest_ = kNoEntry;
  fresh_->clear();
  prefix_.clear();
}

std::string FolderLister::first(std::string_view pattern, bool include_folders) {
  closeListing();
  state_ = State::kExhausted;
  include_folders_ = include_folders;
  if (pattern.empty() || pattern.find('\0') != std::string_view::npos) return "";

  if (pattern.back() == kSeparator) {
    // The folder's path is kept in prefix_, whose buffer serves every folder.
    prefix_.assign(pattern);
    if (!listFolder(prefix_)) {
      prefix_.clear();
      return "";
    }
    state_ = State::kFolder;
    return std::string(nextFolderEntry());
  }

  // One named entry: its name is the last part of the path.
  const std::string path(pattern);
  releaseTrail();
  const std::size_t slash = path.rfind(kSeparator);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat st;
  if (sys([&] { return ::lstat(path.c_str(), &st); }) != 0) return "";
  EntryKind kind = EntryKind::kUnlisted;
  if (S_ISDIR(st.st_mode)) {
    kind = EntryKind::kFolder;
  } else if (S_ISREG(st.st_mode)) {
    kind = EntryKind::kFile;
  } else if (S_ISLNK(st.st_mode) && sys([&] { return ::stat(path.c_str(), &st); }) == 0 &&
             S_ISREG(st.st_mode)) {
    kind = EntryKind::kFile;
  }
  const bool visible = isDotName(name) || (!name.empty() && name.front() != '.');
  if (!visible || !listable(kind, include_folders)) return "";
  prefix_ = path.substr(0, path.size() - name.size());
  fresh_->add(name, kind, false);
  listing_ = fresh_.get();
  cursor_ = 1;
  latest_ = 0;
  state_ = State::kSingle;
  return name;
}

// Makes folder the top of the trail and its listing the one in progress;
// false when it cannot be listed (it lists as empty).
bool FolderLister::listFolder(const std::string& folder) {
  // The trail keeps the folders that hold this one, and this one itself
  // when it is listed again.
  while (!trail_.empty() && !folder.starts_with(trail_.back().path)) popTrail();
  const bool relist = !trail_.empty() && trail_.back().path == folder;
  std::optional<std::size_t> parent;
  if (relist) {
    if (trail_.size() >= 2) parent = trail_.size() - 2;
  } else if (!trail_.empty()) {
    const std::string_view rest = std::string_view(folder).substr(trail_.back().path.size());
    if (rest.size() >= 2 && rest.find(kSeparator) == rest.size() - 1 &&
        !isDotName(rest.substr(0, rest.size() - 1))) {
      parent = trail_.size() - 1;
    } else {
      releaseTrail();
    }
  }

  Place place{AT_FDCWD, folder.c_str(), false};
  if (parent) {
    const int at = trailFd(*parent);
    if (at < 0) {
      if (relist) popTrail();
      return false;
    }
    place_name_.assign(lastName(folder));
    place = {at, place_name_.c_str(), true};
  }

  struct stat st;
  std::optional<bool> is_folder;
  const auto stated = [&] {
    if (!is_folder) {
      const int flags = place.no_follow ? AT_SYMLINK_NOFOLLOW : 0;
      is_folder = sys([&] { return ::fstatat(place.at, place.name, &st, flags); }) == 0 &&
                  S_ISDIR(st.st_mode);
    }
    return *is_folder;
  };
  // A listing read ahead had its subfolders queued by the worker that read it.
  const auto take = [&](FolderListing* listing, bool ask) {
    listing_ = listing;
    folder_listing_ = true;
    reused_ = true;
    setTrailTop(folder, &st, -1, relist);
    if (!relist && ask) askReadAhead();
  };

  // In a walk that began with nothing kept, a folder entered for the first
  // time cannot be kept yet: the look-up is left out.
  const bool maybe_kept = !walking_ || relist || kept_before_walk_;
  if (const auto found = maybe_kept ? by_folder_.find(folder) : by_folder_.end();
      found != by_folder_.end()) {
    const Kept::iterator it = found->second;
    if (stated() && stampOf(st) == it->stamp) {
      kept_.splice(kept_.begin(), kept_, it);
      take(&kept_.front(), true);
      return true;
    }
    drop(it);
  }
  if (walking_ && ahead_) {
    if (auto ahead = read_ahead_.take(folder)) {
      if (ahead->trusted && stated() && stampOf(st) == ahead->stamp) {
        *fresh_ = std::move(*ahead);
        listing_ = fresh_.get();
        if (worthKeeping()) keep(fresh_->stamp);
        take(listing_, false);
        return true;
      }
    }
  }
  if (is_folder && !*is_folder) {
    // Gone, or no longer a folder: it would not open.
    if (relist) popTrail();
    return false;
  }
  return readFresh(folder, place, relist);
}

// Opens folder at place and reads it up to the bound; keeps the listing when
// the folder was read whole within it and its times will tell a change.
// The folder's stat comes after the read: a change while it was read shows
// in its times, so such a listing is neither trusted nor kept.  A walk needs
// that stat only for a folder that holds subfolders (to keep or trust its
// listing, and to know what it opens them in); most folders of a tree hold
// none and cost no stat at all.
bool FolderLister::readFresh(const std::string& folder, const Place& place, bool relist) {
  const std::int64_t read_at = posix_detail::now();
  const bool timed = walking_ && !ahead_;
  const long sleeps_before = timed && slow_sign_.watching() ? voluntarySwitches() : -1;
  const auto started =
      timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
  const int flags = kFolderOpenFlags | (place.no_follow ? O_NOFOLLOW : 0);
  const int fd = sys([&] { return ::openat(place.at, place.name, flags); });
  if (fd < 0) {
    if (relist) popTrail();
    return false;
  }
  setTrailTop(folder, nullptr, fd, relist);
  fresh_->folder = folder;
  listing_ = fresh_.get();
  folder_listing_ = true;
  reader_.start(fd);
  bool whole = false;
  for (bool first = true;; first = false) {
    const bool more = readEntry();
    if (first && timed) noteReadTime(std::chrono::steady_clock::now() - started, sleeps_before);
    if (!more) {
      whole = true;
      break;
    }
    if (fresh_->entries.size() > bound_.names || fresh_->bytes() > bound_.bytes) break;
  }
  if (walking_ && whole && fresh_->subfolder_count == 0) return true;
  struct stat st;
  if (!identify(trail_.back(), &st)) return true;
  if (whole && posix_detail::settledBefore(st, read_at) && times_.followEntries(st.st_dev, fd)) {
    fresh_->trusted = true;
    if (worthKeeping()) keep(stampOf(st));
  }
  if (!relist) askReadAhead();
  return true;
}

// Learns what the open trail folder is from its descriptor; false when it
// cannot be told.
bool FolderLister::identify(TrailFolder& folder, struct stat* st) {
  if (folder.fd < 0 || sys([&] { return ::fstat(folder.fd, st); }) != 0) return false;
  folder.device = st->st_dev;
  folder.inode = st->st_ino;
  folder.identified = true;
  return true;
}

// The subfolders of the folder just entered, in listing order, which is the
// order both walks enter them in.
void FolderLister::askReadAhead() {
  if (!asking_ || !ahead_ || !listing_->trusted) return;
  std::vector<std::string> folders = listing_->subfolders();
  std::erase_if(folders, [&](const std::string& path) { return by_folder_.contains(path); });
  read_ahead_.ask(folders);
}

// st: what the folder is, or nullptr when it is yet to be told (identify()).
void FolderLister::setTrailTop(const std::string& folder, const struct stat* st, int fd,
                               bool relist) {
  if (!relist) {
    TrailFolder& pushed = trail_.emplace_back();
    // The path buffer of a folder popped before serves again.
    if (!spare_paths_.empty()) {
      pushed.path = std::move(spare_paths_.back());
      spare_paths_.pop_back();
    }
    pushed.path.assign(folder);
    pushed.name.assign(lastName(folder));
  }
  TrailFolder& top = trail_.back();
  if (relist && fd < 0 && st != nullptr && top.identified && top.device == st->st_dev &&
      top.inode == st->st_ino)
    return;
  if (top.fd >= 0) {
    ::close(top.fd);
    --trail_open_;
  }
  top.identified = st != nullptr;
  if (st != nullptr) {
    top.device = st->st_dev;
    top.inode = st->st_ino;
  }
  top.fd = fd;
  if (fd >= 0) ++trail_open_;
  limitOpenTrail();
}

// The descriptor of the trail's folder `index`, opened again when it was
// closed, relative to its parent when that is open and by its path
// otherwise: either way it must still be the folder that was listed.
int FolderLister::trailFd(std::size_t index) {
  TrailFolder& folder = trail_[index];
  if (folder.fd >= 0) return folder.fd;
  if (!folder.identified) return -1;
  int at = AT_FDCWD;
  const char* name = folder.path.c_str();
  int flags = kFolderOpenFlags;
  if (index > 0 && trail_[index - 1].fd >= 0) {
    at = trail_[index - 1].fd;
    name = folder.name.c_str();
    flags |= O_NOFOLLOW;
  }
  const int fd = sys([&] { return ::openat(at, name, flags); });
  if (fd < 0) return -1;
  struct stat st;
  if (sys([&] { return ::fstat(fd, &st); }) != 0 || st.st_dev != folder.device ||
      st.st_ino != folder.inode) {
    ::close(fd);
    return -1;
  }
  folder.fd = fd;
  ++trail_open_;
  limitOpenTrail();
  return fd;
}

// Closes the shallowest open folders of the trail beyond the bound; the
// deepest two (the folder listed and its parent) stay.
void FolderLister::limitOpenTrail() {
  for (std::size_t i = 0; trail_open_ > kTrailDescriptors && i + 2 < trail_.size(); ++i) {
    if (trail_[i].fd < 0) continue;
    // Told before it is closed, so that it can be opened again.
    struct stat st;
    if (!trail_[i].identified) identify(trail_[i], &st);
    ::close(trail_[i].fd);
    trail_[i].fd = -1;
    --trail_open_;
  }
}

void FolderLister::popTrail() {
  TrailFolder& top = trail_.back();
  if (top.fd >= 0) {
    // A walk leaves every folder it listed: those close together.
    if (walking_)
      closing_.close(top.fd);
    else
      ::close(top.fd);
    --trail_open_;
  }
  if (walking_) read_ahead_.forget(top.path);
  spare_paths_.push_back(std::move(top.path));
  trail_.pop_back();
}

void FolderLister::releaseTrail() {
  while (!trail_.empty()) popTrail();
}

// Within the bound; and in a walk only a folder with subfolders, which the
// nested walk lists again after each of them: no walk lists a folder
// without subfolders twice, and a kept listing costs the walk its upkeep.
bool FolderLister::worthKeeping() const {
  return fresh_->entries.size() <= bound_.names && fresh_->bytes() <= bound_.bytes &&
         (!walking_ || fresh_->subfolder_count > 0);
}

// Opening a folder and reading its first entries (one getdents64) takes a
// few µs from a page cache and a device's latency from storage.
void FolderLister::noteReadTime(std::chrono::steady_clock::duration taken, long sleeps_before) {
  const bool slept = sleeps_before >= 0 && voluntarySwitches() > sleeps_before;
  ahead_ = slow_sign_.note(taken, slept);
}

void FolderLister::beginWalk() {
  walking_ = true;
  asking_ = true;
  kept_before_walk_ = !kept_.empty();
  ahead_ = read_ahead_.bound().slow_read.count() == 0;
  slow_sign_.forget();
  times_.forget();
}

void FolderLister::stopWalkAhead() {
  asking_ = false;
  read_ahead_.cancel();
}

void FolderLister::endWalk() {
  walking_ = false;
  asking_ = false;
  ahead_ = false;
  read_ahead_.stop();
  closeListing();
  state_ = State::kNone;
  releaseTrail();
  closing_.closeAll();
  times_.forget();
}

bool FolderLister::readEntry() { return reader_.reading() && reader_.readEntry(*listing_); }

void FolderLister::keep(const FolderStamp& stamp) {
  fresh_->stamp = stamp;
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

// A symbolic link in a listing read earlier leads where it leads now.
void FolderLister::reclassify(FolderEntry& entry) {
  bool link = false;
  entry.kind = posix_detail::classify(folderFd(), listing_->cName(entry), DT_LNK, &link);
}

FolderLister::FolderEntry* FolderLister::nextListed() {
  for (;;) {
    if (cursor_ == listing_->entries.size() && !readEntry()) {
      state_ = State::kExhausted;
      return nullptr;
    }
    FolderEntry& entry = listing_->entries[cursor_++];
    if (entry.link && reused_) reclassify(entry);
    if (listable(entry.kind, include_folders_)) {
      latest_ = cursor_ - 1;
      return &entry;
    }
  }
}

// A view into the listing, valid until the next first() or next().
std::string_view FolderLister::nextFolderEntry() {
  const FolderEntry* entry = nextListed();
  return entry == nullptr ? std::string_view() : listing_->name(*entry);
}

std::optional<std::string> FolderLister::next() {
  std::string name;
  if (!nextInto(name)) return std::nullopt;
  return name;
}

bool FolderLister::nextInto(std::string& name) {
  switch (state_) {
    case State::kFolder:
      name.assign(nextFolderEntry());
      return true;
    case State::kSingle:
      state_ = State::kExhausted;
      name.clear();
      return true;
    case State::kExhausted:
      state_ = State::kFailed;
      return false;
    case State::kNone:
    case State::kFailed:
      return false;
  }
  return false;
}

bool FolderLister::skipTo(std::string_view name) {
  if (state_ != State::kFolder) {
    for (;;) {
      const auto given = next();
      if (!given) return false;
      if (*given == name) return true;
    }
  }
  if (!reader_.reading()) {
    // The whole listing is at hand: its index finds the name.
    const auto found = listing_->find(name, listing_->entries.size());
    if (found && *found >= cursor_) {
      FolderEntry& entry = listing_->entries[*found];
      if (entry.link && reused_) reclassify(entry);
      if (listable(entry.kind, include_folders_)) {
        cursor_ = *found + 1;
        latest_ = *found;
        return true;
      }
    }
    cursor_ = listing_->entries.size();
  } else {
    while (const FolderEntry* entry = nextListed()) {
      if (listing_->name(*entry) == name) return true;
    }
  }
  state_ = State::kFailed;
  return false;
}

const FolderLister::FolderEntry* FolderLister::known(std::string_view path) {
  if (latest_ == kNoEntry || path.size() <= prefix_.size() ||
      path.compare(0, prefix_.size(), prefix_) != 0) {
    return nullptr;
  }
  const std::string_view name = path.substr(prefix_.size());
  // The walk asks about the name it was just given (a listed name holds no
  // separator).
  const FolderEntry& latest = listing_->entries[latest_];
  if (listing_->name(latest) == name) return &latest;
  if (name.find(kSeparator) != std::string_view::npos) return nullptr;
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
  if (!folder_listing_) return std::nullopt;
  const FolderEntry* entry = known(path);
  if (entry == nullptr) return std::nullopt;
  const int fd = folderFd();
  if (fd < 0) return std::nullopt;
  return std::make_pair(fd, listing_->cName(*entry));
}

int FolderLister::folderFd() {
  if (!folder_listing_ || trail_.empty()) return -1;
  return trailFd(trail_.size() - 1);
}

ListingCacheUse FolderLister::use() const {
  ListingCacheUse use;
  for (const FolderListing& listing : kept_) use.folders.push_back(listing.folder);
  use.names = kept_names_;
  use.bytes = kept_bytes_;
  return use;
}

}  // namespace rindova
