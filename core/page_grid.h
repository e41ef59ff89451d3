#pragma once

// The grid of cells and the pages of results it shows.

#include <cstdint>

namespace rindova {

inline constexpr int kCellCount = 98;
inline constexpr int kCellsPerRow = 14;

inline constexpr int kCellsPerPage = 98;

// Record numbers are 16-bit: the pages reach only as far as record 32,767.
inline constexpr std::int32_t kAddressableRecords = 32767;

}  // namespace rindova
