#pragma once

// The pixel memory that decodes in flight may hold together.  Each decode
// takes a share sized by its estimate before it allocates, and waits while
// the others hold too much; a share larger than the whole is cut to the
// whole, so a single giant decode runs alone instead of never.  This keeps
// the workers of the cell prefetcher from decoding many huge pictures at
// once (each alone is bounded by the allocation limit of the loader).

#include <cstdint>

namespace rindova::qt {

// The budget, in MiB, shared by all decodes of the process.
inline constexpr int kDecodeBudgetMiB = 1024;

class DecodeShare {
 public:
  // Takes a share of the budget for an estimated `bytes`; blocks until it
  // is free.  Shares under 1 MiB are free and never wait.
  explicit DecodeShare(std::int64_t bytes);
  ~DecodeShare();
  DecodeShare(const DecodeShare&) = delete;
  DecodeShare& operator=(const DecodeShare&) = delete;

 private:
  int mib_ = 0;
};

}  // namespace rindova::qt
