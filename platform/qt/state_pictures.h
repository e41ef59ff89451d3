#pragma once

// The six state pictures of the skinned push button, read once from the
// compiled-in resources (":/rindova/state/<name>.bmp") and shared by every
// button.  Needs a QGuiApplication.

#include <QImage>

#include "controls/skinned_button.h"
#include "platform/qt/qimage_surface.h"

namespace rindova::qt {

// The picture of `face`; an empty picture (nothing drawn) if it cannot be read.
const QImagePicture& statePicture(ButtonFace face);

}  // namespace rindova::qt
