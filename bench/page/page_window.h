#pragma once

// The real main window (PosixFileServices, the real Qt window services
// watched by a FillRecorder, MainWindow) over a result list file the
// benchmark writes, timed while it fills a page of cells.  Needs a
// QApplication.

#include <string>
#include <vector>

#include "bench/page/fill_recorder.h"
#include "bench/page/tick_probe.h"
#include "core/main_state.h"
#include "platform/posix/posix_file_services.h"
#include "search/main_window.h"

namespace rindova::bench {

// Writes "<app_folder>/Rindova.pth" holding one record per path, as the
// scan writes them.
void writeResultList(const std::string& app_folder, const std::vector<std::string>& paths);

struct FillTiming {
  double handler_seconds = 0;    // the event, from delivery to return
  double fill_seconds = 0;       // from the first FillCell to the end of the last
  double longest_yield_gap = 0;  // the longest stretch between two yields of the fill
  double longest_tick_gap = 0;   // the longest stretch between two ticks of a 1 ms timer
  double shown_seconds = 0;      // from delivery until the window has painted the page
  int cells_filled = 0;          // cells holding a picture afterwards
};

class PageWindow {
 public:
  // Writes the result list of paths into app_folder and runs
  // MainWindow::start(); the start-up reload has not run yet.
  PageWindow(const std::string& app_folder, const std::vector<std::string>& paths);

  // The Timer1 tick: the start-up reload, which shows page 1.
  FillTiming reload();
  // A click on Cmd_Page: page 1 again, read from the result list file.
  FillTiming pageClick();
  // A click on a page button (Cmd_Page, Cmd_Next, Cmd_Befor).
  FillTiming click(const char* control);
  // Runs the event loop until the next page's decodes started once the
  // window went idle have ended; false when they took longer than `most`.
  bool waitForNextPage(double most_seconds);

  // Hands an event to the main window's handler, as a click would.
  void deliver(const Event& event) { window_.handleEvent(event); }

  FillRecorder& services() { return ui_; }
  SharedValues& shared() { return shared_; }

 private:
  FillTiming timed(const char* control, EventKind kind);

  PosixFileServices files_;
  FillRecorder ui_;
  SharedValues shared_;
  MainWindow window_;
  TickProbe probe_;
  std::size_t cells_ = 0;
};

}  // namespace rindova::bench
