/*
 * Asks the window manager, through a throwaway native window, how wide a frame it would draw, and
 * polls a property for the answer. The question is sent only once the root window shows that a
 * manager runs and lists both atoms as supported, so a manager without them costs no wait. The
 * polling blocks the calling thread, for about half a second at worst.
 */
#include "window_backend/frame_extents.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "window_backend/x11_properties.h"

namespace rindova::qt {
namespace {

constexpr auto kAnswerWait = std::chrono::milliseconds(500);
constexpr auto kPollPause = std::chrono::milliseconds(2);

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// None when the query fails, which the caller reports as an unknown frame.
xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
  const ReplyPtr<xcb_query_tree_reply_t> reply(
      xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
  return reply ? reply->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

bool holds(const std::vector<std::uint32_t>& atoms, xcb_atom_t wanted) {
  return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

}  // namespace

std::optional<QMargins> requestFrameExtents(QWidget& window) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return std::nullopt;
  xcb_connection_t* connection = x11->connection();
  // A local that is created but not shown; every return from here on destroys it together with its
  // native window.
  QWindow probe(window.screen());
  probe.setFlags(window.windowFlags());
  probe.setMinimumSize(window.minimumSize());
  probe.setMaximumSize(window.maximumSize());
  probe.resize(window.size());
  probe.create();
  const auto id = static_cast<xcb_window_t>(probe.winId());
  const xcb_window_t root = rootOf(connection, id);
  if (root == XCB_WINDOW_NONE) return std::nullopt;

  // A running window manager names its check window on the root.
  if (property32(connection, root, existingAtom(connection, "_NET_SUPPORTING_WM_CHECK"),
                 XCB_ATOM_WINDOW)
          .empty())
    return QMargins();
  const xcb_atom_t request = existingAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = existingAtom(connection, "_NET_FRAME_EXTENTS");
  const auto supported =
      property32(connection, root, existingAtom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
  if (!holds(supported, request) || !holds(supported, extents)) return std::nullopt;

  // The message names the probe but goes to the root with the substructure masks, where a window
  // manager listens for client requests.
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);

  // Left, right, top, bottom, in the screen's device pixels.
  const qreal ratio = probe.devicePixelRatio() > 0 ? probe.devicePixelRatio() : 1.0;
  // At a ratio of 1.5, a title bar of 37 device pixels gives 24.67, rounded to 25.
  const auto logical = [ratio](std::uint32_t v) {
    return static_cast<int>(std::lround(v / ratio));
  };
  const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
  do {
    const auto frame = property32(connection, id, extents, XCB_ATOM_CARDINAL);
    // The property lists left, right, top, bottom, while QMargins takes left, top, right, bottom,
    // hence the order 0, 2, 1, 3. Any other count is taken as no answer yet.
    if (frame.size() == 4)
      return QMargins(logical(frame[0]), logical(frame[2]), logical(frame[1]), logical(frame[3]));
    std::this_thread::sleep_for(kPollPause);
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

}  // namespace rindova::qt
