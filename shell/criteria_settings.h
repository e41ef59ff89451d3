#pragma once

// The criteria, the search folder and the destination folder in the settings
// file: read once while the main window loads, the criteria saved when a scan
// starts.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/main_context.h"

namespace rindova {

inline constexpr const char* kSettingsSection = "Section";

// A folder whose name holds a line break cannot be stored in the settings
// file (a line there is one key): it is refused with this message when it
// is chosen and when a scan of it starts.
inline constexpr const char* kLineBreakInFolderMessage =
    "改行を含む名前のﾌｫﾙﾀﾞは指定できません！！";

// True when the folder's name can be stored and read back whole.
bool storableFolder(std::string_view folder);

// The upper bound that stands for "no upper bound".
inline constexpr std::int32_t kNoUpperBound = 9999999;

// Load: the type boxes, txt_Folder, CopyFolder with lbl_CopyF, Chk_Size,
// T_From and T_To from the settings file.  A value that is not valid for its
// control leaves the control at its design state.
void readCriteria(MainContext& ctx);

// Scan start: PIC0..PIC4 (disabling each box), Path, Size, From and To, in
// one rewrite of the settings file.  False when it could not be written.
bool saveCriteria(MainContext& ctx);

// The key of type box k: "PIC0" .. "PIC4".
std::string typeKey(int k);

}  // namespace rindova
