#include "search/scan_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "browse/first_page.h"
#include "browse/thumbnail_grid.h"
#include "core/keep_failures.h"
#include "core/number_text.h"
#include "core/picture_types.h"
#include "core/result_list_file.h"
#include "search/folder_walk.h"
#include "shell/criteria_settings.h"

namespace rindova {
namespace {

bool anyTypeTicked(const MainControls& controls) {
  for (int k = 0; k < kPictureTypeCount; ++k)
    if (controls.types[k]->ticked()) return true;
  return false;
}

// A bound whose text is not a number, or is beyond 32 bits, counts as not given.
void fixSizeBounds(MainContext& ctx) {
  if (!ctx.controls.size_box.ticked()) {
    ctx.state.SizeFrom = 0;
    ctx.state.SizeTo = 0;
    return;
  }
  ctx.state.SizeFrom = parseInt32(ctx.controls.size_from.text()).value_or(0);
  ctx.state.SizeTo = parseInt32(ctx.controls.size_to.text()).value_or(kNoUpperBound);
}

void setTypeBoxesEnabled(const MainControls& controls, bool enabled) {
  for (int k = 0; k < kPictureTypeCount; ++k) controls.types[k]->setEnabled(enabled);
}

}  // namespace

void scanStartClick(MainContext& ctx) {
  auto& state = ctx.state;
  // The start-up reload holds the result list file until it has finished.
  if (!state.ReloadDone) return;

  ctx.controls.count.setCaption("");
  ClearCells(ctx);
  state.GridGeneration += 1;
  ctx.ui.yield();
  if (ctx.ended) return;

  if (!anyTypeTicked(ctx.controls)) {
    ctx.ui.messageBox(kNoTypeMessage);
    return;
  }
  fixSizeBounds(ctx);
  if (ctx.controls.size_box.ticked() && state.SizeFrom > state.SizeTo) {
    ctx.ui.messageBox(kMinAboveMaxMessage);
    return;
  }

  // Typed or pasted: a line break in the folder's name would be stored as a
  // broken line and the next start would scan another folder.
  if (!storableFolder(ctx.controls.folder.text())) {
    ctx.ui.messageBox(kLineBreakInFolderMessage);
    return;
  }

  ctx.controls.stop.setEnabled(true);
  ctx.controls.scan_start.setEnabled(false);
  const bool criteria_kept = saveCriteria(ctx);

  ctx.shared.FileList.clear();
  state.Scanning = true;
  state.FileCount = 0;
  ctx.controls.page_bar.setEnabled(false);
  ctx.controls.previous.setEnabled(false);
  ctx.controls.next.setEnabled(false);
  ctx.controls.page.setEnabled(false);

  // A page display this scan interrupted holds the list file: the scan takes
  // it over (that display fills no further cell).
  startListFile(ctx);

  const std::string folder = ctx.controls.folder.text();
  if (!folder.empty() && folder.back() == kSeparator)
    Walk_Listed(ctx, folder);
  else
    Walk_Nested(ctx, folder + kSeparator);
  if (ctx.ended) return;

  closeListFile(ctx);
  ctx.controls.path_box.setText("");
  if (state.FileCount != 0) {
    showFirstPage(ctx);
    if (ctx.ended) return;
  } else {
    ctx.ui.messageBox(kNothingFoundMessage);
  }
  state.Scanning = false;
  ctx.controls.stop.setEnabled(false);
  ctx.controls.scan_start.setEnabled(true);
  setTypeBoxesEnabled(ctx.controls, true);
  // Told once the window is idle again, so the scan is never held up.
  tellListNotKept(ctx);
  if (!criteria_kept) tellSettingsNotKept(ctx);
}

void stopClick(MainContext& ctx) { ctx.state.Scanning = false; }

}  // namespace rindova
