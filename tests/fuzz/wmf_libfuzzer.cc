// libFuzzer target: one input as a metafile, played at its natural size and
// onto a 32 x 32 cell within the player's bounds of work.  Built only by
// the "fuzz" preset; run by bench/fuzz/run_fuzzers.sh.

#include <QGuiApplication>
#include <QSize>
#include <cstdint>

#include "pictures/wmf/render_wmf.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  rindova::qt::renderWmf(bytes);
  rindova::qt::renderWmf(bytes, QSize(32, 32));
  return 0;
}
