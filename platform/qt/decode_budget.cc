/*
 * Counts free MiB under a mutex: the constructor waits until its share fits and subtracts it, and
 * the destructor adds the same amount back.
 */
#include "platform/qt/decode_budget.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace rindova::qt {

namespace {

struct Budget {
  std::mutex mutex;
  std::condition_variable freed;
  int free_mib = kDecodeBudgetMiB;
};

Budget& budget() {
  static Budget instance;
  return instance;
}

}  // namespace

DecodeShare::DecodeShare(std::int64_t bytes) {
  const std::int64_t mib = std::max<std::int64_t>(bytes, 0) >> 20;
  mib_ = static_cast<int>(std::min<std::int64_t>(mib, kDecodeBudgetMiB));
  if (mib_ == 0) return;
  Budget& b = budget();
  std::unique_lock lock(b.mutex);
  b.freed.wait(lock, [&] { return b.free_mib >= mib_; });
  b.free_mib -= mib_;
}

DecodeShare::~DecodeShare() {
  if (mib_ == 0) return;
  Budget& b = budget();
  {
    std::lock_guard lock(b.mutex);
    b.free_mib += mib_;
  }
  // Shares differ in size, so all waiters are woken: a single one might still need more than is
  // free while another would fit.
  b.freed.notify_all();
}

}  // namespace rindova::qt
