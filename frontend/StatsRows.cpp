/*
 * Turns the tour simulation's season figures into ready-to-show texts for two screens. Both take
 * the same path: a row picks a statistic number through gStatMapping, the simulation answers value
 * and rank for it, and the value becomes text and then gets its unit. One screen fixes the golfer
 * (gActiveGolferID) and varies the statistic, the other fixes the statistic (gStatIndex) and
 * varies the golfer, so these globals must be set before rows are fetched. Both row functions
 * empty their buffers first, so an early return leaves no old text behind.
 */
#include "frontend/StatsRows.h"

#include <cstdlib>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourSim.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/sfstring.h"
#include "game/GolferStats.h"
#include "platform/base/Diag.h"
#include "ui/UIModule.h"

// Indexed by screen row, holding the simulation's statistic number: row 0 shows statistic 24, row
// 8 shows statistic 0. The units table and the label strings use the same row order, so moving a
// row means changing all three.
const int32_t gStatMapping[kStatRows] = {24, 25, 32, 28, 26, 14, 30, 19, 0,  1,  31, 2,  3,  4,  5,
                                         6,  7,  23, 21, 8,  22, 9,  10, 11, 12, 13, 15, 16, 17, 18};
// Indexed by screen row, not by statistic number: the distance at row 7 belongs to statistic 19.
const StatsUnits_t VKATourStatsUnits[kStatRows] = {
    STATS_UNITS_MONEY,   STATS_UNITS_MONEY, STATS_UNITS_PLAIN,   STATS_UNITS_PLAIN,   STATS_UNITS_PLAIN,
    STATS_UNITS_PLAIN,   STATS_UNITS_PLAIN, STATS_UNITS_DISTANCE, STATS_UNITS_DISTANCE, STATS_UNITS_PERCENT,
    STATS_UNITS_PLAIN,   STATS_UNITS_PERCENT, STATS_UNITS_PLAIN, STATS_UNITS_PLAIN,   STATS_UNITS_PERCENT,
    STATS_UNITS_PERCENT, STATS_UNITS_PERCENT, STATS_UNITS_PLAIN, STATS_UNITS_PLAIN,   STATS_UNITS_PLAIN,
    STATS_UNITS_PLAIN,   STATS_UNITS_PLAIN, STATS_UNITS_PLAIN,   STATS_UNITS_PLAIN,   STATS_UNITS_PLAIN,
    STATS_UNITS_PERCENT, STATS_UNITS_PERCENT, STATS_UNITS_PLAIN, STATS_UNITS_PLAIN,   STATS_UNITS_PLAIN,
};
int32_t gStatIndex = 0;
int32_t gActiveGolferID = kStatsUserGolferID;

namespace {

// A statistic number, not a row; gStatMapping puts it on row 3.
constexpr int32_t kStatWithNoRankAtZero = 28;

void Empty(char* text, int32_t size) {
    if (text != nullptr && size > 0) text[0] = 0;
}
bool ValidRow(int32_t row, const char* what) {
    if (row >= 0 && row < kStatRows) return true;
    Diag_Printf("statistics rows: %s %d outside 0 to %d\n", what, static_cast<int>(row), kStatRows - 1);
    return false;
}

// The statistic's value text for the golfer, printed with `units`.
void ValueText(int32_t stat, float v, StatsUnits_t units, char* value, int32_t valueSize) {
    char text[17];
    GM_VkaTourSim_GetStatValString(stat, v, text, sizeof text);
    if (value != nullptr && valueSize > 0) PrintStatsWithUnits(text, units, value, static_cast<uint32_t>(valueSize));
}

}  // namespace

int32_t FE_GetCurrUserID() { return 0; }

GolferData_t* FE_spGetGolfer(Golfer_t golfer) {
    if (golfer < 61) return GolferStats::GetGolferStats(golfer);
    UserInfo* profile = USERMgr()->GetCurrentUserInfo();
    // The pointer leads into the profile itself, so it must not be kept longer than the profile.
    return profile ? &profile->mGolferData : nullptr;
}

