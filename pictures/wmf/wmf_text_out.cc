// The text records of the player: TextOut and ExtTextOut, in the selected
// font and its code page, aligned by the text alignment, with the opaque
// background, the clipping box and the character spacing the record gives.

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "pictures/wmf/wmf_limits.h"
#include "pictures/wmf/wmf_player.h"
#include "pictures/wmf/wmf_records.h"

namespace rindova::qt::wmf {

namespace {

// The cell height of a font whose face fills `em` pixels, ahead of its
// metrics: most faces have a cell of about 1.2 ems.
constexpr double kReferencePixels = 100;
// A font of height 0 is the system's default, 16 device pixels high.
constexpr double kDefaultCellPixels = 16;

// The family sits in the high four bits. The low four are masked off, so 0x31 and 0x32 both give
// TypeWriter.
QFont::StyleHint styleHint(int pitch_and_family) {
  switch (pitch_and_family & 0xF0) {
    case 0x10:
      return QFont::Serif;
    case 0x20:
      return QFont::SansSerif;
    case 0x30:
      return QFont::TypeWriter;
    case 0x40:
      return QFont::Cursive;
    case 0x50:
      return QFont::Decorative;
    default:
      return QFont::AnyStyle;
  }
}

// Em pixels for a cell of `cell` pixels in the face of `font`.
double emForCell(QFont font, double cell) {
  // Measures the face at the reference size and scales linearly: if ascent plus descent come to
  // 120 there, a cell of 24 pixels needs an em of 24 * 100 / 120 = 20. The font is a copy, so the
  // caller's keeps its size.
  font.setPixelSize(static_cast<int>(kReferencePixels));
  const QFontMetricsF metrics(font);
  const double reference_cell = metrics.ascent() + metrics.descent();
  return reference_cell > 0 ? cell * kReferencePixels / reference_cell : cell;
}

}  // namespace

QFont Player::font(double* ascent, double* descent) {
  const Font& f = dc_.font;
  // One font is remembered together with its scale, because the same logical font needs another
  // pixel size once the scale changes.
  if (font_cache_.valid && font_cache_.font == f && font_cache_.scale == scaleOut()) {
    *ascent = font_cache_.ascent;
    *descent = font_cache_.descent;
    return font_cache_.qfont;
  }
  QFont font;
  if (!f.face.isEmpty()) font.setFamily(f.face);
  font.setStyleHint(styleHint(f.pitch_and_family));
  if (f.weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight, 100, 900)));
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  font.setStrikeOut(f.strike_out);
  const QPointF s = scaleOut();
  // A negative height is the em itself, so -20 at a vertical scale of 0.5 gives 10 pixels. A
  // positive height is the whole cell and has to go through emForCell.
  double em;
  if (f.height < 0)
    em = -f.height * std::abs(s.y());
  else if (f.height > 0)
    em = emForCell(font, f.height * std::abs(s.y()));
  else
    em = emForCell(font, kDefaultCellPixels * out_y_);
  em = std::clamp(em, 1.0, kMaxFontPixels);
  font.setPixelSize(static_cast<int>(std::lround(em)));
  // Stretch is a percentage of the natural width, so the font must have its final pixel size
  // before it is measured here: 12 pixels wanted against 8 natural gives 150.
  if (f.width != 0) {
    const double natural = QFontMetricsF(font).averageCharWidth();
    const double wanted = std::abs(f.width * s.x());
    if (natural > 0)
      font.setStretch(std::clamp(static_cast<int>(std::lround(100 * wanted / natural)), 1, 4000));
  }
  // Measured again after the stretch, so the cached ascent and descent belong to the finished
  // font.
  const QFontMetricsF metrics(font);
  *ascent = metrics.ascent();
  *descent = metrics.descent();
  font_cache_ = {f, scaleOut(), font, *ascent, *descent, true};
  return font;
}

// The string comes before the position and is padded to whole words. With a length of 5 it fills
// words 1 to 3, y is word 4 and x is word 5, so six words are needed. A record that is too short
// is skipped with true; false comes only from drawText.
bool Player::textOut(const WmfRecord& r) {
  const int length = r.i16(0);
  if (length <= 0) return true;
  const qsizetype string_words = (length + 1) / 2;
  if (!r.has(1 + string_words + 2)) return true;
  const QByteArrayView bytes = r.bytesFrom(1).first(length);
  const int y = r.i16(1 + string_words);
  const int x = r.i16(2 + string_words);
  return drawText(x, y, bytes, nullptr, 0, std::nullopt);
}

// After the four fixed words come the box, present only when an option asks for it, then the
// padded string, then an optional spacing array. The index at moves over each part in turn, so the
// parts must be read in this order.
bool Player::extTextOut(const WmfRecord& r) {
  if (!r.has(4)) return true;
  const int y = r.i16(0);
  const int x = r.i16(1);
  const int length = r.i16(2);
  const int options = r.u16(3);
  qsizetype at = 4;
  std::optional<QRectF> box;
  if (options & (kEtoOpaque | kEtoClipped)) {
    if (!r.has(at + 4)) return true;
    box = rect(r.i16(at), r.i16(at + 1), r.i16(at + 2), r.i16(at + 3));
    at += 4;
  }
  if (length <= 0) {
    // Only the opaque box.
    if (box && (options & kEtoOpaque)) {
      *box = box->intersected(safeRect());
      if (!spendArea(*box)) return false;
      prepare(false, false);
      painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
      painter_.fillRect(*box, dc_.bk_colour);
    }
    return true;
  }
  const qsizetype string_words = (length + 1) / 2;
  if (!r.has(at + string_words)) return true;
  const QByteArrayView bytes = r.bytesFrom(at).first(length);
  at += string_words;
  std::vector<int> dx;
  // The spacing has one word per byte of the string. If the record ends before a full array, dx
  // stays empty and drawText takes the advances from the font.
  if (r.has(at + length)) {
    dx.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) dx.push_back(r.i16(at + i));
  }
  return drawText(x, y, bytes, dx.empty() ? nullptr : &dx, options, box);
}

