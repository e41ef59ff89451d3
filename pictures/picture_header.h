#pragma once

// What a picture file's own headers say its decode will hold, read before
// any decoder is handed the file, so that the decode budget is charged the
// memory the decoder really takes.  Every reader here is linear in the bytes
// it is given and reads nothing past them.

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>
#include <cstdint>
#include <optional>
#include <vector>

namespace rindova::qt {

// The layout of a JPEG file, from one walk over all of its markers.
struct JpegLayout {
  QSize size;  // of the frame header
  int components = 0;
  // The decoder keeps every coefficient of the picture while it decodes:
  // progressive or arithmetic-coded frames, and a first scan that does not
  // hold every component.
  bool whole_picture_buffered = false;
  // The bytes of those coefficients (2 bytes each, 64 to a block, blocks
  // rounded up to whole units), whether or not they are kept.
  std::int64_t coefficient_bytes = 0;
  // Markers the image reader keeps in memory and walks as a list (comments,
  // APP1 and APP2), counted over the whole file.
  std::int64_t kept_markers = 0;
  // An ICC profile (APP2 "ICC_PROFILE"): the picture is converted to sRGB
  // after it is decoded.
  bool colour_profile = false;
};

// nullopt when there is no start-of-image or no frame header.
std::optional<JpegLayout> readJpegLayout(QByteArrayView file);

// The same file without the markers past the first `kept` of each kind the
// image reader keeps (comments are all dropped: nothing reads them): every
// other byte as it was, so the picture decodes the same.
QByteArray withoutExtraJpegMarkers(QByteArrayView file, int kept);

// One entry of an icon file, as its own data describes it: the directory's
// byte-wide sides cannot tell more than 256, so the size comes from the
// entry's PNG header or bitmap header.
struct IconEntryLayout {
  int index = 0;
  QSize size;  // of the picture the entry decodes to
  bool png = false;
  std::int64_t offset = 0;
  std::int64_t bytes = 0;
  // For a bitmap entry: whether its data can hold what the header declares
  // (dib_header.h).
  bool in_proportion = true;
};

// The entries of an icon or cursor file whose data can be read; an entry
// whose data lies outside the file or has no readable header is left out.
std::vector<IconEntryLayout> readIconEntries(QByteArrayView file);

// The header of a PNG file (its IHDR chunk, which must come first).
struct PngLayout {
  QSize size;
  int bit_depth = 8;
};

// nullopt when there is no PNG signature, no IHDR, or a side outside
// 1..2^31-1.
std::optional<PngLayout> readPngLayout(QByteArrayView file);

// The logical screen of a GIF file, grown to hold its first frame (the
// decoder draws the frame on a picture of that size).
std::optional<QSize> readGifCanvas(QByteArrayView file);

}  // namespace rindova::qt
