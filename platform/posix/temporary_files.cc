#include "platform/posix/temporary_files.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>

namespace rindova {

std::string temporaryBeside(const std::string& path) {
  static const std::uint64_t seed = std::random_device{}();
  static std::atomic<std::uint64_t> counter{0};
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  char name[64];
  std::snprintf(
      name, sizeof name, ".rindova-%ld-%016llx.tmp", static_cast<long>(::getpid()),
      static_cast<unsigned long long>(seed ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL)));
  return folder + name;
}

}  // namespace rindova
