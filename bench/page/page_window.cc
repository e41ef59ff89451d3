/*
 * Runs the main window over a result list written for the purpose and measures one event at a
 * time. The constructor puts the list on disk before starting the window, and reload(),
 * pageClick() and click() all go through timed(). That method delivers the event straight to the
 * handler, forces a repaint, then gathers figures from the stopwatch, the recorder ui_ and the
 * tick probe. waitForNextPage() measures nothing; it turns the event loop until the idle decodes
 * end.
 */
#include "bench/page/page_window.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "browse/page_navigation.h"
#include "core/result_list_file.h"
#include "search/main_window_layout.h"
#include "window_backend/qt_window.h"

namespace rindova::bench {

void writeResultList(const std::string& app_folder, const std::vector<std::string>& paths) {
  const std::string path = app_folder + "/Rindova.pth";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& p : paths) {
    const std::string record = recordText(p);
    out.write(record.data(), static_cast<std::streamsize>(record.size()));
  }
  // Stream errors stick, so this one test catches a failed open, a failed write and a failed flush
  // alike.
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(2);
  }
}

PageWindow::PageWindow(const std::string& app_folder, const std::vector<std::string>& paths)
    : files_(app_folder),
      window_(files_, ui_, shared_),
      cells_(std::min<std::size_t>(paths.size(), kCellsPerPage)) {
  writeResultList(app_folder, paths);
  window_.start();
}

FillTiming PageWindow::timed(const char* control, EventKind kind) {
  // Events left over from earlier work run here, so their cost does not count towards this event.
  QCoreApplication::processEvents();
  ui_.clear();
  FillTiming timing;
  probe_.arm();
  const Stopwatch watch;
  window_.handleEvent(Event{control, -1, kind});
  timing.handler_seconds = watch.seconds();
  // What the next event loop would paint, painted now.
  if (auto* qt_window = dynamic_cast<qt::QtWindow*>(&window_.window());
      qt_window && qt_window->widget())
    qt_window->widget()->repaint();
  // The same stopwatch keeps running, so this figure includes handler_seconds plus the repaint.
  timing.shown_seconds = watch.seconds();
  // Disarmed before the event loop turns again, so one long blocked handler shows up as a single
  // gap.
  timing.longest_tick_gap = probe_.disarm();
  timing.fill_seconds = ui_.fillSeconds(cells_);
  timing.longest_yield_gap = ui_.longestGapSeconds(cells_);
  for (int n = 1; n <= kCellCount; ++n)
    timing.cells_filled += window_.window().picture("pImage", n).hasPicture() ? 1 : 0;
  QCoreApplication::processEvents();
  return timing;
}

FillTiming PageWindow::reload() { return timed("Timer1", EventKind::Timer); }

FillTiming PageWindow::pageClick() { return timed("Cmd_Page", EventKind::Click); }

FillTiming PageWindow::click(const char* control) { return timed(control, EventKind::Click); }

bool PageWindow::waitForNextPage(double most_seconds) {
  const Stopwatch watch;
  QCoreApplication::processEvents();  // the idle start
  while (!ui_.cellPrefetcher().idleDone(std::chrono::milliseconds(10))) {
    QCoreApplication::processEvents();
    // The limit is tested only after idleDone() has said no, so decodes found finished late still
    // give true.
    if (watch.seconds() > most_seconds) return false;
  }
  return true;
}

}  // namespace rindova::bench
