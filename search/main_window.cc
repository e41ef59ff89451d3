#include "search/main_window.h"

#include <cmath>

#include "browse/copy_to_folder.h"
#include "browse/image_viewer.h"
#include "browse/page_navigation.h"
#include "browse/thumbnail_grid.h"
#include "search/main_window_layout.h"
#include "search/result_list.h"
#include "search/scan_run.h"
#include "shell/criteria_settings.h"
#include "shell/folder_pickers.h"
#include "shell/zoom_and_link.h"

namespace rindova {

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
  const auto free_width = static_cast<std::int32_t>(std::nearbyint(double(screen.width) - window.width));
  const auto free_height = static_cast<std::int32_t>(std::nearbyint(double(screen.height) - window.height));
  return {free_width / 2, free_height / 3};
}

void MainWindow::start() {
  window_ = ui_.createWindow(mainWindowSpec(), *this);
  context_ = std::make_unique<MainContext>(
      MainContext{files_, ui_, *window_, state_, shared_, ended_});
  load();
  window_->show();
}

void MainWindow::load() {
  auto& window = *window_;
  auto& ctx = *context_;
  window.moveTwips(centredPosition(ui_.screenTwips(), window.outerSizeTwips()));
  SetCommandButtons(window, true, true);
  BuildGrid(window);
  readCriteria(ctx);
  const bool sized = window.checkBox("Chk_Size").value() == 1;
  window.textBox("T_From").setEnabled(sized);
  window.textBox("T_To").setEnabled(sized);
  window.scrollBar("P_HScroll").setEnabled(false);
  for (const char* name : {"Cmd_Befor", "Cmd_Next", "Cmd_Page", "Cmd_Stop"})
    window.command(name).setEnabled(false);
  // No scan until the start-up reload has let go of the result list file.
  window.command("Scan_Start").setEnabled(false);
  window.timer("Timer1").setEnabled(true);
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
  auto& ctx = *context_;
  const std::string_view c = e.control;
  switch (e.kind) {
    case EventKind::Close:
      if (c.empty()) end();
      return;
    case EventKind::Timer:
      if (c == "Timer1") reloadLastResults(ctx);
      return;
    case EventKind::Click:
      if (c == "Cmd_End") end();
      else if (c == "Chk_Size") {
        const bool sized = window_->checkBox("Chk_Size").value() == 1;
        window_->textBox("T_From").setEnabled(sized);
        window_->textBox("T_To").setEnabled(sized);
      }
      else if (c == "Scan_Start") scanStartClick(ctx);
      else if (c == "Cmd_Stop") stopClick(ctx);
      else if (c == "Cmd_Next") nextPageClick(ctx);
      else if (c == "Cmd_Befor") previousPageClick(ctx);
      else if (c == "Cmd_Page") pageButtonClick(ctx);
      else if (c == "Cmd_Folder") searchFolderClick(ctx);
      else if (c == "Cmd_Copy") copyFolderClick(ctx);
      else if (c == "lbl_URL") linkLabelClick(ctx);
      return;
    case EventKind::Change:
    case EventKind::Scroll:
      if (c == "P_HScroll") pageScrollChange(ctx);
      return;
    case EventKind::MouseMove:
      if (c == "pImage") cellPointerMove(ctx, e.index);
      else if (c == "Pic_BK") backgroundPointerMove(ctx);
      return;
    case EventKind::DblClick:
      if (c == "pImage") cellDoubleClick(ctx, e.index);
      return;
    case EventKind::MouseDown:
      if (c == "pImage") cellMouseDown(ctx, e.index, e.button);
      return;
  }
}

}  // namespace rindova
