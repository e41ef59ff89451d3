#pragma once

// The real window services, watched: the times of prefetchCellPictures()
// and of every yield() after it.  A page display calls prefetch just before
// its first FillCell and yields once after every FillCell, so the n-th
// yield after the prefetch marks the end of the n-th cell.

#include <vector>

#include "bench/common/wall_clock.h"
#include "window_backend/qt_window_services.h"

namespace rindova::bench {

class FillRecorder : public qt::QtWindowServices {
 public:
  void yield() override;
  void prefetchCellPictures(std::span<const std::string> paths) override;

  // Forgets what was recorded.
  void clear();
  bool prefetched() const { return prefetched_; }
  Clock::time_point prefetchTime() const { return prefetch_; }
  // The yields since the last prefetch.
  const std::vector<Clock::time_point>& yields() const { return yields_; }

  // From the prefetch to the cells-th yield after it; 0 when there were
  // fewer yields.
  double fillSeconds(std::size_t cells) const;
  // The longest time from the prefetch or one yield to the next, over the
  // first `cells` yields.
  double longestGapSeconds(std::size_t cells) const;

 private:
  bool prefetched_ = false;
  Clock::time_point prefetch_{};
  std::vector<Clock::time_point> yields_;
};

}  // namespace rindova::bench
