// Hostile picture files opened as a user opens them: the start-up reload
// shows the file in a cell of page 1, then a double-click opens the viewer
// on it.  Each file runs in a child process of its own, so that its peak
// memory is its own.
//
//   hostile_bench [--dir=PATH] [--extra=FOLDER] [--full-png] [--page] [--only=TEXT]
//     --extra: more files to open (a fuzzer's findings, a corpus), every
//              regular file of the folder;
//     --page: also a page of 98 copies of each file, in a child of its
//              own: its peak memory, fill time and cells filled;
//     --only: the files whose name holds TEXT;
//     --full-png: the 16,383 x 16,383 PNG inside the icon carries all its
//              pixel data (about 1 MiB of zlib; takes seconds to make);
//     --copy-mib: the size of the file the right-click copy copies (1024);
//     --cap-gib: address space a child may take (8), a guard for the
//              machine while measuring a loader without bounds.

#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/common/bench_flags.h"
#include "bench/common/child_process.h"
#include "bench/common/machine_info.h"
#include "bench/common/process_usage.h"
#include "bench/common/scratch_folder.h"
#include "bench/common/wall_clock.h"
#include "bench/page/page_window.h"
#include "bench/page/tick_probe.h"
#include "bench/page/viewer_timing.h"
#include "core/page_grid.h"
#include "pictures/decode_budget.h"
#include "tests/widgets/hostile_pictures.h"

namespace b = rindova::bench;
namespace t = rindova::test;

