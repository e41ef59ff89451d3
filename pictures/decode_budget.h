#pragma once

// The pixel memory that decodes in flight may hold together (sized once,
// at first use, from the memory the process may use: picture_limits.h,
// memory_allowance.h).  Each decode takes a share of
// what its decoder will hold before the decoder allocates, and waits while
// the others hold too much; every share counts, however small, so that many
// small-looking decodes cannot together pass the budget.  A share larger
// than the whole budget is never granted: such a picture cannot be loaded.
//
// Some decodes give way: a cell's decode that the page fill gave up
// waiting for, going on in the background, and the decodes of the next
// page ahead of time.  A decode that waits for someone (the viewer's, a
// cell of the page shown) and finds the budget short asks as many of those
// as it needs to stop, and their shares come back as they unwind.

#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>

#include "pictures/deadline.h"

namespace rindova::qt {

// A decode that may be asked to give its shares back, through the stop
// source it runs under, once it gives way.
class YieldingDecode {
 public:
  explicit YieldingDecode(std::stop_source stop) : stop_(std::move(stop)) {}

  // From now on a decode that waits for someone may stop it (any thread).
  void giveWay() { giving_way_ = true; }
  bool givesWay() const { return giving_way_; }
  void askToStop() { stop_.request_stop(); }

 private:
  std::stop_source stop_;
  std::atomic<bool> giving_way_{false};
};

class DecodeShare {
 public:
  // Takes `bytes` of the budget, waiting until they are free, or until
  // `deadline` or a stop asked of `stop`; granted() tells which.
  explicit DecodeShare(std::int64_t bytes, Deadline deadline = kNoDeadline,
                       const std::stop_token& stop = {});
  ~DecodeShare();
  DecodeShare(const DecodeShare&) = delete;
  DecodeShare& operator=(const DecodeShare&) = delete;

  bool granted() const { return granted_; }

  // The whole budget, and the part not held by any share now.
  static std::int64_t totalBytes();
  static std::int64_t freeBytes();

  // While a Scope lives on a thread, the shares taken there are those of
  // `decode`, which may be stopped for them once it gives way; until then
  // they make room as any other.
  class Scope {
   public:
    explicit Scope(std::shared_ptr<YieldingDecode> decode);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

 private:
  std::int64_t bytes_ = 0;
  bool granted_ = false;
  std::shared_ptr<YieldingDecode> decode_;
};

}  // namespace rindova::qt
