#pragma once

// What every handler of the main window works with: the platform, the
// window and its controls, its state and the shared values.

#include "core/main_controls.h"
#include "core/main_state.h"
#include "platform/file_services.h"
#include "platform/window_services.h"

namespace rindova {

struct MainContext {
  FileServices& files;
  WindowServices& ui;
  Window& window;
  MainControls& controls;
  MainState& state;
  SharedValues& shared;
  // Set once the program has been told to end: handlers return at once.
  bool& ended;
};

}  // namespace rindova
