#pragma once

// The criteria, the search folder and the destination folder in the settings
// file: read once while the main window loads, the criteria saved when a scan
// starts.

#include <cstdint>
#include <string>

#include "core/main_context.h"

namespace rindova {

inline constexpr const char* kSettingsSection = "Section";

// The upper bound that stands for "no upper bound".
inline constexpr std::int32_t kNoUpperBound = 9999999;

// Load: the type boxes, txt_Folder, CopyFolder with lbl_CopyF, Chk_Size,
// T_From and T_To from the settings file.  A value that is not valid for its
// control leaves the control at its design state.
void readCriteria(MainContext& ctx);

// Scan start: PIC0..PIC4 (each followed by disabling its box), Path, Size,
// From and To.
void saveCriteria(MainContext& ctx);

// The key of type box k: "PIC0" .. "PIC4".
std::string typeKey(int k);

}  // namespace rindova
