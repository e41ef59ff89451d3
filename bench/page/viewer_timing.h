#pragma once

// The time to open the viewer on one picture.  Needs a QApplication.

#include <string>

#include "core/main_state.h"
#include "platform/window_services.h"

namespace rindova::bench {

struct ViewerTiming {
  double seconds = 0;
  int width = 0;  // of the picture decoded; 0 when it could not be
  int height = 0;
};

// decodePicture(path, PictureUse::Viewer) and QPixmap::fromImage of it.
ViewerTiming timeViewerDecode(const std::string& path);

// The real viewer window (ImageViewer::run with ViewPath = path) from the
// call until its window has been painted once inside its modal loop; the
// viewer is then closed by a click on its surface.
ViewerTiming timeViewerWindow(WindowServices& ui, SharedValues& shared, const std::string& path);

}  // namespace rindova::bench
