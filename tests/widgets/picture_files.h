#pragma once

// Picture files made by the tests: Qt's writers where it has them (BMP,
// JPEG, single-entry ICO), small writers of our own where it has none
// (GIF, icons of several entries, RLE and bitfield BMPs).

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QVector>
#include <QtEndian>
#include <cstdint>
#include <string>

#include "tests/widgets/wmf_builder.h"

namespace rindova::test {

inline QImage filled(int w, int h, const QColor& colour,
                     QImage::Format format = QImage::Format_RGB32) {
  QImage image(w, h, format);
  image.fill(colour);
  return image;
}

// Pixels of a fixed pseudo-random pattern: JPEG data that does not shrink
// to nothing.
inline QImage noise(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  std::uint32_t state = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      image.setPixel(x, y, 0xFF000000u | (state >> 8));
    }
  return image;
}

// The image in one of Qt's written formats.
inline QByteArray encoded(const QImage& image, const char* format, bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (progressive) writer.setProgressiveScanWrite(true);
  writer.setQuality(95);
  writer.write(image);
  return bytes;
}

// A JPEG file with an EXIF block whose Orientation tag is `orientation`
// (1..8), put right after the start-of-image marker.
inline QByteArray withExifOrientation(const QByteArray& jpeg, int orientation) {
  QByteArray tiff("II*\0", 4);
  putU32(tiff, 8);  // first directory
  putU16(tiff, 1);  // one entry
  putU16(tiff, 0x0112);
  putU16(tiff, 3);  // SHORT
  putU32(tiff, 1);
  putU16(tiff, orientation);
  putU16(tiff, 0);
  putU32(tiff, 0);  // no next directory
  const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
  QByteArray segment("\xFF\xE1", 2);
  segment.append(static_cast<char>((body.size() + 2) >> 8));
  segment.append(static_cast<char>((body.size() + 2) & 0xFF));
  return jpeg.left(2) + segment + body + jpeg.mid(2);
}

// Writes bytes to a path given as bytes (it need not be UTF-8).
inline bool writeFile(const std::string& path, const QByteArray& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
  ::close(fd);
  return ok;
}

// A BMP file around an info header, colour table and pixels.
inline QByteArray bmpFile(const QByteArray& info, const QByteArray& table,
                          const QByteArray& pixels) {
  QByteArray out("BM");
  putU32(out, static_cast<std::uint32_t>(14 + info.size() + table.size() + pixels.size()));
  putU32(out, 0);
  putU32(out, static_cast<std::uint32_t>(14 + info.size() + table.size()));
  return out + info + table + pixels;
}

inline QByteArray infoHeader(int w, int h, int bits, int compression, int colours) {
  QByteArray out;
  putU32(out, 40);
  putU32(out, static_cast<std::uint32_t>(w));
  putU32(out, static_cast<std::uint32_t>(h));
  putU16(out, 1);
  putU16(out, bits);
  putU32(out, static_cast<std::uint32_t>(compression));
  putU32(out, 0);
  putU32(out, 2835);
  putU32(out, 2835);
  putU32(out, static_cast<std::uint32_t>(colours));
  putU32(out, 0);
  return out;
}

inline QByteArray tableEntry(const QColor& c) {
  QByteArray out;
  out.append(static_cast<char>(c.blue()));
  out.append(static_cast<char>(c.green()));
  out.append(static_cast<char>(c.red()));
  out.append('\0');
  return out;
}

// An 8 x 8 RLE8 BMP in one colour: every row one run.
inline QByteArray rle8Bmp(const QColor& colour) {
  QByteArray pixels;
  for (int y = 0; y < 8; ++y) pixels += QByteArray("\x08\x01\x00\x00", 4);
  pixels += QByteArray("\x00\x01", 2);
  return bmpFile(infoHeader(8, 8, 8, 1, 2), tableEntry(Qt::black) + tableEntry(colour), pixels);
}

// An 8 x 8 RLE4 BMP in one colour.
inline QByteArray rle4Bmp(const QColor& colour) {
  QByteArray pixels;
  for (int y = 0; y < 8; ++y) pixels += QByteArray("\x08\x11\x00\x00", 4);
  pixels += QByteArray("\x00\x01", 2);
  return bmpFile(infoHeader(8, 8, 4, 2, 2), tableEntry(Qt::black) + tableEntry(colour), pixels);
}

