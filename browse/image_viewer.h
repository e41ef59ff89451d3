#pragma once

// The viewer window Quelmar_D: a white full-screen window showing one picture
// at its natural size, centred, with its size and path in the title.  Modal
// over the main window; any click on it closes it.

#include <cstdint>
#include <memory>
#include <string>

#include "core/main_context.h"
#include "platform/window_services.h"

namespace rindova {

// The controls of the viewer its handlers use, looked up by name once when
// the viewer is loaded.
struct ViewerControls {
  explicit ViewerControls(Window& window);
  PictureHolder& picture;  // Pic_A
};

class ImageViewer : public EventHandler {
 public:
  ImageViewer(WindowServices& ui, SharedValues& shared);

  // Loads the viewer for ViewPath, shows it modally and returns when it has
  // been closed.
  void run();

  void handleEvent(const Event& event) override;

  // The title for a picture of the given size.
  static std::string title(Size picture, const std::string& path);
  // Where a picture of that size stands in the client area, in pixels.
  static Point centred(Size client, Size picture);

 private:
  void load();
  void unload();

  WindowServices& ui_;
  SharedValues& shared_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<ViewerControls> controls_;
  std::int16_t OpenX = 0;
  std::int16_t OpenY = 0;
};

// The DblClick of pImage(n).
void cellDoubleClick(MainContext& ctx, int n);

}  // namespace rindova
