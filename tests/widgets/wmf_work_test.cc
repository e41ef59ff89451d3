// The WMF player's bound of drawing work: what a record costs is charged
// before it is drawn, a self-crossing polygon is filled without
// anti-aliasing, the player stops when the budget is spent and keeps what
// it drew, and a large real-world metafile is drawn whole.

#include <QtTest>
#include <cmath>

#include "pictures/wmf/render_wmf.h"
#include "tests/widgets/hostile_pictures.h"
#include "tests/widgets/wmf_builder.h"

using rindova::qt::renderWmf;
using rindova::test::WmfBuilder;

namespace {

constexpr int kNullPen = 5;
const QColor kRed(230, 10, 20);
const QColor kGreen(20, 200, 30);

// A filled square of `colour` without an outline, its brush object left
// selected.
void square(WmfBuilder& b, const QColor& colour, int object, QRect r) {
  b.createBrush(0, colour).select(object);
  b.rectangle(r.left(), r.top(), r.right(), r.bottom()).deleteObject(object);
}

// Pixels neither empty nor fully covered: the edges of an anti-aliased fill.
int partlyCovered(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int a = qAlpha(image.pixel(x, y));
      n += a != 0 && a != 255 ? 1 : 0;
    }
  return n;
}

}  // namespace

class WmfWorkTest : public QObject {
  Q_OBJECT

 private slots:
  // A zig-zag whose 55 edges cross every row costs seconds anti-aliased; it
  // is filled without, while a circle keeps its smooth edge.
  void selfCrossingPolygonFilledWithoutAntialiasing() {
    const QImage zigzag = renderWmf(rindova::test::zigzagWmf(55, 2000, 0));
    QCOMPARE(zigzag.size(), QSize(2000, 2000));
    QVERIFY(qAlpha(zigzag.pixel(1000, 1000)) != 0 || qAlpha(zigzag.pixel(1010, 1000)) != 0);
    WmfBuilder b;
    b.createPen(kNullPen, 0, Qt::black).select(0).createBrush(0, kRed).select(1);
    b.ellipse(100, 100, 1900, 1900);
    const QImage circle = renderWmf(b.placeable(0, 0, 2000, 2000, 96));
    QVERIFY(partlyCovered(circle) > 0);
    QCOMPARE(partlyCovered(zigzag.copy(0, 200, 2000, 1600)), 0);
  }

  // Drawing stops once the work is spent: what came before stays, nothing
  // after it is drawn, and the picture is still returned.
  void spentBudgetKeepsWhatWasDrawn() {
    WmfBuilder b;
    b.createPen(kNullPen, 0, Qt::black).select(0);
    square(b, kRed, 1, QRect(QPoint(0, 0), QPoint(99, 99)));
    b.createBrush(0, Qt::blue).select(1);
    QVector<QPoint> zigzag;
    for (int i = 0; i < 4000; ++i) zigzag << QPoint(i, i % 2 == 0 ? 0 : 3999);
    for (int n = 0; n < 40; ++n) b.polygon(zigzag);
    square(b, kGreen, 2, QRect(QPoint(3900, 3900), QPoint(3999, 3999)));
    const QImage image = renderWmf(b.placeable(0, 0, 4000, 4000, 96));
    QCOMPARE(image.size(), QSize(4000, 4000));
    QCOMPARE(image.pixelColor(50, 50), kRed);
    QCOMPARE(qAlpha(image.pixel(3950, 3950)), 0);
  }

  // A metafile as drawing programs write them (many polygons, outlines,
  // ellipses and text) at its natural size is played to its last record.
  void realWorldMetafileDrawnWhole() {
    WmfBuilder b;
    b.createPen(0, 2, Qt::black).select(0).createBrush(0, kRed).select(1);
    for (int i = 0; i < 3000; ++i) {
      const int cx = 50 + (i * 37) % 1100;
      const int cy = 50 + (i * 53) % 800;
      QVector<QPoint> shape;
      for (int k = 0; k < 24; ++k)
        shape << QPoint(cx + static_cast<int>(30 * std::cos(k * 0.2618)),
                        cy + static_cast<int>(20 * std::sin(k * 0.2618)));
      b.polygon(shape);
      if (i % 10 == 0) b.ellipse(cx - 40, cy - 40, cx + 40, cy + 40);
    }
    QVector<QPoint> coast;
    for (int k = 0; k < 20000; ++k) {
      const double a = k * 2 * M_PI / 20000;
      const double r = 350 + 60 * std::sin(a * 40);
      coast << QPoint(600 + static_cast<int>(r * std::cos(a)),
                      450 + static_cast<int>(r * std::sin(a)));
    }
    b.polygon(coast);
    b.createFont(-14, 0, "Arial").select(2);
    for (int line = 0; line < 300; ++line) b.textOut(10, 10 + line * 3, "Rindova map legend 1234");
    square(b, kGreen, 3, QRect(QPoint(1180, 880), QPoint(1199, 899)));
    const QImage image = renderWmf(b.placeable(0, 0, 1200, 900, 96));
    QCOMPARE(image.size(), QSize(1200, 900));
    QCOMPARE(image.pixelColor(1190, 890), kGreen);
  }
};

QTEST_MAIN(WmfWorkTest)
#include "wmf_work_test.moc"
