#pragma once

// The memory this process may use, as the machine tells it, and the decode
// budget sized from it (decode_budget.h): the budget is a fraction of the
// smallest of the readings, never above kMaxDecodeBudgetBytes, so that a
// page of hostile pictures cannot bring a small machine or a memory-limited
// session to the kernel's out-of-memory killer.

#include <cstdint>
#include <optional>
#include <string>

namespace rindova::qt {

// Each reading in bytes; nullopt where the machine sets no such limit.
struct MemoryReadings {
  // The lowest memory.max or memory.high (cgroup v2), or
  // memory.limit_in_bytes (cgroup v1), of the process's own cgroup and of
  // every cgroup above it.
  std::optional<std::int64_t> cgroup_limit;
  // MemAvailable of /proc/meminfo.
  std::optional<std::int64_t> available;
  // The soft RLIMIT_AS.
  std::optional<std::int64_t> address_space;
};

// The readings of this process.  `root` is put before every path read
// (/proc/self/cgroup, /proc/meminfo, /sys/fs/cgroup/...), for tests; the
// cgroup hierarchies are taken to be mounted where systemd mounts them
// (v2 at /sys/fs/cgroup, or /sys/fs/cgroup/unified beside v1's
// /sys/fs/cgroup/memory).
MemoryReadings readMemoryReadings(const std::string& root = "");

// kDecodeBudgetFraction of the smallest reading, at least
// kLeastDecodeBudgetBytes and at most kMaxDecodeBudgetBytes
// (picture_limits.h); the most when there is no reading at all.
std::int64_t decodeBudgetFor(const MemoryReadings& readings);

}  // namespace rindova::qt
