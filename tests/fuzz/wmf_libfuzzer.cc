// libFuzzer target: one input as a metafile, played as the program plays
// it: at its natural size within the viewer's decode time, and onto a
// 32 x 32 cell within the cell's, besides the player's bounds of work.
// Built only by the "fuzz" preset; run by bench/hostile/run_fuzzers.sh.

#include <QGuiApplication>
#include <QSize>
#include <chrono>
#include <cstdint>

#include "pictures/picture_limits.h"
#include "pictures/wmf/render_wmf.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using std::chrono::steady_clock;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (const auto natural = rindova::qt::wmfNaturalSize(bytes))
    rindova::qt::renderWmf(bytes, *natural, steady_clock::now() + rindova::qt::kViewerDecodeTime);
  rindova::qt::renderWmf(bytes, QSize(32, 32), steady_clock::now() + rindova::qt::kCellDecodeTime);
  return 0;
}
