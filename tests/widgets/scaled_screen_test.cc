// Pictures on a scaled screen (run at QT_SCALE_FACTOR 1, 1.5 and 2): the
// cells and the viewer show one picture pixel on one screen pixel, the
// layout keeps its sizes, and the viewer centres its picture in screen
// pixels under a title that gives the picture's own size.

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <string>

#include "browse/image_viewer.h"
#include "pictures/picture_loader.h"
#include "search/main_window.h"
#include "tests/widgets/picture_files.h"
#include "tests/widgets/started_window.h"
#include "tests/widgets/stored_result_list.h"
#include "window_backend/command_widget.h"
#include "window_backend/frame_panel_widget.h"
#include "window_backend/qt_window.h"
#include "window_backend/qt_window_services.h"
#include "window_backend/state_pictures.h"

using namespace rindova;
namespace t = rindova::test;

namespace {

// The screen pixels of `widget`, as it is drawn on the screen.
QImage screenPixels(QWidget* widget) {
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of `shown` from `at` that differ from `picture` by more than
// `tolerance` in a channel (-1: the picture does not fit there).
int differing(const QImage& shown, QPoint at, const QImage& picture, int tolerance) {
  if (!shown.rect().contains(QRect(at, picture.size()))) return -1;
  const QImage p = picture.convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) {
      const QRgb a = shown.pixel(at.x() + x, at.y() + y);
      const QRgb b = p.pixel(x, y);
      n += std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
           std::abs(qBlue(a) - qBlue(b)) > tolerance;
    }
  return n;
}

}  // namespace

class ScaledScreenTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  double ratio_ = 1;

  std::string make(const QString& name, const QByteArray& bytes) {
    std::string path = dir_.filePath(name).toStdString();
    if (!t::writeFile(path, bytes)) qFatal("cannot write %s", path.c_str());
    return path;
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    ratio_ = QGuiApplication::primaryScreen()->devicePixelRatio();
    qInfo("screen pixel ratio %.2f", ratio_);
  }

  // Each cell holds its picture decoded at 32 x the ratio and shows it
  // pixel for pixel; the cells keep their layout places.
  void cellsShowEveryDecodedPixel() {
    const int side = static_cast<int>(std::lround(32 * ratio_));
    QCOMPARE(qt::cellSideFor(ratio_), side);
    const QString app = dir_.filePath("app");
    QVERIFY(QDir().mkpath(app));
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i)
      paths.push_back(make(QStringLiteral("cell%1.jpg").arg(i),
                           t::encoded(t::noise(200 + 50 * i, 150), "jpeg")));
    QVERIFY(test::storeResultList(app, paths));

    test::StartedWindow started(app);
    MainWindow& main = started.main;
    started.reload();
    auto& window = dynamic_cast<qt::QtWindow&>(main.window());
    const QImage shown = screenPixels(window.widget());
    for (int n = 1; n <= 3; ++n) {
      auto& cell = main.window().picture("pImage", n);
      QCOMPARE(cell.pictureSize(), (std::optional<Size>{Size{side, side}}));
      QWidget* widget = dynamic_cast<qt::QtControl&>(cell).widget();
      QCOMPARE(widget->size(), QSize(32, 32));
      const QImage expected = qt::decodePicture(paths[n - 1], qt::PictureUse::Cell, side);
      const QPoint at = widget->mapTo(window.widget(), QPoint(0, 0)) * ratio_;
      QCOMPARE(differing(shown, at, expected, 0), 0);
    }
  }

  // The skinned controls are drawn in screen pixels: the panels' frame
  // arithmetic runs on the screen's pixels, the buttons' corners are the
  // state picture's own at the screen's resolution, and both are shown
  // one surface pixel to one screen pixel.
  void skinnedControlsDrawnInScreenPixels() {
    const QString app = dir_.filePath("app-controls");
    QVERIFY(QDir().mkpath(app));
    test::StartedWindow started(app);
    MainWindow& main = started.main;
    QWidget* window = dynamic_cast<qt::QtWindow&>(main.window()).widget();
    const QImage shown = screenPixels(window);
    const auto screenSize = [&](const QWidget* w) {
      return QSize(static_cast<int>(std::lround(w->width() * ratio_)),
                   static_cast<int>(std::lround(w->height() * ratio_)));
    };
    const auto screenPlace = [&](const QWidget* w) {
      return w->mapTo(window, QPoint(0, 0)) * ratio_;
    };

    const auto panels = window->findChildren<qt::FramePanelWidget*>();
    QVERIFY(!panels.isEmpty());
    const QRgb purple = qRgb(192, 0, 192);
    // The outline, the shadow and the corners keep their weight: the ratio
    // times their widths on a plain screen, in whole screen pixels.
    const int pen = std::max(1, static_cast<int>(std::nearbyint(ratio_)));
    const int shadow = static_cast<int>(std::nearbyint(5 * ratio_));
    const auto purpleRun = [&](const QImage& frame, QPoint from, QPoint step) {
      int n = 0;
      for (QPoint p = from; frame.rect().contains(p) && frame.pixel(p) == purple; p += step) ++n;
      return n;
    };
    for (const qt::FramePanelWidget* panel : panels) {
      const QImage frame = panel->frameImage();
      QCOMPARE(frame.size(), screenSize(panel));
      const int w = frame.width();
      const int h = frame.height();
      // Left and top edges: the pen's width of outline.
      QCOMPARE(purpleRun(frame, {0, h / 2}, {1, 0}), pen);
      QCOMPARE(purpleRun(frame, {w / 2, 0}, {0, 1}), pen);
      // Right and bottom: the outline the shadow's depth in from the last
      // screen column and row, the shadow fading outwards beyond it.
      QCOMPARE(purpleRun(frame, {w - shadow - 1, h / 2}, {-1, 0}), pen);
      QCOMPARE(purpleRun(frame, {w / 2, h - shadow - 1}, {0, -1}), pen);
      for (int i = 1; i < shadow; ++i)
        QVERIFY2(qRed(frame.pixel(w - shadow + i, h / 2)) >=
                     qRed(frame.pixel(w - shadow + i - 1, h / 2)),
                 qPrintable(QStringLiteral("shadow column %1").arg(i)));
      QVERIFY(qRed(frame.pixel(w - shadow, h / 2)) < 224);
      // The corner: the top edge's outline begins three plain pixels in,
      // and the left edge's three plain pixels down.
      int first = 0;
      while (first < w && frame.pixel(first, 0) != purple) ++first;
      QVERIFY2(std::abs(first - 3 * ratio_) <= 1, qPrintable(QString::number(first)));
      first = 0;
      while (first < h && frame.pixel(0, first) != purple) ++first;
      QVERIFY2(std::abs(first - 3 * ratio_) <= 1, qPrintable(QString::number(first)));
      QCOMPARE(differing(shown, screenPlace(panel), frame.copy(0, 0, frame.width(), 4), 0), 0);
    }

    const auto buttons = window->findChildren<qt::CommandWidget*>();
    QVERIFY(!buttons.isEmpty());
    QCOMPARE(qt::statePicture(ButtonFace::Normal, ratio_).image().width(), ratio_ > 1 ? 128 : 64);
    for (const qt::CommandWidget* button : buttons) {
      const QImage face = button->faceImage();
      QCOMPARE(face.size(), screenSize(button));
      if (ratio_ == 1 || ratio_ == 2) {
        // The corner is one state picture's own, copied at its size.
        const int side = ratio_ == 1 ? 4 : 8;
        const QImage corner = face.copy(0, 0, side, side).convertToFormat(QImage::Format_RGB32);
        bool found = false;
        for (int f = 0; f < 6; ++f)
          found = found ||
                  corner == qt::statePicture(static_cast<ButtonFace>(f), ratio_, face.pixel(0, 0))
                                .image()
                                .copy(0, 0, side, side)
                                .convertToFormat(QImage::Format_RGB32);
        QVERIFY(found);
      }
      const int band = static_cast<int>(std::lround(4 * ratio_));  // above the caption
      QCOMPARE(differing(shown, screenPlace(button), face.copy(0, 0, face.width(), band), 0), 0);
      // The frame is as wide right as left and bottom as top, at any ratio:
      // across the middle row the band mirrors itself, and down the middle
      // column the frame's rows stand as far from either edge.
      const auto isFrame = [&](int x, int y) {
        const QRgb c = face.pixel(x, y) & 0xFFFFFF;
        return c == (qRgb(0, 60, 116) & 0xFFFFFF) || c == (qRgb(201, 199, 186) & 0xFFFFFF);
      };
      const int w = face.width();
      const int h = face.height();
      for (int d = 0; d < band; ++d) {
        QVERIFY2(face.pixel(d, h / 2) == face.pixel(w - 1 - d, h / 2),
                 qPrintable(QStringLiteral("column %1 from the edges").arg(d)));
        QVERIFY2(isFrame(w / 2, d) == isFrame(w / 2, h - 1 - d),
                 qPrintable(QStringLiteral("row %1 from the edges").arg(d)));
      }
    }
  }

  // The viewer: a picture pixel on a screen pixel, centred in screen
  // pixels, titled with the picture's own size.
  void viewerShowsThePictureAtItsOwnSize_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("odd by odd") << QSize(301, 203);
    QTest::newRow("even by odd") << QSize(120, 77);
  }
  void viewerShowsThePictureAtItsOwnSize() {
    QFETCH(QSize, size);
    const QImage picture = t::noise(size.width(), size.height());
    const std::string path = make(QStringLiteral("view.bmp"), t::encoded(picture, "bmp"));
    qt::QtWindowServices ui;
    SharedValues shared;
    shared.ViewPath = path;
    ImageViewer viewer(ui, shared);
    QImage shown;
    QString title;
    QSize client;
    QTimer::singleShot(100, [&] {
      QWidget* surface = QApplication::activeModalWidget();
      if (!surface) return;
      title = surface->windowTitle();
      client = surface->size();
      shown = screenPixels(surface);
      QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(1, 1));
    });
    viewer.run();
    QVERIFY(!shown.isNull());
    QCOMPARE(title, QStringLiteral("%1*%2 ").arg(size.width()).arg(size.height()) +
                        QString::fromStdString(path));
    const Size screen{static_cast<int>(std::lround(client.width() * ratio_)),
                      static_cast<int>(std::lround(client.height() * ratio_))};
    const Point at = ImageViewer::centred(screen, {size.width(), size.height()});
    QCOMPARE(differing(shown, QPoint(at.x, at.y), picture, 0), 0);
    // Around it, the window's white.
    QCOMPARE(shown.pixel(at.x - 1, at.y + 5), qRgb(255, 255, 255));
    QCOMPARE(shown.pixel(at.x + size.width(), at.y + 5), qRgb(255, 255, 255));
    QCOMPARE(shown.pixel(at.x + 5, at.y + size.height()), qRgb(255, 255, 255));
  }
};

QTEST_MAIN(ScaledScreenTest)
#include "scaled_screen_test.moc"
