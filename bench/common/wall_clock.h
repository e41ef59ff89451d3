#pragma once

// Wall-clock timing for the benchmarks: a monotonic clock, in seconds.

#include <algorithm>
#include <chrono>
#include <vector>

namespace rindova::bench {

using Clock = std::chrono::steady_clock;

inline double secondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

class Stopwatch {
 public:
  Stopwatch() : start_(Clock::now()) {}
  void restart() { start_ = Clock::now(); }
  double seconds() const { return secondsBetween(start_, Clock::now()); }

 private:
  Clock::time_point start_;
};

// The median of the values (the mean of the middle two for an even count);
// 0 for none.
inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace rindova::bench
