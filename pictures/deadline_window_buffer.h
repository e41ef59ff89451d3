#pragma once

// The bytes of a JPEG file in memory, shown to Qt's JPEG reader a window at
// a time, with the deadline looked at before each window.
//
// Qt's JPEG reader takes a QBuffer's bytes in place: at each refill it hands
// libjpeg every byte past the buffer's position and seeks to their end.
// From any other device it reads 4 KiB at a time, and libjpeg-turbo's
// Huffman decoder takes its fast path only while the most bytes an MCU can
// take lie in its buffer (512 a block, six blocks in a colour MCU): with
// 4 KiB refills most of a photograph is decoded the slow way, which costs
// a cell 8 to 10 % more in all.
//
// This buffer is a QBuffer whose contents end where its window ends; the
// reader's seek to that end widens the window by `step`, unless the deadline
// has passed or the stop is asked.  Then the window stays, the reader meets
// the end of its data (as at a truncated file), and expired() tells the
// loader to drop what it decoded.  A buffer made once the time is up shows
// nothing at all.

#include <QBuffer>
#include <QByteArray>
#include <stop_token>

#include "pictures/deadline.h"

namespace rindova::qt {

class DeadlineWindowBuffer : public QBuffer {
 public:
  // `bytes` stays unchanged (and alive) while this buffer is.  The first
  // window holds what the reader looks at before reading (a few bytes).
  DeadlineWindowBuffer(const QByteArray& bytes, qint64 step, Deadline deadline,
                       std::stop_token stop = {});
  ~DeadlineWindowBuffer() override;
  DeadlineWindowBuffer(const DeadlineWindowBuffer&) = delete;
  DeadlineWindowBuffer& operator=(const DeadlineWindowBuffer&) = delete;

  bool expired() const { return expired_; }

  bool seek(qint64 pos) override;

 private:
  QByteArray whole_;
  QByteArray window_;
  qint64 step_;
  Deadline deadline_;
  std::stop_token stop_;
  bool expired_ = false;
};

}  // namespace rindova::qt
