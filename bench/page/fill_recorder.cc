/*
 * Timestamps a page fill by wrapping two window services. prefetchCellPictures() starts a
 * recording and yield() extends it; the two query methods turn the stamps into durations.
 */
#include "bench/page/fill_recorder.h"

#include <algorithm>

namespace rindova::bench {

void FillRecorder::yield() {
  // Stamped before the real yield, so time spent inside that counts towards the next cell.
  if (prefetched_) yields_.push_back(Clock::now());
  QtWindowServices::yield();
}

void FillRecorder::prefetchCellPictures(std::span<const std::string> paths) {
  yields_.clear();
  prefetched_ = true;
  prefetch_ = Clock::now();
  QtWindowServices::prefetchCellPictures(paths);
}

void FillRecorder::clear() {
  prefetched_ = false;
  yields_.clear();
}

double FillRecorder::fillSeconds(std::size_t cells) const {
  // For 98 cells the last stamp read is yields_[97].
  if (!prefetched_ || cells == 0 || yields_.size() < cells) return 0;
  return secondsBetween(prefetch_, yields_[cells - 1]);
}

double FillRecorder::longestGapSeconds(std::size_t cells) const {
  if (!prefetched_) return 0;
  double longest = 0;
  Clock::time_point previous = prefetch_;
  for (std::size_t i = 0; i < std::min(cells, yields_.size()); ++i) {
    longest = std::max(longest, secondsBetween(previous, yields_[i]));
    previous = yields_[i];
  }
  return longest;
}

}  // namespace rindova::bench
