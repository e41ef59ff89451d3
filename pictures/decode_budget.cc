#include "pictures/decode_budget.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "pictures/memory_allowance.h"

namespace rindova::qt {

namespace {

struct Held {
  std::int64_t bytes;
  YieldingDecode* decode;
};

struct Budget {
  const std::int64_t total_bytes = decodeBudgetFor(readMemoryReadings());
  std::mutex mutex;
  std::condition_variable_any freed;
  std::int64_t free_bytes = total_bytes;
  // The shares of decodes that may give way, in the order taken.
  std::vector<Held> yielding;
};

Budget& budget() {
  static Budget instance;
  return instance;
}

// What the shares of this thread hold: a share nested in another (a
// metafile's bitmap inside the metafile's own) that needs more than the
// budget leaves beside them could never be granted, and is refused at once.
thread_local std::int64_t held_here = 0;
// The decode of this thread's Scope; null: one that someone waits for.
thread_local std::shared_ptr<YieldingDecode> decode_here;

// Asks decodes that give way to stop until what they hold and what is free
// cover `bytes`; the lock is held.
void makeRoom(Budget& b, std::int64_t bytes) {
  std::int64_t room = b.free_bytes;
  for (const Held& held : b.yielding) {
    if (room >= bytes) return;
    if (!held.decode->givesWay()) continue;
    held.decode->askToStop();
    room += held.bytes;
  }
}

}  // namespace

DecodeShare::DecodeShare(std::int64_t bytes, Deadline deadline, const std::stop_token& stop)
    : decode_(decode_here) {
  bytes_ = std::max<std::int64_t>(bytes, 0);
  Budget& b = budget();
  if (bytes_ > b.total_bytes - held_here) return;
  std::unique_lock lock(b.mutex);
  auto free = [&] { return b.free_bytes >= bytes_; };
  // A decode may begin to give way while this one waits: looked at again
  // every few milliseconds.
  constexpr auto kLookAgain = std::chrono::milliseconds(20);
  while (!(granted_ = free()) && !stop.stop_requested() && !passed(deadline)) {
    if (!decode_ || !decode_->givesWay()) makeRoom(b, bytes_);
    b.freed.wait_until(lock, stop,
                       std::min(deadline, std::chrono::steady_clock::now() + kLookAgain), free);
  }
  if (!granted_) return;
  b.free_bytes -= bytes_;
  held_here += bytes_;
  if (decode_) b.yielding.push_back({bytes_, decode_.get()});
}

DecodeShare::~DecodeShare() {
  if (!granted_) return;
  held_here -= bytes_;
  Budget& b = budget();
  {
    std::lock_guard lock(b.mutex);
    b.free_bytes += bytes_;
    if (decode_) {
      const auto it = std::find_if(b.yielding.begin(), b.yielding.end(), [&](const Held& held) {
        return held.decode == decode_.get() && held.bytes == bytes_;
      });
      if (it != b.yielding.end()) b.yielding.erase(it);
    }
  }
  b.freed.notify_all();
}

std::int64_t DecodeShare::totalBytes() { return budget().total_bytes; }

std::int64_t DecodeShare::freeBytes() {
  Budget& b = budget();
  std::lock_guard lock(b.mutex);
  return b.free_bytes;
}

DecodeShare::Scope::Scope(std::shared_ptr<YieldingDecode> decode) {
  decode_here = std::move(decode);
}

DecodeShare::Scope::~Scope() { decode_here = nullptr; }

}  // namespace rindova::qt
