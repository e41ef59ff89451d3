#pragma once

// What a decode by Qt's readers holds while it runs, besides the bytes of
// its file, read from the picture's own headers (picture_header.h) before a
// reader is handed it: what the decode budget (decode_budget.h) is charged.

#include <QByteArray>
#include <cstdint>
#include <optional>

#include "pictures/picture_header.h"

namespace rindova::qt {

// A JPEG decoded into `output_bytes` of picture: that picture, and every
// coefficient when the decoder keeps them all.  A flood of the markers Qt's
// reader walks as a list is taken out of `file` first (kMaxKeptJpegMarkers;
// the copy counts).  nullopt: the file holds fewer than
// kJpegLeastBitsPerBlock bits for each block its frame declares, so the
// decoder would spend seconds on blocks without data where no deadline
// reaches it; such a file cannot be loaded.
std::optional<std::int64_t> jpegHeldBytes(QByteArray& file, const JpegLayout& layout,
                                          std::int64_t output_bytes);

// A PNG's picture: 4 bytes a pixel, or 8 for 16-bit samples together with
// the 4-byte copy that drawing it makes.
std::int64_t pngHeldBytes(const PngLayout& layout);

}  // namespace rindova::qt
