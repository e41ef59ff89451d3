#pragma once

// Plays metafile records onto a QPainter, as the system the files come
// from plays them on a device context: an object table, a stack of saved
// states, the window/viewport mapping, clipping, text in the font's code
// page, and the bitmap records.
//
// The device is the metafile's natural frame at 96 dots per inch
// (wmf_frame.h); the player stretches it onto the painter's `output` size,
// so that one file renders the same at any size.  It starts with the frame
// mapped onto the device (anisotropic, window = frame, viewport = natural
// size); records that set the window or the viewport change that mapping.
// Every bound of wmf_limits.h applies.  Records the player does not draw
// (palettes, escapes, flood fills, device-dependent bitmaps) are skipped.

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

#include "pictures/deadline.h"
#include "pictures/wmf/wmf_dc_state.h"
#include "pictures/wmf/wmf_frame.h"
#include "pictures/wmf/wmf_objects.h"
#include "pictures/wmf/wmf_reader.h"
#include "pictures/wmf/wmf_text.h"

namespace rindova::qt::wmf {

class Player {
 public:
  // The bitmaps of the records are decoded within `deadline` and `stop`
  // (wmf_dib.h); the caller checks both between records.
  Player(QPainter& painter, const WmfHeader& header, const Frame& frame, QSize output,
         Deadline deadline = kNoDeadline, std::stop_token stop = {});

  // Plays one record; false when a bound of work is reached and playing
  // should stop.
  bool play(const WmfRecord& record);

 private:
  // Mapping to output pixels.
  QPointF scaleOut() const;
  QPointF point(double x, double y) const;
  QRectF rect(int left, int top, int right, int bottom) const;
  QRect deviceRect(int left, int top, int right, int bottom) const;
  QRegion regionOut(const Region& region);

  // Budgets; false once spent.
  bool spendPoints(std::int64_t points);
  bool spendArea(const QRectF& box);
  bool spendWork(double nanoseconds);

  // State and objects (wmf_player.cc).
  void createObject(const WmfRecord& r);
  void selectObject(int index);
  void saveDc();
  void restoreDc(int which);
  void intersectClip(const QRect& rect);
  void excludeClip(const QRect& rect);
  void setClip(std::optional<QRegion> clip);

  // Shapes (wmf_shapes.cc).
  QPen pen() const;
  QBrush brush() const;
  double penWidth() const;
  void prepare(bool with_pen, bool with_brush);
  // Closed shapes fill and outline; open ones (arcs, polylines) only stroke.
  // The work is charged first (wmf_limits.h): false, and nothing drawn,
  // when the budget is spent.
  bool drawShape(const QPainterPath& path, bool fill, bool closed = true);
  // The output grown by a margin wider than any pen: shapes are cut to it.
  QRectF safeRect() const;
  QRectF outlineBox(const WmfRecord& r) const;
  bool drawRectangle(const WmfRecord& r);
  bool drawEllipse(const WmfRecord& r);
  bool drawRoundRect(const WmfRecord& r);
  bool drawArcFamily(const WmfRecord& r);
  bool drawPolygon(const WmfRecord& r, bool closed);
  bool drawPolyPolygon(const WmfRecord& r);
  bool drawLineTo(const WmfRecord& r);
  bool drawPixel(const WmfRecord& r);
  bool fillRegion(const WmfRecord& r, bool with_selected_brush);
  bool fillWithRop(const QRectF& box, std::uint32_t rop);

  // Text (wmf_text_out.cc).
  bool textOut(const WmfRecord& r);
  bool extTextOut(const WmfRecord& r);
  bool drawText(int x, int y, QByteArrayView bytes, const std::vector<int>* dx, int options,
                std::optional<QRectF> box);
  QFont font(double* ascent, double* descent);

  // Bitmaps (wmf_blits.cc).
  bool dibBitBlt(const WmfRecord& r);
  bool dibStretchBlt(const WmfRecord& r);
  bool stretchDib(const WmfRecord& r);
  bool setDibToDevice(const WmfRecord& r);
  bool patBlt(const WmfRecord& r);
  QImage bitmap(QByteArrayView dib, int colour_usage);
  bool blit(const QImage& image, QRect source, QPointF corner, QPointF opposite, std::uint32_t rop);

  QPainter& painter_;
  Deadline deadline_;
  std::stop_token stop_;
  QRect bounds_;
  double out_x_;  // output pixels per device pixel
  double out_y_;
  ObjectTable objects_;
  DcState dc_;
  std::vector<DcState> saved_;
  TextDecoder text_;
  bool clip_dirty_ = true;
  // The font of the last text record, for the next one in the same font.
  struct FontCache {
    Font font;
    QPointF scale;
    QFont qfont;
    double ascent = 0;
    double descent = 0;
    bool valid = false;
  } font_cache_;
  std::int64_t points_ = 0;
  double work_ns_ = 0;
  std::int64_t characters_ = 0;
  std::int64_t bitmap_pixels_ = 0;
};

}  // namespace rindova::qt::wmf
