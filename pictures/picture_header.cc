/*
 * Reads sizes and memory needs out of JPEG, icon, PNG and GIF headers without decoding any pixels.
 * The two JPEG functions share one marker walk: readJpegLayout counts the markers the reader would
 * keep, and that count lets a caller decide whether to make the reduced copy with
 * withoutExtraJpegMarkers. Icon entries are read as PNG or, failing that signature, through
 * parseDibHeader. No state is kept between calls, and unreadable input gives nullopt or a missing
 * entry.
 */
#include "pictures/picture_header.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "pictures/dib_header.h"
#include "pictures/little_endian.h"

namespace rindova::qt {

namespace {

int u8(QByteArrayView b, qsizetype at) { return static_cast<unsigned char>(b[at]); }
int be16(QByteArrayView b, qsizetype at) { return (u8(b, at) << 8) | u8(b, at + 1); }
std::uint32_t be32(QByteArrayView b, qsizetype at) {
  return qFromBigEndian<std::uint32_t>(b.data() + at);
}

constexpr int kSoi = 0xD8;
constexpr int kEoi = 0xD9;
constexpr int kSos = 0xDA;
constexpr int kCom = 0xFE;
constexpr int kApp1 = 0xE1;
constexpr int kApp2 = 0xE2;

// 0xC4, 0xC8 and 0xCC lie in the range of frame codes but start no frame (0xC4 holds Huffman
// tables, 0xCC arithmetic conditioning).
bool isFrameHeader(int m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }
bool isProgressive(int m) { return m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE; }
// Meaningful only for a code that isFrameHeader accepts, as it has no upper bound of its own.
bool isArithmetic(int m) { return m >= 0xC9 && m != 0xCC; }
bool isKeptByReader(int m) { return m == kCom || m == kApp1 || m == kApp2; }

// One marker segment of a JPEG file: its code, where it starts (at its
// 0xFF) and where the next byte after it is.
struct Segment {
  int marker = 0;
  qsizetype start = 0;
  qsizetype end = 0;
  QByteArrayView body;  // the bytes after the length field
};

// Walks the markers of a JPEG file in order, once: the entropy-coded data
// between them is skipped with memchr for the next 0xFF, so the walk is
// linear in the file whatever it holds.  Stops at the end of the image.
template <typename Visit>
void walkJpeg(QByteArrayView file, Visit visit) {
  // Starts past the two bytes of start-of-image, which the walk does not check itself.
  qsizetype at = 2;
  const qsizetype size = file.size();
  while (at + 1 < size) {
    if (u8(file, at) != 0xFF) {
      const void* next = std::memchr(file.data() + at, 0xFF, static_cast<size_t>(size - at));
      if (next == nullptr) return;
      at = static_cast<const char*>(next) - file.data();
      continue;
    }
    const int m = u8(file, at + 1);
    // Fill bytes, stuffed zeros, restart and stand-alone markers.
    if (m == 0xFF) {
      // Moves one byte only, because the second 0xFF may itself begin the marker.
      ++at;
      continue;
    }
    if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD7) || m == kSoi) {
      at += 2;
      continue;
    }
    if (m == kEoi || at + 4 > size) return;
    const int length = be16(file, at + 2);
    // The length counts its own two bytes, so less than 2 is malformed. With at least 2, and the
    // four bytes checked above, end is never below at + 4 and the body's length never negative; a
    // length of 16 gives a body of 14 bytes.
    if (length < 2) return;
    const qsizetype end = std::min<qsizetype>(at + 2 + length, size);
    Segment segment{m, at, end, file.sliced(at + 4, end - (at + 4))};
    if (!visit(segment)) return;
    at = end;
  }
}

}  // namespace

std::optional<JpegLayout> readJpegLayout(QByteArrayView file) {
  if (file.size() < 4 || u8(file, 0) != 0xFF || u8(file, 1) != kSoi) return std::nullopt;
  JpegLayout layout;
  bool framed = false;
  bool scanned = false;
  walkJpeg(file, [&](const Segment& s) {
    if (isKeptByReader(s.marker)) ++layout.kept_markers;
    // The length is given because the signature's closing NUL is part of it, and a view made from
    // the literal alone would stop before that NUL.
    if (s.marker == kApp2 && s.body.startsWith(QByteArrayView("ICC_PROFILE\0", 12)))
      layout.colour_profile = true;
    // The body holds precision (1 byte), height (2), width (2) and component count (1), then 3
    // bytes for each component. Only the first frame counts.
    if (isFrameHeader(s.marker) && !framed && s.body.size() >= 6) {
      framed = true;
      const int height = be16(s.body, 1);
      const int width = be16(s.body, 3);
      const int count = u8(s.body, 5);
      layout.size = QSize(width, height);
      layout.components = count;
      layout.whole_picture_buffered = isProgressive(s.marker) || isArithmetic(s.marker);
      int h_max = 1;
      int v_max = 1;
      std::vector<std::pair<int, int>> sampling;
      for (int c = 0; c < count && 6 + 3 * c + 2 < s.body.size(); ++c) {
        const int hv = u8(s.body, 6 + 3 * c + 1);
        // A sampling factor of 0 is raised to 1, which also keeps the divisor below from being 0.
        const int h = std::max(hv >> 4, 1);
        const int v = std::max(hv & 0x0F, 1);
        sampling.emplace_back(h, v);
        h_max = std::max(h_max, h);
        v_max = std::max(v_max, v);
      }
      for (const auto& [h, v] : sampling) {
        // Blocks along one side, rounded up to a multiple of the component's factor. For a side of
        // 100 with factor 2 of 2, n = (200 + 15) / 16 = 13, rounded to 14; with factor 1 of 2 it
        // is 115 / 16 = 7. A 100 x 100 picture with one such full component and two halved both
        // ways has 196 + 49 + 49 = 294 blocks, or 37,632 bytes.
        auto blocks = [](std::int64_t side, int f, int f_max) {
          const std::int64_t n = (side * f + f_max * 8 - 1) / (f_max * 8);
          return (n + f - 1) / f * f;
        };
        layout.coefficient_bytes += blocks(width, h, h_max) * blocks(height, v, v_max) * 128;
      }
    }
    if (s.marker == kSos && !scanned) {
      scanned = true;
      // The first byte of a scan header is its number of components; fewer than the frame has
      // means that more scans must follow before the picture is complete.
      if (framed && !s.body.isEmpty() && u8(s.body, 0) < layout.components)
        layout.whole_picture_buffered = true;
    }
    return true;
  });
  if (!framed) return std::nullopt;
  return layout;
}

