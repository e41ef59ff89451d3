// Work run by QtWindowServices::waitFor: the event loop keeps running while
// it runs (the windows repaint and answer), no handler of a window runs
// until it has ended, and the events meant for handlers that came meanwhile
// are delivered afterwards, in their order.

#include <QApplication>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "window_backend/qt_window_services.h"

using namespace rindova;

namespace {

struct Recorder : EventHandler {
  std::vector<std::string> events;
  std::atomic<int> count{0};
  void handleEvent(const Event& event) override {
    events.emplace_back(event.control);
    ++count;
  }
};

WindowDesign twoTimers() {
  WindowDesign design;
  design.name = "Held";
  design.client_width = 3000;
  design.client_height = 3000;
  for (const char* name : {"TimerA", "TimerB"}) {
    ControlDesign timer;
    timer.name = name;
    timer.kind = ControlKind::Timer;
    timer.interval_ms = 10;
    design.controls.push_back(timer);
  }
  return design;
}

}  // namespace

class WaitForWorkTest : public QObject {
  Q_OBJECT

 private slots:
  void handlersWaitForTheWorkAndKeepTheirOrder() {
    qt::QtWindowServices ui;
    Recorder recorder;
    auto window = ui.createWindow(twoTimers(), recorder);
    window->show();
    int loop_turns = 0;
    QTimer loop_probe;
    QObject::connect(&loop_probe, &QTimer::timeout, [&] { ++loop_turns; });
    loop_probe.start(5);

    int during = -1;
    ui.waitFor([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      during = recorder.count;
    });
    QCOMPARE(during, 0);
    QVERIFY(loop_turns > 0);
    // Both timers ticked while the work ran; their ticks came afterwards,
    // alternating as they fired.
    QVERIFY(recorder.events.size() >= 4);
    for (std::size_t i = 0; i + 1 < recorder.events.size(); ++i)
      QVERIFY(recorder.events[i] != recorder.events[i + 1]);
  }

  // A window destroyed before the work ends gets none of its kept events.
  void destroyedWindowGetsNothing() {
    qt::QtWindowServices ui;
    Recorder recorder;
    auto window = ui.createWindow(twoTimers(), recorder);
    window->show();
    ui.waitFor([] { std::this_thread::sleep_for(std::chrono::milliseconds(60)); });
    const int after_first = recorder.count;
    QVERIFY(after_first > 0);
    QTimer::singleShot(30, [&] { window.reset(); });
    ui.waitFor([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
    QCOMPARE(recorder.count.load(), after_first);
  }
};

QTEST_MAIN(WaitForWorkTest)
#include "wait_for_work_test.moc"
