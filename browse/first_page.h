#pragma once

// The first page of a scan's results, shown from FileList in memory as soon
// as the walk has ended.

#include "core/main_context.h"

namespace rindova {

// Sets up the pages, fills the grid with the first 98 matches (yielding
// after each cell) and enables the other pages of a longer list.
void showFirstPage(MainContext& ctx);

}  // namespace rindova
