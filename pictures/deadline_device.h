#pragma once

// A read-only device over another that stops giving bytes at a deadline
// (or once its stop is asked):
// from then on every read fails, so an image reader reading through it ends
// its decode soon after (as at a truncated file), and expired() tells the
// loader to drop what it decoded.  Seeks pass through to the inner device.

#include <QIODevice>
#include <cstdint>
#include <limits>
#include <stop_token>

#include "pictures/deadline.h"

namespace rindova::qt {

class DeadlineDevice : public QIODevice {
 public:
  // `inner` is open for reading and outlives this device.  A read gives at
  // most `most_a_read` bytes, for a reader that takes short reads and may
  // spend long on few bytes (a progressive JPEG's scans): it looks at the
  // deadline and the stop often.
  DeadlineDevice(QIODevice& inner, Deadline deadline, std::stop_token stop = {},
                 std::int64_t most_a_read = std::numeric_limits<std::int64_t>::max());

  bool expired() const { return expired_; }

  bool isSequential() const override { return false; }
  qint64 size() const override { return inner_.size(); }
  bool seek(qint64 pos) override;

 protected:
  qint64 readData(char* data, qint64 max) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QIODevice& inner_;
  Deadline deadline_;
  std::stop_token stop_;
  std::int64_t most_a_read_;
  bool expired_ = false;
};

}  // namespace rindova::qt
