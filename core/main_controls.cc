/*
 * Binds the struct's members to the window's controls by name while it is constructed. The members
 * are references, so each lookup must stand in the initializer list and the window must outlive
 * the struct. Grid cells are looked up through the kept window at each call instead.
 */
#include "core/main_controls.h"

namespace rindova {
namespace {

// Pointers, since an array cannot hold references; index k stays the same for box and picture
// type.
std::array<CheckBox*, kPictureTypeCount> typeBoxes(Window& window) {
  std::array<CheckBox*, kPictureTypeCount> boxes{};
  for (int k = 0; k < kPictureTypeCount; ++k) boxes[k] = &window.checkBox("PCheck", k);
  return boxes;
}

}  // namespace

MainControls::MainControls(Window& window)
    : types(typeBoxes(window)),
      folder(window.textBox("txt_Folder")),
      size_box(window.checkBox("Chk_Size")),
      size_from(window.textBox("T_From")),
      size_to(window.textBox("T_To")),
      count(window.label("lbl_F_Cnt")),
      scan_start(window.command("Scan_Start")),
      path_box(window.textBox("txt_F_Name")),
      stop(window.command("Cmd_Stop")),
      copy_folder(window.label("lbl_CopyF")),
      previous(window.command("Cmd_Befor")),
      page(window.command("Cmd_Page")),
      next(window.command("Cmd_Next")),
      page_bar(window.scrollBar("P_HScroll")),
      link(window.label("lbl_URL")),
      reload_timer(window.timer("Timer1")),
      window_(window) {}

PictureHolder& MainControls::cell(int n) const { return window_.picture("pImage", n); }

}  // namespace rindova
