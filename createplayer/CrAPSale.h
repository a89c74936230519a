// The pro shop's daily sale: per gender and kind of goods, one category drawn from the kind's list and up
// to five of its items, with a seed taken from the date so that a day keeps its sale.
#pragma once

#include <cstdint>

// The sale state, fields in order: the seed of the last computation, the sale category of each gender
// and kind, and the five items (subcategory index and entry number, -1 unset) of each.
struct FE_CrAP_SaleInfo_t {
    int32_t seed;
    int16_t category[2][3];
    int16_t subIndex[2][3][5];
    int16_t entry[2][3][5];
};
static_assert(sizeof(FE_CrAP_SaleInfo_t) == 136);

// The sale state and the new-golfer set-up flag live in the front-end manager's block (FE_manager,
// createplayer/FEManager.h): without it there is no sale.

// Sale kinds -2 (clothes), -3 (accessories) and -4 (equipment); the kind index 0-2 of a kind argument or
// of a category (-1 for anything else).
int32_t FE_CrAP_SaleKindIndex(int kind);
int32_t FE_CrAP_SaleKindIndexOfCategory(int category);

// Recomputes the sale of one kind for one gender (0 or 1) from the console's date.
void FE_CrAP_UpdateSaleInfo(int kind, int gender);
// The same for a given date (the date's seed), for tools and tests.
void FE_CrAP_UpdateSaleInfoForDate(int kind, int gender, long year, long month, long day);
// The seed of a date: year + month x 10,000 + day x 1,000,000; 0 becomes 3,081,979.
int32_t FE_CrAP_SaleSeed(long year, long month, long day);

bool GM_vIsCrAPItemOnSale(short category, long subIndex, long entry);
