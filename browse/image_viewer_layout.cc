/*
 * Describes the viewer window as plain data: one function fills in the design and its single
 * picture box, and the public accessor hands it out by reference.
 */
#include "browse/image_viewer_layout.h"

#include "core/window_font.h"

namespace rindova {
namespace {

WindowDesign build() {
  WindowDesign w;
  w.name = "Quelmar_D";
  w.fixed_border = true;
  w.maximize_box = false;
  w.minimize_box = false;
  w.show_in_taskbar = false;
  w.pointer = Pointer::Hand;
  w.font_family = std::string(kWindowFont);
  w.client_width = 9600;  // replaced by the screen size when it loads
  w.client_height = 7200;

  ControlDesign picture;
  picture.name = "Pic_A";
  picture.kind = ControlKind::PictureBox;
  picture.width = kViewerEmptyPicture.width * kTwipsPerPixel;
  picture.height = kViewerEmptyPicture.height * kTwipsPerPixel;
  picture.back_colour = 0;
  picture.auto_size = true;
  picture.pointer = Pointer::Hand;
  w.controls.push_back(picture);
  return w;
}

}  // namespace

const WindowDesign& viewerWindowDesign() {
  // Built on the first call and kept from then on, so callers may hold on to the reference.
  static const WindowDesign design = build();
  return design;
}

}  // namespace rindova
