#include "window_backend/state_pictures.h"

#include <QString>
#include <array>
#include <memory>

#include "window_backend/resources_init.h"

namespace rindova::qt {

const QImagePicture& statePicture(ButtonFace face, double pixel_ratio) {
  static const auto pictures = [] {
    initResources();
    std::array<std::unique_ptr<QImagePicture>, 12> loaded;
    for (int i = 0; i < 12; ++i) {
      const auto name = faceName(static_cast<ButtonFace>(i % 6));
      QImage image(QStringLiteral(":/rindova/state/") +
                   QString::fromUtf8(name.data(), static_cast<int>(name.size())) +
                   (i < 6 ? QStringLiteral(".bmp") : QStringLiteral("@2x.bmp")));
      // A source of pixels: the "@2x" name must not make it a logical image.
      image.setDevicePixelRatio(1);
      loaded[i] = std::make_unique<QImagePicture>(image.convertToFormat(QImage::Format_RGB32));
    }
    return loaded;
  }();
  return *pictures[static_cast<int>(face) + (pixel_ratio > 1.0 ? 6 : 0)];
}

}  // namespace rindova::qt
