#pragma once

// A FileServices that forwards to another one and fails chosen calls, for
// the failure paths of the code under test: the n-th record write, every
// write ("disk full"), the n-th attribute or length query.  A failed call
// does nothing and reports failure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/forwarding_file_services.h"

namespace rindova {

class FaultyFileServices final : public ForwardingFileServices {
 public:
  explicit FaultyFileServices(FileServices& base) : ForwardingFileServices(base) {}

  // The n-th call from now (1: the next one) fails, once; 0 disarms.
  void failWriteRecordCall(int n) { write_record_countdown_ = n; }
  void failAttributesCall(int n) { attributes_countdown_ = n; }
  void failLengthCall(int n) { length_countdown_ = n; }
  // While set, every write fails: record writes, whole-file writes, copies.
  void setDiskFull(bool full) { disk_full_ = full; }
  // While set, every record file a writer starts is held by another program.
  void setHeldElsewhere(bool held) { held_elsewhere_ = held; }

  // Calls seen so far, failed ones included.
  int writeRecordCalls() const { return write_record_calls_; }
  int attributesCalls() const { return attributes_calls_; }
  int lengthCalls() const { return length_calls_; }
  int writeWholeFileCalls() const { return write_whole_file_calls_; }

  std::optional<std::uint32_t> attributes(std::string_view path) override;
  std::optional<std::int64_t> length(std::string_view path) override;
  bool copyFile(std::string_view source, std::string_view target) override;
  StartedRecordFile startRecordFile(int number, std::string_view path, int record_length) override {
    if (held_elsewhere_) return StartedRecordFile::kHeldElsewhere;
    return base().startRecordFile(number, path, record_length);
  }
  bool writeBytes(int number, std::int64_t offset, std::string_view bytes) override {
    if (disk_full_) return false;
    return base().writeBytes(number, offset, bytes);
  }
  bool writeRecord(int number, std::int64_t record, std::string_view bytes) override;
  bool writeWholeFile(std::string_view path, std::string_view bytes) override;

 private:
  bool disk_full_ = false;
  bool held_elsewhere_ = false;
  int write_record_countdown_ = 0;
  int attributes_countdown_ = 0;
  int length_countdown_ = 0;
  int write_record_calls_ = 0;
  int attributes_calls_ = 0;
  int length_calls_ = 0;
  int write_whole_file_calls_ = 0;
};

}  // namespace rindova