namespace {

constexpr const char* kUsage =
    "usage: hostile_bench [--dir=PATH] [--extra=FOLDER] [--full-png] [--page] [--only=TEXT] "
    "[--copy-mib=N] [--cap-gib=N]\n";

std::vector<std::pair<std::string, QByteArray>> hostileFiles(bool full_png) {
  std::vector<std::pair<std::string, QByteArray>> files;
  files.emplace_back("progressive-65500.jpg", t::jpegClaiming(65500, 65500, true));
  files.emplace_back("baseline-65500.jpg", t::jpegClaiming(65500, 65500, false));
  files.emplace_back("progressive-16000.jpg", t::jpegClaiming(16000, 16000, true));
  files.emplace_back("comments-50000.jpg", t::jpegWithMarkers(50000));
  files.emplace_back("comments-200000.jpg", t::jpegWithMarkers(200000));
  files.emplace_back("app2-50000.jpg", t::jpegWithMarkers(50000, 0xE2));
  files.emplace_back("png-16383.ico", t::icoWithPng(t::pngOfSide(16383, full_png ? 16383 : 64)));
  files.emplace_back("png-8000.ico", t::icoWithPng(t::pngOfSide(8000, 8000)));
  files.emplace_back("screen-65535.gif", t::gifClaiming(65535, 65535));
  files.emplace_back("screen-16000.gif", t::gifClaiming(16000, 16000));
  files.emplace_back("rle8-30000.bmp", t::rle8Claiming(30000, 30000));
  files.emplace_back("rle8-16384.bmp", t::rle8Claiming(16384, 16384));
  files.emplace_back("rle8-11000.bmp", t::rle8Claiming(11000, 11000));
  files.emplace_back("screen-11000.gif", t::gifClaiming(11000, 11000));
  files.emplace_back("png-4096.ico", t::icoWithPng(t::pngOfSide(4096, 4096)));
  files.emplace_back("zigzag-55.wmf", t::zigzagWmf(55, 16384, 0));
  files.emplace_back("zigzag-55-wide-pen.wmf", t::zigzagWmf(55, 16384, 2000));
  files.emplace_back("zigzag-4000.wmf", t::zigzagWmf(4000, 4000, 0));
  files.emplace_back("stroked-zigzag-8192.wmf", t::strokedZigzagWmf(8, 8192, 20));
  files.emplace_back("text-em-4000.wmf", t::textWmf(200, 4000, 8000));
  files.emplace_back("text-20000-lines.wmf", t::textWmf(20000, 40, 4000));
  files.emplace_back("rle8-13000.bmp", t::rle8Claiming(13000, 13000));
  files.emplace_back("screen-9600.gif", t::gifClaiming(9600, 9600));
  files.emplace_back("top-down-2500x2000.bmp", t::topDownBmp(2500, 2000));
  files.emplace_back("top-down-1-bit-11000.bmp", t::topDownBmp(11000, 11000, 1));
  files.emplace_back(
      "scan-flood-3000.jpg",
      t::jpegWithRepeatedScans(t::encoded(t::filled(3000, 3000, Qt::gray), "jpeg", true), 3000));
  files.emplace_back("exif-turned-11000.jpg",
                     t::withExifOrientation(t::encoded(t::photograph(11000, 11000), "jpeg"), 6));
  files.emplace_back("wmf-jpeg-claiming-8000.wmf",
                     t::wmfWithPicture(4, t::jpegClaiming(8000, 8000, true), QSize(64, 48), 1, 24));
  files.emplace_back("wmf-svg-4000.wmf",
                     t::wmfWithPicture(4, t::svgOfCircles(4000, 400), QSize(4000, 4000), 1, 24));
  files.emplace_back("wmf-png-8000-x4.wmf", t::wmfWithPicture(5, t::pngOfSide(8000, 8000, '\xFF'),
                                                              QSize(8000, 8000), 4, 24));
  // The reference: a real-sized photograph, which every bound lets through.
  files.emplace_back("photo-24mp-progressive.jpg",
                     t::encoded(t::photograph(6000, 4000), "jpeg", true));
  return files;
}

// A guard for the machine, not a bound of the program: a file that would
// take more ends the child (reported as its exit status).
void capAddressSpace(std::int64_t cap_gib) {
  const rlimit cap{static_cast<rlim_t>(cap_gib) << 30, static_cast<rlim_t>(cap_gib) << 30};
  setrlimit(RLIMIT_AS, &cap);
}

// The child: the file in cell 1 of the start-up page, then the viewer.
int child(const std::string& file, const std::string& app, std::int64_t cap_gib) {
  capAddressSpace(cap_gib);
  int argc = 1;
  char name[] = "hostile_bench";
  char* argv[] = {name, nullptr};
  QApplication qapp(argc, argv);
  b::PageWindow window(app, {file});
  const b::FillTiming fill = window.reload();
  b::TickProbe probe;
  probe.arm();
  const b::ViewerTiming viewer = b::timeViewerWindow(window.services(), window.shared(), file);
  const double viewer_gap = probe.disarm();
  std::printf("%.0f %.3f %.3f %d %.3f %.3f %dx%d\n",
              static_cast<double>(b::peakResidentBytes()) / (1 << 20), fill.handler_seconds,
              fill.longest_tick_gap, fill.cells_filled, viewer.seconds, viewer_gap, viewer.width,
              viewer.height);
  return 0;
}

// The child of --page: a start-up page of 98 copies of the file.
int pageChild(const std::string& file, const std::string& app, std::int64_t cap_gib) {
  capAddressSpace(cap_gib);
  int argc = 1;
  char name[] = "hostile_bench";
  char* argv[] = {name, nullptr};
  QApplication qapp(argc, argv);
  b::PageWindow window(app, std::vector<std::string>(rindova::kCellsPerPage, file));
  const b::FillTiming fill = window.reload();
  std::printf("%.0f %.3f %.3f %d\n", static_cast<double>(b::peakResidentBytes()) / (1 << 20),
              fill.handler_seconds, fill.longest_tick_gap, fill.cells_filled);
  return 0;
}

// The child of --copy-mib: a right-click copies a file of that size into a
// destination folder; the longest stretch without the event loop from the
// press until the copy's message box is up (which is then closed).
int copyChild(const std::string& app, std::int64_t mib) {
  int argc = 1;
  char name[] = "hostile_bench";
  char* argv[] = {name, nullptr};
  QApplication qapp(argc, argv);
  const std::string big = app + "/big.jpg";
  {
    std::FILE* f = std::fopen(big.c_str(), "wb");
    if (!f) return 2;
    std::vector<char> block(1 << 20, 'x');
    for (std::int64_t i = 0; i < mib; ++i) std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
  }
  const std::string dest = app + "/dest";
  QDir().mkpath(QString::fromStdString(dest));
  b::PageWindow window(app, {big});
  window.reload();
  window.shared().CopyFolder = dest;
  b::TickProbe probe;
  b::Stopwatch watch;
  double until_message = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      until_message = watch.seconds();
      box->close();
    }
  });
  closer.start(2);
  probe.arm();
  watch.restart();
  window.deliver(
      rindova::Event{"pImage", 1, rindova::EventKind::MouseDown, rindova::MouseButton::Right});
  const double gap = probe.disarm();
  std::printf("%.3f %.3f\n", until_message, gap);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  b::Flags flags(argc, argv, kUsage);
  const std::string child_file = flags.text("child", "");
  const std::string page_file = flags.text("page-child", "");
  const bool page = flags.given("page");
  const std::string only = flags.text("only", "");
  const std::string child_app = flags.text("app", "");
  const std::string write_to = flags.text("write", "");
  const std::int64_t copy_mib = flags.integer("copy-mib", 1024, 1);
  const bool copy_child = flags.given("copy-child");
  const std::string dir = flags.text("dir", b::defaultScratchParent());
  const std::string extra = flags.text("extra", "");
  const bool full_png = flags.given("full-png");
  const std::int64_t cap_gib = flags.integer("cap-gib", 8, 1);
  flags.rejectUnknown();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!child_file.empty()) return child(child_file, child_app, cap_gib);
  if (!page_file.empty()) return pageChild(page_file, child_app, cap_gib);
  if (copy_child) return copyChild(child_app, copy_mib);

  if (!write_to.empty()) {
    for (const auto& [name, bytes] : hostileFiles(full_png))
      if (!t::writeFile(write_to + "/" + name, bytes)) return 2;
    return 0;
  }

  b::ScratchFolder scratch(dir, "hostile");
  const std::string folder = scratch.subfolder("files");
  // Made by a child, so that this process stays small: a child's peak
  // memory starts from its parent's at the fork.
  const std::string self = b::selfExecutable();
  std::vector<std::string> make = {self, "--write=" + folder};
  if (full_png) make.push_back("--full-png");
  if (b::runProcess(make).exit_status != 0) return 2;
  std::vector<std::string> paths;
  for (const QFileInfo& info :
       QDir(QString::fromStdString(folder)).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed))
    paths.push_back(info.absoluteFilePath().toStdString());
  if (!extra.empty()) {
    for (const QFileInfo& info : QDir(QString::fromStdString(extra)).entryInfoList(QDir::Files))
      paths.push_back(info.absoluteFilePath().toStdString());
  }
  if (!only.empty())
    std::erase_if(paths, [&](const std::string& p) {
      return p.substr(p.rfind('/') + 1).find(only) == std::string::npos;
    });
  std::printf("%s\n", b::describeMachine(folder).c_str());
  std::printf("decode budget %lld MiB\n",
              static_cast<long long>(rindova::qt::DecodeShare::totalBytes() >> 20));
  std::printf("%-28s %9s %10s %8s %6s %10s %8s %s\n", "file", "peak MiB", "page fill", "fill gap",
              "cells", "viewer", "gap", "shown");
  int n = 0;
  for (const std::string& path : paths) {
    const std::string app = scratch.subfolder("app-" + std::to_string(n++));
    std::vector<std::string> lines;
    const std::string out = app + "/out.txt";
    const b::ProcessRun run = b::runProcess(
        {self, "--child=" + path, "--app=" + app, "--cap-gib=" + std::to_string(cap_gib)}, out);
    std::FILE* f = std::fopen(out.c_str(), "r");
    char line[256] = "";
    if (f) {
      if (!std::fgets(line, sizeof line, f)) line[0] = 0;
      std::fclose(f);
    }
    double peak = 0, fill = 0, fill_gap = 0, viewer = 0, viewer_gap = 0;
    int cells = 0;
    char shown[64] = "";
    const std::string name = path.substr(path.rfind('/') + 1);
    if (std::sscanf(line, "%lf %lf %lf %d %lf %lf %63s", &peak, &fill, &fill_gap, &cells, &viewer,
                    &viewer_gap, shown) == 7)
      std::printf("%-28s %9.0f %9.3fs %7.3fs %6d %9.3fs %7.3fs %s\n", name.c_str(), peak, fill,
                  fill_gap, cells, viewer, viewer_gap, shown);
    else
      std::printf("%-28s child ended with status %d after %.1f s\n", name.c_str(), run.exit_status,
                  run.seconds);
    if (page) {
      const std::string page_app = scratch.subfolder("page-" + std::to_string(n));
      const std::string page_out = page_app + "/out.txt";
      const b::ProcessRun page_run =
          b::runProcess({self, "--page-child=" + path, "--app=" + page_app,
                         "--cap-gib=" + std::to_string(cap_gib)},
                        page_out);
      double page_peak = 0, page_fill = 0, page_gap = 0;
      int page_cells = 0;
      std::FILE* pf = std::fopen(page_out.c_str(), "r");
      const int read =
          pf ? std::fscanf(pf, "%lf %lf %lf %d", &page_peak, &page_fill, &page_gap, &page_cells)
             : 0;
      if (pf) std::fclose(pf);
      if (read == 4)
        std::printf("%-28s   page of 98: peak %.0f MiB, fill %.3f s, gap %.3f s, %d cells\n", "",
                    page_peak, page_fill, page_gap, page_cells);
      else
        std::printf("%-28s   page of 98: child ended with status %d after %.1f s\n", "",
                    page_run.exit_status, page_run.seconds);
    }
    std::fflush(stdout);
  }
  // The copy of a large file, which runs while the window keeps painting.
  const std::string app = scratch.subfolder("copy");
  const std::string out = app + "/out.txt";
  b::runProcess({self, "--copy-child", "--app=" + app, "--copy-mib=" + std::to_string(copy_mib)},
                out);
  double until_message = 0, gap = 0;
  if (std::FILE* f = std::fopen(out.c_str(), "r")) {
    if (std::fscanf(f, "%lf %lf", &until_message, &gap) != 2) until_message = gap = 0;
    std::fclose(f);
  }
  std::printf(
      "copy of %lld MiB: message after %.3f s, longest stretch without the event loop "
      "%.3f s\n",
      static_cast<long long>(copy_mib), until_message, gap);
  return 0;
}
