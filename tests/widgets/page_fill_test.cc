// A page filled by the real main window on the real Qt backend: the cells of
// the page are decoded ahead and receive their pictures in the yield after
// each fill, so when the page display returns every cell shows its picture,
// in order; a cell emptied before its picture arrives stays empty.  A page
// seen before, or the next one once the window was idle, fills without a
// decode, and shows a file changed since as it is now; a cell whose decode
// outlasts the fill's wait receives its picture when it comes, unless its
// page was left.

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "browse/page_navigation.h"
#include "browse/thumbnail_grid.h"
#include "core/result_list_file.h"
#include "pictures/cell_prefetcher.h"
#include "pictures/picture_loader.h"
#include "platform/posix/posix_file_services.h"
#include "search/main_window.h"
#include "window_backend/qt_picture_controls.h"
#include "window_backend/qt_window.h"
#include "window_backend/qt_window_services.h"

using namespace rindova;
using namespace std::chrono_literals;

namespace {

// Decodes as the program does, counting the decodes of each path; the
// decode of `slow_path` takes `slow_time` (stopped sooner when asked).
struct WatchedDecoder {
  std::mutex mutex;
  std::map<std::string, int> calls;
  std::map<std::string, bool> stopped;
  std::string slow_path;
  std::chrono::milliseconds slow_time{0};

  std::unique_ptr<qt::CellPrefetcher> prefetcher() {
    return std::make_unique<qt::CellPrefetcher>(
        [this](const std::string& path, qt::Deadline deadline, const std::stop_token& stop) {
          {
            std::lock_guard lock(mutex);
            ++calls[path];
          }
          if (path == slow_path) {
            const auto until = std::chrono::steady_clock::now() + slow_time;
            while (std::chrono::steady_clock::now() < until) {
              if (stop.stop_requested()) {
                std::lock_guard lock(mutex);
                stopped[path] = true;
                return QImage();
              }
              std::this_thread::sleep_for(5ms);
            }
          }
          return qt::decodePicture(path, qt::PictureUse::Cell, qt::kCellSide, deadline, stop);
        },
        4);
  }
  int count(const std::string& path) {
    std::lock_guard lock(mutex);
    return calls[path];
  }
  bool wasStopped(const std::string& path) {
    std::lock_guard lock(mutex);
    return stopped[path];
  }
};

}  // namespace

class PageFillTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  static QColor colourOf(int i) { return QColor(i % 2 ? 255 : 0, (i * 2) % 256, i % 2 ? 0 : 255); }

  std::string photo(int i) { return dir_.filePath(QStringLiteral("p%1.jpg").arg(i)).toStdString(); }

  // n JPEGs whose colour tells their number; the result list names them.
  void makeList(const QString& app, int n) {
    std::string records;
    for (int i = 1; i <= n; ++i) {
      QImage picture(400, 300, QImage::Format_RGB32);
      picture.fill(colourOf(i));
      const QString path = QString::fromStdString(photo(i));
      if (!QFile::exists(path)) QVERIFY(picture.save(path, "JPEG", 95));
      records += recordText(path.toStdString());
    }
    QFile list(app + "/Rindova.pth");
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(records.data(), static_cast<qint64>(records.size()));
  }

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  void reloadShowsEveryCellWhenItReturns() {
    const QString app = dir_.filePath("app-reload");
    QVERIFY(QDir().mkpath(app));
    makeList(app, 120);
    PosixFileServices files(app.toStdString());
    qt::QtWindowServices ui;
    SharedValues shared;
    MainWindow main(files, ui, shared);
    main.start();
    main.handleEvent({"Timer1", -1, EventKind::Timer});
    for (int n = 1; n <= 98; ++n) {
      auto& cell = main.window().picture("pImage", n);
      QVERIFY2(cell.hasPicture(), std::to_string(n).c_str());
      QCOMPARE(cell.pictureSize(), (std::optional<Size>{Size{32, 32}}));
    }
    QCOMPARE(main.state().PagePaths[98], dir_.filePath("p98.jpg").toStdString());

    // The next page replaces every cell; its 22 pictures arrive, the rest
    // stay empty.
    main.handleEvent({"Cmd_Next", -1, EventKind::Click});
    QVERIFY(main.window().picture("pImage", 22).hasPicture());
    QVERIFY(!main.window().picture("pImage", 23).hasPicture());
  }

  void cellEmptiedBeforeItsPictureArrivesStaysEmpty() {
    const QString app = dir_.filePath("app-cancel");
    QVERIFY(QDir().mkpath(app));
    makeList(app, 3);
    QFile::remove(app + "/Rindova.pth");  // the start-up reload leaves the cells alone
    // Large enough that its decode is still running when the cell asks.
    QImage big(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y)
      for (int x = 0; x < big.width(); ++x)
        big.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    const QString big_path = dir_.filePath("big.jpg");
    QVERIFY(big.save(big_path, "JPEG", 95));
    PosixFileServices files(app.toStdString());
    qt::QtWindowServices ui;
    SharedValues shared;
    MainWindow main(files, ui, shared);
    main.start();
    const std::string path = big_path.toStdString();
    const std::string paths[] = {path};
    ui.prefetchCellPictures(paths);
    auto& cell = main.window().picture("pImage", 1);
    QVERIFY(cell.loadPicture(path));
    cell.clearPicture();
    for (int i = 0; i < 50; ++i) ui.yield();
    QTest::qWait(100);
    ui.yield();
    QVERIFY(!cell.hasPicture());
  }

  // Page 1, page 2, page 1 again: the second showing of page 1 decodes
  // nothing, and a picture changed on disk meanwhile shows as it is now.
  void pageSeenAgainFillsFromWhatWasKept() {
    const QString app = dir_.filePath("app-seen");
    QVERIFY(QDir().mkpath(app));
    makeList(app, 200);
    WatchedDecoder decoder;
    PosixFileServices files(app.toStdString());
    qt::QtWindowServices ui(decoder.prefetcher());
    SharedValues shared;
    MainWindow main(files, ui, shared);
    main.start();
    main.handleEvent({"Timer1", -1, EventKind::Timer});
    main.handleEvent({"Cmd_Next", -1, EventKind::Click});
    // Cell 5 of page 1 now holds another picture, written beside it and
    // renamed over it, as an editor saves.
    QImage changed(400, 300, QImage::Format_RGB32);
    changed.fill(Qt::white);
    const QString fresh = dir_.filePath("p5.jpg.new");
    QVERIFY(changed.save(fresh, "JPEG", 95));
    QVERIFY(::rename(fresh.toLocal8Bit().constData(), photo(5).c_str()) == 0);
    main.handleEvent({"Cmd_Befor", -1, EventKind::Click});
    for (int n = 1; n <= 98; ++n) {
      auto& cell = main.window().picture("pImage", n);
      QVERIFY2(cell.hasPicture(), std::to_string(n).c_str());
      QCOMPARE(decoder.count(photo(n)), n == 5 ? 2 : 1);
    }
    auto* cell5 = dynamic_cast<qt::QtImageCell*>(&main.window().picture("pImage", 5));
    QVERIFY(cell5);
    QCOMPARE(cell5->picture().pixelColor(16, 16), QColor(Qt::white));
    QVERIFY(cell5->picture() == qt::decodePicture(photo(5), qt::PictureUse::Cell));
  }

  // Once page 1 is filled and the window idle, page 2 is decoded; asked
  // for, it shows at once, with no decode of its own.
  void nextPageIsReadyWhenAskedFor() {
    const QString app = dir_.filePath("app-next");
    QVERIFY(QDir().mkpath(app));
    makeList(app, 120);
    WatchedDecoder decoder;
    PosixFileServices files(app.toStdString());
    qt::QtWindowServices ui(decoder.prefetcher());
    SharedValues shared;
    MainWindow main(files, ui, shared);
    main.start();
    main.handleEvent({"Timer1", -1, EventKind::Timer});
    QTest::qWait(1);  // the event loop, idle
    QVERIFY(ui.cellPrefetcher().idleDone(10s));
    main.handleEvent({"Cmd_Next", -1, EventKind::Click});
    for (int i = 99; i <= 120; ++i) {
      QVERIFY2(main.window().picture("pImage", i - 98).hasPicture(), std::to_string(i).c_str());
      QCOMPARE(decoder.count(photo(i)), 1);
    }
  }

  // A click anywhere stops the next page's decodes.
  void clickStopsTheNextPage() {
    const QString app = dir_.filePath("app-click");
    QVERIFY(QDir().mkpath(app));
    makeList(app, 120);
    WatchedDecoder decoder;
    decoder.slow_path = photo(99);
    decoder.slow_time = 10s;
    PosixFileServices files(app.toStdString());
    qt::QtWindowServices ui(decoder.prefetcher());
    SharedValues shared;
    MainWindow main(files, ui, shared);
    main.start();
    main.handleEvent({"Timer1", -1, EventKind::Timer});
    QTRY_VERIFY(decoder.count(photo(99)) == 1);
    auto* window = dynamic_cast<qt::QtWindow*>(&main.window());
    QVERIFY(window && window->widget());
    QTest::mouseClick(window->widget(), Qt::LeftButton, {}, QPoint(2, 2));
    QTRY_VERIFY(decoder.wasStopped(photo(99)));
    QVERIFY(ui.cellPrefetcher().idleDone(5s));
  }

  // A cell whose decode outlasts the fill's wait is left behind by the
  // fill, then receives its picture when the decode ends.
  void givenUpCellReceivesItsPictureLater() {
    const QString app = dir_.filePath("app-late");
    QVERIFY(QDir().mkpath(app));
    makeList(app, 10);
    WatchedDecoder decoder;
    decoder.slow_path = photo(3);
    decoder.slow_time = qt::kCellDecodeTime + 700ms;
    PosixFileServices files(app.toStdString());
    qt::QtWindowServices ui(decoder.prefetcher());
    SharedValues shared;
    MainWindow main(files, ui, shared);
    main.start();
    main.handleEvent({"Timer1", -1, EventKind::Timer});
    auto& late = main.window().picture("pImage", 3);
    QVERIFY(!late.hasPicture());
    for (int n : {1, 2, 4, 10}) QVERIFY(main.window().picture("pImage", n).hasPicture());
    QCOMPARE(main.state().PagePaths[3], photo(3));
    QTRY_VERIFY_WITH_TIMEOUT(late.hasPicture(), 5000);
    auto* cell = dynamic_cast<qt::QtImageCell*>(&late);
    QVERIFY(cell);
    QCOMPARE(cell->picture().pixelColor(16, 16).red(), colourOf(3).red());
  }

  // Left before its picture comes, the page's late decode is stopped and
  // the cell keeps what the new page put there.
  void givenUpCellOfAPageLeftNeverShowsIt() {
    const QString app = dir_.filePath("app-late-left");
    QVERIFY(QDir().mkpath(app));
    makeList(app, 110);
    WatchedDecoder decoder;
    decoder.slow_path = photo(3);
    decoder.slow_time = qt::kCellDecodeTime + 1500ms;
    PosixFileServices files(app.toStdString());
    qt::QtWindowServices ui(decoder.prefetcher());
    SharedValues shared;
    MainWindow main(files, ui, shared);
    main.start();
    main.handleEvent({"Timer1", -1, EventKind::Timer});
    QVERIFY(!main.window().picture("pImage", 3).hasPicture());
    main.handleEvent({"Cmd_Next", -1, EventKind::Click});
    QTRY_VERIFY(decoder.wasStopped(photo(3)));
    QTest::qWait(200);
    auto* cell = dynamic_cast<qt::QtImageCell*>(&main.window().picture("pImage", 3));
    QVERIFY(cell);
    QCOMPARE(main.state().PagePaths[3], photo(101));
    QCOMPARE(cell->picture().pixelColor(16, 16).green(), colourOf(101).green());
    QCOMPARE(ui.lateCells(), std::size_t{0});
  }
};

QTEST_MAIN(PageFillTest)
#include "page_fill_test.moc"
