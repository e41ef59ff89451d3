#include "platform/posix/folder_read_ahead.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "platform/posix/posix_calls.h"

namespace rindova {
namespace {

// Takes that found the workers behind before one more worker starts: a few
// at the start of a walk are no sign of a slow disk.
constexpr int kBehindPerWorker = 16;

}  // namespace

using posix_detail::FileSystemTimes;
using posix_detail::FolderListing;
using posix_detail::FolderReader;
using posix_detail::sys;

FolderReadAhead::FolderReadAhead(ReadAheadBound bound) : bound_(bound) {}

FolderReadAhead::~FolderReadAhead() { stop(); }

void FolderReadAhead::ask(const std::vector<std::string>& folders) {
  if (bound_.threads <= 0 || folders.empty()) return;
  std::size_t wake = 0;
  {
    const std::lock_guard lock(mutex_);
    wake = std::min(queueAt(queue_.begin(), folders), idle_);
    if (paused_) wake = 0;  // they would find no room
  }
  for (; wake > 0; --wake) work_ready_.notify_one();
  startWorkers(
      static_cast<std::size_t>(std::max(1, std::min(bound_.first_threads, bound_.threads))));
}

void FolderReadAhead::startWorkers(std::size_t count) {
  count = std::min(count, static_cast<std::size_t>(std::max(0, bound_.threads)));
  if (workers_.empty()) stopping_ = false;
  while (workers_.size() < count) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // no thread to be had: the walk reads what the others do not
    }
  }
}

std::size_t FolderReadAhead::queueAt(std::list<const std::string*>::iterator at,
                                     const std::vector<std::string>& folders) {
  // Each before `at`, in their own order.
  std::size_t added = 0;
  for (const std::string& folder : folders) {
    auto [it, inserted] = items_.try_emplace(folder);
    Item& item = it->second;
    if (!inserted) {
      if (item.state != State::kQueued) continue;
      if (item.place == at) ++at;
      queue_.erase(item.place);
      --queued_;
    } else {
      ++added;
    }
    item.place = queue_.insert(at, &it->first);
    ++queued_;
  }
  // The folders the walk will reach last make room.
  for (auto last = queue_.end(); queued_ > bound_.queued && last != queue_.begin();) {
    --last;
    if (*last == nullptr) continue;
    const auto drop = items_.find(**last);
    last = std::next(last);
    dropLocked(drop);
  }
  return added;
}

void FolderReadAhead::dropLocked(std::map<std::string, Item>::iterator it) {
  Item& item = it->second;
  if (item.state == State::kQueued) {
    queue_.erase(item.place);
    --queued_;
  }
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
  // The workers are behind the walk (and not for want of room).
  const bool behind = it->second.state != State::kReady && !paused_;
  while (it->second.state == State::kReading) {
    taker_waits_ = true;
    read_done_.wait(lock);
    taker_waits_ = false;
    it = items_.find(folder);
    if (it == items_.end()) return std::nullopt;
  }
  std::optional<FolderListing> listing;
  if (it->second.state == State::kReady) listing = std::move(it->second.listing);
  dropLocked(it);
  const bool resume = resumeLocked();
  lock.unlock();
  if (resume) work_ready_.notify_all();
  if (behind && ++behind_ >= kBehindPerWorker && !stopping_) {
    behind_ = 0;
    startWorkers(workers_.size() + 1);
  }
  return listing;
}

void FolderReadAhead::forget(const std::string& folder) {
  // Only a full read ahead needs the room: otherwise a listing the walk
  // will not take costs nothing but its bytes within the bound.
  if (!paused_) return;
  bool resume = false;
  {
    const std::lock_guard lock(mutex_);
    auto it = items_.lower_bound(folder);
    while (it != items_.end() && it->first.starts_with(folder)) {
      const auto here = it++;
      if (here->second.state != State::kReading) dropLocked(here);
    }
    resume = resumeLocked();
  }
  if (resume) work_ready_.notify_all();
}

bool FolderReadAhead::resumeLocked() {
  if (!paused_ || ready_ > bound_.listings * 3 / 4 || ready_bytes_ > bound_.bytes * 3 / 4) {
    return false;
  }
  paused_ = false;
  return true;
}

bool FolderReadAhead::full() {
  if (ready_ >= bound_.listings || ready_bytes_ >= bound_.bytes) paused_ = true;
  return paused_;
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
  // The workers have ended: what is left in the queue is queued, not read.
  for (const std::string* folder : queue_) {
    if (folder != nullptr) items_.erase(*folder);
  }
  queue_.clear();
  queued_ = 0;
}

void FolderReadAhead::stop() {
  cancel();
  const std::lock_guard lock(mutex_);
  items_.clear();
  ready_ = 0;
  ready_bytes_ = 0;
  folders_read_ = 0;
  paused_ = false;
  behind_ = 0;
}

ReadAheadUse FolderReadAhead::use() const {
  const std::lock_guard lock(mutex_);
  return {static_cast<int>(workers_.size()), queued_, ready_, ready_bytes_, folders_read_};
}

void FolderReadAhead::work() {
  ::pthread_setname_np(::pthread_self(), "folder-ahead");
  FolderReader reader;
  FileSystemTimes times;
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    work_ready_.wait(lock, [&] { return stopping_ || (queued_ > 0 && !full()); });
    --idle_;
    if (stopping_) return;
    // The first queued folder; the place it held stays, for its subfolders.
    auto next = queue_.begin();
    while (*next == nullptr) ++next;
    const std::string folder = **next;
    *next = nullptr;
    --queued_;
    Item& item = items_.find(folder)->second;
    item.state = State::kReading;
    lock.unlock();
    FolderListing listing = read(folder, reader, times);
    std::vector<std::string> subfolders;
    if (listing.trusted) subfolders = listing.subfolders();
    lock.lock();
    folders_read_ += 1;
    // Only take() and stop() end a read's item, and both wait for it.
    auto it = items_.find(folder);
    it->second.state = State::kReady;
    std::size_t wake = 0;
    if (!subfolders.empty() && !stopping_) {
      // Where the folder stood in the walk's order; this worker goes on with
      // the first of them.
      const std::size_t added = queueAt(it->second.place, subfolders);
      wake = added > 0 && !paused_ ? std::min(added - 1, idle_) : 0;
    }
    queue_.erase(it->second.place);
    listing.counted_bytes = listing.bytes();
    ready_ += 1;
    ready_bytes_ += listing.counted_bytes;
    it->second.listing = std::move(listing);
    if (taker_waits_) read_done_.notify_all();
    for (; wake > 0; --wake) work_ready_.notify_one();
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
