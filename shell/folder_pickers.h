#pragma once

// The two folder buttons: Cmd_Folder fills the search folder box, Cmd_Copy
// sets the copy destination and saves it at once.  A cancelled dialog gives
// the empty path, which flows through the same steps.  A folder whose name
// holds a line break is refused with a message, changing nothing: the
// settings file could not keep it whole.

#include "core/main_context.h"

namespace rindova {

inline constexpr const char* kFolderDialogTitle =
    "ﾌｫﾙﾀﾞをｸﾘｯｸして選択状態にしてから ＯＫ を押してください";

void searchFolderClick(MainContext& ctx);
void copyFolderClick(MainContext& ctx);

}  // namespace rindova
