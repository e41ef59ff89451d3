// The WMF player on metafiles built record by record: what each record
// kind draws, checked at chosen pixels, and hostile files that must finish
// without crashing.

#include <QFont>
#include <QPainter>
#include <QtTest>

#include "pictures/wmf/render_wmf.h"
#include "tests/widgets/wmf_builder.h"

using rindova::qt::renderWmf;
using rindova::qt::wmfNaturalSize;
using rindova::test::WmfBuilder;

namespace {

// A pixel and the colour expected there; an invalid colour means nothing
// drawn (transparent).
struct Probe {
  QPoint at;
  QColor colour;
};
using Probes = QList<Probe>;

// Styles as the file numbers them. The null style is 5 for a pen but 1 for a brush, so the two
// constants cannot stand in for each other, while 0 is solid for both.
constexpr int kNullPen = 5;
constexpr int kNullBrush = 1;
constexpr int kSolid = 0;
// No channel is 0 or 255, so a default black or white cannot pass for one of these. Swapping red
// and blue turns kRed into (20, 10, 230), which still differs from kBlue by 10 in two channels,
// more than matches() allows.
const QColor kRed(230, 10, 20);
const QColor kBlue(10, 20, 230);
const QColor kGreen(20, 200, 30);

// A placeable frame of 100 x 100 logical units at 96 units an inch: one
// unit is one pixel.
QByteArray frame100(const WmfBuilder& b) { return b.placeable(0, 0, 100, 100, 96); }

// No pen, a solid brush of `colour`.
WmfBuilder filling(const QColor& colour) {
  // The pen lands in slot 0 and the brush in slot 1, so a test that creates more objects counts
  // from 2. The builder is returned by value; calls chained on it refer to that temporary, which
  // lives until the end of the full expression, long enough for frame100() or placeable() to copy
  // its bytes.
  WmfBuilder b;
  b.createPen(kNullPen, 0, Qt::black).select(0);
  b.createBrush(kSolid, colour).select(1);
  return b;
}

// A solid pen of `width`, no brush.
WmfBuilder stroking(const QColor& colour, int width) {
  // Slots are numbered as in filling(). The null brush is selected explicitly so that the inside
  // of a shape must stay transparent, whatever brush a player starts with.
  WmfBuilder b;
  b.createPen(kSolid, width, colour).select(0);
  b.createBrush(kNullBrush, Qt::black).select(1);
  return b;
}

QImage twoByTwo() {
  // Four different corners, so a picture flipped either way, or read with its rows in the wrong
  // order, fails at the probes.
  QImage image(2, 2, QImage::Format_RGB32);
  image.setPixelColor(0, 0, Qt::red);
  image.setPixelColor(1, 0, Qt::green);
  image.setPixelColor(0, 1, Qt::blue);
  image.setPixelColor(1, 1, Qt::white);
  return image;
}

QString describe(QRgb p) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(qRed(p))
      .arg(qGreen(p))
      .arg(qBlue(p))
      .arg(qAlpha(p));
}

bool matches(QRgb p, const QColor& expected) {
  // Nothing drawn means an alpha of exactly 0, so even a trace of an anti-aliased edge fails such
  // a probe.
  if (!expected.isValid()) return qAlpha(p) == 0;
  const QColor c = QColor::fromRgba(p);
  // A drawn pixel must be fully opaque, and a channel may be off by 2 to allow for rounding: for
  // kRed, a red of 228 to 232 passes and 227 does not.
  return qAlpha(p) == 255 && std::abs(c.red() - expected.red()) <= 2 &&
         std::abs(c.green() - expected.green()) <= 2 && std::abs(c.blue() - expected.blue()) <= 2;
}

// Pixels drawn at all (alpha over half).
QImage ink(const QImage& image) {
  // Format_Mono holds one bit a pixel, so pixelIndex() gives 0 or 1 and masks can be summed or
  // compared directly. The threshold drops the faint half of smoothed edges, so two renderings
  // that smooth a little differently still give nearly the same mask.
  QImage mask(image.size(), QImage::Format_Mono);
  mask.fill(0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 128) mask.setPixel(x, y, 1);
  return mask;
}

int count(const QImage& mask) {
  int n = 0;
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) n += mask.pixelIndex(x, y);
  return n;
}

}  // namespace

// Lets QTest carry the probe list through a data column. The macro specialises a Qt template, so
// it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Probes)

class WmfPlayerTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The program maps the Japanese faces the files ask for to IPAPGothic;
    // so does this test.
    QFont::insertSubstitution(QString::fromUtf8("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
  }

  void records_data() {
    // A row gives the file, the size wmfNaturalSize() must report and the pixels to look at,
    // streamed in the order the columns are declared here. Probes of nothing matter as much as the
    // coloured ones: they catch a shape that is too large or put in the wrong place.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<Probes>("probes");
    const QColor none;
    const QSize s100(100, 100);

    QTest::newRow("rectangle fills with the brush")
        << frame100(filling(kRed).rectangle(20, 20, 80, 80)) << s100
        << Probes{{{50, 50}, kRed}, {{10, 10}, none}, {{85, 50}, none}};
    // The pen is centred on the outline, so a width of 6 on the edge at x = 20 covers about 17 to
    // 23. The middle must stay empty because the brush is null.
    QTest::newRow("rectangle edge in the pen")
        << frame100(stroking(kBlue, 6).rectangle(20, 20, 80, 80)) << s100
        << Probes{{{20, 50}, kBlue}, {{80, 50}, kBlue}, {{50, 20}, kBlue}, {{50, 50}, none}};
    QTest::newRow("ellipse") << frame100(filling(kGreen).ellipse(10, 10, 90, 90)) << s100
                             << Probes{{{50, 50}, kGreen},
                                       {{50, 14}, kGreen},
                                       {{13, 13}, none},
                                       {{87, 87}, none}};
    // The corner ellipse is 40 x 40, so its centre is (30, 30) and its radius 20. The point (12,
    // 12) is 18 away on both axes, about 25.5 in all, and so falls outside the curve.
    QTest::newRow("round rectangle cuts its corners")
        << frame100(filling(kRed).roundRect(10, 10, 90, 90, 40, 40)) << s100
        << Probes{{{50, 50}, kRed}, {{50, 12}, kRed}, {{12, 12}, none}};
    QTest::newRow("polygon") << frame100(filling(kBlue).polygon({{10, 90}, {50, 10}, {90, 90}}))
                             << s100
                             << Probes{{{50, 70}, kBlue}, {{15, 20}, none}, {{85, 20}, none}};
    // Both rings run in the same direction. At (50, 50) a ray crosses two edges, which is even and
    // leaves a hole in alternate mode; the winding number there is 2, not zero, so winding mode
    // fills it.
    const QVector<QVector<QPoint>> holed = {{{10, 10}, {90, 10}, {90, 90}, {10, 90}},
                                            {{40, 40}, {60, 40}, {60, 60}, {40, 60}}};
    QTest::newRow("polypolygon alternate leaves a hole")
        << frame100(filling(kRed).polyPolygon(holed)) << s100
        << Probes{{{20, 20}, kRed}, {{50, 50}, none}};
    QTest::newRow("polypolygon winding fills it")
        << frame100(filling(kRed).setPolyFillMode(2).polyPolygon(holed)) << s100
        << Probes{{{20, 20}, kRed}, {{50, 50}, kRed}};
    QTest::newRow("polyline") << frame100(stroking(kRed, 4).polyline({{10, 50}, {90, 50}})) << s100
                              << Probes{{{50, 50}, kRed}, {{50, 42}, none}};
    QTest::newRow("moveto lineto") << frame100(stroking(kGreen, 4).moveTo(50, 10).lineTo(50, 90))
                                   << s100 << Probes{{{50, 50}, kGreen}, {{58, 50}, none}};
    // Counter-clockwise from 3 o'clock to 12 o'clock: the upper right.
    QTest::newRow("pie")
        << frame100(filling(kBlue).arcFamily(0x081A, 10, 10, 90, 90, {90, 50}, {50, 10})) << s100
        << Probes{{{65, 35}, kBlue}, {{35, 65}, none}, {{35, 35}, none}, {{65, 65}, none}};
    // The straight side runs from (90, 50) to (50, 10). The point (55, 45) lies between that line
    // and the centre, so it would be filled in a pie but must be empty here; it is the probe that
    // tells the two shapes apart.
    QTest::newRow("chord") << frame100(filling(kBlue).arcFamily(0x0830, 10, 10, 90, 90, {90, 50},
                                                                {50, 10}))
                           << s100 << Probes{{{75, 25}, kBlue}, {{55, 45}, none}};
    QTest::newRow("arc") << frame100(stroking(kRed, 4).arcFamily(0x0817, 10, 10, 90, 90, {90, 50},
                                                                 {50, 10}))
                         << s100 << Probes{{{78, 22}, kRed}, {{22, 78}, none}, {{50, 50}, none}};

    {
      WmfBuilder b;
      // Pens red and blue take slots 0 and 1, the brush slot 2. Blue is selected after the save,
      // so the edge turns out blue if the restore does nothing.
      b.createPen(kSolid, 6, kRed).createPen(kSolid, 6, kBlue).createBrush(kNullBrush, Qt::black);
      b.select(0).select(2).saveDc().select(1).restoreDc(-1).rectangle(20, 20, 80, 80);
      QTest::newRow("RestoreDC(-1) brings back the pen")
          << frame100(b) << s100 << Probes{{{20, 50}, kRed}};
    }
    {
      WmfBuilder b;
      b.createPen(kSolid, 6, kRed).createPen(kSolid, 6, kBlue).createPen(kSolid, 6, kGreen);
      b.createBrush(kNullBrush, Qt::black).select(3);
      // Level 1 is saved with the red pen, level 2 with the blue one, and green is current at the
      // restore. A positive argument names a level: going back just one step would give blue, and
      // ignoring the record would give green.
      b.select(0).saveDc().select(1).saveDc().select(2).restoreDc(1).rectangle(20, 20, 80, 80);
      QTest::newRow("RestoreDC(1) goes to the first level")
          << frame100(b) << s100 << Probes{{{20, 50}, kRed}};
    }
    QTest::newRow("ExcludeClipRect")
        << frame100(filling(kRed).excludeClip(40, 40, 60, 60).rectangle(10, 10, 90, 90)) << s100
        << Probes{{{20, 20}, kRed}, {{50, 50}, none}, {{65, 50}, kRed}};
    QTest::newRow("IntersectClipRect")
        << frame100(filling(kRed).intersectClip(0, 0, 50, 100).rectangle(10, 10, 90, 90)) << s100
        << Probes{{{30, 50}, kRed}, {{70, 50}, none}};
    // The clip ends at 10, where the rectangle begins, so nothing at all would be drawn if the old
    // clipping did not come back.
    QTest::newRow("RestoreDC brings back the clipping") << frame100(filling(kRed)
                                                                        .saveDc()
                                                                        .intersectClip(0, 0, 10, 10)
                                                                        .restoreDc(-1)
                                                                        .rectangle(10, 10, 90, 90))
                                                        << s100 << Probes{{{50, 50}, kRed}};

    // Each source pixel becomes a 50 x 50 block and is probed at its centre. The bitmap is stored
    // bottom-up, so a player that ignored the row order would show blue at the top left instead of
    // red.
    QTest::newRow("StretchDIBits")
        << frame100(WmfBuilder().stretchDib(0, 0, 100, 100, twoByTwo())) << s100
        << Probes{{{25, 25}, Qt::red},
                  {{75, 25}, Qt::green},
                  {{25, 75}, Qt::blue},
                  {{75, 75}, Qt::white}};
    QTest::newRow("DIBStretchBlt")
        << frame100(WmfBuilder().dibStretchBlt(0, 0, 100, 100, twoByTwo())) << s100
        << Probes{{{25, 25}, Qt::red},
                  {{75, 25}, Qt::green},
                  {{25, 75}, Qt::blue},
                  {{75, 75}, Qt::white}};
    // The part starts at source column 1, row 0 and is 1 wide and 2 high, so it holds green above
    // white. The neighbours at x = 29 and x = 31 show that nothing else of the bitmap was copied
    // and nothing was scaled.
    QTest::newRow("DIBBitBlt of a part, unscaled")
        << frame100(WmfBuilder().dibBitBlt(30, 40, 1, 2, 1, 0, twoByTwo())) << s100
        << Probes{{{30, 40}, Qt::green}, {{30, 41}, Qt::white}, {{29, 40}, none}, {{31, 40}, none}};
    // The target starts at x = 100 and runs left for 100 units, so it covers the same square with
    // its columns exchanged: green comes to the left.
    QTest::newRow("StretchDIBits mirrored by a negative width")
        << frame100(WmfBuilder().stretchDib(100, 0, -100, 100, twoByTwo())) << s100
        << Probes{{{25, 25}, Qt::green}, {{75, 25}, Qt::red}};
    QTest::newRow("SetDIBitsToDevice, unscaled")
        << frame100(WmfBuilder().setDibToDevice(10, 10, twoByTwo())) << s100
        << Probes{{{10, 10}, Qt::red},
                  {{11, 10}, Qt::green},
                  {{10, 11}, Qt::blue},
                  {{11, 11}, Qt::white},
                  {{20, 20}, none}};

    // 200 window units span the 100 pixel frame, so the rectangle of 100 units, starting at the
    // origin of 1000, covers pixels 0 to 50.
    QTest::newRow("window origin and extent") << frame100(filling(kRed)
                                                              .setMapMode(8)
                                                              .setWindowOrg(1000, 1000)
                                                              .setWindowExt(200, 200)
                                                              .rectangle(1000, 1000, 1100, 1100))
                                              << s100 << Probes{{{25, 25}, kRed}, {{75, 75}, none}};
    // The window's 100 units map onto 50 pixels starting at 50, so the rectangle fills just the
    // lower right quarter. The probe at (45, 75) would be red if the viewport origin were ignored.
    QTest::newRow("viewport origin and extent")
        << frame100(filling(kRed)
                        .setMapMode(8)
                        .setWindowOrg(0, 0)
                        .setWindowExt(100, 100)
                        .setViewportOrg(50, 50)
                        .setViewportExt(50, 50)
                        .rectangle(0, 0, 100, 100))
        << s100 << Probes{{{75, 75}, kRed}, {{25, 25}, none}, {{45, 75}, none}};
    // The negative extent flips the axis: with the origin at 100, y = 0 falls on pixel row 100 and
    // y = 50 on row 50. The rectangle is therefore in the lower left quarter.
    QTest::newRow("y axis up")
        << frame100(
               filling(kRed).setMapMode(8).setWindowOrg(0, 100).setWindowExt(100, -100).rectangle(
                   0, 0, 50, 50))
        << s100 << Probes{{{25, 75}, kRed}, {{25, 25}, none}, {{75, 75}, none}};
    // Alone, the extents would give a scale of 1 across and 2 down. Isotropic mode takes the
    // smaller for both, so the 50 units of height end at row 50 instead of filling the frame.
    QTest::newRow("isotropic keeps the aspect")
        << frame100(
               filling(kRed).setMapMode(7).setWindowExt(100, 50).setViewportExt(100, 100).rectangle(
                   0, 0, 100, 50))
        << s100 << Probes{{{50, 25}, kRed}, {{50, 75}, none}};
    // The frame is 200 units at 192 an inch, which is 100 pixels. The rectangle keeps its 50
    // pixels in text mode; scaled by the inch it would end at 25 and miss the first probe.
    QTest::newRow("text mode draws in device pixels")
        << filling(kRed).setMapMode(1).rectangle(0, 0, 50, 50).placeable(0, 0, 200, 200, 192)
        << s100 << Probes{{{25, 25}, kRed}, {{75, 75}, none}};
    // 2880 / 1440 is 2 inches and so 192 pixels, and 1440 / 1440 is 1 inch and so 96. The
    // rectangle, half of each side, covers 96 x 48 pixels.
    QTest::newRow("placeable frame at 96 dpi")
        << filling(kRed).rectangle(0, 0, 1440, 720).placeable(0, 0, 2880, 1440, 1440)
        << QSize(192, 96) << Probes{{{40, 20}, kRed}, {{150, 20}, none}, {{40, 70}, none}};
    {
      WmfBuilder b = filling(kRed);
      b.setWindowOrg(0, 0).setWindowExt(120, 80).rectangle(0, 0, 60, 80);
      QTest::newRow("without the placeable header: the window extent")
          << b.plain() << QSize(120, 80) << Probes{{{30, 40}, kRed}, {{90, 40}, none}};
    }
    {
      WmfBuilder b = filling(kRed);
      // The size comes from the viewport, not from the far larger window. The rectangle is half
      // the window's width, 4928 of 9856, and so ends at pixel 186, between the two probes.
      b.setMapMode(8).setWindowOrg(0, 0).setWindowExt(9856, 7210).setViewportExt(372, 272);
      b.rectangle(0, 0, 4928, 7210);
      QTest::newRow("without the header, anisotropic: the viewport extent")
          << b.plain() << QSize(372, 272) << Probes{{{90, 136}, kRed}, {{280, 136}, none}};
    }
    {
      WmfBuilder b = filling(kRed);
      // The scales are 100 / 200 = 0.5 and 100 / 100 = 1. The smaller one holds for both axes,
      // which gives 200 x 0.5 = 100 by 100 x 0.5 = 50 pixels, and the rectangle's 100 units end at
      // column 50.
      b.setMapMode(7).setWindowExt(200, 100).setViewportExt(100, 100).rectangle(0, 0, 100, 100);
      QTest::newRow("without the header, isotropic: the window's aspect in the viewport")
          << b.plain() << QSize(100, 50) << Probes{{{25, 25}, kRed}, {{75, 25}, none}};
    }
    {
      WmfBuilder b = filling(kRed);
      // 5080 hundredths of a millimetre are 50.8 mm, or 2 inches, and so 192 pixels at 96 dpi;
      // 2540 are 1 inch. There are no probes, so this row checks the size alone.
      b.setMapMode(3).setWindowExt(5080, 2540).rectangle(0, 0, 2540, -2540);
      QTest::newRow("without the header, 0.01 mm units") << b.plain() << QSize(192, 96) << Probes{};
    }
    {
      WmfBuilder b = filling(kRed);
      // 9856 x 7210 is 71,061,760 pixels, over the bound of 67,108,864. Scaling both sides by
      // about 0.972 gives 9578 by 7006.6; rounding the height up to 7007 would pass the bound
      // again, so it has to be 7006.
      b.setWindowExt(9856, 7210).rectangle(0, 0, 100, 100);
      QTest::newRow("without the header, text mode: pixels, fitted to the bound")
          << b.plain() << QSize(9578, 7006) << Probes{{{50, 50}, kRed}, {{200, 200}, none}};
    }

    {
      WmfBuilder b;
      b.createBrush(kSolid, kRed)
          .createBrush(kSolid, kGreen)
          .deleteObject(0)
          .createBrush(kSolid, kBlue);
      // Red and green take slots 0 and 1. Deleting 0 frees it for the blue brush, so the pen that
      // follows gets 2 and select(0) now means blue. A player that appended instead would leave
      // slot 0 empty.
      b.createPen(kNullPen, 0, Qt::black).select(2).select(0).rectangle(10, 10, 90, 90);
      QTest::newRow("a new object takes the lowest free slot")
          << frame100(b) << s100 << Probes{{{50, 50}, kBlue}};
    }
    QTest::newRow("object indexes out of the table are ignored")
        << frame100(
               filling(kRed).select(500).select(65535).deleteObject(9999).rectangle(10, 10, 90, 90))
        << s100 << Probes{{{50, 50}, kRed}};
    {
      WmfBuilder b = filling(kRed);
      // The red brush in slot 1 is the current one when it is deleted. Neither the deletion nor
      // the selection of the empty slot may change what is drawn with.
      b.createBrush(kSolid, kBlue).deleteObject(1).select(1).rectangle(10, 10, 90, 90);
      QTest::newRow("selecting a deleted slot keeps the brush")
          << frame100(b) << s100 << Probes{{{50, 50}, kRed}};
    }
    QTest::newRow("R2_NOP draws nothing")
        << frame100(filling(kRed).setRop2(11).rectangle(10, 10, 90, 90)) << s100
        << Probes{{{50, 50}, none}};
    QTest::newRow("ExtTextOut opaque box in the background colour")
        << frame100(
               WmfBuilder().setBkColor(kGreen).extTextOut(0, 0, "", 0x0002, QRect(10, 10, 80, 80)))
        << s100 << Probes{{{50, 50}, kGreen}, {{5, 5}, none}};
    // plain() adds its own EOF at the very end; this one comes earlier, so the rectangle after it
    // must not appear.
    QTest::newRow("EOF ends the picture")
        << frame100(filling(kRed).record(0x0000, {}).rectangle(10, 10, 90, 90)) << s100
        << Probes{{{50, 50}, none}};
  }

  void records() {
    QFETCH(QByteArray, file);
    QFETCH(QSize, natural);
    QFETCH(Probes, probes);
    // The sizes are compared before the pixels are read. A failed QCOMPARE returns from the test,
    // so probes are not looked up in an image too small to hold them.
    QCOMPARE(wmfNaturalSize(file), std::optional<QSize>(natural));
    const QImage image = renderWmf(file);
    QCOMPARE(image.size(), natural);
    for (const Probe& probe : probes) {
      const QRgb p = image.pixel(probe.at);
      QVERIFY2(matches(p, probe.colour),
               qPrintable(QStringLiteral("at (%1, %2): %3, expected %4")
                              .arg(probe.at.x())
                              .arg(probe.at.y())
                              .arg(describe(p))
                              .arg(probe.colour.isValid() ? probe.colour.name()
                                                          : QStringLiteral("nothing"))));
    }
  }

  // The same file stretched onto a cell: the frame fills the size given.
  void stretchedToSize() {
    // The rectangle covers the upper half of the frame, so in the 32 x 32 cell it ends at row 16,
    // midway between the two probes at rows 8 and 24.
    const QByteArray file = filling(kRed).rectangle(0, 0, 100, 50).placeable(0, 0, 100, 100, 96);
    const QImage cell = renderWmf(file, QSize(32, 32));
    QCOMPARE(cell.size(), QSize(32, 32));
    QVERIFY(matches(cell.pixel(16, 8), kRed));
    QVERIFY(matches(cell.pixel(16, 24), QColor()));
  }

  // A natural frame just past the pixel bound is drawn at the largest size
  // within it, its aspect kept to a pixel, never refused.
  void largeFrameFitsTheBound_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSizeF>("frame");
    // Rounding each side to the nearest pixel overshoots 64 Mpixel here.
    QTest::newRow("9856 x 7210 placeable")
        << filling(kRed).rectangle(0, 0, 9856, 7210).placeable(0, 0, 9856, 7210, 96)
        << QSizeF(9856, 7210);
    // Here the limit on a side and the limit on the area meet. Halved, the frame is 16383.5 x
    // 4095.5, while 16384 x 4096 is exactly 64 Mpixel, so a pixel too many on either side breaks
    // one limit or the other.
    QTest::newRow("32767 x 8191 placeable")
        << filling(kRed).rectangle(0, 0, 32767, 8191).placeable(0, 0, 32767, 8191, 96)
        << QSizeF(32767, 8191);
  }
  void largeFrameFitsTheBound() {
    QFETCH(QByteArray, file);
    QFETCH(QSizeF, frame);
    const QImage image = renderWmf(file);
    QVERIFY(!image.isNull());
    QCOMPARE(wmfNaturalSize(file), std::optional<QSize>(image.size()));
    // Widened to 64 bits before multiplying, so that an image far over the bound cannot wrap
    // around to a small product and pass.
    QVERIFY(qint64{image.width()} * image.height() <= qint64{64} << 20);
    QVERIFY(image.width() <= 16384 && image.height() <= 16384);
    // Largest within the bound: one more pixel on either side would pass it.
    QVERIFY(qint64{image.width() + 1} * (image.height() + 1) > qint64{64} << 20 ||
            image.width() == 16384);
    // The width fixes the height the frame's aspect asks for: 9578 * 7210 / 9856 is about 7006.6,
    // which is 0.6 away from 7006.
    QVERIFY(std::abs(image.width() * frame.height() / frame.width() - image.height()) < 1.5);
    QVERIFY(matches(image.pixel(image.width() / 2, image.height() / 2), kRed));
  }

  // Dashed and dotted styles hold for pens of one pixel or less; a wider
  // pen of those styles draws a solid line.
  void dashedPens_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("gaps");
    const std::pair<const char*, int> styles[] = {
        {"dash", 1}, {"dot", 2}, {"dash-dot", 3}, {"dash-dot-dot", 4}};
    // The four styles run through the same four widths, so the change from gaps to a solid line is
    // pinned between 1 and 2. Width 0 counts as the thinnest pen, one pixel wide.
    for (const auto& [name, style] : styles) {
      QTest::addRow("%s, width 1", name) << style << 1 << true;
      QTest::addRow("%s, width 0 (one pixel)", name) << style << 0 << true;
      QTest::addRow("%s, width 2", name) << style << 2 << false;
      QTest::addRow("%s, width 5", name) << style << 5 << false;
    }
    // The control row: a solid thin line must show no gaps, or the measurement in dashedPens()
    // itself would be wrong.
    QTest::newRow("solid, width 1") << kSolid << 1 << false;
  }
  void dashedPens() {
    QFETCH(int, style);
    QFETCH(int, width);
    QFETCH(bool, gaps);
    WmfBuilder b;
    // The background mode is transparent, so the spaces between dashes stay empty. An opaque
    // background could fill them and hide the gaps from the alpha count below.
    b.setBkMode(1).createPen(style, width, kBlue).select(0).moveTo(10, 50).lineTo(90, 50);
    const QImage image = renderWmf(frame100(b));
    // A column the line leaves (nearly) uncovered is a gap.
    int empty = 0;
    // The line runs from 10 to 90; staying 5 pixels inside keeps its ends from being taken for
    // gaps.
    for (int x = 15; x < 85; ++x) {
      int cover = 0;
      // Alpha is summed over 13 rows around y = 50, so it does not matter whether a thin line
      // falls on one row or is smoothed over two: the column still adds up to about 255. Less than
      // 64, a quarter of that, counts as empty.
      for (int y = 44; y <= 56; ++y) cover += qAlpha(image.pixel(x, y));
      empty += cover < 64;
    }
    QCOMPARE(empty > 0, gaps);
  }

  // Real-world metafiles made by drawing programs (make_metafiles.sh in
  // the fixture folder), each against another renderer's picture of it: the
  // RMSE over the red, green and blue channels (0..1) of both on white.
  void fidelity_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("bound");
    // Bounds a little above the figures measured (0.0029, 0.0030, 0.0069):
    // edges anti-aliased a little differently, nothing missing or misplaced.
    QTest::newRow("shapes by LibreOffice") << QStringLiteral("shapes-libreoffice") << 0.006;
    QTest::newRow("chart by LibreOffice") << QStringLiteral("chart-libreoffice") << 0.006;
    QTest::newRow("rings by Inkscape") << QStringLiteral("rings-inkscape") << 0.012;
  }
  void fidelity() {
    QFETCH(QString, name);
    QFETCH(double, bound);
    // The folder macro has to expand to a string literal, since it is joined with "/" at compile
    // time.
    const QString base = QStringLiteral(RINDOVA_METAFILE_DIR "/") + name;
    QFile file(base + QStringLiteral(".wmf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QImage reference =
        QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!reference.isNull());
    const QImage drawn = renderWmf(file.readAll());
    // Equal sizes are required before the loop below, which reads both images at the same
    // coordinates.
    QCOMPARE(drawn.size(), reference.size());
    QImage shown(drawn.size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    // The drawing has transparent areas, so it is laid on white before it is compared. The painter
    // is a temporary that ends with this statement, so it has finished with the image when the
    // pixels are read.
    QPainter(&shown).drawImage(0, 0, drawn);
    double sum = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const QRgb a = shown.pixel(x, y);
        const QRgb b = reference.pixel(x, y);
        for (int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)})
          sum += (d / 255.0) * (d / 255.0);
      }
    // The mean runs over three channels a pixel, with differences scaled to 0..1. If one pixel in
    // a hundred were wholly wrong the result would be sqrt(0.01) = 0.1, far above the bounds, so
    // small missing parts show up too.
    const double rmse = std::sqrt(sum / (3.0 * shown.width() * shown.height()));
    // Printed on success as well, so a slow drift towards the bound can be seen before it fails.
    qInfo("%s: RMSE %.4f (bound %.4f)", qPrintable(name), rmse, bound);
    QVERIFY(rmse <= bound);
  }

  // Hatches show the background colour between their lines when the
  // background mode is opaque, nothing when it is transparent.
  void hatchedBrush_data() {
    QTest::addColumn<int>("bkMode");
    QTest::newRow("opaque") << 2;
    QTest::newRow("transparent") << 1;
  }
  void hatchedBrush() {
    QFETCH(int, bkMode);
    WmfBuilder b;
    // The null pen goes to slot 0 and the hatched brush to slot 1, so the rectangle has no outline
    // and the pixels counted below come from the hatch and its background.
    b.createPen(kNullPen, 0, Qt::black).select(0).createBrush(2, kBlue, 4).select(1);
    b.setBkColor(kGreen).setBkMode(bkMode).rectangle(0, 0, 100, 100);
    const QImage image = renderWmf(frame100(b));
    int blue = 0, green = 0, empty = 0;
    // The square looked at has 60 x 60 = 3600 pixels and keeps clear of the rectangle's edges.
    // Pixels that blend line and background match neither colour, so the checks use minimum counts
    // for what must be there and an exact 0 for what must not.
    for (int y = 20; y < 80; ++y)
      for (int x = 20; x < 80; ++x) {
        const QRgb p = image.pixel(x, y);
        blue += matches(p, kBlue);
        green += matches(p, kGreen);
        empty += qAlpha(p) == 0;
      }
    QVERIFY(blue > 100);
    if (bkMode == 2) {
      QVERIFY(green > 1000);
      QCOMPARE(empty, 0);
    } else {
      QCOMPARE(green, 0);
      QVERIFY(empty > 1000);
    }
  }

  // Japanese text: a Shift_JIS font (character set 128) and CP932 bytes draw
  // the same glyphs as the Unicode text drawn directly in IPAPGothic.
  void japaneseText_data() {
    QTest::addColumn<int>("function");
    QTest::newRow("ExtTextOut") << 0x0A32;
    QTest::newRow("TextOut") << 0x0521;
  }
  void japaneseText() {
    QFETCH(int, function);
    // The name is given in the bytes of the file's code page. Once decoded it is the name that
    // initTestCase() maps to IPAPGothic, so this test relies on that substitution.
    const QByteArray face(
        "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E");  // ＭＳ Ｐゴシック
    const QByteArray text("\x93\xFA\x96\x7B\x8C\xEA");                    // 日本語
    WmfBuilder b;
    // A negative height asks for the size of the characters themselves, so -30 corresponds to
    // setPixelSize(30) below at one unit a pixel. Alignment 24 puts the reference point on the
    // baseline, which is also what drawText() takes.
    b.createFont(-30, 128, face).select(0).setTextAlign(24).setBkMode(1).setTextColor(Qt::black);
    if (function == 0x0A32)
      b.extTextOut(5, 60, text);
    else
      b.textOut(5, 60, text);
    const QImage drawn = renderWmf(b.placeable(0, 0, 100, 100, 96));

    QImage expected(100, 100, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
      // The inner scope ends the painter before ink() reads the image.
      QPainter painter(&expected);
      painter.setRenderHint(QPainter::TextAntialiasing);
      QFont font(QStringLiteral("IPAPGothic"));
      font.setPixelSize(30);
      painter.setFont(font);
      painter.setPen(Qt::black);
      painter.drawText(QPointF(5, 60), QString::fromUtf8("日本語"));
    }
    const QImage a = ink(drawn);
    const QImage e = ink(expected);
    const int inked = count(e);
    // Guards against a comparison of two blank images, which would agree perfectly.
    QVERIFY(inked > 300);
    int differing = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) differing += a.pixelIndex(x, y) != e.pixelIndex(x, y);
    // Missing and surplus pixels both count, and together they must stay under a tenth of the
    // expected ink: with 400 inked pixels, 39 may differ. A few edge pixels pass; a wrong glyph or
    // a shifted line does not.
    QVERIFY2(differing * 10 < inked,
             qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(inked)));
  }

  // The reference point of the text, by the alignment: left edge, right
  // edge, or centre, and the baseline or the top.
  void textAlignment_data() {
    QTest::addColumn<int>("align");
    QTest::newRow("left top") << 0;
    QTest::newRow("right top") << 2;
    QTest::newRow("centre top") << 6;
    QTest::newRow("left baseline") << 24;
  }
  void textAlignment() {
    QFETCH(int, align);
    WmfBuilder b;
    b.createFont(-20, 0, "IPAPGothic").select(0).setTextAlign(align).setBkMode(1);
    // Capitals without parts below the baseline, so the lowest inked row is the baseline itself
    // and the box found below can be held against the reference point (50, 50).
    b.textOut(50, 50, "HHH");
    const QImage mask = ink(renderWmf(frame100(b)));
    // The limits start out inverted so that the first inked pixel sets all four. If nothing is
    // drawn right stays -1, which the check after the loop catches before the positions are
    // judged.
    int left = 100, right = -1, top = 100, bottom = -1;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        if (mask.pixelIndex(x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    QVERIFY(right >= 0);
    // Bits 2 and 4 give the horizontal placement: 0 is left, 2 is right and 6 is centre. The
    // baseline value 24 has neither bit set, so that row is checked as left-aligned. The few
    // pixels of slack cover the blank margin at the sides of a letter.
    switch (align & 6) {
      case 0:
        QVERIFY(left >= 50 && left <= 54);
        break;
      case 2:
        QVERIFY(right <= 50 && right >= 46);
        break;
      default:
        QVERIFY(std::abs((left + right) / 2 - 50) <= 2);
        break;
    }
    if (align & 24)
      QVERIFY(bottom <= 50 && bottom >= 47);  // capitals sit on the baseline
    else
      QVERIFY(top >= 50 && top <= 56);
  }

  // Hostile files end quickly, without a crash, within the bounds.
  void hostile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("picture");
    {
      WmfBuilder b = filling(kRed);
      // The mode alternates between 1 and 2, so that consecutive records change the state and
      // cannot be skipped as repeats.
      for (int i = 0; i < 1'100'000; ++i) b.setBkMode(1 + (i & 1));
      QTest::newRow("1.1 million records") << frame100(b) << true;
    }
    {
      WmfBuilder b = filling(kRed);
      // Offsets reach at most 89 and 69, and the rectangles are 10 x 30, so they stay inside the
      // 100 x 100 frame. None can be dropped as out of view, and the cost is that of real
      // painting.
      for (int i = 0; i < 1'050'000; ++i) b.rectangle(i % 90, i % 70, i % 90 + 10, i % 70 + 30);
      QTest::newRow("a million rectangles") << frame100(b) << true;
    }
    {
      WmfBuilder b = stroking(kRed, 1);
      for (int i = 0; i < 200'000; ++i) b.saveDc();
      for (int i = 0; i < 200'000; ++i) b.restoreDc(-1);
      // By now the saves have been matched by as many restores. What follows asks for levels that
      // do not exist, below, above and at zero, and the file must still be played to its end.
      b.restoreDc(-30000).restoreDc(30000).restoreDc(0).rectangle(10, 10, 90, 90);
      QTest::newRow("SaveDC loop") << frame100(b) << true;
    }
    {
      WmfBuilder b;
      b.createPen(1, 1, kRed).select(0).createBrush(kSolid, kBlue).select(1);
      // One unit maps to 32767 pixels and the origin is shifted by 32768, so x = 32767 lands at
      // 65535 * 32767 = 2,147,385,345. That is less than 100,000 short of the largest 32-bit int,
      // so adding almost any width to it in int arithmetic would overflow.
      b.setMapMode(8).setWindowExt(1, 1).setViewportExt(32767, 32767).setWindowOrg(-32768, -32768);
      b.ellipse(-32768, -32768, 32767, 32767).rectangle(-32768, -32768, 32767, 32767);
      b.polyline({{-32768, -32768}, {32767, 32767}, {-32768, 32767}});
      b.roundRect(-32768, -32768, 32767, 32767, 32767, 32767);
      b.arcFamily(0x0817, -32768, -32768, 32767, 32767, {0, 0}, {1, 1});
      b.createFont(-32768, 0, "IPAPGothic").select(2).textOut(0, 0, "huge");
      QTest::newRow("huge extents") << frame100(b) << true;
    }
    // 32767 x 32767 is about 16 times the pixel bound, yet a picture is expected: the frame is
    // shrunk, not refused.
    QTest::newRow("huge frame without the placeable header")
        << filling(kRed).setWindowExt(32767, 32767).rectangle(0, 0, 32767, 32767).plain() << true;
    // At 1 unit an inch, a side of 65535 units is 65535 * 96 = 6,291,360 pixels. The product of
    // the two sides does not fit in 32 bits.
    QTest::newRow("huge placeable frame") << filling(kRed)
                                                 .rectangle(-32768, -32768, 32767, 32767)
                                                 .placeable(-32768, -32768, 32767, 32767, 1)
                                          << true;
    // The last argument makes the header declare no object slots although two objects are created
    // and used. The row asks just for a picture, not for a particular colour.
    QTest::newRow("object table of 0 slots") << filling(kRed)
                                                    .select(0)
                                                    .select(1)
                                                    .deleteObject(0)
                                                    .rectangle(0, 0, 50, 50)
                                                    .placeable(0, 0, 100, 100, 96, 0)
                                             << true;
    {
      WmfBuilder b;
      for (int i = 0; i < 70'000; ++i) b.createBrush(kSolid, kRed);
      // Indexes are stored in 16 bits, so from i = 65536 on they wrap and name slots 0 to 4463 a
      // second time, after those were deleted.
      for (int i = 0; i < 70'000; ++i) b.select(i).deleteObject(i);
      QTest::newRow("object table overflow") << b.placeable(0, 0, 100, 100, 96, 65535) << true;
    }
    // The length is passed explicitly because the bytes contain zeros, at which a plain C string
    // would end. The record claims 0xFFFF words, far more than what is left of the file.
    QTest::newRow("record size past the end")
        << frame100(filling(kRed).bytes(QByteArray("\xFF\xFF\x00\x00\x1B\x04\x01\x00", 8))) << true;
    // A head alone takes 3 words, so a size of 2 cannot be right. Stepping forward by it would
    // land on the function word and read that as the size of the next record.
    QTest::newRow("record size under 3 words")
        << frame100(filling(kRed)
                        .bytes(QByteArray("\x02\x00\x00\x00\x1B\x04", 6))
                        .rectangle(0, 0, 10, 10))
        << true;
    // Known functions with fewer parameters than they need, down to none, so a player has to check
    // the length before it reads a field.
    QTest::newRow("short records") << frame100(filling(kRed)
                                                   .record(0x041B, {1})
                                                   .record(0x0418, {})
                                                   .record(0x0A32, {1, 2, 3})
                                                   .record(0x0521, {200})
                                                   .record(0x0F43, {0, 0})
                                                   .record(0x0D33, {})
                                                   .record(0x02FB, {})
                                                   .record(0x02FA, {})
                                                   .record(0x06FF, {0, 0, 0, 0, 0, 500}))
                                   << true;
    // Counts and data disagree in several ways. -5 is stored as 65531, two polygons claim 30000
    // points each with one pair of coordinates behind them, and -1 announces 65535 polygons
    // without a single count.
    QTest::newRow("point counts past the record")
        << frame100(filling(kRed)
                        .record(0x0324, {30000, 1, 1})
                        .record(0x0325, {-5, 1, 1})
                        .record(0x0538, {2, 30000, 30000, 1, 1})
                        .record(0x0538, {-1}))
        << true;
    // The first text claims 30000 bytes and has two. The second has option bits that announce a
    // box, which is there, but no text after it.
    QTest::newRow("text longer than its record")
        << frame100(WmfBuilder()
                        .record(0x0521, {30000, 0x4141})
                        .record(0x0A32, {0, 0, 30000, 6, 0, 0, 10, 10}))
        << true;
    {
      QByteArray dib;
      // Written by hand, since dib24() describes its pixels truthfully. The header asks for 16384
      // x 16384 pixels of 32 bits, which is 1 GiB, and 64 bytes of them follow.
      rindova::test::putU32(dib, 40);
      rindova::test::putU32(dib, 16384);
      rindova::test::putU32(dib, 16384);
      rindova::test::putU16(dib, 1);
      rindova::test::putU16(dib, 32);
      // The first 24 bytes complete the 40-byte header, of which 16 are written above; the other
      // 64 are the pixels.
      dib += QByteArray(24 + 64, '\0');
      QByteArray params;
      rindova::test::putU32(params, 0x00CC0020);
      // The same order as in stretchDib(): colour usage, source height, width, y and x, then the
      // target's height, width, y and x.
      for (int v : {0, 16384, 16384, 0, 0, 100, 100, 0, 0}) rindova::test::putU16(params, v);
      WmfBuilder b;
      for (int i = 0; i < 1000; ++i) b.raw(0x0F43, params + dib);
      QTest::newRow("bitmap claiming 16384 x 16384 in 128 bytes") << frame100(b) << true;
    }
    QTest::newRow("placeable frame of zero size")
        << filling(kRed).rectangle(0, 0, 10, 10).placeable(0, 0, 0, 100, 96) << false;
    // 18 bytes are exactly the plain header. It carries no size for the picture, and no record is
    // left to give one, so the result is a null image.
    QTest::newRow("header only") << WmfBuilder().plain().left(18) << false;
    // The 22 bytes of the placeable header do give a frame, but the metafile it should introduce
    // is absent.
    QTest::newRow("placeable header only") << frame100(WmfBuilder()).left(22) << false;
  }
  void hostile() {
    QFETCH(QByteArray, file);
    QFETCH(bool, picture);
    // Files are rendered at their own size and into a small cell, since the two ways have to agree
    // on whether there is a picture. What it shows is not checked; reaching the end is the point.
    const QImage natural = renderWmf(file);
    const QImage cell = renderWmf(file, QSize(32, 32));
    QCOMPARE(!natural.isNull(), picture);
    QCOMPARE(!cell.isNull(), picture);
    if (picture) {
      QVERIFY(natural.width() <= 16384 && natural.height() <= 16384);
      QVERIFY(qint64{natural.width()} * natural.height() <= qint64{64} << 20);
    }
  }
};

// QTEST_MAIN supplies main() with the application object that Qt needs for fonts. The moc file is
// included below because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(WmfPlayerTest)
#include "wmf_player_test.moc"
