/*
 * Runs in a child process and prints start-up moments as milliseconds since the function was
 * entered. startupChild() starts the main window and polls until its reload is done and the window
 * is exposed, then repaints and reports; bareChild() shows a plain widget that reports from its
 * own first paint. Both use an application object that watches one native window for its first
 * expose, and both stay in exec() until the report has been printed and quit is called.
 */
#include "bench/page/startup_probe.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <optional>

#include "bench/common/wall_clock.h"
#include "bench/page/fill_recorder.h"
#include "core/main_state.h"
#include "platform/posix/posix_file_services.h"
#include "search/main_window.h"
#include "search/main_window_layout.h"
#include "window_backend/qt_window.h"

namespace rindova::bench {
namespace {

double msBetween(Clock::time_point from, Clock::time_point to) {
  return secondsBetween(from, to) * 1000;
}

// The default for at is evaluated at each call, so leaving it out means now. Passing it reports a
// moment captured earlier: 0.25 s after main_start prints as 250.0.
void phase(const char* name, Clock::time_point main_start, Clock::time_point at = Clock::now()) {
  std::printf("phase %s %.1f\n", name, msBetween(main_start, at));
}

// QApplication keeps references to argc and argv for its whole life, so these have static storage.
int qt_argc = 1;
char qt_name[] = "page_bench";
char* qt_argv[] = {qt_name, nullptr};

// Times the first expose of one window: when Qt took it, and when its
// handling ended (Qt paints an exposed window and flushes it to the screen
// inside it), the window's first frame.
class FrameTimingApplication : public QApplication {
 public:
  FrameTimingApplication() : QApplication(qt_argc, qt_argv) {}

  void watch(QWindow* window) { watched_ = window; }

  // Prints the two phases, if they came.
  void printPhases(Clock::time_point main_start) const {
    if (exposed_) phase("exposed", main_start, *exposed_);
    if (first_frame_) phase("first-frame", main_start, *first_frame_);
  }

  bool notify(QObject* receiver, QEvent* event) override {
    const bool first = watched_ != nullptr && receiver == watched_ &&
                       event->type() == QEvent::Expose && !first_frame_;
    // Taken before Qt handles the event, and only once, even if several exposes pass before a
    // frame counts.
    if (first && !exposed_) exposed_ = Clock::now();
    const bool result = QApplication::notify(receiver, event);
    // Qt also sends an expose event when a window becomes hidden, so the frame counts only if the
    // window is exposed after handling. Otherwise first_frame_ stays empty and the next expose is
    // tried.
    if (first && watched_->isExposed()) first_frame_ = Clock::now();
    return result;
  }

 private:
  QWindow* watched_ = nullptr;
  std::optional<Clock::time_point> exposed_;
  std::optional<Clock::time_point> first_frame_;
};

// Reports its first paint only; done_ makes later paints draw without printing or queuing another
// quit.
class PaintedOnce : public QWidget {
 public:
  PaintedOnce(Clock::time_point main_start, const FrameTimingApplication& app)
      : main_start_(main_start), app_(app) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    if (done_) return;
    done_ = true;
    // Captured before any output, so the cost of printing stays out of the figure.
    const auto painted = Clock::now();
    std::printf("ready\n");
    phase("painted", main_start_, painted);
    std::fflush(stdout);
    // The first frame's phases, once its expose has been handled.
    QTimer::singleShot(0, qApp, [this] {
      // Painting happens inside the expose's notify() call, which sets first_frame_ only after it
      // returns. The zero timer delays this until then.
      app_.printPhases(main_start_);
      std::fflush(stdout);
      QCoreApplication::quit();
    });
  }

 private:
  Clock::time_point main_start_;
  const FrameTimingApplication& app_;
  bool done_ = false;
};

}  // namespace

int startupChild(const std::string& app_folder) {
  const auto main_start = Clock::now();
  // Declared first so that it is destroyed last, after the window and widgets that need it.
  FrameTimingApplication app;
  phase("application", main_start);
  PosixFileServices files(app_folder);
  FillRecorder ui;
  SharedValues shared;
  MainWindow window(files, ui, shared);
  window.start();
  phase("window-shown", main_start);
  auto* qt_window = dynamic_cast<qt::QtWindow*>(&window.window());
  if (qt_window && qt_window->widget()) app.watch(qt_window->widget()->windowHandle());
  QTimer poll;
  poll.setTimerType(Qt::PreciseTimer);
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // ReloadDone is polled every millisecond, so the moment it is noticed can trail the real one
    // by about that much.
    if (!window.state().ReloadDone) return;
    // On a screen, page 1 counts once the window is on it (exposed): a
    // repaint of a window not yet mapped paints nothing anyone sees.
    QWidget* widget = qt_window ? qt_window->widget() : nullptr;
    // Returning leaves the timer running, so the check repeats on the next tick.
    if (widget && widget->windowHandle() && !widget->windowHandle()->isExposed()) return;
    poll.stop();
    if (widget) widget->repaint();
    const auto painted = Clock::now();
    std::printf("ready\n");
    // The fill phases come from times the recorder took during the reload, so they are earlier
    // than painted although printed together with it.
    if (ui.prefetched()) {
      phase("fill-start", main_start, ui.prefetchTime());
      if (!ui.yields().empty()) phase("fill-end", main_start, ui.yields().back());
    }
    phase("painted", main_start, painted);
    app.printPhases(main_start);
    std::printf("cells %zu\n", ui.yields().size());
    std::fflush(stdout);
    app.quit();
  });
  poll.start();
  return QApplication::exec();
}

int bareChild(bool with_label) {
  const auto main_start = Clock::now();
  FrameTimingApplication app;
  phase("application", main_start);
  PaintedOnce widget(main_start, app);
  const WindowDesign& design = mainWindowDesign();
  widget.resize(design.client_width / kTwipsPerPixel, design.client_height / kTwipsPerPixel);
  if (with_label) {
    // The widget is the label's parent and deletes it.
    auto* label = new QLabel(QString::fromUtf8("ﾌｧｲﾙ数  1,234  検索ﾌｫﾙﾀﾞ"), &widget);
    label->setFont(QFont(QString::fromStdString(design.font_family), 10));
    label->move(8, 8);
  }
  widget.show();
  phase("window-shown", main_start);
  // The native window handle exists only once the widget has been shown, so this must follow
  // show().
  app.watch(widget.windowHandle());
  return QApplication::exec();
}

}  // namespace rindova::bench
