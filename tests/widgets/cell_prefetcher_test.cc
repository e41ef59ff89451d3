// The cell prefetcher's kept pictures, its decodes of the next page while
// the window is idle, and the decodes the page fill gives up on.  Whatever
// is kept, a cell gets what a fresh decode of the file gives now: a file
// changed in any way is decoded again.

#include "pictures/cell_prefetcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pictures/decode_budget.h"
#include "pictures/picture_loader.h"
#include "tests/widgets/picture_files.h"

using rindova::qt::CellPrefetcher;
using rindova::qt::Deadline;
using rindova::qt::decodePicture;
using rindova::qt::PictureUse;
namespace t = rindova::test;
using namespace std::chrono_literals;

namespace {

// Decodes for real and counts its calls by path; `instead` may give a
// call's picture in place of the decode (hold it, fail it).
struct CountingDecoder {
  using Instead = std::function<std::optional<QImage>(const std::string&, const std::stop_token&)>;
  std::mutex mutex;
  std::map<std::string, int> calls;
  Instead instead;

  CellPrefetcher::Decoder decoder() {
    return [this](const std::string& path, Deadline deadline, const std::stop_token& stop) {
      Instead other;
      {
        std::lock_guard lock(mutex);
        ++calls[path];
        other = instead;
      }
      if (other)
        if (auto image = other(path, stop)) return *image;
      return decodePicture(path, PictureUse::Cell, rindova::qt::kCellSide, deadline, stop);
    };
  }
  int count(const std::string& path) {
    std::lock_guard lock(mutex);
    return calls[path];
  }
};

// Holds the decodes of chosen paths until released or stopped.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, bool> started;
  std::map<std::string, bool> stopped;
  bool open = false;

  QImage hold(const std::string& path, const std::stop_token& stop) {
    std::unique_lock lock(mutex);
    started[path] = true;
    changed.notify_all();
    while (!open && !stop.stop_requested()) changed.wait_for(lock, 5ms);
    if (stop.stop_requested()) {
      stopped[path] = true;
      changed.notify_all();
      return {};
    }
    return t::filled(1, 1, Qt::green);
  }
  bool waitStarted(const std::string& path) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 5s, [&] { return started[path]; });
  }
  bool waitStopped(const std::string& path) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 5s, [&] { return stopped[path]; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

// A prefetcher of `threads` workers over a counting decoder that holds
// the decodes of the paths `held` picks at a gate.
struct Rig {
  Gate gate;
  CountingDecoder counting;
  CellPrefetcher prefetcher;

  explicit Rig(int threads, const std::function<bool(const std::string&)>& held = nullptr,
               std::size_t kept = CellPrefetcher::kKeptCells)
      : prefetcher(counting.decoder(), threads, kept) {
    if (held)
      counting.instead = [this, held](const std::string& p,
                                      const std::stop_token& stop) -> std::optional<QImage> {
        if (held(p)) return gate.hold(p, stop);
        return std::nullopt;
      };
  }
};

bool isSlow(const std::string& p) { return p == "slow"; }

QImage collect(CellPrefetcher& prefetcher, const std::string& path) {
  const auto ticket = prefetcher.claim(path);
  if (!ticket || !prefetcher.finished(ticket, 10s)) return {};
  return prefetcher.result(ticket);
}

bool readyAtOnce(CellPrefetcher& prefetcher, const std::string& path) {
  const auto ticket = prefetcher.claim(path);
  return ticket && prefetcher.finished(ticket, 0us);
}

bool sameImage(const QImage& a, const QImage& b) {
  return a.isNull() == b.isNull() && (a.isNull() || a.convertToFormat(QImage::Format_ARGB32) ==
                                                        b.convertToFormat(QImage::Format_ARGB32));
}

void setModified(const std::string& path, const timespec& when) {
  const timespec times[2] = {when, when};
  QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec modifiedOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mtim;
}

}  // namespace

class CellPrefetcherTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  std::string path(const char* name) { return dir_.filePath(name).toStdString(); }
  std::string bmp(const char* name, const QColor& colour) {
    std::string p = path(name);
    writeWhole(p, t::encoded(t::filled(40, 30, colour), "bmp"));
    return p;
  }
  static void writeWhole(const std::string& p, const QByteArray& bytes) {
    QFile file(QString::fromStdString(p));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
  }

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  void keptPicturesComeBackWithoutADecode() {
    Rig rig(2);
    auto& [gate, counting, prefetcher] = rig;
    const std::string a = bmp("kept-a.bmp", Qt::red);
    const std::string b = bmp("kept-b.bmp", Qt::blue);
    prefetcher.prefetch({a, b});
    QVERIFY(sameImage(collect(prefetcher, a), decodePicture(a, PictureUse::Cell)));
    QVERIFY(sameImage(collect(prefetcher, b), decodePicture(b, PictureUse::Cell)));
    prefetcher.prefetch({b, a, a});  // the page again, a path in two cells
    for (const auto& p : {b, a, a}) {
      const auto ticket = prefetcher.claim(p);
      QVERIFY(ticket && prefetcher.finished(ticket, 0us));
      QVERIFY(sameImage(prefetcher.result(ticket), decodePicture(p, PictureUse::Cell)));
    }
    QCOMPARE(counting.count(a), 1);
    QCOMPARE(counting.count(b), 1);
  }

  // Every way a file can change under the same path makes it decode again,
  // and the cell then shows the file as it is now.
  void changedFileIsDecodedAgain_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("rewritten in place, same length") << "rewrite";
    QTest::newRow("rewritten in place, old modification time put back") << "rewrite-keep-time";
    QTest::newRow("replaced by a rename over it") << "rename";
    QTest::newRow("modification time changed only") << "touch";
    QTest::newRow("grown at its end") << "append";
    QTest::newRow("removed") << "remove";
  }
  void changedFileIsDecodedAgain() {
    QFETCH(QString, change);
    Rig rig(2);
    auto& [gate, counting, prefetcher] = rig;
    const std::string p = bmp(("changed-" + change.toStdString() + ".bmp").c_str(), Qt::red);
    prefetcher.prefetch({p});
    QCOMPARE(collect(prefetcher, p).pixelColor(5, 5), QColor(Qt::red));
    const QByteArray green = t::encoded(t::filled(40, 30, Qt::green), "bmp");
    const timespec before = modifiedOf(p);
    if (change == "rewrite") {
      writeWhole(p, green);
    } else if (change == "rewrite-keep-time") {
      writeWhole(p, green);
      setModified(p, before);
    } else if (change == "rename") {
      const std::string other = p + ".new";
      writeWhole(other, green);
      QCOMPARE(::rename(other.c_str(), p.c_str()), 0);
    } else if (change == "touch") {
      timespec later = before;
      later.tv_nsec = (later.tv_nsec + 1) % 1000000000;
      setModified(p, later);
    } else if (change == "append") {
      QFile file(QString::fromStdString(p));
      QVERIFY(file.open(QIODevice::Append));
      file.write("trailing bytes");
    } else {
      QCOMPARE(::unlink(p.c_str()), 0);
    }
    prefetcher.prefetch({p});
    QVERIFY(sameImage(collect(prefetcher, p), decodePicture(p, PictureUse::Cell)));
    QCOMPARE(counting.count(p), 2);
  }

  // A decode that failed (the budget, the deadline) is tried again; so is
  // one whose file changed while it ran.
  void onlyWholeDecodesOfAnUnchangedFileAreKept() {
    Rig rig(1);
    auto& [gate, counting, prefetcher] = rig;
    const std::string failed = bmp("failed-once.bmp", Qt::red);
    const std::string moving = bmp("changed-while-decoded.bmp", Qt::red);
    bool failed_yet = false;
    counting.instead = [&](const std::string& p, const std::stop_token&) -> std::optional<QImage> {
      if (p == failed && !failed_yet) {
        failed_yet = true;
        return QImage();  // as a decode refused by the budget
      }
      if (p == moving) {
        QImage decoded = decodePicture(p, PictureUse::Cell);
        writeWhole(p, t::encoded(t::filled(40, 30, Qt::blue), "bmp"));
        return decoded;
      }
      return std::nullopt;
    };
    prefetcher.prefetch({failed, moving});
    (void)collect(prefetcher, failed);
    QCOMPARE(collect(prefetcher, moving).pixelColor(5, 5), QColor(Qt::red));
    counting.instead = nullptr;
    prefetcher.prefetch({failed, moving});
    QCOMPARE(collect(prefetcher, failed).pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(collect(prefetcher, moving).pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(counting.count(failed), 2);
    QCOMPARE(counting.count(moving), 2);
  }

  void theLeastRecentlyUsedGoesFirst() {
    Rig rig(1, nullptr, 2);
    auto& [gate, counting, prefetcher] = rig;
    const std::string a = bmp("lru-a.bmp", Qt::red);
    const std::string b = bmp("lru-b.bmp", Qt::green);
    const std::string c = bmp("lru-c.bmp", Qt::blue);
    for (const auto& p : {a, b, a, c}) {  // a used again before c comes: b goes
      prefetcher.prefetch({p});
      QVERIFY(!collect(prefetcher, p).isNull());
    }
    QCOMPARE(prefetcher.keptCount(), std::size_t{2});
    prefetcher.prefetch({a, b, c});
    QVERIFY(readyAtOnce(prefetcher, a));
    QVERIFY(!collect(prefetcher, b).isNull());
    QVERIFY(!collect(prefetcher, c).isNull());
    QCOMPARE(counting.count(a), 1);
    QCOMPARE(counting.count(b), 2);
    QCOMPARE(counting.count(c), 1);
  }

  void nextPageIsDecodedWhileIdleAndKept() {
    Rig rig(2);
    auto& [gate, counting, prefetcher] = rig;
    const std::string a = bmp("idle-a.bmp", Qt::red);
    const std::string b = bmp("idle-b.bmp", Qt::blue);
    prefetcher.prefetchIdle({a, b});
    QVERIFY(prefetcher.idleDone(10s));
    prefetcher.prefetch({a, b});
    QVERIFY(readyAtOnce(prefetcher, a));
    QVERIFY(readyAtOnce(prefetcher, b));
    QCOMPARE(counting.count(a), 1);
    QCOMPARE(counting.count(b), 1);
  }

  // A click (cancelIdle) or a page shown stops the next page's decodes: the
  // one running is asked to stop, the ones waiting never run.
  void nextPageStopsAtAClickOrAPage_data() {
    QTest::addColumn<bool>("by_click");
    QTest::newRow("a click") << true;
    QTest::newRow("a page shown") << false;
  }
  void nextPageStopsAtAClickOrAPage() {
    QFETCH(bool, by_click);
    Rig rig(1, isSlow);
    auto& [gate, counting, prefetcher] = rig;
    const std::string waiting = bmp("idle-waiting.bmp", Qt::red);
    prefetcher.prefetchIdle({"slow", waiting});
    QVERIFY(gate.waitStarted("slow"));
    if (by_click)
      prefetcher.cancelIdle();
    else
      prefetcher.prefetch({});
    QVERIFY(gate.waitStopped("slow"));
    QVERIFY(prefetcher.idleDone(5s));
    QTest::qWait(50);
    QCOMPARE(counting.count(waiting), 0);
  }

  // The fill gives a decode up: it goes on, on a thread of its own (the
  // one worker still decodes the next cell), and its picture comes later.
  void givenUpDecodeGoesOnBesideTheFill() {
    Rig rig(1, isSlow);
    auto& [gate, counting, prefetcher] = rig;
    const std::string next = bmp("after-slow.bmp", Qt::red);
    prefetcher.prefetch({"slow", next});
    const auto slow = prefetcher.claim("slow");
    QVERIFY(gate.waitStarted("slow"));
    QVERIFY(prefetcher.started(slow));
    QVERIFY(prefetcher.giveUp(slow));
    QCOMPARE(prefetcher.lateCount(), 1);
    QCOMPARE(collect(prefetcher, next).pixelColor(5, 5), QColor(Qt::red));
    QVERIFY(!prefetcher.finished(slow, 0us));
    gate.release();
    QVERIFY(prefetcher.finished(slow, 5s));
    QCOMPARE(prefetcher.result(slow).pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(prefetcher.lateCount(), 0);
  }

  // Only so many late decodes go on; each is stopped when its cell is
  // emptied or another page is named.
  void lateDecodesAreBoundedAndStopWithTheirPage() {
    constexpr int kLate = CellPrefetcher::kMostLateDecodes;
    Rig rig(kLate + 1, [](const std::string&) { return true; });
    auto& [gate, counting, prefetcher] = rig;
    std::vector<std::string> paths;
    for (int i = 0; i <= kLate; ++i) paths.push_back("late" + std::to_string(i));
    prefetcher.prefetch(paths);
    std::vector<CellPrefetcher::Ticket> tickets;
    for (const auto& p : paths) {
      tickets.push_back(prefetcher.claim(p));
      QVERIFY(gate.waitStarted(p));
    }
    for (int i = 0; i < kLate; ++i) QVERIFY(prefetcher.giveUp(tickets[i]));
    QVERIFY(!prefetcher.giveUp(tickets[kLate]));  // one too many: stopped
    QVERIFY(gate.waitStopped(paths[kLate]));
    prefetcher.cancel(tickets[0]);  // its cell emptied
    QVERIFY(gate.waitStopped(paths[0]));
    prefetcher.prefetch({});  // another page
    for (int i = 1; i < kLate; ++i) QVERIFY(gate.waitStopped(paths[i]));
    for (const auto& ticket : tickets) QVERIFY(prefetcher.result(ticket).isNull());
  }

  // A decode that gives way (late, or of the next page) and holds most of
  // the decode budget is asked to stop when a decode waited for needs the
  // budget (the viewer's, a later cell of the page), which is then granted;
  // a cell still waited for keeps its share.
  void decodesGivingWayReturnTheBudget_data() {
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("needer");
    QTest::addColumn<bool>("granted");
    QTest::newRow("late cell, for the viewer") << "late"
                                               << "viewer" << true;
    QTest::newRow("late cell, for a later cell of its page") << "late"
                                                             << "cell" << true;
    QTest::newRow("next page's cell, for the viewer") << "idle"
                                                      << "viewer" << true;
    QTest::newRow("cell still waited for, for the viewer") << "waited"
                                                           << "viewer" << false;
  }
  void decodesGivingWayReturnTheBudget() {
    QFETCH(QString, holder);
    QFETCH(QString, needer);
    QFETCH(bool, granted);
    const std::int64_t most = rindova::qt::DecodeShare::totalBytes() * 3 / 4;
    // One worker: the later cell starts once the late decode leaves it.
    Rig rig(1);
    auto& [gate, counting, prefetcher] = rig;
    counting.instead = [&rig, most](const std::string& p,
                                    const std::stop_token& stop) -> std::optional<QImage> {
      if (p == "holder") {
        const rindova::qt::DecodeShare share(most, rindova::qt::kNoDeadline, stop);
        if (!share.granted()) return QImage();
        return rig.gate.hold(p, stop);
      }
      const rindova::qt::DecodeShare share(most, std::chrono::steady_clock::now() + 5s, stop);
      return share.granted() ? t::filled(1, 1, Qt::blue) : QImage();
    };
    CellPrefetcher::Ticket held;
    if (holder == "idle") {
      prefetcher.prefetchIdle({"holder"});
    } else {
      prefetcher.prefetch(needer == "cell" ? std::vector<std::string>{"holder", "needer"}
                                           : std::vector<std::string>{"holder"});
      held = prefetcher.claim("holder");
    }
    QVERIFY(gate.waitStarted("holder"));
    if (holder == "late") QVERIFY(prefetcher.giveUp(held));
    bool got = false;
    if (needer == "viewer") {
      // A thread of its own, as the viewer decodes.
      const auto wait = holder == "waited" ? 300ms : 5s;
      std::thread viewer([&] {
        const rindova::qt::DecodeShare share(most, std::chrono::steady_clock::now() + wait);
        got = share.granted();
      });
      viewer.join();
    } else {
      got = collect(prefetcher, "needer").pixelColor(0, 0) == QColor(Qt::blue);
    }
    QCOMPARE(got, granted);
    if (granted) QVERIFY(gate.waitStopped("holder"));
    gate.release();
  }
};

QTEST_MAIN(CellPrefetcherTest)
#include "cell_prefetcher_test.moc"