bool Player::drawText(int x, int y, QByteArrayView bytes, const std::vector<int>* dx, int options,
                      std::optional<QRectF> box) {
  // The count runs on across records, so the limit applies to their sum; false is returned once it
  // is passed.
  characters_ += bytes.size();
  if (characters_ > kMaxTextCharacters) return false;
  const bool update_cp = (dc_.text_align & kTaUpdateCp) != 0;
  const QPointF reference = update_cp ? dc_.position : QPointF(x, y);

  double ascent = 0;
  double descent = 0;
  const QFont qfont = font(&ascent, &descent);
  const QFontMetricsF metrics(qfont);
  const std::vector<TextUnit> units = text_.units(bytes, dc_.font.charset);
  const double sx = std::abs(scaleOut().x());

  // Where each character starts, from the spacing the record gives or from
  // the font.
  std::vector<double> starts;
  double width = 0;
  QString whole;
  // Spacing is given per byte, so a two-byte character advances by the sum of its two entries: 8
  // and 8 at a scale of 1.5 move the next character 24 pixels.
  if (dx != nullptr) {
    starts.reserve(units.size());
    for (const TextUnit& unit : units) {
      starts.push_back(width);
      int advance = 0;
      for (int i = 0; i < unit.byte_count; ++i)
        advance += (*dx)[static_cast<size_t>(unit.first_byte + i)];
      width += advance * sx;
    }
  } else {
    for (const TextUnit& unit : units) whole += unit.text;
    width = metrics.horizontalAdvance(whole);
  }
  width = std::min(width, kCoordinateLimit);

  double left = 0;
  switch (dc_.text_align & kTaHorizontalMask) {
    case kTaRight:
      left = -width;
      break;
    case kTaCenter:
      left = -width / 2;
      break;
    default:
      break;
  }
  // Offset of the baseline below the reference point. By default that point is the top of the
  // cell, so the baseline lies one ascent down; for bottom alignment it lies one descent above the
  // point.
  double baseline = ascent;
  switch (dc_.text_align & kTaVerticalMask) {
    case kTaBaseline:
      baseline = 0;
      break;
    case kTaBottom:
      baseline = -descent;
      break;
    default:
      break;
  }
  // The position is kept in logical units, so the pixel width is divided by the scale, which must
  // not be zero. Centred text leaves the position alone. This comes before the visibility test so
  // that text which is not drawn still moves the next record's start; reference is a copy and is
  // not affected.
  if (update_cp && sx > 0) {
    const double advance = width / sx;
    if ((dc_.text_align & kTaHorizontalMask) == 0)
      dc_.position.rx() += advance;
    else if ((dc_.text_align & kTaHorizontalMask) == kTaRight)
      dc_.position.rx() -= advance;
  }

  const QPointF origin = point(reference.x(), reference.y());
  const QRectF text_box(origin.x() + left, origin.y() + baseline - ascent, width, ascent + descent);
  if (!spendArea(box ? text_box.united(*box) : text_box)) return false;
  const double em = ascent + descent;
  // The cost grows with the number of characters and with the square of the cell height, so a few
  // huge glyphs can use as much as many small ones.
  if (!spendWork(static_cast<double>(units.size()) * (kGlyphNs + kGlyphAreaNs * em * em)))
    return false;
  if (box) *box = box->intersected(safeRect());
  // Text that cannot reach the picture, whatever its rotation, is not drawn.
  const double reach = std::hypot(std::abs(left) + width, std::abs(baseline) + ascent + descent);
  const bool seen = QRectF(bounds_).adjusted(-reach, -reach, reach, reach).contains(origin);
  if (!seen && !(box && (options & kEtoOpaque))) return true;

  prepare(false, false);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // The clip, the translation and the rotation below belong to this record alone; restore takes
  // them back.
  painter_.save();
  // The box is in picture coordinates, so it is filled and used as a clip before the painter is
  // moved and turned.
  if (box && (options & kEtoOpaque)) painter_.fillRect(*box, dc_.bk_colour);
  if (box && (options & kEtoClipped))
    painter_.setClipRect(*box, dc_.clip ? Qt::IntersectClip : Qt::ReplaceClip);
  painter_.translate(origin);
  // Escapement is in tenths of a degree counterclockwise, while QPainter turns clockwise for
  // positive angles: 900 becomes -90.
  if (dc_.font.escapement != 0) painter_.rotate(-dc_.font.escapement / 10.0);
  if (seen && dc_.bk_mode == kOpaque)
    painter_.fillRect(QRectF(left, baseline - ascent, width, ascent + descent), dc_.bk_colour);
  painter_.setFont(qfont);
  painter_.setPen(dc_.text_colour);
  painter_.setBackgroundMode(Qt::TransparentMode);
  if (!seen) {
    // Only the opaque box was to be drawn.
  } else if (dx != nullptr) {
    // Characters are placed one by one because the record, not the font, sets where each starts.
    for (size_t i = 0; i < units.size(); ++i)
      painter_.drawText(QPointF(left + starts[i], baseline), units[i].text);
  } else {
    painter_.drawText(QPointF(left, baseline), whole);
  }
  painter_.restore();
  return true;
}

}  // namespace rindova::qt::wmf
