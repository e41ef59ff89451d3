/*
 * Copies a right-clicked cell's file into the copy folder, with the folder and file checks that
 * this needs.
 */
#include "browse/copy_to_folder.h"

#include "browse/thumbnail_grid.h"
#include "core/file_exists.h"
#include "core/result_list_file.h"
#include "platform/text_codec.h"

namespace rindova {

std::string AddBackslash(std::string_view text) {
  // Empty or blank text becomes the separator alone.
  std::string p(trimTrailingBlanks(text));
  if (p.empty() || p.back() != kSeparator) p += kSeparator;
  return p;
}

bool FolderExists(FileServices& files, std::string_view path) {
  return !files.listFirst(AddBackslash(path), true).empty();
}

void cellMouseDown(MainContext& ctx, int n, MouseButton button) {
  auto& shared = ctx.shared;
  // Cleared for every button, so a left press, or one during a scan, leaves no path behind.
  shared.ViewPath.clear();
  if (button != MouseButton::Right) return;
  if (!isCell(n) || scanRunning(ctx)) return;
  shared.ViewPath = ctx.state.PagePaths[n];
  if (!(FolderExists(ctx.files, shared.CopyFolder) && FileExists(ctx.files, shared.ViewPath)))
    return;
  // An empty name, when the file is no longer listed, skips the copy and ends in the failure
  // message.
  const std::string name = ctx.files.listFirst(shared.ViewPath, false);
  const std::string target = shared.CopyFolder + kSeparator + name;
  // A large copy runs while the window keeps painting; nothing else runs.
  bool copied = false;
  if (!name.empty()) ctx.ui.waitFor([&] { copied = ctx.files.copyFile(shared.ViewPath, target); });
  if (copied)
    ctx.ui.messageBox(kCopiedMessage);
  else
    ctx.ui.messageBox(std::string(kCopyFailedMessage) + shared.ViewPath);
}

}  // namespace rindova
