#pragma once

// The controls of the main window that the handlers read and set, looked up
// by name once when the window is loaded: a name or kind that does not match
// the window's design fails there, at start-up, and not in some handler later.

#include <array>

#include "core/picture_types.h"
#include "platform/window_services.h"

namespace rindova {

struct MainControls {
  explicit MainControls(Window& window);

  std::array<CheckBox*, kPictureTypeCount> types;  // PCheck(k), kPictureTypes[k]
  TextBox& folder;                                 // txt_Folder, the folder to scan
  CheckBox& size_box;                              // Chk_Size
  TextBox& size_from;                              // T_From
  TextBox& size_to;                                // T_To
  Label& count;                                    // lbl_F_Cnt, the match count
  Command& scan_start;                             // Scan_Start
  TextBox& path_box;                               // txt_F_Name, the path under test or pointed at
  Command& stop;                                   // Cmd_Stop; enabled exactly while a scan runs
  Label& copy_folder;                              // lbl_CopyF
  Command& previous;                               // Cmd_Befor
  Command& page;                                   // Cmd_Page
  Command& next;                                   // Cmd_Next
  ScrollBar& page_bar;                             // P_HScroll
  Label& link;                                     // lbl_URL
  Timer& reload_timer;                             // Timer1, the start-up reload

  // Cell n of the thumbnail grid (pImage(n)). The cells beyond the first are
  // made while the window loads, so they are found when asked for.
  PictureHolder& cell(int n) const;

 private:
  Window& window_;
};

}  // namespace rindova
