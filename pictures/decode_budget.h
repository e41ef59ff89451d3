#pragma once

// The pixel memory that decodes in flight may hold together (sized once,
// at first use, from the memory the process may use: picture_limits.h,
// memory_allowance.h).  Each decode takes a share of
// what its decoder will hold before the decoder allocates, and waits while
// the others hold too much; every share counts, however small, so that many
// small-looking decodes cannot together pass the budget.  A share larger
// than the whole budget is never granted: such a picture cannot be loaded.

#include <cstdint>
#include <stop_token>

#include "pictures/deadline.h"

namespace rindova::qt {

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

 private:
  std::int64_t bytes_ = 0;
  bool granted_ = false;
};

}  // namespace rindova::qt
