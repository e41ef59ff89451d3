#pragma once

// The six state pictures of the skinned push button, read once from the
// compiled-in resources (":/rindova/state/<name>.bmp", and the 2 x forms
// "<name>@2x.bmp" for scaled screens) and shared by every button.  Needs a
// QGuiApplication.

#include <QImage>
#include <QRgb>

#include "controls/skinned_button.h"
#include "window_backend/qimage_surface.h"

namespace rindova::qt {

// The picture of `face` for a screen of the given pixel ratio: the 64 x 25
// form at ratio 1, the 128 x 50 form above it; an empty picture (nothing
// drawn) if it cannot be read.
const QImagePicture& statePicture(ButtonFace face, double pixel_ratio = 1.0);

// The pictures are drawn for a window of kButtonBackground: their outermost
// ring is that window's colour, and the frame's rounded corners are blended
// into it.  The same picture for a button standing on `background`: the
// ring takes that colour and each corner pixel blended between the frame and
// the drawn-for colour is blended, in the same share, between the frame and
// `background`; nothing else changes.
QImage onBackground(const QImage& picture, QRgb background);

// statePicture(face, pixel_ratio) on `background`, made once per colour.
const QImagePicture& statePicture(ButtonFace face, double pixel_ratio, QRgb background);

}  // namespace rindova::qt
