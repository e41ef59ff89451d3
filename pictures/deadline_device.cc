/*
 * Looks at the deadline and stop before each inner read and latches expiry, so a decode cut short
 * stays marked however the reader carries on.
 */
#include "pictures/deadline_device.h"

#include <algorithm>
#include <utility>

namespace rindova::qt {

// Unbuffered, so that the position of this device is the inner one's.
DeadlineDevice::DeadlineDevice(QIODevice& inner, Deadline deadline, std::stop_token stop,
                               std::int64_t most_a_read)
    : inner_(inner), deadline_(deadline), stop_(std::move(stop)), most_a_read_(most_a_read) {
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

// The inner device moves first; if it refuses, this position stays put.
bool DeadlineDevice::seek(qint64 pos) { return inner_.seek(pos) && QIODevice::seek(pos); }

qint64 DeadlineDevice::readData(char* data, qint64 max) {
  if (expired_ || ended(deadline_, stop_)) {
    expired_ = true;
    return -1;
  }
  return inner_.read(data, std::min<qint64>(max, most_a_read_));
}

}  // namespace rindova::qt