QByteArray withoutExtraJpegMarkers(QByteArrayView file, int kept) {
  QByteArray out;
  out.reserve(file.size());
  // Everything before this offset is already copied or dropped, so each run between dropped
  // segments is appended once.
  qsizetype copied = 0;
  int app1 = 0;
  int app2 = 0;
  walkJpeg(file, [&](const Segment& s) {
    // Each count rises only on its own kind of marker, so APP1 and APP2 each have `kept` places of
    // their own.
    const bool drop = s.marker == kCom || (s.marker == kApp1 && ++app1 > kept) ||
                      (s.marker == kApp2 && ++app2 > kept);
    if (drop) {
      out.append(file.sliced(copied, s.start - copied));
      copied = s.end;
    }
    return true;
  });
  out.append(file.sliced(copied));
  return out;
}

std::vector<IconEntryLayout> readIconEntries(QByteArrayView file) {
  std::vector<IconEntryLayout> entries;
  if (file.size() < 6) return entries;
  const int count = u16At(file, 4);
  // A directory cut short yields only its whole 16-byte entries, whatever count it declares.
  for (int i = 0; i < count && 6 + 16 * (i + 1) <= file.size(); ++i) {
    const qsizetype at = 6 + 16 * i;
    IconEntryLayout e;
    // The place in the directory, which differs from the place in the result once an entry has
    // been skipped.
    e.index = i;
    e.bytes = u32At(file, at + 8);
    e.offset = u32At(file, at + 12);
    // Must come before the slice: it keeps the length left after the offset above 0.
    if (e.offset >= file.size()) continue;
    const QByteArrayView data =
        file.sliced(e.offset, std::min<std::int64_t>(e.bytes, file.size() - e.offset));
    if (data.size() >= 24 && data.first(8) == QByteArrayView("\x89PNG\r\n\x1A\n", 8)) {
      e.png = true;
      const std::uint32_t w = be32(data, 16);
      const std::uint32_t h = be32(data, 20);
      if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) continue;
      e.size = QSize(static_cast<int>(std::min<std::uint32_t>(w, 1 << 30)),
                     static_cast<int>(std::min<std::uint32_t>(h, 1 << 30)));
    } else {
      auto header = parseDibHeader(data);
      if (!header) continue;
      // The height counts the colour bitmap and the mask below it.
      header->height = std::max<std::int64_t>(header->height / 2, 1);
      // Tested after halving, so that both casts to int below hold. The proportion check also
      // needs the halved height: a 32 x 32 icon of 32 bits declares 64 rows, but its colour pixels
      // take 128 x 32 = 4096 bytes.
      if (header->width > (1 << 30) || header->height > (1 << 30)) continue;
      e.size = QSize(static_cast<int>(header->width), static_cast<int>(header->height));
      // Colour table entries take 3 bytes after a core header and 4 after the others.
      const std::int64_t table = header->colourCount() * (header->core() ? 3 : 4);
      e.in_proportion = dibDataInProportion(
          *header, static_cast<std::int64_t>(data.size()) - header->header_size - table);
    }
    entries.push_back(e);
  }
  return entries;
}

std::optional<PngLayout> readPngLayout(QByteArrayView file) {
  // Signature, then the IHDR chunk: length, type, width, height, depth.
  if (file.size() < 25 || file.first(8) != QByteArrayView("\x89PNG\r\n\x1A\n", 8) ||
      file.sliced(12, 4) != QByteArrayView("IHDR"))
    return std::nullopt;
  const std::uint32_t w = be32(file, 16);
  const std::uint32_t h = be32(file, 20);
  // A side above 2^31 - 1 would not fit the int that QSize holds.
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
  return PngLayout{QSize(static_cast<int>(w), static_cast<int>(h)), u8(file, 24)};
}

std::optional<QSize> readGifCanvas(QByteArrayView file) {
  if (file.size() < 13) return std::nullopt;
  int width = u16At(file, 6);
  int height = u16At(file, 8);
  const int flags = u8(file, 10);
  // The colour table, when flagged, has 2 to 256 entries of 3 bytes: low bits of 7 give 3 * 256 =
  // 768, so the first block is at 781.
  qsizetype at = 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
  while (at < file.size()) {
    const int block = u8(file, at);
    if (block == 0x21) {  // an extension: label, then sub-blocks up to an empty one
      at += 2;
      while (at < file.size() && u8(file, at) != 0) at += 1 + u8(file, at);
      ++at;
    } else if (block == 0x2C && at + 9 <= file.size()) {
      // The frame's offset plus its size: one 80 wide at 50 grows a screen 100 wide to 130.
      width = std::max(width, u16At(file, at + 1) + u16At(file, at + 5));
      height = std::max(height, u16At(file, at + 3) + u16At(file, at + 7));
      break;
    } else {
      break;
    }
  }
  if (width <= 0 || height <= 0) return std::nullopt;
  return QSize(width, height);
}

}  // namespace rindova::qt
