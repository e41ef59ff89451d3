#pragma once

// Descriptors closed together.  A walk closes one folder for every folder it
// lists, and a system call for each close is a good part of the walk's
// time: they wait here until kBatch do, and go with one close_range per run
// of consecutive numbers (a run is all this batch's own: its numbers are
// open, so no other code holds them).  close() serves a lone descriptor,
// and every one where the kernel has no close_range.

#include <cstddef>
#include <vector>

namespace rindova::posix_detail {

class DescriptorBatch {
 public:
  static constexpr std::size_t kBatch = 32;

  DescriptorBatch() = default;
  ~DescriptorBatch() { closeAll(); }
  DescriptorBatch(const DescriptorBatch&) = delete;
  DescriptorBatch& operator=(const DescriptorBatch&) = delete;

  void close(int fd);
  void closeAll();
  std::size_t waiting() const { return waiting_.size(); }

 private:
  std::vector<int> waiting_;
};

}  // namespace rindova::posix_detail
