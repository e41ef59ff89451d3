// The bitmap records of the player: the DIB blits, StretchDIBits,
// SetDIBitsToDevice and PatBlt, with the raster operations that have a
// meaning on a picture of its own (copy, and, or, xor, inversions, fills).

#include <algorithm>
#include <cmath>

#include "pictures/dib_header.h"
#include "pictures/wmf/wmf_dib.h"
#include "pictures/wmf/wmf_limits.h"
#include "pictures/wmf/wmf_player.h"
#include "pictures/wmf/wmf_records.h"

namespace rindova::qt::wmf {

namespace {

// The composition that gives a raster operation with a source; nullopt for
// an operation that uses no source.
std::optional<QPainter::CompositionMode> sourceMode(std::uint32_t rop) {
  switch (rop) {
    case kSrcAnd:
      return QPainter::RasterOp_SourceAndDestination;
    case kSrcPaint:
      return QPainter::RasterOp_SourceOrDestination;
    case kSrcInvert:
      return QPainter::RasterOp_SourceXorDestination;
    case kSrcErase:
      return QPainter::RasterOp_SourceAndNotDestination;
    case kNotSrcCopy:
      return QPainter::RasterOp_NotSource;
    case kNotSrcErase:
      return QPainter::RasterOp_NotSourceAndNotDestination;
    case kMergePaint:
      return QPainter::RasterOp_NotSourceOrDestination;
    // These need their own cases: the default would take them for a copy. With nullopt the callers
    // decode no bitmap and blit fills the target instead.
    case kPatCopy:
    case kPatInvert:
    case kDstInvert:
    case kBlackness:
    case kWhiteness:
      return std::nullopt;
    default:
      return QPainter::CompositionMode_SourceOver;  // kSrcCopy and the rest
  }
}

// A blit record without a bitmap has one unused word among its parameters, so it is one word
// longer than the parameters of the form with a bitmap. Anything beyond that length must be bitmap
// data.
bool hasBitmap(const WmfRecord& r, qsizetype words_without) { return r.words() > words_without; }

}  // namespace

// The declared size is charged before decoding, so a bitmap that then fails to decode has still
// been paid for. A null image means nothing to draw, not an end to playing.
QImage Player::bitmap(QByteArrayView dib, int colour_usage) {
  const auto header = parseDibHeader(dib);
  if (!header) return {};
  // Each bitmap costs at least a 64 x 64 one: a million tiny ones are as
  // much work as their count.
  bitmap_pixels_ +=
      std::clamp<std::int64_t>(header->width * header->height, 64 * 64, kMaxTotalBitmapPixels + 1);
  // The total is never lowered, so once it passes the limit every later bitmap is refused too.
  // Clamping to one above the limit lets a single huge header use it up while keeping each
  // addition small.
  if (bitmap_pixels_ > kMaxTotalBitmapPixels) return {};
  return decodeDib(dib, colour_usage, deadline_, stop_);
}

// Draws `source` so that its top left lands on `corner` and its bottom right on `opposite`. True
// means that playing goes on, even when there was nothing to draw; false makes the render loop
// stop.
bool Player::blit(const QImage& image, QRect source, QPointF corner, QPointF opposite,
                  std::uint32_t rop) {
  const QRectF target = QRectF(corner, opposite).normalized();
  if (target.width() <= 0 || target.height() <= 0) return true;
  const auto mode = sourceMode(rop);
  // This comes before the null image test because operations without a source arrive here with a
  // null image and must still fill.
  if (!mode) return fillWithRop(target, rop);
  if (image.isNull()) return true;
  source = source.normalized().intersected(image.rect());
  if (source.isEmpty()) return true;
  if (!spendArea(target)) return false;
  // Normalizing the target lost its direction, so it is read from the corners: a corner at x 100
  // with its opposite at 40 gives a target from 40 to 100, drawn mirrored.
  const bool mirror_x = opposite.x() < corner.x();
  const bool mirror_y = opposite.y() < corner.y();
  prepare(false, false);
  painter_.setCompositionMode(*mode);
  const bool shrinking = target.width() < source.width() || target.height() < source.height();
  // A bitmap made smaller on either axis is filtered; one only enlarged keeps its hard pixel edges
  // unless the record state asks for halftone.
  painter_.setRenderHint(QPainter::SmoothPixmapTransform,
                         shrinking || dc_.stretch_mode == kHalftone);
  // Only the source part is copied and flipped, and the piece starts at 0, 0, which is why `from`
  // is then the piece's own rectangle.
  const QImage piece =
      mirror_x || mirror_y ? image.copy(source).mirrored(mirror_x, mirror_y) : QImage();
  const QImage& drawn = piece.isNull() ? image : piece;
  const QRectF from = piece.isNull() ? QRectF(source) : QRectF(piece.rect());
  // Only the part of the target near the picture, and its part of the source.
  const QRectF seen = target.intersected(safeRect());
  if (seen.isEmpty()) return true;
  // Source pixels per target pixel. With a source 100 wide on a target 1000 wide from 0, sx is
  // 0.1; a seen part from 200, 300 wide, then takes 30 source pixels from 20.
  const double sx = from.width() / target.width();
  const double sy = from.height() / target.height();
  const QRectF seen_from(from.left() + (seen.left() - target.left()) * sx,
                         from.top() + (seen.top() - target.top()) * sy, seen.width() * sx,
                         seen.height() * sy);
  painter_.drawImage(seen, drawn, seen_from);
  return true;
}

// Parameters are stored in the reverse of the call's order, so height precedes width and top
// precedes left. The raster operation fills words 0 and 1.
bool Player::patBlt(const WmfRecord& r) {
  if (!r.has(6)) return true;
  const int height = r.i16(2);
  const int width = r.i16(3);
  const int top = r.i16(4);
  const int left = r.i16(5);
  return fillWithRop(rect(left, top, left + width, top + height), r.u32(0));
}

// With a bitmap, eight words of parameters precede it. Without one there are nine, as word 4 is
// unused, and the target's height starts at word 5 instead of 4.
bool Player::dibBitBlt(const WmfRecord& r) {
  const std::uint32_t rop = r.u32(0);
  if (!hasBitmap(r, 9)) {
    if (!r.has(9)) return true;
    const int height = r.i16(5), width = r.i16(6), y = r.i16(7), x = r.i16(8);
    return blit(QImage(), QRect(), point(x, y), point(x + width, y + height), rop);
  }
  if (!r.has(8)) return true;
  const int y_src = r.i16(2), x_src = r.i16(3), height = r.i16(4), width = r.i16(5);
  const int y = r.i16(6), x = r.i16(7);
  // An operation that ignores its source skips the decode and so spends nothing of the bitmap
  // allowance.
  const QImage image = sourceMode(rop) ? bitmap(r.bytesFrom(8), kDibRgbColours) : QImage();
  return blit(image, QRect(x_src, y_src, width, height), point(x, y), point(x + width, y + height),
              rop);
}

// Laid out as in dibBitBlt with two more words for the source's own size: the bitmap starts at
// word 10, and the form without one has eleven words, word 6 unused.
bool Player::dibStretchBlt(const WmfRecord& r) {
  const std::uint32_t rop = r.u32(0);
  if (!hasBitmap(r, 11)) {
    if (!r.has(11)) return true;
    const int height = r.i16(7), width = r.i16(8), y = r.i16(9), x = r.i16(10);
    return blit(QImage(), QRect(), point(x, y), point(x + width, y + height), rop);
  }
  if (!r.has(10)) return true;
  const int src_h = r.i16(2), src_w = r.i16(3), y_src = r.i16(4), x_src = r.i16(5);
  const int height = r.i16(6), width = r.i16(7), y = r.i16(8), x = r.i16(9);
  const QImage image = sourceMode(rop) ? bitmap(r.bytesFrom(10), kDibRgbColours) : QImage();
  return blit(image, QRect(x_src, y_src, src_w, src_h), point(x, y), point(x + width, y + height),
              rop);
}

bool Player::stretchDib(const WmfRecord& r) {
  if (!r.has(11)) return true;
  const std::uint32_t rop = r.u32(0);
  const int usage = r.u16(2);
  const int src_h = r.i16(3), src_w = r.i16(4), y_src = r.i16(5), x_src = r.i16(6);
  const int height = r.i16(7), width = r.i16(8), y = r.i16(9), x = r.i16(10);
  const QByteArrayView dib = r.bytesFrom(11);
  const QImage image = sourceMode(rop) ? bitmap(dib, usage) : QImage();
  // The source's y counts from the bottom row of a bottom-up bitmap.
  const auto header = parseDibHeader(dib);
  // QImage rows count from the top: in a bottom-up bitmap of 100 rows, y_src 10 and src_h 20 give
  // a top of 100 - 10 - 20 = 70.
  const int top =
      header && !header->top_down && !image.isNull() ? image.height() - y_src - src_h : y_src;
  return blit(image, QRect(x_src, top, src_w, src_h), point(x, y), point(x + width, y + height),
              rop);
}

bool Player::setDibToDevice(const WmfRecord& r) {
  if (!r.has(9)) return true;
  const int usage = r.u16(0);
  const int y_dib = r.i16(3), x_dib = r.i16(4), height = r.i16(5), width = r.i16(6);
  const int y = r.i16(7), x = r.i16(8);
  const QByteArrayView dib = r.bytesFrom(9);
  const QImage image = bitmap(dib, usage);
  // Left early because the flip below needs the decoded height, and a copy has nothing to draw
  // without its source.
  if (image.isNull()) return true;
  const auto header = parseDibHeader(dib);
  const int top = header && !header->top_down ? image.height() - y_dib - height : y_dib;
  // Drawn unscaled, in device pixels, from its logical corner.
  const QPointF corner = point(x, y);
  // The size is scaled by out_x_ and out_y_ alone instead of passing through point() as in the
  // other blits: a width of 50 with out_x_ 2 covers 100 picture pixels.
  const QPointF opposite(corner.x() + width * out_x_, corner.y() + height * out_y_);
  return blit(image, QRect(x_dib, top, width, height), corner, opposite, kSrcCopy);
}

}  // namespace rindova::qt::wmf
