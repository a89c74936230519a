// The leaderboard of the current tournament and the season statistics.
#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>

#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/VkaTourSim.h"
#include "core/GLOBALS.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GameState.h"

namespace {

// Ranks the entrants of the current tournament and the golfers of a season, and keeps both results
// in the block behind gVKA_Simulation, which must be non-null before any helper reads it. Hole
// cards and stored round scores become a score against par, then a sort key, then a row order and
// a rank. Season counts become values and printed texts, which are ranked per statistic, and some
// statistics are in turn built from those ranks. The rank, row and statistic getters first rebuild
// their tables if a dirty flag is set, so code that changes the inputs has to set that flag.
VkaTourSim_Block_t& Sim() { return *gVKA_Simulation; }

bool InFrontEnd() { return gg.mode == GS_FE_RUN; }

// A missing season or a negative round becomes 0, so callers can use the result directly as a loop
// bound or an index.
int32_t SeasonRound(SeasonInfo* season) {
    const int32_t r = season ? season->GetRound() : 0;
    return r < 0 ? 0 : r;
}

// Holes of the current round an entrant has played, seen through the sync flag.
int32_t HoleProgress(PlayerNumber_t player, int32_t entrant, uint8_t syncFlag) {
    // With holesPlayed at 5, a user or guest counts 6 holes with the flag and 5 without it, while
    // another entrant counts 5 with it and 4 without. The leaderboard passes 0 for the first kind
    // and 1 for the second, so both then count exactly holesPlayed.
    int32_t n = Sim().mHoleCards[entrant].holesPlayed;
    const bool userOrGuest = GM_VkaTourSim_IsEntrantUserOrGuest(player, entrant);
    if (userOrGuest && syncFlag) ++n;
    if (!userOrGuest && !syncFlag) --n;
    // The clamp catches both ends: an entrant who has not started would otherwise reach -1, and a
    // finished card 19.
    return std::clamp(n, 0, 18);
}

int32_t CardSum(int32_t entrant, int32_t holes) {
    int32_t s = 0;
    // Each score is read as a signed 16-bit number, and the second bound keeps the index on the 18
    // holes of a card whatever count is passed in.
    for (int32_t h = 0; h < holes && h < 18; ++h) s += static_cast<int16_t>(Sim().mHoleCards[entrant].holeScore[h]);
    return s;
}

// The par of the first `holes` holes of a course (a compilation course takes each hole's source).
int32_t CourseHolesPar(GM_CourseType_t course, int32_t holes) {
    int32_t par = 0;
    for (int32_t h = 0; h < holes && h < 18; ++h) {
        // Courses 21 to 30 index the compilation table from 0, so course 23 reads entry 2. Its
        // hole numbers start at 1 while GM_GetHolePar takes them from 0, hence the subtraction.
        if (course >= 21 && course <= 30) {
            const uint8_t* src = gCompilationCourses[course - 21].holes[h];
            par += GM_GetHolePar(src[0], src[1] - 1);
        } else {
            par += GM_GetHolePar(course, h);
        }
    }
    return par;
}

bool ValidEntrant(PlayerNumber_t player, int32_t entrant) {
    // Passing this test also means that the player has a current tournament, which is why the
    // score functions dereference it without a check of their own. The bound is the table size,
    // not the number of entrants in the field.
    return gVKA_Simulation && entrant >= 0 && entrant < kVkaMaxEntrants &&
           VkaTour_CurrentTournament(VkaTour_Season(player));
}

// The leaderboard key of an entrant.
int32_t TournamentKey(PlayerNumber_t player, const VkaTourSim_CurrentTournament_t* t, int32_t e) {
    // Lower keys rank better, so the largest int puts cut entrants behind the whole field.
    if (t->entrants[e].IsCut()) return 2147483647;
    // The smallest int puts the winner first and alone on rank 1, even when another entrant has
    // the same score. It is written as a subtraction because 2147483648 does not fit an int before
    // the minus sign is applied.
    if (e == t->winningEntrant) return static_cast<int32_t>(-2147483647 - 1);
    return GM_VkaTourSim_GetRelativeScoreFromEntrantID(player, e, GM_VkaTourSim_IsEntrantUserOrGuest(player, e) ? 0 : 1);
}

// Both arrays are indexed by entrant, not by row. The key carries the special values for the
// winner and the cut, while rel keeps the plain score against par, which is still needed to order
// the cut entrants among themselves.
struct Keys {
    int32_t key[kVkaMaxEntrants];
    int32_t rel[kVkaMaxEntrants];
    char name[kVkaMaxEntrants][32];
};

// Scores and names are worked out once per entrant here, so the sort comparisons need no score or
// name lookups. Names are shortened to 31 characters and a null name becomes an empty one.
void FillKeys(PlayerNumber_t player, const VkaTourSim_CurrentTournament_t* t, int32_t n, Keys* k) {
    for (int32_t e = 0; e < n; ++e) {
        k->key[e] = TournamentKey(player, t, e);
        k->rel[e] = GM_VkaTourSim_GetRelativeScoreFromEntrantID(
            player, e, GM_VkaTourSim_IsEntrantUserOrGuest(player, e) ? 0 : 1);
        const char* name = GM_VkaTourSim_GetNameFromGolferID(player, t->entrants[e].GetGolferID());
        std::snprintf(k->name[e], sizeof k->name[e], "%s", name ? name : "");
    }
}

// Equal keys share a rank and the next different key takes its row number: keys -5, -3, -3, 0 give
// ranks 1, 2, 2, 4. Cut entrants have one common key, so they share the rank of the first cut row.
void RankRows(int32_t n, const Keys& k) {
    for (int32_t row = 0; row < n; ++row) {
        const int32_t e = Sim().mScoreRow[row];
        // The test for row 0 must come first, since it keeps the comparison from reading the row
        // before the table.
        if (row == 0 || k.key[e] != k.key[Sim().mScoreRow[row - 1]]) Sim().mEntrantRank[e] = row + 1;
        else Sim().mEntrantRank[e] = Sim().mEntrantRank[Sim().mScoreRow[row - 1]];
    }
}

// The keys of the last full leaderboard pass, reused by the pass over the cut entrants.
Keys sKeys;

}  // namespace

