/*
 * Builds the single WindowDesign value that describes the main window's controls. Three helpers
 * return partly filled ControlDesign values; build() adjusts them and appends them, a container
 * ahead of the controls that name it. mainWindowDesign() runs build() on first use and hands out
 * that one instance. The control names are also lookup keys: the start-up reload asks the window
 * for Timer1, lbl_F_Cnt and Scan_Start by these strings, so a rename here must be matched there.
 */
#include "search/main_window_layout.h"

#include <array>
#include <string>

#include "core/picture_types.h"
#include "core/window_font.h"

namespace rindova {
namespace {

constexpr Colour kLightGrey = 14737632;  // 0x00E0E0E0
constexpr Colour kPurple = 12583104;     // 0x00C000C0
constexpr Colour kBlack = 0;

// The caption is used twice, as the field and as the stored Caption property, so it is copied
// rather than moved. No container is set, which puts the button directly on the window unless the
// caller names one, as is done for Cmd_Folder.
ControlDesign command(std::string name, int left, int top, int width, std::string caption) {
  ControlDesign c;
  c.name = std::move(name);
  c.kind = ControlKind::Command;
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = 375;
  c.caption = caption;
  c.stored = {{"Caption", caption}};
  return c;
}

// Stored properties are text, so the colours go in as decimal numbers: the fill becomes
// "14737632".
ControlDesign frame(std::string name, int left, int top, int width, int height) {
  ControlDesign c;
  c.name = std::move(name);
  c.kind = ControlKind::Frame;
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.stored = {{"FrameStyle", "0"},
              {"FillColour", std::to_string(kLightGrey)},
              {"BackColour", std::to_string(kLightGrey)},
              {"BackColourIs", "1"},
              {"BorderColour", std::to_string(kPurple)}};
  return c;
}

// Left and top count from the container's corner, and an empty container means the window itself.
// Pic_BK has top 120 inside GFXFrameX1, whose own top is 2220, so it lies about 2340 down the
// window.
ControlDesign control(std::string name, ControlKind kind, std::string container, int left, int top,
                      int width, int height, std::string caption = {}) {
  ControlDesign c;
  c.name = std::move(name);
  c.kind = kind;
  c.container = std::move(container);
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.caption = std::move(caption);
  return c;
}

WindowDesign build() {
  WindowDesign w;
  w.name = "Quelmar_N";
  w.caption = "Rindova  Designed by Brelum Ver.1.6.0";
  w.client_width = 9090;
  w.client_height = 8475;
  w.fixed_border = true;
  w.maximize_box = false;
  w.font_family = std::string(kWindowFont);
  w.font_points = 9.75;

  auto& c = w.controls;
  c.push_back(frame("GFXFrameX2", 120, 120, 8895, 1455));
  c.back().accessible_name = "検索条件";

  // The type boxes' places, one for each of kPictureTypes.
  constexpr std::array<int, kPictureTypeCount> type_left = {120, 960, 1860, 2640, 3480};
  constexpr std::array<int, kPictureTypeCount> type_width = {735, 795, 675, 675, 795};
  // The index of a box is its position in kPictureTypes. If kPictureTypeCount grew, the two arrays
  // above would still compile, but their missing places would be 0 and the added boxes would have
  // no width.
  for (int k = 0; k < kPictureTypeCount; ++k) {
    auto box = control("PCheck", ControlKind::CheckBox, "GFXFrameX2", type_left[k], 120,
                       type_width[k], 195, std::string(kPictureTypes[k].caption));
    box.index = k;
    box.back_colour = kLightGrey;
    box.pointer = Pointer::Hand;
    c.push_back(box);
  }

  auto folder_button = command("Cmd_Folder", 120, 420, 1155, "検索ﾌｫﾙﾀﾞ");
  folder_button.container = "GFXFrameX2";
  c.push_back(folder_button);

  auto folder = control("txt_Folder", ControlKind::TextBox, "GFXFrameX2", 1320, 480, 7335, 315);
  folder.back_colour = kLightGrey;
  // A screen reader names each text box after what labels it on the screen:
  // the folder by the button that fills it, the bounds by the range label
  // between them, told apart by the words of the bounds' message.
  folder.accessible_name = "検索ﾌｫﾙﾀﾞ";
  c.push_back(folder);

  auto size_box =
      control("Chk_Size", ControlKind::CheckBox, "GFXFrameX2", 120, 900, 1155, 255, "ｻｲｽﾞ指定");
  size_box.back_colour = kLightGrey;
  c.push_back(size_box);

  c.push_back(control("T_From", ControlKind::TextBox, "GFXFrameX2", 1320, 900, 795, 315));
  c.back().accessible_name = "ﾌｧｲﾙｻｲｽﾞ(KB) Min";

  auto range =
      control("Label1", ControlKind::Label, "GFXFrameX2", 2220, 960, 1725, 195, "≦ ﾌｧｲﾙｻｲｽﾞ(KB) ≦");
  range.auto_size = true;
  range.transparent = true;
  c.push_back(range);

  c.push_back(control("T_To", ControlKind::TextBox, "GFXFrameX2", 4020, 900, 795, 315));
  c.back().accessible_name = "ﾌｧｲﾙｻｲｽﾞ(KB) Max";

  // The caption is only a design text: the start-up reload empties it, then writes the number of
  // files if there are any.
  auto count =
      control("lbl_F_Cnt", ControlKind::Label, "GFXFrameX2", 8040, 1080, 675, 195, "999,999");
  count.right_aligned = true;
  count.auto_size = true;
  count.transparent = true;
  c.push_back(count);

  c.push_back(command("Scan_Start", 120, 1620, 1155, "ｽｷｬﾝ開始"));

  auto path_box = control("txt_F_Name", ControlKind::TextBox, "", 1320, 1620, 6435, 495);
  path_box.read_only = true;
  path_box.multi_line = true;
  path_box.back_colour = kLightGrey;
  c.push_back(path_box);

  c.push_back(command("Cmd_Stop", 7800, 1620, 1155, "ｽﾄｯﾌﾟ"));
  c.push_back(frame("GFXFrameX1", 120, 2220, 8895, 4695));
  c.back().accessible_name = "検索結果";

  auto grid = control("Pic_BK", ControlKind::PictureBox, "GFXFrameX1", 120, 120, 8595, 4395);
  grid.back_colour = kBlack;
  grid.tab_stop = true;  // the arrow keys move over the cells
  grid.accessible_name = "サムネイル";
  c.push_back(grid);

  // Cell 1 is designed; BuildGrid makes the others.  Inside Pic_BK places are pixels.
  auto cell = control("pImage", ControlKind::Image, "Pic_BK", 8, 8, 32, 32);
  cell.index = 1;
  cell.stretch = true;
  c.push_back(cell);

  c.push_back(command("Cmd_Copy", 120, 6960, 1455, "ｺﾋﾟｰ先ﾌｫﾙﾀﾞ"));

  auto copy_folder = control("lbl_CopyF", ControlKind::Label, "", 1620, 6960, 7335, 495);
  copy_folder.single_border = true;
  copy_folder.transparent = true;
  c.push_back(copy_folder);

  // The paging buttons stand 45 twips apart: 5040 + 375 = 5415, and the next one starts at 5460.
  // P_HScroll repeats the left 5460 and width 1635 of Cmd_Page to line up beneath it, so the two
  // must be moved or resized together.
  c.push_back(command("Cmd_Befor", 5040, 7620, 375, "<"));
  c.push_back(command("Cmd_Page", 5460, 7620, 1635, "1ﾍﾟｰｼﾞ"));
  c.push_back(command("Cmd_Next", 7140, 7620, 375, ">"));
  c.push_back(command("Cmd_End", 7560, 7620, 1395, "終了"));

  c.push_back(control("P_HScroll", ControlKind::HScrollBar, "", 5460, 8040, 1635, 255));

  auto link =
      control("lbl_URL", ControlKind::Label, "", 180, 8100, 3285, 195, std::string(kMakerUrl));
  link.underline = true;
  link.auto_size = true;
  link.transparent = true;
  link.fore_colour = kBlack;
  link.pointer = Pointer::Link;
  c.push_back(link);

  auto timer = control("Timer1", ControlKind::Timer, "", 0, 0, 0, 0);
  timer.interval_ms = 100;
  // Designed switched off, so the reload cannot run until the timer is enabled; its handler
  // switches it off again before doing anything else.
  timer.enabled = false;
  c.push_back(timer);
  return w;
}

}  // namespace

const WindowDesign& mainWindowDesign() {
  // A local static is initialised once, even with several threads calling, and lives until the
  // program exits, so callers may keep the reference.
  static const WindowDesign design = build();
  return design;
}

}  // namespace rindova
