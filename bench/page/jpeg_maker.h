#pragma once

// The photographs the page benchmark decodes, generated with QImage and
// QImageWriter: a colour gradient with per-pixel noise, so that the files
// are as hard to compress (and to decode) as photographs, not flat colour.

#include <string>
#include <vector>

namespace rindova::bench {

struct JpegForm {
  int width = 4000;
  int height = 3000;
  int quality = 90;
};

// Writes `count` JPEG files "<folder>/photo_NNN.jpg" on `threads` threads
// (each file its own gradient and noise) and returns their paths in order.
// Exits the program with a message when a file cannot be written.
std::vector<std::string> makeJpegs(const std::string& folder, int count, const JpegForm& design,
                                   int threads);

}  // namespace rindova::bench