// ---- scores ---------------------------------------------------------------------------------------------

int32_t GM_VkaTourSim_GetRoundScoreFromEntrantID(PlayerNumber_t player, int32_t entrant, int32_t round) {
    if (!ValidEntrant(player, entrant)) return 0;
    SeasonInfo* season = VkaTour_Season(player);
    // During play the running round is read from the hole card; other rounds, and each round asked
    // for in the front end, come from the tournament record.
    if (round == SeasonRound(season) && !InFrontEnd()) return CardSum(entrant, Sim().mHoleCards[entrant].holesPlayed);
    return VkaTour_CurrentTournament(season)->entrants[entrant].GetRoundScore(round);
}

int32_t GM_VkaTourSim_GetTotalScoreFromEntrantID(PlayerNumber_t player, int32_t entrant, uint8_t syncFlag) {
    if (!ValidEntrant(player, entrant)) return 0;
    SeasonInfo* season = VkaTour_Season(player);
    const VkaTourSim_Entrant_MC_t& en = VkaTour_CurrentTournament(season)->entrants[entrant];
    const int32_t current = SeasonRound(season);
    int32_t total = 0;
    if (InFrontEnd()) {
        // In the front end round 0 stands for the whole event, so the four stored rounds are
        // added; round 2 adds rounds 0 and 1.
        const int32_t upTo = current == 0 ? 4 : std::min(current, 4);
        for (int32_t r = 0; r < upTo; ++r) total += en.GetRoundScore(r);
        return total;
    }
    for (int32_t r = 0; r < std::min(current, 4); ++r) total += en.GetRoundScore(r);
    // The stored loop stops before the current round, so the card adds the running round without
    // counting it twice. From round 4 on there is no running round and the stored four are the
    // total.
    if (current < 4) total += CardSum(entrant, HoleProgress(player, entrant, syncFlag));
    return total;
}

// The par has to cover exactly the holes that the total covers, so the branches follow those of
// the total score. With two finished rounds of par 72, five holes of par 20 and a total of 160,
// the result is 160 - 164 = -4.
int32_t GM_VkaTourSim_GetRelativeScoreFromEntrantID(PlayerNumber_t player, int32_t entrant, uint8_t syncFlag) {
    if (!ValidEntrant(player, entrant)) return 0;
    SeasonInfo* season = VkaTour_Season(player);
    const int32_t total = GM_VkaTourSim_GetTotalScoreFromEntrantID(player, entrant, syncFlag);
    // The event's courses are listed by round, and the returned count limits the loops below, so
    // it must not exceed these four slots.
    GM_CourseType_t courses[4] = {0, 0, 0, 0};
    const int32_t count = vkaModeDriver.GetCourses(vkaModeDriver.GetEventInfo(season->GetEventID()), courses);
    const int32_t current = SeasonRound(season);
    int32_t par = 0;
    if (InFrontEnd() && current == 0) {
        for (int32_t r = 0; r < count; ++r) par += GM_GetTotalPar(courses[r], 0);
        return total - par;
    }
    for (int32_t r = 0; r < std::min(current, count); ++r) par += GM_GetTotalPar(courses[r], 0);
    // The par of the running round uses the same hole count and flag as the total; a different
    // flag would shift the result by the score or par of one hole.
    if (!InFrontEnd() && current < 4 && current < count)
        par += CourseHolesPar(courses[current], HoleProgress(player, entrant, syncFlag));
    return total - par;
}

// ---- the leaderboard ------------------------------------------------------------------------------------

