#pragma once

// FolderReadAhead: folder listings read on worker threads before the walk
// enters the folders, so that a walk on a cold disk does not wait for one
// folder at a time.  The walk itself stays on its own thread: it takes a
// listing read ahead only after a stat of the folder, relative to the parent
// it walks, shows the stamp the listing was read with (folder_lister.cc).
//
//  * ask() queues folders in the order the walk will enter them, before
//    everything queued earlier; a worker that has read a folder queues its
//    subfolders the same way, so the workers run ahead of the walk in its
//    own order.
//  * Bounded: ReadAheadBound caps the threads, the listings read and not yet
//    taken (count and bytes), the folders queued, and the size of one
//    listing.  Each worker holds at most one folder open, while it reads it.
//  * cancel() drops what is queued, waits for the reads in flight (each
//    worker looks at the flag between two entries it reads) and joins the
//    workers: afterwards no thread and no descriptor of the read ahead
//    remains, and the listings read stay to be taken.  stop() also drops
//    those.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/posix/folder_listing.h"

namespace rindova {

struct ReadAheadBound {
  int threads = 8;                       // 0: no read ahead
  std::size_t listings = 1024;           // read and not yet taken
  std::size_t bytes = 8 * 1024 * 1024;   // of those listings
  std::size_t queued = 8192;             // folders waiting for a worker
  std::size_t folder_names = 64 * 1024;  // a larger folder is left to the walk
  std::size_t folder_bytes = 4 * 1024 * 1024;
};

// What the read ahead holds at one moment.
struct ReadAheadUse {
  int threads = 0;  // running
  std::size_t queued = 0;
  std::size_t ready = 0;         // read, not yet taken
  std::size_t bytes = 0;         // of the ready listings
  std::size_t folders_read = 0;  // since the last stop()
};

class FolderReadAhead {
 public:
  explicit FolderReadAhead(ReadAheadBound bound);
  ~FolderReadAhead();
  FolderReadAhead(const FolderReadAhead&) = delete;
  FolderReadAhead& operator=(const FolderReadAhead&) = delete;

  // Queues folders (paths ending in the separator) to be read in this
  // order, before what was queued earlier.  Starts the workers.
  void ask(const std::vector<std::string>& folders);

  // The listing of folder read ahead, waiting while a worker reads it;
  // nullopt when it was not asked for, is still queued (it leaves the
  // queue), or was dropped.  The listing is trusted only when it may be
  // checked against a later stamp.
  std::optional<posix_detail::FolderListing> take(const std::string& folder);

  // Drops what is queued or read below folder: the walk has left it.
  void forget(const std::string& folder);

  void cancel();
  void stop();
  ReadAheadUse use() const;

 private:
  enum class State { kQueued, kReading, kReady };
  struct Item {
    State state = State::kQueued;
    std::list<const std::string*>::iterator place;  // in queue_ while queued
    posix_detail::FolderListing listing;
  };

  void work();
  posix_detail::FolderListing read(const std::string& folder, posix_detail::FolderReader& reader,
                                   posix_detail::FileSystemTimes& times) const;
  bool full() const;
  // Puts folders at the front of the queue, in order; mutex_ held.
  void queueFront(const std::vector<std::string>& folders);
  void dropLocked(std::unordered_map<std::string, Item>::iterator it);

  const ReadAheadBound bound_;
  mutable std::mutex mutex_;
  std::condition_variable work_ready_;  // queued work, room, or stopping
  std::condition_variable read_done_;   // a read has ended
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> workers_;
  std::list<const std::string*> queue_;  // keys of items_; the next folder to read first
  std::unordered_map<std::string, Item> items_;
  std::size_t ready_ = 0;
  std::size_t ready_bytes_ = 0;
  std::size_t folders_read_ = 0;
};

}  // namespace rindova
