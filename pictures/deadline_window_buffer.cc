#include "pictures/deadline_window_buffer.h"

#include <algorithm>
#include <utility>

namespace rindova::qt {

DeadlineWindowBuffer::DeadlineWindowBuffer(const QByteArray& bytes, qint64 step, Deadline deadline,
                                           std::stop_token stop)
    : whole_(bytes),
      window_(QByteArray::fromRawData(whole_.constData(),
                                      std::min<qint64>(std::max<qint64>(step, 1), whole_.size()))),
      step_(std::max<qint64>(step, 1)),
      deadline_(deadline),
      stop_(std::move(stop)) {
  // A decode whose time is up before it starts is given nothing.
  if (ended(deadline_, stop_)) {
    expired_ = true;
    window_.clear();
  }
  setBuffer(&window_);
  // Unbuffered: no copy of the window is held apart from it.
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

DeadlineWindowBuffer::~DeadlineWindowBuffer() {
  close();
  setBuffer(nullptr);
}

bool DeadlineWindowBuffer::seek(qint64 pos) {
  if (pos == window_.size() && window_.size() < whole_.size()) {
    if (expired_ || ended(deadline_, stop_))
      expired_ = true;
    else
      window_ = QByteArray::fromRawData(whole_.constData(),
                                        std::min<qint64>(window_.size() + step_, whole_.size()));
  }
  return QBuffer::seek(pos);
}

}  // namespace rindova::qt
