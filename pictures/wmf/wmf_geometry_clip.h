#pragma once

// Cutting shapes down to a rectangle around the picture before they reach
// the painter: anti-aliased filling of a path that reaches a million pixels
// beyond the picture costs seconds, while the part that can be seen is the
// same once the shape is cut to a margin around it.

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

namespace rindova::qt::wmf {

// The part of a closed polygon inside `rect` (Sutherland-Hodgman), a
// polygon again; its new edges run along the rectangle.
QPolygonF clipPolygon(const QPolygonF& polygon, const QRectF& rect);

// The pieces of an open polyline inside `rect`.
QList<QPolygonF> clipPolyline(const QPolygonF& polyline, const QRectF& rect);

// `path` (curves flattened) cut to `rect`: its subpaths as closed polygons
// that keep the fill rule, or as open polylines.
QPainterPath clipPath(const QPainterPath& path, const QRectF& rect, bool closed);

}  // namespace rindova::qt::wmf
