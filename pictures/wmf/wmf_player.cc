/*
 * Replays metafile records: play() charges a fixed cost for each one, then changes the state in
 * dc_, updates the object table or hands the record to a drawing method. Coordinates go from
 * logical units through dc_.mapping to the natural-size device, then by out_x_ and out_y_ to
 * output pixels. Create records fill objects_, and later records name its entries by index. The
 * clip is held in output pixels and marked dirty when it changes, for prepare() to pass on to the
 * painter. Points and estimated nanoseconds add up over the whole picture, and false from play()
 * means that a budget is spent.
 */
#include "pictures/wmf/wmf_player.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "pictures/wmf/wmf_dib.h"
#include "pictures/wmf/wmf_limits.h"
#include "pictures/wmf/wmf_records.h"

namespace rindova::qt::wmf {

namespace {

// Red is the low byte: 0x000080FF gives red 255, green 128, blue 0. The top byte is ignored.
QColor colourRef(std::uint32_t v) {
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

double clampCoordinate(double v) {
  // Infinity becomes 0 like NaN, not the limit; std::clamp alone would let a NaN through.
  if (!std::isfinite(v)) return 0;
  return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

// The rectangles of a region record, in logical units; the bounding box
// alone when there are more than kMaxRegionRects or no scans.
Region readRegion(const WmfRecord& r) {
  Region region;
  if (!r.has(11)) return region;
  // The record's right and bottom edges are exclusive, while this QRect constructor takes the last
  // pixel inside: edges 10 and 20 give a width of 10.
  const QRect box = QRect(QPoint(r.i16(7), r.i16(8)), QPoint(r.i16(9) - 1, r.i16(10) - 1));
  const int scans = r.u16(5);
  qsizetype at = 11;
  for (int s = 0; s < scans; ++s) {
    // A scan is a count, a top, a bottom, that many x values and the count again. One that is cut
    // short ends the reading, and the rectangles found before it stay.
    if (!r.has(at + 3)) break;
    const int count = r.u16(at);
    const int top = r.i16(at + 1);
    const int bottom = r.i16(at + 2);
    if (!r.has(at + 3 + count + 1)) break;
    // The x values are left and right pairs; an odd last value is left out.
    for (int i = 0; i + 1 < count; i += 2) {
      if (region.rects.size() >= kMaxRegionRects) {
        // Replaces what was gathered so far, so an over-long region grows to its box instead of
        // losing its later scans.
        region.rects = {box};
        return region;
      }
      const int left = r.i16(at + 3 + i);
      const int right = r.i16(at + 3 + i + 1);
      if (right > left && bottom > top)
        region.rects.push_back(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
    // With a count of 2 the next scan starts 3 + 2 + 1 = 6 words on.
    at += 3 + count + 1;
  }
  // Also the way out when the scans were all empty or cut short; with an invalid box the region
  // stays empty.
  if (region.rects.isEmpty() && box.isValid()) region.rects = {box};
  return region;
}

}  // namespace

// A natural width of 200 on an output 400 wide gives out_x_ = 2; the natural size is a divisor and
// must not be zero. The result of the first-touch charge is not looked at here, but the amount
// stays in work_ns_ and counts at the first play().
Player::Player(QPainter& painter, const WmfHeader& header, const Frame& frame, QSize output,
               Deadline deadline, std::stop_token stop)
    : painter_(painter),
      deadline_(deadline),
      stop_(std::move(stop)),
      bounds_(QPoint(0, 0), output),
      out_x_(static_cast<double>(output.width()) / frame.natural.width()),
      out_y_(static_cast<double>(output.height()) / frame.natural.height()),
      objects_(header.object_count) {
  dc_.mapping.window_org = frame.window_org;
  dc_.mapping.window_ext = frame.window_ext;
  // The natural size, not the output size: point() applies out_x_ and out_y_ after the mapping, so
  // the output size here would stretch the picture twice.
  dc_.mapping.viewport_ext = QPointF(frame.natural.width(), frame.natural.height());
  painter_.setRenderHint(QPainter::Antialiasing);
  painter_.setRenderHint(QPainter::TextAntialiasing);
  // The picture's memory becomes real as it is drawn on (wmf_limits.h).
  spendWork(kFirstTouchNs * output.width() * output.height());
}

// Output pixels per logical unit, for lengths and offsets, which must not pick up the mapping's
// origins as point() does. Callers that need a size, such as penWidth(), take the absolute value.
QPointF Player::scaleOut() const {
  const QPointF s = dc_.mapping.scale();
  return {s.x() * out_x_, s.y() * out_y_};
}

QPointF Player::point(double x, double y) const {
  const QPointF d = dc_.mapping.toDevice(x, y);
  // Clamped after both scalings, so that a large stretch cannot push a coordinate past the limit
  // again.
  return {clampCoordinate(d.x() * out_x_), clampCoordinate(d.y() * out_y_)};
}

QRectF Player::rect(int left, int top, int right, int bottom) const {
  // The corners may be given in any order or be swapped by a flipped axis; normalising keeps width
  // and height from being negative.
  return QRectF(point(left, top), point(right, bottom)).normalized();
}

QRect Player::deviceRect(int left, int top, int right, int bottom) const {
  const QRectF r = rect(left, top, right, bottom);
  // Edges are rounded, not sizes, so neighbours that share a logical edge share a pixel edge:
  // edges 0, 10.4 and 20.8 become 0, 10 and 21, widths 10 and 11 without a gap.
  const int l = static_cast<int>(std::lround(r.left()));
  const int t = static_cast<int>(std::lround(r.top()));
  const int rr = static_cast<int>(std::lround(r.right()));
  const int b = static_cast<int>(std::lround(r.bottom()));
  return QRect(l, t, rr - l, b - t);
}

QRegion Player::regionOut(const Region& region) {
  // The + 1 below turns QRect's last pixel back into an exclusive edge before mapping. A region
  // without rectangles gives an empty result, which as a clip hides everything.
  QRegion out;
  for (const QRect& r : region.rects)
    out += deviceRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1).intersected(bounds_);
  return out;
}

bool Player::spendPoints(std::int64_t points) {
  // The sum grows even when the call is refused, so a spent budget stays spent. Negative counts
  // add nothing.
  points_ += std::max<std::int64_t>(points, 0);
  return points_ <= kMaxTotalPoints;
}

bool Player::spendArea(const QRectF& box) {
  // Pixels outside the picture cost nothing, but the 1 + below charges one pixel even for a box
  // that is wholly out of sight.
  const QRectF seen = box.intersected(QRectF(bounds_));
  return spendWork(kAreaNs * (1 + std::max(0.0, seen.width()) * std::max(0.0, seen.height())));
}

// Adds up estimated costs, not measured time, so the same file stops at the same record on a fast
// or a slow machine.
bool Player::spendWork(double nanoseconds) {
  work_ns_ += std::max(nanoseconds, 0.0);
  return work_ns_ <= kMaxDrawingNs;
}

// Each path adds one object, Inert where nothing can be drawn with it, because later records name
// objects by table index and a skipped entry would shift the ones after it. Missing words read as
// 0, so a short record still takes its place.
void Player::createObject(const WmfRecord& r) {
  switch (r.function()) {
    case kCreatePenIndirect: {
      Pen pen;
      pen.style = r.u16(0);
      pen.width = r.i16(1);
      // The width is a point in the record; its y, word 2, is passed over.
      pen.colour = colourRef(r.u32(3));
      objects_.add(pen);
      return;
    }
    case kCreateBrushIndirect: {
      Brush brush;
      brush.style = r.u16(0);
      brush.colour = colourRef(r.u32(1));
      brush.hatch = r.u16(3);
      objects_.add(brush);
      return;
    }
    case kCreateFontIndirect: {
      Font font;
      font.height = r.i16(0);
      font.width = r.i16(1);
      font.escapement = r.i16(2);
      font.weight = r.i16(4);
      const QByteArrayView bytes = r.bytesFrom(5);
      // From word 5 on the fields are single bytes; those missing from a short record read as 0.
      auto byte = [&](qsizetype i) {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
      };
      font.italic = byte(0) != 0;
      font.underline = byte(1) != 0;
      font.strike_out = byte(2) != 0;
      font.charset = byte(3);
      font.pitch_and_family = byte(7);
      QByteArrayView face = bytes.size() > 8 ? bytes.sliced(8) : QByteArrayView();
      // The face name has at most 32 bytes and ends at the first zero byte, or at the limit if
      // there is none.
      face = face.first(std::min<qsizetype>(face.size(), 32));
      const qsizetype end = face.indexOf('\0');
      if (end >= 0) face = face.first(end);
      // Face names are in the system's code page whatever the character set.
      font.face = text_.decode(face, 1);
      objects_.add(font);
      return;
    }
    case kDibCreatePatternBrush: {
      Brush brush;
      brush.style = r.u16(0);
      if (brush.style == kBsPattern) {
        objects_.add(Inert{});  // a device-dependent bitmap
        return;
      }
      brush.style = kBsDibPatternPt;
      // What brush() paints with when the pattern image is null.
      brush.colour = Qt::black;
      brush.pattern = bitmap(r.bytesFrom(2), r.u16(1));
      objects_.add(brush);
      return;
    }
    case kCreateRegion:
      objects_.add(readRegion(r));
      return;
    default:  // palettes, device-dependent pattern brushes
      objects_.add(Inert{});
      return;
  }
}

// Copies the object into dc_, so a later kDeleteObject does not touch the current pen, brush or
// font. A selected region becomes the clip; an unknown index or an Inert object changes nothing.
void Player::selectObject(int index) {
  const Object* object = objects_.at(index);
  if (object == nullptr) return;
  if (const auto* pen = std::get_if<Pen>(object))
    dc_.pen = *pen;
  else if (const auto* brush = std::get_if<Brush>(object))
    dc_.brush = *brush;
  else if (const auto* font = std::get_if<Font>(object))
    dc_.font = *font;
  else if (const auto* region = std::get_if<Region>(object))
    setClip(regionOut(*region));
}

void Player::saveDc() {
  if (static_cast<int>(saved_.size()) >= kMaxSavedStates) return;
  saved_.push_back(dc_);
}

void Player::restoreDc(int which) {
  const int depth = static_cast<int>(saved_.size());
  // Negative: that many levels back; positive: the level of that number.
  const int level = which < 0 ? depth + which : which - 1;
  // With three states saved, -1 gives level 2, the latest, and 1 gives level 0, the oldest. Zero
  // and levels out of range are ignored.
  if (which == 0 || level < 0 || level >= depth) return;
  dc_ = std::move(saved_[static_cast<size_t>(level)]);
  // Drops the restored state and those saved after it, so it cannot be restored a second time.
  saved_.resize(static_cast<size_t>(level));
  // The painter still holds the clip of the state just left.
  clip_dirty_ = true;
}

void Player::setClip(std::optional<QRegion> clip) {
  // A clip of too many rectangles is refused and the one before it stays. nullopt means no clip,
  // unlike an empty region, which hides everything.
  if (clip && clip->rectCount() > kMaxRegionRects) return;
  dc_.clip = std::move(clip);
  clip_dirty_ = true;
}

void Player::intersectClip(const QRect& rect) {
  // Without a clip, the whole picture is the region to start from.
  setClip(dc_.clip.value_or(QRegion(bounds_)).intersected(rect));
}

void Player::excludeClip(const QRect& rect) {
  setClip(dc_.clip.value_or(QRegion(bounds_)).subtracted(rect));
}

// Short, malformed and unknown records return true and are passed over, so one bad record does not
// end the picture.
bool Player::play(const WmfRecord& r) {
  if (!spendWork(kRecordNs)) return false;
  Mapping& m = dc_.mapping;
  switch (r.function()) {
    // Mapping.
    case kSetMapMode:
      m.map_mode = r.u16(0);
      return true;
    case kSetWindowOrg:
      // Parameters are stored last argument first, so y is word 0 and x is word 1; the same order
      // holds for the records below.
      if (r.has(2)) m.window_org = QPointF(r.i16(1), r.i16(0));
      return true;
    case kSetWindowExt:
      if (r.has(2)) m.setWindowExt(r.i16(1), r.i16(0));
      return true;
    case kSetViewportOrg:
      if (r.has(2)) m.viewport_org = QPointF(r.i16(1), r.i16(0));
      return true;
    case kSetViewportExt:
      if (r.has(2)) m.setViewportExt(r.i16(1), r.i16(0));
      return true;
    case kOffsetWindowOrg:
      if (r.has(2)) m.window_org += QPointF(r.i16(1), r.i16(0));
      return true;
    case kOffsetViewportOrg:
      if (r.has(2)) m.viewport_org += QPointF(r.i16(1), r.i16(0));
      return true;
    case kOffsetClipRgn:
      // Without a clip there is nothing to move. The offset is a distance, so it is scaled without
      // the origins.
      if (r.has(2) && dc_.clip) {
        // Parts moved off the picture are dropped: they can clip nothing.
        const QPointF s = scaleOut();
        const int dx = static_cast<int>(std::lround(clampCoordinate(r.i16(1) * s.x())));
        const int dy = static_cast<int>(std::lround(clampCoordinate(r.i16(0) * s.y())));
        setClip(dc_.clip->translated(dx, dy).intersected(bounds_));
      }
      return true;
    case kScaleWindowExt:
    case kScaleViewportExt: {
      // Words 0 and 2 are the divisors for y and x; a zero in either skips the record.
      if (!r.has(4) || r.i16(0) == 0 || r.i16(2) == 0) return true;
      const bool window = r.function() == kScaleWindowExt;
      const QPointF ext = window ? m.window_ext : m.viewport_ext;
      // Multiplies before dividing and cuts toward zero, as integer arithmetic would: an extent of
      // -1000 scaled by 1/3 becomes -333.
      const double x = std::trunc(ext.x() * r.i16(3) / r.i16(2));
      const double y = std::trunc(ext.y() * r.i16(1) / r.i16(0));
      if (window)
        m.setWindowExt(x, y);
      else
        m.setViewportExt(x, y);
      return true;
    }

    // Attributes.
    case kSetBkColor:
      if (r.has(2)) dc_.bk_colour = colourRef(r.u32(0));
      return true;
    case kSetTextColor:
      if (r.has(2)) dc_.text_colour = colourRef(r.u32(0));
      return true;
    case kSetBkMode:
      dc_.bk_mode = r.u16(0);
      return true;
    case kSetTextAlign:
      dc_.text_align = r.u16(0);
      return true;
    case kSetPolyFillMode:
      dc_.poly_fill_mode = r.u16(0);
      return true;
    case kSetRop2:
      dc_.rop2 = r.u16(0);
      return true;
    case kSetStretchBltMode:
      dc_.stretch_mode = r.u16(0);
      return true;
    case kMoveTo:
      // Kept in logical units and mapped when drawLineTo() uses it, so a mapping change in between
      // moves the start of the line.
      if (r.has(2)) dc_.position = QPointF(r.i16(1), r.i16(0));
      return true;

    // State and objects.
    case kSaveDc:
      saveDc();
      return true;
    case kRestoreDc:
      restoreDc(r.i16(0));
      return true;
    case kSelectObject:
      selectObject(r.u16(0));
      return true;
    case kSelectPalette:
      return true;
    case kDeleteObject:
      objects_.remove(r.u16(0));
      return true;
    case kCreatePenIndirect:
    case kCreateBrushIndirect:
    case kCreateFontIndirect:
    case kCreatePalette:
    case kCreatePatternBrush:
    case kDibCreatePatternBrush:
    case kCreateRegion:
      createObject(r);
      // One point for each 16 words, charged after the object is made: a record of 1600 words
      // costs 100, one under 16 words nothing.
      return spendPoints(r.words() / 16);

    // Clipping.
    case kIntersectClipRect:
      // The words run bottom, right, top, left.
      if (r.has(4)) intersectClip(deviceRect(r.i16(3), r.i16(2), r.i16(1), r.i16(0)));
      return true;
    case kExcludeClipRect:
      if (r.has(4)) excludeClip(deviceRect(r.i16(3), r.i16(2), r.i16(1), r.i16(0)));
      return true;
    case kSelectClipRegion: {
      const Object* object = objects_.at(r.u16(0));
      if (const auto* region = object ? std::get_if<Region>(object) : nullptr) {
        const std::int64_t n = region->rects.size();
        // regionOut() joins the rectangles one by one to a growing region, so the charge turns
        // quadratic above 16: 100 rectangles cost 625 points, 10 cost 10.
        if (!spendPoints(std::max(n, n * n / 16))) return false;
        setClip(regionOut(*region));
      }
      return true;
    }

    // Drawing.
    case kRectangle:
      return drawRectangle(r);
    case kEllipse:
      return drawEllipse(r);
    case kRoundRect:
      return drawRoundRect(r);
    case kArc:
    case kPie:
    case kChord:
      return drawArcFamily(r);
    case kPolygon:
      return drawPolygon(r, true);
    case kPolyline:
      return drawPolygon(r, false);
    case kPolyPolygon:
      return drawPolyPolygon(r);
    case kLineTo:
      return drawLineTo(r);
    case kSetPixel:
      return drawPixel(r);
    case kFillRegion:
      // false takes the brush named in the record, true the selected one.
      return fillRegion(r, false);
    case kPaintRegion:
      return fillRegion(r, true);
    case kTextOut:
      return textOut(r);
    case kExtTextOut:
      return extTextOut(r);
    case kPatBlt:
      return patBlt(r);
    case kDibBitBlt:
      return dibBitBlt(r);
    case kDibStretchBlt:
      return dibStretchBlt(r);
    case kStretchDib:
      return stretchDib(r);
    case kSetDibToDev:
      return setDibToDevice(r);

    default:  // records without drawing here
      return true;
  }
}

}  // namespace rindova::qt::wmf
