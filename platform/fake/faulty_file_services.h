#pragma once

// A FileServices that forwards to another one and fails chosen calls, for
// the failure paths of the code under test: the n-th record write, every
// write ("disk full"), the n-th attribute or length query.  A failed call
// does nothing and reports failure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_services.h"

namespace rindova {

class FaultyFileServices final : public FileServices {
 public:
  explicit FaultyFileServices(FileServices& base) : base_(base) {}

  // The n-th call from now (1: the next one) fails, once; 0 disarms.
  void failWriteRecordCall(int n) { write_record_countdown_ = n; }
  void failAttributesCall(int n) { attributes_countdown_ = n; }
  void failLengthCall(int n) { length_countdown_ = n; }
  // While set, every write fails: record writes, whole-file writes, copies.
  void setDiskFull(bool full) { disk_full_ = full; }

  // Calls seen so far, failed ones included.
  int writeRecordCalls() const { return write_record_calls_; }
  int attributesCalls() const { return attributes_calls_; }
  int lengthCalls() const { return length_calls_; }

  std::string applicationFolder() const override { return base_.applicationFolder(); }
  std::string defaultCopyFolder() const override { return base_.defaultCopyFolder(); }
  std::string listFirst(std::string_view pattern, bool include_folders) override {
    return base_.listFirst(pattern, include_folders);
  }
  std::optional<std::string> listNext() override { return base_.listNext(); }
  bool listSkipTo(std::string_view name) override { return base_.listSkipTo(name); }
  void beginWalk() override { base_.beginWalk(); }
  void stopWalkAhead() override { base_.stopWalkAhead(); }
  void endWalk() override { base_.endWalk(); }
  std::optional<std::uint32_t> attributes(std::string_view path) override;
  std::optional<std::int64_t> length(std::string_view path) override;
  bool copyFile(std::string_view source, std::string_view target) override;
  bool deleteFile(std::string_view path) override { return base_.deleteFile(path); }
  bool canOpenForReading(std::string_view path) override { return base_.canOpenForReading(path); }
  bool openRecordFile(int number, std::string_view path, int record_length) override {
    return base_.openRecordFile(number, path, record_length);
  }
  bool openRecordFileForReading(int number, std::string_view path, int record_length) override {
    return base_.openRecordFileForReading(number, path, record_length);
  }
  bool writeRecord(int number, std::int64_t record, std::string_view bytes) override;
  std::optional<std::string> readRecord(int number, std::int64_t record) override {
    return base_.readRecord(number, record);
  }
  std::optional<std::int64_t> openFileLength(int number) override {
    return base_.openFileLength(number);
  }
  void closeAll() override { base_.closeAll(); }
  std::optional<std::string> readWholeFile(std::string_view path, std::int64_t max_bytes) override {
    return base_.readWholeFile(path, max_bytes);
  }
  bool writeWholeFile(std::string_view path, std::string_view bytes) override;

 private:
  FileServices& base_;
  bool disk_full_ = false;
  int write_record_countdown_ = 0;
  int attributes_countdown_ = 0;
  int length_countdown_ = 0;
  int write_record_calls_ = 0;
  int attributes_calls_ = 0;
  int length_calls_ = 0;
};

}  // namespace rindova
