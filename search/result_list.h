#pragma once

// The result list file: the matches of the last scan as records of exactly
// 255 bytes in code page 932, blank-padded, beside the program; and the
// start-up reload that counts them and shows page 1.

#include <string>
#include <string_view>

#include "platform/file_services.h"
#include "search/main_context.h"

namespace rindova {

// The record buffer for path: without its leading and trailing blanks, cut
// after 255 characters or padded with blanks to 255 characters.
std::string recordText(std::string_view path);

// The 255 stored bytes of a record text: its CP932 form, cut to 255 bytes.
// When the cut would keep only the first byte of a double-byte character,
// that byte becomes a blank, so no record ends in half a character.
std::string encodeRecord(std::string_view record_text);

// The path a record holds: decoded, trailing blanks removed.
std::string decodeRecord(std::string_view record_bytes);

// True when the file at path can be opened for reading.  A final separator
// is dropped first, so a folder always gives false.
bool FileExists(FileServices& files, std::string_view path);

// FileCount := the whole records of the open list file (number 1); left as
// it was when the length cannot be read.
void countListRecords(MainContext& ctx);

// Records the match as the next record (number FileCount) of file number 1.
// A write that fails is skipped.
void writeMatchRecord(MainContext& ctx, std::string_view path);

// The Timer event of Timer1: the start-up reload.
void reloadLastResults(MainContext& ctx);

}  // namespace rindova
