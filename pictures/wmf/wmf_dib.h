#pragma once

// The device-independent bitmaps inside metafile records, decoded by
// building a BMP file around them for Qt's BMP reader, or, for a bitmap
// whose compression says JPEG or PNG, by that reader alone: its data is
// never looked at to choose a reader, and data that is not of the kind the
// header names is refused.  Bounded as the loader bounds a picture file: a
// bitmap larger than kMaxBitmapPixels (by the bitmap header, or by the
// embedded picture's own header), or whose data is out of proportion to
// its record (dib_header.h, decode_charge.h), is refused before it is
// decoded; each decode is charged to the decode budget for what its reader
// holds, and reads through a device that stops at the player's deadline.

#include <QByteArrayView>
#include <QImage>
#include <stop_token>

#include "pictures/deadline.h"

namespace rindova::qt::wmf {

// `dib` starts at the bitmap's info header and runs to the end of its
// record.  colour_usage: kDibRgbColours or kDibPalColours (a table of
// palette indices, drawn with the default palette's colours).  A null
// image when the bitmap cannot be decoded, or not by `deadline`.
QImage decodeDib(QByteArrayView dib, int colour_usage, Deadline deadline = kNoDeadline,
                 const std::stop_token& stop = {});

}  // namespace rindova::qt::wmf
