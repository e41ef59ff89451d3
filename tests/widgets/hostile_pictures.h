#pragma once

// Picture files built to hurt a loader: small files that claim huge
// pictures, headers that make a naive reader do quadratic work, metafiles
// whose few records cost much drawing.  Made by the tests, the fuzzers' seed
// writer and the hostile-file benchmark; never downloaded.

#include <zlib.h>

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QVector>
#include <QtEndian>
#include <cstdint>

#include "tests/widgets/picture_files.h"
#include "tests/widgets/wmf_builder.h"

namespace rindova::test {

inline void putBigU16(QByteArray& out, int v) {
  out.append(static_cast<char>((v >> 8) & 0xFF));
  out.append(static_cast<char>(v & 0xFF));
}

inline void putBigU32(QByteArray& out, std::uint32_t v) {
  putBigU16(out, static_cast<int>(v >> 16));
  putBigU16(out, static_cast<int>(v & 0xFFFF));
}

// A 16 x 16 JPEG whose frame header claims width x height: the scans hold
// the data of the small picture, the decoder is told of a huge one.
inline QByteArray jpegClaiming(int width, int height, bool progressive) {
  QByteArray bytes = encoded(noise(16, 16), "jpeg", progressive);
  for (qsizetype i = 2; i + 9 < bytes.size(); ++i) {
    const auto m = static_cast<unsigned char>(bytes[i + 1]);
    if (static_cast<unsigned char>(bytes[i]) == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2)) {
      bytes[i + 5] = static_cast<char>((height >> 8) & 0xFF);
      bytes[i + 6] = static_cast<char>(height & 0xFF);
      bytes[i + 7] = static_cast<char>((width >> 8) & 0xFF);
      bytes[i + 8] = static_cast<char>(width & 0xFF);
      break;
    }
  }
  return bytes;
}

// A photograph-like picture: gradients under fine noise, so that it
// compresses as a camera's picture does, not to nothing.
inline QImage photograph(int width, int height) {
  QImage photo(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
    for (int x = 0; x < width; ++x)
      row[x] = qRgb(x * 255 / width, y * 255 / height, ((x ^ y) * 2654435761u) >> 24);
  }
  return photo;
}

// A small JPEG with `count` comment markers (and as many of the markers a
// reader keeps: APP1, APP2) right after its start.
inline QByteArray jpegWithMarkers(int count, unsigned char marker = 0xFE) {
  const QByteArray picture = encoded(noise(16, 16), "jpeg");
  QByteArray out = picture.left(2);
  out.reserve(picture.size() + qsizetype{count} * 8);
  for (int i = 0; i < count; ++i) {
    out.append('\xFF');
    out.append(static_cast<char>(marker));
    putBigU16(out, 6);
    out.append("abcd", 4);
  }
  return out + picture.mid(2);
}

// A PNG of side x side RGBA pixels, every byte `fill` (0: transparent
// black; 0xFF: opaque white).  With `rows` below side, only that many rows
// of pixel data follow (a truncated file: the reader learns the size from
// the header alone).
inline QByteArray pngOfSide(int side, int rows, char fill = 0) {
  auto chunk = [](QByteArray& out, const char* type, const QByteArray& data) {
    putBigU32(out, static_cast<std::uint32_t>(data.size()));
    QByteArray body = QByteArray(type, 4) + data;
    out += body;
    putBigU32(out,
              static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()),
                                               static_cast<uInt>(body.size()))));
  };
  QByteArray out("\x89PNG\r\n\x1A\n", 8);
  QByteArray header;
  putBigU32(header, static_cast<std::uint32_t>(side));
  putBigU32(header, static_cast<std::uint32_t>(side));
  header.append("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  chunk(out, "IHDR", header);

  z_stream z{};
  deflateInit(&z, 9);
  QByteArray row(qsizetype{side} * 4 + 1, fill);
  row[0] = '\0';  // no filter
  QByteArray compressed;
  QByteArray buffer(1 << 16, '\0');
  auto drain = [&](int flush) {
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer.data());
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      compressed.append(buffer.constData(), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
  };
  for (int y = 0; y < rows; ++y) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
    z.avail_in = static_cast<uInt>(row.size());
    drain(Z_NO_FLUSH);
  }
  drain(rows >= side ? Z_FINISH : Z_SYNC_FLUSH);
  deflateEnd(&z);
  chunk(out, "IDAT", compressed);
  if (rows >= side) chunk(out, "IEND", {});
  return out;
}

