#include "browse/page_navigation.h"

#include <algorithm>
#include <vector>

#include "browse/thumbnail_grid.h"
#include "core/result_list_file.h"

namespace rindova {
namespace {

std::int32_t addressable(std::int32_t file_count) {
  return std::min(file_count, kAddressableRecords);
}

// The paths of the records a page display is about to read, so that the
// picture loader can decode them ahead.  Reading changes nothing.
std::vector<std::string> upcomingPaths(MainContext& ctx, std::int32_t first, std::int32_t last) {
  std::vector<std::string> paths;
  for (std::int32_t n = first; n <= last && paths.size() < kCellsPerPage; ++n)
    paths.push_back(resultPath(ctx, n));
  return paths;
}

enum class Step { Next, Previous, None };

// The three page buttons share every step but the scroll bar's.
void pageRequest(MainContext& ctx, Step step) {
  auto& state = ctx.state;
  // The grid is this request's from here on: a fill it interrupted (another
  // page display, the scan's first page) sees the change and fills no
  // further cell.
  state.GridGeneration += 1;
  ClearCells(ctx);
  if (!openResultsForPage(ctx)) return;
  if (state.FileCount != 0) {
    auto& bar = ctx.controls.page_bar;
    // The scroll bar's Change (pageScrollChange) sets the two arrows; a
    // step past either end is refused and the page stays.
    if (step == Step::Next) bar.setValue(bar.value() + 1);
    if (step == Step::Previous) bar.setValue(bar.value() - 1);
    ShowPage(ctx);
  }
  ctx.files.closeAll();
}

}  // namespace

void computePages(MainState& state) {
  const std::int32_t records = addressable(state.FileCount);
  const std::int32_t whole_pages = records / kCellsPerPage;
  state.PageCount = whole_pages;
  state.PageRest = records % kCellsPerPage;
  if (state.PageRest > 0) state.PageCount += 1;
}

std::string pageCaption(int value, int maximum) {
  return std::to_string(value) + "/" + std::to_string(maximum) + "ﾍﾟｰｼﾞ";
}

void setupPageScrollBar(MainContext& ctx) {
  auto& bar = ctx.controls.page_bar;
  bar.setMinimum(1);
  bar.setMaximum(static_cast<int>(ctx.state.PageCount));
  bar.setValue(1);
}

void enableOtherPages(MainContext& ctx) {
  ctx.controls.next.setEnabled(true);
  ctx.controls.page_bar.setEnabled(true);
  ctx.controls.page.setEnabled(true);
}

void ShowPage(MainContext& ctx) {
  auto& state = ctx.state;
  auto& bar = ctx.controls.page_bar;
  ctx.controls.page.setCaption(pageCaption(bar.value(), bar.maximum()));
  state.Cell = 0;
  state.RecNo = static_cast<std::int16_t>(
      std::clamp((bar.value() - 1) * kCellsPerPage + 1, 1, int{kAddressableRecords}));
  const std::int32_t last = addressable(state.FileCount);  // the bound, taken once
  const std::uint64_t generation = state.GridGeneration;
  const std::int32_t next_page_first = state.RecNo + kCellsPerPage;

  auto paths = upcomingPaths(ctx, state.RecNo, last);
  ctx.ui.prefetchCellPictures(paths);

  while (state.RecNo <= last) {
    state.Cell += 1;
    if (state.Cell > kCellsPerPage) break;
    // A record that cannot be read fills its cell with no path rather than
    // repeating the previous one.
    ctx.shared.ListRecord = resultPath(ctx, state.RecNo);
    FillCell(ctx, state.Cell, ctx.shared.ListRecord);
    ctx.ui.yield();
    // A scan or a page request that ran inside the yield owns the grid now.
    if (ctx.ended || state.GridGeneration != generation) return;
    if (state.RecNo == kAddressableRecords) break;  // the last record a page can address
    state.RecNo += 1;
  }
  // The page is whole: the next one may be decoded while the window is idle.
  if (next_page_first <= last) ctx.ui.prefetchNextPage(upcomingPaths(ctx, next_page_first, last));
}

void nextPageClick(MainContext& ctx) { pageRequest(ctx, Step::Next); }
void previousPageClick(MainContext& ctx) { pageRequest(ctx, Step::Previous); }
void pageButtonClick(MainContext& ctx) { pageRequest(ctx, Step::None); }

void pageScrollChange(MainContext& ctx) {
  auto& bar = ctx.controls.page_bar;
  ctx.controls.page.setCaption(pageCaption(bar.value(), bar.maximum()));
  ctx.controls.next.setEnabled(false);
  ctx.controls.previous.setEnabled(false);
  if (bar.value() < ctx.state.PageCount) ctx.controls.next.setEnabled(true);
  if (bar.value() > 1) ctx.controls.previous.setEnabled(true);
}

}  // namespace rindova
