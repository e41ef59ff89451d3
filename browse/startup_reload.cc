#include "browse/startup_reload.h"

#include <string>

#include "browse/page_navigation.h"
#include "core/file_exists.h"
#include "core/number_text.h"
#include "core/result_list_file.h"

namespace rindova {

void reloadLastResults(MainContext& ctx) {
  auto& state = ctx.state;
  auto& window = ctx.window;
  window.timer("Timer1").setEnabled(false);
  window.label("lbl_F_Cnt").setCaption("");

  const std::string list = resultListPath(ctx.files);
  if (FileExists(ctx.files, list) && ctx.files.openRecordFile(kListFile, list, kRecordLength)) {
    countListRecords(ctx);
    if (state.FileCount != 0) {
      window.label("lbl_F_Cnt").setCaption("ﾌｧｲﾙ数 " + formatCount(state.FileCount));
      computePages(state);
      setupPageScrollBar(ctx);
      ShowPage(ctx);
    }
    ctx.files.closeAll();
    if (ctx.ended) return;
    if (state.PageCount > 1) enableOtherPages(ctx);
  }
  state.ReloadDone = true;
  window.command("Scan_Start").setEnabled(true);
}

}  // namespace rindova
