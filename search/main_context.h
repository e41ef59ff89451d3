#pragma once

// What every handler of the main window works with: the platform, the
// window, its state and the shared values.

#include "platform/file_services.h"
#include "platform/window_services.h"
#include "search/main_state.h"

namespace rindova {

struct MainContext {
  FileServices& files;
  WindowServices& ui;
  Window& window;
  MainState& state;
  SharedValues& shared;
  // Set once the program has been told to end: handlers return at once.
  bool& ended;
};

// The record file number the result list is held under.
inline constexpr int kListFile = 1;
inline constexpr int kRecordLength = 255;

}  // namespace rindova
