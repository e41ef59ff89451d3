#pragma once

// When a yield is due to run the event loop: once the slice has passed since
// the loop last ran.  A walk yields after every directory entry, and a read
// of the precise clock costs a few dozen ns, more than the rest of a yield;
// so the precise clock is looked at on one yield in kYieldsPerLook, and on
// any yield at which the coarse clock (a memory read, one tick of a few ms)
// has ticked since the last look.  However slowly the yields come, the loop
// runs at most a tick and one yield after the slice, and never before it.

#include <chrono>
#include <cstdint>
#include <ctime>

namespace rindova::qt {

struct SystemClocks {
  static std::chrono::steady_clock::time_point precise() {
    return std::chrono::steady_clock::now();
  }
  // Only its changes count.
  static std::int64_t coarse() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
  }
};

template <typename Clocks>
class BasicEventSlice {
 public:
  static constexpr int kYieldsPerLook = 8;

  explicit BasicEventSlice(std::chrono::microseconds slice) : slice_(slice) {}

  // True when the slice has passed since restart() (at once before any).
  bool due() {
    if (++yields_ < kYieldsPerLook) {
      const std::int64_t tick = Clocks::coarse();
      if (tick == tick_) return false;
      tick_ = tick;
    }
    yields_ = 0;
    return Clocks::precise() - start_ >= slice_;
  }

  // The event loop has just run.
  void restart() {
    start_ = Clocks::precise();
    tick_ = Clocks::coarse();
    yields_ = 0;
  }

 private:
  std::chrono::microseconds slice_;
  std::chrono::steady_clock::time_point start_{};
  std::int64_t tick_ = -1;
  int yields_ = 0;
};

using EventSlice = BasicEventSlice<SystemClocks>;

}  // namespace rindova::qt
