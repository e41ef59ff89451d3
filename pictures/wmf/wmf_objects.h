#pragma once

// The GDI objects a metafile creates, and its object table: every create
// record takes the lowest free slot, SelectObject and DeleteObject name a
// slot.  The table has the size the header gives; a create record finding
// no free slot makes no object, as on the system the files come from.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>
#include <queue>
#include <variant>
#include <vector>

namespace rindova::qt::wmf {

struct Pen {
  int style = 0;  // style, end cap and join bits
  int width = 0;  // logical units; 0 is one device pixel
  QColor colour = Qt::black;
};

struct Brush {
  int style = 0;
  QColor colour = Qt::white;
  int hatch = 0;
  QImage pattern;  // kBsDibPatternPt
};

struct Font {
  int height = 0;      // logical units: < 0 em height, > 0 cell height, 0 default
  int width = 0;       // average character width; 0 natural
  int escapement = 0;  // tenths of a degree, counter-clockwise
  int weight = 0;      // 0 default, 100..900
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  int charset = 0;
  int pitch_and_family = 0;
  QString face;
  friend bool operator==(const Font&, const Font&) = default;
};

// A region in logical units, as rectangles (left, top, right, bottom
// exclusive of right and bottom).
struct Region {
  QVector<QRect> rects;
};

// Palettes and the device-dependent pattern brushes: they take a slot but
// do not draw.
struct Inert {};

using Object = std::variant<Pen, Brush, Font, Region, Inert>;

class ObjectTable {
 public:
  explicit ObjectTable(int size);

  // Puts the object in the lowest free slot; false when none is free.
  bool add(Object object);
  // The object in slot `index`; nullptr for a free slot or an index out of
  // the table.
  const Object* at(int index) const;
  void remove(int index);

 private:
  std::vector<std::optional<Object>> slots_;
  std::priority_queue<int, std::vector<int>, std::greater<int>> free_;
};

}  // namespace rindova::qt::wmf
