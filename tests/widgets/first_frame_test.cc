// The main window on an X server appears whole the moment it is mapped: the
// frame painted ahead while the opening zoom is drawn is the window's
// background until Qt's own first paint, which then shows what the window
// holds by then; after it the background is gone.  The test starts an X
// server of its own (Xvfb, no window manager, so a map is done as soon as
// it is asked for); without Xvfb its functions are skipped.

#include <QtGui/qguiapplication_platform.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <string>

#include "search/main_window.h"
#include "tests/widgets/started_window.h"
#include "tests/widgets/stored_result_list.h"
#include "window_backend/qt_window.h"
#include "window_backend/qt_window_services.h"

using namespace rindova;

namespace {

xcb_connection_t* xConnection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// What the X server shows in the window now, in the order of the requests
// sent so far on Qt's connection (a map among them).
QImage onScreen(QWindow& window) {
  xcb_connection_t* connection = xConnection();
  const QSize size = window.size() * window.devicePixelRatio();
  const auto id = static_cast<xcb_window_t>(window.winId());
  std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
      xcb_get_image_reply(connection,
                          xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0,
                                        static_cast<std::uint16_t>(size.width()),
                                        static_cast<std::uint16_t>(size.height()), ~0u),
                          nullptr),
      &std::free);
  if (!reply || reply->depth != 24) return {};
  const QImage shared(xcb_get_image_data(reply.get()), size.width(), size.height(),
                      size.width() * 4, QImage::Format_RGB32);
  return shared.copy();
}

QImage painted(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class FirstFrameTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("no X server (Xvfb)");
  }

  void mainWindowAppearsWholeWhenMapped() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // One record: the start-up reload changes the count after the frame
    // painted ahead.
    QVERIFY(test::storeResultList(dir.path(), {"/nowhere/a.jpg"}));
    test::StartedWindow started(dir.path());  // the zoom, then the map; no event handled since
    MainWindow& main = started.main;
    auto* window = dynamic_cast<qt::QtWindow*>(&main.window());
    QVERIFY(window && window->widget());
    QWidget& surface = *window->widget();
    QWindow& native = *surface.windowHandle();

    // Before Qt has heard of the expose, the server shows the window as it
    // was when the zoom began.
    const QImage at_map = onScreen(native);
    QVERIFY(!at_map.isNull());
    QVERIFY(!main.state().ReloadDone);
    QCOMPARE(at_map, painted(surface));

    // Qt's own first paint shows the reload's count.
    QVERIFY(QTest::qWaitForWindowExposed(&native));
    QTRY_VERIFY(main.state().ReloadDone);
    QCOMPARE(main.window().label("lbl_F_Cnt").caption(), std::string("ﾌｧｲﾙ数 1"));
    QTRY_COMPARE(onScreen(native), painted(surface));
    QVERIFY(onScreen(native) != at_map);

    // The background is gone: mapped again, the window does not bring
    // back the old frame before Qt paints it.
    QCoreApplication::processEvents();
    surface.hide();
    QCoreApplication::processEvents();
    surface.show();
    QVERIFY(onScreen(native) != at_map);
  }
};

// An X server of this test's own on the first free display, or none (then
// Qt runs offscreen and every function is skipped).
pid_t startXvfb() {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    const std::string fd = std::to_string(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen",
             "0", "1024x768x24", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string display;
  char c = 0;
  while (pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') display += c;
  ::close(fds[0]);
  if (pid <= 0 || display.empty()) return -1;
  ::setenv("DISPLAY", (":" + display).c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  return pid;
}

int main(int argc, char** argv) {
  // Listing the functions needs no server.
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing |= std::string(argv[i]) == "-functions";
  const pid_t xvfb = listing ? -1 : startXvfb();
  int status = 0;
  {
    QApplication app(argc, argv);
    FirstFrameTest test;
    status = QTest::qExec(&test, argc, argv);
  }
  if (xvfb > 0) {
    ::kill(xvfb, SIGTERM);
    ::waitpid(xvfb, nullptr, 0);
  }
  return status;
}

#include "first_frame_test.moc"
