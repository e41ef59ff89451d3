/*
 * Builds the bytes of a Windows Metafile in memory, little-endian on any host. The drawing methods
 * arrange their arguments as the file stores them and end in raw(), which puts the size and
 * function in front and appends to one shared buffer. They return the builder itself, so calls
 * chain, and the order of calls is the order of records. plain() and placeable() copy the buffer
 * behind a header and leave the builder unchanged, so it can be wrapped again or extended. Object
 * indexes and argument values are the caller's concern, which lets tests write nonsense on
 * purpose.
 */
#pragma once

// A tiny builder of Windows Metafiles for tests: records are appended one
// by one, then wrapped in a placeable or a plain header.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QVector>
#include <QtEndian>
#include <cstdint>
#include <initializer_list>

namespace rindova::test {

inline void putU16(QByteArray& out, int v) {
  // Keeps the low 16 bits of v, so signed and unsigned fields share one function: -100 is stored
  // as 9C FF, 65535 as FF FF, and 65536 wraps to 0.
  char b[2];
  qToLittleEndian(static_cast<std::uint16_t>(v), b);
  out.append(b, 2);
}

inline void putU32(QByteArray& out, std::uint32_t v) {
  char b[4];
  qToLittleEndian(v, b);
  out.append(b, 4);
}

// 0x00BBGGRR.
inline std::uint32_t colourRef(const QColor& c) {
  return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
         (static_cast<std::uint32_t>(c.blue()) << 16);
}

// A bottom-up 24-bit bitmap (info header, pixels) of `image`.
inline QByteArray dib24(const QImage& image) {
  QByteArray out;
  const int w = image.width(), h = image.height();
  // The bitmap format pads rows to a multiple of four bytes. An image 2 pixels wide has 6 bytes of
  // colour a row, and (6 + 3) / 4 * 4 = 8, so two zero bytes follow; with 2 rows the result is 40
  // + 16 = 56 bytes.
  const int row = (w * 3 + 3) / 4 * 4;
  putU32(out, 40);
  putU32(out, static_cast<std::uint32_t>(w));
  // A positive height marks the rows as bottom-up, which is why the loop below starts at the last
  // row.
  putU32(out, static_cast<std::uint32_t>(h));
  putU16(out, 1);
  putU16(out, 24);
  putU32(out, 0);
  putU32(out, static_cast<std::uint32_t>(row * h));
  putU32(out, 0);
  putU32(out, 0);
  putU32(out, 0);
  putU32(out, 0);
  for (int y = h - 1; y >= 0; --y) {
    QByteArray line;
    for (int x = 0; x < w; ++x) {
      const QRgb p = image.pixel(x, y);
      line.append(static_cast<char>(qBlue(p)));
      line.append(static_cast<char>(qGreen(p)));
      line.append(static_cast<char>(qRed(p)));
    }
    line.append(QByteArray(row - line.size(), '\0'));
    out += line;
  }
  return out;
}

class WmfBuilder {
 public:
  // A record of 16-bit words (each given as a signed or unsigned value).
  WmfBuilder& record(int function, std::initializer_list<int> words) {
    QByteArray params;
    for (int w : words) putU16(params, w);
    return raw(function, params);
  }
  // A record whose parameters are the given bytes (padded to whole words).
  WmfBuilder& raw(int function, QByteArray params) {
    // Sizes are counted in 16-bit words, so an odd byte would make the next record start half a
    // word off.
    if (params.size() % 2) params.append('\0');
    // The 3 is the record's own head, two words of size and one of function. A rectangle has 8
    // bytes of parameters, so its size is 3 + 4 = 7.
    putU32(records_, static_cast<std::uint32_t>(3 + params.size() / 2));
    putU16(records_, function);
    records_ += params;
    ++count_;
    return *this;
  }
  // Bytes as they are, for damaged records.
  WmfBuilder& bytes(const QByteArray& b) {
    // No head is added and count_ stays as it was, so the caller supplies size and function too.
    // An odd length would shift the records that follow by a byte.
    records_ += b;
    return *this;
  }

