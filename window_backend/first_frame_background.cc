/*
 * Uploads a ready-made picture to the X server as a pixmap, sets it as the window's background and
 * leaves a helper object to remove it later. showOnMap checks the server's pixel layout before it
 * creates the pixmap, so a refusal leaves none behind. It has to run before the window is mapped
 * for the server's fill to show the frame. From then on an event filter on the window does the
 * rest.
 */
#include "window_backend/first_frame_background.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace rindova::qt {
namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Null when there is no application object or the platform is not X11; showOnMap turns that into
// false.
xcb_connection_t* xConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// Whether the window's visual holds the frame's pixels as they are: depth
// 24, 32 bits a pixel, least significant byte first, red, green and blue
// where QImage::Format_RGB32 keeps them.
bool takesRgb32(xcb_connection_t* connection, xcb_window_t window, const QSize& size) {
  const ReplyPtr<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
      &std::free);
  const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                      nullptr),
      &std::free);
  // A reply is null when its request failed. The size must match exactly, since X tiles a
  // background pixmap smaller than the window and cuts off a larger one.
  if (!geometry || !attributes || geometry->depth != 24 || geometry->width != size.width() ||
      geometry->height != size.height())
    return false;
  const xcb_setup_t* setup = xcb_get_setup(connection);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  // Depth 24 tells how many bits count, not how many are stored; only pixels padded to 32 bits
  // match the four bytes of RGB32.
  bool packed = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == 24) packed = f.data->bits_per_pixel == 32;
  if (!packed) return false;
  // The window reports just a visual id, so its colour masks are looked up through the screens and
  // their depths.
  for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == attributes->visual)
          return d.data->depth == 24 && v.data->red_mask == 0xFF0000 &&
                 v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
  return false;
}

void setBackground(xcb_connection_t* connection, xcb_window_t window, xcb_pixmap_t pixmap) {
  const std::uint32_t value = pixmap;
  xcb_change_window_attributes(connection, window, XCB_CW_BACK_PIXMAP, &value);
  xcb_flush(connection);
}

// Takes the background away once the window's first expose has been
// handled (Qt paints and flushes an exposed window inside it).
class TakeAwayAfterFirstPaint : public QObject {
 public:
  TakeAwayAfterFirstPaint(QWindow& window, xcb_window_t id)
      : QObject(&window), window_(window), id_(id) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Several exposes may arrive before the timer fires; pending_ lets them share one check.
    if (event->type() == QEvent::Expose && !pending_) {
      pending_ = true;
      // After the expose's own handling, which painted the window if it
      // made it exposed.
      QTimer::singleShot(0, this, [this] {
        pending_ = false;
        // Not exposed yet: the background stays and the filter waits for another expose.
        if (!window_.isExposed()) return;
        if (xcb_connection_t* connection = xConnection())
          setBackground(connection, id_, XCB_BACK_PIXMAP_NONE);
        window_.removeEventFilter(this);
        deleteLater();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWindow& window_;
  xcb_window_t id_;
  bool pending_ = false;
};

}  // namespace

bool showOnMap(QWindow& window, const QImage& frame) {
  xcb_connection_t* connection = xConnection();
  if (connection == nullptr || frame.isNull()) return false;
  const QImage pixels = frame.convertToFormat(QImage::Format_RGB32);
  // winId() creates the native window if there is none yet, so the background has an id to go on
  // before the first show.
  const auto id = static_cast<xcb_window_t>(window.winId());
  if (!takesRgb32(connection, id, pixels.size())) return false;

  const xcb_pixmap_t pixmap = xcb_generate_id(connection);
  xcb_create_pixmap(connection, 24, pixmap, id, static_cast<std::uint16_t>(pixels.width()),
                    static_cast<std::uint16_t>(pixels.height()));
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  xcb_create_gc(connection, gc, pixmap, 0, nullptr);
  // In strips of rows that each fit in one request.
  const std::uint64_t most_bytes = std::uint64_t{xcb_get_maximum_request_length(connection)} * 4;
  const auto stride = static_cast<std::uint64_t>(pixels.bytesPerLine());
  constexpr std::uint64_t kRequestHeader = 24;
  // With a limit of 262140 bytes and a picture 1000 pixels wide, the stride is 4000 and (262140 -
  // 24) / 4000 gives 65 rows, so 200 rows go out as 65, 65, 65 and 5. The lower bound of 1 keeps
  // the loop advancing.
  const int rows = static_cast<int>(
      std::clamp<std::uint64_t>((most_bytes - kRequestHeader) / stride, 1, pixels.height()));
  for (int top = 0; top < pixels.height(); top += rows) {
    const int count = std::min(rows, pixels.height() - top);
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc,
                  static_cast<std::uint16_t>(pixels.width()), static_cast<std::uint16_t>(count), 0,
                  static_cast<std::int16_t>(top), 0, 24,
                  static_cast<std::uint32_t>(stride * static_cast<std::uint64_t>(count)),
                  pixels.constScanLine(top));
  }
  xcb_free_gc(connection, gc);
  // The window keeps the pixmap as long as it is its background.
  setBackground(connection, id, pixmap);
  xcb_free_pixmap(connection, pixmap);
  xcb_flush(connection);
  // Owned by the window as its QObject child, so it goes with the window if no expose ever comes.
  new TakeAwayAfterFirstPaint(window, id);
  return true;
}

}  // namespace rindova::qt
