// A page filled by the real main window on the real Qt backend: the cells of
// the page are decoded ahead and receive their pictures in the yield after
// each fill, so when the page display returns every cell shows its picture,
// in order; a cell emptied before its picture arrives stays empty.  A page
// seen before, or the next one once the window was idle, fills without a
// decode, and shows a file changed since as it is now; a cell whose decode
// outlasts the fill's wait receives its picture when it comes, unless its
// page was left; and a page of files that all take too long is left soon.

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browse/page_navigation.h"
#include "browse/thumbnail_grid.h"
#include "pictures/cell_prefetcher.h"
#include "pictures/picture_loader.h"
#include "platform/posix/posix_file_services.h"
#include "search/main_window.h"
#include "tests/widgets/started_window.h"
#include "tests/widgets/stored_result_list.h"
#include "window_backend/qt_picture_controls.h"
#include "window_backend/qt_window.h"
#include "window_backend/qt_window_services.h"

using namespace rindova;
using namespace std::chrono_literals;
using test::StartedWindow;

namespace {

// Decodes as the program does, counting the decodes of each path; the
// decode of a path named in `slow` takes that long first (stopped sooner
// when asked).
struct WatchedDecoder {
  std::mutex mutex;
  std::map<std::string, int> calls;
  std::map<std::string, bool> stopped;
  std::map<std::string, std::chrono::milliseconds> slow;

