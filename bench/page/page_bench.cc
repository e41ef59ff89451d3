// page_bench: a page of 98 thumbnails filled by the real window (offscreen)
// against vipsthumbnail on every core; the viewer's opening on a large
// photograph; the start to page 1 against a bare Qt window's start; the
// longest stretch the window does not answer while a page fills.  See
// bench/README.md.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/common/bench_flags.h"
#include "bench/common/child_process.h"
#include "bench/common/machine_info.h"
#include "bench/common/scratch_folder.h"
#include "bench/common/wall_clock.h"
#include "bench/page/jpeg_maker.h"
#include "bench/page/load_average.h"
#include "bench/page/page_window.h"
#include "bench/page/reader_pool.h"
#include "bench/page/startup_probe.h"
#include "bench/page/viewer_timing.h"
#include "bench/page/vips_peer.h"
#include "pictures/picture_loader.h"

namespace rindova::bench {
namespace {

// The defaults in parentheses repeat those passed to flags.integer() and flags.text() in
// parentMain(), so both places must change together.
constexpr const char* kUsage =
    "usage: page_bench [flags]\n"
    "  --count=N          pictures of the page (98)\n"
    "  --width=N --height=N --quality=N   the page's JPEGs (4000 x 3000, 90)\n"
    "  --viewer-width=N --viewer-height=N the viewer's JPEG (6000 x 4000)\n"
    "  --small-width=N --small-height=N   the start-up page's JPEGs (200 x 150)\n"
    "  --runs=N           runs of the page fill, vipsthumbnail and the viewer; the\n"
    "                     first is dropped as the cold run, the median of the\n"
    "                     others reported (3)\n"
    "  --start-runs=N     start-ups of each child, the first dropped (6)\n"
    "  --jobs=N           vipsthumbnail processes at a time (nproc)\n"
    "  --dir=PATH         where the scratch folder goes ($TMPDIR or /tmp)\n"
    "  --threads=N        threads that generate the pictures (nproc)\n"
    "  --timeline         print when each cell of the last page fill ended\n"
    "  --start-only       measure the start alone (no page, no viewer)\n"
    "  --x11              start the children on the X display of $DISPLAY (a window\n"
    "                     manager running): the opening zoom is drawn and the window\n"
    "                     mapped, and the start is compared with the label window\n"
    "                     plus the zoom's 150 ms\n"
    "Every generated file is removed at the end.\n";

// One frame at 60 Hz, about 16.7 ms: the limit for showing a page that is already decoded and for
// a pause of the event loop.
constexpr double kFrameSeconds = 1.0 / 60;

double ms(double seconds) { return seconds * 1000; }

// A file that stat() cannot read adds nothing, and an empty list, as with --start-only, gives 0.
std::int64_t fileBytes(const std::vector<std::string>& paths) {
  std::int64_t total = 0;
  for (const auto& p : paths) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) total += st.st_size;
  }
  return total;
}

// A new modification time for every file: nothing kept of them holds.
void touchFiles(const std::vector<std::string>& paths) {
  for (const auto& p : paths) ::utimensat(AT_FDCWD, p.c_str(), nullptr, 0);
}

// The runs' values with the first (cold) one dropped when there are more.
std::vector<double> warmValues(std::vector<double> values) {
  // A single value stays, so --runs=1 reports the cold run itself. With three runs of 900, 400 and
  // 420 ms, the 400 and 420 remain.
  if (values.size() > 1) values.erase(values.begin());
  return values;
}

// Starts from 0, so an empty list gives 0.
double worst(const std::vector<double>& values) {
  double w = 0;
  for (double v : values) w = std::max(w, v);
  return w;
}

// Filled in two ways. timeStartups() sets the medians and the failure count of one call;
// parentMain() gathers the results of many one-run calls in the two "all" members and then derives
// the medians from them.
struct StartupFigures {
  double seconds = 0;                    // median, spawn to "ready"
  std::map<std::string, double> phases;  // medians, ms since the child's main
  int failures = 0;
  // Over several calls, for their medians.
  std::vector<double> all;
  std::map<std::string, std::vector<double>> all_phases;
};

