#include "shell/folder_pickers.h"

#include "shell/criteria_settings.h"
#include "shell/settings_file.h"

namespace rindova {

void searchFolderClick(MainContext& ctx) {
  ctx.controls.folder.setText(ctx.ui.chooseFolder(ctx.window, kFolderDialogTitle));
}

void copyFolderClick(MainContext& ctx) {
  const std::string chosen = ctx.ui.chooseFolder(ctx.window, kFolderDialogTitle);
  auto& label = ctx.controls.copy_folder;
  label.setCaption(chosen);
  ctx.shared.CopyFolder = label.caption();
  WriteIni(ctx.files, kSettingsSection, "CopyF", ctx.shared.CopyFolder,
           settingsFilePath(ctx.files));
}

}  // namespace rindova