  std::unique_ptr<qt::CellPrefetcher> prefetcher() {
    return std::make_unique<qt::CellPrefetcher>(
        [this](const std::string& path, qt::Deadline deadline, const std::stop_token& stop) {
          std::chrono::milliseconds slow_time{0};
          {
            std::lock_guard lock(mutex);
            ++calls[path];
            if (const auto it = slow.find(path); it != slow.end()) slow_time = it->second;
          }
          if (slow_time.count() > 0) {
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
  int tried() {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const auto& [path, count] : calls) n += count;
    return n;
  }
  int stoppedCount() {
    std::lock_guard lock(mutex);
    return static_cast<int>(stopped.size());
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
    std::vector<std::string> paths;
    for (int i = 1; i <= n; ++i) {
      QImage picture(400, 300, QImage::Format_RGB32);
      picture.fill(colourOf(i));
      paths.push_back(photo(i));
      const QString path = QString::fromStdString(paths.back());
      if (!QFile::exists(path)) QVERIFY(picture.save(path, "JPEG", 95));
    }
    QVERIFY(test::storeResultList(app, paths));
  }

  // A window over a result list of n photographs (none: no list) in the
  // application folder `name`.
  std::unique_ptr<StartedWindow> open(const char* name, int n,
                                      std::unique_ptr<qt::CellPrefetcher> prefetcher = nullptr) {
    const QString app = dir_.filePath(name);
    if (!QDir().mkpath(app)) return nullptr;
    if (n > 0) makeList(app, n);
    return std::make_unique<StartedWindow>(app, std::move(prefetcher));
  }

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  void reloadShowsEveryCellWhenItReturns() {
    const auto w = open("app-reload", 120);
    QVERIFY(w);
    w->reload();
    for (int n = 1; n <= 98; ++n) {
      QVERIFY2(w->cell(n).hasPicture(), std::to_string(n).c_str());
      QCOMPARE(w->cell(n).pictureSize(), (std::optional<Size>{Size{32, 32}}));
    }
    QCOMPARE(w->main.state().PagePaths[98], dir_.filePath("p98.jpg").toStdString());

    // The next page replaces every cell; its 22 pictures arrive, the rest
    // stay empty.
    w->click("Cmd_Next");
    QVERIFY(w->cell(22).hasPicture());
    QVERIFY(!w->cell(23).hasPicture());
  }

  void cellEmptiedBeforeItsPictureArrivesStaysEmpty() {
    // Large enough that its decode is still running when the cell asks.
    QImage big(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y)
      for (int x = 0; x < big.width(); ++x)
        big.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    const QString big_path = dir_.filePath("big.jpg");
    QVERIFY(big.save(big_path, "JPEG", 95));
    // No result list: the start-up reload leaves the cells alone.
    const auto w = open("app-cancel", 0);
    QVERIFY(w);
    auto& ui = w->ui;
    const std::string path = big_path.toStdString();
    const std::string paths[] = {path};
    ui.prefetchCellPictures(paths);
    auto& cell = w->cell(1);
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
    WatchedDecoder decoder;
    const auto w = open("app-seen", 200, decoder.prefetcher());
    QVERIFY(w);
    w->reload();
    w->click("Cmd_Next");
    // Cell 5 of page 1 now holds another picture, written beside it and
    // renamed over it, as an editor saves.
    QImage changed(400, 300, QImage::Format_RGB32);
    changed.fill(Qt::white);
    const QString fresh = dir_.filePath("p5.jpg.new");
    QVERIFY(changed.save(fresh, "JPEG", 95));
    QVERIFY(::rename(fresh.toLocal8Bit().constData(), photo(5).c_str()) == 0);
    w->click("Cmd_Befor");
    for (int n = 1; n <= 98; ++n) {
      QVERIFY2(w->cell(n).hasPicture(), std::to_string(n).c_str());
      QCOMPARE(decoder.count(photo(n)), n == 5 ? 2 : 1);
    }
    auto* cell5 = dynamic_cast<qt::QtImageCell*>(&w->cell(5));
    QVERIFY(cell5);
    QCOMPARE(cell5->picture().pixelColor(16, 16), QColor(Qt::white));
    QVERIFY(cell5->picture() == qt::decodePicture(photo(5), qt::PictureUse::Cell));
  }

  // Once page 1 is filled and the window idle, page 2 is decoded; asked
  // for, it shows at once, with no decode of its own.
  void nextPageIsReadyWhenAskedFor() {
    WatchedDecoder decoder;
    const auto w = open("app-next", 120, decoder.prefetcher());
    QVERIFY(w);
    w->reload();
    QTest::qWait(1);  // the event loop, idle
    QVERIFY(w->ui.cellPrefetcher().idleDone(10s));
    w->click("Cmd_Next");
    for (int i = 99; i <= 120; ++i) {
      QVERIFY2(w->cell(i - 98).hasPicture(), std::to_string(i).c_str());
      QCOMPARE(decoder.count(photo(i)), 1);
    }
  }

  // A click anywhere stops the next page's decodes.
  void clickStopsTheNextPage() {
    WatchedDecoder decoder;
    decoder.slow[photo(99)] = 10s;
    const auto w = open("app-click", 120, decoder.prefetcher());
    QVERIFY(w);
    w->reload();
    QTRY_VERIFY(decoder.count(photo(99)) == 1);
    auto* window = dynamic_cast<qt::QtWindow*>(&w->main.window());
    QVERIFY(window && window->widget());
    QTest::mouseClick(window->widget(), Qt::LeftButton, {}, QPoint(2, 2));
    QTRY_VERIFY(decoder.wasStopped(photo(99)));
    QVERIFY(w->ui.cellPrefetcher().idleDone(5s));
  }

  // A cell whose decode outlasts the fill's wait is left behind by the
  // fill, then receives its picture when the decode ends.
  void givenUpCellReceivesItsPictureLater() {
    WatchedDecoder decoder;
    decoder.slow[photo(3)] = qt::kCellDecodeTime + 700ms;
    const auto w = open("app-late", 10, decoder.prefetcher());
    QVERIFY(w);
    w->reload();
    auto& late = w->cell(3);
    QVERIFY(!late.hasPicture());
    for (int n : {1, 2, 4, 10}) QVERIFY(w->cell(n).hasPicture());
    QCOMPARE(w->main.state().PagePaths[3], photo(3));
    QTRY_VERIFY_WITH_TIMEOUT(late.hasPicture(), 5000);
    auto* cell = dynamic_cast<qt::QtImageCell*>(&late);
    QVERIFY(cell);
    QCOMPARE(cell->picture().pixelColor(16, 16).red(), colourOf(3).red());
  }

  // Left before its picture comes, the page's late decode is stopped and
  // the cell keeps what the new page put there.
  void givenUpCellOfAPageLeftNeverShowsIt() {
    WatchedDecoder decoder;
    decoder.slow[photo(3)] = qt::kCellDecodeTime + 1500ms;
    const auto w = open("app-late-left", 110, decoder.prefetcher());
    QVERIFY(w);
    w->reload();
    QVERIFY(!w->cell(3).hasPicture());
    w->click("Cmd_Next");
    QTRY_VERIFY(decoder.wasStopped(photo(3)));
    QTest::qWait(200);
    auto* cell = dynamic_cast<qt::QtImageCell*>(&w->cell(3));
    QVERIFY(cell);
    QCOMPARE(w->main.state().PagePaths[3], photo(101));
    QCOMPARE(cell->picture().pixelColor(16, 16).green(), colourOf(101).green());
    QCOMPARE(w->ui.lateCells(), std::size_t{0});
  }

  // A page whose every file takes too long: once its first cells are given
  // up, the fill waits one more cell time and leaves the rest, which are
  // still tried each in turn and given up after their own cell time.
  void pageOfSlowFilesIsLeftAfterOneMoreCellTime() {
    constexpr int kCells = 16;
    WatchedDecoder decoder;
    for (int i = 1; i <= kCells; ++i) decoder.slow[photo(i)] = 60s;
    const auto w = open("app-all-slow", kCells, decoder.prefetcher());
    QVERIFY(w);
    w->reload();
    QVERIFY(decoder.tried() < kCells);
    // The four late decodes go on; every other one was stopped in time.
    const int late = qt::CellPrefetcher::kMostLateDecodes;
    QTRY_VERIFY_WITH_TIMEOUT(decoder.tried() == kCells && decoder.stoppedCount() == kCells - late,
                             30000);
    QCOMPARE(w->ui.lateCells(), std::size_t(late));
    for (int n = 1; n <= kCells; ++n) QVERIFY(!w->cell(n).hasPicture());
  }

  // Cells left by the fill that way are not lost: a page whose first file
  // takes too long and whose others take a while each still shows every
  // other picture, the last ones after the fill returned.
  void cellsLeftByTheFillStillReceiveTheirPictures() {
    constexpr int kCells = 30;
    WatchedDecoder decoder;
    decoder.slow[photo(1)] = 60s;
    for (int i = 2; i <= kCells; ++i) decoder.slow[photo(i)] = 400ms;
    const auto w = open("app-slow-first", kCells, decoder.prefetcher());
    QVERIFY(w);
    w->reload();
    QVERIFY(!w->cell(kCells).hasPicture());
    for (int n = 2; n <= kCells; ++n)
      QTRY_VERIFY2_WITH_TIMEOUT(w->cell(n).hasPicture(), std::to_string(n).c_str(), 20000);
    QVERIFY(!w->cell(1).hasPicture());
  }
};

QTEST_MAIN(PageFillTest)
#include "page_fill_test.moc"
