/*
 * Measures event loop stalls: arm() resets the state and starts the timer, each tick extends the
 * maximum, and disarm() closes the last gap.
 */
#include "bench/page/tick_probe.h"

#include <algorithm>

namespace rindova::bench {

TickProbe::TickProbe() {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(1);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (!armed_) return;
    const auto now = Clock::now();
    longest_ = std::max(longest_, secondsBetween(last_, now));
    last_ = now;
    ++ticks_;
  });
}

void TickProbe::arm() {
  longest_ = 0;
  ticks_ = 0;
  armed_ = true;
  last_ = Clock::now();
  timer_.start();
}

double TickProbe::disarm() {
  // If the loop never turned for 0.3 s after arm(), this yields 0.3.
  if (armed_) longest_ = std::max(longest_, secondsBetween(last_, Clock::now()));
  armed_ = false;
  timer_.stop();
  return longest_;
}

}  // namespace rindova::bench
