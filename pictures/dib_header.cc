/*
 * Reads the fixed fields of a bitmap header into a DibHeader and works out from them the sizes of
 * the colour table, the masks and a pixel row. parseDibHeader comes first, because the size
 * methods rely on its checks that both sides are positive and the depth is a known one.
 * dibDataInProportion then weighs the declared sizes against the bytes really present.
 */
#include "pictures/dib_header.h"

#include <QtEndian>
#include <algorithm>

#include "pictures/little_endian.h"

namespace rindova::qt {

namespace {

bool validDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

std::int64_t DibHeader::colourCount() const {
  if (bit_count == 0) return 0;
  if (bit_count <= 8) {
    const std::int64_t full = std::int64_t{1} << bit_count;
    return colours_used == 0 || colours_used > full ? full : colours_used;
  }
  // Deeper bitmaps may carry an optional table (an optimisation hint).
  return std::min<std::int64_t>(colours_used, 256);
}

std::int64_t DibHeader::maskBytes() const {
  // Only a 40-byte header has its masks after it; longer ones carry them inside, so counting them
  // again would shift the start of the pixels.
  if (header_size != 40) return 0;
  if (compression == kDibBitfields) return 12;
  if (compression == kDibAlphaBitfields) return 16;
  return 0;
}

// Three pixels of 24 bits are 72 bits: (72 + 31) / 32 = 3 words, so 12 bytes.
std::int64_t DibHeader::rowBytes() const { return (width * bit_count + 31) / 32 * 4; }

std::optional<DibHeader> parseDibHeader(QByteArrayView bytes) {
  if (bytes.size() < 4) return std::nullopt;
  DibHeader h;
  h.header_size = u32At(bytes, 0);
  if (h.header_size == 12) {
    if (bytes.size() < 12) return std::nullopt;
    h.width = u16At(bytes, 4);
    h.height = u16At(bytes, 6);
    if (u16At(bytes, 8) != 1) return std::nullopt;
    h.bit_count = u16At(bytes, 10);
  } else if (h.header_size >= 40 && h.header_size <= 4096) {
    if (bytes.size() < 40) return std::nullopt;
    h.width = i32At(bytes, 4);
    // Widened to 64 bits before the sign is dropped, since -2^31 has no positive counterpart in 32
    // bits.
    std::int64_t height = i32At(bytes, 8);
    h.top_down = height < 0;
    h.height = height < 0 ? -height : height;
    h.bit_count = u16At(bytes, 14);
    h.compression = u32At(bytes, 16);
    h.colours_used = u32At(bytes, 32);
  } else {
    return std::nullopt;
  }
  if (h.width <= 0 || h.height <= 0) return std::nullopt;
  // A JPEG or PNG bitmap may leave the depth to its own picture (0).
  const bool embedded = h.compression == kDibJpeg || h.compression == kDibPng;
  if (!validDepth(h.bit_count) && !(embedded && h.bit_count == 0)) return std::nullopt;
  return h;
}

bool dibDataInProportion(const DibHeader& header, std::int64_t pixel_bytes_present) {
  if (!header.uncompressed()) return true;
  const double present = static_cast<double>(std::max<std::int64_t>(pixel_bytes_present, 0));
  if (present >= header.pixelBytes()) return true;
  constexpr double kFloor = 16 << 20;
  // With 2 MiB present the limit is 32 MiB; with nothing present it is still 16 MiB, a 2048 x 2048
  // picture.
  return header.decodedBytes() <= std::max(kFloor, present * 16);
}

}  // namespace rindova::qt
