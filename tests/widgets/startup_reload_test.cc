// The start-up reload on the real Qt backend: Timer1, armed by Load before
// the opening zoom, ticks at once when the zoom ends after it was due,
// rather than waiting for its next period.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "search/main_window.h"
#include "tests/widgets/started_window.h"
#include "tests/widgets/stored_result_list.h"
#include "window_backend/qt_window_services.h"

using namespace rindova;

class StartupReloadTest : public QObject {
  Q_OBJECT

 private slots:
  void timerDueDuringTheZoomTicksWhenItEnds() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(test::storeResultList(dir.path(), {"/nowhere/a.jpg"}));
    test::StartedWindow started(dir.path());  // Timer1 armed: 100 ms
    MainWindow& main = started.main;
    qt::QtWindowServices& ui = started.ui;
    // A zoom of 150 ms: the tick due at 100 ms is held, the next period's
    // would come at 200 ms.
    ui.holdEventsWhile([] {
      QElapsedTimer zoom;
      zoom.start();
      while (zoom.elapsed() < 150) QCoreApplication::processEvents();
    });
    QVERIFY(!main.state().ReloadDone);
    QCoreApplication::processEvents();
    QVERIFY(main.state().ReloadDone);
    QCOMPARE(main.window().label("lbl_F_Cnt").caption(), std::string("ﾌｧｲﾙ数 1"));
  }
};

QTEST_MAIN(StartupReloadTest)
#include "startup_reload_test.moc"
