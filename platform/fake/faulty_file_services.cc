/*
 * Puts chosen failures in front of a wrapped service: a countdown that falls due, or the full-disk
 * flag, ends the call before it is forwarded. Arming a countdown with 3 lets two calls through,
 * fails the third and leaves it at 0, so later calls pass again.
 */
#include "platform/fake/faulty_file_services.h"

namespace rindova {

namespace {

// True when this call is the one the countdown was armed for.
bool due(int& countdown) { return countdown > 0 && --countdown == 0; }

}  // namespace

std::optional<std::uint32_t> FaultyFileServices::attributes(std::string_view path) {
  ++attributes_calls_;
  if (due(attributes_countdown_)) return std::nullopt;
  return base().attributes(path);
}

std::optional<std::int64_t> FaultyFileServices::length(std::string_view path) {
  ++length_calls_;
  if (due(length_countdown_)) return std::nullopt;
  return base().length(path);
}

bool FaultyFileServices::copyFile(std::string_view source, std::string_view target) {
  if (disk_full_) return false;
  return base().copyFile(source, target);
}

bool FaultyFileServices::writeRecord(int number, std::int64_t record, std::string_view bytes) {
  ++write_record_calls_;
  // The countdown is tested first so that it moves on even while the disk is full.
  if (due(write_record_countdown_) || disk_full_) return false;
  return base().writeRecord(number, record, bytes);
}

bool FaultyFileServices::writeWholeFile(std::string_view path, std::string_view bytes) {
  ++write_whole_file_calls_;
  if (disk_full_) return false;
  return base().writeWholeFile(path, bytes);
}

}  // namespace rindova
