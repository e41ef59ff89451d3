#include "platform/qt/picture_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QSize>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>
#include <optional>

#include "platform/qt/colour_table.h"
#include "platform/qt/decode_budget.h"
#include "platform/qt/dib_header.h"
#include "platform/qt/picture_format.h"
#include "platform/qt/wmf/render_wmf.h"

namespace rindova::qt {

namespace {

void raiseAllocationLimit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QImageReader::allocationLimit() < kPictureAllocationLimitMiB)
      QImageReader::setAllocationLimit(kPictureAllocationLimitMiB);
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
    std::int64_t done = 0;
    while (done < count) {
      const ssize_t n = ::pread(fd_, bytes.data() + done, static_cast<size_t>(count - done),
                                static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += n;
    }
    bytes.truncate(static_cast<qsizetype>(done));
    return bytes;
  }

  // Hands the descriptor to `file`, which then owns it.
  bool handTo(QFile& file) {
    if (!file.open(fd_, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return false;
    fd_ = -1;
    return true;
  }

 private:
  PictureFile(int fd, std::int64_t size) : fd_(fd), size_(size) {}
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

// The icon entry a use shows: the nearest to the cell's size for a cell (the
// larger of two as near), the largest for the viewer; the first of equals.
void chooseIconEntry(QImageReader& reader, PictureUse use, QSize cell) {
  const int count = reader.imageCount();
  int best = -1;
  QSize best_size;
  for (int i = 0; i < count; ++i) {
    if (!reader.jumpToImage(i)) continue;
    const QSize size = reader.size();
    if (!size.isValid()) continue;
    const qint64 area = qint64{size.width()} * size.height();
    const qint64 best_area = qint64{best_size.width()} * best_size.height();
    const int near = nearness(size, use, cell);
    const int best_near = nearness(best_size, use, cell);
    const bool better = best < 0 || near < best_near || (near == best_near && area > best_area);
    if (better) {
      best = i;
      best_size = size;
    }
  }
  reader.jumpToImage(best < 0 ? 0 : best);
}

// Pixel memory the decode is expected to hold, for the shared budget.
std::int64_t estimateBytes(QSize natural, PictureFormat format, PictureUse use) {
  if (!natural.isValid()) return 0;
  std::int64_t bytes = std::int64_t{natural.width()} * natural.height() * 4;
  // A JPEG cell is shrunk by up to 8 in each direction while decoding.
  if (format == PictureFormat::Jpeg && use == PictureUse::Cell) bytes /= 64;
  // A GIF keeps a second screen for frame disposal.
  if (format == PictureFormat::Gif) bytes *= 2;
  return bytes;
}

QImage toCell(QImage image, QSize cell) {
  if (image.isNull() || image.size() == cell) return image;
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

QImage readWithQt(PictureFile picture, PictureFormat format, PictureUse use, QSize cell) {
  const char* name = format == PictureFormat::Bmp    ? "bmp"
                     : format == PictureFormat::Jpeg ? "jpeg"
                     : format == PictureFormat::Gif  ? "gif"
                     : format == PictureFormat::Ico  ? "ico"
                                                     : "cur";
  QFile file;
  if (!picture.handTo(file)) return {};
  QImageReader reader(&file, name);
  reader.setDecideFormatFromContent(false);
  // Upright as the camera held it (the orientation a JPEG's EXIF gives).
  reader.setAutoTransform(true);
  if (format == PictureFormat::Ico || format == PictureFormat::Cur)
    chooseIconEntry(reader, use, cell);
  const QSize natural = reader.size();
  if (format == PictureFormat::Jpeg && use == PictureUse::Cell) {
    // Shrink on load; a quality of 50 or more makes the reader finish the
    // last step to the cell's size with its smooth filter.
    reader.setQuality(75);
    reader.setScaledSize(cell);
  }
  DecodeShare share(estimateBytes(natural, format, use));
  QImage image = withFullColourTable(reader.read());
  if (image.isNull()) return {};
  // A cell converts its few pixels after the reduction.
  return toScreenColours(use == PictureUse::Cell ? toCell(std::move(image), cell)
                                                 : std::move(image));
}

QImage playWmf(const PictureFile& picture, PictureUse use, QSize cell) {
  if (picture.size() > kMaxWmfFileBytes) return {};
  const QByteArray bytes = picture.read(0, picture.size());
  const std::optional<QSize> natural = wmfNaturalSize(bytes);
  if (!natural) return {};
  const QSize size = use == PictureUse::Cell ? cell : *natural;
  DecodeShare share(bytes.size() + std::int64_t{size.width()} * size.height() * 4);
  return renderWmf(bytes, size);
}

QImage decodeOrThrow(const std::string& path, PictureUse use, QSize cell) {
  raiseAllocationLimit();
  std::optional<PictureFile> picture = PictureFile::open(path);
  if (!picture) return {};
  const QByteArray head = picture->read(0, 64);
  const PictureFormat format = sniffPictureFormat(head);
  switch (format) {
    case PictureFormat::Unknown:
      return {};
    case PictureFormat::Wmf:
      return playWmf(*picture, use, cell);
    case PictureFormat::Bmp:
      if (!bmpInProportion(head, picture->size())) return {};
      break;
    default:
      break;
  }
  return readWithQt(std::move(*picture), format, use, cell);
}

}  // namespace

QImage decodePicture(const std::string& path, PictureUse use, int cell_side) {
  // Qt's readers report a failed allocation with a null picture; the
  // allocations of our own (a metafile's bytes) throw.
  try {
    return decodeOrThrow(path, use, QSize(cell_side, cell_side));
  } catch (const std::bad_alloc&) {
    return {};
  }
}

int cellSideFor(double pixel_ratio) {
  const long side = std::lround(kCellSide * std::clamp(pixel_ratio, 1.0, 8.0));
  return static_cast<int>(side);
}

}  // namespace rindova::qt
