#include "core/result_list_file.h"

#include <algorithm>
#include <cstdint>

#include "core/file_exists.h"
#include "platform/text_codec.h"

namespace rindova {

std::string recordText(std::string_view path) {
  const std::string_view trimmed = trimBlanks(path);
  std::string bytes(trimmed.substr(0, utf8CutLength(trimmed, kRecordLength)));
  bytes.resize(kRecordLength, ' ');
  return bytes;
}

std::string decodeRecord(std::string_view record_bytes) {
  return std::string(trimTrailingBlanks(record_bytes));
}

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
  ctx.files.openRecordFileForReading(kListFile, list, kRecordLength);
  countListRecords(ctx);
  return true;
}

std::string resultPath(MainContext& ctx, std::int32_t n) {
  if (ctx.state.PagesFromMemory) return std::string(ctx.shared.FileList.at(n));
  auto record = ctx.files.readRecord(kListFile, n);
  return record ? decodeRecord(*record) : std::string();
}

void countListRecords(MainContext& ctx) {
  if (auto length = ctx.files.openFileLength(kListFile))
    ctx.state.FileCount =
        static_cast<std::int32_t>(std::min<std::int64_t>(*length / kRecordLength, INT32_MAX));
}

}  // namespace rindova
