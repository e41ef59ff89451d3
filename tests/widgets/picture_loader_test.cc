// The picture loader and the cell prefetcher, on files the tests make in a
// temporary folder.

#include "pictures/picture_loader.h"

#include <sys/stat.h>

#include <QColorSpace>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "pictures/cell_prefetcher.h"
#include "pictures/read_scratch.h"
#include "tests/widgets/hostile_pictures.h"
#include "tests/widgets/picture_files.h"
#include "window_backend/picture_widgets.h"

using rindova::qt::CellPrefetcher;
using rindova::qt::decodePicture;
using rindova::qt::PictureUse;
namespace t = rindova::test;

namespace {

// Colours are compared per channel within a JPEG's error.
bool near(QRgb a, const QColor& b, int tolerance) {
  return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
         std::abs(qBlue(a) - b.blue()) <= tolerance && qAlpha(a) == 255;
}

QString describe(QRgb p) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(qRed(p))
      .arg(qGreen(p))
      .arg(qBlue(p))
      .arg(qAlpha(p));
}

QImage collect(CellPrefetcher& prefetcher, const std::string& path) {
  const auto ticket = prefetcher.claim(path);
  if (!ticket || !prefetcher.finished(ticket, std::chrono::seconds(10))) return {};
  return prefetcher.result(ticket);
}