  // Arguments are stored last one first, so y precedes x. The point lists of poly() and
  // polyPolygon() are the exception and go x first.
  WmfBuilder& setWindowOrg(int x, int y) { return record(0x020B, {y, x}); }
  WmfBuilder& setWindowExt(int x, int y) { return record(0x020C, {y, x}); }
  WmfBuilder& setViewportOrg(int x, int y) { return record(0x020D, {y, x}); }
  WmfBuilder& setViewportExt(int x, int y) { return record(0x020E, {y, x}); }
  WmfBuilder& setMapMode(int mode) { return record(0x0103, {mode}); }
  WmfBuilder& setBkMode(int mode) { return record(0x0102, {mode}); }
  WmfBuilder& setBkColor(const QColor& c) { return colourRecord(0x0201, c); }
  WmfBuilder& setTextColor(const QColor& c) { return colourRecord(0x0209, c); }
  WmfBuilder& setTextAlign(int align) { return record(0x012E, {align}); }
  WmfBuilder& setPolyFillMode(int mode) { return record(0x0106, {mode}); }
  WmfBuilder& setRop2(int rop) { return record(0x0104, {rop}); }
  WmfBuilder& saveDc() { return record(0x001E, {}); }
  WmfBuilder& restoreDc(int n) { return record(0x0127, {n}); }
  WmfBuilder& select(int index) { return record(0x012D, {index}); }
  WmfBuilder& deleteObject(int index) { return record(0x01F0, {index}); }
  WmfBuilder& moveTo(int x, int y) { return record(0x0214, {y, x}); }
  WmfBuilder& lineTo(int x, int y) { return record(0x0213, {y, x}); }

  WmfBuilder& createPen(int style, int width, const QColor& c) {
    const std::uint32_t v = colourRef(c);
    // The width is stored as a point whose y is unused, hence the 0. The colour is split into two
    // words, the low one first: (230, 10, 20) is 0x00140AE6, written as 0x0AE6 and then 0x0014.
    return record(0x02FA,
                  {style, width, 0, static_cast<int>(v & 0xFFFF), static_cast<int>(v >> 16)});
  }
  WmfBuilder& createBrush(int style, const QColor& c, int hatch = 0) {
    const std::uint32_t v = colourRef(c);
    return record(0x02FC, {style, static_cast<int>(v & 0xFFFF), static_cast<int>(v >> 16), hatch});
  }
  // `face` in the bytes the file stores (the system's code page).
  WmfBuilder& createFont(int height, int charset, const QByteArray& face, int weight = 400) {
    QByteArray p;
    for (int w : {height, 0, 0, 0, weight}) putU16(p, w);
    p.append('\0');  // italic
    p.append('\0');  // underline
    p.append('\0');  // strike out
    p.append(static_cast<char>(charset));
    p.append(QByteArray(4, '\0'));  // precisions, quality, pitch and family
    // The name field is a fixed 32 bytes; cutting at 31 leaves room for at least one closing zero.
    QByteArray name = face.left(31);
    name.append(QByteArray(32 - name.size(), '\0'));
    p += name;
    return raw(0x02FB, p);
  }

