#pragma once

// ResultListFile: the matches of the last scan as records of exactly 255
// bytes, each the path's own bytes blank-padded, beside the program: the
// record format, the scan's writes and a page display's reads.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/main_context.h"
#include "platform/file_services.h"

namespace rindova {

// The record file number the result list is held under.
inline constexpr int kListFile = 1;
// The number of the companion file of paths longer than a record
// (core/long_path_record.h), opened when the first is written or read.
inline constexpr int kLongPathFile = 2;
inline constexpr int kRecordLength = 255;

// The 255 stored bytes of the record for path: its bytes without leading and
// trailing blanks, cut to 255 bytes or padded with blanks to 255.  A cut
// never leaves half a UTF-8 character: the bytes of a character that does not
// fit whole become blanks.
std::string recordText(std::string_view path);

// The path a record holds: its bytes without the trailing blanks.
std::string decodeRecord(std::string_view record_bytes);

// FileCount := the whole records of the open list file (number 1); left as
// it was when the length cannot be read.
void countListRecords(MainContext& ctx);

// A scan's start of its result list: every numbered file is closed (the
// previous results, a page display the scan interrupted) and a new, empty
// list file is started as number 1, locked for this scan.  When another
// running copy holds it, or it cannot be made, nothing is written and the
// scan's pages come from FileList.
void startListFile(MainContext& ctx);

// The scan's end of its writes: what the file holds is remembered as this
// window's list (its stamp) and every numbered file is closed, which ends
// the scan's lock.
void closeListFile(MainContext& ctx);

// The start-up reload's list, open as number 1, is remembered as this
// window's list.
void rememberShownList(MainContext& ctx);

// Records the match as the next record (number FileCount) of file number 1,
// written with the records found after it at the next writePendingRecords;
// a path longer than a record is appended to the companion file at once
// and its record points there, so it is kept whole, as crash-safe as the
// records (the path reaches its file before the record that names it).
// Once a write has failed, the scan writes no further record, so the file
// never holds a gap, and its pages are shown from FileList.
void writeMatchRecord(MainContext& ctx, std::string_view path);

// Writes the records found since the last write, together.  A walk calls
// it each time the window is about to handle its events (so before any count
// it shows, and before a click can end the program), and when it ends: one
// write per run of the event loop instead of one a match.
void writePendingRecords(MainContext& ctx);

// Opens the list file beside the program as number 1 for reading only (a
// list the user may not write is shown too).  False when there is none.
bool openListForReading(MainContext& ctx);

// A page request's hold on the results: opens the list file as number 1
// and counts its records; false when there is no list file to read.  When
// the last scan's records could not be written, the results are FileList in
// memory: nothing is opened and FileCount stays.  A list file that is no
// longer the one this window wrote or reloaded (another running copy's scan
// has replaced it) is never shown under this window's count: its pages come
// from FileList when this window's scan has them, and otherwise there is
// nothing to show (false), which the user is told once.
bool openResultsForPage(MainContext& ctx);

// The path of result n of the open results (record n, whole when it points
// into the companion file, or FileList(n) when the pages come from memory);
// "" when it cannot be read.
std::string resultPath(MainContext& ctx, std::int32_t n);

}  // namespace rindova
