/*
 * Tells a picture's kind by testing its first bytes against one signature after another, the first
 * match winning. Each test checks the length before it reads, so a short or empty head ends as
 * Unknown.
 */
#include "pictures/picture_format.h"

#include <QtEndian>
#include <cstdint>

namespace rindova::qt {

namespace {

std::uint16_t u16(QByteArrayView b, qsizetype at) {
  return qFromLittleEndian<std::uint16_t>(b.data() + at);
}

bool startsWith(QByteArrayView head, QByteArrayView magic) {
  return head.size() >= magic.size() && head.first(magic.size()) == magic;
}

}  // namespace

PictureFormat sniffPictureFormat(QByteArrayView head) {
  if (startsWith(head, "BM")) return PictureFormat::Bmp;
  if (startsWith(head, "\xFF\xD8\xFF")) return PictureFormat::Jpeg;
  if (startsWith(head, "GIF87a") || startsWith(head, "GIF89a")) return PictureFormat::Gif;
  if (startsWith(head, QByteArrayView("\xD7\xCD\xC6\x9A", 4))) return PictureFormat::Wmf;
  // Icons have no magic text, so three words are tested: 0, the type, and an entry count above 0.
  // The bytes 00 00 01 00 02 00 are an icon file of two entries.
  if (head.size() >= 6 && u16(head, 0) == 0 && u16(head, 4) > 0) {
    if (u16(head, 2) == 1) return PictureFormat::Ico;
    if (u16(head, 2) == 2) return PictureFormat::Cur;
  }
  // A metafile without the placeable header: memory (1) or disk (2) type,
  // a 9-word header, version 1 or 3.
  if (head.size() >= 18 && (u16(head, 0) == 1 || u16(head, 0) == 2) && u16(head, 2) == 9 &&
      (u16(head, 4) == 0x0100 || u16(head, 4) == 0x0300))
    return PictureFormat::Wmf;
  return PictureFormat::Unknown;
}

}  // namespace rindova::qt
