#include "shell/criteria_settings.h"

#include "core/number_text.h"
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
  auto& window = ctx.window;
  for (int k = 0; k < 5; ++k) readCheckBox(ctx, typeKey(k), window.checkBox("PCheck", k));
  window.textBox("txt_Folder").setText(read(ctx, "Path"));
  ctx.shared.CopyFolder = read(ctx, "CopyF");
  if (ctx.shared.CopyFolder.empty()) ctx.shared.CopyFolder = ctx.files.applicationFolder();
  window.label("lbl_CopyF").setCaption(ctx.shared.CopyFolder);
  readCheckBox(ctx, "Size", window.checkBox("Chk_Size"));
  readBound(ctx, "From", window.textBox("T_From"), false);
  readBound(ctx, "To", window.textBox("T_To"), true);
}

void saveCriteria(MainContext& ctx) {
  auto& window = ctx.window;
  for (int k = 0; k < 5; ++k) {
    write(ctx, typeKey(k), std::to_string(window.checkBox("PCheck", k).value()));
    window.checkBox("PCheck", k).setEnabled(false);
  }
  write(ctx, "Path", window.textBox("txt_Folder").text());
  write(ctx, "Size", std::to_string(window.checkBox("Chk_Size").value()));
  write(ctx, "From", std::to_string(ctx.state.SizeFrom));
  write(ctx, "To", std::to_string(ctx.state.SizeTo));
}

}  // namespace rindova
