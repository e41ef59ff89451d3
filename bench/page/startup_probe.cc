#include "bench/page/startup_probe.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "bench/common/wall_clock.h"
#include "bench/page/fill_recorder.h"
#include "core/main_state.h"
#include "platform/posix/posix_file_services.h"
#include "search/main_window.h"
#include "search/main_window_layout.h"
#include "window_backend/qt_window.h"

namespace rindova::bench {
namespace {

int qt_argc = 1;
char qt_name[] = "page_bench";
char* qt_argv[] = {qt_name, nullptr};

double msBetween(Clock::time_point from, Clock::time_point to) {
  return secondsBetween(from, to) * 1000;
}

void phase(const char* name, Clock::time_point main_start, Clock::time_point at = Clock::now()) {
  std::printf("phase %s %.1f\n", name, msBetween(main_start, at));
}

class PaintedOnce : public QWidget {
 public:
  explicit PaintedOnce(Clock::time_point main_start) : main_start_(main_start) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    if (done_) return;
    done_ = true;
    const auto painted = Clock::now();
    std::printf("ready\n");
    phase("painted", main_start_, painted);
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }

 private:
  Clock::time_point main_start_;
  bool done_ = false;
};

}  // namespace

int startupChild(const std::string& app_folder) {
  const auto main_start = Clock::now();
  QApplication app(qt_argc, qt_argv);
  phase("application", main_start);
  PosixFileServices files(app_folder);
  FillRecorder ui;
  SharedValues shared;
  MainWindow window(files, ui, shared);
  window.start();
  phase("window-shown", main_start);
  QTimer poll;
  poll.setTimerType(Qt::PreciseTimer);
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!window.state().ReloadDone) return;
    poll.stop();
    if (auto* qt_window = dynamic_cast<qt::QtWindow*>(&window.window());
        qt_window && qt_window->widget())
      qt_window->widget()->repaint();
    const auto painted = Clock::now();
    std::printf("ready\n");
    if (ui.prefetched()) {
      phase("fill-start", main_start, ui.prefetchTime());
      if (!ui.yields().empty()) phase("fill-end", main_start, ui.yields().back());
    }
    phase("painted", main_start, painted);
    std::printf("cells %zu\n", ui.yields().size());
    std::fflush(stdout);
    app.quit();
  });
  poll.start();
  return QApplication::exec();
}

int bareChild(bool with_label) {
  const auto main_start = Clock::now();
  QApplication app(qt_argc, qt_argv);
  phase("application", main_start);
  PaintedOnce widget(main_start);
  const WindowDesign& design = mainWindowDesign();
  widget.resize(design.client_width / kTwipsPerPixel, design.client_height / kTwipsPerPixel);
  if (with_label) {
    auto* label = new QLabel(QString::fromUtf8("ﾌｧｲﾙ数  1,234  検索ﾌｫﾙﾀﾞ"), &widget);
    label->setFont(QFont(QString::fromStdString(design.font_family), 10));
    label->move(8, 8);
  }
  widget.show();
  phase("window-shown", main_start);
  return QApplication::exec();
}

}  // namespace rindova::bench
