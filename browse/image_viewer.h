#pragma once

// The viewer window Quelmar_D: a white window covering the work area (the
// screen less a window manager's panels) showing one picture at its natural
// size, centred, with its size and path in the title.  Modal over the main
// window; any click on it closes it, and so do Esc, Enter and Space.  The
// arrow keys (and Page Up / Page Down) step to the previous or next result
// of the list, F switches between the natural size and the picture shrunk
// to fit.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// The results the viewer steps through: result `shown` (counted from 1) is
// the picture at ViewPath; 0 when there is nothing to step through.
struct ViewerResults {
  std::int32_t shown = 0;
  std::int32_t count = 0;
  std::function<std::string(std::int32_t n)> path;
};

class ImageViewer : public EventHandler {
 public:
  ImageViewer(WindowServices& ui, SharedValues& shared, ViewerResults results = {});

  // Loads the viewer for ViewPath, shows it modally and returns when it has
  // been closed.
  void run();

  void handleEvent(const Event& event) override;

  // The result shown last (0 when not stepping through results).
  std::int32_t shownResult() const { return results_.shown; }

  // The title for a picture of the given size.
  static std::string title(Size picture, const std::string& path);
  // Where a picture of that size stands in the client area, in pixels.
  static Point centred(Size client, Size picture);
  // The size a picture is shown at to fit within `bound`: its own when it
  // fits, else shrunk keeping its proportions (at least a pixel each way).
  static Size fitted(Size picture, Size bound);

 private:
  void load();
  void unload();
  // Loads ViewPath into Pic_A and names it in the title.
  void showPicture();
  // Sizes (natural or fitted) and centres the picture held.
  void placePicture();
  void step(int by);

  WindowServices& ui_;
  SharedValues& shared_;
  ViewerResults results_;
  bool fitted_ = false;
  std::unique_ptr<Window> window_;
  std::unique_ptr<ViewerControls> controls_;
  std::int16_t OpenX = 0;
  std::int16_t OpenY = 0;
};

// The DblClick of pImage(n).  When the viewer has stepped to a result of
// another page, the main window shows that page once it is closed.
void cellDoubleClick(MainContext& ctx, int n);

}  // namespace rindova
