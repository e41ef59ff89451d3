// When a yield runs the event loop: never before the slice has passed since
// the loop last ran, and after it at most a coarse clock tick and one yield
// late, or kYieldsPerLook yields late, whichever comes first; at any pace of
// yields.  The clocks are the test's own.

#include "window_backend/event_slice.h"

#include <QTest>
#include <algorithm>
#include <chrono>

using namespace std::chrono;

namespace {

constexpr microseconds kSlice{4000};
constexpr microseconds kTick{4000};

// The test's time, read by both clocks; the coarse one in whole ticks.
microseconds now_{0};

struct TestClocks {
  static steady_clock::time_point precise() { return steady_clock::time_point(now_); }
  static std::int64_t coarse() { return now_ / kTick; }
};

using Slice = rindova::qt::BasicEventSlice<TestClocks>;

}  // namespace

class EventSliceTest : public QObject {
  Q_OBJECT

 private slots:
  void loopRunsAfterTheSliceAtMostATickOrAFewYieldsLate_data();
  void loopRunsAfterTheSliceAtMostATickOrAFewYieldsLate();
  void firstYieldRunsTheLoop();
};

void EventSliceTest::loopRunsAfterTheSliceAtMostATickOrAFewYieldsLate_data() {
  QTest::addColumn<int>("gap_us");    // between two yields
  QTest::addColumn<int>("start_us");  // where the last run lies within a tick
  QTest::newRow("entries of a page cache, 1 µs apart") << 1 << 0;
  QTest::newRow("entries of a page cache, mid-tick") << 1 << 2000;
  QTest::newRow("entries of a page cache, late in a tick") << 1 << 3999;
  QTest::newRow("a yield every 0.3 ms") << 300 << 2500;
  QTest::newRow("slow folder reads, 2 ms apart") << 2000 << 100;
  QTest::newRow("slower than the slice, 5 ms apart") << 5000 << 1234;
  QTest::newRow("slower than a tick, 9 ms apart") << 9000 << 3000;
}

void EventSliceTest::loopRunsAfterTheSliceAtMostATickOrAFewYieldsLate() {
  QFETCH(int, gap_us);
  QFETCH(int, start_us);
  const microseconds gap(gap_us);
  const microseconds latest_late =
      std::max(gap, std::min(gap * Slice::kYieldsPerLook, kTick + gap));
  now_ = microseconds(40'000 + start_us);
  Slice slice(kSlice);
  slice.restart();
  // Several runs in a row, each started where the last one ran.
  for (int run = 0; run < 5; ++run) {
    const microseconds started = now_;
    for (;;) {
      now_ += gap;
      if (slice.due()) break;
      QVERIFY2(now_ - started < kSlice + latest_late, "the loop was not run in time");
    }
    QVERIFY2(now_ - started >= kSlice, "the loop ran before the slice had passed");
    slice.restart();
  }
}

void EventSliceTest::firstYieldRunsTheLoop() {
  now_ = microseconds(123'456'789);
  Slice slice(kSlice);
  QVERIFY(slice.due());
}

QTEST_MAIN(EventSliceTest)
#include "event_slice_test.moc"
