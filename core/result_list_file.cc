#include "core/result_list_file.h"

#include <algorithm>
#include <cstdint>

#include "core/file_exists.h"
#include "core/keep_failures.h"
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

void startListFile(MainContext& ctx) {
  auto& state = ctx.state;
  ctx.files.closeAll();
  state.RecordsKept = 0;
  const auto started =
      ctx.files.startRecordFile(kListFile, resultListPath(ctx.files), kRecordLength);
  state.ListHeldElsewhere = started == FileServices::StartedRecordFile::kHeldElsewhere;
  state.PagesFromMemory = started != FileServices::StartedRecordFile::kStarted;
}

void closeListFile(MainContext& ctx) {
  ctx.state.ListStamp = ctx.files.openFileStamp(kListFile);
  ctx.files.closeAll();
}

void rememberShownList(MainContext& ctx) {
  ctx.state.ListStamp = ctx.files.openFileStamp(kListFile);
}

void writeMatchRecord(MainContext& ctx, std::string_view path) {
  auto& state = ctx.state;
  if (state.PagesFromMemory) return;
  ctx.shared.ListRecord = recordText(path);
  if (ctx.files.writeRecord(kListFile, state.FileCount, ctx.shared.ListRecord))
    state.RecordsKept = state.FileCount;
  else
    state.PagesFromMemory = true;
}

bool openListForReading(MainContext& ctx) {
  const std::string list = resultListPath(ctx.files);
  return FileExists(ctx.files, list) &&
         ctx.files.openRecordFileForReading(kListFile, list, kRecordLength);
}

bool openResultsForPage(MainContext& ctx) {
  auto& state = ctx.state;
  if (state.PagesFromMemory) return true;
  const std::string list = resultListPath(ctx.files);
  if (!FileExists(ctx.files, list)) return false;
  // A page display this request interrupted holds the file open already.
  if (!ctx.files.openFileLength(kListFile))
    ctx.files.openRecordFileForReading(kListFile, list, kRecordLength);
  if (ctx.files.openFileStamp(kListFile) != state.ListStamp) {
    ctx.files.closeAll();
    if (state.FileCount > 0 && ctx.shared.FileList.count() == std::size_t(state.FileCount)) {
      state.PagesFromMemory = true;
      return true;
    }
    tellListReplaced(ctx);
    return false;
  }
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