// An icon whose one entry is `png`, announced in the directory as 256 x 256.
inline QByteArray icoWithPng(const QByteArray& png) {
  QByteArray out;
  putU16(out, 0);
  putU16(out, 1);
  putU16(out, 1);
  out.append(QByteArray("\x00\x00\x00\x00\x01\x00\x20\x00", 8));
  putU32(out, static_cast<std::uint32_t>(png.size()));
  putU32(out, 22);
  return out + png;
}

// A GIF whose logical screen is width x height around a 1 x 1 frame.
inline QByteArray gifClaiming(int width, int height) {
  QByteArray out("GIF89a");
  putU16(out, width);
  putU16(out, height);
  out.append("\x80\x00\x00", 3);  // a 2-colour global table
  out.append("\x00\x00\x00\xFF\xFF\xFF", 6);
  out.append(',');
  putU16(out, 0);
  putU16(out, 0);
  putU16(out, 1);
  putU16(out, 1);
  out.append('\0');
  out.append("\x02\x02\x44\x01\x00;", 6);  // one pixel of colour 1
  return out;
}

// A metafile of 100 x 100 pixels, red all over, with one StretchDIBits
// record over the whole frame whose bitmap says `compression` (4: JPEG,
// 5: PNG) and carries `picture` as its data, its header declaring `size`.
// With `records` above 1, that many such records one after another.  The
// header's depth is `bit_count`: 0 as the system writes it for such
// bitmaps, or a depth a BMP could have.
inline QByteArray wmfWithPicture(int compression, const QByteArray& picture, QSize size,
                                 int records = 1, int bit_count = 0) {
  QByteArray dib;
  putU32(dib, 40);
  putU32(dib, static_cast<std::uint32_t>(size.width()));
  putU32(dib, static_cast<std::uint32_t>(size.height()));
  putU16(dib, 1);
  putU16(dib, bit_count);
  putU32(dib, static_cast<std::uint32_t>(compression));
  putU32(dib, static_cast<std::uint32_t>(picture.size()));
  for (int i = 0; i < 4; ++i) putU32(dib, 0);
  QByteArray params;
  putU32(params, 0x00CC0020);  // SRCCOPY
  putU16(params, 0);           // RGB colours
  for (int v : {size.height(), size.width(), 0, 0, 100, 100, 0, 0}) putU16(params, v);
  WmfBuilder b;
  b.createPen(5, 0, Qt::black).select(0).createBrush(0, Qt::red).select(1);
  b.rectangle(0, 0, 101, 101);
  for (int i = 0; i < records; ++i) b.raw(0x0F43, params + dib + picture);
  return b.placeable(0, 0, 100, 100, 96);
}

// An SVG picture of side x side pixels holding `circles` blurred circles
// (each costs its renderer a pass over its area).
inline QByteArray svgOfCircles(int side, int circles) {
  QByteArray out = "<svg xmlns='http://www.w3.org/2000/svg' width='" + QByteArray::number(side) +
                   "' height='" + QByteArray::number(side) + "'>";
  for (int i = 0; i < circles; ++i)
    out += "<circle cx='" + QByteArray::number((i * 37) % side) + "' cy='" +
           QByteArray::number((i * 91) % side) + "' r='" + QByteArray::number(side / 2) +
           "' fill='blue' fill-opacity='0.5'/>";
  return out + "</svg>";
}

