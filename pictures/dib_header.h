#pragma once

// The header of a device-independent bitmap (the body of a BMP file, of the
// bitmaps inside a Windows Metafile and of the BMP entries of an icon), read
// with bounds, so that a picture can be refused before any pixel memory is
// allocated for it.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

namespace rindova::qt {

inline constexpr std::uint32_t kDibRgb = 0;
inline constexpr std::uint32_t kDibRle8 = 1;
inline constexpr std::uint32_t kDibRle4 = 2;
inline constexpr std::uint32_t kDibBitfields = 3;
inline constexpr std::uint32_t kDibJpeg = 4;
inline constexpr std::uint32_t kDibPng = 5;
inline constexpr std::uint32_t kDibAlphaBitfields = 6;

struct DibHeader {
  std::uint32_t header_size = 0;  // 12 (core header) or 40 and more
  std::int64_t width = 0;         // > 0
  std::int64_t height = 0;        // > 0; top_down tells the row order
  bool top_down = false;
  int bit_count = 0;  // 1, 4, 8, 16, 24 or 32; 0 for a JPEG or PNG bitmap
  std::uint32_t compression = kDibRgb;
  std::uint32_t colours_used = 0;

  bool core() const { return header_size == 12; }
  bool uncompressed() const {
    return compression == kDibRgb || compression == kDibBitfields ||
           compression == kDibAlphaBitfields;
  }
  // Entries of the colour table that precedes the pixels.
  std::int64_t colourCount() const;
  // Bytes of the colour masks that follow a 40-byte header (bitfields).
  std::int64_t maskBytes() const;
  // Bytes of one row of uncompressed pixels (rows are padded to 4 bytes).
  std::int64_t rowBytes() const;
  // Bytes of the uncompressed pixel data the header declares (a double:
  // sides up to 2^31 overflow 64 bits).
  double pixelBytes() const {
    return static_cast<double>(rowBytes()) * static_cast<double>(height);
  }
  // Bytes of the decoded picture at 4 bytes a pixel.
  double decodedBytes() const {
    return static_cast<double>(width) * static_cast<double>(height) * 4;
  }
  double pixels() const { return static_cast<double>(width) * static_cast<double>(height); }
};

// Reads the header at the start of `bytes` (an info header, not the 14-byte
// file header).  nullopt for a header that is short, of an unknown size, or
// declares a zero or negative width or a depth no bitmap can have.
std::optional<DibHeader> parseDibHeader(QByteArrayView bytes);

// Whether the memory of decoding the bitmap is in proportion to the data
// there is for it.  Uncompressed pixel data shorter than declared (a
// truncated file) is decoded as far as it goes only while the decoded
// picture needs at most max(16 MiB, 16 x the bytes present); a header that
// claims 16384 x 16384 pixels in a 1 KB file is refused.  Compressed
// bitmaps are bounded by the decoder's allocation limit alone, since a run
// or a skip may legitimately cover many pixels with a few bytes.
bool dibDataInProportion(const DibHeader& header, std::int64_t pixel_bytes_present);

}  // namespace rindova::qt
