/*
 * Builds the text of each message and shows it behind a flag in MainState that is never cleared
 * here. The texts end in a line break, so the path stands on its own line.
 */
#include "core/keep_failures.h"

#include "core/number_text.h"
#include "platform/file_services.h"

namespace rindova {

std::string listNotKeptText(const MainState& state, const std::string& list_path) {
  std::string text = state.ListHeldElsewhere ? kListHeldMessage : kListNotKeptMessage;
  // With no record kept the count line is left out; 1200 matches with 300 kept name both numbers,
  // matches first.
  if (state.RecordsKept > 0)
    text += "保存できたのは " + formatCount(state.FileCount) + " 件中 " +
            formatCount(state.RecordsKept) + " 件です。\n";
  return text + list_path;
}

void tellListNotKept(MainContext& ctx) {
  auto& state = ctx.state;
  if (!state.PagesFromMemory || state.ListFailureTold) return;
  // Set before the box opens, so a call arriving while it is still up returns at once.
  state.ListFailureTold = true;
  ctx.ui.messageBox(listNotKeptText(state, resultListPath(ctx.files)));
}

void tellListReplaced(MainContext& ctx) {
  if (ctx.state.ListReplacedTold) return;
  ctx.state.ListReplacedTold = true;
  ctx.ui.messageBox(std::string(kListReplacedMessage) + resultListPath(ctx.files));
}

void tellSettingsNotKept(MainContext& ctx) {
  if (ctx.state.SettingsFailureTold) return;
  ctx.state.SettingsFailureTold = true;
  ctx.ui.messageBox(std::string(kSettingsNotKeptMessage) + settingsFilePath(ctx.files));
}

}  // namespace rindova
