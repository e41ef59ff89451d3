#pragma once

// The start-up reload: the last scan's result list file, counted and shown
// from page 1 while the window is already on screen.

#include "core/main_context.h"

namespace rindova {

// The Timer event of Timer1.
void reloadLastResults(MainContext& ctx);

}  // namespace rindova
