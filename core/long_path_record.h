#pragma once

// Paths longer than a record.  A path whose bytes do not fit in the 255 of a
// record is kept whole in a companion file beside the list, "Rindova.lpth":
// its bytes are appended there, and its record is a marked one that points
// into it.  A marked record starts with a NUL byte, which no path holds, so
// every record of a list written without the scheme reads as before, and a
// reader that does not know the scheme shows a marked record as a path that
// names no file.  The mark holds where the path lies and a check of its
// bytes, so a companion file of another scan never gives a wrong path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rindova {

struct LongPathPlace {
  std::int64_t offset = 0;  // in the companion file
  std::int64_t length = 0;  // bytes of the path
  std::uint64_t check = 0;  // longPathCheck of those bytes
};

// FNV-1a, 64 bits: enough to tell a path from whatever else lies there.
std::uint64_t longPathCheck(std::string_view path);

// The 255 bytes of the marked record for a path kept at place.
std::string longPathRecord(const LongPathPlace& place);

// The place a marked record points to; nullopt for any other record.
std::optional<LongPathPlace> longPathPlace(std::string_view record_bytes);

}  // namespace rindova