void CalcScoreRankings(PlayerNumber_t player) {
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(VkaTour_Season(player));
    const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
    if (!gVKA_Simulation || !t || n == 0) return;
    // Rows start in entrant order, which the stable sort keeps for equal keys and names. Rows past
    // the field hold -1, which the row lookup hands on as no entrant.
    for (int32_t row = 0; row < kVkaMaxEntrants; ++row) Sim().mScoreRow[row] = row < n ? row : -1;
    Sim().mScoreSortPlayer = player;
    FillKeys(player, t, n, &sKeys);
    const Keys& k = sKeys;
    std::stable_sort(Sim().mScoreRow, Sim().mScoreRow + n, [](int32_t a, int32_t b) {
        // The comparison is by key and then by name, so tied entrants are listed alphabetically
        // while RankRows still gives them one rank.
        if (sKeys.key[a] != sKeys.key[b]) return sKeys.key[a] < sKeys.key[b];
        return std::strcmp(sKeys.name[a], sKeys.name[b]) < 0;
    });
    Sim().mScoreSortPlayer = 0;
    RankRows(n, k);
}

// Must follow CalcScoreRankings for the same player, because it relies on that pass's row order
// and on its keys. It reorders just the tail of the board, by real score and then by name.
void CalcScoreRankingsForCutEntrants(PlayerNumber_t player) {
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(VkaTour_Season(player));
    const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
    if (!gVKA_Simulation || !t || n == 0) return;
    int32_t first = n;
    for (int32_t row = 0; row < n; ++row)
        if (t->entrants[Sim().mScoreRow[row]].IsCut()) {
            // The full pass sorted the cut entrants to the end, so from the first one found every
            // later row is cut as well.
            first = row;
            break;
        }
    if (first == n) return;
    const Keys& k = sKeys;
    Sim().mScoreSortPlayer = player;
    std::stable_sort(Sim().mScoreRow + first, Sim().mScoreRow + n, [](int32_t a, int32_t b) {
        if (sKeys.rel[a] != sKeys.rel[b]) return sKeys.rel[a] < sKeys.rel[b];
        return std::strcmp(sKeys.name[a], sKeys.name[b]) < 0;
    });
    Sim().mScoreSortPlayer = 0;
    // Ranks still go by key, so the new order changes the rows of the cut entrants but not their
    // shared rank.
    RankRows(n, k);
}

void CalcScoreRankingsIfDirty(PlayerNumber_t player) {
    if (!gVKA_Simulation || !Sim().mRankingsDirty) return;
    // The full pass has to come first: the cut pass would otherwise sort with the old keys and
    // rows.
    CalcScoreRankings(player);
    Sim().mRankingsDirty = 0;
    CalcScoreRankingsForCutEntrants(player);
}

// Ranks start at 1, so 0 is free to mean an invalid entrant or no tournament.
int32_t GM_VkaTourSim_GetScoreRankFromEntrantID(PlayerNumber_t player, int32_t entrant) {
    if (!ValidEntrant(player, entrant)) return 0;
    CalcScoreRankingsIfDirty(player);
    return Sim().mEntrantRank[entrant];
}

int32_t GM_VkaTourSim_GetEntrantIDFromScoreRow(PlayerNumber_t player, int32_t row) {
    if (!gVKA_Simulation || row < 0 || row >= kVkaMaxEntrants) return -1;
    CalcScoreRankingsIfDirty(player);
    return Sim().mScoreRow[row];
}

// A tie is an equal rank, not an equal score. The winner's key is unique, so the winner is not
// tied, while two or more cut entrants are tied with each other.
bool GM_VkaTourSim_IsEntrantTied(PlayerNumber_t player, int32_t entrant) {
    if (!ValidEntrant(player, entrant)) return false;
    CalcScoreRankingsIfDirty(player);
    const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
    for (int32_t e = 0; e < n; ++e)
        if (e != entrant && Sim().mEntrantRank[e] == Sim().mEntrantRank[entrant]) return true;
    return false;
}

// ---- statistics ------------------------------------------------------------------------------------------

