/*
 * Drives the real main window without a user: the constructor starts it and delivers its first
 * timer event, and scan() sets the controls, delivers the start click and measures the time and
 * processor time until that returns. A ModalCloser runs beside it throughout.
 */
#include "bench/scan/window_scan.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "bench/common/process_usage.h"
#include "bench/common/wall_clock.h"

namespace rindova::bench {

// Closes every modal window that opens (the scan's message boxes would
// otherwise wait for a user who is not there) and counts them.
class ModalCloser {
 public:
  ModalCloser() {
    timer_.setInterval(20);
    // A modal box runs its own event loop, in which this timer still fires; each tick closes one
    // window, so stacked boxes go one after another.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        ++closed_;
        modal->close();
      }
    });
    timer_.start();
  }
  int closed() const { return closed_; }

 private:
  QTimer timer_;
  int closed_ = 0;
};

WindowScan::WindowScan(const std::string& app_folder)
    : files_(app_folder), window_(files_, ui_, shared_), closer_(std::make_unique<ModalCloser>()) {
  // The closer already exists here, so a box raised during start-up cannot block it.
  window_.start();
  QCoreApplication::processEvents();
  window_.handleEvent(Event{"Timer1", -1, EventKind::Timer});
  QCoreApplication::processEvents();
}

// Defaulted here because unique_ptr needs the complete ModalCloser to delete it.
WindowScan::~WindowScan() = default;

ScanTiming WindowScan::scan(const std::string& folder_text,
                            const std::function<void()>& just_before) {
  auto& window = window_.window();
  for (int k = 0; k < 5; ++k) window.checkBox("PCheck", k).setValue(CheckValue::Ticked);
  window.checkBox("Chk_Size").setValue(CheckValue::Unticked);
  window.textBox("txt_Folder").setText(folder_text);
  QCoreApplication::processEvents();
  if (just_before) just_before();

  // The closer counts over its whole life, so only the difference belongs to this scan.
  const int boxes_before = closer_->closed();
  const ProcessorTime cpu_before = processorTime();
  const Stopwatch watch;
  window_.handleEvent(Event{"Scan_Start", -1, EventKind::Click});
  ScanTiming timing;
  timing.seconds = watch.seconds();
  const ProcessorTime cpu_after = processorTime();
  timing.user_seconds = cpu_after.user - cpu_before.user;
  timing.system_seconds = cpu_after.system - cpu_before.system;
  timing.matches = window_.state().FileCount;
  timing.message_boxes = closer_->closed() - boxes_before;
  QCoreApplication::processEvents();
  return timing;
}

std::string WindowScan::pathShown() { return window_.window().textBox("txt_F_Name").text(); }

}  // namespace rindova::bench
