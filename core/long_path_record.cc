/*
 * Writes a place as a fixed-size text record and reads it back. After the mark come offset and
 * length in decimal and the check in hex, parted by single blanks; both directions rely on this
 * order and must change together.
 */
#include "core/long_path_record.h"

#include <charconv>
#include <cstdio>

namespace rindova {
namespace {

constexpr std::size_t kRecordBytes = 255;
// The length is given because the leading NUL would otherwise end the text at zero bytes.
constexpr std::string_view kMark("\0RINDOVA-LONG ", 14);

}  // namespace

std::uint64_t longPathCheck(std::string_view path) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : path) {
    // Without the cast, a signed char above 127 would spread its sign into the upper bits and
    // change the hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string longPathRecord(const LongPathPlace& place) {
  // At most 20 + 1 + 20 + 1 + 16 = 58 characters and the final NUL.
  char fields[80];
  const int n = std::snprintf(
      fields, sizeof fields, "%lld %lld %016llx", static_cast<long long>(place.offset),
      static_cast<long long>(place.length), static_cast<unsigned long long>(place.check));
  std::string record(kMark);
  record.append(fields, static_cast<std::size_t>(n));
  record.resize(kRecordBytes, ' ');
  return record;
}

std::optional<LongPathPlace> longPathPlace(std::string_view record_bytes) {
  if (!record_bytes.starts_with(kMark)) return std::nullopt;
  std::string_view rest = record_bytes.substr(kMark.size());
  LongPathPlace place;
  const auto field = [&rest](auto& value, int base) {
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, base);
    if (error != std::errc() || end == rest.data()) return false;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    // from_chars skips no blanks, so the separator is removed before the next field.
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return true;
  };
  if (!field(place.offset, 10) || !field(place.length, 10) || !field(place.check, 16))
    return std::nullopt;
  if (place.offset < 0 || place.length <= 0) return std::nullopt;
  return place;
}

}  // namespace rindova