// A 4 x 4 16-bit 5-6-5 bitfields BMP in one colour.
inline QByteArray bitfieldsBmp(const QColor& colour) {
  QByteArray masks;
  putU32(masks, 0xF800);
  putU32(masks, 0x07E0);
  putU32(masks, 0x001F);
  const int v = ((colour.red() >> 3) << 11) | ((colour.green() >> 2) << 5) | (colour.blue() >> 3);
  QByteArray pixels;
  for (int i = 0; i < 16; ++i) putU16(pixels, v);
  return bmpFile(infoHeader(4, 4, 16, 3, 0), masks, pixels);
}

// A 4 x 4 24-bit BMP with the 12-byte core header.
inline QByteArray coreBmp(const QColor& colour) {
  QByteArray info;
  putU32(info, 12);
  putU16(info, 4);
  putU16(info, 4);
  putU16(info, 1);
  putU16(info, 24);
  QByteArray pixels;
  for (int i = 0; i < 16; ++i) pixels += tableEntry(colour).left(3);
  return bmpFile(info, {}, pixels);
}

// A GIF whose frames are one colour each (256-colour table; LZW codes of 9
// bits, a clear code often enough that they never widen).
inline QByteArray gifFile(int w, int h, const QVector<QColor>& frames) {
  QByteArray out("GIF89a");
  putU16(out, w);
  putU16(out, h);
  out.append(static_cast<char>(0xF7));
  out.append('\0');
  out.append('\0');
  for (int i = 0; i < 256; ++i) {
    const QColor c = i < frames.size() ? frames[i] : QColor(Qt::black);
    out.append(static_cast<char>(c.red()));
    out.append(static_cast<char>(c.green()));
    out.append(static_cast<char>(c.blue()));
  }
  for (int f = 0; f < frames.size(); ++f) {
    out += QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);  // 100 ms, no transparency
    out.append(',');
    putU16(out, 0);
    putU16(out, 0);
    putU16(out, w);
    putU16(out, h);
    out.append('\0');
    out.append('\x08');
    QByteArray data;
    std::uint32_t bits = 0;
    int nbits = 0;
    auto code = [&](int c) {
      bits |= static_cast<std::uint32_t>(c) << nbits;
      nbits += 9;
      while (nbits >= 8) {
        data.append(static_cast<char>(bits & 0xFF));
        bits >>= 8;
        nbits -= 8;
      }
    };
    code(256);
    for (int i = 0; i < w * h; ++i) {
      if (i > 0 && i % 200 == 0) code(256);
      code(f);
    }
    code(257);
    if (nbits > 0) data.append(static_cast<char>(bits & 0xFF));
    for (qsizetype at = 0; at < data.size(); at += 255) {
      const QByteArray block = data.mid(at, 255);
      out.append(static_cast<char>(block.size()));
      out += block;
    }
    out.append('\0');
  }
  out.append(';');
  return out;
}

struct IconEntry {
  int side;
  QColor colour;
  bool png;
};

// An icon file with the given entries, in that order: PNG entries as PNG
// data, the others as the BMP entries Qt's icon writer makes.
inline QByteArray icoFile(const QVector<IconEntry>& entries) {
  QByteArray directory;
  QByteArray data;
  const int first = 6 + 16 * static_cast<int>(entries.size());
  for (const IconEntry& e : entries) {
    const QImage image = filled(e.side, e.side, e.colour, QImage::Format_ARGB32);
    QByteArray entry;
    QByteArray body;
    if (e.png) {
      body = encoded(image, "png");
      entry = QByteArray(16, '\0');
      entry[0] = static_cast<char>(e.side >= 256 ? 0 : e.side);
      entry[1] = static_cast<char>(e.side >= 256 ? 0 : e.side);
      entry[4] = 1;
      entry[6] = 32;
    } else {
      const QByteArray single = encoded(image, "ico");
      entry = single.mid(6, 16);
      body = single.mid(qFromLittleEndian<std::uint32_t>(single.constData() + 18),
                        qFromLittleEndian<std::uint32_t>(single.constData() + 14));
    }
    qToLittleEndian(static_cast<std::uint32_t>(body.size()), entry.data() + 8);
    qToLittleEndian(static_cast<std::uint32_t>(first + data.size()), entry.data() + 12);
    directory += entry;
    data += body;
  }
  QByteArray out;
  putU16(out, 0);
  putU16(out, 1);
  putU16(out, static_cast<int>(entries.size()));
  return out + directory + data;
}

// A placeable metafile, 100 x 100 pixels, filled with one colour.
inline QByteArray wmfFile(const QColor& colour) {
  WmfBuilder b;
  b.createPen(5, 0, Qt::black).select(0);
  b.createBrush(0, colour).select(1);
  b.rectangle(0, 0, 100, 100);
  return b.placeable(0, 0, 100, 100, 96);
}

}  // namespace rindova::test
