/*
 * Loads six button pictures on the first request and hands out references to the same objects from
 * then on.
 */
#include "platform/qt/state_pictures.h"

#include <QString>
#include <array>
#include <memory>

#include "platform/qt/resources_init.h"

namespace rindova::qt {

const QImagePicture& statePicture(ButtonFace face) {
  static const auto pictures = [] {
    initResources();
    std::array<std::unique_ptr<QImagePicture>, 6> loaded;
    for (int i = 0; i < 6; ++i) {
      const auto name = faceName(static_cast<ButtonFace>(i));
      QImage image(QStringLiteral(":/rindova/state/") +
                   QString::fromUtf8(name.data(), static_cast<int>(name.size())) +
                   QStringLiteral(".bmp"));
      // Converting a null image gives a null image, so a failed load still fills its slot and the
      // dereference below stays valid.
      loaded[i] = std::make_unique<QImagePicture>(image.convertToFormat(QImage::Format_RGB32));
    }
    return loaded;
  }();
  return *pictures[static_cast<int>(face)];
}

}  // namespace rindova::qt
