#pragma once

// The file test's rule: which type box a path belongs to, by its last
// characters (upper-cased, no dot required), and the size rule in whole KB.

#include <cstdint>
#include <optional>
#include <string_view>

namespace rindova {

// The index in kPictureTypes (core/picture_types.h), which is the type box's,
// for a path ending, in any case, in a type's caption or its longer ending;
// nullopt otherwise.
std::optional<int> typeBoxFor(std::string_view path);

// Length in KB: bytes integer-divided by 1024.
inline std::int64_t kilobytes(std::int64_t bytes) { return bytes / 1024; }

inline bool sizeInRange(std::int64_t bytes, std::int32_t from, std::int32_t to) {
  const std::int64_t kb = kilobytes(bytes);
  return from <= kb && kb <= to;
}

}  // namespace rindova
