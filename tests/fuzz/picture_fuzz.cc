// Random-mutation fuzzing of the picture loader and the WMF player.
//
//   picture_fuzz <corpus folder> <seconds> [seed]
//     mutates the seed files of the folder (bit flips, byte inserts and
//     deletes, truncation, splicing, repeated chunks, interesting values in
//     the header fields) and feeds each mutant to decodePicture, for a cell
//     and for the viewer, and to renderWmf, for the given time.  Exits 0
//     when nothing crashed.  The input being decoded is kept in a file
//     whose path is printed first, so that a crash leaves its reproducer.
//   picture_fuzz --write-seeds <folder>
//     writes the seed corpus (small files of every kind and variant the
//     loader reads).  The CMYK JPEG seed comes from ImageMagick instead:
//       convert -size 16x16 xc:'cmyk(10%,80%,60%,5%)' -quality 90 jpeg-cmyk.jpg

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "pictures/picture_loader.h"
#include "pictures/wmf/render_wmf.h"
#include "tests/widgets/hostile_pictures.h"
#include "tests/widgets/picture_files.h"
#include "tests/widgets/wmf_builder.h"

namespace t = rindova::test;
using rindova::qt::decodePicture;
using rindova::qt::PictureUse;
using rindova::qt::renderWmf;

