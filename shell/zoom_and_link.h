#pragma once

// The zoom outline with which a window opens from the pointer and closes back
// to it, and the link label that opens the project's web page.

#include <cstdint>

#include "core/main_context.h"

namespace rindova {

void AnimateOpen(WindowServices& ui, const Window& window, std::int16_t x, std::int16_t y);
void AnimateClose(WindowServices& ui, const Window& window, std::int16_t x, std::int16_t y);

// The pointer position as two 16-bit coordinates: (0, 0) when the position
// cannot be read; a coordinate that does not fit 16 bits is left as it was.
void readAnchorPoint(const WindowServices& ui, std::int16_t& x, std::int16_t& y);

// The Click of lbl_URL: the busy pointer around handing the address over.
void linkLabelClick(MainContext& ctx);

}  // namespace rindova
