#include "pictures/memory_allowance.h"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "pictures/picture_limits.h"

namespace rindova::qt {

namespace {

// The first word of a file as a byte count; nullopt for "max", a missing
// file, or a figure so large that it means no limit (cgroup v1 writes
// about 2^63 rounded to a page).
std::optional<std::int64_t> limitIn(const std::string& path) {
  std::ifstream in(path);
  std::string word;
  if (!(in >> word) || word == "max") return std::nullopt;
  try {
    std::size_t used = 0;
    const unsigned long long value = std::stoull(word, &used);
    if (used != word.size() || value >= (1ULL << 62)) return std::nullopt;
    return static_cast<std::int64_t>(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void lower(std::optional<std::int64_t>& least, std::optional<std::int64_t> value) {
  if (value && (!least || *value < *least)) least = value;
}

// The lowest of the named files in `hierarchy` + the cgroup's path and in
// every folder above it, up to the hierarchy's root.
std::optional<std::int64_t> lowestUpwards(const std::string& hierarchy, std::string path,
                                          const std::vector<std::string_view>& files) {
  std::optional<std::int64_t> least;
  while (true) {
    for (const std::string_view file : files)
      lower(least, limitIn(hierarchy + path + "/" + std::string(file)));
    if (path.empty() || path == "/") break;
    const std::size_t slash = path.rfind('/');
    path = slash == std::string::npos ? "" : path.substr(0, slash);
  }
  return least;
}

std::optional<std::int64_t> cgroupLimit(const std::string& root) {
  std::ifstream in(root + "/proc/self/cgroup");
  std::optional<std::int64_t> least;
  std::string line;
  // "0::/path" for cgroup v2; "N:memory:/path" (the controller among
  // others, comma-separated) for v1.
  while (std::getline(in, line)) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (line.substr(0, first) == "0" && controllers.empty()) {
      for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"})
        lower(least, lowestUpwards(root + mount, path, {"memory.max", "memory.high"}));
      continue;
    }
    std::stringstream names(controllers);
    std::string name;
    while (std::getline(names, name, ','))
      if (name == "memory")
        lower(least,
              lowestUpwards(root + "/sys/fs/cgroup/memory", path, {"memory.limit_in_bytes"}));
  }
  return least;
}

std::optional<std::int64_t> memAvailable(const std::string& root) {
  std::ifstream in(root + "/proc/meminfo");
  std::string key;
  std::int64_t kib = 0;
  std::string unit;
  while (in >> key >> kib) {
    std::getline(in, unit);
    if (key == "MemAvailable:") return kib * 1024;
  }
  return std::nullopt;
}

std::optional<std::int64_t> addressSpace() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<std::int64_t>(std::min<rlim_t>(limit.rlim_cur, rlim_t{1} << 62));
}

}  // namespace

MemoryReadings readMemoryReadings(const std::string& root) {
  return {cgroupLimit(root), memAvailable(root), addressSpace()};
}

std::int64_t decodeBudgetFor(const MemoryReadings& readings) {
  std::optional<std::int64_t> least;
  lower(least, readings.cgroup_limit);
  lower(least, readings.available);
  lower(least, readings.address_space);
  if (!least) return kMaxDecodeBudgetBytes;
  return std::clamp(*least / kDecodeBudgetFraction, kLeastDecodeBudgetBytes, kMaxDecodeBudgetBytes);
}

}  // namespace rindova::qt
