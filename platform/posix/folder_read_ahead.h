#pragma once

// FolderReadAhead: folder listings read on worker threads before the walk
// enters the folders, so that a walk on a cold disk does not wait for one
// folder at a time.  The walk itself stays on its own thread: it takes a
// listing read ahead only after a stat of the folder, relative to the parent
// it walks, shows the stamp the listing was read with (folder_lister.cc).
//
//  * ask() queues folders in the order the walk will enter them, before
//    everything queued earlier; a worker that has read a folder queues its
//    subfolders where that folder stood, so the queue keeps the walk's own
//    order however the reads end, and the workers run ahead of the walk.
//  * first_threads workers start with the first folders asked for, and one
//    more (up to the bound) each time the walk has found its folder not yet
//    read sixteen times (not counting while the bound holds them back).  The
//    program's bound (kWalkReadAhead) is asked only once reads have shown
//    slow storage, and starts every worker at once.
//  * Bounded: ReadAheadBound caps the threads, the listings read and not yet
//    taken (count and bytes), the folders queued, and the size of one
//    listing.  Each worker holds at most one folder open, while it reads it.
//  * cancel() drops what is queued, waits for the reads in flight (each
//    worker looks at the flag between two entries it reads) and joins the
//    workers: afterwards no thread and no descriptor of the read ahead
//    remains, and the listings read stay to be taken.  stop() also drops
//    those.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/folder_listing.h"

namespace rindova {

struct ReadAheadBound {
  int threads = 16;                      // at most; 0: no read ahead
  int first_threads = 2;                 // more start while the walk waits for them
  std::size_t listings = 1024;           // read and not yet taken
  std::size_t bytes = 8 * 1024 * 1024;   // of those listings
  std::size_t queued = 8192;             // folders waiting for a worker
  std::size_t folder_names = 64 * 1024;  // a larger folder is left to the walk
  std::size_t folder_bytes = 4 * 1024 * 1024;
  // The read ahead of a walk starts only once its own folder reads show
  // that the storage makes it wait (SlowReadSign); zero: from the walk's
  // first folder.
  std::chrono::microseconds slow_read{0};
};

// Tells from a walk's own folder reads (open and first entries) whether its
// storage makes it wait: a slow read (longer than slow_read) followed by two
// more in a row, each of which the thread slept in (a voluntary context
// switch within the read itself).  On a busy machine the scheduler also
// makes reads long, by giving the processor to another program, but that is
// an involuntary switch and no sign of slow storage; and a sleep elsewhere
// in the walk (a write of the result list waiting for the journal) says
// nothing of the reads.
class SlowReadSign {
 public:
  explicit SlowReadSign(std::chrono::microseconds slow_read) : slow_read_(slow_read) {}
  void forget() { streak_ = 0; }
  // Whether the next read is to be watched: the caller counts the thread's
  // sleeps around it (only after a slow read, so that a fast storage costs
  // nothing).
  bool watching() const { return streak_ > 0; }
  // One read, how long it took, and whether the thread slept within it
  // (known only for a watched read).  True once the sign shows.
  bool note(std::chrono::steady_clock::duration taken, bool slept) {
    if (taken <= slow_read_) {
      streak_ = 0;
      return false;
    }
    streak_ = streak_ > 0 && slept ? streak_ + 1 : 1;
    return streak_ > kSleptReads;
  }

 private:
  static constexpr int kSleptReads = 2;
  std::chrono::microseconds slow_read_;
  int streak_ = 0;  // the slow reads in a row, the later ones having slept
};

// The program's read ahead.  On a page cache a folder opens and gives its
// first entries in a few µs, and the walk reads every folder itself faster
// than it could take them from workers.  Storage that makes it wait (a
// cold disk, a network share) shows in three reads of a few hundred µs;
// then every worker starts at once, so that up to 64 folders are read side
// by side, still taken in the walk's order.
inline constexpr ReadAheadBound kWalkReadAhead{
    .threads = 64, .first_threads = 64, .slow_read = std::chrono::microseconds(100)};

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

  // Drops what is queued or read below folder (and folder itself): the walk
  // has left it.
  void forget(const std::string& folder);

  void cancel();
  void stop();
  ReadAheadUse use() const;
  const ReadAheadBound& bound() const { return bound_; }

 private:
  enum class State { kQueued, kReading, kReady };
  struct Item {
    State state = State::kQueued;
    // Its node in queue_ while queued, and while read (then empty), so that
    // its subfolders are queued where it stood.
    std::list<const std::string*>::iterator place;
    posix_detail::FolderListing listing;
  };

  void work();
  // Starts workers until there are `count` (within the bound).
  void startWorkers(std::size_t count);
  posix_detail::FolderListing read(const std::string& folder, posix_detail::FolderReader& reader,
                                   posix_detail::FileSystemTimes& times) const;
  // Whether the ready listings fill the bound; once they do, until
  // resumeLocked() finds a quarter of it taken.  mutex_ held.
  bool full();
  bool resumeLocked();
  // Puts folders in the queue before `at`, in order; mutex_ held.  The
  // number of folders newly queued.
  std::size_t queueAt(std::list<const std::string*>::iterator at,
                      const std::vector<std::string>& folders);
  void dropLocked(std::map<std::string, Item>::iterator it);

  const ReadAheadBound bound_;
  mutable std::mutex mutex_;
  std::condition_variable work_ready_;  // queued work, room, or stopping
  std::condition_variable read_done_;   // a read has ended
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> workers_;
  // Keys of items_ in the walk's order (nullptr: a folder being read).
  std::list<const std::string*> queue_;
  std::size_t queued_ = 0;             // the keys in queue_
  std::map<std::string, Item> items_;  // by path: a folder's subfolders follow it
  std::size_t idle_ = 0;               // workers waiting for work
  bool taker_waits_ = false;           // take() waits for a read
  // Full: the workers wait until a quarter is taken.  Read without mutex_
  // by forget(), which has nothing to do unless it is set.
  std::atomic<bool> paused_{false};
  std::size_t ready_ = 0;
  std::size_t ready_bytes_ = 0;
  std::size_t folders_read_ = 0;
  int behind_ = 0;  // takes that found the workers behind since one last started
};

}  // namespace rindova
