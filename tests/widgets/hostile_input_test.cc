// Hostile pictures against the loader's bounds: files that claim huge
// pictures are refused before anything is allocated for them, headers are
// read for what the decoder really holds (top-down bitmaps, turned and
// profiled JPEGs, pictures inside metafiles), marker floods are handed on
// without the flood, the shared budget counts every share, a metafile's
// bitmap is read only as the kind its record names and stops at the
// deadline, outlines too costly to smooth are drawn plain, and a real
// photograph or a real-world metafile passes every bound whole.

#include <QtTest>
#include <chrono>
#include <cstdlib>
#include <future>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

#include "pictures/decode_budget.h"
#include "pictures/picture_header.h"
#include "pictures/picture_loader.h"
#include "pictures/wmf/render_wmf.h"
#include "tests/widgets/hostile_pictures.h"

using rindova::qt::decodePicture;
using rindova::qt::DecodeShare;

using rindova::qt::kNoDeadline;
using rindova::qt::PictureUse;
namespace q = rindova::qt;
namespace t = rindova::test;

namespace {

using namespace std::chrono_literals;

QImage argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

// Long enough for a small picture's decode under the sanitizers on a busy
// machine; a share that cannot be granted waits this long.
std::chrono::steady_clock::time_point soon() { return std::chrono::steady_clock::now() + 2s; }

// Holds all of the decode budget but `left` bytes while it lives.
class BudgetHeld {
 public:
  explicit BudgetHeld(std::int64_t left) : share_(DecodeShare::totalBytes() - left) {}
  bool held() const { return share_.granted(); }

 private:
  DecodeShare share_;
};

// The colour at the middle of a metafile's bitmap record (wmfWithPicture)
// as the viewer shows it: red where the bitmap was not drawn.
// Colours as a JPEG keeps them: each channel within a few steps.
QString middleOf(const QImage& image) {
  const QColor c = image.pixelColor(50, 50);
  for (const auto& [name, colour] : {std::pair{"red", QColor(Qt::red)},
                                     {"blue", QColor(Qt::blue)},
                                     {"white", QColor(Qt::white)}}) {
    if (std::abs(c.red() - colour.red()) < 8 && std::abs(c.green() - colour.green()) < 8 &&
        std::abs(c.blue() - colour.blue()) < 8)
      return name;
  }
  return c.name();
}

}  // namespace

class HostileInputTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  std::string make(const QString& name, const QByteArray& bytes) {
    std::string p = (dir_.path() + "/" + name).toStdString();
    if (!t::writeFile(p, bytes)) qFatal("cannot write %s", p.c_str());
    return p;
  }

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  // Each of these would make the decoder allocate gigabytes or spend
  // seconds on pixels its file has no data for.
  void claimsRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("progressive JPEG 65,500 x 65,500") << t::jpegClaiming(65500, 65500, true);
    QTest::newRow("baseline JPEG 65,500 x 65,500") << t::jpegClaiming(65500, 65500, false);
    QTest::newRow("progressive JPEG 16,000 x 16,000") << t::jpegClaiming(16000, 16000, true);
    QTest::newRow("icon with a 16,383 x 16,383 PNG entry")
        << t::icoWithPng(t::pngOfSide(16383, 16));
    QTest::newRow("icon with a 5,000 x 5,000 PNG entry") << t::icoWithPng(t::pngOfSide(5000, 16));
    QTest::newRow("GIF screen 65,535 x 65,535") << t::gifClaiming(65535, 65535);
    QTest::newRow("RLE8 BMP 30,000 x 30,000") << t::rle8Claiming(30000, 30000);
  }
  void claimsRefused() {
    QFETCH(QByteArray, bytes);
    const std::string path = make(QTest::currentDataTag(), bytes);
    QVERIFY(decodePicture(path, PictureUse::Cell, q::kCellSide, kNoDeadline).isNull());
    QVERIFY(decodePicture(path, PictureUse::Viewer, q::kCellSide, kNoDeadline).isNull());
    QCOMPARE(DecodeShare::freeBytes(), DecodeShare::totalBytes());
  }

  void jpegLayout_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("buffered");
    QTest::addColumn<qint64>("coefficients");
    const QImage noise = t::noise(100, 60);
    // Qt's writer subsamples colour 2 x 2: a 16 x 16 unit, so 7 x 4 units;
    // luma 14 x 8 blocks, each chroma 7 x 4.
    const qint64 colour = (14 * 8 + 2 * 7 * 4) * 128;
    QTest::newRow("baseline") << t::encoded(noise, "jpeg") << QSize(100, 60) << false << colour;
    QTest::newRow("progressive") << t::encoded(noise, "jpeg", true) << QSize(100, 60) << true
                                 << colour;
    QTest::newRow("grey") << t::encoded(noise.convertToFormat(QImage::Format_Grayscale8), "jpeg")
                          << QSize(100, 60) << false << qint64{13 * 8 * 128};
    QTest::newRow("claiming 65,500 x 65,500")
        << t::jpegClaiming(65500, 65500, true) << QSize(65500, 65500) << true
        << (qint64{8188} * 8188 + qint64{2} * 4094 * 4094) * 128;
  }
  void jpegLayout() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(bool, buffered);
    QFETCH(qint64, coefficients);
    const auto layout = q::readJpegLayout(bytes);
    QVERIFY(layout);
    QCOMPARE(layout->size, size);
    QCOMPARE(layout->whole_picture_buffered, buffered);
    QCOMPARE(layout->coefficient_bytes, coefficients);
  }

  // The reader walks its kept markers as a list: a flood of them is handed
  // on without the flood, and the picture is the same.
  void markerFloodDecodesAsWithout_data() {
    QTest::addColumn<int>("marker");
    QTest::newRow("comments") << 0xFE;
    QTest::newRow("APP1") << 0xE1;
    QTest::newRow("APP2") << 0xE2;
  }
  void markerFloodDecodesAsWithout() {
    QFETCH(int, marker);
    const QByteArray flooded = t::jpegWithMarkers(200000, static_cast<unsigned char>(marker));
    QCOMPARE(q::readJpegLayout(flooded)->kept_markers, 200000);
    const QByteArray handed = q::withoutExtraJpegMarkers(flooded, q::kKeptJpegMarkers);
    QCOMPARE(q::readJpegLayout(handed)->kept_markers, marker == 0xFE ? 0 : q::kKeptJpegMarkers);
    const QImage clean = decodePicture(make("clean.jpg", t::jpegWithMarkers(0)), PictureUse::Viewer,
                                       q::kCellSide, kNoDeadline);
    QVERIFY(!clean.isNull());
    const std::string path = make("flooded.jpg", flooded);
    QCOMPARE(argb(decodePicture(path, PictureUse::Viewer, q::kCellSide, kNoDeadline)), argb(clean));
  }

  // The directory can only say 256; the entry's own header tells.
  void iconEntriesFromTheirOwnHeaders() {
    QByteArray two = t::icoFile({{16, Qt::red, false}, {300, Qt::blue, true}});
    const auto entries = q::readIconEntries(two);
    QCOMPARE(entries.size(), std::size_t{2});
    QCOMPARE(entries[0].size, QSize(16, 16));
    QVERIFY(!entries[0].png);
    QCOMPARE(entries[1].size, QSize(300, 300));
    QVERIFY(entries[1].png);
    const QImage viewer =
        decodePicture(make("two.ico", two), PictureUse::Viewer, q::kCellSide, kNoDeadline);
    QCOMPARE(viewer.size(), QSize(300, 300));
    QCOMPARE(q::readIconEntries(t::icoWithPng(t::pngOfSide(16383, 1)))[0].size,
             QSize(16383, 16383));
  }

  void gifCanvasGrowsToItsFirstFrame() {
    QCOMPARE(*q::readGifCanvas(t::gifClaiming(65535, 300)), QSize(65535, 300));
    QByteArray zero_screen = t::gifFile(12, 8, {Qt::red});
    zero_screen[6] = zero_screen[7] = zero_screen[8] = zero_screen[9] = 0;
    QCOMPARE(*q::readGifCanvas(zero_screen), QSize(12, 8));
  }

  // Small shares count too: with the budget held, even a few bytes wait.
  void everyShareWaitsForTheBudget() {
    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
      const DecodeShare whole(DecodeShare::totalBytes());
      held.set_value();
      release.get_future().wait();
    });
    held.get_future().wait();
    {
      const DecodeShare small(4096, std::chrono::steady_clock::now() + 50ms);
      QVERIFY(!small.granted());
    }
    auto later = std::async(std::launch::async, [] {
      const DecodeShare small(4096, std::chrono::steady_clock::now() + 10s);
      return small.granted();
    });
    release.set_value();
    holder.join();
    QVERIFY(later.get());
    QVERIFY(!DecodeShare(DecodeShare::totalBytes() + 1).granted());
    QCOMPARE(DecodeShare::freeBytes(), DecodeShare::totalBytes());
  }

  // A bitmap record names its picture's kind; its data is read as that kind
  // or not at all, and an embedded picture is held to the loader's bounds.
  void metafileBitmapReadOnlyAsNamed_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("drawn");
    const QImage blue = t::filled(64, 48, Qt::blue);
    const QByteArray jpeg = t::encoded(blue, "jpeg");
    const QByteArray png = t::encoded(blue, "png");
    // Depth 0 as the system writes these bitmaps; 24 as a BMP could say.
    for (const int depth : {0, 24}) {
      const QByteArray d = " (depth " + QByteArray::number(depth) + ")";
      auto wmf = [depth](int compression, const QByteArray& picture, QSize size) {
        return t::wmfWithPicture(compression, picture, size, 1, depth);
      };
      QTest::newRow("JPEG named JPEG" + d) << wmf(4, jpeg, blue.size()) << true;
      QTest::newRow("PNG named PNG" + d) << wmf(5, png, blue.size()) << true;
      QTest::newRow("SVG named JPEG" + d) << wmf(4, t::svgSquare(), QSize(64, 64)) << false;
      QTest::newRow("SVG named PNG" + d) << wmf(5, t::svgSquare(), QSize(64, 64)) << false;
      QTest::newRow("JPEG named PNG" + d) << wmf(5, jpeg, blue.size()) << false;
      QTest::newRow("PNG named JPEG" + d) << wmf(4, png, blue.size()) << false;
      QTest::newRow("BMP named PNG" + d) << wmf(5, t::encoded(blue, "bmp"), blue.size()) << false;
      QTest::newRow("progressive JPEG claiming 8,000 x 8,000" + d)
          << wmf(4, t::jpegClaiming(8000, 8000, true), QSize(64, 48)) << false;
      QTest::newRow("PNG of 16,383 x 16,383" + d)
          << wmf(5, t::pngOfSide(16383, 16), QSize(64, 48)) << false;
    }
  }
  void metafileBitmapReadOnlyAsNamed() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, drawn);
    const QImage shown =
        decodePicture(make("picture.wmf", bytes), PictureUse::Viewer, q::kCellSide, kNoDeadline);
    QCOMPARE(shown.size(), QSize(100, 100));
    QCOMPARE(middleOf(shown), drawn ? "blue" : "red");
    QCOMPARE(DecodeShare::freeBytes(), DecodeShare::totalBytes());
  }

  // A picture inside a metafile is charged to the budget by its own header
  // and stops at the player's deadline, like a picture file.
  void metafileBitmapChargedAndUnderTheDeadline() {
    const QByteArray png = t::pngOfSide(2000, 2000, '\xFF');  // 16 MB of white
    const std::string path = make("white.wmf", t::wmfWithPicture(5, png, QSize(2000, 2000), 1, 24));
    QCOMPARE(middleOf(decodePicture(path, PictureUse::Viewer, q::kCellSide, kNoDeadline)), "white");
    {
      // Room for the metafile's own picture, not for its bitmap's.
      const BudgetHeld held(4 << 20);
      QVERIFY(held.held());
      QCOMPARE(middleOf(decodePicture(path, PictureUse::Viewer, q::kCellSide, soon())), "red");
    }
    // A deadline that passes while the bitmap is being read: the player
    // stops drawing where it is, the bitmap is left out.
    const QByteArray big = t::pngOfSide(8000, 8000, '\xFF');
    const QByteArray slow = t::wmfWithPicture(5, big, QSize(8000, 8000), 1, 24);
    const auto start = std::chrono::steady_clock::now();
    const QImage cut = q::renderWmf(slow, QSize(100, 100), start + 20ms);
    QVERIFY(cut.isNull() || middleOf(cut) != "white");
  }

  // An anti-aliased wide outline costs with the square of each sloped
  // edge's length: a zig-zag down a 64-Mpixel frame took 1.4 s a record,
  // past any deadline, while the player charged it 40 ms.  Such outlines
  // are drawn without anti-aliasing; a circle's outline of the same pen
  // (many short edges) and the same zig-zag on a small frame keep theirs.
  void longSlopedOutlinesDrawnPlain_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("smooth");
    QTest::newRow("zig-zag of 8 points, 20-pixel pen, 8192 frame")
        << t::strokedZigzagWmf(8, 8192, 20) << 4000 << false;
    QTest::newRow("V of 3 points, 246-pixel pen, 8192 frame")
        << t::strokedZigzagWmf(3, 8192, 246) << 4000 << false;
    QTest::newRow("zig-zag of 8 points, 20-pixel pen, 512 frame")
        << t::strokedZigzagWmf(8, 512, 20) << 250 << true;
    t::WmfBuilder circle;
    circle.createPen(0, 20, Qt::blue).select(0).createBrush(1, Qt::red).select(1);
    circle.ellipse(1000, 1000, 7000, 7000);
    QTest::newRow("circle, 20-pixel pen, 8192 frame")
        << circle.placeable(0, 0, 8192, 8192, 96) << 2000 << true;
  }
  void longSlopedOutlinesDrawnPlain() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, row);
    QFETCH(bool, smooth);
    const QImage image = q::renderWmf(bytes);
    QVERIFY(!image.isNull());
    int drawn = 0;
    int partly = 0;
    for (int y = row; y < row + 4; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        drawn += qAlpha(line[x]) != 0 ? 1 : 0;
        partly += qAlpha(line[x]) != 0 && qAlpha(line[x]) != 255 ? 1 : 0;
      }
    }
    QVERIFY(drawn > 0);
    QCOMPARE(partly > 0, smooth);
  }

  // A top-down bitmap holds as much as the same picture stored bottom-up.
  void bitmapChargedByItsHeightEitherWay_data() {
    QTest::addColumn<bool>("top_down");
    QTest::newRow("bottom-up") << false;
    QTest::newRow("top-down") << true;
  }
  void bitmapChargedByItsHeightEitherWay() {
    QFETCH(bool, top_down);
    constexpr int kSide = 1000;
    const QByteArray pixels(qsizetype{kSide} * kSide * 3, '\x40');
    const std::string path =
        make("bitmap.bmp",
             t::bmpFile(t::infoHeader(kSide, top_down ? -kSide : kSide, 24, 0, 0), {}, pixels));
    QCOMPARE(decodePicture(path, PictureUse::Viewer, q::kCellSide, kNoDeadline).size(),
             QSize(kSide, kSide));
    const BudgetHeld held(std::int64_t{kSide} * kSide * 2);  // half the picture's need
    QVERIFY(held.held());
    QVERIFY(decodePicture(path, PictureUse::Viewer, q::kCellSide, soon()).isNull());
    QVERIFY(decodePicture(path, PictureUse::Cell, q::kCellSide, soon()).isNull());
  }

  // Turning a JPEG upright and converting it from its profile each take a
  // copy of the viewer's picture: charged before the decode.
  void jpegCopiesCharged_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("fits");
    QTest::newRow("upright") << 1 << true;
    QTest::newRow("mirrored") << 2 << false;
    QTest::newRow("turned a quarter") << 6 << false;
  }
  void jpegCopiesCharged() {
    QFETCH(int, orientation);
    QFETCH(bool, fits);
    constexpr int kSide = 1000;
    const QByteArray jpeg =
        t::withExifOrientation(t::encoded(t::noise(kSide, kSide), "jpeg"), orientation);
    const std::string path = make("turned.jpg", jpeg);
    const std::int64_t picture = std::int64_t{kSide} * kSide * 4;
    QVERIFY(!decodePicture(path, PictureUse::Viewer, q::kCellSide, kNoDeadline).isNull());
    const BudgetHeld held(jpeg.size() + picture + picture / 2);
    QVERIFY(held.held());
    QCOMPARE(!decodePicture(path, PictureUse::Viewer, q::kCellSide, soon()).isNull(), fits);
  }

  // A decode whose stop is asked ends as at its deadline.
  void stoppedDecodeLoadsNothing() {
    const std::string path = make("stopped.jpg", t::encoded(t::noise(400, 300), "jpeg"));
    std::stop_source stop;
    stop.request_stop();
    QVERIFY(decodePicture(path, PictureUse::Viewer, q::kCellSide, kNoDeadline, stop.get_token())
                .isNull());
    const std::string wmf = make("stopped.wmf", t::wmfFile(Qt::red));
    QVERIFY(
        decodePicture(wmf, PictureUse::Cell, q::kCellSide, kNoDeadline, stop.get_token()).isNull());
  }

  void passedDeadlineLoadsNothing() {
    const std::string path = make("photo.jpg", t::encoded(t::noise(400, 300), "jpeg"));
    const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    QVERIFY(decodePicture(path, PictureUse::Viewer, q::kCellSide, past).isNull());
    QVERIFY(!decodePicture(path, PictureUse::Viewer, q::kCellSide, kNoDeadline).isNull());
  }

  // A 24-megapixel photograph, baseline and progressive, passes every bound
  // of memory and size.  How long it takes against the cell's and the
  // viewer's time is the hostile-file benchmark's to measure: on a loaded
  // machine a wall-clock bound here would fail without a fault.
  void realPhotographIsNeverCut_data() {
    QTest::addColumn<bool>("progressive");
    QTest::newRow("baseline") << false;
    QTest::newRow("progressive") << true;
  }
  void realPhotographIsNeverCut() {
    QFETCH(bool, progressive);
    const std::string path =
        make("photo-24mp.jpg", t::encoded(t::photograph(6000, 4000), "jpeg", progressive));
    QCOMPARE(decodePicture(path, PictureUse::Viewer, q::kCellSide, kNoDeadline).size(),
             QSize(6000, 4000));
    QCOMPARE(decodePicture(path, PictureUse::Cell, q::kCellSide, kNoDeadline).size(),
             QSize(32, 32));
  }
};

QTEST_MAIN(HostileInputTest)
#include "hostile_input_test.moc"
