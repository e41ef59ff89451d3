// The shape records of the player: rectangles, ellipses, arcs, polygons,
// lines, pixels and region fills, drawn with the selected pen and brush.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pictures/wmf/wmf_geometry_clip.h"
#include "pictures/wmf/wmf_limits.h"
#include "pictures/wmf/wmf_player.h"
#include "pictures/wmf/wmf_records.h"

namespace rindova::qt::wmf {

namespace {

Qt::BrushStyle hatchStyle(int hatch) {
  switch (hatch) {
    case kHsHorizontal:
      return Qt::HorPattern;
    case kHsVertical:
      return Qt::VerPattern;
    case kHsFDiagonal:
      return Qt::FDiagPattern;
    case kHsBDiagonal:
      return Qt::BDiagPattern;
    case kHsCross:
      return Qt::CrossPattern;
    case kHsDiagCross:
      return Qt::DiagCrossPattern;
    default:
      return Qt::HorPattern;
  }
}

QPainter::CompositionMode rop2Mode(int rop2) {
  switch (rop2) {
    case kR2XorPen:
      return QPainter::RasterOp_SourceXorDestination;
    case kR2MaskPen:
      return QPainter::RasterOp_SourceAndDestination;
    case kR2MergePen:
      return QPainter::RasterOp_SourceOrDestination;
    case kR2Not:
      return QPainter::RasterOp_NotDestination;
    default:
      return QPainter::CompositionMode_SourceOver;
  }
}

QColor rop2Colour(int rop2, const QColor& colour) {
  if (rop2 == kR2Black) return Qt::black;
  if (rop2 == kR2White) return Qt::white;
  return colour;
}

// The angle, in Qt's parametric degrees of an ellipse with radii rx, ry,
// of the ray from the centre through `p` (y down).
double ellipseAngle(QPointF centre, QPointF p, double rx, double ry) {
  const double theta = std::atan2(-(p.y() - centre.y()), p.x() - centre.x());
  return std::atan2(rx * std::sin(theta), ry * std::cos(theta)) * 180 / std::numbers::pi;
}

// What filling or stroking a path costs the raster engine (wmf_limits.h),
// from its flattened outline clipped to the picture.
struct ShapeWork {
  double cells = 0;      // pixel cells its edges cross
  double sloped = 0;     // cells x rows of each edge neither level nor upright
  double edge_rows = 0;  // rows its edges cross, summed over the edges
  double length = 0;     // of its outline
  double rows = 1;       // rows it spans
  double area = 0;       // of its box
};

ShapeWork measureShape(const QPainterPath& path, const QRectF& picture, bool closed) {
  ShapeWork w;
  auto inside = [&](QPointF p) {
    return QPointF(std::clamp(p.x(), picture.left(), picture.right()),
                   std::clamp(p.y(), picture.top(), picture.bottom()));
  };
  for (const QPolygonF& polygon : path.toSubpathPolygons()) {
    const qsizetype n = polygon.size();
    for (qsizetype i = 1; i < n + (closed ? 1 : 0); ++i) {
      const QPointF a = inside(polygon[i - 1]);
      const QPointF b = inside(polygon[i % n]);
      const double dx = std::abs(b.x() - a.x());
      const double dy = std::abs(b.y() - a.y());
      w.cells += dx + dy + 1;
      if (dx >= 1 && dy >= 1) w.sloped += (dx + dy + 1) * (dy + 1);
      w.edge_rows += dy + 1;
      // What lies beyond the picture is cut off before drawing: it runs
      // along the picture's edge.
      w.length += std::hypot(b.x() - a.x(), b.y() - a.y());
    }
  }
  const QRectF box = path.controlPointRect().intersected(picture);
  w.rows = std::max(1.0, box.height());
  w.area = std::max(0.0, box.width()) * std::max(0.0, box.height());
  return w;
}

}  // namespace

double Player::penWidth() const {
  if ((dc_.pen.style & kPsStyleMask) == kPsNull) return 0;
  if (dc_.pen.width == 0) return 1;
  // A pen four times as wide as the picture's diagonal already covers it
  // wherever it is seen.
  const double widest = 4 * std::hypot(bounds_.width(), bounds_.height()) + 16;
  return std::clamp(std::abs(dc_.pen.width * scaleOut().x()), 1.0, widest);
}

QRectF Player::safeRect() const {
  const double margin = penWidth() + 16;
  return QRectF(bounds_).adjusted(-margin, -margin, margin, margin);
}

QPen Player::pen() const {
  const int style = dc_.pen.style & kPsStyleMask;
  if (style == kPsNull || dc_.rop2 == kR2Nop) return Qt::NoPen;
  const double width = penWidth();
  QPen pen(rop2Colour(dc_.rop2, dc_.pen.colour), width);
  // Dashes and dots hold only for pens of one device pixel or less; a wider
  // pen of those styles draws solid, as the metafile's own platform does.
  switch (width > 1 ? kPsSolid : style) {
    case kPsDash:
      pen.setStyle(Qt::DashLine);
      break;
    case kPsDot:
      pen.setStyle(Qt::DotLine);
      break;
    case kPsDashDot:
      pen.setStyle(Qt::DashDotLine);
      break;
    case kPsDashDotDot:
      pen.setStyle(Qt::DashDotDotLine);
      break;
    default:
      pen.setStyle(Qt::SolidLine);
      break;
  }
  // A dashed pen is a cosmetic one: its dashes end flat, or round caps
  // would close the gaps between them.
  const bool dashed = pen.style() != Qt::SolidLine;
  switch (dashed ? kPsEndCapFlat : dc_.pen.style & kPsEndCapMask) {
    case kPsEndCapSquare:
      pen.setCapStyle(Qt::SquareCap);
      break;
    case kPsEndCapFlat:
      pen.setCapStyle(Qt::FlatCap);
      break;
    default:
      pen.setCapStyle(Qt::RoundCap);
      break;
  }
  switch (dc_.pen.style & kPsJoinMask) {
    case kPsJoinBevel:
      pen.setJoinStyle(Qt::BevelJoin);
      break;
    case kPsJoinMiter:
      pen.setJoinStyle(Qt::MiterJoin);
      break;
    default:
      pen.setJoinStyle(Qt::RoundJoin);
      break;
  }
  return pen;
}

QBrush Player::brush() const {
  if (dc_.rop2 == kR2Nop) return Qt::NoBrush;
  const Brush& b = dc_.brush;
  const QColor colour = rop2Colour(dc_.rop2, b.colour);
  switch (b.style) {
    case kBsNull:
      return Qt::NoBrush;
    case kBsHatched:
      return QBrush(colour, hatchStyle(b.hatch));
    case kBsDibPattern:
    case kBsDibPatternPt:
      if (!b.pattern.isNull()) return QBrush(b.pattern);
      return QBrush(colour);
    default:
      return QBrush(colour);
  }
}

void Player::prepare(bool with_pen, bool with_brush) {
  if (clip_dirty_) {
    if (dc_.clip)
      painter_.setClipRegion(*dc_.clip);
    else
      painter_.setClipping(false);
    clip_dirty_ = false;
  }
  painter_.setPen(with_pen ? pen() : QPen(Qt::NoPen));
  painter_.setBrush(with_brush ? brush() : QBrush(Qt::NoBrush));
  painter_.setBackgroundMode(dc_.bk_mode == kOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
  painter_.setBackground(dc_.bk_colour);
  painter_.setCompositionMode(rop2Mode(dc_.rop2));
}

// A shape whose anti-aliased drawing would cost more than
// kMaxAntialiasedShapeNs (a self-crossing polygon, a wide outline down a
// large picture; not an ordinary circle) is drawn without anti-aliasing, at
// a small part of the cost.
bool Player::drawShape(const QPainterPath& path, bool fill, bool closed) {
  const double pen = (dc_.pen.style & kPsStyleMask) == kPsNull ? 0 : penWidth();
  const QRectF picture = QRectF(bounds_).adjusted(-pen, -pen, pen, pen);
  const ShapeWork w = measureShape(path, picture, closed);
  const QBrush shape_brush = brush();
  const bool filled = fill && closed && shape_brush.style() != Qt::NoBrush;
  const bool wide = pen > 1;
  const bool thin = pen > 0 && !wide;
  // A pen of one pixel is drawn as a line; a wider one is filled as the
  // outline around the path, whose edges cross each row twice as often,
  // and which covers each pixel of its box once however often it overlaps.
  const QRectF reach =
      path.controlPointRect().adjusted(-pen / 2, -pen / 2, pen / 2, pen / 2).intersected(picture);
  const double stroke_area =
      std::min(w.length * std::min(pen, std::hypot(picture.width(), picture.height())),
               std::max(0.0, reach.width()) * std::max(0.0, reach.height()));
  const double crossings = std::max(1.0, w.edge_rows / w.rows);
  // Edges crossing a row beyond an ordinary shape's make the fill
  // superlinear.
  auto excess = [&](double outlines) {
    return kAntialiasedCellNs * w.cells *
           std::max(0.0, outlines * crossings - kPlainCrossingsPerRow);
  };
  const double aa_fill = filled ? kCellNs * w.cells + excess(1) : 0;
  const double aa_stroke = wide ? 2 * (kCellNs * w.cells + kStrokeRowNs * w.sloped) *
                                          std::pow(crossings, kStrokeCrossingPower) +
                                      2 * excess(2)
                                : (thin ? kThinLineCellNs * w.cells : 0);
  const double aa = aa_fill + aa_stroke;
  const bool patterned = shape_brush.style() != Qt::SolidPattern;
  const double covered =
      kAreaNs * ((filled ? w.area * (patterned ? 2 : 1) : 0) + (wide ? stroke_area : 0));
  const bool antialiased = aa <= kMaxAntialiasedShapeNs;
  const double aliased = kAliasedEdgeRowNs * w.edge_rows * ((filled ? 1 : 0) + (wide ? 2 : 0)) +
                         (thin ? kAliasedCellNs * w.cells : 0);
  const double cost = (antialiased ? aa : aliased) + covered;
  if (!spendWork(cost)) return false;
  prepare(true, fill && closed);
  painter_.setRenderHint(QPainter::Antialiasing, antialiased);
  const QRectF safe = safeRect();
  if (safe.contains(path.controlPointRect()))
    painter_.drawPath(path);
  else
    painter_.drawPath(clipPath(path, safe, closed));
  painter_.setRenderHint(QPainter::Antialiasing, true);
  return true;
}

// The box of a rectangle or ellipse record; an inside-frame pen keeps the
// whole outline within it.
QRectF Player::outlineBox(const WmfRecord& r) const {
  QRectF box = rect(r.i16(3), r.i16(2), r.i16(1), r.i16(0));
  if ((dc_.pen.style & kPsStyleMask) == kPsInsideFrame) {
    const double half = penWidth() / 2;
    box.adjust(half, half, -half, -half);
  }
  return box;
}

bool Player::drawRectangle(const WmfRecord& r) {
  if (!r.has(4)) return true;
  QPainterPath path;
  path.addRect(outlineBox(r));
  return drawShape(path, true);
}

bool Player::drawEllipse(const WmfRecord& r) {
  if (!r.has(4)) return true;
  QPainterPath path;
  path.addEllipse(outlineBox(r));
  return drawShape(path, true);
}

bool Player::drawRoundRect(const WmfRecord& r) {
  if (!r.has(6)) return true;
  const QRectF box = rect(r.i16(5), r.i16(4), r.i16(3), r.i16(2));
  const QPointF s = scaleOut();
  const double rx = std::min(std::abs(r.i16(1) * s.x()) / 2, box.width() / 2);
  const double ry = std::min(std::abs(r.i16(0) * s.y()) / 2, box.height() / 2);
  QPainterPath path;
  path.addRoundedRect(box, rx, ry);
  return drawShape(path, true);
}

bool Player::drawArcFamily(const WmfRecord& r) {
  if (!r.has(8)) return true;
  const QRectF box = rect(r.i16(7), r.i16(6), r.i16(5), r.i16(4));
  if (box.width() <= 0 || box.height() <= 0) return true;
  const QPointF centre = box.center();
  const double rx = box.width() / 2;
  const double ry = box.height() / 2;
  const double start = ellipseAngle(centre, point(r.i16(3), r.i16(2)), rx, ry);
  const double end = ellipseAngle(centre, point(r.i16(1), r.i16(0)), rx, ry);
  // Counter-clockwise on the device from start to end; equal ends make a
  // whole ellipse.
  double sweep = end - start;
  if (sweep <= 0) sweep += 360;
  QPainterPath path;
  switch (r.function()) {
    case kArc:
      path.arcMoveTo(box, start);
      path.arcTo(box, start, sweep);
      return drawShape(path, false, false);
    case kPie:
      path.moveTo(centre);
      path.arcTo(box, start, sweep);
      path.closeSubpath();
      return drawShape(path, true);
    default:  // kChord
      path.arcMoveTo(box, start);
      path.arcTo(box, start, sweep);
      path.closeSubpath();
      return drawShape(path, true);
  }
}

bool Player::drawPolygon(const WmfRecord& r, bool closed) {
  const int count = r.i16(0);
  if (count < 2 || !r.has(1 + qsizetype{count} * 2)) return true;
  if (!spendPoints(count)) return false;
  QPolygonF points;
  points.reserve(count);
  for (int i = 0; i < count; ++i) points << point(r.i16(1 + i * 2), r.i16(2 + i * 2));
  QPainterPath path;
  if (!closed) {
    path.addPolygon(points);
    return drawShape(path, false, false);
  }
  path.setFillRule(dc_.poly_fill_mode == kWinding ? Qt::WindingFill : Qt::OddEvenFill);
  path.addPolygon(points);
  path.closeSubpath();
  return drawShape(path, true);
}

bool Player::drawPolyPolygon(const WmfRecord& r) {
  const int polygons = r.i16(0);
  if (polygons < 1 || !r.has(1 + qsizetype{polygons})) return true;
  qsizetype total = 0;
  for (int i = 0; i < polygons; ++i) total += std::max<int>(r.i16(1 + i), 0);
  const qsizetype first = 1 + polygons;
  if (!r.has(first + total * 2)) return true;
  if (!spendPoints(total + polygons)) return false;
  QPainterPath path;
  path.setFillRule(dc_.poly_fill_mode == kWinding ? Qt::WindingFill : Qt::OddEvenFill);
  qsizetype at = first;
  for (int i = 0; i < polygons; ++i) {
    const int count = std::max<int>(r.i16(1 + i), 0);
    QPolygonF points;
    points.reserve(count);
    for (int k = 0; k < count; ++k, at += 2) points << point(r.i16(at), r.i16(at + 1));
    if (count < 2) continue;
    path.addPolygon(points);
    path.closeSubpath();
  }
  return drawShape(path, true);
}

bool Player::drawLineTo(const WmfRecord& r) {
  if (!r.has(2)) return true;
  const QPointF to(r.i16(1), r.i16(0));
  const QPolygonF line{point(dc_.position.x(), dc_.position.y()), point(to.x(), to.y())};
  dc_.position = to;
  if (!spendPoints(2)) return false;
  QPainterPath path;
  path.addPolygon(line);
  return drawShape(path, false, false);
}

bool Player::drawPixel(const WmfRecord& r) {
  if (!r.has(4)) return true;
  const QPointF p = point(r.i16(3), r.i16(2));
  const QRectF dot(p, QSizeF(std::max(out_x_, 1.0), std::max(out_y_, 1.0)));
  if (!spendPoints(1) || !spendArea(dot)) return false;
  prepare(false, false);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.fillRect(
      dot, QColor(static_cast<int>(r.u32(0) & 0xFF), static_cast<int>((r.u32(0) >> 8) & 0xFF),
                  static_cast<int>((r.u32(0) >> 16) & 0xFF)));
  return true;
}

bool Player::fillRegion(const WmfRecord& r, bool with_selected_brush) {
  const Object* object = objects_.at(r.u16(0));
  const auto* region = object ? std::get_if<Region>(object) : nullptr;
  if (region == nullptr) return true;
  Brush saved = dc_.brush;
  if (!with_selected_brush) {
    const Object* b = objects_.at(r.u16(1));
    const auto* brush = b ? std::get_if<Brush>(b) : nullptr;
    if (brush == nullptr) return true;
    dc_.brush = *brush;
  }
  if (!spendPoints(region->rects.size())) return false;
  QPainterPath path;
  for (const QRect& rc : region->rects)
    path.addRect(rect(rc.left(), rc.top(), rc.right() + 1, rc.bottom() + 1));
  const bool go_on = spendArea(path.controlPointRect());
  if (go_on) {
    prepare(false, true);
    painter_.drawPath(path);
  }
  dc_.brush = std::move(saved);
  return go_on;
}

bool Player::fillWithRop(const QRectF& whole, std::uint32_t rop) {
  const QRectF box = whole.intersected(safeRect());
  if (box.isEmpty()) return true;
  if (!spendArea(box)) return false;
  prepare(false, true);
  switch (rop) {
    case kBlackness:
      painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
      painter_.fillRect(box, Qt::black);
      return true;
    case kWhiteness:
      painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
      painter_.fillRect(box, Qt::white);
      return true;
    case kDstInvert:
      painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
      painter_.fillRect(box, Qt::white);
      return true;
    case kPatInvert:
      painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter_.fillRect(box, brush());
      return true;
    default:  // kPatCopy and the others that only use the brush
      painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
      painter_.fillRect(box, brush());
      return true;
  }
}

}  // namespace rindova::qt::wmf