// Takes a number already turned into text and adds the unit, so "12" as a percentage becomes
// "12%". An unknown unit leaves `out` as it was.
void PrintStatsWithUnits(const char* value, StatsUnits_t units, char* out, uint32_t size) {
    if (value == nullptr || out == nullptr || size == 0) return;
    switch (units) {
    case STATS_UNITS_PLAIN: sfsnprintf(out, size, "%s", value); break;
    case STATS_UNITS_MONEY: {
        char money[128];
        UI_GetMoneyString(static_cast<int32_t>(std::atoi(value)), money, sizeof money, 0);
        // Money is the one unit that needs the number back; atoi keeps the whole part, and text
        // without a leading number counts as 0.
        Locale_SetMoneyString(out, size, money);
        break;
    }
    // The number text keeps its value: the statistics convert distances themselves.
    case STATS_UNITS_DISTANCE: sfsnprintf(out, size, gg.options.metric ? "%s m" : "%s yds", value); break;
    case STATS_UNITS_PERCENT: sfsnprintf(out, size, "%s%%", value); break;
    default: break;
    }
}

void UIStatsRankings_GetRow(int32_t row, const char** label, char* value, int32_t valueSize, char* rank,
                            int32_t rankSize) {
    Empty(value, valueSize);
    Empty(rank, rankSize);
    if (!ValidRow(row, "row")) {
        if (label) *label = "";
        return;
    }
    if (label) *label = Locale_GetStringIndexed("LOC_VKASTAT_1", row);
    const int32_t s = gStatMapping[row];
    const float v = GM_VkaTourSim_GetStatValueFromGolferID(0, gActiveGolferID, s);
    ValueText(s, v, VKATourStatsUnits[row], value, valueSize);
    const int32_t r = GM_VkaTourSim_GetStatRankFromGolferID(0, gActiveGolferID, s);
    if (rank == nullptr || rankSize <= 0) return;
    // A first place earned with a value of zero shows "--"; the same zero with rank 5 still prints
    // "5".
    if (s == kStatWithNoRankAtZero && v == 0.0f && r == 1)
        sfsnprintf(rank, static_cast<uint32_t>(rankSize), "--");
    else
        sfsnprintf(rank, static_cast<uint32_t>(rankSize), "%d", static_cast<int>(r));
}

void UIStatsRankings_GetIndStatsRow(int32_t row, char* rank, int32_t rankSize, const char** name, char* count,
                                    int32_t countSize, char* value, int32_t valueSize) {
    Empty(rank, rankSize);
    Empty(count, countSize);
    Empty(value, valueSize);
    if (name) *name = "";
    // gStatIndex is a writable global that indexes both tables below, so it is checked before use.
    if (!ValidRow(gStatIndex, "statistic")) return;
    // The ranking has a row for every ranked golfer, not one per statistic.
    if (row != -1 && (row < 0 || row >= kStatsRankedGolfers)) {
        Diag_Printf("statistics rows: ranking row %d outside 0 to %d\n", static_cast<int>(row), kStatsRankedGolfers - 1);
        return;
    }
    const int32_t s = gStatMapping[gStatIndex];
    const int32_t golfer = row == -1 ? kStatsUserGolferID : GM_VkaTourSim_GetGolferIDFromStatRow(0, s, row);
    // The rank is asked for rather than taken from the row number, so the player's own entry (row
    // -1) gets its real rank too.
    if (rank && rankSize > 0)
        sfsnprintf(rank, static_cast<uint32_t>(rankSize), "%d",
                   static_cast<int>(GM_VkaTourSim_GetStatRankFromGolferID(0, golfer, s)));
    if (name) {
        const char* n = GM_VkaTourSim_GetNameFromGolferID(0, golfer);
        *name = n ? n : "";
    }
    // The statistic on row 1 has no count column; its text stays empty.
    if (gStatIndex != 1 && count && countSize > 0) {
        // A statistic of view 0 is counted in events, the others in rounds.
        const int32_t c = GM_VkaTourSim_GetStatView(s) == 0 ? GM_VkaTourSim_GetNEventsFromGolferID(0, golfer)
                                                           : GM_VkaTourSim_GetNRoundsFromGolferID(0, golfer);
        sfsnprintf(count, static_cast<uint32_t>(countSize), "%d", static_cast<int>(c));
    }
    // The category screen shows percentages as plain numbers.
    StatsUnits_t units = VKATourStatsUnits[gStatIndex];
    if (units == STATS_UNITS_PERCENT) units = STATS_UNITS_PLAIN;
    ValueText(s, GM_VkaTourSim_GetStatValueFromGolferID(0, golfer, s), units, value, valueSize);
}
