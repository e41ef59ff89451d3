// scan_bench: first scans of the real program (MainWindow, QtWindowServices,
// PosixFileServices, offscreen), each in a fresh child process, against
// lean and bare single-thread walkers, fd and find run on the same trees:
// warm, on a file system remounted before every command (cold), the same
// with every read delayed (slow), and on one folder of many subfolders; and
// the memory a million matches cost.  See bench/README.md.

#include <QApplication>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/bench_flags.h"
#include "bench/common/child_process.h"
#include "bench/common/machine_info.h"
#include "bench/common/process_usage.h"
#include "bench/common/scratch_folder.h"
#include "bench/common/wall_clock.h"
#include "bench/scan/cold_file_system.h"
#include "bench/scan/peers.h"
#include "bench/scan/slow_storage.h"
#include "bench/scan/stretch_probe.h"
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
    "  --runs=N          runs of every warm measure; the median is reported (5)\n"
    "  --cold-runs=N     runs of every cold measure (3); 0 leaves the cold case out\n"
    "  --slow-runs=N     runs of every slow-storage measure (3); 0 leaves it out\n"
    "  --slow-delay=US   the delay of every read of the slow storage, in µs (2000)\n"
    "  --cases=LIST      the cases to run, of warm,cold,slow,wide (all four)\n"
    "  --million         also measure the peak memory of 1,000,000 matches\n"
    "                    (creates 1,000,000 files)\n"
    "  --million-files=N the files of that case (1000000), in --million-folders=N (1000)\n"
    "  --dir=PATH        where the scratch folder goes ($TMPDIR or /tmp)\n"
    "  --threads=N       threads that generate the trees (nproc)\n"
    "Every generated file is removed at the end.\n";

constexpr double kMiB = 1024.0 * 1024.0;
// One frame at 60 Hz, about 16.7 ms: the longest time a walk may keep the event loop waiting
// before printCase calls it missed.
constexpr double kFrame = 1.0 / 60;

