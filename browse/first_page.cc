#include "browse/first_page.h"

#include <algorithm>
#include <string>
#include <vector>

#include "browse/page_navigation.h"
#include "browse/thumbnail_grid.h"

namespace rindova {

void showFirstPage(MainContext& ctx) {
  auto& state = ctx.state;
  computePages(state);
  setupPageScrollBar(ctx);
  auto& bar = ctx.controls.page_bar;
  ctx.controls.page.setCaption(pageCaption(bar.value(), bar.maximum()));

  const int cells = std::min<std::int32_t>(state.FileCount, kCellsPerPage);
  std::vector<std::string> paths;
  for (int j = 1; j <= cells; ++j) paths.emplace_back(ctx.shared.FileList.at(j));
  ctx.ui.prefetchCellPictures(paths);
  // Setting up the scroll bar may have enabled the arrow buttons (its Change
  // runs when its value was not 1), so a page request can run inside this
  // fill: the grid then shows that request's page, whose arrow buttons it
  // has set, and this fill ends.
  const std::uint64_t generation = state.GridGeneration;
  for (int j = 1; j <= cells; ++j) {
    FillCell(ctx, j, paths[j - 1]);
    ctx.ui.yield();
    if (ctx.ended) return;
    if (state.GridGeneration != generation) break;
  }
  if (state.PageCount <= 1) return;
  if (state.GridGeneration == generation) {
    // The page is whole: the next one may be decoded while the window is idle.
    std::vector<std::string> next;
    const auto last = std::min<std::size_t>(ctx.shared.FileList.count(), 2 * kCellsPerPage);
    for (std::size_t j = kCellsPerPage + 1; j <= last; ++j)
      next.emplace_back(ctx.shared.FileList.at(j));
    ctx.ui.prefetchNextPage(next);
    enableOtherPages(ctx);
  } else {
    ctx.controls.page_bar.setEnabled(true);
    ctx.controls.page.setEnabled(true);
  }
}

}  // namespace rindova
