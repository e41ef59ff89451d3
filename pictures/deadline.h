#pragma once

// The time by which a decode must have ended (picture_limits.h gives the
// times a cell and the viewer allow).

#include <chrono>

namespace rindova::qt {

using Deadline = std::chrono::steady_clock::time_point;
inline constexpr Deadline kNoDeadline = Deadline::max();

inline bool passed(Deadline deadline) {
  return deadline != kNoDeadline && std::chrono::steady_clock::now() >= deadline;
}

}  // namespace rindova::qt
