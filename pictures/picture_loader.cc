#include "pictures/picture_loader.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSize>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>
#include <optional>

#include "pictures/colour_table.h"
#include "pictures/deadline_device.h"
#include "pictures/deadline_window_buffer.h"
#include "pictures/decode_budget.h"
#include "pictures/decode_charge.h"
#include "pictures/dib_header.h"
#include "pictures/picture_format.h"
#include "pictures/picture_header.h"
#include "pictures/read_scratch.h"
#include "pictures/wmf/render_wmf.h"

namespace rindova::qt {

namespace {

void raiseAllocationLimit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QImageReader::allocationLimit() < kPictureAllocationLimitMiB)
      QImageReader::setAllocationLimit(kPictureAllocationLimitMiB);
    // Pixel memory goes back to the system when a decode frees it.  By
    // default the C library raises its mapping threshold to the largest
    // block freed (up to 32 MiB), after which each decoding thread's arena
    // keeps its freed pictures: 15 workers decoding 20 MB bitmaps in turn
    // held 520 MB with 128 MiB charged, and a 512 MiB cgroup killed the
    // program.  A fixed threshold maps every block from kPixelBlockBytes
    // on, and unmaps it when freed.
    constexpr int kPixelBlockBytes = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, kPixelBlockBytes);
  });
}