// A progressive JPEG whose last scan is repeated `times` over before the
// end of the image: each repeat makes the decoder pass over all of the
// picture's coefficients again.
inline QByteArray jpegWithRepeatedScans(const QByteArray& progressive, int times) {
  qsizetype last_scan = -1;
  for (qsizetype i = 2; i + 1 < progressive.size(); ++i)
    if (static_cast<unsigned char>(progressive[i]) == 0xFF &&
        static_cast<unsigned char>(progressive[i + 1]) == 0xDA)
      last_scan = i;
  const qsizetype end = progressive.size() - 2;  // the end-of-image marker
  if (last_scan < 0) return progressive;
  const QByteArray scan = progressive.mid(last_scan, end - last_scan);
  QByteArray out = progressive.left(end);
  out.reserve(out.size() + scan.size() * times + 2);
  for (int i = 0; i < times; ++i) out += scan;
  return out + progressive.right(2);
}

// A top-down BMP of width x height pixels, `bits` deep (1, 8 or 24), in
// one colour: the header's height is negative.
inline QByteArray topDownBmp(int width, int height, int bits = 24) {
  const qsizetype row = (qsizetype{width} * bits + 31) / 32 * 4;
  QByteArray table;
  if (bits <= 8)
    for (int i = 0; i < (1 << bits); ++i) table += tableEntry(i % 2 ? Qt::white : Qt::darkGray);
  return bmpFile(infoHeader(width, -height, bits, 0, 0), table,
                 QByteArray(row * height, bits == 1 ? '\x55' : '\x60'));
}

// A small SVG picture: a blue square.
inline QByteArray svgSquare() {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
         "<rect width='64' height='64' fill='blue'/></svg>";
}

// An RLE8 BMP of width x height whose data ends at once (an end-of-bitmap
// code): every pixel is the background colour, the file is a few bytes.
inline QByteArray rle8Claiming(int width, int height) {
  return bmpFile(infoHeader(width, height, 8, 1, 2), tableEntry(Qt::black) + tableEntry(Qt::red),
                 QByteArray("\x00\x01", 2));
}

// A placeable metafile of frame x frame pixels holding one polygon of
// `points` vertices that zig-zags from the top edge to the bottom one and
// back, crossing itself at every turn (every row of the picture crosses
// every edge), drawn with a pen `pen` logical units wide.
inline QByteArray zigzagWmf(int points, int frame, int pen) {
  WmfBuilder b;
  b.createPen(0, pen, Qt::blue).select(0).createBrush(0, Qt::red).select(1);
  QVector<QPoint> zigzag;
  for (int i = 0; i < points; ++i)
    zigzag << QPoint((i * (frame - 1)) / std::max(points - 1, 1), i % 2 == 0 ? 0 : frame - 1);
  b.polygon(zigzag);
  return b.placeable(0, 0, frame, frame, 96);
}

// A placeable metafile of frame x frame pixels holding one polyline of
// `points` vertices that zig-zags from the top edge to the bottom one,
// drawn with a pen `pen` pixels wide: every edge of its outline is sloped
// and runs down the whole picture.
inline QByteArray strokedZigzagWmf(int points, int frame, int pen) {
  WmfBuilder b;
  b.createPen(0, pen, Qt::blue).select(0);
  QVector<QPoint> zigzag;
  for (int i = 0; i < points; ++i)
    zigzag << QPoint((i * (frame - 1)) / std::max(points - 1, 1), i % 2 == 0 ? 0 : frame - 1);
  b.polyline(zigzag);
  return b.placeable(0, 0, frame, frame, 96);
}

// A placeable metafile of frame x frame pixels whose text records draw
// `lines` lines of 100 Japanese characters each, em pixels high.
inline QByteArray textWmf(int lines, int em, int frame) {
  WmfBuilder b;
  b.createFont(-em, 128, QByteArray("\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E"))
      .select(0);
  QByteArray text;
  for (int i = 0; i < 100; ++i) text += QByteArray("\x93\xFA\x96\x7B", 4);
  for (int line = 0; line < lines; ++line) b.textOut(0, (line * em) % frame, text);
  return b.placeable(0, 0, frame, frame, 96);
}

}  // namespace rindova::test
