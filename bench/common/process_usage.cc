/*
 * Reads the calling process's memory and processor use from the kernel, converts it to bytes and
 * seconds, and gives zero when a reading fails.
 */
#include "bench/common/process_usage.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace rindova::bench {

std::int64_t residentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  long long total = 0, resident = 0;
  // Both fields count pages, hence the page size below: 1,000 resident pages of 4,096 bytes are
  // 4,096,000 bytes.
  const int read = std::fscanf(statm, "%lld %lld", &total, &resident);
  std::fclose(statm);
  if (read != 2) return 0;
  return resident * static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
}

std::int64_t peakResidentBytes() {
  struct rusage usage {};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;  // ru_maxrss is in KiB
}

ProcessorTime processorTime() {
  struct rusage usage {};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return {};
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

}  // namespace rindova::bench
