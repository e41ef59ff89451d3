// The window buffer a JPEG's reader takes its bytes from: the reader sees
// the whole file, window by window, and nothing past a deadline or a stop.

#include "pictures/deadline_window_buffer.h"

#include <QImageReader>
#include <QtTest>
#include <chrono>
#include <stop_token>

#include "tests/widgets/picture_files.h"

using rindova::qt::DeadlineWindowBuffer;
using rindova::qt::kNoDeadline;
namespace t = rindova::test;

namespace {

QImage readWhole(QIODevice& device, QSize scaled) {
  QImageReader reader(&device, "jpeg");
  if (scaled.isValid()) reader.setScaledSize(scaled);
  return reader.read().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class DeadlineWindowBufferTest : public QObject {
  Q_OBJECT

 private slots:
  // Whatever the window, the reader decodes what it decodes from the bytes
  // in one piece: it takes every window in place and widens it to the end.
  void decodesAsFromOnePiece_data() {
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<QSize>("scaled");
    for (const bool progressive : {false, true})
      for (const qint64 step : {qint64{100}, qint64{4096}, qint64{65536}, qint64{1} << 30})
        for (const QSize scaled : {QSize(), QSize(32, 32)})
          QTest::addRow("%s, windows of %lld bytes, %s", progressive ? "progressive" : "baseline",
                        static_cast<long long>(step), scaled.isValid() ? "cell" : "natural size")
              << progressive << step << scaled;
  }
  void decodesAsFromOnePiece() {
    QFETCH(bool, progressive);
    QFETCH(qint64, step);
    QFETCH(QSize, scaled);
    QByteArray bytes = t::encoded(t::noise(400, 300), "jpeg", progressive);
    QVERIFY(bytes.size() > 65536);
    QBuffer whole(&bytes);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QImage expected = readWhole(whole, scaled);
    QVERIFY(!expected.isNull());

    DeadlineWindowBuffer windows(bytes, step, kNoDeadline);
    QCOMPARE(readWhole(windows, scaled), expected);
    QVERIFY(!windows.expired());
    QCOMPARE(windows.data().size(), bytes.size());
  }

  // Once the stop is asked, the window widens no more: the reader is told
  // the data ended, and expired() says so.  A seek back widens nothing.
  void windowStaysOnceStopped() {
    const QByteArray bytes(10000, 'x');
    std::stop_source stop;
    DeadlineWindowBuffer windows(bytes, 4000, kNoDeadline, stop.get_token());
    QCOMPARE(windows.data().size(), 4000);
    QVERIFY(windows.seek(4000));
    QCOMPARE(windows.data().size(), 8000);
    QVERIFY(windows.seek(100));
    QCOMPARE(windows.data().size(), 8000);
    QVERIFY(!windows.expired());
    stop.request_stop();
    QVERIFY(windows.seek(8000));
    QCOMPARE(windows.data().size(), 8000);
    QVERIFY(windows.expired());
    QCOMPARE(windows.read(100).size(), 0);
  }

  // A buffer made once the time is up shows no byte, even of a file
  // smaller than one window.
  void madeLateShowsNothing_data() {
    QTest::addColumn<bool>("stop_asked");
    QTest::newRow("stop asked") << true;
    QTest::newRow("deadline passed") << false;
  }
  void madeLateShowsNothing() {
    QFETCH(bool, stop_asked);
    const QByteArray bytes = t::encoded(t::filled(40, 30, Qt::red), "jpeg");
    std::stop_source stop;
    if (stop_asked) stop.request_stop();
    const auto deadline =
        stop_asked ? kNoDeadline : std::chrono::steady_clock::now() - std::chrono::seconds(1);
    DeadlineWindowBuffer late(bytes, 65536, deadline, stop.get_token());
    QVERIFY(late.expired());
    QCOMPARE(late.data().size(), 0);
    QVERIFY(readWhole(late, QSize()).isNull());
  }

  // A deadline that passes between two windows of a real decode: the
  // decode ends at the window and the buffer tells it expired.
  void decodeEndsAtTheWindowOfItsDeadline() {
    const QByteArray bytes = t::encoded(t::noise(400, 300), "jpeg");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    DeadlineWindowBuffer windows(bytes, 4096, deadline);
    while (std::chrono::steady_clock::now() < deadline) QThread::msleep(10);
    readWhole(windows, QSize(32, 32));
    QVERIFY(windows.expired());
    QCOMPARE(windows.data().size(), 4096);
  }
};

QTEST_GUILESS_MAIN(DeadlineWindowBufferTest)
#include "deadline_window_buffer_test.moc"
