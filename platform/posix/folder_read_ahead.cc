#include "platform/posix/folder_read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "platform/posix/posix_calls.h"

namespace rindova {

using posix_detail::FileSystemTimes;
using posix_detail::FolderListing;
using posix_detail::FolderReader;
using posix_detail::sys;

FolderReadAhead::FolderReadAhead(ReadAheadBound bound) : bound_(bound) {}

FolderReadAhead::~FolderReadAhead() { stop(); }

void FolderReadAhead::ask(const std::vector<std::string>& folders) {
  if (bound_.threads <= 0 || folders.empty()) return;
  {
    const std::lock_guard lock(mutex_);
    queueFront(folders);
  }
  work_ready_.notify_all();
  if (workers_.empty()) stopping_ = false;
  while (workers_.size() < static_cast<std::size_t>(bound_.threads)) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // no thread to be had: the walk reads what the others do not
    }
  }
}

void FolderReadAhead::queueFront(const std::vector<std::string>& folders) {
  // Each before what was first so far, in their own order.
  auto front = queue_.begin();
  for (const std::string& folder : folders) {
    auto [it, added] = items_.try_emplace(folder);
    Item& item = it->second;
    if (!added) {
      if (item.state != State::kQueued) continue;
      if (item.place == front) ++front;
      queue_.erase(item.place);
    }
    item.place = queue_.insert(front, &it->first);
  }
  // The folders the walk will reach last make room.
  while (queue_.size() > bound_.queued) dropLocked(items_.find(*queue_.back()));
}

void FolderReadAhead::dropLocked(std::unordered_map<std::string, Item>::iterator it) {
  Item& item = it->second;
  if (item.state == State::kQueued) queue_.erase(item.place);
  if (item.state == State::kReady) {
    ready_ -= 1;
    ready_bytes_ -= item.listing.counted_bytes;
  }
  items_.erase(it);
}

std::optional<FolderListing> FolderReadAhead::take(const std::string& folder) {
  std::unique_lock lock(mutex_);
  auto it = items_.find(folder);
  if (it == items_.end()) return std::nullopt;
  while (it->second.state == State::kReading) {
    read_done_.wait(lock);
    it = items_.find(folder);
    if (it == items_.end()) return std::nullopt;
  }
  std::optional<FolderListing> listing;
  if (it->second.state == State::kReady) listing = std::move(it->second.listing);
  dropLocked(it);
  lock.unlock();
  work_ready_.notify_all();
  return listing;
}

void FolderReadAhead::forget(const std::string& folder) {
  {
    const std::lock_guard lock(mutex_);
    // Only a full read ahead is worth the search: it would read no further.
    if (!full() && queue_.size() < bound_.queued) return;
    for (auto it = items_.begin(); it != items_.end();) {
      const auto here = it++;
      if (here->second.state != State::kReading && here->first.starts_with(folder)) {
        dropLocked(here);
      }
    }
  }
  work_ready_.notify_all();
}

bool FolderReadAhead::full() const {
  return ready_ >= bound_.listings || ready_bytes_ >= bound_.bytes;
}

void FolderReadAhead::cancel() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  const std::lock_guard lock(mutex_);
  while (!queue_.empty()) dropLocked(items_.find(*queue_.front()));
}

void FolderReadAhead::stop() {
  cancel();
  const std::lock_guard lock(mutex_);
  items_.clear();
  ready_ = 0;
  ready_bytes_ = 0;
  folders_read_ = 0;
}

ReadAheadUse FolderReadAhead::use() const {
  const std::lock_guard lock(mutex_);
  return {static_cast<int>(workers_.size()), queue_.size(), ready_, ready_bytes_, folders_read_};
}

void FolderReadAhead::work() {
  FolderReader reader;
  FileSystemTimes times;
  std::unique_lock lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [&] { return stopping_ || (!queue_.empty() && !full()); });
    if (stopping_) return;
    const std::string folder = *queue_.front();
    Item& item = items_.find(folder)->second;
    queue_.pop_front();
    item.state = State::kReading;
    lock.unlock();
    FolderListing listing = read(folder, reader, times);
    lock.lock();
    folders_read_ += 1;
    // Only take() and stop() end a read's item, and both wait for it.
    auto it = items_.find(folder);
    it->second.state = State::kReady;
    if (listing.trusted && !stopping_) {
      queueFront(listing.subfolders());
      it = items_.find(folder);
    }
    listing.counted_bytes = listing.bytes();
    ready_ += 1;
    ready_bytes_ += listing.counted_bytes;
    it->second.listing = std::move(listing);
    read_done_.notify_all();
    work_ready_.notify_all();
  }
}

// The listing of folder, read as the walk reads it but by its whole path:
// the walk checks it against its own stat before taking it.
FolderListing FolderReadAhead::read(const std::string& folder, FolderReader& reader,
                                    FileSystemTimes& times) const {
  FolderListing listing;
  listing.folder = folder;
  const std::int64_t read_at = posix_detail::now();
  const int fd = sys([&] {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  });
  if (fd < 0) return listing;
  struct stat st;
  if (sys([&] { return ::fstat(fd, &st); }) == 0) {
    bool whole = false;
    reader.start(fd);
    while (!stopping_) {
      if (!reader.readEntry(listing)) {
        whole = true;
        break;
      }
      if (listing.entries.size() > bound_.folder_names || listing.bytes() > bound_.folder_bytes) {
        break;
      }
    }
    reader.stop();
    listing.stamp = posix_detail::stampOf(st);
    listing.trusted =
        whole && posix_detail::settledBefore(st, read_at) && times.followEntries(st.st_dev, fd);
  }
  ::close(fd);
  return listing;
}

}  // namespace rindova
