#pragma once

// The frame of a metafile: the logical rectangle that is the picture, and
// its natural size in pixels at 96 dots per inch.
//
// Placeable files give the frame in their header: the bounding box, and
// its size in pixels is the box's size x 96 / the header's units per inch
// (1440 when the header gives 0).  Files without that header take the
// window origin and extent their records set (the first SetWindowOrg and
// SetWindowExt), the extent measured as the mapping set up around it
// measures it on a 96-dpi screen: pixels in the text mode or with no mode
// set, the mode's unit in the metric modes (0.01 mm, 0.001 inch, ...), the
// viewport extent in the scaled modes.  A natural size beyond
// kMaxOutputSide or kMaxOutputPixels is scaled down to fit, keeping its
// aspect.

#include <QByteArrayView>
#include <QPointF>
#include <QSize>
#include <optional>

#include "pictures/wmf/wmf_reader.h"

namespace rindova::qt::wmf {

struct Frame {
  QPointF window_org;
  QPointF window_ext;  // non-zero in both axes
  QSize natural;       // at least 1 x 1
};

// nullopt when the file gives no frame (an empty box, no window extent).
std::optional<Frame> findFrame(QByteArrayView bytes, const WmfHeader& header);

// `size` scaled down, keeping its aspect, until it fits the output bounds.
QSize fitOutput(QSizeF size);

}  // namespace rindova::qt::wmf