namespace {

// The rectangle goes in twice in different orders, first l, top, r, b and then top, b, l, r, so a
// change to the field list must keep the two in step.
QByteArray region(int l, int top, int r, int b) {
  // One scan of one rectangle.
  QByteArray p;
  for (int v : {0, 6, 0, 0, 0, 1, 1, l, top, r, b, 2, top, b, l, r, 2}) t::putU16(p, v);
  return p;
}

// Each entry is a file name and its bytes. The name matters for the corpus folder alone: main
// copies every input to a file without a suffix before decoding it.
std::vector<std::pair<QString, QByteArray>> seeds() {
  const QColor red(220, 20, 30);
  std::vector<std::pair<QString, QByteArray>> out;
  // One noise picture feeds most of the encoded seeds, so these differ in format rather than in
  // content.
  const QImage noise = t::noise(16, 12);
  out.emplace_back("bmp-24.bmp", t::encoded(noise, "bmp"));
  out.emplace_back("bmp-8.bmp", t::encoded(noise.convertToFormat(QImage::Format_Indexed8), "bmp"));
  out.emplace_back("bmp-1.bmp", t::encoded(noise.convertToFormat(QImage::Format_Mono), "bmp"));
  out.emplace_back("bmp-32.bmp", t::encoded(noise.convertToFormat(QImage::Format_ARGB32), "bmp"));
  out.emplace_back("bmp-rle8.bmp", t::rle8Bmp(red));
  out.emplace_back("bmp-rle4.bmp", t::rle4Bmp(red));
  out.emplace_back("bmp-bitfields.bmp", t::bitfieldsBmp(red));
  out.emplace_back("bmp-core.bmp", t::coreBmp(red));
  out.emplace_back("jpeg-baseline.jpg", t::encoded(noise, "jpeg"));
  out.emplace_back("jpeg-progressive.jpg", t::encoded(noise, "jpeg", true));
  out.emplace_back("jpeg-grey.jpg",
                   t::encoded(noise.convertToFormat(QImage::Format_Grayscale8), "jpeg"));
  out.emplace_back("gif-two-frames.gif", t::gifFile(12, 8, {red, Qt::blue}));
  out.emplace_back("ico-bmp-and-png.ico", t::icoFile({{16, red, false}, {32, Qt::blue, true}}));
  out.emplace_back("bmp-top-down.bmp", t::topDownBmp(16, 12));
  // Pictures inside a metafile's bitmap record: as named, and not.
  out.emplace_back("wmf-jpeg-inside.wmf",
                   t::wmfWithPicture(4, t::encoded(noise, "jpeg", true), noise.size()));
  out.emplace_back("wmf-png-inside.wmf",
                   t::wmfWithPicture(5, t::encoded(noise, "png"), noise.size()));
  out.emplace_back("wmf-svg-inside.wmf", t::wmfWithPicture(4, t::svgSquare(), QSize(64, 64)));

  {
    t::WmfBuilder b;
    // Metafile objects are numbered in order of creation, so select(0) takes the pen and select(1)
    // the brush. Adding a create call earlier in a chain shifts every later number.
    b.createPen(0, 3, Qt::blue).select(0).createBrush(0, red).select(1);
    b.rectangle(5, 5, 40, 40).ellipse(10, 10, 60, 50).roundRect(0, 50, 60, 95, 10, 10);
    b.polygon({{60, 10}, {95, 40}, {70, 90}}).polyline({{0, 0}, {99, 99}, {0, 99}});
    b.polyPolygon({{{50, 50}, {90, 50}, {90, 90}}, {{60, 60}, {80, 60}, {80, 80}}});
    b.arcFamily(0x0817, 10, 10, 90, 90, {90, 50}, {50, 10})
        .arcFamily(0x081A, 20, 20, 80, 80, {80, 50}, {20, 50});
    b.arcFamily(0x0830, 30, 30, 70, 70, {30, 50}, {70, 50}).moveTo(0, 50).lineTo(99, 50);
    out.emplace_back("wmf-shapes.wmf", b.placeable(0, 0, 100, 100, 96));
  }
  {
    t::WmfBuilder b;
    b.createFont(-20, 128,
                 QByteArray("\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E"))
        .select(0);
    b.setTextColor(Qt::black).setBkColor(Qt::yellow).setBkMode(2).setTextAlign(24);
    // There is one advance per byte, not per character: six bytes, six entries, with every second
    // one zero.
    b.extTextOut(5, 40, "\x93\xFA\x96\x7B\x8C\xEA", 0x0006, QRect(0, 0, 90, 50),
                 {20, 0, 20, 0, 20, 0});
    b.createFont(16, 0, "Arial", 700).select(1).setTextAlign(1).textOut(0, 70, "Text");
    out.emplace_back("wmf-text.wmf", b.placeable(0, 0, 100, 100, 96));
  }
  {
    // Three pixels at 24 bits take 9 bytes, which a DIB row pads to 12, so even this tiny picture
    // has padding to be skipped.
    QImage small(3, 2, QImage::Format_RGB32);
    small.fill(Qt::green);
    small.setPixelColor(1, 1, Qt::red);
    t::WmfBuilder b;
    b.stretchDib(0, 0, 50, 50, small)
        .dibStretchBlt(50, 0, 50, 50, small)
        .setDibToDevice(10, 60, small);
    // The explicit length 4 is needed because the literal contains zero bytes; without it
    // QByteArray would stop after the first byte.
    b.raw(0x0142, QByteArray("\x06\x00\x00\x00", 4) + t::dib24(small));
    b.select(0).record(0x061D, {0x0021, 0x00F0, 20, 20, 70, 70});
    out.emplace_back("wmf-bitmaps.wmf", b.placeable(0, 0, 100, 100, 96));
  }
  {
    t::WmfBuilder b;
    b.createPen(5, 0, Qt::black).select(0).createBrush(2, Qt::blue, 4).select(1);
    // The clip changes sit between saveDc and restoreDc(-1), which returns to the latest saved
    // state, so they do not limit the shapes drawn further down.
    b.saveDc()
        .intersectClip(10, 10, 90, 90)
        .excludeClip(40, 40, 60, 60)
        .rectangle(0, 0, 100, 100)
        .restoreDc(-1);
    // The pen is object 0 and the brush object 1, so this region becomes object 2, the number the
    // next three records carry.
    b.raw(0x06FF, region(20, 20, 50, 50))
        .record(0x012C, {2})
        .record(0x0228, {2, 1})
        .record(0x012B, {2});
    // The brush is still selected when deleteObject(1) removes it, a state the player has to cope
    // with.
    b.setRop2(7).ellipse(0, 0, 100, 100).deleteObject(1).deleteObject(2);
    out.emplace_back("wmf-clip-and-regions.wmf", b.placeable(0, 0, 100, 100, 96));
  }
  {
    t::WmfBuilder b;
    // A window of 200 by -100 on a viewport of 100 by 100 halves x and flips y: the rectangle (10,
    // -10, 190, -90) lands on (5, 10, 95, 90).
    b.setMapMode(8).setWindowOrg(0, 0).setWindowExt(200, -100).setViewportOrg(0, 0).setViewportExt(
        100, 100);
    b.createBrush(0, Qt::red).select(0).rectangle(10, -10, 190, -90);
    b.setMapMode(2).rectangle(0, 0, 100, -100).setMapMode(7).ellipse(0, 0, 50, 50);
    out.emplace_back("wmf-plain-mapping.wmf", b.plain());
  }
  // Outlines whose sloped edges run down a 64-Mpixel frame.
  out.emplace_back("wmf-stroked-zigzag.wmf", t::strokedZigzagWmf(8, 8192, 20));
  return out;
}

// The result is the exit status. A folder that could not be made shows up as a failed write of the
// first seed, and the first failure ends the loop with 1.
int writeSeeds(const QString& folder) {
  QDir().mkpath(folder);
  for (const auto& [name, bytes] : seeds()) {
    if (!t::writeFile((folder + "/" + name).toStdString(), bytes)) return 1;
  }
  return 0;
}

// All choices draw on one generator, so the same build, seed number and corpus order give the same
// mutants in the same sequence. An additional draw anywhere changes everything after it.
class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : random_(seed) {}

