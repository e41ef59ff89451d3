/*
 * Turns the bitmap bytes of a metafile record into a QImage. An embedded JPEG or PNG goes to its
 * reader as it stands; uncompressed and run-length data is first copied behind a newly built BMP
 * file header. Both ways end in readAs, which takes a share of the decode budget before it reads
 * anything. Whatever fails along the way gives a null image, so a caller has one result to test.
 */
#include "pictures/wmf/wmf_dib.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cstdint>

#include "pictures/colour_table.h"
#include "pictures/deadline_device.h"
#include "pictures/decode_budget.h"
#include "pictures/decode_charge.h"
#include "pictures/dib_header.h"
#include "pictures/picture_header.h"
#include "pictures/wmf/wmf_limits.h"
#include "pictures/wmf/wmf_records.h"

namespace rindova::qt::wmf {

namespace {

constexpr int kFileHeader = 14;

// The 16 colours of the default palette: the first 8 and the last 8 of the
// system's 20 static colours.
constexpr std::uint32_t kDefaultPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Widened before multiplying: 65536 x 65536 is 4,294,967,296, which an int cannot hold.
std::int64_t pixelsOf(QSize size) { return std::int64_t{size.width()} * size.height(); }

// `bytes` read by the one reader `format` names, never by another that
// its content would choose, charged `held` besides the bytes, within the
// deadline.
QImage readAs(const QByteArray& bytes, const char* format, std::int64_t held, Deadline deadline,
              const std::stop_token& stop) {
  // A local, so the share lasts until the decode is over; it has to be granted before the reader
  // exists.
  const DecodeShare share(bytes.size() + held, deadline, stop);
  if (!share.granted()) return {};
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  DeadlineDevice device(buffer, deadline, stop);
  QImageReader reader(&device, format);
  reader.setDecideFormatFromContent(false);
  reader.setAutoDetectImageFormat(false);
  // The size is asked for before read(), so that too large a picture is refused before its pixels
  // are decoded.
  const QSize size = reader.size();
  if (!size.isValid() || pixelsOf(size) > kMaxBitmapPixels) return {};
  QImage image = withFullColourTable(reader.read());
  // Tested after the read because a reader whose input stops early may still return a partly
  // filled image, which must not pass for the whole one.
  if (device.expired()) return {};
  return image;
}

// A JPEG or PNG picture inside a bitmap record, read as its header names
// it; its size and charge come from its own header.
QImage readEmbedded(QByteArrayView data, std::uint32_t compression, Deadline deadline,
                    const std::stop_token& stop) {
  QByteArray bytes = data.toByteArray();
  if (compression == kDibJpeg) {
    const auto layout = readJpegLayout(bytes);
    if (!layout || pixelsOf(layout->size) > kMaxBitmapPixels) return {};
    // The decoded image is counted at 4 bytes a pixel, so 1000 x 500 pixels count as 2,000,000
    // bytes.
    const auto held = jpegHeldBytes(bytes, *layout, pixelsOf(layout->size) * 4);
    if (!held) return {};
    return readAs(bytes, "jpeg", *held, deadline, stop);
  }
  const auto layout = readPngLayout(bytes);
  if (!layout || pixelsOf(layout->size) > kMaxBitmapPixels) return {};
  return readAs(bytes, "png", pngHeldBytes(*layout), deadline, stop);
}

void appendU32(QByteArray& out, std::uint32_t v) {
  char b[4];
  qToLittleEndian(v, b);
  out.append(b, 4);
}

}  // namespace

QImage decodeDib(QByteArrayView dib, int colour_usage, Deadline deadline,
                 const std::stop_token& stop) {
  const auto header = parseDibHeader(dib);
  if (!header || header->width * header->height > kMaxBitmapPixels) return {};
  if (dib.size() < header->header_size) return {};

  const std::int64_t header_bytes = header->header_size + header->maskBytes();
  if (header->compression == kDibJpeg || header->compression == kDibPng) {
    if (header->core() || dib.size() < header_bytes) return {};
    return readEmbedded(dib.sliced(header_bytes), header->compression, deadline, stop);
  }
  if (!header->uncompressed() && header->compression != kDibRle8 && header->compression != kDibRle4)
    return {};

  const std::int64_t colours = header->colourCount();
  const bool palette_indices = colour_usage == kDibPalColours && header->bit_count <= 8;
  // Bytes per table entry in the record: 2 for a palette index, 3 after a core header, otherwise
  // 4. The table written out never holds indices, so it can be larger: 16 indices take 32 bytes
  // here and 64 in the BMP file of an info header.
  const std::int64_t entry = palette_indices ? 2 : header->core() ? 3 : 4;
  const std::int64_t table_bytes = colours * entry;
  // Keeps pixel_bytes from going negative and the index loop below inside the record.
  if (dib.size() < header_bytes + table_bytes) return {};
  const std::int64_t pixel_bytes = dib.size() - header_bytes - table_bytes;
  if (!dibDataInProportion(*header, pixel_bytes)) return {};

  // A BMP file: file header, the info header, a colour table of RGB
  // entries, the pixels.
  const std::int64_t out_entry = header->core() ? 3 : 4;
  QByteArray bmp;
  bmp.reserve(
      static_cast<qsizetype>(kFileHeader + header_bytes + colours * out_entry + pixel_bytes));
  bmp.append("BM", 2);
  // The file size, unknown as yet and filled in at offset 2 once everything is appended; the next
  // zero covers the two reserved fields.
  appendU32(bmp, 0);
  appendU32(bmp, 0);
  // Where the pixels start, counted with the entry size written, not the one read: 14 + 40 + 16 x
  // 4 = 118 for a 40-byte header without masks and 16 colours.
  appendU32(bmp, static_cast<std::uint32_t>(kFileHeader + header_bytes + colours * out_entry));
  bmp.append(dib.data(), static_cast<qsizetype>(header_bytes));
  if (palette_indices) {
    for (std::int64_t i = 0; i < colours; ++i) {
      const std::uint16_t index =
          qFromLittleEndian<std::uint16_t>(dib.data() + header_bytes + i * 2);
      // The remainder keeps any 16-bit index inside the table: index 17 takes entry 1, 0x800000,
      // which is stored as the bytes 00 00 80.
      const std::uint32_t rgb = kDefaultPalette[index % 16];
      // Stored blue, green, red (, reserved).
      bmp.append(static_cast<char>(rgb & 0xFF));
      bmp.append(static_cast<char>((rgb >> 8) & 0xFF));
      bmp.append(static_cast<char>((rgb >> 16) & 0xFF));
      if (out_entry == 4) bmp.append('\0');
    }
  } else {
    bmp.append(dib.data() + header_bytes, static_cast<qsizetype>(table_bytes));
  }
  bmp.append(dib.data() + header_bytes + table_bytes, static_cast<qsizetype>(pixel_bytes));
  qToLittleEndian(static_cast<std::uint32_t>(bmp.size()), bmp.data() + 2);
  return readAs(bmp, "bmp", static_cast<std::int64_t>(header->decodedBytes()), deadline, stop);
}

}  // namespace rindova::qt::wmf
