#include "search/scan_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "browse/first_page.h"
#include "browse/thumbnail_grid.h"
#include "core/file_exists.h"
#include "core/number_text.h"
#include "core/result_list_file.h"
#include "search/folder_walk.h"
#include "shell/criteria_settings.h"

namespace rindova {
namespace {

bool anyTypeTicked(Window& window) {
  for (int k = 0; k < 5; ++k)
    if (window.checkBox("PCheck", k).value() == 1) return true;
  return false;
}

// A bound whose text is not a number, or is beyond 32 bits, counts as not given.
void fixSizeBounds(MainContext& ctx) {
  auto& window = ctx.window;
  if (window.checkBox("Chk_Size").value() != 1) {
    ctx.state.SizeFrom = 0;
    ctx.state.SizeTo = 0;
    return;
  }
  ctx.state.SizeFrom = parseInt32(window.textBox("T_From").text()).value_or(0);
  ctx.state.SizeTo = parseInt32(window.textBox("T_To").text()).value_or(kNoUpperBound);
}

void setTypeBoxesEnabled(Window& window, bool enabled) {
  for (int k = 0; k < 5; ++k) window.checkBox("PCheck", k).setEnabled(enabled);
}

}  // namespace

void scanStartClick(MainContext& ctx) {
  auto& state = ctx.state;
  auto& window = ctx.window;
  // The start-up reload holds the result list file until it has finished.
  if (!state.ReloadDone) return;

  window.label("lbl_F_Cnt").setCaption("");
  ClearCells(ctx);
  state.GridGeneration += 1;
  ctx.ui.yield();
  if (ctx.ended) return;

  if (!anyTypeTicked(window)) {
    ctx.ui.messageBox(kNoTypeMessage);
    return;
  }
  fixSizeBounds(ctx);
  if (window.checkBox("Chk_Size").value() == 1 && state.SizeFrom > state.SizeTo) {
    ctx.ui.messageBox(kMinAboveMaxMessage);
    return;
  }

  window.command("Cmd_Stop").setEnabled(true);
  window.command("Scan_Start").setEnabled(false);
  saveCriteria(ctx);

  state.PagesFromMemory = false;
  ctx.shared.FileList.clear();
  state.Scanning = true;
  state.FileCount = 0;
  window.scrollBar("P_HScroll").setEnabled(false);
  window.command("Cmd_Befor").setEnabled(false);
  window.command("Cmd_Next").setEnabled(false);
  window.command("Cmd_Page").setEnabled(false);

  // A page display this scan interrupted still holds the list file: the scan
  // takes it over (that display fills no further cell).
  ctx.files.closeAll();
  const std::string list = resultListPath(ctx.files);
  if (FileExists(ctx.files, list)) ctx.files.deleteFile(list);
  ctx.files.openRecordFile(kListFile, list, kRecordLength);

  const std::string folder = window.textBox("txt_Folder").text();
  if (!folder.empty() && folder.back() == kSeparator)
    Walk_Listed(ctx, folder);
  else
    Walk_Nested(ctx, folder + kSeparator);
  if (ctx.ended) return;

  ctx.files.closeAll();
  window.textBox("txt_F_Name").setText("");
  if (state.FileCount != 0) {
    showFirstPage(ctx);
    if (ctx.ended) return;
  } else {
    ctx.ui.messageBox(kNothingFoundMessage);
  }
  state.Scanning = false;
  window.command("Cmd_Stop").setEnabled(false);
  window.command("Scan_Start").setEnabled(true);
  setTypeBoxesEnabled(window, true);
}

void stopClick(MainContext& ctx) { ctx.state.Scanning = false; }

}  // namespace rindova
