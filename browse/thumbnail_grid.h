#pragma once

// The thumbnail grid: 98 cells of 32 x 32 pixels, 14 to a row, 40 pixels
// apart on the black picture box Pic_BK, each showing one result of the page
// with its path kept in PagePaths.

#include <string_view>

#include "core/main_context.h"
#include "platform/window_services.h"

namespace rindova {

// Whether n numbers a cell of the grid (1..98): events and fills for any
// other number are ignored.
bool isCell(int n);

// Makes cells 2..98 as copies of cell 1 and places them.  Run once by Load.
void BuildGrid(Window& window);

// Empties cells 1..98: no picture, the default arrow, no path.
void ClearCells(MainContext& ctx);

// Shows the result at path in cell n: its picture (none when it cannot be
// loaded), the hand pointer, its path.
void FillCell(MainContext& ctx, int n, std::string_view path);

// MouseMove of pImage(n): the cell's path in txt_F_Name unless a scan runs.
void cellPointerMove(MainContext& ctx, int n);

// MouseMove of Pic_BK: txt_F_Name emptied.
void backgroundPointerMove(MainContext& ctx);

// A scan runs exactly while Cmd_Stop is enabled.
bool scanRunning(const MainContext& ctx);

}  // namespace rindova
