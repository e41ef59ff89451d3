#pragma once

// A 1 ms timer on the user-interface thread that records the longest time
// between two of its ticks while armed: how long the event loop went
// without running (the window could not answer) during the work watched.

#include <QTimer>

#include "bench/common/wall_clock.h"

namespace rindova::bench {

class TickProbe {
 public:
  TickProbe();
  void arm();
  // Stops recording; the longest gap (the time from the last tick to now
  // included), in seconds.
  double disarm();
  int ticks() const { return ticks_; }

 private:
  QTimer timer_;
  bool armed_ = false;
  Clock::time_point last_{};
  double longest_ = 0;
  int ticks_ = 0;
};

}  // namespace rindova::bench
