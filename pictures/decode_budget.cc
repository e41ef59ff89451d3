#include "pictures/decode_budget.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "pictures/picture_limits.h"

namespace rindova::qt {

namespace {

struct Budget {
  std::mutex mutex;
  std::condition_variable freed;
  std::int64_t free_bytes = kDecodeBudgetBytes;
};

Budget& budget() {
  static Budget instance;
  return instance;
}

}  // namespace

DecodeShare::DecodeShare(std::int64_t bytes, Deadline deadline) {
  bytes_ = std::max<std::int64_t>(bytes, 0);
  if (bytes_ > kDecodeBudgetBytes) return;
  Budget& b = budget();
  std::unique_lock lock(b.mutex);
  granted_ = b.freed.wait_until(lock, deadline, [&] { return b.free_bytes >= bytes_; });
  if (granted_) b.free_bytes -= bytes_;
}

DecodeShare::~DecodeShare() {
  if (!granted_) return;
  Budget& b = budget();
  {
    std::lock_guard lock(b.mutex);
    b.free_bytes += bytes_;
  }
  b.freed.notify_all();
}

std::int64_t DecodeShare::freeBytes() {
  Budget& b = budget();
  std::lock_guard lock(b.mutex);
  return b.free_bytes;
}

}  // namespace rindova::qt
