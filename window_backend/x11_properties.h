#pragma once

// Reading the window manager's properties through the X connection (xcb):
// the one place that interns atoms and reads 32-bit property lists for the
// frame extents and the other copies' windows.

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace rindova::qt {

// The atom of that name, XCB_ATOM_NONE when no client has made it yet (a
// window manager that supports a property has made its atom).
xcb_atom_t existingAtom(xcb_connection_t* connection, const char* name);

// A property of 32-bit items; empty when absent, of another form, or named
// by XCB_ATOM_NONE.
std::vector<std::uint32_t> property32(xcb_connection_t* connection, xcb_window_t window,
                                      xcb_atom_t name, xcb_atom_t type);

}  // namespace rindova::qt
