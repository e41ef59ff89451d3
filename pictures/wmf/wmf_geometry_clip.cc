/*
 * Cuts shapes to a rectangle in two ways. A closed polygon passes through four cuts, one for each
 * side, and stays one polygon; an open polyline is cut segment by segment and may fall into
 * several pieces. clipPath flattens a path into polygons and sends each of them one way or the
 * other.
 */
#include "pictures/wmf/wmf_geometry_clip.h"

#include <algorithm>
#include <functional>

namespace rindova::qt::wmf {

namespace {

// One edge of the rectangle: which side is inside, and where a segment
// crosses it.
QPolygonF clipAgainst(const QPolygonF& in, const std::function<bool(const QPointF&)>& inside,
                      const std::function<QPointF(const QPointF&, const QPointF&)>& cross) {
  QPolygonF out;
  const qsizetype n = in.size();
  if (n == 0) return out;
  out.reserve(n + 4);
  // Starting from the last point makes the closing edge count like the others. Cutting the square
  // (0,0) (10,0) (10,10) (0,10) to x >= 5 gives (5,0) (10,0) (10,10) (5,10): a crossing goes in
  // before the point it leads to.
  QPointF previous = in[n - 1];
  bool previous_inside = inside(previous);
  for (qsizetype i = 0; i < n; ++i) {
    const QPointF current = in[i];
    const bool current_inside = inside(current);
    if (current_inside != previous_inside) out << cross(previous, current);
    if (current_inside) out << current;
    previous = current;
    previous_inside = current_inside;
  }
  return out;
}

// Called only for ends on different sides of x, so the divisor is not zero. Returning x itself,
// not a computed value, puts the new point exactly on the edge.
QPointF atX(const QPointF& a, const QPointF& b, double x) {
  const double t = (x - a.x()) / (b.x() - a.x());
  return {x, a.y() + t * (b.y() - a.y())};
}

QPointF atY(const QPointF& a, const QPointF& b, double y) {
  const double t = (y - a.y()) / (b.y() - a.y());
  return {a.x() + t * (b.x() - a.x()), y};
}

// Liang-Barsky: the part of segment a-b inside rect, if any.
bool clipSegment(QPointF& a, QPointF& b, const QRectF& r) {
  // The part kept runs from t0 to t1 along the segment; negative p enters across a side, positive
  // p leaves. From (-10,5) to (30,5) in a rectangle 0..20 x 0..10, t0 becomes 0.25 and t1 0.75,
  // giving (0,5) to (20,5).
  double t0 = 0, t1 = 1;
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side: the segment is either wholly beyond it or not limited by it, and
    // dividing would fail.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // Kept apart until b is computed, since b still needs the old a.
  const QPointF start(a.x() + t0 * dx, a.y() + t0 * dy);
  b = QPointF(a.x() + t1 * dx, a.y() + t1 * dy);
  a = start;
  return true;
}

}  // namespace

QPolygonF clipPolygon(const QPolygonF& polygon, const QRectF& rect) {
  const double l = rect.left(), r = rect.right(), t = rect.top(), b = rect.bottom();
  // Each cut works on the result of the one before, and an empty result stays empty. A concave
  // shape that falls apart stays one polygon, its parts joined along the rectangle's sides.
  QPolygonF p = clipAgainst(
      polygon, [&](const QPointF& q) { return q.x() >= l; },
      [&](const QPointF& a, const QPointF& c) { return atX(a, c, l); });
  p = clipAgainst(
      p, [&](const QPointF& q) { return q.x() <= r; },
      [&](const QPointF& a, const QPointF& c) { return atX(a, c, r); });
  p = clipAgainst(
      p, [&](const QPointF& q) { return q.y() >= t; },
      [&](const QPointF& a, const QPointF& c) { return atY(a, c, t); });
  return clipAgainst(
      p, [&](const QPointF& q) { return q.y() <= b; },
      [&](const QPointF& a, const QPointF& c) { return atY(a, c, b); });
}

QList<QPolygonF> clipPolyline(const QPolygonF& polyline, const QRectF& rect) {
  QList<QPolygonF> pieces;
  QPolygonF current;
  for (qsizetype i = 1; i < polyline.size(); ++i) {
    QPointF a = polyline[i - 1], b = polyline[i];
    // Asked of the original point, before clipSegment moves a: only a segment that starts inside
    // continues the current piece. In 0..20 x 0..10, the line (5,5) (25,5) (5,8) leaves and comes
    // back, giving two pieces, the second starting at (20,5.75).
    const bool whole_start = rect.contains(a);
    if (!clipSegment(a, b, rect)) {
      if (current.size() >= 2) pieces << current;
      current.clear();
      continue;
    }
    if (current.isEmpty() || !whole_start) {
      if (current.size() >= 2) pieces << current;
      current = QPolygonF{a};
    }
    current << b;
    if (!rect.contains(polyline[i])) {
      pieces << current;
      current.clear();
    }
  }
  // A piece still inside at the last point has not been stored yet.
  if (current.size() >= 2) pieces << current;
  return pieces;
}

QPainterPath clipPath(const QPainterPath& path, const QRectF& rect, bool closed) {
  QPainterPath out;
  out.setFillRule(path.fillRule());
  for (const QPolygonF& polygon : path.toSubpathPolygons()) {
    if (closed) {
      const QPolygonF clipped = clipPolygon(polygon, rect);
      // Fewer than three points enclose no area to fill.
      if (clipped.size() < 3) continue;
      out.addPolygon(clipped);
      out.closeSubpath();
    } else {
      for (const QPolygonF& piece : clipPolyline(polygon, rect)) out.addPolygon(piece);
    }
  }
  return out;
}

}  // namespace rindova::qt::wmf
