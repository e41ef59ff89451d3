// libFuzzer target: one input as a picture file, decoded for a cell and for
// the viewer with the loader's own bounds and deadlines.  Built only by the
// "fuzz" preset (clang, -fsanitize=fuzzer,address,undefined); run by
// bench/hostile/run_fuzzers.sh.

#include <unistd.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pictures/picture_loader.h"
#include "tests/widgets/picture_files.h"

namespace {

std::string* input_path = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's readers warn on every damaged file; the fuzzer's output is the
  // findings.
  qputenv("QT_LOGGING_RULES", "qt.gui.imageio*=false");
  static QGuiApplication app(*argc, *argv);
  static QTemporaryDir dir;
  input_path = new std::string(dir.filePath("input").toStdString());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (!rindova::test::writeFile(*input_path, bytes)) std::abort();
  rindova::qt::decodePicture(*input_path, rindova::qt::PictureUse::Cell);
  rindova::qt::decodePicture(*input_path, rindova::qt::PictureUse::Viewer);
  return 0;
}
