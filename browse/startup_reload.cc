#include "browse/startup_reload.h"

#include "browse/page_navigation.h"
#include "core/number_text.h"
#include "core/result_list_file.h"

namespace rindova {

void reloadLastResults(MainContext& ctx) {
  auto& state = ctx.state;
  ctx.controls.reload_timer.setEnabled(false);
  ctx.controls.count.setCaption("");

  // Read only: a list the user may read but not write is shown as well.
  if (openListForReading(ctx)) {
    rememberShownList(ctx);
    countListRecords(ctx);
    if (state.FileCount != 0) {
      ctx.controls.count.setCaption("ﾌｧｲﾙ数 " + formatCount(state.FileCount));
      computePages(state);
      setupPageScrollBar(ctx);
      ShowPage(ctx);
    }
    ctx.files.closeAll();
    if (ctx.ended) return;
    if (state.PageCount > 1) enableOtherPages(ctx);
  }
  state.ReloadDone = true;
  ctx.controls.scan_start.setEnabled(true);
}

}  // namespace rindova
