#pragma once

// The machine's load average over the last minute (/proc/loadavg), printed
// beside each pair of runs: a ratio measured on a busy machine says so.

namespace rindova::bench {

// -1 when it cannot be read.
double loadAverage();

}  // namespace rindova::bench
