#include "browse/grid_keyboard.h"

#include "browse/copy_to_folder.h"
#include "browse/image_viewer.h"
#include "browse/thumbnail_grid.h"
#include "core/page_grid.h"

namespace rindova {

namespace {

// The cell a key moves the ring to: along the row, or a row up or down;
// the ring stays at the grid's edges.
int movedCell(int from, Key key) {
  int to = from;
  switch (key) {
    case Key::Left:
      to = (from - 1) % kCellsPerRow == 0 ? from : from - 1;
      break;
    case Key::Right:
      to = from % kCellsPerRow == 0 ? from : from + 1;
      break;
    case Key::Up:
      to = from - kCellsPerRow;
      break;
    case Key::Down:
      to = from + kCellsPerRow;
      break;
    default:
      break;
  }
  return isCell(to) ? to : from;
}

}  // namespace

void showFocusRing(MainContext& ctx) {
  const int n = isCell(ctx.state.FocusedCell) ? ctx.state.FocusedCell : 1;
  const auto& cell = ctx.controls.cell(n);
  // Inside the picture box places are pixels.
  const Point at = cell.position();
  const Size size = cell.size();
  ctx.window.picture("Pic_BK").setFocusRing(
      Rect{at.x, at.y, at.x + size.width, at.y + size.height});
}

void gridKey(MainContext& ctx, Key key) {
  const int n = ctx.state.FocusedCell;
  switch (key) {
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
      ctx.state.FocusedCell = movedCell(n, key);
      showFocusRing(ctx);
      cellPointerMove(ctx, ctx.state.FocusedCell);
      return;
    case Key::Enter:
      cellDoubleClick(ctx, n);
      return;
    case Key::ContextMenu:
      cellMouseDown(ctx, n, MouseButton::Right);
      return;
    default:
      return;
  }
}

}  // namespace rindova