// Starts the command the given number of times, each until it prints "ready", and takes medians of
// the total time and of every phase the child reported. The first start is dropped only when there
// are several, so a call with one run returns that run's own figures.
StartupFigures timeStartups(const std::vector<std::string>& argv, int runs) {
  std::vector<double> seconds;
  std::map<std::string, std::vector<double>> phases;
  StartupFigures figures;
  for (int r = 0; r < runs; ++r) {
    std::vector<std::string> lines;
    const ProcessRun run = runUntilLine(argv, "ready", &lines);
    // Tested before the cold start is skipped, so a cold start that fails is still counted. A
    // failed start adds no time and no phases.
    if (run.exit_status != 0) {
      ++figures.failures;
      continue;
    }
    if (r == 0 && runs > 1) continue;  // the cold start
    seconds.push_back(run.seconds);
    for (const auto& line : lines) {
      char name[64];
      double value = 0;
      // The width 63 leaves room for the terminator in name. A line such as "phase exposed 41.5"
      // stores 41.5 under "exposed"; lines that do not yield both a name and a number, "ready"
      // among them, are passed over.
      if (std::sscanf(line.c_str(), "phase %63s %lf", name, &value) == 2)
        phases[name].push_back(value);
    }
  }
  figures.seconds = median(seconds);
  for (auto& [name, values] : phases) figures.phases[name] = median(values);
  return figures;
}

void printPhases(const StartupFigures& f) {
  // The order is spelled out because the map would iterate alphabetically. A phase the child did
  // not report is left out of the line, which lets the three kinds of child share this function.
  for (const char* name : {"application", "window-shown", "exposed", "first-frame", "fill-start",
                           "fill-end", "painted"}) {
    const auto it = f.phases.find(name);
    if (it != f.phases.end()) std::printf("   %s %.1f ms", name, it->second);
  }
  std::printf("\n");
}

