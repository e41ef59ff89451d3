#include "shell/criteria_settings.h"

#include "core/number_text.h"
#include "core/picture_types.h"
#include "shell/settings_file.h"

namespace rindova {
namespace {

std::string read(MainContext& ctx, std::string_view key) {
  return ReadIni(ctx.files, kSettingsSection, key, settingsFilePath(ctx.files));
}

// Empty unticks; otherwise the integer part of the number, when it is one
// of a check box's values, becomes the box's value.
void readCheckBox(MainContext& ctx, std::string_view key, CheckBox& box) {
  const std::string v = read(ctx, key);
  if (v.empty()) {
    box.setValue(CheckValue::Unticked);
    return;
  }
  if (auto number = parseIntegerPart(v))
    if (auto value = checkValueFromNumber(*number)) box.setValue(*value);
}

// The text, emptied when it is not a number or is one of the values that
// stand for "not given".
void readBound(MainContext& ctx, std::string_view key, TextBox& box, bool upper) {
  box.setText(read(ctx, key));
  const auto number = parseNumber(box.text());
  if (!number || *number == 0 || (upper && *number == kNoUpperBound)) box.setText("");
}

}  // namespace

bool storableFolder(std::string_view folder) {
  return folder.find_first_of("\r\n") == std::string_view::npos;
}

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

bool saveCriteria(MainContext& ctx) {
  std::vector<IniEntry> entries;
  for (int k = 0; k < kPictureTypeCount; ++k) {
    entries.push_back(
        {typeKey(k), std::to_string(checkValueNumber(ctx.controls.types[k]->value()))});
    ctx.controls.types[k]->setEnabled(false);
  }
  entries.push_back({"Path", ctx.controls.folder.text()});
  entries.push_back({"Size", std::to_string(checkValueNumber(ctx.controls.size_box.value()))});
  entries.push_back({"From", std::to_string(ctx.state.SizeFrom)});
  entries.push_back({"To", std::to_string(ctx.state.SizeTo)});
  return WriteIniKeys(ctx.files, kSettingsSection, entries, settingsFilePath(ctx.files));
}

}  // namespace rindova
