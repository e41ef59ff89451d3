// The decode budget sized from the memory the process may use: the table
// of readings to budgets, and the readings taken from a made-up /proc and
// /sys/fs/cgroup (cgroup v2 nested limits, cgroup v1's memory controller,
// files that say "max" or are missing).

#include "pictures/memory_allowance.h"

#include <QtTest>
#include <cstdint>
#include <optional>
#include <string>

#include "pictures/picture_limits.h"

namespace q = rindova::qt;

namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
constexpr std::int64_t kGiB = std::int64_t{1} << 30;

using Reading = std::optional<std::int64_t>;

}  // namespace

// QVariant carries each table cell from addColumn to QFETCH, so the optional must be a known
// metatype; the macro has to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(Reading)

class MemoryAllowanceTest : public QObject {
  Q_OBJECT

 private:
  // Shared by the slots, which Qt Test runs in declaration order, so files written by one test are
  // still there for the next.
  QTemporaryDir root_;

  // The path starts with a slash and is appended to the root; Truncate lets a later test replace a
  // file left by an earlier one.
  void write(const QString& path, const QByteArray& text) {
    const QString full = root_.path() + path;
    QVERIFY(QDir().mkpath(QFileInfo(full).path()));
    QFile file(full);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }

 private slots:
  void budgetFromReadings_data() {
    QTest::addColumn<Reading>("cgroup");
    QTest::addColumn<Reading>("available");
    QTest::addColumn<Reading>("address_space");
    QTest::addColumn<qint64>("budget");
    const Reading none;
    QTest::newRow("no limit anywhere") << none << none << none << qint64{q::kMaxDecodeBudgetBytes};
    QTest::newRow("a large machine: the most")
        << none << Reading(64 * kGiB) << none << qint64{q::kMaxDecodeBudgetBytes};
    // The smallest reading counts: min(512 MiB, 60 GiB) / 4 = 128 MiB.
    QTest::newRow("512 MiB cgroup: a quarter")
        << Reading(512 * kMiB) << Reading(60 * kGiB) << none << qint64{128 * kMiB};
    QTest::newRow("little available memory rules")
        << Reading(8 * kGiB) << Reading(1 * kGiB) << none << qint64{256 * kMiB};
    QTest::newRow("address-space limit rules")
        << none << Reading(60 * kGiB) << Reading(2 * kGiB) << qint64{512 * kMiB};
    // A quarter would be 16 MiB, so the lower bound applies instead.
    QTest::newRow("a tiny cgroup: the least")
        << Reading(64 * kMiB) << none << none << qint64{q::kLeastDecodeBudgetBytes};
  }
  void budgetFromReadings() {
    QFETCH(Reading, cgroup);
    QFETCH(Reading, available);
    QFETCH(Reading, address_space);
    QFETCH(qint64, budget);
    QCOMPARE(q::decodeBudgetFor({cgroup, available, address_space}), budget);
  }

  // The process's own cgroup and every one above it; "max" is no limit.
  void cgroupV2Limits() {
    // An invalid QTemporaryDir has an empty path, which would turn the names below into the real
    // /proc and /sys.
    QVERIFY(root_.isValid());
    write("/proc/self/cgroup", "0::/user.slice/session-1.scope\n");
    // 8388608 kB is 8 GiB; MemTotal differs, so the check below tells which line was read.
    write("/proc/meminfo", "MemTotal:       16000000 kB\nMemAvailable:    8388608 kB\n");
    write("/sys/fs/cgroup/user.slice/session-1.scope/memory.max", "max\n");
    write("/sys/fs/cgroup/user.slice/session-1.scope/memory.high", "805306368\n");
    // The parent's 512 MiB is below the child's memory.high of 768 MiB, so the tighter limit comes
    // from the outer group.
    write("/sys/fs/cgroup/user.slice/memory.max", "536870912\n");
    write("/sys/fs/cgroup/user.slice/memory.high", "max\n");
    const q::MemoryReadings readings = q::readMemoryReadings(root_.path().toStdString());
    QCOMPARE(readings.cgroup_limit, Reading(512 * kMiB));
    QCOMPARE(readings.available, Reading(8 * kGiB));
  }

  void cgroupV1MemoryController() {
    QVERIFY(root_.isValid());
    write("/proc/self/cgroup", "5:cpu,cpuacct:/\n4:memory:/limited\n0::/\n");
    write("/sys/fs/cgroup/memory/limited/memory.limit_in_bytes", "268435456\n");
    // 2^63 - 4096, which cgroup v1 reports when no limit is set; the 256 MiB of the inner group
    // must win.
    write("/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n");
    QCOMPARE(q::readMemoryReadings(root_.path().toStdString()).cgroup_limit, Reading(256 * kMiB));
  }

  void noCgroupFiles() {
    // A directory of its own, since root_ still holds the files of the tests above.
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    const q::MemoryReadings readings = q::readMemoryReadings(empty.path().toStdString());
    QCOMPARE(readings.cgroup_limit, Reading());
    QCOMPARE(readings.available, Reading());
  }
};

QTEST_MAIN(MemoryAllowanceTest)
#include "memory_allowance_test.moc"
