// The rows of the tour statistics screens (by player and by category) from the tour simulation's season
// statistics, a statistic printed with its unit, and the career code's two one-line look-ups.
#pragma once

#include <cstdint>

using Golfer_t = int32_t;
struct GolferData_t;

enum StatsUnits_t : int32_t {
    STATS_UNITS_PLAIN = 0,
    STATS_UNITS_MONEY = 1,
    STATS_UNITS_DISTANCE = 2,
    STATS_UNITS_PERCENT = 3,
};

constexpr int32_t kStatRows = 30;
// The player's own entry in the tour field.
constexpr int32_t kStatsUserGolferID = 174;
// The golfers a statistic ranks: the rows of the category screen.
constexpr int32_t kStatsRankedGolfers = 175;

extern const int32_t gStatMapping[kStatRows];
extern const StatsUnits_t VKATourStatsUnits[kStatRows];
extern int32_t gStatIndex;
extern int32_t gActiveGolferID;

int32_t FE_GetCurrUserID();
// The statistics record of a roster golfer below 61, else the current profile's own golfer (null
// without a profile).
GolferData_t* FE_spGetGolfer(Golfer_t golfer);

void PrintStatsWithUnits(const char* value, StatsUnits_t units, char* out, uint32_t size);
// One row of the player screen for gActiveGolferID; a row outside 0-29 gives empty texts.
void UIStatsRankings_GetRow(int32_t row, const char** label, char* value, int32_t valueSize, char* rank,
                            int32_t rankSize);
// One row of the category screen for the statistic of gStatIndex (row -1: the player's own entry); a
// gStatIndex outside 0-29 or a row outside 0-174 gives empty texts.
void UIStatsRankings_GetIndStatsRow(int32_t row, char* rank, int32_t rankSize, const char** name, char* count,
                                    int32_t countSize, char* value, int32_t valueSize);
