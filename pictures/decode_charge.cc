#include "pictures/decode_charge.h"

#include "pictures/picture_limits.h"

namespace rindova::qt {

std::optional<std::int64_t> jpegHeldBytes(QByteArray& file, const JpegLayout& layout,
                                          std::int64_t output_bytes) {
  // A decoder that runs out of data still decodes every block the frame
  // declares (128 bytes of coefficients each).
  const std::int64_t blocks = layout.coefficient_bytes / 128;
  if (static_cast<std::int64_t>(file.size()) * 8 < blocks * kJpegLeastBitsPerBlock)
    return std::nullopt;
  std::int64_t held = output_bytes;
  if (layout.kept_markers > kMaxKeptJpegMarkers) {
    file = withoutExtraJpegMarkers(file, kKeptJpegMarkers);
    held += file.size();
  }
  if (layout.whole_picture_buffered) held += layout.coefficient_bytes;
  return held;
}

std::int64_t pngHeldBytes(const PngLayout& layout) {
  const std::int64_t pixels = std::int64_t{layout.size.width()} * layout.size.height();
  return pixels * (layout.bit_depth > 8 ? 8 + 4 : 4);
}

}  // namespace rindova::qt
