#pragma once

// The real main window (PosixFileServices, QtWindowServices, MainWindow)
// started as the program starts it, driven through its own controls to run
// scans.  Needs a QApplication.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/main_state.h"
#include "platform/posix/posix_file_services.h"
#include "search/main_window.h"
#include "window_backend/qt_window_services.h"

namespace rindova::bench {

class ModalCloser;

struct ScanTiming {
  double seconds = 0;        // the Scan_Start click, from delivery to return
  std::int64_t matches = 0;  // FileCount afterwards
  int message_boxes = 0;     // message boxes the scan raised (closed by the benchmark)
  double user_seconds = 0;   // processor time of the process during the click
  double system_seconds = 0;
};

class WindowScan {
 public:
  // app_folder holds the settings file and the result list file.  Runs
  // MainWindow::start() and the Timer1 tick, so the start-up reload is done.
  explicit WindowScan(const std::string& app_folder);
  ~WindowScan();

  // Ticks all five type boxes, leaves the size box unticked, puts
  // folder_text into txt_Folder and times the Scan_Start click.  A folder
  // text ending in "/" takes the listed walk, any other the nested one.
  // just_before runs after the pending events have been handled, right
  // before the click (for instance to read the memory in use).
  ScanTiming scan(const std::string& folder_text, const std::function<void()>& just_before = {});

  const SharedValues& shared() const { return shared_; }
  // The text of the path box (txt_F_Name): a path while a walk runs.
  std::string pathShown();

 private:
  PosixFileServices files_;
  qt::QtWindowServices ui_;
  SharedValues shared_;
  MainWindow window_;
  std::unique_ptr<ModalCloser> closer_;
};

}  // namespace rindova::bench
