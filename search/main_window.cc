#include "search/main_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "browse/copy_to_folder.h"
#include "browse/grid_keyboard.h"
#include "browse/image_viewer.h"
#include "browse/page_navigation.h"
#include "browse/startup_reload.h"
#include "browse/thumbnail_grid.h"
#include "core/result_list_file.h"
#include "search/main_window_layout.h"
#include "search/scan_run.h"
#include "shell/criteria_settings.h"
#include "shell/folder_pickers.h"
#include "shell/zoom_and_link.h"

namespace rindova {

namespace {

// The least cascade step, in pixels, when no window manager frames windows.
constexpr int kCascadeStepPixels = 20;

// The Click of Chk_Size: the bounds are editable exactly while it is ticked.
void sizeBoxClick(MainContext& ctx) {
  const bool sized = ctx.controls.size_box.ticked();
  ctx.controls.size_from.setEnabled(sized);
  ctx.controls.size_to.setEnabled(sized);
}

// Enter in the search folder or a size box presses ｽｷｬﾝ開始 when it can be
// pressed.
void enterInCriteria(MainContext& ctx, const Event& event) {
  if (event.key == Key::Enter && ctx.controls.scan_start.enabled()) scanStartClick(ctx);
}

// Where each event of the window goes (Cmd_End and the title-bar close end
// the program and are handled by the window itself).
struct Route {
  std::string_view control;
  EventKind kind;
  void (*handler)(MainContext& ctx, const Event& event);
};

constexpr Route kRoutes[] = {
    {"Timer1", EventKind::Timer, [](MainContext& c, const Event&) { reloadLastResults(c); }},
    {"Chk_Size", EventKind::Click, [](MainContext& c, const Event&) { sizeBoxClick(c); }},
    {"Scan_Start", EventKind::Click, [](MainContext& c, const Event&) { scanStartClick(c); }},
    {"Cmd_Stop", EventKind::Click, [](MainContext& c, const Event&) { stopClick(c); }},
    {"Cmd_Next", EventKind::Click, [](MainContext& c, const Event&) { nextPageClick(c); }},
    {"Cmd_Befor", EventKind::Click, [](MainContext& c, const Event&) { previousPageClick(c); }},
    {"Cmd_Page", EventKind::Click, [](MainContext& c, const Event&) { pageButtonClick(c); }},
    {"P_HScroll", EventKind::Change, [](MainContext& c, const Event&) { pageScrollChange(c); }},
    {"P_HScroll", EventKind::Scroll, [](MainContext& c, const Event&) { pageScrollChange(c); }},
    {"Cmd_Folder", EventKind::Click, [](MainContext& c, const Event&) { searchFolderClick(c); }},
    {"Cmd_Copy", EventKind::Click, [](MainContext& c, const Event&) { copyFolderClick(c); }},
    {"lbl_URL", EventKind::Click, [](MainContext& c, const Event&) { linkLabelClick(c); }},
    {"Pic_BK", EventKind::MouseMove,
     [](MainContext& c, const Event&) { backgroundPointerMove(c); }},
    {"pImage", EventKind::MouseMove,
     [](MainContext& c, const Event& e) { cellPointerMove(c, e.index); }},
    {"pImage", EventKind::DblClick,
     [](MainContext& c, const Event& e) { cellDoubleClick(c, e.index); }},
    {"pImage", EventKind::MouseDown,
     [](MainContext& c, const Event& e) { cellMouseDown(c, e.index, e.button); }},
    {"Pic_BK", EventKind::KeyDown, [](MainContext& c, const Event& e) { gridKey(c, e.key); }},
    {"txt_Folder", EventKind::KeyDown, enterInCriteria},
    {"T_From", EventKind::KeyDown, enterInCriteria},
    {"T_To", EventKind::KeyDown, enterInCriteria},
};

}  // namespace

void SetCommandButtons(Window& window, bool initialise, bool enable) {
  for (Control* control : window.controls()) {
    if (!window.isCommand(*control)) continue;
    auto& command = dynamic_cast<Command&>(*control);
    if (initialise)
      command.initialize();
    else
      command.setEnabled(enable);
  }
}

MainWindow::MainWindow(FileServices& files, WindowServices& ui, SharedValues& shared)
    : files_(files), ui_(ui), shared_(shared) {}

MainWindow::~MainWindow() = default;

Point MainWindow::centredPosition(Size screen, Size window) {
  // Rounded to 32 bits (ties to even), then divided with truncation.
  const auto free_width =
      static_cast<std::int32_t>(std::nearbyint(double(screen.width) - window.width));
  const auto free_height =
      static_cast<std::int32_t>(std::nearbyint(double(screen.height) - window.height));
  return {free_width / 2, free_height / 3};
}

Point MainWindow::cascadedPosition(Point wanted, Size window, const std::vector<Point>& taken,
                                   Size screen, int step) {
  auto standsAt = [&](Point at) {
    return std::any_of(taken.begin(), taken.end(), [&](Point other) {
      return std::abs(other.x - at.x) < kTwipsPerPixel && std::abs(other.y - at.y) < kTwipsPerPixel;
    });
  };
  Point at = wanted;
  // Each window taken moves it once at most: the loop ends.
  for (std::size_t moves = 0; moves <= taken.size() && standsAt(at); ++moves) {
    Point next{at.x + step, at.y + step};
    if (next.x + window.width > screen.width || next.y + window.height > screen.height)
      next = {0, 0};
    at = next;
  }
  return at;
}

void MainWindow::start() {
  window_ = ui_.createWindow(mainWindowDesign(), *this);
  controls_ = std::make_unique<MainControls>(*window_);
  context_ = std::make_unique<MainContext>(
      MainContext{files_, ui_, *window_, *controls_, state_, shared_, ended_});
  load();
  window_->show();
}

void MainWindow::load() {
  auto& window = *window_;
  auto& ctx = *context_;
  const Size outer = window.outerSizeTwips();
  // A second copy started meanwhile would hide this one: the usual cascade
  // offset, a title bar's height (the frame above the client area, at least
  // the layout's own 20 pixels) right and down.
  const int frame = outer.height - window.clientSizePixels().height * ui_.twipsPerPixelY();
  const int step = std::max(frame, kCascadeStepPixels * ui_.twipsPerPixelY());
  window.moveTwips(cascadedPosition(centredPosition(ui_.screenTwips(), outer), outer,
                                    ui_.otherCopiesWindowCorners(), ui_.screenTwips(), step));
  SetCommandButtons(window, true, true);
  BuildGrid(window);
  showFocusRing(ctx);
  readCriteria(ctx);
  sizeBoxClick(ctx);
  ctx.controls.page_bar.setEnabled(false);
  for (Command* command :
       {&ctx.controls.previous, &ctx.controls.next, &ctx.controls.page, &ctx.controls.stop})
    command->setEnabled(false);
  // No scan until the start-up reload has let go of the result list file.
  ctx.controls.scan_start.setEnabled(false);
  ctx.controls.reload_timer.setEnabled(true);
  readAnchorPoint(ui_, shared_.CurX, shared_.CurY);
  AnimateOpen(ui_, window, shared_.CurX, shared_.CurY);
}

void MainWindow::unload() {
  AnimateClose(ui_, *window_, shared_.CurX, shared_.CurY);
  window_->unload();
}

// Every file is closed (the result list keeps each record written so far)
// and the program ends without returning to a scan in progress.
void MainWindow::end() {
  state_.Scanning = false;
  unload();
  files_.closeAll();
  ended_ = true;
  ui_.endProgram();
}

void MainWindow::handleEvent(const Event& e) {
  if (ended_) return;
  const bool close_box = e.control.empty() && e.kind == EventKind::Close;
  if (close_box || (e.control == "Cmd_End" && e.kind == EventKind::Click)) {
    end();
    return;
  }
  for (const Route& route : kRoutes) {
    if (route.control == e.control && route.kind == e.kind) {
      route.handler(*context_, e);
      return;
    }
  }
}

}  // namespace rindova
