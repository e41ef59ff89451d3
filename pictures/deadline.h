#pragma once

// The time by which a decode must have ended (picture_limits.h gives the
// times a cell and the viewer allow), and the stop its owner may ask for
// sooner (a std::stop_token: a cell whose page has gone, a viewer that gave
// up waiting).

#include <chrono>
#include <stop_token>

namespace rindova::qt {

using Deadline = std::chrono::steady_clock::time_point;
inline constexpr Deadline kNoDeadline = Deadline::max();

inline bool passed(Deadline deadline) {
  return deadline != kNoDeadline && std::chrono::steady_clock::now() >= deadline;
}

// Whether a decode should end now: its deadline passed or its stop asked.
inline bool ended(Deadline deadline, const std::stop_token& stop) {
  return stop.stop_requested() || passed(deadline);
}

}  // namespace rindova::qt
