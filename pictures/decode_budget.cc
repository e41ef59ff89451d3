#include "pictures/decode_budget.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "pictures/memory_allowance.h"

namespace rindova::qt {

namespace {

struct Budget {
  const std::int64_t total_bytes = decodeBudgetFor(readMemoryReadings());
  std::mutex mutex;
  std::condition_variable_any freed;
  std::int64_t free_bytes = total_bytes;
};

Budget& budget() {
  static Budget instance;
  return instance;
}

// What the shares of this thread hold: a share nested in another (a
// metafile's bitmap inside the metafile's own) that needs more than the
// budget leaves beside them could never be granted, and is refused at once.
thread_local std::int64_t held_here = 0;

}  // namespace

DecodeShare::DecodeShare(std::int64_t bytes, Deadline deadline, const std::stop_token& stop) {
  bytes_ = std::max<std::int64_t>(bytes, 0);
  Budget& b = budget();
  if (bytes_ > b.total_bytes - held_here) return;
  std::unique_lock lock(b.mutex);
  auto free = [&] { return b.free_bytes >= bytes_; };
  granted_ = deadline == kNoDeadline ? b.freed.wait(lock, stop, free)
                                     : b.freed.wait_until(lock, stop, deadline, free);
  if (!granted_) return;
  b.free_bytes -= bytes_;
  held_here += bytes_;
}

DecodeShare::~DecodeShare() {
  if (!granted_) return;
  held_here -= bytes_;
  Budget& b = budget();
  {
    std::lock_guard lock(b.mutex);
    b.free_bytes += bytes_;
  }
  b.freed.notify_all();
}

std::int64_t DecodeShare::totalBytes() { return budget().total_bytes; }

std::int64_t DecodeShare::freeBytes() {
  Budget& b = budget();
  std::lock_guard lock(b.mutex);
  return b.free_bytes;
}

}  // namespace rindova::qt