  WmfBuilder& rectangle(int l, int t, int r, int b) { return record(0x041B, {b, r, t, l}); }
  WmfBuilder& ellipse(int l, int t, int r, int b) { return record(0x0418, {b, r, t, l}); }
  WmfBuilder& roundRect(int l, int t, int r, int b, int w, int h) {
    return record(0x061C, {h, w, b, r, t, l});
  }
  WmfBuilder& arcFamily(int function, int l, int t, int r, int b, QPoint start, QPoint end) {
    return record(function, {end.y(), end.x(), start.y(), start.x(), b, r, t, l});
  }
  WmfBuilder& intersectClip(int l, int t, int r, int b) { return record(0x0416, {b, r, t, l}); }
  WmfBuilder& excludeClip(int l, int t, int r, int b) { return record(0x0415, {b, r, t, l}); }
  WmfBuilder& poly(int function, const QVector<QPoint>& points) {
    QByteArray p;
    putU16(p, static_cast<int>(points.size()));
    for (const QPoint& q : points) {
      putU16(p, q.x());
      putU16(p, q.y());
    }
    return raw(function, p);
  }
  WmfBuilder& polygon(const QVector<QPoint>& points) { return poly(0x0324, points); }
  WmfBuilder& polyline(const QVector<QPoint>& points) { return poly(0x0325, points); }
  WmfBuilder& polyPolygon(const QVector<QVector<QPoint>>& polygons) {
    QByteArray p;
    putU16(p, static_cast<int>(polygons.size()));
    // The point counts of the polygons come first and the points follow end to end, so a reader
    // needs the whole count list to find where a polygon begins.
    for (const auto& poly : polygons) putU16(p, static_cast<int>(poly.size()));
    for (const auto& poly : polygons)
      for (const QPoint& q : poly) {
        putU16(p, q.x());
        putU16(p, q.y());
      }
    return raw(0x0538, p);
  }
  WmfBuilder& textOut(int x, int y, const QByteArray& text) {
    QByteArray p;
    putU16(p, static_cast<int>(text.size()));
    p += text;
    if (text.size() % 2) p.append('\0');
    putU16(p, y);
    putU16(p, x);
    return raw(0x0521, p);
  }
  WmfBuilder& extTextOut(int x, int y, const QByteArray& text, int options = 0, QRect box = QRect(),
                         const QVector<int>& dx = {}) {
    QByteArray p;
    putU16(p, y);
    putU16(p, x);
    putU16(p, static_cast<int>(text.size()));
    putU16(p, options);
    // The box is present only when one of these two option bits is set, so the options decide
    // where the text begins.
    if (options & 0x0006) {
      putU16(p, box.left());
      putU16(p, box.top());
      // QRect's right() is left + width - 1, so one is added to get the outer edge: QRect(10, 10,
      // 80, 80) is written as 10, 10, 90, 90.
      putU16(p, box.right() + 1);
      putU16(p, box.bottom() + 1);
    }
    p += text;
    if (text.size() % 2) p.append('\0');
    for (int d : dx) putU16(p, d);
    return raw(0x0A32, p);
  }
  // StretchDIBits of the whole bitmap onto the logical rectangle.
  WmfBuilder& stretchDib(int x, int y, int w, int h, const QImage& image) {
    QByteArray p;
    putU32(p, 0x00CC0020);
    putU16(p, 0);  // RGB colours
    // Source height, width, y and x, then the target's height, width, y and x. A negative w or h
    // passes through and asks for a mirrored picture.
    for (int v : {image.height(), image.width(), 0, 0, h, w, y, x}) putU16(p, v);
    return raw(0x0F43, p + dib24(image));
  }
  WmfBuilder& dibStretchBlt(int x, int y, int w, int h, const QImage& image) {
    QByteArray p;
    putU32(p, 0x00CC0020);
    for (int v : {image.height(), image.width(), 0, 0, h, w, y, x}) putU16(p, v);
    return raw(0x0B41, p + dib24(image));
  }
  // BitBlt of the bitmap's part from (sx, sy), w x h, to (x, y).
  WmfBuilder& dibBitBlt(int x, int y, int w, int h, int sx, int sy, const QImage& image) {
    QByteArray p;
    putU32(p, 0x00CC0020);
    for (int v : {sy, sx, h, w, y, x}) putU16(p, v);
    return raw(0x0940, p + dib24(image));
  }
  WmfBuilder& setDibToDevice(int x, int y, const QImage& image) {
    QByteArray p;
    for (int v : {0, image.height(), 0, 0, 0, image.height(), image.width(), y, x}) putU16(p, v);
    return raw(0x0D33, p + dib24(image));
  }

  int count() const { return count_; }

  // With the placeable header: frame (left, top, right, bottom) and units
  // per inch.
  QByteArray placeable(int left, int top, int right, int bottom, int inch, int objects = 16) const {
    QByteArray out;
    putU32(out, 0x9AC6CDD7);
    putU16(out, 0);
    for (int v : {left, top, right, bottom, inch}) putU16(out, v);
    putU32(out, 0);
    std::uint16_t sum = 0;
    // The checksum is the XOR of the ten words before it, 4 + 2 + 8 + 2 + 4 = 20 bytes, so it has
    // to come after those fields. With it the header is 22 bytes long.
    for (int i = 0; i < 10; ++i) sum ^= qFromLittleEndian<std::uint16_t>(out.constData() + i * 2);
    putU16(out, sum);
    return out + plain(objects);
  }

  QByteArray plain(int objects = 16) const {
    QByteArray out;
    putU16(out, 1);
    putU16(out, 9);
    putU16(out, 0x0300);
    // The file size in words: 9 of header, the records, and 3 of the EOF record added below. A
    // single rectangle gives 9 + 7 + 3 = 19.
    putU32(out, static_cast<std::uint32_t>(9 + records_.size() / 2 + 3));
    putU16(out, objects);
    putU32(out, 0);
    putU16(out, 0);
    out += records_;
    putU32(out, 3);  // EOF
    putU16(out, 0);
    return out;
  }

 private:
  WmfBuilder& colourRecord(int function, const QColor& c) {
    const std::uint32_t v = colourRef(c);
    return record(function, {static_cast<int>(v & 0xFFFF), static_cast<int>(v >> 16)});
  }

  QByteArray records_;
  int count_ = 0;
};

}  // namespace rindova::test
