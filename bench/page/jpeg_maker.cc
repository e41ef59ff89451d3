/*
 * Generates test photographs in memory and writes them as JPEG files from a pool of threads.
 * makeJpegs() fixes all paths first, then its threads take indices from a shared counter, and
 * photograph() derives each picture from its index alone, so the result does not depend on which
 * thread drew it.
 */
#include "bench/page/jpeg_maker.h"

#include <QImage>
#include <QImageWriter>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace rindova::bench {
namespace {

// xorshift64*: fast, and different for every file.
class Noise {
 public:
  // The multiplication binds before the OR, so the state is odd and not zero; an xorshift state of
  // zero would stay zero for good.
  explicit Noise(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL | 1) {}
  std::uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }

 private:
  std::uint64_t state_;
};

int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

QImage photograph(const JpegForm& design, int n) {
  QImage image(design.width, design.height, QImage::Format_RGB32);
  Noise noise(static_cast<std::uint64_t>(n) + 1);
  const int phase = n * 37;
  for (int y = 0; y < design.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const int gy = (y * 255) / design.height;
    for (int x = 0; x < design.width; x += 4) {
      std::uint64_t r = noise.next();
      // One 64-bit draw serves four pixels: each uses the low 16 bits (6 + 6 + 4), then shifts
      // them out.
      for (int k = 0; k < 4 && x + k < design.width; ++k, r >>= 16) {
        const int gx = ((x + k) * 255) / design.width;
        // Noise of +-24 over the gradient.
        const int d0 = int(r & 0x3F) - 24, d1 = int((r >> 6) & 0x3F) - 24,
                  d2 = int((r >> 12) & 0xF) * 3 - 24;
        line[x + k] = qRgb(clampByte((gx + phase) % 256 + d0), clampByte(gy + d1),
                           clampByte(255 - (gx + gy) / 2 + d2));
      }
    }
  }
  return image;
}

}  // namespace

std::vector<std::string> makeJpegs(const std::string& folder, int count, const JpegForm& design,
                                   int threads) {
  std::vector<std::string> paths;
  for (int n = 1; n <= count; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/photo_%03d.jpg", n);
    paths.push_back(folder + name);
  }
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    // fetch_add hands each index to one thread, so no two write the same file.
    for (int i; (i = next.fetch_add(1)) < count;) {
      QImageWriter writer(QString::fromStdString(paths[static_cast<std::size_t>(i)]), "jpeg");
      writer.setQuality(design.quality);
      if (!writer.write(photograph(design, i))) {
        std::fprintf(stderr, "cannot write %s: %s\n", paths[static_cast<std::size_t>(i)].c_str(),
                     writer.errorString().toLocal8Bit().constData());
        failed = true;
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < (threads < 1 ? 1 : threads); ++t) pool.emplace_back(work);
  for (auto& t : pool) t.join();
  // Checked after the joins, so the other files are finished before the program ends.
  if (failed) std::exit(2);
  return paths;
}

}  // namespace rindova::bench
