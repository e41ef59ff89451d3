/*
 * Parses a metafile's header and frame, then plays its records in order into a transparent image.
 * Both renderWmf overloads and wmfNaturalSize use the same parse, so bytes it rejects give a null
 * image or no size.
 */
#include "platform/qt/wmf/render_wmf.h"

#include <QPainter>

#include "platform/qt/wmf/wmf_frame.h"
#include "platform/qt/wmf/wmf_limits.h"
#include "platform/qt/wmf/wmf_player.h"
#include "platform/qt/wmf/wmf_reader.h"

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

QImage render(const QByteArray& bytes, const Parsed& parsed, QSize size, Deadline deadline) {
  // The product is taken in 64 bits: 16384 x 4096 is exactly the limit of 64 Mi pixels and passes,
  // 16384 x 4097 does not.
  if (size.width() < 1 || size.height() < 1 || size.width() > wmf::kMaxOutputSide ||
      size.height() > wmf::kMaxOutputSide ||
      std::int64_t{size.width()} * size.height() > wmf::kMaxOutputPixels)
    return {};
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  image.fill(Qt::transparent);
  QPainter painter(&image);
  wmf::Player player(painter, parsed.header, parsed.frame, size);
  wmf::WmfRecordReader reader(bytes, parsed.header.first_record);
  wmf::WmfRecord record;
  // The deadline is looked at between records; a stop by time or by the player still returns what
  // was drawn so far.
  while (reader.next(record))
    if (passed(deadline) || !player.play(record)) break;
  painter.end();
  return image;
}

}  // namespace

QImage renderWmf(const QByteArray& bytes) {
  const auto parsed = parse(bytes);
  if (!parsed) return {};
  return render(bytes, *parsed, parsed->frame.natural, kNoDeadline);
}

QImage renderWmf(const QByteArray& bytes, QSize size, Deadline deadline) {
  const auto parsed = parse(bytes);
  if (!parsed) return {};
  return render(bytes, *parsed, size, deadline);
}

std::optional<QSize> wmfNaturalSize(const QByteArray& bytes) {
  const auto parsed = parse(bytes);
  if (!parsed) return std::nullopt;
  return parsed->frame.natural;
}

}  // namespace rindova::qt