bool sameImage(const QImage& a, const QImage& b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class PictureLoaderTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  std::string path(const char* name) const { return dir_.path().toStdString() + "/" + name; }
  std::string make(const char* name, const QByteArray& bytes) {
    std::string p = path(name);
    if (!t::writeFile(p, bytes)) qFatal("cannot write %s", p.c_str());
    return p;
  }

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  // Each kind, told by content, at the centre of its cell and at its
  // natural size in the viewer.
  void eachFormat_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<int>("tolerance");
    const QColor red(220, 20, 30);
    QTest::newRow("bmp 24-bit") << t::encoded(t::filled(40, 30, red), "bmp") << red << QSize(40, 30)
                                << 0;
    QTest::newRow("bmp 8-bit")
        << t::encoded(t::filled(40, 30, red).convertToFormat(QImage::Format_Indexed8), "bmp") << red
        << QSize(40, 30) << 0;
    QTest::newRow("bmp 1-bit")
        << t::encoded(t::filled(40, 30, Qt::white).convertToFormat(QImage::Format_Mono), "bmp")
        << QColor(Qt::white) << QSize(40, 30) << 0;
    QTest::newRow("bmp 32-bit") << t::encoded(t::filled(40, 30, red, QImage::Format_ARGB32), "bmp")
                                << red << QSize(40, 30) << 0;
    QTest::newRow("bmp rle8") << t::rle8Bmp(red) << red << QSize(8, 8) << 0;
    QTest::newRow("bmp rle4") << t::rle4Bmp(red) << red << QSize(8, 8) << 0;
    QTest::newRow("bmp bitfields")
        << t::bitfieldsBmp(QColor(248, 0, 0)) << QColor(248, 0, 0) << QSize(4, 4) << 7;
    QTest::newRow("bmp core header") << t::coreBmp(red) << red << QSize(4, 4) << 0;
    QTest::newRow("jpeg baseline")
        << t::encoded(t::filled(1000, 600, red), "jpeg") << red << QSize(1000, 600) << 8;
    QTest::newRow("jpeg progressive")
        << t::encoded(t::filled(300, 200, red), "jpeg", true) << red << QSize(300, 200) << 8;
    QTest::newRow("jpeg grey")
        << t::encoded(
               t::filled(64, 64, QColor(90, 90, 90)).convertToFormat(QImage::Format_Grayscale8),
               "jpeg")
        << QColor(90, 90, 90) << QSize(64, 64) << 4;
    QTest::newRow("gif first frame")
        << t::gifFile(20, 10, {red, QColor(Qt::blue)}) << red << QSize(20, 10) << 0;
    // The older GIF: its own signature, and no extension block (the graphic
    // control block after the 781 bytes of header and colour table goes).
    QByteArray gif87a = t::gifFile(20, 10, {red});
    gif87a.replace(0, 6, "GIF87a");
    gif87a.remove(6 + 7 + 3 * 256, 8);
    QTest::newRow("gif87a") << gif87a << red << QSize(20, 10) << 0;
    QTest::newRow("ico") << t::icoFile({{32, red, false}}) << red << QSize(32, 32) << 0;
    QTest::newRow("wmf") << t::wmfFile(red) << red << QSize(100, 100) << 0;
  }
  void eachFormat() {
    QFETCH(QByteArray, bytes);
    QFETCH(QColor, colour);
    QFETCH(QSize, natural);
    QFETCH(int, tolerance);
    QVERIFY(!bytes.isEmpty());
    // The name says nothing: the content decides.
    const std::string file = make("picture.jpg", bytes);

    const QImage cell = decodePicture(file, PictureUse::Cell);
    QCOMPARE(cell.size(), QSize(32, 32));
    QVERIFY2(near(cell.pixel(16, 16), colour, tolerance), qPrintable(describe(cell.pixel(16, 16))));

    const QImage viewer = decodePicture(file, PictureUse::Viewer);
    QCOMPARE(viewer.size(), natural);
    const QRgb centre = viewer.pixel(natural.width() / 2, natural.height() / 2);
    QVERIFY2(near(centre, colour, tolerance), qPrintable(describe(centre)));
  }

  // A photograph is shown upright whatever its EXIF orientation: the file
  // holds the pattern turned the way the tag undoes.
  void exifOrientation_data() {
    QTest::addColumn<int>("orientation");
    const char* names[] = {"1 as stored",   "2 mirrored",
                           "3 turned 180",  "4 flipped",
                           "5 transposed",  "6 turned 90 clockwise",
                           "7 transversed", "8 turned 90 anticlockwise"};
    for (int n = 1; n <= 8; ++n) QTest::newRow(names[n - 1]) << n;
  }
  void exifOrientation() {
    QFETCH(int, orientation);
    // Upright: red, green over blue, yellow, 48 x 24.
    const QColor quarters[2][2] = {{QColor(220, 20, 30), QColor(20, 200, 40)},
                                   {QColor(30, 40, 210), QColor(230, 220, 20)}};
    const int uw = 48, uh = 24;
    const bool turned = orientation >= 5;
    const int sw = turned ? uh : uw, sh = turned ? uw : uh;
    QImage stored(sw, sh, QImage::Format_RGB32);
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x) {
        // Where the stored pixel (x, y) is shown, by the meaning of the tag.
        int ux = x, uy = y;
        switch (orientation) {
          case 2:
            ux = sw - 1 - x;
            break;
          case 3:
            ux = sw - 1 - x;
            uy = sh - 1 - y;
            break;
          case 4:
            uy = sh - 1 - y;
            break;
          case 5:
            ux = y;
            uy = x;
            break;
          case 6:
            ux = sh - 1 - y;
            uy = x;
            break;
          case 7:
            ux = sh - 1 - y;
            uy = sw - 1 - x;
            break;
          case 8:
            ux = y;
            uy = sw - 1 - x;
            break;
        }
        stored.setPixelColor(x, y, quarters[uy * 2 / uh][ux * 2 / uw]);
      }
    const std::string file =
        make("turned.jpg", t::withExifOrientation(t::encoded(stored, "jpeg"), orientation));

    const QImage viewer = decodePicture(file, PictureUse::Viewer);
    QCOMPARE(viewer.size(), QSize(uw, uh));
    const QImage cell = decodePicture(file, PictureUse::Cell);
    QCOMPARE(cell.size(), QSize(32, 32));
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < 2; ++column) {
        const QColor& expected = quarters[row][column];
        const QRgb shown = viewer.pixel(uw / 4 + column * uw / 2, uh / 4 + row * uh / 2);
        QVERIFY2(near(shown, expected, 24), qPrintable(describe(shown)));
        const QRgb small = cell.pixel(8 + column * 16, 8 + row * 16);
        QVERIFY2(near(small, expected, 24), qPrintable(describe(small)));
      }
  }

  // A picture with a colour profile is shown in sRGB; one in sRGB or
  // without a profile keeps its numbers.
  void colourProfile_data() {
    QTest::addColumn<int>("space");  // a QColorSpace::NamedColorSpace, 0 for none
    QTest::newRow("Adobe RGB") << int(QColorSpace::AdobeRgb);
    QTest::newRow("Display P3") << int(QColorSpace::DisplayP3);
    QTest::newRow("ProPhoto RGB") << int(QColorSpace::ProPhotoRgb);
    QTest::newRow("sRGB") << int(QColorSpace::SRgb);
    QTest::newRow("no profile") << 0;
  }
  void colourProfile() {
    QFETCH(int, space);
    const QColor numbers(60, 160, 90);
    QImage stored = t::filled(64, 48, numbers);
    QColor expected = numbers;
    if (space != 0) {
      const QColorSpace profile(static_cast<QColorSpace::NamedColorSpace>(space));
      stored.setColorSpace(profile);
      expected = profile.transformationToColorSpace(QColorSpace::SRgb).map(numbers);
    }
    const QByteArray bytes = t::encoded(stored, "jpeg");
    // The fixture carries the profile, and converting it changes the colour.
    QCOMPARE(QImage::fromData(bytes).colorSpace().isValid(), space != 0);
    if (space != 0 && space != int(QColorSpace::SRgb))
      QVERIFY(std::abs(expected.red() - numbers.red()) +
                  std::abs(expected.green() - numbers.green()) +
                  std::abs(expected.blue() - numbers.blue()) >
              20);
    const std::string file = make("profiled.jpg", bytes);

    for (PictureUse use : {PictureUse::Viewer, PictureUse::Cell}) {
      const QImage image = decodePicture(file, use);
      QVERIFY(!image.isNull());
      const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
      QVERIFY2(near(centre, expected, 6),
               qPrintable(describe(centre) + QStringLiteral(" expected ") + expected.name()));
    }
  }

  // The cell takes the entry nearest 32 x 32, the viewer the largest; PNG
  // and BMP entries alike.
  void iconEntries_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QColor>("cell");
    QTest::addColumn<QColor>("viewer");
    QTest::addColumn<QSize>("natural");
    QTest::newRow("bmp 32 among png") << t::icoFile({{16, Qt::red, false},
                                                     {48, Qt::green, true},
                                                     {32, Qt::blue, false},
                                                     {64, Qt::yellow, true}})
                                      << QColor(Qt::blue) << QColor(Qt::yellow) << QSize(64, 64);
    QTest::newRow("png 32, bmp largest")
        << t::icoFile({{128, Qt::cyan, false}, {32, Qt::magenta, true}, {16, Qt::red, false}})
        << QColor(Qt::magenta) << QColor(Qt::cyan) << QSize(128, 128);
    QTest::newRow("no 32: the larger of two as near")
        << t::icoFile({{24, Qt::red, false}, {40, Qt::green, false}, {16, Qt::blue, true}})
        << QColor(Qt::green) << QColor(Qt::green) << QSize(40, 40);
  }
  void iconEntries() {
    QFETCH(QByteArray, bytes);
    QFETCH(QColor, cell);
    QFETCH(QColor, viewer);
    QFETCH(QSize, natural);
    const std::string file = make("icon.ico", bytes);
    const QImage c = decodePicture(file, PictureUse::Cell);
    QCOMPARE(c.size(), QSize(32, 32));
    QVERIFY2(near(c.pixel(16, 16), cell, 0), qPrintable(describe(c.pixel(16, 16))));
    const QImage v = decodePicture(file, PictureUse::Viewer);
    QCOMPARE(v.size(), natural);
    QVERIFY2(near(v.pixel(natural.width() / 2, natural.height() / 2), viewer, 0),
             qPrintable(describe(v.pixel(natural.width() / 2, natural.height() / 2))));
  }

  // A truncated file never crashes; where the decoder keeps what it read
  // (JPEG, BMP rows, GIF), the picture comes back.
  void truncated_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("picture");
    const QColor red(220, 20, 30);
    const QImage noise = t::noise(400, 300);
    const QByteArray jpeg = t::encoded(noise, "jpeg");
    const QByteArray progressive = t::encoded(noise, "jpeg", true);
    const QByteArray bmp = t::encoded(t::filled(400, 300, red), "bmp");
    const QByteArray gif = t::gifFile(100, 100, {red});
    const QByteArray ico = t::icoFile({{32, red, false}, {48, red, true}});
    const QByteArray wmf = t::wmfFile(red);
    QTest::newRow("jpeg half") << jpeg.left(jpeg.size() / 2) << true;
    QTest::newRow("progressive jpeg half") << progressive.left(progressive.size() / 2) << true;
    QTest::newRow("bmp half") << bmp.left(bmp.size() / 2) << true;
    QTest::newRow("gif half") << gif.left(gif.size() / 2) << true;
    for (int cut : {2, 10, 20, 40, 60}) {
      const QByteArray name = QByteArray::number(cut);
      QTest::newRow("jpeg " + name) << jpeg.left(cut) << false;
      QTest::newRow("bmp " + name) << bmp.left(cut) << false;
      QTest::newRow("gif " + name) << gif.left(cut) << false;
      QTest::newRow("ico " + name) << ico.left(cut) << false;
      QTest::newRow("wmf " + name) << wmf.left(cut) << false;
    }
    QTest::newRow("ico missing its last entry") << ico.left(ico.size() - 10) << false;
  }
  void truncated() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, picture);
    const std::string file = make("truncated", bytes);
    const QImage cell = decodePicture(file, PictureUse::Cell);
    const QImage viewer = decodePicture(file, PictureUse::Viewer);
    if (picture) {
      QCOMPARE(cell.size(), QSize(32, 32));
      QVERIFY(!viewer.isNull());
    }
  }

  // A header that claims far more pixels than the file holds is refused
  // before any allocation.
  void bmpOutOfProportion_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("bits");
    QTest::newRow("16384 x 16384 x 24 in 1 KB") << 16384 << 24;
    QTest::newRow("16384 x 16384 x 32 in 1 KB") << 16384 << 32;
    QTest::newRow("30000 x 30000 x 8 in 1 KB") << 30000 << 8;
  }
  void bmpOutOfProportion() {
    QFETCH(int, side);
    QFETCH(int, bits);
    const int colours = bits <= 8 ? 256 : 0;
    QByteArray table;
    for (int i = 0; i < colours; ++i) table += t::tableEntry(Qt::red);
    QByteArray bytes =
        t::bmpFile(t::infoHeader(side, side, bits, 0, colours), table, QByteArray(1024, '\x40'));
    const std::string file = make("huge.bmp", bytes);
    QVERIFY(decodePicture(file, PictureUse::Viewer).isNull());
    QVERIFY(decodePicture(file, PictureUse::Cell).isNull());
  }

  // Pixels naming colours past a short colour table (a damaged file) give
  // a picture that can be scaled and drawn.
  void indicesPastColourTable_data() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray rle;
    for (int y = 0; y < 8; ++y) rle += QByteArray("\x08\xC8\x00\x00", 4);
    rle += QByteArray("\x00\x01", 2);
    const QByteArray table = t::tableEntry(Qt::black) + t::tableEntry(Qt::red);
    QTest::newRow("rle8") << t::bmpFile(t::infoHeader(8, 8, 8, 1, 2), table, rle);
    QTest::newRow("rle4") << t::bmpFile(t::infoHeader(8, 8, 4, 2, 2), table,
                                        QByteArray("\x08\xEE\x00\x01", 4));
    QTest::newRow("8-bit") << t::bmpFile(t::infoHeader(8, 8, 8, 0, 2), table,
                                         QByteArray(64, '\xF0'));
    // Pixels never read: whatever the picture's memory held.
    QByteArray far =
        t::bmpFile(t::infoHeader(8, 8, 4, 2, 2), table, QByteArray("\x08\xEE\x00\x01", 4));
    qToLittleEndian<std::uint32_t>(0x00D2003E, far.data() + 10);
    QTest::newRow("rle4, pixels offset past the end") << far;
  }
  void indicesPastColourTable() {
    QFETCH(QByteArray, bytes);
    const std::string file = make("short-table.bmp", bytes);
    const QImage cell = decodePicture(file, PictureUse::Cell);
    QCOMPARE(cell.size(), QSize(32, 32));
    const QImage viewer = decodePicture(file, PictureUse::Viewer);
    QCOMPARE(viewer.size(), QSize(8, 8));
    if (viewer.format() == QImage::Format_Indexed8) QCOMPARE(viewer.colorCount(), 256);
    QImage canvas(64, 64, QImage::Format_RGB32);
    QPainter painter(&canvas);
    painter.drawImage(QRect(0, 0, 64, 64), viewer);
  }

  // Linux names are bytes: a name that is not UTF-8 opens as given.
  // A metafile draws on its white page: black line art on nothing shows
  // black on white in the cell and in the viewer's picture box (whose own
  // background is black here), never black on black.
  void metafileOnWhitePage_data() {
    QTest::addColumn<bool>("cell");
    QTest::newRow("cell") << true;
    QTest::newRow("viewer") << false;
  }
  void metafileOnWhitePage() {
    QFETCH(bool, cell);
    t::WmfBuilder b;
    b.createPen(0, 20, Qt::black).select(0).moveTo(0, 50).lineTo(100, 50);
    const std::string file = make("line-art.wmf", b.placeable(0, 0, 100, 100, 96));
    const QImage picture = decodePicture(file, cell ? PictureUse::Cell : PictureUse::Viewer);
    QCOMPARE(picture.size(), cell ? QSize(32, 32) : QSize(100, 100));
    QImage shown = picture;
    if (!cell) {
      // The viewer's picture as its box paints it.
      rindova::qt::PictureBoxWidget box(nullptr, Qt::black);
      box.resize(120, 120);
      box.setPicture(picture);
      shown = box.grab().toImage().copy(0, 0, 100, 100);
      QCOMPARE(box.grab().toImage().pixelColor(110, 110), QColor(Qt::black));
    }
    const int middle = shown.height() / 2;
    QCOMPARE(shown.pixelColor(shown.width() / 2, middle), QColor(Qt::black));
    QCOMPARE(shown.pixelColor(1, 1), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(shown.width() - 2, shown.height() - 2), QColor(Qt::white));
  }

  // Raster pictures keep their transparency and name no page.
  void rasterPictureNamesNoPage() {
    const std::string file = make("icon.ico", t::icoFile({{32, Qt::red, false}}));
    QVERIFY(!rindova::qt::pageColour(decodePicture(file, PictureUse::Viewer)));
  }

  void nonUtf8Name() {
    const std::string file =
        make("\xff\xfe\x81\x40-picture.bmp", t::encoded(t::filled(8, 8, Qt::green), "bmp"));
    const QImage cell = decodePicture(file, PictureUse::Cell);
    ::unlink(file.c_str());  // QTemporaryDir cannot name it
    QVERIFY(!cell.isNull());
    QVERIFY(near(cell.pixel(16, 16), Qt::green, 0));
  }

  // What is not a picture here gives a null picture.
  void notAPicture_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("BMP? not really, just text\n");
    QTest::newRow("png (not a kind of this loader)") << t::encoded(t::filled(8, 8, Qt::red), "png");
    QTest::newRow("wmf without a frame") << t::WmfBuilder().rectangle(0, 0, 10, 10).plain();
  }
  void notAPicture() {
    QFETCH(QByteArray, bytes);
    const std::string file = make("not-a-picture.bmp", bytes);
    QVERIFY(decodePicture(file, PictureUse::Cell).isNull());
    QVERIFY(decodePicture(file, PictureUse::Viewer).isNull());
  }

  void notAFile() {
    QVERIFY(decodePicture(path("missing.bmp"), PictureUse::Cell).isNull());
    QVERIFY(decodePicture(dir_.path().toStdString(), PictureUse::Viewer).isNull());
    QVERIFY(decodePicture("", PictureUse::Cell).isNull());
    QVERIFY(decodePicture(std::string("a\0b", 3), PictureUse::Cell).isNull());
    const std::string fifo = path("fifo.bmp");
    QCOMPARE(::mkfifo(fifo.c_str(), 0644), 0);
    QVERIFY(decodePicture(fifo, PictureUse::Cell).isNull());  // and does not block
  }

  // Files read one after another into a thread's read scratch decode as
  // each does alone: larger and smaller ones in turn (the buffer grows and
  // is given back), every kind read whole, a marker flood handed on without
  // its markers, a file missing.
  void readScratchDecodesAsFresh() {
    const std::vector<std::string> paths = {
        make("s1-large.jpg", t::encoded(t::noise(1600, 1200), "jpeg")),
        make("s2.gif", t::gifFile(30, 20, {Qt::blue})),
        make("s3-small.jpg", t::encoded(t::noise(40, 30), "jpeg")),
        make("s4-large.jpg", t::encoded(t::noise(1400, 1000), "jpeg", true)),
        make("s5.ico", t::icoFile({{16, Qt::red, false}, {32, Qt::green, true}})),
        make("s6-flood.jpg", t::jpegWithMarkers(5000)),
        path("s7-missing.jpg"),
        make("s8.jpg", t::encoded(t::noise(300, 200), "jpeg")),
    };
    std::vector<QImage> alone;
    for (const auto& p : paths)
      for (const PictureUse use : {PictureUse::Cell, PictureUse::Viewer})
        alone.push_back(decodePicture(p, use));
    QVERIFY(!alone.front().isNull());
    QVERIFY(rindova::qt::ReadScratchScope::current() == nullptr);
    const rindova::qt::ReadScratchScope scratch;
    QCOMPARE(rindova::qt::ReadScratchScope::current(), &scratch);
    for (int round = 0; round < 2; ++round) {
      std::size_t i = 0;
      for (const auto& p : paths)
        for (const PictureUse use : {PictureUse::Cell, PictureUse::Viewer})
          QVERIFY2(sameImage(decodePicture(p, use), alone[i++]), p.c_str());
    }
    {
      const rindova::qt::ReadScratchScope inner;
      QCOMPARE(rindova::qt::ReadScratchScope::current(), &inner);
    }
    QCOMPARE(rindova::qt::ReadScratchScope::current(), &scratch);
  }

  // A worker decodes the cells not started one after another, in the order
  // of the cells, reading them into one scratch; a cell decoded on the
  // calling thread has none.
  void oneWorkerDecodesTheCellsInARow() {
    std::mutex mutex;
    std::vector<std::pair<std::string, const void*>> seen;
    auto decoder = [&](const std::string& p, rindova::qt::Deadline, const std::stop_token&) {
      std::lock_guard lock(mutex);
      seen.emplace_back(p, rindova::qt::ReadScratchScope::current());
      return t::filled(1, 1, Qt::green);
    };
    CellPrefetcher prefetcher(decoder, 1);
    const std::vector<std::string> cells = {"c1", "c2", "c3", "c4", "c5", "c6"};
    prefetcher.prefetch(cells);
    for (const auto& cell : cells)
      QCOMPARE(collect(prefetcher, cell).pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(prefetcher.take("not prefetched").pixelColor(0, 0), QColor(Qt::green));
    std::lock_guard lock(mutex);
    QCOMPARE(seen.size(), cells.size() + 1);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      QCOMPARE(seen[i].first, cells[i]);
      QVERIFY(seen[i].second != nullptr);
      QCOMPARE(seen[i].second, seen[0].second);
    }
    QVERIFY(seen.back().second == nullptr);
  }

  // The prefetcher gives what decodePicture gives, ready or not.
  void prefetchedEqualsDecoded() {
    std::vector<std::string> paths = {
        make("p1.jpg", t::encoded(t::filled(500, 300, QColor(10, 200, 30)), "jpeg")),
        make("p2.bmp", t::encoded(t::filled(50, 30, Qt::red), "bmp")),
        make("p3.gif", t::gifFile(30, 20, {Qt::blue})),
        make("p4.ico", t::icoFile({{16, Qt::red, false}, {32, Qt::green, true}})),
        make("p5.wmf", t::wmfFile(Qt::yellow)),
        path("p6-missing.bmp"),
        make("p7.txt", "not a picture"),
        make("p8.wmf",
             t::WmfBuilder()
                 .createFont(-40, 128,
                             "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E")
                 .select(0)
                 .extTextOut(0, 20, "\x93\xFA\x96\x7B\x8C\xEA")
                 .placeable(0, 0, 100, 100, 96)),
    };
    paths.push_back(paths[1]);  // the same file in two cells
    CellPrefetcher prefetcher;
    prefetcher.prefetch(paths);
    // Time for the workers to decode most of them (text included) off the
    // calling thread; the results must not depend on it.
    QThread::msleep(300);
    for (const std::string& p : paths) {
      const QImage expected = decodePicture(p, PictureUse::Cell);
      QVERIFY2(sameImage(prefetcher.take(p), expected), p.c_str());
    }
    // Taken again, or never prefetched: decoded on the spot.
    QVERIFY(sameImage(prefetcher.take(paths[0]), decodePicture(paths[0], PictureUse::Cell)));
    CellPrefetcher fresh;
    QVERIFY(sameImage(fresh.take(paths[2]), decodePicture(paths[2], PictureUse::Cell)));
  }

  // A second prefetch drops the first: its queued cells are never decoded,
  // a decode of it still running is thrown away, and its paths decode anew.
  void secondPrefetchDropsFirst() {
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    std::vector<std::string> calls;
    auto decoder = [&](const std::string& p, rindova::qt::Deadline, const std::stop_token&) {
      std::unique_lock lock(mutex);
      calls.push_back(p);
      changed.notify_all();
      if (p == "a1") changed.wait(lock, [&] { return release; });
      return t::filled(1, 1, p[0] == 'a' ? Qt::red : Qt::blue);
    };
    CellPrefetcher prefetcher(decoder, 1);
    prefetcher.prefetch({"a1", "a2", "a3"});
    {
      // a1 is running on the one worker.
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return !calls.empty(); });
    }
    prefetcher.prefetch({"b1", "b2"});
    {
      std::lock_guard lock(mutex);
      release = true;
    }
    changed.notify_all();
    QCOMPARE(prefetcher.take("b1").pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(prefetcher.take("b2").pixelColor(0, 0), QColor(Qt::blue));
    // a1 of the first prefetch: its result was dropped, so it decodes again.
    QCOMPARE(prefetcher.take("a1").pixelColor(0, 0), QColor(Qt::red));
    std::lock_guard lock(mutex);
    QCOMPARE(std::count(calls.begin(), calls.end(), "a1"), 2);
    QCOMPARE(std::count(calls.begin(), calls.end(), "a2"), 0);
    QCOMPARE(std::count(calls.begin(), calls.end(), "a3"), 0);
  }

  // take() waits for the one picture asked for only: a later cell that no
  // worker has started is decoded on the calling thread at once.
  void takeDoesNotWaitForOthers() {
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    auto decoder = [&](const std::string& p, rindova::qt::Deadline, const std::stop_token&) {
      if (p == "slow") {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return release; });
      }
      return t::filled(1, 1, Qt::green);
    };
    CellPrefetcher prefetcher(decoder, 1);
    prefetcher.prefetch({"slow", "next"});
    QCOMPARE(prefetcher.take("next").pixelColor(0, 0), QColor(Qt::green));
    {
      std::lock_guard lock(mutex);
      release = true;
    }
    changed.notify_all();
    QCOMPARE(prefetcher.take("slow").pixelColor(0, 0), QColor(Qt::green));
  }

  // A claimed cell is collected later: finished() waits for its own decode
  // only, and a newer prefetch does not take a running claimed decode away.
  void claimedCellsAreCollectedLater() {
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    auto decoder = [&](const std::string& p, rindova::qt::Deadline, const std::stop_token&) {
      if (p == "c2") {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return release; });
      }
      return t::filled(1, 1, Qt::green);
    };
    CellPrefetcher prefetcher(decoder, 2);
    QVERIFY(!prefetcher.claim("never prefetched"));
    prefetcher.prefetch({"c1", "c2", "c3"});
    const auto c1 = prefetcher.claim("c1");
    const auto c2 = prefetcher.claim("c2");
    QVERIFY(c1 && c2);
    QVERIFY(prefetcher.finished(c1, std::chrono::seconds(5)));
    QCOMPARE(prefetcher.result(c1).pixelColor(0, 0), QColor(Qt::green));
    QVERIFY(!prefetcher.finished(c2, std::chrono::milliseconds(50)));  // held
    prefetcher.prefetch({"d1"});
    {
      std::lock_guard lock(mutex);
      release = true;
    }
    changed.notify_all();
    QVERIFY(prefetcher.finished(c2, std::chrono::seconds(5)));
    QCOMPARE(prefetcher.result(c2).pixelColor(0, 0), QColor(Qt::green));
    QVERIFY(!prefetcher.claim("c3"));  // dropped with its prefetch
  }
};

QTEST_MAIN(PictureLoaderTest)
#include "picture_loader_test.moc"