std::string grouped(double value) {
  const long long n = std::llround(value);
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three: 20000 has three
    // left at i = 2 and becomes 20,000. The test of i keeps a comma from leading 200000.
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The one-minute load average of the machine.
double loadAverage() {
  std::ifstream in("/proc/loadavg");
  // Stays 0 where /proc/loadavg can't be read, so a missing figure shows as no load.
  double load = 0;
  in >> load;
  return load;
}

// The runs of one measure.
struct Measure {
  std::string name;
  // Run r sits at index r here and in loads. printPairs relies on that to match a scan with the
  // peer run of the same round.
  std::vector<double> seconds;
  std::vector<double> loads;  // the load average as each run ended
  std::int64_t matches = 0;   // of the last run
  // Sticky: add only ever sets it, so one bad run marks the whole measure.
  bool failed = false;        // a run did not end well
  // The scan's longest stretches without the event loop, of all runs: the
  // whole click, and those that began and ended while the walk ran.
  double longest = 0;
  // Compared with kFrame in printCase, while longest is only reported.
  double longest_in_walk = 0;
  // Called once per run, also for a failed one, so that the vectors of all measures grow in step.
  // The load is read here, after the command has ended.
  void add(bool ok, double run_seconds, std::int64_t run_matches) {
    seconds.push_back(run_seconds);
    loads.push_back(loadAverage());
    failed |= !ok;
    matches = run_matches;
  }
  double wall() const { return median(seconds); }
};

// One scan as the user's first: a fresh process starts the window (the
// start-up reload done), then the Scan_Start click is timed; a second click
// in the same process follows, which finds the listings kept by the first.
struct ScanRuns {
  Measure first;
  Measure second;
};

// Runs body in a child process's application (a scan or the memory case).
template <typename Body>
int inApplication(Body body) {
  // QApplication keeps referring to argc and argv for as long as it lives, so both are static. The
  // benchmark's own flags are not passed to Qt.
  static int qt_argc = 1;
  static char name[] = "scan_bench";
  static char* qt_argv[] = {name, nullptr};
  const QApplication app(qt_argc, qt_argv);
  return body();
}

// Runs in the child that runScan starts. One window does both scans, so the second finds what the
// first left behind. The probe is armed from the callback given to scan and disarmed before its
// figures are printed, and each scan gives one line that runScan parses by the same format.
int scanChild(const std::string& folder_text, const std::string& app_folder) {
  WindowScan window(app_folder);
  StretchProbe probe([&] { return !window.pathShown().empty(); });
  for (const char* which : {"first", "second"}) {
    const ScanTiming t = window.scan(folder_text, [&] { probe.arm(); });
    probe.disarm();
    std::printf("%s seconds=%.6f matches=%" PRId64
                " longest=%.6f walking=%.6f boxes=%d user=%.6f system=%.6f\n",
                which, t.seconds, t.matches, probe.longest(), probe.longestInWalk(),
                t.message_boxes, t.user_seconds, t.system_seconds);
  }
  // The parent reads up to this line, so it comes after both results. Output to a pipe is held in
  // a buffer, hence the flush.
  std::printf("scan-done\n");
  std::fflush(stdout);
  return 0;
}

// Starts this same executable again with --scan-child and sorts the printed lines into the two
// measures. Each call gives both of them an entry, whether or not the child got that far.
void runScan(ScanRuns& runs, const std::string& folder_text, const std::string& app_folder) {
  std::vector<std::string> lines;
  const ProcessRun run =
      runUntilLine({selfExecutable(), "--scan-child=" + folder_text, "--app=" + app_folder},
                   "scan-done", &lines);
  bool seen[2] = {false, false};
  for (const std::string& line : lines) {
    // Room for the 15 characters that %15s allows and the closing null.
    char which[16];
    double seconds = 0, longest = 0, walking = 0;
    long long matches = 0;
    int boxes = 0;
    // All six fields have to match, which passes over "scan-done" and other output. The user and
    // system times at the end of the line are not read.
    if (std::sscanf(line.c_str(), "%15s seconds=%lf matches=%lld longest=%lf walking=%lf boxes=%d",
                    which, &seconds, &matches, &longest, &walking, &boxes) != 6)
      continue;
    const bool first = std::string(which) == "first";
    Measure& m = first ? runs.first : runs.second;
    // A message box counts as a failure even when the scan returned. The exit status belongs to
    // the process, so a bad one fails both scans.
    m.add(run.exit_status == 0 && boxes == 0, seconds, matches);
    m.longest = std::max(m.longest, longest);
    m.longest_in_walk = std::max(m.longest_in_walk, walking);
    seen[first ? 0 : 1] = true;
  }
  // A child that ended early still adds a failed entry, so later rounds stay at the same index as
  // those of the peers.
  if (!seen[0]) runs.first.add(false, 0, 0);
  if (!seen[1]) runs.second.add(false, 0, 0);
}

// The peers of `wanted` this machine has.
std::vector<Peer> availablePeers(const std::vector<Peer>& wanted) {
  std::vector<Peer> peers;
  for (Peer peer : wanted) {
    if (peerAvailable(peer)) peers.push_back(peer);
  }
  return peers;
}

// A vector copy of kAllPeers, since runCase takes a list that a case may shorten.
const std::vector<Peer> kEveryPeer(std::begin(kAllPeers), std::end(kAllPeers));

// The results of one tree. peers holds only the installed ones, and peer_runs[p] belongs to
// peers[p].
struct Case {
  std::vector<Peer> peers;
  std::vector<Measure> peer_runs;  // in the order of peers
  ScanRuns listed;
  ScanRuns nested;
};

// Runs every peer and both walks `runs` times, interleaved; before_each and
// after_each bracket every single command (the cold case remounts there).
template <typename Before, typename After>
Case runCase(const std::vector<Peer>& peers, const std::string& tree, const std::string& scratch,
             int runs, Before before_each, After after_each) {
  Case c;
  // Peers that are not installed drop out here, so the loops and tables below need no check of
  // their own; only a target against one is still looked up, by peerRun.
  c.peers = availablePeers(peers);
  for (Peer peer : c.peers) {
    Measure m;
    m.name = peerName(peer);
    c.peer_runs.push_back(m);
  }
  c.listed.first.name = "listed walk, first scan";
  c.nested.first.name = "nested walk, first scan";
  c.listed.second.name = "listed walk, second scan";
  c.nested.second.name = "nested walk, second scan";
  // One file serves all peers in turn: runPeer has read it before the next command starts.
  const std::string out = scratch + "/peer.out";
  // The folder handed to every scan child as --app; main creates it before the first case.
  const std::string app = scratch + "/app";
  // A round runs each peer once and then the two scans, so a change in the machine's load touches
  // all of them alike. With 6 peers and 5 runs that makes 40 bracketed commands.
  for (int r = 0; r < runs; ++r) {
    for (std::size_t p = 0; p < c.peers.size(); ++p) {
      before_each();
      const PeerTiming t = runPeer(c.peers[p], tree, out);
      after_each();
      c.peer_runs[p].add(t.ok, t.seconds, t.matches);
    }
    before_each();
    // The slash at the end is the whole difference between the two walks: the listed one gets the
    // folder with it, the nested one without.
    runScan(c.listed, tree + "/", app);
    after_each();
    before_each();
    runScan(c.nested, tree, app);
    after_each();
  }
  return c;
}

// Null when the peer was not wanted in this case or is not installed. The pointer leads into c and
// is good only while c lives.
const Measure* peerRun(const Case& c, Peer peer) {
  for (std::size_t p = 0; p < c.peers.size(); ++p)
    if (c.peers[p] == peer) return &c.peer_runs[p];
  return nullptr;
}

void printHeader(const Case& c) {
  std::printf("  %-26s %8s %10s %9s", "", "wall s", "files/s", "matches");
  // Cut to 12 characters, the width of the ratio cells printRow prints below ("%10.2f x"): "x fd
  // (default threads)" shows as "x fd (defaul".
  for (Peer peer : c.peers)
    std::printf(" %12s", (std::string("x ") + peerName(peer)).substr(0, 12).c_str());
  std::printf("   target\n");
}

// One row: the measure, its ratio to every peer, and its target when it has
// one.  False when the target is missed or the count is wrong.
// The ratios of the runs of m to those of peer, pair by pair (the runs are
// interleaved, so pair r ran close together), each with the mean load
// average of its pair; then the least and the median.
void printPairs(const Measure& m, const Measure& peer) {
  std::vector<double> ratios;
  std::printf("    pairs x %s:", peer.name.c_str());
  // Stops at the shorter of the two, so an uneven pair of measures is never read past its end.
  for (std::size_t r = 0; r < m.seconds.size() && r < peer.seconds.size(); ++r) {
    // A scan of 0.30 s against a peer's 0.20 s gives 1.50. A peer time of 0 gives 0 instead of a
    // division by zero.
    const double ratio = peer.seconds[r] > 0 ? m.seconds[r] / peer.seconds[r] : 0;
    ratios.push_back(ratio);
    std::printf(" %.2f (load %.1f)", ratio, (m.loads[r] + peer.loads[r]) / 2);
  }
  // min_element must not be dereferenced on an empty range.
  if (!ratios.empty()) {
    std::printf("; min %.2f, median %.2f", *std::min_element(ratios.begin(), ratios.end()),
                median(ratios));
  }
  std::printf("\n");
}

// The rate is visible files per second, not matches per second, so it compares trees with
// different shares of images. Peer rows pass ratios as false and get blank cells of the same
// width; a target of 0 means no bound and prints none.
bool printRow(const Case& c, const Measure& m, std::int64_t files, std::int64_t expected,
              bool ratios, Peer target_peer = Peer::kLeanWalker, double target = 0) {
  std::printf("  %-26s %8.3f %10s %9s", m.name.c_str(), m.wall(), grouped(files / m.wall()).c_str(),
              m.failed ? "failed" : grouped(double(m.matches)).c_str());
  for (std::size_t p = 0; p < c.peers.size(); ++p) {
    if (ratios)
      std::printf(" %10.2f x", m.wall() / c.peer_runs[p].wall());
    else
      std::printf(" %12s", "");
  }
  bool met = true;
  if (target > 0) {
    const Measure* peer = peerRun(c, target_peer);
    // A target whose peer is not there counts as missed, since nothing shows that it was met.
    if (peer == nullptr) {
      std::printf("   <= %.1f x %s: not measured (%s missing)", target, peerName(target_peer),
                  peerName(target_peer));
      met = false;
    } else {
      // Compares the medians, not the pairs: 0.30 s against 0.28 s is 1.07, which meets a target
      // of 1.2 and misses one of 1.0.
      met = m.wall() / peer->wall() <= target;
      std::printf("   <= %.1f x %s: %s", target, peerName(target_peer), met ? "met" : "MISSED");
    }
  }
  // A fast but wrong scan must not pass, so this overrides a met target. A failed run is reported
  // here too, even if the last count was right.
  if (m.failed || m.matches != expected) {
    std::printf("   WRONG COUNT (expected %s)", grouped(double(expected)).c_str());
    met = false;
  }
  std::printf("\n");
  if (ratios) {
    if (const Measure* peer = peerRun(c, target_peer)) printPairs(m, *peer);
  }
  return met;
}

// Upper bounds on the wall time of a first scan divided by that of peer; below 1 the scan has to
// be the faster one. Second scans have no bound.
struct Targets {
  double listed = 0;  // x the target peer; 0: none
  double nested = 0;
  Peer peer = Peer::kLeanWalker;
};

// Prints the table of a case and tells whether it passed: right counts in the peers' and first
// scans' rows, targets met, and no stretch within the walk longer than a frame.
bool printCase(const Case& c, const TreeCounts& counts, const Targets& targets) {
  printHeader(c);
  bool met = true;
  // &= always calls printRow, so the remaining rows are printed after a miss; && would skip them.
  for (std::size_t p = 0; p < c.peers.size(); ++p)
    met &= printRow(c, c.peer_runs[p], counts.files, counts.images, false);
  met &=
      printRow(c, c.listed.first, counts.files, counts.images, true, targets.peer, targets.listed);
  met &=
      printRow(c, c.nested.first, counts.files, counts.images, true, targets.peer, targets.nested);
  std::printf("  second scans, each in the process of a first scan (its kept listings reused):\n");
  // The results of these two rows are dropped: second scans are shown for information and don't
  // change the verdict.
  printRow(c, c.listed.second, counts.files, counts.images, true, targets.peer);
  printRow(c, c.nested.second, counts.files, counts.images, true, targets.peer);
  // The worst single stretch of all runs of both walks, not a median, so one long stall is enough
  // to miss the limit.
  const double in_walk = std::max(c.listed.first.longest_in_walk, c.nested.first.longest_in_walk);
  const double whole = std::max(c.listed.first.longest, c.nested.first.longest);
  const bool responsive = in_walk <= kFrame;
  std::printf(
      "  longest stretch without the event loop in a first scan, within the walk: %.1f ms "
      "(<= %.1f ms: %s); in the whole click: %.1f ms\n\n",
      in_walk * 1000, kFrame * 1000, responsive ? "met" : "MISSED", whole * 1000);
  return met && responsive;
}

void printTree(const char* what, const TreeCounts& c, const TreeShape& shape) {
  std::printf("%s: %s files (%s image names) in %s folders, fan-out %" PRId64
              ", %s hidden entries; generated in %.1f s\n",
              what, grouped(double(c.files)).c_str(), grouped(double(c.images)).c_str(),
              grouped(double(c.folders)).c_str(), shape.fanout,
              grouped(double(c.hidden_entries)).c_str(), c.seconds);
  // Shows the line before the long runs start, also when the output goes to a pipe or a file.
  std::fflush(stdout);
}

// The memory case, in a process of its own so that the peak it reads is the
// scan's alone: starts the window, scans the tree with the listed walk and
// prints one line of figures.
int memoryChild(const std::string& tree, const std::string& app_folder) {
  WindowScan window(app_folder);
  std::int64_t before = 0;
  // The starting figure is read in the callback that scan calls, so the cost of setting up the
  // window is already in it.
  const ScanTiming t = window.scan(tree + "/", [&] { before = residentBytes(); });
  // Read before the paths are added up below, so that loop can't raise the peak.
  const std::int64_t peak = peakResidentBytes();
  std::int64_t path_bytes = 0;
  const PathList& list = window.shared().FileList;
  // The list counts from 1, so the loop runs up to and including count().
  for (std::size_t i = 1; i <= list.count(); ++i)
    path_bytes += static_cast<std::int64_t>(list.at(i).size());
  // memoryCase reads this line back with the same field names and order; change both together.
  std::printf("memory before=%" PRId64 " peak=%" PRId64 " paths=%" PRId64
              " held=%zu matches=%" PRId64 " seconds=%.3f\n",
              before, peak, path_bytes, list.capacityBytes(), t.matches, t.seconds);
  std::printf("memory-done\n");
  std::fflush(stdout);
  return 0;
}

// Makes the tree, lets a child scan it and checks how far its memory grew. False when the child
// gave no figures, the growth passed the bound or the count was wrong.
bool memoryCase(const ScratchFolder& scratch, std::int64_t files, std::int64_t folders,
                int threads) {
  const std::string tree = scratch.subfolder("million");
  TreeShape shape;
  shape.files = files;
  shape.folders = folders;
  // The fan-out equals the number of folders, so one level has room for all of them.
  shape.fanout = folders;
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
  // Stays false when no line of the child has all six figures, which is reported as a failure with
  // its exit status.
  bool parsed = false;
  for (const auto& line : lines)
    parsed |=
        std::sscanf(line.c_str(),
                    "memory before=%lld peak=%lld paths=%lld held=%zu matches=%lld seconds=%lf",
                    &before, &peak, &paths, &held, &matches, &seconds) == 6;
  bool met = false;
  if (!parsed) {
    std::printf("  the memory child failed (status %d)\n", run.exit_status);
  } else {
    const double grown = double(peak - before);
    // Twice the bytes of the paths plus a fixed 50 MiB: paths of 60 MiB allow a growth of 170 MiB.
    const double bound = 2.0 * double(paths) + 50 * kMiB;
    // The count is part of the test, as a scan that stopped early would use little memory.
    met = grown <= bound && matches == c.images;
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
  // Reached whether the child succeeded or failed, so the large tree is gone before the benchmark
  // goes on.
  removeTree(tree);
  return met;
}

}  // namespace
}  // namespace rindova::bench

