#pragma once

// A 1 ms timer on the user-interface thread that records, while armed, the
// longest time between two of its ticks (the event loop did not run), over
// the whole scan and over the stretches that began and ended while the walk
// ran (its path box showing a path): those before it (the settings written,
// the list file re-created) and after it (the first page, with the first
// picture decode of the process) are the scan's own.

#include <QTimer>
#include <functional>

#include "bench/common/wall_clock.h"

namespace rindova::bench {

class StretchProbe {
 public:
  explicit StretchProbe(std::function<bool()> walking);
  void arm();
  void disarm();
  double longest() const { return longest_; }
  double longestInWalk() const { return longest_in_walk_; }

 private:
  void tick();

  std::function<bool()> walking_;
  QTimer timer_;
  bool armed_ = false;
  bool was_walking_ = false;
  Clock::time_point last_{};
  double longest_ = 0;
  double longest_in_walk_ = 0;
};

}  // namespace rindova::bench
