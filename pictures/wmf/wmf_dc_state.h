#pragma once

// The drawing state of the device context a metafile plays on; SaveDC
// saves all of it, RestoreDC brings it back.  Selected objects are held by
// value, so deleting an object leaves its selection drawing as before.

#include <QColor>
#include <QPointF>
#include <QRegion>
#include <optional>

#include "pictures/wmf/wmf_mapping.h"
#include "pictures/wmf/wmf_objects.h"

namespace rindova::qt::wmf {

struct DcState {
  Pen pen;      // the stock black pen
  Brush brush;  // the stock white brush
  Font font;
  QColor text_colour = Qt::black;
  QColor bk_colour = Qt::white;
  int bk_mode = 2;         // kOpaque
  int text_align = 0;      // left, top, no current position
  int poly_fill_mode = 1;  // kAlternate
  int rop2 = 13;           // kR2CopyPen
  int stretch_mode = 1;
  Mapping mapping;
  QPointF position;  // current position, logical
  // Clipping in output pixels; none clips to the picture.
  std::optional<QRegion> clip;
};

}  // namespace rindova::qt::wmf
