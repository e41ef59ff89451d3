#include "shell/folder_pickers.h"

#include "shell/criteria_settings.h"
#include "shell/settings_file.h"

namespace rindova {

void searchFolderClick(MainContext& ctx) {
  ctx.window.textBox("txt_Folder").setText(ctx.ui.chooseFolder(ctx.window, kFolderDialogTitle));
}

void copyFolderClick(MainContext& ctx) {
  const std::string chosen = ctx.ui.chooseFolder(ctx.window, kFolderDialogTitle);
  auto& label = ctx.window.label("lbl_CopyF");
  label.setCaption(chosen);
  ctx.shared.CopyFolder = label.caption();
  WriteIni(ctx.files, kSettingsSection, "CopyF", ctx.shared.CopyFolder,
           settingsFilePath(ctx.files));
}

}  // namespace rindova
