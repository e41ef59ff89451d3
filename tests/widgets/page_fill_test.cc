// A page filled by the real main window on the real Qt backend: the cells of
// the page are decoded ahead and receive their pictures in the yield after
// each fill, so when the page display returns every cell shows its picture,
// in order; a cell emptied before its picture arrives stays empty.

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "browse/page_navigation.h"
#include "browse/thumbnail_grid.h"
#include "core/result_list_file.h"
#include "platform/posix/posix_file_services.h"
#include "search/main_window.h"
#include "window_backend/qt_window_services.h"

using namespace rindova;

class PageFillTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  // n JPEGs whose colour tells their number; the result list names them.
  void makeList(const QString& app, int n) {
    std::string records;
    for (int i = 1; i <= n; ++i) {
      QImage picture(400, 300, QImage::Format_RGB32);
      picture.fill(QColor(i % 2 ? 255 : 0, (i * 2) % 256, i % 2 ? 0 : 255));
      const QString path = dir_.filePath(QStringLiteral("p%1.jpg").arg(i));
      QVERIFY(picture.save(path, "JPEG", 95));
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
};

QTEST_MAIN(PageFillTest)
#include "page_fill_test.moc"
