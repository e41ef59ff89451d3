// The processor time of the skinned buttons' 100 ms hover polling on an idle
// window: the main window's eight buttons on an offscreen form, measured with
// getrusage over a stretch of the event loop.  Two phases: the pointer away
// from every button, then the pointer resting on a highlighted button (the
// poll then asks the window system what is under the pointer on every tick).
//
// Usage: button_polling_bench [seconds per phase, default 10]

#include <sys/resource.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "window_backend/command_widget.h"

namespace {

double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop for `seconds` and gives the share of one core used.
double measure(double seconds) {
  QElapsedTimer wall;
  const double start = processorSeconds();
  wall.start();
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
  return (processorSeconds() - start) / (wall.elapsed() / 1000.0) * 100.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;

  QWidget form;
  form.resize(606, 565);
  struct Place {
    int left, top, width;
    const char* caption;
  };
  const Place places[] = {{8, 28, 77, "検索ﾌｫﾙﾀﾞ"}, {8, 108, 77, "ｽｷｬﾝ開始"},
                          {520, 108, 77, "ｽﾄｯﾌﾟ"},  {8, 464, 97, "ｺﾋﾟｰ先ﾌｫﾙﾀﾞ"},
                          {336, 508, 25, "<"},      {364, 508, 109, "1ﾍﾟｰｼﾞ"},
                          {476, 508, 25, ">"},      {504, 508, 93, "終了"}};
  std::vector<rindova::qt::CommandWidget*> buttons;
  for (const Place& p : places) {
    auto* button = new rindova::qt::CommandWidget(&form, {{"Caption", p.caption}}, form.font());
    button->setGeometry(p.left, p.top, p.width, 25);
    buttons.push_back(button);
  }
  form.show();
  QCoreApplication::processEvents();
  for (auto* button : buttons) {
    button->initialize();
    button->readEnabled();
  }

  QCursor::setPos(form.mapToGlobal(QPoint(300, 300)));
  measure(0.5);  // settle
  const double away = measure(seconds);

  auto* hovered = buttons[1];
  hovered->button().mouseMoved();  // as a move event over it would
  QCursor::setPos(hovered->mapToGlobal(hovered->rect().center()));
  const bool highlighted = hovered->button().state() == rindova::ButtonState::Highlight;
  const double resting = measure(seconds);

  std::printf("button polling, %zu buttons, %.0f s a phase (user + system time, %% of one core)\n",
              buttons.size(), seconds);
  std::printf("  pointer away from the buttons:     %.3f %%\n", away);
  std::printf("  pointer resting on a highlighted button%s: %.3f %%\n",
              highlighted ? "" : " (not highlighted!)", resting);
  return 0;
}