  // The corpus must not be empty, which main checks beforehand. One to four steps work on the same
  // copy, so their damage adds up while the seed itself stays intact.
  QByteArray mutate(const std::vector<QByteArray>& corpus) {
    QByteArray data = corpus[below(corpus.size())];
    const int rounds = 1 + static_cast<int>(below(4));
    for (int i = 0; i < rounds; ++i) step(data, corpus);
    return data;
  }

 private:
  // Gives 0 to n - 1. Zero is handled apart because n - 1 would wrap round to the largest size_t;
  // the caller must still not index an empty container with the result.
  std::size_t below(std::size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  // An offset, half the time in the first 64 bytes where the headers are.
  qsizetype offset(const QByteArray& d) {
    if (d.isEmpty()) return 0;
    // With 1000 bytes, half the draws fall in 0 to 63 and the rest in 0 to 999. The size itself is
    // not returned, so an insert into non-empty data lands before its last byte at the latest.
    const qsizetype limit = below(2) ? std::min<qsizetype>(d.size(), 64) : d.size();
    return static_cast<qsizetype>(below(static_cast<std::size_t>(limit)));
  }

  // Earlier steps may have emptied the data. Most cases then leave it alone, while inserting and
  // splicing can fill it again.
  void step(QByteArray& d, const std::vector<QByteArray>& corpus) {
    static const std::uint32_t kInteresting[] = {
        0,      1,      2,       3,      0x7F,  0x80,       0xFF,       0x100,     0x7FFF,
        0x8000, 0xFFFF, 0x10000, 0x4000, 16384, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    // Values 7 and 8 both reach the default case, so an interesting value is twice as likely as
    // any other single mutation.
    switch (below(9)) {
      case 0:  // flip a bit
        if (!d.isEmpty()) d[offset(d)] = static_cast<char>(d[offset(d)] ^ (1 << below(8)));
        break;
      case 1:  // set a byte
        if (!d.isEmpty()) d[offset(d)] = static_cast<char>(below(256));
        break;
      case 2: {  // insert bytes
        QByteArray bytes;
        for (std::size_t n = 1 + below(8); n > 0; --n) bytes.append(static_cast<char>(below(256)));
        d.insert(offset(d), bytes);
        break;
      }
      case 3:  // delete bytes
        // QByteArray cuts the count at the end of the data, so a deletion near the end is simply
        // shorter.
        if (!d.isEmpty()) d.remove(offset(d), static_cast<qsizetype>(1 + below(16)));
        break;
      case 4:  // truncate
        // The added 1 makes the full length a possible result, which changes nothing; 0 empties
        // the data.
        d.truncate(static_cast<qsizetype>(below(static_cast<std::size_t>(d.size()) + 1)));
        break;
      case 5: {  // splice with another seed
        const QByteArray& other = corpus[below(corpus.size())];
        if (other.isEmpty()) break;
        const qsizetype at = offset(d);
        const qsizetype from =
            static_cast<qsizetype>(below(static_cast<std::size_t>(other.size())));
        // The head of one file meets the tail of another: at 40 and from 30 with a 100-byte seed
        // give 40 + 70 = 110 bytes.
        d = d.left(at) + other.mid(from);
        break;
      }
      case 6: {  // repeat a chunk
        if (d.size() < 2) break;
        const qsizetype at = offset(d);
        // The chunk is 2 to 65 bytes, or less at the end of the data. It is copied before the
        // loop, so the inserts, at most 32, all add the same bytes, 2080 at the most.
        const QByteArray chunk = d.mid(at, static_cast<qsizetype>(2 + below(64)));
        for (std::size_t n = 1 + below(32); n > 0; --n) d.insert(at, chunk);
        break;
      }
      default: {  // an interesting value, 1, 2 or 4 bytes little-endian
        if (d.isEmpty()) break;
        const std::uint32_t v = kInteresting[below(std::size(kInteresting))];
        const int width = 1 << below(3);
        const qsizetype at = offset(d);
        // The value is cut off at the end of the data instead of extending it. At width 2, 0x8000
        // is stored as 00 80; at width 1 just its low byte, 00, is stored.
        for (int i = 0; i < width && at + i < d.size(); ++i)
          d[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        break;
      }
    }
  }

  std::mt19937 random_;
};

}  // namespace

int main(int argc, char** argv) {
  // The platform must be set before QGuiApplication is constructed, which reads it. A value from
  // the caller's environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // This comes before the other arguments are read, since a corpus folder and a time also make
  // argc 3.
  if (argc == 3 && std::string(argv[1]) == "--write-seeds")
    return writeSeeds(QString::fromLocal8Bit(argv[2]));
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <corpus folder> <seconds> [seed] | --write-seeds <folder>\n",
                 argv[0]);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  // Text that is not a number gives 0, and then the seeds alone are run.
  const double seconds = std::atof(argv[2]);
  const std::uint32_t seed =
      argc > 3 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 20240601u;

  std::vector<QByteArray> corpus;
  // Sorting by name fixes the index of each seed, which a repeatable run depends on. Files that
  // cannot be opened are left out.
  for (const QFileInfo& info : folder.entryInfoList(QDir::Files, QDir::Name)) {
    QFile file(info.filePath());
    if (file.open(QIODevice::ReadOnly)) corpus.push_back(file.readAll());
  }
  if (corpus.empty()) {
    std::fprintf(stderr, "no seeds in %s\n", argv[1]);
    return 2;
  }

  QTemporaryDir work;
  if (!work.isValid()) return 2;
  const std::string input = work.filePath("input").toStdString();
  std::printf("%zu seeds, seed %u, current input kept in %s\n", corpus.size(), seed, input.c_str());
  // Output to a pipe or file is buffered, and a crash would lose the path without this flush.
  std::fflush(stdout);

  // Inputs slower than this are kept in $PICTURE_FUZZ_SLOW_DIR, when set.
  constexpr qint64 kSlowMs = 1000;
  const QString slow_folder = qEnvironmentVariable("PICTURE_FUZZ_SLOW_DIR");
  Mutator mutator(seed);
  QElapsedTimer timer;
  timer.start();
  long runs = 0;
  // The seeds as they are first, then mutants until the time is up.
  while (runs < static_cast<long>(corpus.size()) || timer.elapsed() < seconds * 1000) {
    // Mutants are made from the seeds and not from earlier mutants, so damage does not build up
    // over a long run.
    const QByteArray data = runs < static_cast<long>(corpus.size())
                                ? corpus[static_cast<size_t>(runs)]
                                : mutator.mutate(corpus);
    // Writing comes before decoding, so after a crash the file holds the input responsible. A
    // crash also skips the destructor of the temporary folder, which would delete it.
    if (!t::writeFile(input, data)) return 2;
    QElapsedTimer one;
    one.start();
    decodePicture(input, PictureUse::Cell);
    decodePicture(input, PictureUse::Viewer);
    // The player gets every input directly, including those that are not metafiles, once without a
    // size and once for 32 x 32.
    renderWmf(data);
    renderWmf(data, QSize(32, 32));
    // The time covers all four calls together, not a single decode.
    if (one.elapsed() > kSlowMs && !slow_folder.isEmpty()) {
      const QString kept = QStringLiteral("%1/slow-%2").arg(slow_folder).arg(runs);
      t::writeFile(kept.toStdString(), data);
      std::printf("slow input (%lld ms) kept in %s\n", static_cast<long long>(one.elapsed()),
                  qPrintable(kept));
    }
    ++runs;
  }
  std::printf("%ld inputs in %.1f s, no crash\n", runs, timer.elapsed() / 1000.0);
  return 0;
}
