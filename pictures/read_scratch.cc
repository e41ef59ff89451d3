/*
 * Lends a thread one reusable buffer for whole-file reads: scopes stack through a thread-local
 * pointer, each restoring the one it displaced, so they must end in reverse order on their own
 * thread.
 */
#include "pictures/read_scratch.h"

namespace rindova::qt {

namespace {

thread_local ReadScratchScope* innermost = nullptr;

}  // namespace

ReadScratchScope::ReadScratchScope() : outer_(innermost) { innermost = this; }

ReadScratchScope::~ReadScratchScope() { innermost = outer_; }

ReadScratchScope* ReadScratchScope::current() { return innermost; }

char* ReadScratchScope::room(std::size_t count) {
  if (count > kMostKeptBytes) return nullptr;
  // A 20 MiB buffer asked for 9 MiB stays, as its half, 10 MiB, is not above 9 + 1; asked for 8
  // MiB it is replaced.
  if (capacity_ < count || capacity_ / 2 > count + (std::size_t{1} << 20)) {
    bytes_.reset();
    capacity_ = 0;
    // Uninitialised: the reads write every byte they hand on.
    bytes_ = std::make_unique_for_overwrite<char[]>(count > 0 ? count : 1);
    capacity_ = count;
  }
  return bytes_.get();
}

}  // namespace rindova::qt
