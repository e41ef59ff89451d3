// scan_bench: the real scan (MainWindow, QtWindowServices, PosixFileServices,
// offscreen) timed on generated trees against find(1), and the memory a
// million matches cost.  See bench/README.md.

#include <QApplication>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/bench_flags.h"
#include "bench/common/child_process.h"
#include "bench/common/machine_info.h"
#include "bench/common/process_usage.h"
#include "bench/common/scratch_folder.h"
#include "bench/common/wall_clock.h"
#include "bench/scan/find_peer.h"
#include "bench/scan/tree_maker.h"
#include "bench/scan/window_scan.h"

namespace rindova::bench {
namespace {

constexpr const char* kUsage =
    "usage: scan_bench [flags]\n"
    "  --files=N         visible files of the main tree (200000)\n"
    "  --folders=N       folders of the main tree (20000)\n"
    "  --fanout=N        subfolders per folder of the main tree (20)\n"
    "  --wide=N          subfolders of the one folder of the wide tree (2000)\n"
    "  --wide-files=N    files in each of those subfolders (4)\n"
    "  --runs=N          runs of every measure; the first is discarded as the\n"
    "                    cold run, the median of the others reported (2)\n"
    "  --million         also measure the peak memory of 1,000,000 matches\n"
    "                    (creates 1,000,000 files)\n"
    "  --million-files=N the files of that case (1000000), in --million-folders=N (1000)\n"
    "  --dir=PATH        where the scratch folder goes ($TMPDIR or /tmp)\n"
    "  --threads=N       threads that generate the trees (nproc)\n"
    "Every generated file is removed at the end.\n";

constexpr double kMiB = 1024.0 * 1024.0;

std::string grouped(double value) {
  auto n = std::llround(value);
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

struct Measure {
  double seconds = 0;
  std::int64_t matches = 0;
  int message_boxes = 0;
  double user_seconds = 0;  // of the last run
  double system_seconds = 0;
};

// Runs `once` `runs` times; the first run warms the caches and is dropped
// when there are more.
template <typename Once>
Measure warm(int runs, Once once) {
  std::vector<double> seconds;
  Measure last;
  for (int r = 0; r < runs; ++r) {
    last = once();
    seconds.push_back(last.seconds);
  }
  if (seconds.size() > 1) seconds.erase(seconds.begin());
  last.seconds = median(seconds);
  return last;
}

Measure timeFind(const std::string& root, int runs, const std::string& count_file) {
  // The first run also counts what find lists.
  bool first = true;
  std::int64_t listed = -1;
  Measure m = warm(runs, [&] {
    const ProcessRun run = runFind(root, first ? count_file : "/dev/null");
    if (run.exit_status != 0) {
      std::fprintf(stderr, "find failed (status %d)\n", run.exit_status);
      std::exit(1);
    }
    if (first) listed = countLines(count_file);
    first = false;
    return Measure{run.seconds, listed, 0, run.user_seconds, run.system_seconds};
  });
  return m;
}

Measure timeWalk(WindowScan& window, const std::string& folder_text, int runs) {
  return warm(runs, [&] {
    const ScanTiming t = window.scan(folder_text);
    return Measure{t.seconds, t.matches, t.message_boxes, t.user_seconds, t.system_seconds};
  });
}

bool printRow(const char* name, const Measure& m, std::int64_t files, std::int64_t expected,
              const Measure* peer, double target) {
  std::printf("  %-28s %8.3f %6.2f %6.2f %10s %9s", name, m.seconds, m.user_seconds,
              m.system_seconds, grouped(files / m.seconds).c_str(),
              grouped(double(m.matches)).c_str());
  bool met = true;
  if (peer) {
    const double ratio = m.seconds / peer->seconds;
    met = ratio <= target;
    std::printf("   %6.2f x   <= %.1f x  %s", ratio, target, met ? "met" : "MISSED");
  }
  if (m.matches != expected) {
    std::printf("   WRONG COUNT (expected %s)", grouped(double(expected)).c_str());
    met = false;
  }
  if (m.message_boxes) std::printf("   (%d message box(es) closed)", m.message_boxes);
  std::printf("\n");
  return met;
}

void printHeader() {
  std::printf("  %-28s %8s %6s %6s %10s %9s   %s\n", "", "wall s", "user", "system", "files/s",
              "matches", "walk/find   target");
}

// The memory case, in a process of its own so that the peak it reads is the
// scan's alone: starts the window, scans the tree with the listed walk and
// prints one line of figures.
int memoryChild(const std::string& tree, const std::string& app_folder) {
  static int qt_argc = 1;
  static char name[] = "scan_bench";
  static char* qt_argv[] = {name, nullptr};
  QApplication app(qt_argc, qt_argv);
  WindowScan window(app_folder);
  std::int64_t before = 0;
  const ScanTiming t = window.scan(tree + "/", [&] { before = residentBytes(); });
  const std::int64_t peak = peakResidentBytes();
  std::int64_t path_bytes = 0;
  const PathList& list = window.shared().FileList;
  for (std::size_t i = 1; i <= list.count(); ++i)
    path_bytes += static_cast<std::int64_t>(list.at(i).size());
  std::printf("memory before=%" PRId64 " peak=%" PRId64 " paths=%" PRId64
              " held=%zu matches=%" PRId64 " seconds=%.3f\n",
              before, peak, path_bytes, list.capacityBytes(), t.matches, t.seconds);
  std::printf("memory-done\n");
  std::fflush(stdout);
  return 0;
}

}  // namespace
}  // namespace rindova::bench

int main(int argc, char** argv) {
  using namespace rindova::bench;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Flags flags(argc, argv, kUsage);
  const std::string child_tree = flags.text("memory-child", "");
  const std::string child_app = flags.text("app", "");
  if (!child_tree.empty()) {
    flags.rejectUnknown();
    return memoryChild(child_tree, child_app);
  }

  TreeShape main_shape;
  main_shape.files = flags.integer("files", 200'000, 1);
  main_shape.folders = flags.integer("folders", 20'000, 0);
  main_shape.fanout = flags.integer("fanout", 20, 1);
  const std::int64_t wide = flags.integer("wide", 2000, 1);
  const std::int64_t wide_files = flags.integer("wide-files", 4, 1);
  const int runs = static_cast<int>(flags.integer("runs", 2, 1));
  const bool million = flags.given("million");
  const std::int64_t million_files = flags.integer("million-files", 1'000'000, 1);
  const std::int64_t million_folders = flags.integer("million-folders", 1000, 1);
  const std::string parent = flags.text("dir", defaultScratchParent());
  const int threads = static_cast<int>(flags.integer("threads", coreCount(), 1));
  flags.rejectUnknown();

  ScratchFolder scratch(parent, "rindova-scan");
  std::printf(
      "scan_bench: the real scan through the real window (QT_QPA_PLATFORM=offscreen) "
      "against find(1)\n");
  std::printf("command: %s\n", commandLine(argc, argv).c_str());
  std::printf("%s\n", describeMachine(scratch.path()).c_str());
  std::printf(
      "find command: find <tree> -path '*/.*' -prune -o -type f \\( -iname '*.bmp' -o "
      "-iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.gif' -o -iname '*.ico' -o -iname "
      "'*.wmf' \\) -print > /dev/null\n");
  if (runs > 1)
    std::printf(
        "Each figure: the median of the warm runs (%d runs of every walk and of find, "
        "the first, cold one dropped); wall clock.\n",
        runs);
  else
    std::printf("Each figure: a single run (cold caches possible); wall clock.\n");
  std::printf(
      "Files per second: the visible files of the tree over the wall time.  user, "
      "system: processor seconds of that run (the walk's: the whole process).\n\n");
  std::fflush(stdout);

  static int qt_argc = 1;
  static char qt_name[] = "scan_bench";
  static char* qt_argv[] = {qt_name, nullptr};
  QApplication app(qt_argc, qt_argv);
  WindowScan window(scratch.subfolder("app"));
  const std::string count_file = scratch.path() + "/find.out";
  bool all_met = true;

  {
    const std::string tree = scratch.subfolder("tree");
    const TreeCounts c = makeTree(tree, main_shape, threads);
    std::printf("tree: %s files (%s image names) in %s folders, fan-out %" PRId64
                ", %s hidden entries; generated in %.1f s\n",
                grouped(double(c.files)).c_str(), grouped(double(c.images)).c_str(),
                grouped(double(c.folders)).c_str(), main_shape.fanout,
                grouped(double(c.hidden_entries)).c_str(), c.seconds);
    std::fflush(stdout);
    const Measure find = timeFind(tree, runs, count_file);
    const Measure listed = timeWalk(window, tree + "/", runs);
    const Measure nested = timeWalk(window, tree, runs);
    printHeader();
    all_met &= printRow("find", find, c.files, c.images, nullptr, 0);
    all_met &= printRow("listed walk (\"<tree>/\")", listed, c.files, c.images, &find, 1.0);
    all_met &= printRow("nested walk (\"<tree>\")", nested, c.files, c.images, &find, 1.5);
    std::printf("\n");
    std::fflush(stdout);
    removeTree(tree);
  }

  {
    const std::string tree = scratch.subfolder("wide");
    TreeShape shape;
    shape.folders = wide;
    shape.fanout = wide;
    shape.files = wide * wide_files;
    shape.root_files = false;
    const TreeCounts c = makeTree(tree, shape, threads);
    std::printf("wide tree: one folder with %s subfolders, %" PRId64
                " files each (%s image names), %s hidden entries; generated in %.1f s\n",
                grouped(double(c.folders)).c_str(), wide_files, grouped(double(c.images)).c_str(),
                grouped(double(c.hidden_entries)).c_str(), c.seconds);
    std::fflush(stdout);
    const Measure find = timeFind(tree, runs, count_file);
    const Measure nested = timeWalk(window, tree, runs);
    const Measure listed = timeWalk(window, tree + "/", runs);
    printHeader();
    all_met &= printRow("find", find, c.files, c.images, nullptr, 0);
    all_met &= printRow("nested walk (\"<tree>\")", nested, c.files, c.images, &find, 3.0);
    printRow("listed walk (for reference)", listed, c.files, c.images, &find, 3.0);
    std::printf("\n");
    std::fflush(stdout);
    removeTree(tree);
  }

  if (million) {
    const std::string tree = scratch.subfolder("million");
    TreeShape shape;
    shape.files = million_files;
    shape.folders = million_folders;
    shape.fanout = million_folders;
    shape.short_image_names = true;
    shape.hidden_entries = false;
    shape.root_files = false;
    const TreeCounts c = makeTree(tree, shape, threads);
    std::printf("memory: %s image files with short names in %s folders; generated in %.1f s\n",
                grouped(double(c.files)).c_str(), grouped(double(c.folders)).c_str(), c.seconds);
    std::printf(
        "  the listed walk in a fresh process (window started, reload done); peak RSS "
        "(ru_maxrss) after the scan minus RSS before it\n");
    std::fflush(stdout);
    std::vector<std::string> lines;
    const ProcessRun run = runUntilLine(
        {selfExecutable(), "--memory-child=" + tree, "--app=" + scratch.subfolder("app-million")},
        "memory-done", &lines);
    long long before = 0, peak = 0, paths = 0, matches = 0;
    std::size_t held = 0;
    double seconds = 0;
    bool parsed = false;
    for (const auto& line : lines)
      parsed |=
          std::sscanf(line.c_str(),
                      "memory before=%lld peak=%lld paths=%lld held=%zu matches=%lld seconds=%lf",
                      &before, &peak, &paths, &held, &matches, &seconds) == 6;
    if (!parsed) {
      std::printf("  the memory child failed (status %d)\n", run.exit_status);
      all_met = false;
    } else {
      const double grown = double(peak - before);
      const double bound = 2.0 * double(paths) + 50 * kMiB;
      const bool met = grown <= bound && matches == c.images;
      all_met &= met;
      std::printf("  matches %s in %.2f s; RSS before %.1f MiB, peak %.1f MiB: grown by %.1f MiB\n",
                  grouped(double(matches)).c_str(), seconds, before / kMiB, peak / kMiB,
                  grown / kMiB);
      std::printf(
          "  paths held %.1f MiB (FileList buffers %.1f MiB); bound 2 x paths + 50 MiB = "
          "%.1f MiB: %s (%.2f of the bound)\n",
          paths / kMiB, held / kMiB, bound / kMiB, met ? "met" : "MISSED", grown / bound);
      if (matches != c.images)
        std::printf("  WRONG COUNT (expected %s)\n", grouped(double(c.images)).c_str());
    }
    std::printf("\n");
    removeTree(tree);
  }

  std::printf("%s\n", all_met ? "all targets met" : "SOME TARGETS MISSED");
  return 0;
}