// Serves as both parent and child. With --scan-child or --memory-child it does that one job and
// returns; otherwise it makes the trees, runs the chosen cases and starts itself again for every
// scan.
int main(int argc, char** argv) {
  using namespace rindova::bench;
  // Has to come before any QApplication, which picks its platform when built. The last argument
  // replaces a value already in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Flags flags(argc, argv, kUsage);
  const std::string child_app = flags.text("app", "");
  const std::string memory_tree = flags.text("memory-child", "");
  const std::string scan_folder = flags.text("scan-child", "");
  // Decided before the scratch folder is made, so a child creates none of its own and works in the
  // folders it was given.
  if (!memory_tree.empty() || !scan_folder.empty()) {
    flags.rejectUnknown();
    return inApplication([&] {
      return memory_tree.empty() ? scanChild(scan_folder, child_app)
                                 : memoryChild(memory_tree, child_app);
    });
  }

  TreeShape main_shape;
  main_shape.files = flags.integer("files", 200'000, 1);
  main_shape.folders = flags.integer("folders", 20'000, 0);
  main_shape.fanout = flags.integer("fanout", 20, 1);
  const std::int64_t wide = flags.integer("wide", 2000, 1);
  const std::int64_t wide_files = flags.integer("wide-files", 4, 1);
  const int runs = static_cast<int>(flags.integer("runs", 5, 1));
  const int cold_runs = static_cast<int>(flags.integer("cold-runs", 3, 0));
  const int slow_runs = static_cast<int>(flags.integer("slow-runs", 3, 0));
  const long slow_delay = static_cast<long>(flags.integer("slow-delay", 2000, 0));
  const bool million = flags.given("million");
  const std::int64_t million_files = flags.integer("million-files", 1'000'000, 1);
  const std::int64_t million_folders = flags.integer("million-folders", 1000, 1);
  const std::string parent = flags.text("dir", defaultScratchParent());
  const int threads = static_cast<int>(flags.integer("threads", coreCount(), 1));
  // Commas at both ends let runs_case look for a whole name: ",cold," is found in ",warm,cold,"
  // but not in ",scold,". A blank after a comma therefore keeps a name from matching.
  const std::string cases = "," + flags.text("cases", "warm,cold,slow,wide") + ",";
  const auto runs_case = [&](const char* name) {
    return cases.find(std::string(",") + name + ",") != std::string::npos;
  };
  // Comes after the last flag is read, as in the child branch above; read a new flag before this
  // call.
  flags.rejectUnknown();

  // Lives until main returns; the trees, the peers' output and the app folder all go below it.
  ScratchFolder scratch(parent, "rindova-scan");
  std::printf(
      "scan_bench: first scans through the real window (QT_QPA_PLATFORM=offscreen), each in "
      "a fresh process, against peers run on the same tree\n");
  std::printf("command: %s\n", commandLine(argc, argv).c_str());
  std::printf("%s\n", describeMachine(scratch.path()).c_str());
  for (Peer peer : kAllPeers) {
    std::printf("peer %-20s %s%s\n", peerName(peer), peerCommandText(peer).c_str(),
                peerAvailable(peer) ? "" : "   (not installed: left out)");
  }
  std::printf(
      "A first scan: a fresh process starts the window (start-up reload done) and the "
      "Scan_Start click is timed, from delivery to return (settings written, list file "
      "re-created, its records written before each event loop run, path box and count label, a "
      "yield per entry, first "
      "page shown).  A second scan: a second click in that process.  Peers: from spawn to "
      "exit, output to a file; the walkers time their own walk.  Each figure: the median "
      "of the runs, peers and walks interleaved; each ratio to a target's peer also pair "
      "by pair, with the load average of the pair.\n\n");
  std::fflush(stdout);
  scratch.subfolder("app");
  bool all_met = true;
  // The warm and wide cases need nothing around a command and pass this for both hooks.
  const auto nothing = [] {};

  if (runs_case("warm")) {
    const std::string tree = scratch.subfolder("tree");
    const TreeCounts c = makeTree(tree, main_shape, threads);
    printTree("warm: main tree", c, main_shape);
    std::printf("  %d runs of each, on the page cache\n", runs);
    const Case result = runCase(kEveryPeer, tree, scratch.path(), runs, nothing, nothing);
    // At most 1.0 times the lean walker for the listed walk and 1.2 times for the nested one.
    all_met &= printCase(result, c, Targets{1.0, 1.2, Peer::kLeanWalker});
    removeTree(tree);
  }

  // Both cases use one image and one tree, so either of them is reason enough to set it up.
  const bool cold_case = cold_runs > 0 && runs_case("cold");
  const bool slow_case = slow_runs > 0 && runs_case("slow");
  if (cold_case || slow_case) {
    std::string why_not;
    // Two for each file and folder plus 10,000 spare: the default 200,000 files and 20,000 folders
    // ask for 450,000.
    const long long inodes = (main_shape.files + main_shape.folders) * 2 + 10'000;
    auto cold = ColdFileSystem::make(scratch.path(), 8LL << 30, inodes, &why_not);
    // A skipped case prints its reason and leaves all_met as it was.
    if (!cold) {
      std::printf("cold and slow: SKIPPED: %s\n\n", why_not.c_str());
    } else if (!cold->mount()) {
      std::printf("cold and slow: SKIPPED: %s would not mount\n\n", cold->device().c_str());
    } else {
      const std::string tree = cold->path() + "/tree";
      // Written once, while the image is mounted. The commands read it through cold->path(), so
      // this path and that one have to lead to the same folder.
      const TreeCounts c = makeTree(scratch.subfolder("cold/tree"), main_shape, threads);
      // Unmounted before the runs, because before_each mounts anew for every command; a mounted
      // file system would keep its pages cached.
      cold->unmount();
      const auto mount = [&] { cold->mount(); };
      const auto unmount = [&] { cold->unmount(); };
      if (cold_case) {
        printTree("cold: main tree", c, main_shape);
        std::printf(
            "  on ext4 in an image on %s (direct I/O), mounted right before and unmounted right "
            "after every command; %d runs of each\n",
            cold->device().c_str(), cold_runs);
        std::fflush(stdout);
        const Case result = runCase(kEveryPeer, tree, scratch.path(), cold_runs, mount, unmount);
        // Only the listed walk has a bound here, 0.8 times fd with its default threads; the 0
        // leaves the nested walk without one.
        all_met &= printCase(result, c, Targets{0.8, 0, Peer::kFd});
      }
      if (slow_case) {
        // Declared in this block so that it outlives the runs, which still mount and unmount
        // through cold.
        auto slow = SlowStorage::make(*cold, scratch.path(), slow_delay, &why_not);
        if (!slow) {
          std::printf("slow: SKIPPED: %s\n\n", why_not.c_str());
        } else {
          printTree("slow: main tree", c, main_shape);
          std::printf(
              "  the cold case's image served by slow_image_server (FUSE, every read answered "
              "%ld µs after it came, 256 in flight at most) on %s (direct I/O), mounted "
              "read-only right before and unmounted right after every command; %d runs of "
              "each; the single-thread peers are left out (minutes each)\n",
              slow_delay, cold->device().c_str(), slow_runs);
          std::fflush(stdout);
          // The target's peer has to be in this list, or printRow would report it as missing and
          // the case as missed.
          const Case result =
              runCase({Peer::kFd, Peer::kFd32}, tree, scratch.path(), slow_runs, mount, unmount);
          all_met &= printCase(result, c, Targets{0.6, 0, Peer::kFd});
        }
      }
    }
  }

  if (runs_case("wide")) {
    const std::string tree = scratch.subfolder("wide");
    TreeShape shape;
    shape.folders = wide;
    shape.fanout = wide;
    // The defaults make 2000 subfolders of 4 files, 8000 in all, so the cost of opening folders
    // outweighs that of reading names.
    shape.files = wide * wide_files;
    shape.root_files = false;
    const TreeCounts c = makeTree(tree, shape, threads);
    printTree("wide: one folder of subfolders", c, shape);
    std::printf("  %d runs of each, on the page cache\n", runs);
    const Case result = runCase(kEveryPeer, tree, scratch.path(), runs, nothing, nothing);
    // Only the nested walk is bound, and against the bare walker: at most 3.0 times its time.
    all_met &= printCase(result, c, Targets{0, 3.0, Peer::kBareWalker});
    removeTree(tree);
  }

  if (million) all_met &= memoryCase(scratch, million_files, million_folders, threads);

  // The verdict is in this line alone: the exit status is 0 either way, so a script has to read
  // the text.
  std::printf("%s\n", all_met ? "all targets met" : "SOME TARGETS MISSED");
  return 0;
}
