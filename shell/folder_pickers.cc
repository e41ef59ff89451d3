/*
 * Each button's handler asks for a folder, refuses an unstorable name before changing anything,
 * then applies the choice. The search folder only goes into its box here and is saved when a scan
 * starts.
 */
#include "shell/folder_pickers.h"

#include "core/keep_failures.h"
#include "shell/criteria_settings.h"
#include "shell/settings_file.h"

namespace rindova {

namespace {

// A chosen folder that the settings file could not hold whole is refused.
bool refusedChoice(MainContext& ctx, const std::string& chosen) {
  if (storableFolder(chosen)) return false;
  ctx.ui.messageBox(kLineBreakInFolderMessage);
  return true;
}

}  // namespace

void searchFolderClick(MainContext& ctx) {
  const std::string chosen = ctx.ui.chooseFolder(ctx.window, kFolderDialogTitle);
  if (refusedChoice(ctx, chosen)) return;
  ctx.controls.folder.setText(chosen);
}

void copyFolderClick(MainContext& ctx) {
  const std::string chosen = ctx.ui.chooseFolder(ctx.window, kFolderDialogTitle);
  if (refusedChoice(ctx, chosen)) return;
  auto& label = ctx.controls.copy_folder;
  label.setCaption(chosen);
  ctx.shared.CopyFolder = label.caption();
  // A failed write is only reported: the label and CopyFolder keep the new choice for this run. An
  // empty choice is stored too, and readCriteria replaces it with the default copy folder at the
  // next load.
  if (!WriteIni(ctx.files, kSettingsSection, "CopyF", ctx.shared.CopyFolder,
                settingsFilePath(ctx.files)))
    tellSettingsNotKept(ctx);
}

}  // namespace rindova
