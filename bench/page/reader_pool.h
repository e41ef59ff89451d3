#pragma once

// The peer of a page not seen before: Qt's own image reader shrinking each
// picture to the cell's side while it decodes (QImageReader::setScaledSize),
// every file a task of one QThreadPool with a given number of threads, as a
// program that scripts Qt would write it.  Timed from the first task queued
// to the last picture decoded.

#include <string>
#include <vector>

namespace rindova::bench {

struct ReaderPoolRun {
  double seconds = 0;
  int decoded = 0;  // pictures that came back non-null
};

ReaderPoolRun runReaderPool(const std::vector<std::string>& paths, int side, int threads);

}  // namespace rindova::bench
