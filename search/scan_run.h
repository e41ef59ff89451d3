#pragma once

// One scan: the Click of Scan_Start, run inside that one handler.  It empties
// the display, checks the criteria, saves them, recreates the result list
// file, walks the tree and shows the first page of what it found.

#include "core/main_context.h"

namespace rindova {

inline constexpr const char* kNoTypeMessage = "スキャン画像の拡張子を選択してください！！";
inline constexpr const char* kMinAboveMaxMessage = "ファイルサイズの比較　Min > Max";
inline constexpr const char* kNothingFoundMessage = "該当画像ﾌｧｲﾙが見つかりません！！";

void scanStartClick(MainContext& ctx);

// The Click of Cmd_Stop: the walk sees it after the entry in hand.
void stopClick(MainContext& ctx);

}  // namespace rindova
