/*
 * Turns the bytes of a metafile into a transparent picture by playing its records in file order.
 * Both render functions and the size query parse the header and frame first, and give up before
 * any pixel memory exists when either fails. Rendering then checks the size, allocates the pixels
 * and feeds records to one player, which carries drawing state from record to record. Ending early
 * is no failure: the picture keeps what was drawn.
 */
#include "pictures/wmf/render_wmf.h"

#include <QPainter>
#include <cstdlib>

#include "pictures/wmf/wmf_frame.h"
#include "pictures/wmf/wmf_limits.h"
#include "pictures/wmf/wmf_player.h"
#include "pictures/wmf/wmf_reader.h"

namespace rindova::qt {

namespace {

struct Parsed {
  wmf::WmfHeader header;
  wmf::Frame frame;
};

std::optional<Parsed> parse(const QByteArray& bytes) {
  const auto header = wmf::readWmfHeader(bytes);
  if (!header) return std::nullopt;
  const auto frame = wmf::findFrame(bytes, *header);
  if (!frame) return std::nullopt;
  return Parsed{*header, *frame};
}

QImage render(const QByteArray& bytes, const Parsed& parsed, QSize size, Deadline deadline,
              const std::stop_token& stop) {
  // The size may come from the file itself, so it is checked here for both entry points; the
  // product is taken in 64 bits.
  if (size.width() < 1 || size.height() < 1 || size.width() > wmf::kMaxOutputSide ||
      size.height() > wmf::kMaxOutputSide ||
      std::int64_t{size.width()} * size.height() > wmf::kMaxOutputPixels)
    return {};
  // Zeroed memory is transparent in premultiplied ARGB, and the system
  // makes its pages real only where the player draws: a large frame that
  // the records leave mostly empty costs little.
  const auto bytes_per_line = static_cast<qsizetype>(size.width()) * 4;
  auto* pixels = static_cast<uchar*>(
      std::calloc(static_cast<size_t>(size.height()), static_cast<size_t>(bytes_per_line)));
  if (pixels == nullptr) return {};
  // The image now owns the buffer, which its cleanup function frees with the last copy sharing it.
  QImage image(
      pixels, size.width(), size.height(), bytes_per_line, QImage::Format_ARGB32_Premultiplied,
      [](void* p) { std::free(p); }, pixels);
  // A null image has not taken the buffer, so it is still ours to free.
  if (image.isNull()) {
    std::free(pixels);
    return {};
  }
  QPainter painter(&image);
  wmf::Player player(painter, parsed.header, parsed.frame, size, deadline, stop);
  wmf::WmfRecordReader reader(bytes, parsed.header.first_record);
  wmf::WmfRecord record;
  // The deadline and the stop are looked at before each record, so between records playing ends at
  // once.
  while (reader.next(record))
    if (ended(deadline, stop) || !player.play(record)) break;
  // The painter must let go of the image before it is handed to the caller.
  painter.end();
  return image;
}

}  // namespace

QImage renderWmf(const QByteArray& bytes) {
  const auto parsed = parse(bytes);
  if (!parsed) return {};
  return render(bytes, *parsed, parsed->frame.natural, kNoDeadline, {});
}

QImage renderWmf(const QByteArray& bytes, QSize size, Deadline deadline,
                 const std::stop_token& stop) {
  const auto parsed = parse(bytes);
  if (!parsed) return {};
  return render(bytes, *parsed, size, deadline, stop);
}

// Allocates no pixels, so a caller can charge its budget for the picture before rendering it.
std::optional<QSize> wmfNaturalSize(const QByteArray& bytes) {
  const auto parsed = parse(bytes);
  if (!parsed) return std::nullopt;
  return parsed->frame.natural;
}

}  // namespace rindova::qt
