/*
 * Decodes every path at the given size on a private thread pool and returns the elapsed time with
 * the count of non-null images.
 */
#include "bench/page/reader_pool.h"

#include <QImage>
#include <QImageReader>
#include <QString>
#include <QThreadPool>
#include <atomic>

#include "bench/common/wall_clock.h"

namespace rindova::bench {

ReaderPoolRun runReaderPool(const std::vector<std::string>& paths, int side, int threads) {
  QThreadPool pool;
  pool.setMaxThreadCount(threads);
  std::atomic<int> decoded{0};
  const Stopwatch watch;
  for (const std::string& path : paths) {
    pool.start([&decoded, path, side] {
      QImageReader reader(QString::fromStdString(path));
      reader.setScaledSize(QSize(side, side));
      if (!reader.read().isNull()) decoded += 1;
    });
  }
  // The tasks hold a reference to decoded, so all must end before it is read or leaves scope.
  pool.waitForDone();
  return {watch.seconds(), decoded.load()};
}

}  // namespace rindova::bench
