#include "shell/criteria_settings.h"

#include "core/number_text.h"
#include "core/picture_types.h"
#include "shell/settings_file.h"

namespace rindova {
namespace {

std::string read(MainContext& ctx, std::string_view key) {
  return ReadIni(ctx.files, kSettingsSection, key, settingsFilePath(ctx.files));
}

void write(MainContext& ctx, std::string_view key, std::string_view value) {
  WriteIni(ctx.files, kSettingsSection, key, value, settingsFilePath(ctx.files));
}

// Empty unticks; otherwise the integer part of the number, when the box
// accepts it, becomes its value.
void readCheckBox(MainContext& ctx, std::string_view key, CheckBox& box) {
  const std::string v = read(ctx, key);
  if (v.empty()) {
    box.setValue(0);
    return;
  }
  if (auto value = parseIntegerPart(v)) box.setValue(*value);
}

// The text, emptied when it is not a number or is one of the values that
// stand for "not given".
void readBound(MainContext& ctx, std::string_view key, TextBox& box, bool upper) {
  box.setText(read(ctx, key));
  const auto number = parseNumber(box.text());
  if (!number || *number == 0 || (upper && *number == kNoUpperBound)) box.setText("");
}

}  // namespace

std::string typeKey(int k) { return "PIC" + std::to_string(k); }

void readCriteria(MainContext& ctx) {
  for (int k = 0; k < kPictureTypeCount; ++k) readCheckBox(ctx, typeKey(k), *ctx.controls.types[k]);
  ctx.controls.folder.setText(read(ctx, "Path"));
  ctx.shared.CopyFolder = read(ctx, "CopyF");
  if (ctx.shared.CopyFolder.empty()) ctx.shared.CopyFolder = ctx.files.defaultCopyFolder();
  ctx.controls.copy_folder.setCaption(ctx.shared.CopyFolder);
  readCheckBox(ctx, "Size", ctx.controls.size_box);
  readBound(ctx, "From", ctx.controls.size_from, false);
  readBound(ctx, "To", ctx.controls.size_to, true);
}

void saveCriteria(MainContext& ctx) {
  for (int k = 0; k < kPictureTypeCount; ++k) {
    write(ctx, typeKey(k), std::to_string(ctx.controls.types[k]->value()));
    ctx.controls.types[k]->setEnabled(false);
  }
  write(ctx, "Path", ctx.controls.folder.text());
  write(ctx, "Size", std::to_string(ctx.controls.size_box.value()));
  write(ctx, "From", std::to_string(ctx.state.SizeFrom));
  write(ctx, "To", std::to_string(ctx.state.SizeTo));
}

}  // namespace rindova
