#pragma once

// The main window Quelmar_N: its Load and Unload, the enabling rules, the
// routing of its events to the handlers of the search, browsing and shell
// services, and the two handlers of its own (Cmd_End, Chk_Size).

#include <memory>
#include <vector>

#include "core/main_context.h"
#include "core/main_controls.h"
#include "core/main_state.h"
#include "platform/file_services.h"
#include "platform/window_services.h"

namespace rindova {

class MainWindow : public EventHandler {
 public:
  MainWindow(FileServices& files, WindowServices& ui, SharedValues& shared);
  ~MainWindow() override;

  // Creates the window, runs its Load and shows it.
  void start();

  void handleEvent(const Event& event) override;

  Window& window() { return *window_; }
  MainState& state() { return state_; }
  MainContext& context() { return *context_; }
  // True once the program has been ended (Cmd_End or the title-bar close).
  bool ended() const { return ended_; }

  // Where Load places a window of that outer size on a screen of that size,
  // both in twips: centred across, a third of the free height from the top.
  static Point centredPosition(Size screen, Size window);
  // Where a window wanted at `wanted` goes when the windows of other copies
  // of the program stand at `taken` (all in twips): moved `step` right and
  // down while one stands where it would (within a pixel), and back to the
  // screen's top-left corner when it would leave the screen so.
  static Point cascadedPosition(Point wanted, Size window, const std::vector<Point>& taken,
                                Size screen, int step);

 private:
  void load();
  void unload();
  void end();

  FileServices& files_;
  WindowServices& ui_;
  SharedValues& shared_;
  MainState state_;
  bool ended_ = false;
  std::unique_ptr<Window> window_;
  std::unique_ptr<MainControls> controls_;
  std::unique_ptr<MainContext> context_;
};

// Visits every control of the window in its control order: a Command is
// initialised when initialise is true, otherwise enabled or disabled.
void SetCommandButtons(Window& window, bool initialise, bool enable);

}  // namespace rindova
