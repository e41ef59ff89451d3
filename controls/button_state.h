#pragma once

// The skinned push button's interaction state: whether the pointer is over
// it and whether it has the keyboard focus.  The state machine
// (skinned_button.cc) moves between these, and the face painting takes the
// gradient's orientation from them (button_face.h).

#include <cstdint>

namespace rindova {

enum class ButtonState : std::uint8_t {
  Uninitialised = 0,      // before Initialize
  Normal = 1,             // pointer not over, no focus
  Highlight = 2,          // pointer over, no focus
  Selected = 3,           // focus, pointer not over
  HighlightSelected = 4,  // focus and pointer over
};

}  // namespace rindova
