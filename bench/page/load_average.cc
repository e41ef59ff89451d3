/*
 * Reads the first number of /proc/loadavg; an unreadable file or number gives -1.
 */
#include "bench/page/load_average.h"

#include <cstdio>

namespace rindova::bench {

double loadAverage() {
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  if (!file) return -1;
  double load = -1;
  if (std::fscanf(file, "%lf", &load) != 1) load = -1;
  std::fclose(file);
  return load;
}

}  // namespace rindova::bench
