#pragma once

// Telling the user that a stored file could not be kept: once for the
// result list and once for the settings file while the program runs, in a
// message box after the work that found it, never stopping that work.

#include <string>

#include "core/main_context.h"

namespace rindova {

// Another running copy of the program is writing the result list.
inline constexpr const char* kListHeldMessage =
    "別のRindovaがスキャン中のため、検索結果を保存できませんでした！！\n"
    "結果はこのウィンドウを閉じるまで表示できます。\n";
// The result list could not be created or written (read-only or missing
// folder, full disk).
inline constexpr const char* kListNotKeptMessage =
    "検索結果を保存できませんでした！！\n"
    "結果はこのウィンドウを閉じるまで表示できます。\n";
// The result list this window showed was replaced by another running copy.
inline constexpr const char* kListReplacedMessage =
    "検索結果は別のRindovaのスキャンで置き換えられました！！\n";
// The settings file could not be written.
inline constexpr const char* kSettingsNotKeptMessage = "検索条件を保存できませんでした！！\n";

// The text of the result list's message: why, where, and how many of the
// results the file keeps when it keeps some.
std::string listNotKeptText(const MainState& state, const std::string& list_path);

// After a scan: tells what its result list could not keep, unless told
// before in this run.
void tellListNotKept(MainContext& ctx);

// A page request found the list replaced: told once in this run.
void tellListReplaced(MainContext& ctx);

// After a settings write that failed: tells it, unless told before in this
// run.
void tellSettingsNotKept(MainContext& ctx);

}  // namespace rindova
