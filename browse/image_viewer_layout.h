#pragma once

#include "platform/window_services.h"

namespace rindova {

// The viewer window's design: a white full-screen window holding one
// picture box that sizes itself to its picture.
const WindowDesign& viewerWindowDesign();

// The design size of the viewer's picture box, kept when a picture cannot
// be decoded.
inline constexpr Size kViewerEmptyPicture{45, 49};

}  // namespace rindova
