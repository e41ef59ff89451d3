#pragma once

// Paging through the result list, 98 results a page: the page arithmetic,
// the page display ShowPage, the three page buttons and the page scroll bar.
// The scroll bar only selects a page; a page button loads one.

#include <cstdint>
#include <string>

#include "core/main_context.h"
#include "core/page_grid.h"

namespace rindova {

// PageCount and PageRest from FileCount (as far as records can be addressed).
void computePages(MainState& state);

// "3/12ﾍﾟｰｼﾞ".
std::string pageCaption(int value, int maximum);

// Minimum 1, maximum PageCount, value 1, in this order (each may raise Change).
void setupPageScrollBar(MainContext& ctx);

// Enables Cmd_Next, P_HScroll and Cmd_Page (a list of more than one page).
void enableOtherPages(MainContext& ctx);

// Fills the grid with the page P_HScroll selects, from the open result list
// file (number 1).  Yields after every cell.
void ShowPage(MainContext& ctx);

void nextPageClick(MainContext& ctx);
void previousPageClick(MainContext& ctx);
void pageButtonClick(MainContext& ctx);
// Change and Scroll of P_HScroll.
void pageScrollChange(MainContext& ctx);

}  // namespace rindova
