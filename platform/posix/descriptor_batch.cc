/*
 * Sorts the waiting descriptors so that consecutive numbers form runs, then closes each run with
 * one system call, or number by number when it is a lone one or that call fails.
 */
#include "platform/posix/descriptor_batch.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace rindova::posix_detail {
namespace {

// Shared by all batches; a stale read costs only one more failing call, so relaxed order is
// enough.
std::atomic<bool> close_range_missing{false};

void closeRun(int first, int last) {
  if (first < last && !close_range_missing.load(std::memory_order_relaxed)) {
    if (::syscall(SYS_close_range, first, last, 0) == 0) return;
    if (errno == ENOSYS) close_range_missing.store(true, std::memory_order_relaxed);
  }
  for (int fd = first; fd <= last; ++fd) ::close(fd);
}

}  // namespace

void DescriptorBatch::close(int fd) {
  waiting_.push_back(fd);
  if (waiting_.size() >= kBatch) closeAll();
}

void DescriptorBatch::closeAll() {
  // Waiting 9, 4, 5 become the runs 4 to 5 and 9.
  std::sort(waiting_.begin(), waiting_.end());
  for (std::size_t i = 0; i < waiting_.size();) {
    std::size_t last = i;
    while (last + 1 < waiting_.size() && waiting_[last + 1] == waiting_[last] + 1) ++last;
    closeRun(waiting_[i], waiting_[last]);
    i = last + 1;
  }
  waiting_.clear();
}

}  // namespace rindova::posix_detail
