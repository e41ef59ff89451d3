#pragma once

// The mapping of a device context from logical units to the device: map
// mode, window and viewport.  The device here is the picture's natural
// frame at 96 dots per inch; the player scales it to the output.

#include <QPointF>

namespace rindova::qt::wmf {

struct Mapping {
  int map_mode = 8;  // kMmAnisotropic
  QPointF window_org;
  QPointF window_ext{1, 1};
  QPointF viewport_org;
  QPointF viewport_ext{1, 1};

  // Device units per logical unit in x and y (negative where an axis is
  // flipped).
  QPointF scale() const;
  QPointF toDevice(double x, double y) const;

  // Extents with a zero component are refused, as GDI refuses them; so are
  // extents in the modes that fix them, and extents beyond 1e9 (so that
  // scales stay finite).
  void setWindowExt(double x, double y);
  void setViewportExt(double x, double y);
};

}  // namespace rindova::qt::wmf
