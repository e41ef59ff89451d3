#pragma once

// The device-independent bitmaps inside metafile records, decoded by
// building a BMP file around them for Qt's BMP reader (or, for JPEG and
// PNG bitmaps, by the matching reader).  Bounded: a bitmap larger than
// kMaxBitmapPixels, or whose data is out of proportion to its record
// (dib_header.h), is refused before it is decoded.

#include <QByteArrayView>
#include <QImage>

namespace rindova::qt::wmf {

// `dib` starts at the bitmap's info header and runs to the end of its
// record.  colour_usage: kDibRgbColours or kDibPalColours (a table of
// palette indices, drawn with the default palette's colours).  A null
// image when the bitmap cannot be decoded.
QImage decodeDib(QByteArrayView dib, int colour_usage);

}  // namespace rindova::qt::wmf