// Runs the whole benchmark in order: generate pictures, time the page, time the viewer, time the
// child processes. Every target is folded into all_met, which is only ever cleared, so one miss
// decides the last line of the report.
int parentMain(int argc, char** argv, Flags& flags) {
  const int count = static_cast<int>(flags.integer("count", 98, 1));
  JpegForm page_form;
  page_form.width = static_cast<int>(flags.integer("width", 4000, 1));
  page_form.height = static_cast<int>(flags.integer("height", 3000, 1));
  page_form.quality = static_cast<int>(flags.integer("quality", 90, 1));
  // Copied after the quality has been read, so --quality applies to the viewer's and the small
  // pictures too; only the sizes have flags of their own.
  JpegForm viewer_form = page_form;
  viewer_form.width = static_cast<int>(flags.integer("viewer-width", 6000, 1));
  viewer_form.height = static_cast<int>(flags.integer("viewer-height", 4000, 1));
  JpegForm small_form = page_form;
  small_form.width = static_cast<int>(flags.integer("small-width", 200, 1));
  small_form.height = static_cast<int>(flags.integer("small-height", 150, 1));
  const int runs = static_cast<int>(flags.integer("runs", 3, 1));
  const int start_runs = static_cast<int>(flags.integer("start-runs", 6, 1));
  const int jobs = static_cast<int>(flags.integer("jobs", coreCount(), 1));
  const std::string parent = flags.text("dir", defaultScratchParent());
  const int threads = static_cast<int>(flags.integer("threads", coreCount(), 1));
  const bool timeline = flags.given("timeline");
  const bool x11 = flags.given("x11");
  const bool start_only = flags.given("start-only");
  // Stands after the last flag lookup and before any picture is generated.
  flags.rejectUnknown();

  // Declared before the application and the window, so it is destroyed after both and the folder
  // outlives whatever uses files in it.
  ScratchFolder scratch(parent, "rindova-page");
  std::printf(
      "page_bench: page display, viewer and start-up of the real window "
      "(QT_QPA_PLATFORM=offscreen)\n");
  std::printf("command: %s\n", commandLine(argc, argv).c_str());
  std::printf("%s\n", describeMachine(scratch.path()).c_str());
  std::printf(
      "Figures: medians of the warm runs (the first, cold run of each dropped when "
      "there are more); wall clock.\n\n");
  // Flushed here and after each section, so that results show up during the long measurements even
  // when the output goes to a pipe or a file.
  std::fflush(stdout);

  // QApplication keeps references to argc and argv, so both must live as long as it does. A
  // separate argument list also keeps the benchmark's own flags away from Qt.
  static int qt_argc = 1;
  static char qt_name[] = "page_bench";
  static char* qt_argv[] = {qt_name, nullptr};
  QApplication app(qt_argc, qt_argv);
  // QT_SCALE_FACTOR=2 measures a screen scaled to 200 %: cells of 64 x 64.
  const double pixel_ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
  // The reader pool and vipsthumbnail are given this same side, so they scale to the size of the
  // window's cells and the ratios compare like with like.
  const int cell_side = qt::cellSideFor(pixel_ratio);
  std::printf("screen pixel ratio %.2f: cells decoded at %d x %d\n\n", pixel_ratio, cell_side,
              cell_side);

  Stopwatch made;
  const auto photos = start_only
                          ? std::vector<std::string>{}
                          : makeJpegs(scratch.subfolder("photos"), count, page_form, threads);
  const auto viewer_photo = start_only
                                ? std::vector<std::string>{}
                                : makeJpegs(scratch.subfolder("viewer"), 1, viewer_form, threads);
  // Made even with --start-only, because the start-up section below needs them.
  const auto small = makeJpegs(scratch.subfolder("small"), count, small_form, threads);
  std::printf(
      "pictures: %d JPEGs of %d x %d, quality %d, %.1f MiB in all; one of %d x %d "
      "(%.1f MiB); %d of %d x %d; generated in %.1f s\n\n",
      count, page_form.width, page_form.height, page_form.quality, fileBytes(photos) / 1048576.0,
      viewer_form.width, viewer_form.height, fileBytes(viewer_photo) / 1048576.0, count,
      small_form.width, small_form.height, made.seconds());
  std::fflush(stdout);
  bool all_met = true;

  if (!start_only) {
    // --- The page ------------------------------------------------------------
    // Two pages: the photographs, then the same files under other names (hard
    // links: the same decode work, kept apart by their paths).
    std::vector<std::string> two_pages = photos;
    const std::string links = scratch.subfolder("page2");
    for (std::size_t i = 0; i < photos.size(); ++i) {
      const std::string link = links + "/p2_" + std::to_string(i) + ".jpg";
      // A hard link cannot cross file systems; both folders lie in the one scratch folder. A
      // failure ends the benchmark, since page 2 would be incomplete.
      if (::link(photos[i].c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "cannot link %s\n", link.c_str());
        return 2;
      }
      two_pages.push_back(link);
    }
    PageWindow window(scratch.subfolder("app"), two_pages);
    // The first decode of the photographs. It is printed on its own and kept out of the medians,
    // but its cell count and gaps are reported as well.
    const FillTiming reload = window.reload();
    std::vector<double> fills, handlers, yield_gaps, tick_gaps, pool_times, pool_ratios, loads;
    std::vector<double> next_shown, seen_shown, next_loads;
    // The counts start at the highest value expected and each round can only lower them, so a
    // single incomplete fill is enough to miss the target. A page holds at most 98 cells: with
    // --count=200 the expected number is 98.
    int filled = reload.cells_filled;
    int next_filled = std::min(count, 98), seen_filled = next_filled, pool_decoded = count;
    bool next_ready = true;
    // At least two rounds, even with --runs=1, and none is dropped, as the reload has already
    // warmed things up.
    for (int r = 0; r < std::max(runs, 2); ++r) {
      // Pair by pair: Qt's reader pool, then a page no picture of which is
      // kept (every file touched: a changed file is decoded anew).
      window.waitForNextPage(60);
      // Done after the wait, so the pictures decoded in the meantime are outdated too, and that
      // idle decoding does not overlap the pool's run.
      touchFiles(two_pages);
      // Read before the pair starts, so that it shows what else the machine was doing rather than
      // the load of this pair.
      const double load = loadAverage();
      const ReaderPoolRun pool = runReaderPool(photos, cell_side, coreCount());
      const FillTiming t = window.click("Cmd_Page");
      fills.push_back(t.fill_seconds);
      handlers.push_back(t.handler_seconds);
      yield_gaps.push_back(t.longest_yield_gap);
      tick_gaps.push_back(t.longest_tick_gap);
      filled = std::min(filled, t.cells_filled);
      pool_times.push_back(pool.seconds);
      // Divided within the pair, so a busy spell weighs on both halves: a page of 300 ms against a
      // pool of 400 ms gives 0.75. The verdict uses the median of these ratios, not the ratio of
      // the medians.
      pool_ratios.push_back(t.fill_seconds / pool.seconds);
      pool_decoded = std::min(pool_decoded, pool.decoded);
      loads.push_back(load);
      // The next page, decoded while the window was idle; then page 1 again.
      next_ready &= window.waitForNextPage(60);
      // Read once the idle decoding is over and just before the click it will be printed with.
      next_loads.push_back(loadAverage());
      // The order of the two clicks matters. Cmd_Next shows the page decoded while idle; Cmd_Befor
      // then returns to page 1, which this round has already filled, and leaves the window there
      // for the next round.
      const FillTiming next = window.click("Cmd_Next");
      next_shown.push_back(next.shown_seconds);
      next_filled = std::min(next_filled, next.cells_filled);
      const FillTiming seen = window.click("Cmd_Befor");
      seen_shown.push_back(seen.shown_seconds);
      seen_filled = std::min(seen_filled, seen.cells_filled);
    }
    if (timeline) {
      const auto& recorder = window.services();
      std::printf("timeline of the last fill (ms after the prefetch, at the end of each cell):");
      // A new line starts before every 14th value, so 98 cells print as seven rows.
      for (std::size_t i = 0; i < recorder.yields().size(); ++i)
        std::printf("%s%.2f", i % 14 ? " " : "\n  ",
                    ms(secondsBetween(recorder.prefetchTime(), recorder.yields()[i])));
      std::printf("\n");
    }
    const std::string thumbs = scratch.subfolder("thumbnails");
    std::vector<double> vips;
    int vips_status = 0;
    for (int r = 0; r < runs; ++r) {
      const ProcessRun run = runVipsThumbnails(photos, thumbs, jobs, cell_side);
      // A later success does not reset the status, so one failed run marks the whole comparison as
      // failed.
      if (run.exit_status != 0) vips_status = run.exit_status;
      vips.push_back(run.seconds);
    }
    // The first page click is warm already (the reload decoded the same files).
    const double page = median(fills);
    // Unlike the page clicks, these runs had nothing to warm them up, so the first is dropped
    // here.
    const double peer = median(warmValues(vips));
    std::printf("page of %d cells (first FillCell to the end of the %dth):\n", count, count);
    std::printf("  start-up reload (Timer1, first decode)  %8.1f ms   (handler %.1f ms)\n",
                ms(reload.fill_seconds), ms(reload.handler_seconds));
    std::printf("  Cmd_Page click, no picture kept (median of %zu)  %8.1f ms   (handler %.1f ms)\n",
                fills.size(), ms(page), ms(median(handlers)));
    std::printf("  Qt reader pool (QImageReader::setScaledSize %dx%d, %d threads), pair by pair:\n",
                cell_side, cell_side, coreCount());
    for (std::size_t i = 0; i < pool_ratios.size(); ++i)
      std::printf("    pair %zu: page %7.1f ms, pool %7.1f ms, page / pool %.2f x, load %.1f\n",
                  i + 1, ms(fills[i]), ms(pool_times[i]), pool_ratios[i], loads[i]);
    const double pool_ratio = median(pool_ratios);
    // Speed alone is not enough: every expected cell must hold a picture and the pool must have
    // decoded every photograph, otherwise a fill that skipped work would look fast.
    const bool pool_met =
        pool_ratio <= 1.0 && filled == std::min(count, 98) && pool_decoded == count;
    all_met &= pool_met;
    std::printf("  page / Qt reader pool = %.2f x median (min %.2f x)   target <= 1.00 x: %s\n",
                pool_ratio, *std::min_element(pool_ratios.begin(), pool_ratios.end()),
                pool_met ? "met" : "MISSED");
    std::printf(
        "  page already seen (Cmd_Befor back to it), click until painted: median %.1f ms, "
        "worst %.1f ms\n",
        ms(median(seen_shown)), ms(worst(seen_shown)));
    std::printf(
        "  next page, decoded while idle (Cmd_Next), click until painted: median %.1f ms, "
        "worst %.1f ms%s\n",
        ms(median(next_shown)), ms(worst(next_shown)),
        next_ready ? "" : "   (THE NEXT PAGE WAS NOT DECODED IN TIME)");
    for (std::size_t i = 0; i < next_shown.size(); ++i)
      std::printf(
          "    run %zu: next %.1f ms (%.2f frames), seen %.1f ms (%.2f frames), load %.1f\n", i + 1,
          ms(next_shown[i]), next_shown[i] / kFrameSeconds, ms(seen_shown[i]),
          seen_shown[i] / kFrameSeconds, next_loads[i]);
    // Judged by the worst click, not the median. Clicks of 12.0 and 17.1 ms miss the target, since
    // 17.1 ms is longer than a frame. A next page that was not ready in time misses it whatever
    // its timing.
    const bool frame_page_met =
        next_ready && worst(next_shown) <= kFrameSeconds && worst(seen_shown) <= kFrameSeconds &&
        next_filled == std::min(count, 98) && seen_filled == std::min(count, 98);
    all_met &= frame_page_met;
    std::printf("  target: both within a frame (%.1f ms): %s\n", ms(kFrameSeconds),
                frame_page_met ? "met" : "MISSED");
    std::printf("  vipsthumbnail --size %dx%d, %d processes at a time, one per file  %8.1f ms%s\n",
                cell_side, cell_side, jobs, ms(peer), vips_status ? "   (SOME RUNS FAILED)" : "");
    // Median against median, as these runs were not paired. A page of 400 ms against 1000 ms gives
    // 0.40 and meets the target; 600 ms gives 0.60 and misses it.
    const double ratio = page / peer;
    std::printf("  (vipsthumbnail load %.1f)\n", loadAverage());
    const bool page_met = ratio <= 0.5 && filled == std::min(count, 98) && vips_status == 0;
    all_met &= page_met;
    std::printf("  page / vipsthumbnail = %.2f x   target <= 0.50 x: %s\n", ratio,
                page_met ? "met" : "MISSED");
    if (filled != std::min(count, 98)) std::printf("  ONLY %d CELLS HOLD A PICTURE\n", filled);
    std::printf("\nwhile a page not kept fills (Cmd_Page clicks; the worst of %zu):\n",
                fills.size());
    // Taken over the Cmd_Page clicks only. The gaps of the start-up reload are printed below for
    // information and do not enter the verdict.
    const double tick_gap = worst(tick_gaps);
    std::printf(
        "  longest stretch without the event loop (1 ms timer, gap between ticks)  %6.2f ms\n",
        ms(tick_gap));
    std::printf(
        "  longest stretch between two yields of the fill                          %6.2f ms\n",
        ms(worst(yield_gaps)));
    std::printf("  start-up reload: %.2f ms between ticks, %.2f ms between yields\n",
                ms(reload.longest_tick_gap), ms(reload.longest_yield_gap));
    const bool frame_met = tick_gap <= kFrameSeconds;
    all_met &= frame_met;
    std::printf("  target: never more than a frame (%.1f ms): %s\n\n", ms(kFrameSeconds),
                frame_met ? "met" : "MISSED");
    std::fflush(stdout);

    // --- The viewer ----------------------------------------------------------
    std::vector<double> decodes, viewers;
    ViewerTiming decoded, shown;
    // The viewer has no target and leaves all_met alone. decoded and shown keep the last run, of
    // which only the picture sizes are used after the loop.
    for (int r = 0; r < runs; ++r) {
      decoded = timeViewerDecode(viewer_photo[0]);
      decodes.push_back(decoded.seconds);
      // Uses the services and shared state of the page window, so this section has to stay inside
      // the block where that window lives.
      shown = timeViewerWindow(window.services(), window.shared(), viewer_photo[0]);
      viewers.push_back(shown.seconds);
    }
    std::printf("viewer on a %d x %d JPEG:\n", viewer_form.width, viewer_form.height);
    std::printf("  decodePicture(Viewer) + QPixmap::fromImage        %8.1f ms  (%d x %d)\n",
                ms(median(warmValues(decodes))), decoded.width, decoded.height);
    std::printf(
        "  ImageViewer::run until its window has painted once %8.1f ms  (title says %d x %d)\n\n",
        ms(median(warmValues(viewers))), shown.width, shown.height);
    std::fflush(stdout);
  }

  // --- The start -----------------------------------------------------------
  const std::string small_app = scratch.subfolder("app-small");
  // Prepares the folder of small pictures that the start-up child is given through --app.
  writeResultList(small_app, small);
  // The children are this same program, started again; main() picks their role from --child.
  const std::string self = selfExecutable();
  const std::vector<std::string> on =
      x11 ? std::vector<std::string>{"--x11"} : std::vector<std::string>{};
  // Takes the arguments by value, so it can append --x11 to its own copy when that flag was given.
  const auto child = [&](std::vector<std::string> argv) {
    argv.insert(argv.end(), on.begin(), on.end());
    return argv;
  };
  // Pair by pair, so that each ratio has its own load.
  StartupFigures started, bare, label;
  std::vector<double> start_ratios, start_loads;
  // Each round starts the three children one after another. timeStartups() is asked for a single
  // run and so drops nothing; the cold round is dropped in this loop instead.
  for (int r = 0; r < start_runs; ++r) {
    start_loads.push_back(loadAverage());
    const StartupFigures s =
        timeStartups(child({self, "--child=startup", "--app=" + small_app}), 1);
    const StartupFigures l = timeStartups(child({self, "--child=label"}), 1);
    const StartupFigures b = timeStartups(child({self, "--child=bare"}), 1);
    // Added up before the cold round is skipped, so a child that fails there still makes the start
    // miss its target.
    started.failures += s.failures;
    label.failures += l.failures;
    bare.failures += b.failures;
    if (r == 0 && start_runs > 1) continue;  // the cold pair
    started.all.push_back(s.seconds);
    label.all.push_back(l.seconds);
    bare.all.push_back(b.seconds);
    for (const auto& [name, v] : s.phases) started.all_phases[name].push_back(v);
    for (const auto& [name, v] : l.phases) label.all_phases[name].push_back(v);
    for (const auto& [name, v] : b.phases) bare.all_phases[name].push_back(v);
    // The zoom is drawn only on a real display, and its 150 ms are taken off before dividing: 650
    // ms against a label window of 200 ms gives (650 - 150) / 200 = 2.5.
    const double zoom = x11 ? 0.150 : 0;
    start_ratios.push_back((s.seconds - zoom) / l.seconds);
  }
  // Replaces nothing measured: seconds and phases of these three were still empty, as the loop
  // filled only the lists and the failure counts.
  for (StartupFigures* f : {&started, &label, &bare}) {
    f->seconds = median(f->all);
    for (auto& [name, values] : f->all_phases) f->phases[name] = median(values);
  }
  std::printf(
      "start (child process, spawn until it prints \"ready\"; median of %d warm starts, %s):\n",
      start_runs > 1 ? start_runs - 1 : 1,
      x11 ? "on the X display, the opening zoom drawn" : "offscreen, no zoom drawn");
  std::printf("  Rindova to page 1 painted (%d pictures of %d x %d)  %7.1f ms\n", count,
              small_form.width, small_form.height, ms(started.seconds));
  std::printf("    in the child:");
  printPhases(started);
  std::printf("  bare QWidget shown and painted once        %7.1f ms\n", ms(bare.seconds));
  std::printf("    in the child:");
  printPhases(bare);
  std::printf("  (reference) QWidget with one QLabel of Japanese text  %7.1f ms\n",
              ms(label.seconds));
  std::printf("    in the child:");
  printPhases(label);
  // A phase that was not reported counts as 0 ms. Phases are in milliseconds and the start in
  // seconds, hence the division by 1000 below: a window shown at 80 ms and a fill starting at 180
  // ms give a wait of 0.1 s.
  const auto phase_of = [&](const char* name) {
    const auto it = started.phases.find(name);
    return it == started.phases.end() ? 0.0 : it->second;
  };
  // Load arms Timer1 just before the window is shown; the reload starts
  // when it fires.
  const double timer_wait = (phase_of("fill-start") - phase_of("window-shown")) / 1000;
  std::printf(
      "  Rindova without its idle wait for Timer1 (%.1f ms from shown to the reload)  "
      "%7.1f ms: %.2f x bare, %.2f x with a label\n",
      ms(timer_wait), ms(started.seconds - timer_wait),
      (started.seconds - timer_wait) / bare.seconds,
      (started.seconds - timer_wait) / label.seconds);
  // start_loads has an entry for every round, but start_ratios lacks the cold one. With several
  // rounds the index is therefore shifted by one, and ratio 0 belongs to load 1.
  for (std::size_t i = 0; i < start_ratios.size(); ++i)
    std::printf("    pair %zu: (Rindova%s) / label window = %.2f x, load %.1f\n", i + 1,
                x11 ? " - 150 ms zoom" : "", start_ratios[i],
                start_loads[i + (start_runs > 1 ? 1 : 0)]);
  const double start_ratio = median(start_ratios);
  std::printf("  (Rindova%s) / label window = %.2f x median   target <= 2.0 x: %s\n",
              x11 ? " - 150 ms zoom" : "", start_ratio, start_ratio <= 2.0 ? "met" : "MISSED");
  // All three children must have started every time, because a failure of either reference window
  // would leave the ratio without a sound basis.
  const bool start_met =
      started.failures == 0 && bare.failures == 0 && label.failures == 0 && start_ratio <= 2.0;
  all_met &= start_met;
  std::printf(
      "  Rindova / bare = %.2f x (for the record)%s\n\n", started.seconds / bare.seconds,
      (started.failures || bare.failures || label.failures) ? "   (SOME STARTS FAILED)" : "");

  std::printf("%s\n", all_met ? "all targets met" : "SOME TARGETS MISSED");
  // A missed target shows in the text only; the exit status stays 0 for any run that reaches the
  // end.
  return 0;
}

}  // namespace
}  // namespace rindova::bench

// Serves as the benchmark and as each of its children. Without --child it runs parentMain(), which
// starts this program again with --child=startup, label or bare.
int main(int argc, char** argv) {
  using namespace rindova::bench;
  // Set before any QApplication exists, as Qt reads it when the application is created. Children
  // inherit it, and with --x11 only they remove it again; the parent's page and viewer stay
  // offscreen.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Flags flags(argc, argv, kUsage);
  const std::string child = flags.text("child", "");
  // A child on the X display: Qt's platform from $DISPLAY.
  if (!child.empty() && flags.given("x11")) unsetenv("QT_QPA_PLATFORM");
  if (child == "startup") {
    const std::string app = flags.text("app", "");
    flags.rejectUnknown();
    return startupChild(app);
  }
  // One function serves both reference windows; its argument says whether the label is wanted.
  if (child == "bare" || child == "label") {
    flags.rejectUnknown();
    return bareChild(child == "label");
  }
  return parentMain(argc, argv, flags);
}
