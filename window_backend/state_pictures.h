#pragma once

// The six state pictures of the skinned push button, read once from the
// compiled-in resources (":/rindova/state/<name>.bmp", and the 2 x forms
// "<name>@2x.bmp" for scaled screens) and shared by every button.  Needs a
// QGuiApplication.

#include <QImage>

#include "controls/skinned_button.h"
#include "window_backend/qimage_surface.h"

namespace rindova::qt {

// The picture of `face` for a screen of the given pixel ratio: the 64 x 25
// form at ratio 1, the 128 x 50 form above it; an empty picture (nothing
// drawn) if it cannot be read.
const QImagePicture& statePicture(ButtonFace face, double pixel_ratio = 1.0);

}  // namespace rindova::qt
