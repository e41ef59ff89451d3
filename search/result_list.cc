/*
 * Stores scan matches as fixed-length records and reads them back by number for paging.
 * PagesFromMemory chooses the source: one failed write sets it, and from then on writing skips the
 * file and resultPath takes paths from FileList. The start-up reload uses the same file to show
 * the results of the last scan.
 */
#include "search/result_list.h"

#include <algorithm>
#include <cstdint>

#include "browse/page_navigation.h"
#include "platform/text_codec.h"
#include "search/number_text.h"

namespace rindova {

// The cut is made before the padding and falls between UTF-8 characters, so a shortened path may
// end a few bytes early and blanks fill the rest.
std::string recordText(std::string_view path) {
  const std::string_view trimmed = trimBlanks(path);
  std::string bytes(trimmed.substr(0, utf8CutLength(trimmed, kRecordLength)));
  bytes.resize(kRecordLength, ' ');
  return bytes;
}

std::string decodeRecord(std::string_view record_bytes) {
  return std::string(trimTrailingBlanks(record_bytes));
}

bool FileExists(FileServices& files, std::string_view path) {
  if (!path.empty() && path.back() == kSeparator) path.remove_suffix(1);
  return files.canOpenForReading(path);
}

// FileCount must already be this match's number, because it is used as the record number.
void writeMatchRecord(MainContext& ctx, std::string_view path) {
  if (ctx.state.PagesFromMemory) return;
  ctx.shared.ListRecord = recordText(path);
  if (!ctx.files.writeRecord(kListFile, ctx.state.FileCount, ctx.shared.ListRecord))
    ctx.state.PagesFromMemory = true;
}

bool openResultsForPage(MainContext& ctx) {
  if (ctx.state.PagesFromMemory) return true;
  const std::string list = resultListPath(ctx.files);
  if (!FileExists(ctx.files, list)) return false;
  ctx.files.openRecordFile(kListFile, list, kRecordLength);
  countListRecords(ctx);
  return true;
}

std::string resultPath(MainContext& ctx, std::int32_t n) {
  if (ctx.state.PagesFromMemory) return std::string(ctx.shared.FileList.at(n));
  auto record = ctx.files.readRecord(kListFile, n);
  return record ? decodeRecord(*record) : std::string();
}

// The division drops an incomplete last record: with 255-byte records, 600 bytes count as 2. The
// limit is applied before the cast, so a huge file cannot overflow the 32-bit count.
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
    // The program can end while the page is being shown; the controls are then left alone and
    // ReloadDone stays false.
    if (ctx.ended) return;
    if (state.PageCount > 1) enableOtherPages(ctx);
  }
  // Set even when there was no list to show, since scanStartClick does nothing until it is true.
  state.ReloadDone = true;
  window.command("Scan_Start").setEnabled(true);
}

}  // namespace rindova
