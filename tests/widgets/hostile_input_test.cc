// Hostile pictures against the loader's bounds: files that claim huge
// pictures are refused before anything is allocated for them, headers are
// read for what the decoder really holds, marker floods are handed on
// without the flood, the shared budget counts every share, and a real
// photograph or a real-world metafile passes every bound whole.

#include <QtTest>
#include <chrono>
#include <future>
#include <string>
#include <thread>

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

QImage argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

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
    using namespace std::chrono_literals;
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

  void passedDeadlineLoadsNothing() {
    const std::string path = make("photo.jpg", t::encoded(t::noise(400, 300), "jpeg"));
    const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    QVERIFY(decodePicture(path, PictureUse::Viewer, q::kCellSide, past).isNull());
    QVERIFY(!decodePicture(path, PictureUse::Viewer, q::kCellSide, kNoDeadline).isNull());
  }

  // A 24-megapixel photograph, baseline and progressive, passes every bound
  // with the times a cell and the viewer allow.
  void realPhotographIsNeverCut_data() {
    QTest::addColumn<bool>("progressive");
    QTest::newRow("baseline") << false;
    QTest::newRow("progressive") << true;
  }
  void realPhotographIsNeverCut() {
    QFETCH(bool, progressive);
    const std::string path =
        make("photo-24mp.jpg", t::encoded(t::photograph(6000, 4000), "jpeg", progressive));
    QCOMPARE(decodePicture(path, PictureUse::Viewer).size(), QSize(6000, 4000));
    QCOMPARE(decodePicture(path, PictureUse::Cell).size(), QSize(32, 32));
  }
};

QTEST_MAIN(HostileInputTest)
#include "hostile_input_test.moc"