// A regular file opened for reading by its byte path.  Opening never blocks
// (a FIFO or a device is refused by its type, not waited on).
class PictureFile {
 public:
  static std::optional<PictureFile> open(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return std::nullopt;
    }
    return PictureFile(fd, st.st_size);
  }

  PictureFile(PictureFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;
  PictureFile& operator=(PictureFile&&) = delete;
  ~PictureFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  std::int64_t size() const { return size_; }

  // Up to `count` bytes from `offset`; fewer at the end of the file.
  QByteArray read(std::int64_t offset, std::int64_t count) const {
    QByteArray bytes(static_cast<qsizetype>(count), Qt::Uninitialized);
    bytes.truncate(static_cast<qsizetype>(readInto(bytes.data(), offset, count)));
    return bytes;
  }

  // The whole file (as long as it was when opened): into the thread's read
  // scratch when it has one (read_scratch.h), a view valid until the next
  // read on this thread.
  QByteArray readWhole() const {
    ReadScratchScope* scratch = ReadScratchScope::current();
    char* room = scratch ? scratch->room(static_cast<std::size_t>(size_)) : nullptr;
    if (room == nullptr) return read(0, size_);
    return QByteArray::fromRawData(room, static_cast<qsizetype>(readInto(room, 0, size_)));
  }

  // Hands the descriptor to `file`, which then owns it.
  bool handTo(QFile& file) {
    if (!file.open(fd_, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return false;
    fd_ = -1;
    return true;
  }

 private:
  PictureFile(int fd, std::int64_t size) : fd_(fd), size_(size) {}

  std::int64_t readInto(char* to, std::int64_t offset, std::int64_t count) const {
    std::int64_t done = 0;
    while (done < count) {
      const ssize_t n = ::pread(fd_, to + done, static_cast<size_t>(count - done),
                                static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += n;
    }
    return done;
  }
  int fd_;
  std::int64_t size_;
};

// Whether a BMP file can hold the pixels its header declares (see
// dibDataInProportion).  A header too damaged to read is left to Qt's
// reader, which refuses it.
bool bmpInProportion(QByteArrayView head, std::int64_t file_size) {
  constexpr int kFileHeader = 14;
  if (head.size() < kFileHeader + 4) return true;
  const auto header = parseDibHeader(head.sliced(kFileHeader));
  if (!header) return true;
  const std::int64_t palette_entry = header->core() ? 3 : 4;
  const std::int64_t least_offset = kFileHeader + header->header_size + header->maskBytes() +
                                    header->colourCount() * palette_entry;
  std::int64_t offset = qFromLittleEndian<std::uint32_t>(head.data() + 10);
  if (offset < kFileHeader + header->header_size || offset > file_size) offset = least_offset;
  return dibDataInProportion(*header, file_size - offset);
}

int nearness(QSize size, PictureUse use, QSize cell) {
  if (use == PictureUse::Viewer) return 0;
  return std::abs(size.width() - cell.width()) + std::abs(size.height() - cell.height());
}

std::int64_t pixels(QSize size) { return std::int64_t{size.width()} * size.height(); }

// The icon entry a use shows: the nearest to the cell's size for a cell (the
// larger of two as near), the largest for the viewer; the first of equals.
// Sizes are the entries' own (picture_header.h).
std::optional<IconEntryLayout> chooseIconEntry(const std::vector<IconEntryLayout>& entries,
                                               PictureUse use, QSize cell) {
  std::optional<IconEntryLayout> best;
  for (const IconEntryLayout& e : entries) {
    const int near = best ? nearness(best->size, use, cell) : 0;
    const int here = nearness(e.size, use, cell);
    const bool better =
        !best || here < near || (here == near && pixels(e.size) > pixels(best->size));
    if (better) best = e;
  }
  return best;
}

// The picture a JPEG decode produces: the natural size for the viewer, for
// a cell the reduction the reader picks for the cell (a denominator up to 8).
std::int64_t jpegOutputBytes(QSize natural, PictureUse use, QSize cell) {
  if (use == PictureUse::Viewer) return pixels(natural) * 4;
  const int d =
      std::clamp(std::min(natural.width() / cell.width(), natural.height() / cell.height()), 1, 8);
  const std::int64_t w = (natural.width() + d - 1) / d;
  const std::int64_t h = (natural.height() + d - 1) / d;
  // The reduced picture and the reader's copy of it at the cell's size.
  return w * h * 4 * 2;
}

// Qt's smooth filter costs more the farther a side shrinks (8 x 524,469
// pixels took 0.17 s, 2,048 x 2,048 0.02 s): a side more than
// kCellPreShrink times the cell's is first taken down to that by sampling,
// which leaves the filter as many pixels to average as it needs.
QImage toCell(QImage image, QSize cell) {
  if (image.isNull() || image.size() == cell) return image;
  constexpr int kCellPreShrink = 8;
  const QSize most = cell * kCellPreShrink;
  if (image.width() > most.width() || image.height() > most.height())
    image =
        image.scaled(std::min(image.width(), most.width()), std::min(image.height(), most.height()),
                     Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return image.scaled(cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A picture that carries a colour profile is shown in sRGB, the screen's
// colours; one without a profile is taken as sRGB already and kept as is.
QImage toScreenColours(QImage image) {
  const QColorSpace space = image.colorSpace();
  if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb)) return image;
  image.convertToColorSpace(QColorSpace::SRgb);
  return image;
}

// What a decode by Qt's readers holds besides its file: the decoded
// picture (and the copy a cell makes of it on the way to 32 x 32, or an
// icon reader's converted copy), and a JPEG's coefficients when its decoder
// keeps them all.  Read from the file's own headers; the icon entry to show
// is chosen here too.  nullopt: the picture cannot be loaded.
struct QtDecodePlan {
  std::int64_t charge = 0;
  int icon_entry = -1;
  // The picture the reader gives (a JPEG's), which turning it upright
  // copies.
  std::int64_t output = 0;
  // A JPEG's window (deadline_window_buffer.h).
  std::int64_t window = kDeadlineReadBytes;
};

// A BMP decoded: the picture at 4 bytes a pixel by the header's absolute
// height (a top-down bitmap declares a negative one), and for a cell its
// converted copy on the way to the cell's size.  The header comes from the
// file; one Qt reads but the header reader does not know is charged by the
// size Qt's reader tells.
std::int64_t bmpCharge(QByteArrayView head, QSize reader_size, PictureUse use) {
  constexpr int kFileHeader = 14;
  const auto header =
      head.size() > kFileHeader ? parseDibHeader(head.sliced(kFileHeader)) : std::nullopt;
  const double pixels = header
                            ? header->pixels()
                            : static_cast<double>(std::abs(std::int64_t{reader_size.width()})) *
                                  static_cast<double>(std::abs(std::int64_t{reader_size.height()}));
  const double bytes = pixels * 4 * (use == PictureUse::Cell ? 2 : 1);
  // Past any budget: refused.
  return bytes >= 0x1p62 ? std::int64_t{1} << 62 : static_cast<std::int64_t>(bytes);
}

std::optional<QtDecodePlan> planQtDecode(QByteArray& bytes, PictureFormat format, PictureUse use,
                                         QSize cell) {
  QtDecodePlan plan;
  plan.charge = bytes.size();
  switch (format) {
    case PictureFormat::Jpeg: {
      const auto layout = readJpegLayout(bytes);
      if (!layout) return std::nullopt;
      const std::int64_t output = jpegOutputBytes(layout->size, use, cell);
      const auto held = jpegHeldBytes(bytes, *layout, output);
      if (!held) return std::nullopt;
      plan.charge += *held;
      // The viewer's picture is converted from its profile to sRGB, which
      // may take a copy of it; a cell converts its few pixels.
      if (layout->colour_profile && use == PictureUse::Viewer) plan.charge += output;
      plan.output = output;
      if (!layout->whole_picture_buffered) plan.window = kJpegWindowBytes;
      return plan;
    }
    case PictureFormat::Gif: {
      const auto canvas = readGifCanvas(bytes);
      if (!canvas) return std::nullopt;
      // The canvas, and a second one kept for frame disposal.
      plan.charge += pixels(*canvas) * 4 * 2;
      return plan;
    }
    case PictureFormat::Ico:
    case PictureFormat::Cur: {
      const auto entry = chooseIconEntry(readIconEntries(bytes), use, cell);
      if (!entry || !entry->in_proportion || entry->size.width() > kMaxIconEntrySide ||
          entry->size.height() > kMaxIconEntrySide)
        return std::nullopt;
      plan.charge += pixels(entry->size) * 4 * 2;
      plan.icon_entry = entry->index;
      return plan;
    }
    default:
      return std::nullopt;
  }
}

QImage readWithQt(PictureFile picture, QByteArrayView head, PictureFormat format, PictureUse use,
                  QSize cell, Deadline deadline, const std::stop_token& stop) {
  const char* name = format == PictureFormat::Bmp    ? "bmp"
                     : format == PictureFormat::Jpeg ? "jpeg"
                     : format == PictureFormat::Gif  ? "gif"
                     : format == PictureFormat::Ico  ? "ico"
                                                     : "cur";
  // A BMP is read from its file as the reader goes; the other kinds whole,
  // so that their headers can be walked first.  A JPEG's reader takes the
  // bytes in place, a window at a time; the others read through a device
  // that fails at the deadline.
  QFile file;
  QByteArray bytes;
  QBuffer buffer;
  QtDecodePlan plan;
  if (format == PictureFormat::Bmp) {
    if (!picture.handTo(file)) return {};
  } else {
    if (picture.size() > kMaxReadFileBytes) return {};
    bytes = picture.readWhole();
    const auto planned = planQtDecode(bytes, format, use, cell);
    if (!planned) return {};
    plan = *planned;
    if (format != PictureFormat::Jpeg) {
      buffer.setData(bytes);
      if (!buffer.open(QIODevice::ReadOnly)) return {};
    }
  }
  std::optional<DeadlineWindowBuffer> jpeg;
  std::optional<DeadlineDevice> guarded;
  if (format == PictureFormat::Jpeg)
    jpeg.emplace(bytes, plan.window, deadline, stop);
  else
    guarded.emplace(format == PictureFormat::Bmp ? static_cast<QIODevice&>(file) : buffer, deadline,
                    stop);
  QIODevice& device = jpeg ? static_cast<QIODevice&>(*jpeg) : *guarded;
  const auto expired = [&] { return jpeg ? jpeg->expired() : guarded->expired(); };
  QImageReader reader(&device, name);
  // Read by the one reader of the kind the content told, never another.
  reader.setDecideFormatFromContent(false);
  reader.setAutoDetectImageFormat(false);
  // Upright as the camera held it (the orientation a JPEG's EXIF gives).
  reader.setAutoTransform(true);
  if (plan.icon_entry >= 0 && !reader.jumpToImage(plan.icon_entry)) return {};
  if (format == PictureFormat::Bmp) plan.charge = bmpCharge(head, reader.size(), use);
  // Turning a picture upright (EXIF) makes a turned copy of it.
  if (plan.output > 0 && reader.transformation() != QImageIOHandler::TransformationNone)
    plan.charge += plan.output;
  if (format == PictureFormat::Jpeg && use == PictureUse::Cell) {
    // Shrink on load; a quality of 50 or more makes the reader finish the
    // last step to the cell's size with its smooth filter.
    reader.setQuality(75);
    reader.setScaledSize(cell);
  }
  const DecodeShare share(plan.charge, deadline, stop);
  if (!share.granted()) return {};
  QImage image = withFullColourTable(reader.read());
  if (image.isNull() || expired()) return {};
  // A cell converts its few pixels after the reduction.
  return toScreenColours(use == PictureUse::Cell ? toCell(std::move(image), cell)
                                                 : std::move(image));
}

// The text key under which a picture names its page.
constexpr const char* kPageKey = "rindova-page";

// A metafile is drawn on its page, white, as every editor shows it: line
// art drawn in black on nothing stays visible on the black grid and the
// viewer's black.  A cell's few pixels are laid on it here, by Qt's raster
// engine; the viewer's picture only names it.
QImage onWhitePage(QImage image, PictureUse use) {
  if (image.isNull()) return image;
  if (use == PictureUse::Viewer) {
    image.setText(kPageKey, QColor(Qt::white).name());
    return image;
  }
  {
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.fillRect(image.rect(), Qt::white);
  }
  image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

QImage playWmf(const PictureFile& picture, PictureUse use, QSize cell, Deadline deadline,
               const std::stop_token& stop) {
  if (picture.size() > kMaxWmfFileBytes) return {};
  const QByteArray bytes = picture.read(0, picture.size());
  const std::optional<QSize> natural = wmfNaturalSize(bytes);
  if (!natural) return {};
  const QSize size = use == PictureUse::Cell ? cell : *natural;
  const DecodeShare share(bytes.size() + pixels(size) * 4, deadline, stop);
  if (!share.granted()) return {};
  QImage drawn = renderWmf(bytes, size, deadline, stop);
  // A deadline keeps what was drawn by then; a stop asks for nothing.
  if (stop.stop_requested()) return {};
  return onWhitePage(std::move(drawn), use);
}

QImage decodeOrThrow(const std::string& path, PictureUse use, QSize cell, Deadline deadline,
                     const std::stop_token& stop) {
  raiseAllocationLimit();
  std::optional<PictureFile> picture = PictureFile::open(path);
  if (!picture) return {};
  const QByteArray head = picture->read(0, 64);
  const PictureFormat format = sniffPictureFormat(head);
  switch (format) {
    case PictureFormat::Unknown:
      return {};
    case PictureFormat::Wmf:
      return playWmf(*picture, use, cell, deadline, stop);
    case PictureFormat::Bmp:
      if (!bmpInProportion(head, picture->size())) return {};
      break;
    default:
      break;
  }
  return readWithQt(std::move(*picture), head, format, use, cell, deadline, stop);
}

}  // namespace

QImage decodePicture(const std::string& path, PictureUse use, int cell_side) {
  const auto time = use == PictureUse::Cell ? kCellDecodeTime : kViewerDecodeTime;
  return decodePicture(path, use, cell_side, std::chrono::steady_clock::now() + time);
}

QImage decodePicture(const std::string& path, PictureUse use, int cell_side, Deadline deadline,
                     const std::stop_token& stop) {
  // Qt's readers report a failed allocation with a null picture; the
  // allocations of our own (a metafile's bytes) throw.
  try {
    return decodeOrThrow(path, use, QSize(cell_side, cell_side), deadline, stop);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

std::optional<QColor> pageColour(const QImage& picture) {
  const QString page = picture.text(kPageKey);
  if (page.isEmpty()) return std::nullopt;
  return QColor(page);
}

int cellSideFor(double pixel_ratio) {
  const long side = std::lround(kCellSide * std::clamp(pixel_ratio, 1.0, 8.0));
  return static_cast<int>(side);
}

}  // namespace rindova::qt