namespace {

// A zero denominator gives 0 instead of an infinity or NaN that would spoil the sort and the
// printed text. CalcAllStats ignores the returned flag and stores that 0, which the comparison
// puts last where low values are better.
bool Ratio(float num, float den, float* value) {
    if (den == 0.0f) {
        *value = 0.0f;
        return false;
    }
    *value = num / den;
    return true;
}
// A float holds whole numbers exactly up to 16777216; larger totals, such as high winnings, are
// rounded to the nearest float.
float F(uint32_t v) { return static_cast<float>(v); }

bool CalcDrivingDistance(const GM_Vka_StatCounts* c, float* v) { return Ratio(F(c->driveDistanceTotal), F(c->drivesMeasured), v); }
bool CalcAccuracy(const GM_Vka_StatCounts* c, float* v) { return Ratio(100.0f * F(c->fairwaysHit), F(c->fairwaysAttempted), v); }
bool CalcGIR(const GM_Vka_StatCounts* c, float* v) { return Ratio(100.0f * F(c->greensInRegulation), F(c->holesPlayed), v); }
bool CalcPuttsPerRound(const GM_Vka_StatCounts* c, float* v) { return Ratio(F(c->putts), F(c->rounds), v); }
// Counts putts on greens hit in regulation only, unlike the putts per round, which take every putt
// of the counts.
bool CalcPuttingAvg(const GM_Vka_StatCounts* c, float* v) { return Ratio(F(c->puttsOnGIR), F(c->greensInRegulation), v); }
bool CalcSandSave(const GM_Vka_StatCounts* c, float* v) { return Ratio(100.0f * F(c->sandSaves), F(c->sandAttempts), v); }
bool CalcScrambling(const GM_Vka_StatCounts* c, float* v) {
    // The denominator is the number of greens missed: 18 holes with 12 greens hit leave 6, so 3
    // scrambles give 50 percent.
    return Ratio(100.0f * F(c->scrambles), F(c->holesPlayed) - F(c->greensInRegulation), v);
}
bool CalcBounceBack(const GM_Vka_StatCounts* c, float* v) { return Ratio(100.0f * F(c->bounceBacks), F(c->holesOverPar), v); }
bool CalcHolesPerEagle(const GM_Vka_StatCounts* c, float* v) { return Ratio(F(c->holesPlayed), F(c->eagles), v); }
// This is a number of birdies per round, while the par 3, 4 and 5 versions below are percentages
// of the holes of that par.
bool CalcBirdieAvg(const GM_Vka_StatCounts* c, float* v) { return Ratio(F(c->birdies), F(c->rounds), v); }
bool CalcPar3BirdieAvg(const GM_Vka_StatCounts* c, float* v) { return Ratio(100.0f * F(c->par3Birdies), F(c->par3Holes), v); }
bool CalcPar4BirdieAvg(const GM_Vka_StatCounts* c, float* v) { return Ratio(100.0f * F(c->par4Birdies), F(c->par4Holes), v); }
bool CalcPar5BirdieAvg(const GM_Vka_StatCounts* c, float* v) { return Ratio(100.0f * F(c->par5Birdies), F(c->par5Holes), v); }
bool CalcBirdieConversion(const GM_Vka_StatCounts* c, float* v) {
    return Ratio(100.0f * F(c->birdieConversions), F(c->greensInRegulation), v);
}
bool CalcScoringAvg(const GM_Vka_StatCounts* c, float* v) { return Ratio(F(c->strokes), F(c->rounds), v); }
bool CalcParBreakers(const GM_Vka_StatCounts* c, float* v) {
    // The three counts are added, so a hole must be counted in just one of them: 1 hole in one, 12
    // birdies and 5 eagles over 72 holes give 25 percent.
    return Ratio(100.0f * (F(c->holesInOne) + F(c->birdies) + F(c->eagles)), F(c->holesPlayed), v);
}
bool CalcPar3ScoringAvg(const GM_Vka_StatCounts* c, float* v) { return Ratio(F(c->par3Strokes), F(c->par3Holes), v); }
bool CalcPar4ScoringAvg(const GM_Vka_StatCounts* c, float* v) { return Ratio(F(c->par4Strokes), F(c->par4Holes), v); }
bool CalcPar5ScoringAvg(const GM_Vka_StatCounts* c, float* v) { return Ratio(F(c->par5Strokes), F(c->par5Holes), v); }
// From here on the statistic is a plain counter with no denominator, so there is always a value.
bool CalcLongestDrive(const GM_Vka_StatCounts* c, float* v) { *v = F(c->longestDrive); return true; }
bool CalcLongestPutt(const GM_Vka_StatCounts* c, float* v) { *v = F(c->longestPutt); return true; }
bool CalcTotalEagles(const GM_Vka_StatCounts* c, float* v) { *v = F(c->eagles); return true; }
bool CalcTotalBirdies(const GM_Vka_StatCounts* c, float* v) { *v = F(c->birdies); return true; }
bool CalcConsecutiveCuts(const GM_Vka_StatCounts* c, float* v) { *v = F(c->consecutiveCuts); return true; }
bool CalcSeasonWinnings(const GM_Vka_StatCounts* c, float* v) { *v = F(c->seasonWinnings); return true; }
bool CalcCareerWinnings(const GM_Vka_StatCounts* c, float* v) { *v = F(c->careerWinnings); return true; }
bool CalcRounds(const GM_Vka_StatCounts* c, float* v) { *v = F(c->rounds); return true; }
bool CalcPlayerOfYearPoints(const GM_Vka_StatCounts* c, float* v) { *v = F(c->playerOfYearPoints); return true; }
bool CalcVantuCupPoints(const GM_Vka_StatCounts* c, float* v) { *v = c->pointsRacePoints; return true; }

// kLower selects the increasing sort in CalcRankingsForStat and kHigher the decreasing one.
enum Better { kLower, kHigher };

// Which value ranks better, by statistic.
constexpr Better kBetter[kVkaNumStats] = {
    kHigher, kHigher, kHigher, kLower,  kLower,  kHigher, kHigher, kHigher, kLower,  kHigher, kHigher,
    kHigher, kHigher, kHigher, kLower,  kHigher, kLower,  kLower,  kLower,  kHigher, kHigher, kHigher,
    kHigher, kHigher, kHigher, kHigher, kHigher, kHigher, kHigher, kLower,  kLower,  kLower,  kHigher,
};

// Golfer names of the ranked ids, copied once per pass.
char sStatNames[kVkaNumGolferIds][32];

// Golfers whose values print alike are tied and ordered by name, so 70.121 and 70.124 both count
// as 70.12. Only values with different texts are compared as numbers.
int StatRankCompare(int32_t a, int32_t b, bool increasing) {
    // The statistic arrives through mSortStat, which is -1 outside CalcRankingsForStat, so the
    // comparison may run only during that sort.
    const VkaTourSim_StatTable_t& t = Sim().mStatTables[Sim().mSortStat];
    const int texts = std::strcmp(t.values[a].text, t.values[b].text);
    if (texts == 0) return std::strcmp(sStatNames[a], sStatNames[b]);
    const float x = t.values[a].value, y = t.values[b].value;
    if (!increasing) return x > y ? -1 : (x < y ? 1 : 0);
    // Where low values are better, a 0 usually means nothing was counted, so it goes behind each
    // non-zero value instead of leading the list.
    if (x == 0.0f && y != 0.0f) return 1;
    if (y == 0.0f && x != 0.0f) return -1;
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

// Takes pointers to golfer ids in the form that the C library's qsort expects; the sort in
// CalcRankingsForStat passes the addresses of its two ids.
int StatRankIncreasing(const void* a, const void* b) {
    return StatRankCompare(*static_cast<const int32_t*>(a), *static_cast<const int32_t*>(b), true);
}
int StatRankDecreasing(const void* a, const void* b) {
    return StatRankCompare(*static_cast<const int32_t*>(a), *static_cast<const int32_t*>(b), false);
}

// The position in this table is the statistic's index, so the order must match kBetter and the two
// tables below. The statistics after these 29 have no calculator here; CalcAllStats derives them
// from ranks and ranking points.
const StatCalcFn gFnCalcStat[29] = {
    CalcDrivingDistance, CalcAccuracy,      CalcGIR,           CalcPuttsPerRound,    CalcPuttingAvg,
    CalcSandSave,        CalcScrambling,    CalcBounceBack,    CalcHolesPerEagle,    CalcBirdieAvg,
    CalcPar3BirdieAvg,   CalcPar4BirdieAvg, CalcPar5BirdieAvg, CalcBirdieConversion, CalcScoringAvg,
    CalcParBreakers,     CalcPar3ScoringAvg, CalcPar4ScoringAvg, CalcPar5ScoringAvg,  CalcLongestDrive,
    CalcLongestPutt,     CalcTotalEagles,   CalcTotalBirdies,  CalcConsecutiveCuts,  CalcSeasonWinnings,
    CalcCareerWinnings,  CalcRounds,        CalcPlayerOfYearPoints, CalcVantuCupPoints,
};
const int32_t gStatView[kVkaNumStats] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                         1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
// These decimals also decide ties, because ranking compares the printed texts. Putting averages of
// 1.748 and 1.752 differ at three decimals but would share a rank at two, where both read 1.75.
const int32_t gStatDecimalPrecision[kVkaNumStats] = {1, 1, 1, 2, 3, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 2,
                                                     2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The tour statistics' own accessor of the metric option (the front end's accessors leave it here).
uint8_t GM_vGetMetricOption() { return gg.options.metric; }

void GM_VkaTourSim_GetStatValString(int32_t stat, float value, char* buffer, int32_t size) {
    if (!buffer || size <= 0) return;
    if (stat < 0 || stat >= kVkaNumStats) {
        buffer[0] = 0;
        return;
    }
    // The factor turns yards into metres, so 300 prints as 274. Just the text is converted, and it
    // is stored at calculation time, so a change of the option shows after the next recalculation.
    // Rounding can also create ties: 309 and 310 both print as 283.
    if (GM_vGetMetricOption() && (stat == kStat_LongestDrive || stat == kStat_LongestPutt)) value *= 0.9144f;
    const int32_t p = gStatDecimalPrecision[stat];
    const double v = value;
    switch (p) {
    case 0: std::snprintf(buffer, static_cast<size_t>(size), "%.0f", v); break;
    case 1: std::snprintf(buffer, static_cast<size_t>(size), "%.1f", v); break;
    case 2: std::snprintf(buffer, static_cast<size_t>(size), "%.2f", v); break;
    case 3: std::snprintf(buffer, static_cast<size_t>(size), "%.3f", v); break;
    default: {
        char format[16];
        // The doubled percent sign leaves a literal one, so a precision of 4 builds the format
        // %.4f. The present table stays within 0 to 3 and does not get here.
        std::snprintf(format, sizeof format, "%%.%df", p);
        std::snprintf(buffer, static_cast<size_t>(size), format, v);
    }
    }
}

int32_t GM_VkaTourSim_GetStatView(int32_t stat) {
    return stat >= 0 && stat < kVkaNumStats ? gStatView[stat] : 0;
}

// Nothing is calculated here; the next statistic getter does the work if the flag is set.
void GM_VkaTourSim_SetStatsDirty(uint8_t dirty) {
    if (gVKA_Simulation) Sim().mStatsDirty = dirty;
}

float VkaTourSim_WorldRankingValue(SeasonInfo* season, int32_t golfer) {
    const VkaTourRankingInfo_t* r = VkaTour_RankingInfo(season);
    if (!r || golfer < 0 || golfer >= kVkaNumGolferIds) return 0.0f;
    int32_t sum = 0, counted = 0;
    for (int32_t i = 0; i < 122; ++i) {
        const int32_t v = r->entries[golfer][i];
        sum += v;
        // The comparison adds 1 for a positive entry and 0 otherwise, so empty entries do not
        // dilute the average.
        counted += v > 0;
    }
    // At least 20 entries are assumed, which keeps a few good results from giving a high average
    // and rules out a division by zero. Entries of 50 and 30 give 80 / 10 / 20 = 0.4.
    if (counted < 20) counted = 20;
    return static_cast<float>(sum) / 10.0f / static_cast<float>(counted);
}

// Needs the values, the texts and sStatNames of the ranked golfers filled in beforehand.
void CalcRankingsForStat(PlayerNumber_t player, int32_t stat) {
    if (!gVKA_Simulation || stat < 0 || stat >= kVkaNumStats) return;
    VkaTourSim_StatTable_t& t = Sim().mStatTables[stat];
    // Ids from 0 up to the user's are ranked; higher ids keep the rank 0 and the row value -1 that
    // CalcAllStats wrote.
    constexpr int32_t kRanked = kVkaGolferUser + 1;
    for (int32_t row = 0; row < kRanked; ++row) t.golferByRow[row] = row;
    Sim().mSortStat = stat;
    Sim().mSortPlayer = player;
    const bool increasing = kBetter[stat] == kLower;
    std::stable_sort(t.golferByRow, t.golferByRow + kRanked, [increasing](int32_t a, int32_t b) {
        // The comparison functions return a sign, while the sort needs a strict "comes before", so
        // just a negative result counts.
        return (increasing ? StatRankIncreasing(&a, &b) : StatRankDecreasing(&a, &b)) < 0;
    });
    for (int32_t row = 0; row < kRanked; ++row) {
        const int32_t g = t.golferByRow[row];
        // Ranks are shared on equal text, the same rule as in the comparison, and the next
        // different text takes its row number.
        if (row == 0 || std::strcmp(t.values[g].text, t.values[t.golferByRow[row - 1]].text) != 0)
            t.rankByGolfer[g] = row + 1;
        else
            t.rankByGolfer[g] = t.rankByGolfer[t.golferByRow[row - 1]];
    }
    Sim().mSortStat = -1;
    Sim().mSortPlayer = 0;
}

// The passes depend on each other: names and values first, then the ranks of the 29 basic
// statistics, then the statistics that add up those ranks, each ranked before the next one uses
// it.
void CalcAllStats(PlayerNumber_t player) {
    if (!gVKA_Simulation) return;
    SeasonInfo* season = VkaTour_Season(player);
    VkaTourSim_Block_t& s = Sim();
    for (int32_t g = 0; g < kVkaNumGolferIds; ++g) {
        const char* name = GM_VkaTourSim_GetNameFromGolferID(player, g);
        std::snprintf(sStatNames[g], sizeof sStatNames[g], "%s", name ? name : "");
    }
    // Ranking covers only part of the ids and rows, so the rest is reset here to read as unranked
    // and empty.
    for (auto& table : s.mStatTables) {
        std::fill(std::begin(table.rankByGolfer), std::end(table.rankByGolfer), 0);
        std::fill(std::begin(table.golferByRow), std::end(table.golferByRow), -1);
    }
    // Value and text are written together because the comparison uses both; a value with a stale
    // text would be tied or ordered wrongly.
    auto set = [&s](int32_t stat, int32_t g, float value) {
        s.mStatTables[stat].values[g].value = value;
        GM_VkaTourSim_GetStatValString(stat, value, s.mStatTables[stat].values[g].text, 16);
    };
    // A golfer without counts is calculated from zeros, which gives 0 for each statistic instead
    // of leaving the values of an earlier pass.
    static const GM_Vka_StatCounts kNone{};
    for (int32_t g = 0; g < kVkaNumGolferIds; ++g) {
        const GM_Vka_StatCounts* c = VkaTour_StatCounts(season, g);
        if (!c) c = &kNone;
        for (int32_t stat = 0; stat < 29; ++stat) {
            float v = 0.0f;
            gFnCalcStat[stat](c, &v);
            set(stat, g, v);
        }
    }
    // Ranking compares golfers with each other, so it waits until the values of all of them are in
    // place.
    for (int32_t stat = 0; stat < 29; ++stat) CalcRankingsForStat(player, stat);
    auto rank = [&s](int32_t stat, int32_t g) { return s.mStatTables[stat].rankByGolfer[g]; };
    for (int32_t g = 0; g < kVkaNumGolferIds; ++g) {
        int32_t all = 0;
        // Adds the ranks in driving distance, accuracy, greens in regulation, putting average,
        // sand saves, holes per eagle, birdie average and scoring average. A golfer who is first
        // in all eight gets 8, the best possible total.
        for (int32_t stat : {0, 1, 2, 4, 5, 8, 9, 14}) all += rank(stat, g);
        set(kStat_AllAround, g, static_cast<float>(all));
        set(kStat_TotalDriving, g, static_cast<float>(rank(0, g) + rank(1, g)));
    }
    CalcRankingsForStat(player, kStat_AllAround);
    CalcRankingsForStat(player, kStat_TotalDriving);
    // Uses the total driving rank, so that statistic must already be ranked: third there and fifth
    // in greens in regulation gives 8.
    for (int32_t g = 0; g < kVkaNumGolferIds; ++g)
        set(kStat_BallStriking, g, static_cast<float>(rank(kStat_TotalDriving, g) + rank(kStat_GIR, g)));
    CalcRankingsForStat(player, kStat_BallStriking);
    for (int32_t g = 0; g < kVkaNumGolferIds; ++g) set(kStat_WorldRanking, g, VkaTourSim_WorldRankingValue(season, g));
    CalcRankingsForStat(player, kStat_WorldRanking);
}

void CalcAllStatsIfDirty(PlayerNumber_t player) {
    if (!gVKA_Simulation || !Sim().mStatsDirty) return;
    // The flag is still set while this runs, so CalcAllStats must not call the statistic getters
    // below; they would start it again without end.
    CalcAllStats(player);
    Sim().mStatsDirty = 0;
}

namespace {
bool StatArgs(int32_t golfer, int32_t stat) {
    return gVKA_Simulation && golfer >= 0 && golfer < kVkaNumGolferIds && stat >= 0 && stat < kVkaNumStats;
}
}  // namespace

float GM_VkaTourSim_GetStatValueFromGolferID(PlayerNumber_t player, int32_t golfer, int32_t stat) {
    if (!StatArgs(golfer, stat)) return 0.0f;
    CalcAllStatsIfDirty(player);
    return Sim().mStatTables[stat].values[golfer].value;
}

// The pointer leads into the shared table, and the next recalculation overwrites the text, so a
// caller that keeps it needs a copy.
const char* VkaTourSim_GetStatText(PlayerNumber_t player, int32_t golfer, int32_t stat) {
    if (!StatArgs(golfer, stat)) return "";
    CalcAllStatsIfDirty(player);
    return Sim().mStatTables[stat].values[golfer].text;
}

int32_t GM_VkaTourSim_GetStatRankFromGolferID(PlayerNumber_t player, int32_t golfer, int32_t stat) {
    if (!StatArgs(golfer, stat)) return 0;
    CalcAllStatsIfDirty(player);
    return Sim().mStatTables[stat].rankByGolfer[golfer];
}

int32_t GM_VkaTourSim_GetGolferIDFromStatRow(PlayerNumber_t player, int32_t stat, int32_t row) {
    // The golfer 0 is just a valid filler for the shared check, as this lookup starts from a row.
    // Rows behind the ranked golfers also return -1.
    if (!StatArgs(0, stat) || row < 0 || row >= kVkaNumGolferIds) return -1;
    CalcAllStatsIfDirty(player);
    return Sim().mStatTables[stat].golferByRow[row];
}

// Compares the raw values, not the ranks, and answers only for player 0. Scoring averages of
// 70.121 and 70.124 share a rank, yet only the first one leads.
bool GM_VkaTourSim_IsLeaderForStat(PlayerNumber_t player, int32_t golfer, int32_t stat) {
    if (player != 0 || !StatArgs(golfer, stat)) return false;
    CalcAllStatsIfDirty(player);
    const VkaTourSim_StatTable_t& t = Sim().mStatTables[stat];
    const float v = t.values[golfer].value;
    for (int32_t g = 0; g <= kVkaGolferUser; ++g) {
        const float o = t.values[g].value;
        // The comparison is strict, so golfers with the same best value all lead, and comparing
        // the golfer with himself changes nothing.
        if (kBetter[stat] == kHigher ? o > v : o < v) return false;
    }
    return true;
}

// Reads the season counts directly, so it neither needs nor triggers a recalculation.
int32_t GM_VkaTourSim_GetNRoundsFromGolferID(PlayerNumber_t player, int32_t golfer) {
    const GM_Vka_StatCounts* c = VkaTour_StatCounts(VkaTour_Season(player), golfer);
    return c ? c->rounds.get() : 0;
}

int32_t GM_VkaTourSim_GetNEventsFromGolferID(PlayerNumber_t player, int32_t golfer) {
    const GM_Vka_StatCounts* c = VkaTour_StatCounts(VkaTour_Season(player), golfer);
    return c ? c->events.get() : 0;
}

void GM_VkaTourSim_AddStatCounts(const GM_Vka_StatCounts* a, const GM_Vka_StatCounts* b, GM_Vka_StatCounts* sum) {
    if (!a || !b || !sum) return;
    // Sums are cut back to 16 bits and wrap around: 65000 + 1000 is stored as 464.
    auto add16 = [](be16 x, be16 y) { return static_cast<uint16_t>(x.get() + y.get()); };
    auto add32 = [](be32 x, be32 y) { return x.get() + y.get(); };
    auto max16 = [](be16 x, be16 y) { return std::max(x.get(), y.get()); };
    // Both inputs are copied first, so sum may be the same object as a or b, as when a round is
    // added to a running total.
    const GM_Vka_StatCounts x = *a, y = *b;
    sum->events = add16(x.events, y.events);
    sum->rounds = add16(x.rounds, y.rounds);
    // The longest drive and the longest putt are records, so the larger one is kept instead of a
    // sum.
    sum->longestDrive = max16(x.longestDrive, y.longestDrive);
    sum->drivesMeasured = add16(x.drivesMeasured, y.drivesMeasured);
    sum->driveDistanceTotal = add32(x.driveDistanceTotal, y.driveDistanceTotal);
    sum->longestPutt = max16(x.longestPutt, y.longestPutt);
    sum->fairwaysHit = add16(x.fairwaysHit, y.fairwaysHit);
    sum->fairwaysAttempted = add16(x.fairwaysAttempted, y.fairwaysAttempted);
    sum->greensInRegulation = add16(x.greensInRegulation, y.greensInRegulation);
    sum->holesPlayed = add16(x.holesPlayed, y.holesPlayed);
    sum->putts = add16(x.putts, y.putts);
    sum->puttsOnGIR = add16(x.puttsOnGIR, y.puttsOnGIR);
    sum->sandSaves = add16(x.sandSaves, y.sandSaves);
    sum->sandAttempts = add16(x.sandAttempts, y.sandAttempts);
    sum->roundCounterA = add16(x.roundCounterA, y.roundCounterA);
    sum->roundCounterB = add16(x.roundCounterB, y.roundCounterB);
    sum->scrambles = add16(x.scrambles, y.scrambles);
    sum->bounceBacks = add16(x.bounceBacks, y.bounceBacks);
    sum->holesOverPar = add16(x.holesOverPar, y.holesOverPar);
    sum->roundCounterC = add16(x.roundCounterC, y.roundCounterC);
    sum->eagles = add16(x.eagles, y.eagles);
    sum->birdies = add16(x.birdies, y.birdies);
    sum->par3Birdies = add16(x.par3Birdies, y.par3Birdies);
    sum->par3Holes = add16(x.par3Holes, y.par3Holes);
    sum->par4Birdies = add16(x.par4Birdies, y.par4Birdies);
    sum->par4Holes = add16(x.par4Holes, y.par4Holes);
    sum->par5Birdies = add16(x.par5Birdies, y.par5Birdies);
    sum->par5Holes = add16(x.par5Holes, y.par5Holes);
    sum->birdieConversions = add16(x.birdieConversions, y.birdieConversions);
    sum->strokes = add16(x.strokes, y.strokes);
    sum->par3Strokes = add16(x.par3Strokes, y.par3Strokes);
    sum->par4Strokes = add16(x.par4Strokes, y.par4Strokes);
    sum->par5Strokes = add16(x.par5Strokes, y.par5Strokes);
    sum->seasonWinnings = add32(x.seasonWinnings, y.seasonWinnings);
    sum->monthWinnings = add32(x.monthWinnings, y.monthWinnings);
    sum->wins = add16(x.wins, y.wins);
    // This counter is cut to 8 bits, so 200 + 100 would be stored as 44.
    sum->playerOfYearPoints = static_cast<uint8_t>(x.playerOfYearPoints + y.playerOfYearPoints);
    sum->careerWinnings = add32(x.careerWinnings, y.careerWinnings);
    sum->careerWins = add16(x.careerWins, y.careerWins);
    // Neither consecutiveCuts nor pointsRacePoints is written here, so sum keeps what it held for
    // them.
    sum->holesInOne = add16(x.holesInOne, y.holesInOne);
}
