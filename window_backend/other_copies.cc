/*
 * Goes through the display's top-level windows and keeps the visible ones whose process, other
 * than this one, runs the same executable, found by comparing /proc links. Each kept window then
 * has its position translated to the root and moved out to its frame's corner. Windows that vanish
 * or cannot be read on the way are skipped, so the list may be short but no error is raised.
 */
#include "window_backend/other_copies.h"

#include <QtGui/qguiapplication_platform.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "window_backend/x11_properties.h"

namespace rindova::qt {
namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// The program file a process runs; empty when it cannot be read.
std::filesystem::path programOf(const std::string& process) {
  // With an error code, a process that has exited or whose link may not be read gives an empty
  // path instead of an exception.
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/" + process + "/exe", error);
  return error ? std::filesystem::path() : path;
}

// The windows to look at: those the window manager manages, else the
// top-level windows themselves.
std::vector<xcb_window_t> topLevels(xcb_connection_t* connection, xcb_window_t root) {
  const auto managed =
      property32(connection, root, existingAtom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
  if (!managed.empty()) return {managed.begin(), managed.end()};
  const ReplyPtr<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
  if (!tree) return {};
  // The children lie inside the reply's memory, so they are copied out before tree frees it.
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return {children, children + xcb_query_tree_children_length(tree.get())};
}

bool viewable(xcb_connection_t* connection, xcb_window_t window) {
  const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                      nullptr),
      &std::free);
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace

std::vector<QPoint> otherCopiesWindowCorners() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return {};
  xcb_connection_t* connection = x11->connection();
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (screen == nullptr) return {};
  const xcb_window_t root = screen->root;
  const std::filesystem::path self = programOf("self");
  // Otherwise the empty path would equal that of any other unreadable process, and its windows
  // would count as copies.
  if (self.empty()) return {};
  const xcb_atom_t pidAtom = existingAtom(connection, "_NET_WM_PID");
  const xcb_atom_t extentsAtom = existingAtom(connection, "_NET_FRAME_EXTENTS");
  const auto ownPid = static_cast<std::uint32_t>(getpid());

  std::vector<QPoint> corners;
  for (const xcb_window_t window : topLevels(connection, root)) {
    const auto pid = property32(connection, window, pidAtom, XCB_ATOM_CARDINAL);
    // A window that does not give exactly one process id cannot be matched.
    if (pid.size() != 1 || pid[0] == ownPid) continue;
    if (programOf(std::to_string(pid[0])) != self || !viewable(connection, window)) continue;
    // A framed window usually sits inside a window of the manager's, so its position in its parent
    // says little; translating its point (0, 0) gives root coordinates.
    const ReplyPtr<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr),
        &std::free);
    if (!origin) continue;
    QPoint corner(origin->dst_x, origin->dst_y);
    // left, right, top, bottom
    const auto extents = property32(connection, window, extentsAtom, XCB_ATOM_CARDINAL);
    // A client area at (105, 130) with extents 5, 5, 30, 5 gives the corner (100, 100).
    if (extents.size() == 4)
      corner -= QPoint(static_cast<int>(extents[0]), static_cast<int>(extents[2]));
    corners.push_back(corner);
  }
  return corners;
}

}  // namespace rindova::qt
