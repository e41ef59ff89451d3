#include "search/result_list.h"

#include <algorithm>
#include <cstdint>

#include "browse/page_navigation.h"
#include "platform/text_codec.h"
#include "search/number_text.h"

namespace rindova {

std::string recordText(std::string_view path) {
  std::string text(firstCharacters(trimBlanks(path), kRecordLength));
  std::size_t characters = characterCount(text);
  if (characters < static_cast<std::size_t>(kRecordLength))
    text.append(kRecordLength - characters, ' ');
  return text;
}

std::string encodeRecord(std::string_view record_text) {
  std::string bytes = encodeAnsi(record_text);
  if (bytes.size() < static_cast<std::size_t>(kRecordLength)) {
    bytes.append(kRecordLength - bytes.size(), ' ');
    return bytes;
  }
  // Find where the character that holds byte 254 starts.
  std::size_t i = 0;
  while (i < static_cast<std::size_t>(kRecordLength) - 1)
    i += isAnsiLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
  bytes.resize(kRecordLength);
  if (i == static_cast<std::size_t>(kRecordLength) - 1 &&
      isAnsiLeadByte(static_cast<unsigned char>(bytes[i])))
    bytes[i] = ' ';
  return bytes;
}

std::string decodeRecord(std::string_view record_bytes) {
  return std::string(trimTrailingBlanks(decodeAnsi(record_bytes)));
}

bool FileExists(FileServices& files, std::string_view path) {
  if (!path.empty() && path.back() == kSeparator) path.remove_suffix(1);
  return files.canOpenForReading(path);
}

void writeMatchRecord(MainContext& ctx, std::string_view path) {
  ctx.shared.ListRecord = recordText(path);
  ctx.files.writeRecord(kListFile, ctx.state.FileCount, encodeRecord(ctx.shared.ListRecord));
}

void countListRecords(MainContext& ctx) {
  if (auto length = ctx.files.openFileLength(kListFile))
    ctx.state.FileCount =
        static_cast<std::int32_t>(std::min<std::int64_t>(*length / kRecordLength, INT32_MAX));
}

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
