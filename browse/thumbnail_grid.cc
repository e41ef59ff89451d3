/*
 * Lays out the grid's cells and keeps each cell's picture, pointer shape and PagePaths entry in
 * step. Clearing and filling change all three together, and the pointer handler reads the stored
 * path back for the text box.
 */
#include "browse/thumbnail_grid.h"

#include "core/page_grid.h"

namespace rindova {

bool isCell(int n) { return n >= 1 && n <= kCellCount; }

void BuildGrid(Window& window) {
  for (int n = 2; n <= kCellCount; ++n) {
    if (!window.createElement("pImage", n)) continue;
    auto& cell = window.picture("pImage", n);
    // Each cell is placed from the one before it, so n must rise. Cell 15 starts a row, as 14 % 14
    // is 0: x returns to 8 and y grows by 40.
    const Point previous = window.picture("pImage", n - 1).position();
    if ((n - 1) % kCellsPerRow == 0)
      cell.move({8, previous.y + 40});
    else
      cell.move({previous.x + 40, previous.y});
    cell.setVisible(true);
  }
}

void ClearCells(MainContext& ctx) {
  for (int n = 1; n <= kCellCount; ++n) {
    auto& cell = ctx.controls.cell(n);
    cell.clearPicture();
    cell.setPointer(Pointer::Default);
    ctx.state.PagePaths[n].clear();
  }
}

void FillCell(MainContext& ctx, int n, std::string_view path) {
  if (!isCell(n)) return;
  auto& cell = ctx.controls.cell(n);
  cell.loadPicture(path);
  cell.setPointer(Pointer::Hand);
  ctx.state.PagePaths[n] = path;
}

bool scanRunning(const MainContext& ctx) { return ctx.controls.stop.enabled(); }

void cellPointerMove(MainContext& ctx, int n) {
  if (!isCell(n) || scanRunning(ctx)) return;
  ctx.controls.path_box.setText(ctx.state.PagePaths[n]);
}

void backgroundPointerMove(MainContext& ctx) { ctx.controls.path_box.setText(""); }

}  // namespace rindova
