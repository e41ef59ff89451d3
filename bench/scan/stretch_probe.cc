/*
 * Measures how long the event loop was held up, as the longest gap between ticks of a 1 ms timer;
 * arm() clears the records and starts it, disarm() stops it.
 */
#include "bench/scan/stretch_probe.h"

#include <algorithm>
#include <utility>

namespace rindova::bench {

StretchProbe::StretchProbe(std::function<bool()> walking) : walking_(std::move(walking)) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(1);
  QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

void StretchProbe::tick() {
  if (!armed_) return;
  const auto now = Clock::now();
  const double gap = secondsBetween(last_, now);
  const bool walking = walking_();
  longest_ = std::max(longest_, gap);
  if (was_walking_ && walking) longest_in_walk_ = std::max(longest_in_walk_, gap);
  last_ = now;
  was_walking_ = walking;
}

void StretchProbe::arm() {
  longest_ = 0;
  longest_in_walk_ = 0;
  armed_ = true;
  was_walking_ = walking_();
  last_ = Clock::now();
  timer_.start();
}

void StretchProbe::disarm() {
  // One last tick counts the stretch still open, which may be the longest.
  if (armed_) tick();
  armed_ = false;
  timer_.stop();
}

}  // namespace rindova::bench
