/*
 * Passes file operations straight to another FileServices and keeps no state but the reference to
 * it. The listing cursor, the numbered record files and their locks therefore live in the wrapped
 * object, shared with whoever else uses it directly. A derived wrapper overrides the calls it
 * changes and reaches the wrapped object through base(). The methods here do not go through one
 * another, so overriding one leaves the results of the others as they were.
 */
#pragma once

// A FileServices that forwards every call to another one: the base of a
// wrapper that changes a few calls (a fault injector, a counter) and
// overrides only those.  A method added to FileServices is forwarded here
// once, so no wrapper has to know of it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_services.h"

namespace rindova {

class ForwardingFileServices : public FileServices {
 public:
  explicit ForwardingFileServices(FileServices& base) : base_(base) {}

  std::string applicationFolder() const override { return base_.applicationFolder(); }
  std::string defaultCopyFolder() const override { return base_.defaultCopyFolder(); }
  std::string listFirst(std::string_view pattern, bool include_folders) override {
    return base_.listFirst(pattern, include_folders);
  }
  std::optional<std::string> listNext() override { return base_.listNext(); }
  // FileServices gives this a body built on listNext(), but here the wrapped object's own version
  // runs. A wrapper that overrides only listNext() thus sees none of the names taken through
  // listNextInto() or listSkipTo(); one that counts or alters names must override all three.
  bool listNextInto(std::string& name) override { return base_.listNextInto(name); }
  bool listSkipTo(std::string_view name) override { return base_.listSkipTo(name); }
  // The three walk brackets have empty bodies in FileServices, so a missing forward would still
  // compile, and the wrapped object would not learn that a walk began or ended.
  void beginWalk() override { base_.beginWalk(); }
  void stopWalkAhead() override { base_.stopWalkAhead(); }
  void endWalk() override { base_.endWalk(); }
  std::optional<std::uint32_t> attributes(std::string_view path) override {
    return base_.attributes(path);
  }
  std::optional<std::int64_t> length(std::string_view path) override { return base_.length(path); }
  bool copyFile(std::string_view source, std::string_view target) override {
    return base_.copyFile(source, target);
  }
  bool deleteFile(std::string_view path) override { return base_.deleteFile(path); }
  bool canOpenForReading(std::string_view path) override { return base_.canOpenForReading(path); }
  bool openRecordFile(int number, std::string_view path, int record_length) override {
    return base_.openRecordFile(number, path, record_length);
  }
  bool openRecordFileForReading(int number, std::string_view path, int record_length) override {
    return base_.openRecordFileForReading(number, path, record_length);
  }
  bool writeRecord(int number, std::int64_t record, std::string_view bytes) override {
    return base_.writeRecord(number, record, bytes);
  }
  StartedRecordFile startRecordFile(int number, std::string_view path, int record_length) override {
    return base_.startRecordFile(number, path, record_length);
  }
  bool writeBytes(int number, std::int64_t offset, std::string_view bytes) override {
    return base_.writeBytes(number, offset, bytes);
  }
  std::optional<std::string> readBytes(int number, std::int64_t offset,
                                       std::int64_t count) override {
    return base_.readBytes(number, offset, count);
  }
  std::optional<std::string> openFileStamp(int number) override {
    return base_.openFileStamp(number);
  }
  std::optional<std::string> readRecord(int number, std::int64_t record) override {
    return base_.readRecord(number, record);
  }
  std::optional<std::int64_t> openFileLength(int number) override {
    return base_.openFileLength(number);
  }
  // Also closes files opened directly on the wrapped object, since the numbers are shared.
  void closeAll() override { base_.closeAll(); }
  std::optional<std::string> readWholeFile(std::string_view path, std::int64_t max_bytes) override {
    return base_.readWholeFile(path, max_bytes);
  }
  bool writeWholeFile(std::string_view path, std::string_view bytes) override {
    return base_.writeWholeFile(path, bytes);
  }

 protected:
  FileServices& base() { return base_; }

 private:
  // Not owned: the wrapped object must outlive this one.
  FileServices& base_;
};

}  // namespace rindova
