#pragma once

// The thumbnail grid from the keyboard: Tab gives it the focus, the arrow
// keys move a ring over the cells (the cell's path shows as on hovering),
// Enter opens the viewer on the ringed cell as a double-click does, and the
// context-menu key (or Shift+F10) copies its file as a right-click does.

#include "core/main_context.h"
#include "platform/window_services.h"

namespace rindova {

// Puts the ring round FocusedCell.
void showFocusRing(MainContext& ctx);

// KeyDown of Pic_BK.
void gridKey(MainContext& ctx, Key key);

}  // namespace rindova
