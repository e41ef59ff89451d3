#include "core/result_list_file.h"

#include <algorithm>
#include <cstdint>

#include "core/file_exists.h"
#include "core/keep_failures.h"
#include "core/long_path_record.h"
#include "platform/text_codec.h"

namespace rindova {

namespace {

// Appends the record of a path without leading and trailing blanks.
void appendRecordText(std::string& out, std::string_view trimmed) {
  const std::size_t kept = utf8CutLength(trimmed, kRecordLength);
  out.append(trimmed.substr(0, kept)).append(kRecordLength - kept, ' ');
}

}  // namespace

std::string recordText(std::string_view path) {
  std::string bytes;
  appendRecordText(bytes, trimBlanks(path));
  return bytes;
}

std::string decodeRecord(std::string_view record_bytes) {
  return std::string(trimTrailingBlanks(record_bytes));
}

void startListFile(MainContext& ctx) {
  auto& state = ctx.state;
  ctx.files.closeAll();
  state.RecordsKept = 0;
  state.PendingRecords.clear();
  const auto started =
      ctx.files.startRecordFile(kListFile, resultListPath(ctx.files), kRecordLength);
  state.ListHeldElsewhere = started == FileServices::StartedRecordFile::kHeldElsewhere;
  state.PagesFromMemory = started != FileServices::StartedRecordFile::kStarted;
  state.LongPathBytes = -1;  // no companion file started yet
}

namespace {

// The record of a path too long for one: its bytes appended to the
// companion file (started at the scan's first such path); nullopt when
// they could not be written.
std::optional<std::string> companionRecord(MainContext& ctx, std::string_view path) {
  auto& state = ctx.state;
  if (state.LongPathBytes < 0) {
    if (ctx.files.startRecordFile(kLongPathFile, longPathListPath(ctx.files), 1) !=
        FileServices::StartedRecordFile::kStarted)
      return std::nullopt;
    state.LongPathBytes = 0;
  }
  const LongPathPlace place{state.LongPathBytes, static_cast<std::int64_t>(path.size()),
                            longPathCheck(path)};
  if (!ctx.files.writeBytes(kLongPathFile, place.offset, path)) return std::nullopt;
  state.LongPathBytes += place.length;
  return longPathRecord(place);
}

// The path a marked record points to, read from the companion file
// (opened for reading the first time one is needed); "" when it is not
// there whole.
std::string companionPath(MainContext& ctx, const LongPathPlace& place) {
  if (!ctx.files.openFileLength(kLongPathFile))
    ctx.files.openRecordFileForReading(kLongPathFile, longPathListPath(ctx.files), 1);
  auto bytes = ctx.files.readBytes(kLongPathFile, place.offset, place.length);
  if (!bytes || longPathCheck(*bytes) != place.check) return {};
  return std::move(*bytes);
}

}  // namespace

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
  const std::string_view trimmed = trimBlanks(path);
  if (trimmed.size() <= kRecordLength) {
    if (state.PendingRecords.empty()) state.PendingFirst = state.FileCount;
    appendRecordText(state.PendingRecords, trimmed);
  } else if (auto record = companionRecord(ctx, trimmed)) {
    if (state.PendingRecords.empty()) state.PendingFirst = state.FileCount;
    state.PendingRecords.append(*record);
  } else {
    // The records before it are still written.
    writePendingRecords(ctx);
    state.PagesFromMemory = true;
  }
}

void writePendingRecords(MainContext& ctx) {
  auto& state = ctx.state;
  if (state.PendingRecords.empty()) return;
  const auto count = static_cast<std::int32_t>(state.PendingRecords.size() / kRecordLength);
  const std::int32_t before = state.PendingFirst - 1;
  if (state.PagesFromMemory) {
    // An earlier write failed: nothing more is written.
  } else if (ctx.files.writeRecord(kListFile, state.PendingFirst, state.PendingRecords)) {
    state.RecordsKept = before + count;
  } else {
    // The whole records that reached the file before the failure are kept.
    const std::int64_t whole = ctx.files.openFileLength(kListFile).value_or(0) / kRecordLength;
    state.RecordsKept = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(whole, before, std::int64_t{before} + count));
    state.PagesFromMemory = true;
  }
  state.PendingRecords.clear();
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
  if (!record) return {};
  if (const auto place = longPathPlace(*record)) return companionPath(ctx, *place);
  return decodeRecord(*record);
}

void countListRecords(MainContext& ctx) {
  if (auto length = ctx.files.openFileLength(kListFile))
    ctx.state.FileCount =
        static_cast<std::int32_t>(std::min<std::int64_t>(*length / kRecordLength, INT32_MAX));
}

}  // namespace rindova
