#pragma once

// A right-button press on a cell copies its file into CopyFolder under its
// own name and reports the outcome.

#include <string>
#include <string_view>

#include "core/main_context.h"
#include "platform/file_services.h"

namespace rindova {

inline constexpr const char* kCopiedMessage = "指定フォルダにコピーしました！";
inline constexpr const char* kCopyFailedMessage = "失敗しました！ ";

// text without its trailing blanks, with '/' appended unless it already ends
// in one.  The name is the window design's; on Windows the separator is a
// backslash, here the path separator kSeparator.
std::string AddBackslash(std::string_view text);

// True when path, with AddBackslash applied, names an existing folder.
bool FolderExists(FileServices& files, std::string_view path);

// The MouseDown of pImage(n).
void cellMouseDown(MainContext& ctx, int n, MouseButton button);

}  // namespace rindova
