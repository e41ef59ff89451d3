/*
 * Looks up atoms and reads window properties over xcb, each call sending one request and blocking
 * until its reply arrives. Failures come back as XCB_ATOM_NONE or an empty list, so a lookup's
 * result can go straight into a property read.
 */
#include "window_backend/x11_properties.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace rindova::qt {
namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Long enough for _NET_CLIENT_LIST of a busy desktop.
constexpr std::uint32_t kMostItems = 4096;

}  // namespace

xcb_atom_t existingAtom(xcb_connection_t* connection, const char* name) {
  // The 1 is only_if_exists: the lookup creates no atom.
  const auto cookie =
      xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
  const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                                &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::vector<std::uint32_t> property32(xcb_connection_t* connection, xcb_window_t window,
                                      xcb_atom_t name, xcb_atom_t type) {
  if (name == XCB_ATOM_NONE) return {};
  // The length counts 32-bit units, so at most 16384 bytes arrive and a longer list is cut off.
  const auto cookie = xcb_get_property(connection, 0, window, name, type, 0, kMostItems);
  const ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  // An absent property replies with format 0.
  if (!reply || reply->format != 32 || reply->type != type) return {};
  const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  return std::vector<std::uint32_t>(items, items + count);
}

}  // namespace rindova::qt
