#pragma once

// Readings of what the running process uses: memory in bytes, processor
// time in seconds.

#include <cstdint>

namespace rindova::bench {

// The resident set now (/proc/self/statm).
std::int64_t residentBytes();

// The highest resident set so far (getrusage ru_maxrss).
std::int64_t peakResidentBytes();

// Processor time of every thread of the process so far.
struct ProcessorTime {
  double user = 0;
  double system = 0;
};
ProcessorTime processorTime();

}  // namespace rindova::bench
