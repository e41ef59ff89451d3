#pragma once

// The file test's rule: which type box a path belongs to, by its last
// characters (upper-cased, no dot required), and the size rule in whole KB.

#include <cstdint>
#include <optional>
#include <string_view>

namespace rindova {

// The index of the type box (0 BMP, 1 JPG, 2 GIF, 3 ICO, 4 WMF) for a path
// ending in BMP, JPG, GIF, ICO, WMF or JPEG in any case; nullopt otherwise.
std::optional<int> typeBoxFor(std::string_view path);

// Length in KB: bytes integer-divided by 1024.
inline std::int64_t kilobytes(std::int64_t bytes) { return bytes / 1024; }

inline bool sizeInRange(std::int64_t bytes, std::int32_t from, std::int32_t to) {
  const std::int64_t kb = kilobytes(bytes);
  return from <= kb && kb <= to;
}

}  // namespace rindova
