// Scores, handicaps and progress: the score queries of a round, the per-hole allowances of a match
// handicap, the player's own handicap from the last ten rounds, the clearing of round data for a new
// game, the par-5 eagle table, progress and records held, custom holes and the mid-round save rule.
#include <cmath>
#include <cstring>

#include "career/GameModeDriver.h"
#include "career/GameModeDriverKorvoChallenge.h"
#include "career/UnlockInfo.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "career/EarningsManager.h"
#include "career/GolferBonus.h"
#include "career/HighScoreRecords.h"
#include "game/CourseTable.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "career/VkaTourSim.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "savegame/SaveImages.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

namespace {

// Turns the strokes, points and counters stored for each hole of each player into scores, and
// keeps the handicap and progress figures of a profile. Allowances enter in one of two ways: in
// match kinds GM_ClearPlayerHoleData stores them as negative starting strokes, while other
// handicapped games subtract them when a score is asked for. Both ways go through GM_GetHandicap,
// which reads the match handicap of the mode and the hole ranks in the round data, so
// GM_ClearDataForNewGame fills the ranks before it clears the holes. The handicap and progress
// code works on the profile instead, from its stored differentials, awards, eagle counts and the
// record book.
constexpr int32_t kModeBestBall = 19;
constexpr int32_t kModeFourBall = 20;
constexpr int32_t kModeAlternateShot = 21;
constexpr int32_t kModeStableford = 18;
constexpr int32_t kModeOneBall = 17;
constexpr int32_t kModeTutorial = 11;
constexpr int32_t kModeStarChallenge = 28;
// One above the highest clamped handicap of 36; it is stored in the profile as a marker, not as a
// playing strength.
constexpr int16_t kNoHandicap = 37;
// One above the highest differential GM_UpdateHandicaps stores (198), so a recorded round cannot
// be taken for an empty slot.
constexpr int16_t kEmptyDifferential = 199;
// An award record is held when its first byte is 1; a missing record (no such entry, no tour block) is
// not held.
bool AwardHeld(const AwardInfo_t* award) {
    return award && award->bytes[0] == 1;
}

// Can be null; the functions here that use the mode test it first, while the round data from
// Data() is used without a test.
GameModeBase* Mode() {
    return GameMgr()->GetGameMode();
}
IGameData* Data() {
    return GameMgr()->GetGameData();
}
int32_t ModeType() {
    return GameMgr()->DEPRECATED_GetGameModeID();
}
bool ValidPlayer(PlayerNumber_t p) {
    return p >= 0 && p < 4;
}
// Score types 1 and 3. Their holes start at minus the allowance, so a query that also subtracted
// allowances would count them twice.
bool MatchKind(int32_t scoreType) {
    return scoreType == 1 || scoreType == 3;
}

// A handicapped game that takes the allowances off the stroke total (not the match kinds).
bool NetStrokeGame() {
    IGameData* d = Data();
    return d->IsHandicapped() && !MatchKind(d->GetScoreType());
}

// Takes a position in the round, not a hole number of the course: roundHole maps one to the other.
// The course of each hole is read only when the round has a course kind; otherwise all positions
// belong to the current course.
int32_t RoundHolePar(int32_t i) {
    IGameData* d = Data();
    return GM_GetHolePar(d->HasCourseKind() ? d->roundCourse[i] : d->currentCourse, d->roundHole[i]);
}

int32_t Round(float v) {
    return static_cast<int32_t>(v < 0.0f ? v - 0.5f : v + 0.5f);
}

}  // namespace

// Returns a reference into the first counter row, so callers can write through it. Neither the
// player pointer nor the index is checked here.
int32_t& GM_Putts(GamePlayer* player, int32_t index) {
    return player->hole.counters[0][index];
}

// ---- allowances ----------------------------------------------------------------------------------------

int16_t GM_GetHandicap(PlayerNumber_t player, int32_t index) {
    // The index picks what is returned: a round hole gives its own allowance, 18 the front nine,
    // 19 the back nine and 20 the whole match handicap. An invalid player, a missing mode or
    // another index gives 0.
    GameModeBase* mode = Mode();
    if (!ValidPlayer(player) || !mode) return 0;
    const int32_t h = mode->m_matchHandicaps[player];
    if (index == 20) return static_cast<int16_t>(h);
    if (index == 18 || index == 19) {
        int32_t front = 0;
        int32_t back = 0;
        for (int32_t i = 0; i < 9; ++i) front += RoundHolePar(i);
        for (int32_t i = 9; i < 18; ++i) back += RoundHolePar(i);
        // An odd stroke goes to the nine with the lower par, and to the back nine when the pars
        // are equal. With a handicap of 13 and pars of 35 and 37 the front gets 7 and the back 6;
        // with 36 and 36 the front gets 6 and the back 7.
        const bool odd = (h % 2) != 0;
        if (index == 18) return static_cast<int16_t>(h / 2 + (odd && front < back ? 1 : 0));
        return static_cast<int16_t>(h / 2 + (odd && !(back > front) ? 1 : 0));
    }
    if (index < 0 || index >= kRoundHoles) return 0;
    const int32_t rank = Data()->GetHoleHandicap(index);
    // Each hole gets the full eighteenths and the remainder goes to the lowest ranks. A handicap
    // of 20 gives 20 / 18 = 1 on each hole and one more on ranks 1 and 2, so those two holes get
    // 2.
    return static_cast<int16_t>(h / 18 + (rank <= h % 18 ? 1 : 0));
}

// ---- round scores --------------------------------------------------------------------------------------

int32_t GM_GetPlayerRoundScoreThroughHole(PlayerNumber_t player, int32_t n) {
    // Here n is a count, so holes 0 to n - 1 are added up; it is clamped to the round so that the
    // arrays are not read past their ends.
    if (!ValidPlayer(player)) return 0;
    if (n < 0) n = 0;
    if (n > kRoundHoles) n = kRoundHoles;
    GamePlayer* gp = GetGamePlayer(player);
    const int32_t type = ModeType();
    int32_t total = 0;
    if (type == kModeBestBall) {
        // Flipping the lowest bit pairs player 0 with 1 and 2 with 3. The lower stored strokes of
        // the pair count on each hole, and no allowance is subtracted in this branch.
        GamePlayer* partner = GetGamePlayer(player ^ 1);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t a = gp->hole.strokes[i];
            const int32_t b = partner->hole.strokes[i];
            total += a < b ? a : b;
        }
        return total;
    }
    // These two modes score by points, so neither strokes nor allowances enter the total.
    if (type == kModeStableford || type == kModeOneBall) {
        for (int32_t i = 0; i < n; ++i) total += gp->hole.points[i];
        return total;
    }
    for (int32_t i = 0; i < n; ++i) {
        total += gp->hole.strokes[i];
        // The allowance is taken for each hole below n whether or not it has been played, since
        // nothing here looks at the progress of the round.
        if (NetStrokeGame()) total -= GM_GetHandicap(player, i);
    }
    return total;
}

int32_t GM_GetPlayerRoundScore(PlayerNumber_t player) {
    return GM_GetPlayerRoundScoreThroughHole(player, 18);
}

// Keeps the stored strokes and the allowances apart so that the caller can combine them. The
// allowances pointer may be null; for an invalid player both results are 0.
int32_t GM_GetPlayerStrokeRoundScoreThroughHole(PlayerNumber_t player, int32_t n, int32_t* allowances) {
    int32_t total = 0;
    int32_t allowed = 0;
    if (ValidPlayer(player)) {
        if (n > kRoundHoles) n = kRoundHoles;
        GamePlayer* gp = GetGamePlayer(player);
        for (int32_t i = 0; i < n; ++i) {
            total += gp->hole.strokes[i];
            allowed += GM_GetHandicap(player, i);
        }
    }
    if (allowances) *allowances = allowed;
    return total;
}

// Adds the strokes as stored, over the whole array and in any mode, without points, partner or
// allowance handling.
int32_t GM_GetPlayerRoundStrokes(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return 0;
    int32_t total = 0;
    for (int32_t s : GetGamePlayer(player)->hole.strokes) total += s;
    return total;
}

int32_t GM_GetGolferRelativeCurrentScore(PlayerNumber_t player, uint8_t countCurrentIfHoled) {
    if (!ValidPlayer(player)) return 0;
    IGameData* d = Data();
    GamePlayer* gp = GetGamePlayer(player);
    // The current hole index equals the number of holes before it, so the hole in play is left out
    // unless the next line adds it.
    int32_t n = d->GetCurrentHoleIndex();
    // The current hole joins the sum only when the caller asks and the ball is in the cup. Before
    // that, its strokes minus par would show a score that is too good.
    if (countCurrentIfHoled && gp->shot.ball.lie == kGMLieInCup && n < 18) ++n;
    if (n > kRoundHoles) n = kRoundHoles;
    int32_t score = 0;
    for (int32_t i = 0; i < n; ++i)
        if (d->IsHoleSelected(i)) score += gp->hole.strokes[i] - RoundHolePar(i);
    // The whole handicap comes off at once, not hole by hole: a player level with par after three
    // holes and with a handicap of 10 shows -10.
    if (NetStrokeGame()) score -= GM_GetHandicap(player, 20);
    return score;
}

int32_t GM_GetGolferRelativeCumulativeScore(PlayerNumber_t player, uint8_t flag) {
    IGameData* d = Data();
    GameModeDriverManager* m = GameModeDriverManager::ms_Singleton;
    GameModeDriver* drv = m ? m->GetGameModeDriver() : nullptr;
    void* out = nullptr;
    // The order of the tests decides the source: the tour simulation while a tour driver is active
    // and the game is not paused, then the playoff score, then the round itself. Only the answer
    // of QueryInterface matters here; the returned pointer is not used.
    if (drv && drv->QueryInterface(GM_DRIVER_TOUR, out) && !GM_IsGamePaused())
        return GM_VkaTourSim_GetRelativeScoreFromEntrantID(0, player, flag);
    if (d->IsPlayoffMode()) return GM_PlayoffScore(player);
    // GM_ClearDataForNewGame sets roundsInEvent to 1, so until that is raised only a current round
    // below 1 gives a score.
    if (d->GetCurrentRound() < d->roundsInEvent) return GM_GetGolferRelativeCurrentScore(player, flag);
    return 0;
}

// ---- clearing --------------------------------------------------------------------------------------------

void GM_ClearPlayerHoleData(PlayerNumber_t player, int32_t i) {
    if (!ValidPlayer(player) || i < 0 || i >= kRoundHoles) return;
    GamePlayer* gp = GetGamePlayer(player);
    IGameData* d = Data();
    // In a handicapped match game a hole with an allowance of 2 starts at -2. GM_GetHandicap reads
    // the rank of the hole, so the ranks must be set before this runs.
    gp->hole.strokes[i] = d->IsHandicapped() && MatchKind(d->GetScoreType()) ? -GM_GetHandicap(player, i) : 0;
    // Includes the row GM_Putts hands out, so the putts of the hole go back to 0 as well.
    for (auto& row : gp->hole.counters) row[i] = 0;
    gp->hole.points[i] = 0;
    for (auto& row : gp->hole.holeFlags) row[i] = 0;
}

namespace {

// The handicap ranks of the round holes when they come from different holes or courses: within each
// nine the holes are ordered by their course rank (the higher par first on equal ranks), then the front
// nine takes the odd ranks and the back nine the even ones.
void ComputeHoleRanks(IGameData* d) {
    // Works on round positions: order holds the nine positions and is sorted, while the round
    // holes themselves stay where they are.
    for (int32_t nine = 0; nine < 2; ++nine) {
        int32_t order[9];
        for (int32_t k = 0; k < 9; ++k) order[k] = nine * 9 + k;
        auto courseRank = [&](int32_t i) {
            const GM_CourseType_t c = d->HasCourseKind() ? d->roundCourse[i] : d->currentCourse;
            const CourseHoleInfo_t* h = GM_CourseInfo_GetHole(c, d->roundHole[i]);
            // A hole without course data gets rank 0 and so sorts ahead of holes with a rank of 1
            // or more.
            return h ? h->handicap.get() : 0;
        };
        auto sameHole = [&](int32_t a, int32_t b) {
            return d->roundHole[a] == d->roundHole[b] && d->roundCourse[a] == d->roundCourse[b];
        };
        // Nine passes of neighbour swaps are enough to sort nine entries.
        for (int32_t pass = 0; pass < 9; ++pass)
            for (int32_t k = 0; k + 1 < 9; ++k) {
                const int32_t a = order[k];
                const int32_t b = order[k + 1];
                // The same hole twice has equal rank and par and would not be swapped anyway;
                // skipping it saves the lookups.
                if (sameHole(a, b)) continue;
                const int32_t ra = courseRank(a);
                const int32_t rb = courseRank(b);
                // The lower course rank comes first. If both have rank 5 and the pars are 4 and 5,
                // the par 5 moves ahead; with equal pars too, the round order is kept.
                if (ra > rb || (ra == rb && RoundHolePar(b) > RoundHolePar(a))) {
                    order[k] = b;
                    order[k + 1] = a;
                }
            }
        // The first hole of the front nine gets 1 and its last 17, while the back nine gets 2 to
        // 18. Each rank from 1 to 18 is thus used once, as the remainder split in GM_GetHandicap
        // needs.
        for (int32_t k = 0; k < 9; ++k) d->holeHandicap[order[k]] = static_cast<uint8_t>(2 * k + 1 + nine);
    }
}

}  // namespace

// The order of steps matters: the ranks are written first, then the holes are cleared and the
// allowances summed from them, and the playoff flag is reset only after it has been read.
void GM_ClearDataForNewGame() {
    IGameData* d = Data();
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        GamePlayer* gp = GetGamePlayer(p);
        gp->flagBytes[kFlagTournament] = 0;
        gp->hole.gameScore = 0;
        for (int32_t& w : gp->hole.roundTotals) w = 0;
        GM_ClearGameBonusStats(p);
    }
    EarningsMgr()->ClearSpecialSpecialsForGame();

    // A pin setting of -1 is replaced by position 0; other values go to all the holes unchanged.
    for (int32_t i = 0; i < kRoundHoles; ++i) d->flagPosition[i] = gg.pin == -1 ? 0 : gg.pin;

    bool full = true;
    if (d->IsPlayoffMode()) {
        // In a playoff the hole selection does not decide this; the flag kept from the round
        // before does. It is cleared further down, so it must be read here.
        full = d->fullRoundBeforePlayoff != 0;
    } else {
        for (int32_t i = 0; i < kRoundHoles; ++i)
            if (!d->IsHoleSelected(i)) full = false;
    }
    // These rounds can mix holes, so course ranks could repeat or leave gaps and are computed
    // anew. A custom course takes this path only when it counts as a full round.
    if ((d->IsCustomCourse() && full) || d->IsGala18Course() || d->IsRandomCourse() ||
        d->IsCompilationCourse()) {
        ComputeHoleRanks(d);
    } else {
        for (int32_t i = 0; i < kRoundHoles; ++i) {
            const CourseHoleInfo_t* h = GM_CourseInfo_GetHole(d->currentCourse, i);
            // Uses hole i of the current course directly, without roundHole, and stores 0 when the
            // course has no data for it.
            d->holeHandicap[i] = static_cast<uint8_t>(h ? h->handicap.get() : 0);
        }
    }

    for (PlayerNumber_t p = 0; p < 4; ++p) {
        GamePlayer* gp = GetGamePlayer(p);
        int32_t sum = 0;
        for (int32_t i = 0; i < kRoundHoles; ++i) {
            GM_ClearPlayerHoleData(p, i);
            // Holes that are not selected are cleared too, but their allowance stays out of the
            // sum.
            if (d->IsHoleSelected(i)) sum += GM_GetHandicap(p, i);
        }
        // Replaces the zeros from the first loop: all four round totals start with the allowance
        // of the selected holes in net stroke games, and with 0 otherwise.
        for (int32_t k = 0; k < 4; ++k) gp->hole.roundTotals[k] = NetStrokeGame() ? sum : 0;
    }

    for (PlayerNumber_t p = 0; p < 4; ++p) GetGamePlayer(p)->flagBytes[kFlagMulliganUsed] = 0;
    d->roundsInEvent = 1;
    d->fullRoundBeforePlayoff = 0;
    // Player numbers run from 0 to 3, so 4 names no player.
    if (GameModeBase* mode = Mode()) mode->m_wagerPlayer = 4;
}

// ---- the player's handicap
// ----------------------------------------------------------------------------------

void GM_UpdateHandicaps(PlayerNumber_t player) {
    // Adds the round just played to the ten stored differentials, newest first, then works out the
    // handicap from them. Without a valid player or a profile nothing changes.
    if (!ValidPlayer(player)) return;
    UserInfo* profile = GetUserInfo(static_cast<uint8_t>(player));
    if (!profile) return;
    IGameData* d = Data();
    GamePlayer* gp = GetGamePlayer(player);
    int16_t diffs[10];
    for (uint32_t k = 0; k < 10; ++k) diffs[k] = profile->GetLast10HandicapDifferentials(k);

    const int32_t type = d->GetScoreType();
    // Score types 1, 3 and 8 add no differential, but the handicap is still worked out again from
    // the stored ones.
    if (type != 1 && type != 3 && type != 8) {
        bool nine[2] = {true, true};
        for (int32_t i = 0; i < kRoundHoles; ++i)
            if (!d->IsHoleSelected(i)) nine[i / 9] = false;
        // A nine counts only when all its holes are selected. With no complete nine the function
        // returns here, and both the differentials and the handicap stay as they were.
        if (!nine[0] && !nine[1]) return;
        int32_t strokes = 0;
        if (nine[0] && nine[1]) {
            for (int32_t s : gp->hole.strokes) strokes += s;
        } else {
            const int32_t first = nine[0] ? 0 : 9;
            for (int32_t i = first; i < first + 9; ++i) strokes += gp->hole.strokes[i];
            // A single nine is doubled to compare with an 18-hole rating: 45 strokes count as 90.
            strokes *= 2;
        }
        const float rating = CRAC_CalculateKorvoProofedHandicap(d->currentCourse, gg.teeColour[player]);
        // The rating is rounded before the subtraction: 90 strokes against 71.6 give 90 - 72 = 18.
        int32_t diff = strokes - Round(rating);
        if (diff < -36) diff = -36;
        // The upper limit keeps a very high round below 199, which would read as an empty slot and
        // end the count of recorded rounds early.
        if (diff > 198) diff = 198;
        // Runs from the oldest slot down so that each value is copied before it is overwritten;
        // the tenth differential drops out.
        for (int32_t k = 9; k > 0; --k) diffs[k] = diffs[k - 1];
        diffs[0] = static_cast<int16_t>(diff);
        for (uint32_t k = 0; k < 10; ++k) profile->SetLast10HandicapDifferentials(k, diffs[k]);
    }

    // Counts filled slots from the front and stops at the first empty one or at six, which is all
    // the choice below needs to know.
    int32_t recorded = 0;
    while (recorded < 6 && diffs[recorded] != kEmptyDifferential) ++recorded;
    int32_t handicap;
    if (recorded < 6) {
        // Handled apart because the average below would divide by zero.
        if (recorded == 0) {
            handicap = kNoHandicap;
        } else {
            int32_t sum = 0;
            for (int32_t k = 0; k < recorded; ++k) sum += diffs[k];
            // With one to five rounds all of them are averaged: 10, 12 and 15 give 37 / 3 = 12.33,
            // so 12.
            handicap = Round(static_cast<float>(sum) / static_cast<float>(recorded));
        }
    } else {
        // The five lowest, ties taken in index order.
        bool used[10] = {};
        int32_t sum = 0;
        for (int32_t pick = 0; pick < 5; ++pick) {
            int32_t best = -1;
            for (int32_t k = 0; k < 10; ++k) {
                // Slots past the sixth may still be empty; without this test their 199 could be
                // picked as a score.
                if (used[k] || diffs[k] == kEmptyDifferential) continue;
                if (best < 0 || diffs[k] < diffs[best]) best = k;
            }
            // At least six slots are filled in this branch, so five picks are found and the fixed
            // divisor of 5 below holds.
            if (best < 0) break;
            used[best] = true;
            sum += diffs[best];
        }
        // Lowest differentials of 8, 9, 10, 12 and 14 sum to 53, and 53 / 5 = 10.6 becomes 11.
        handicap = Round(static_cast<float>(sum) / 5.0f);
    }
    // 37 says "no handicap yet": clamping it would turn it into a handicap of 36.
    if (handicap != kNoHandicap) {
        if (handicap < -36) handicap = -36;
        if (handicap > 36) handicap = 36;
    }
    profile->mHandicap = static_cast<int16_t>(handicap);
}

// ---- par-5 eagles
// -------------------------------------------------------------------------------------------

// Five par 5s on each course of the course list (the one-hole course has none): indices 0 to 64, one run
// per course, ascending with the hole.
const GM_Par5EagleEntry gPar5EagleTable[65] = {
    {FourCC("ASHB"), 1, 0},   {FourCC("ASHB"), 4, 1},   {FourCC("ASHB"), 8, 2},   {FourCC("ASHB"), 12, 3},
    {FourCC("ASHB"), 16, 4},  {FourCC("BRAC"), 2, 5},   {FourCC("BRAC"), 6, 6},   {FourCC("BRAC"), 10, 7},
    {FourCC("BRAC"), 13, 8},  {FourCC("BRAC"), 17, 9},  {FourCC("CALD"), 0, 10},  {FourCC("CALD"), 4, 11},
    {FourCC("CALD"), 9, 12},  {FourCC("CALD"), 14, 13}, {FourCC("CALD"), 17, 14}, {FourCC("DUNH"), 3, 15},
    {FourCC("DUNH"), 7, 16},  {FourCC("DUNH"), 10, 17}, {FourCC("DUNH"), 12, 18}, {FourCC("DUNH"), 15, 19},
    {FourCC("ELMS"), 1, 20},  {FourCC("ELMS"), 5, 21},  {FourCC("ELMS"), 8, 22},  {FourCC("ELMS"), 11, 23},
    {FourCC("ELMS"), 14, 24}, {FourCC("FAIR"), 2, 25},  {FourCC("FAIR"), 4, 26},  {FourCC("FAIR"), 9, 27},
    {FourCC("FAIR"), 13, 28}, {FourCC("FAIR"), 17, 29}, {FourCC("GLEN"), 0, 30},  {FourCC("GLEN"), 6, 31},
    {FourCC("GLEN"), 8, 32},  {FourCC("GLEN"), 11, 33}, {FourCC("GLEN"), 15, 34}, {FourCC("HARR"), 3, 35},
    {FourCC("HARR"), 5, 36},  {FourCC("HARR"), 10, 37}, {FourCC("HARR"), 14, 38}, {FourCC("HARR"), 16, 39},
    {FourCC("IVYB"), 1, 40},  {FourCC("IVYB"), 7, 41},  {FourCC("IVYB"), 9, 42},  {FourCC("IVYB"), 12, 43},
    {FourCC("IVYB"), 17, 44}, {FourCC("KEST"), 2, 45},  {FourCC("KEST"), 5, 46},  {FourCC("KEST"), 8, 47},
    {FourCC("KEST"), 13, 48}, {FourCC("KEST"), 16, 49}, {FourCC("MARS"), 0, 50},  {FourCC("MARS"), 4, 51},
    {FourCC("MARS"), 10, 52}, {FourCC("MARS"), 14, 53}, {FourCC("MARS"), 17, 54}, {FourCC("NORT"), 3, 55},
    {FourCC("NORT"), 6, 56},  {FourCC("NORT"), 9, 57},  {FourCC("NORT"), 11, 58}, {FourCC("NORT"), 15, 59},
    {FourCC("SNDP"), 1, 60},  {FourCC("SNDP"), 4, 61},  {FourCC("SNDP"), 7, 62},  {FourCC("SNDP"), 12, 63},
    {FourCC("SNDP"), 16, 64},
};

// Searches the table in order and gives -1 when the course and hole have no entry. Holes count
// from 0: CALD with hole 9 gives 12.
int32_t GM_ConvertCourseAndHoleToPar5EagleIndex(uint32_t courseId, int32_t hole) {
    for (const GM_Par5EagleEntry& e : gPar5EagleTable)
        if (e.courseId == courseId && e.hole == hole) return e.index;
    return -1;
}

bool GM_EagledAllPar5OnCourse(uint32_t courseId, UserInfo* profile) {
    if (!profile) return false;
    // Two keys for one course: the pars are looked up by table index, the eagle entries by course
    // id.
    const int32_t course = CourseTable::getCourseIndex(courseId);
    bool any = false;
    for (int32_t hole = 0; hole < kRoundHoles; ++hole) {
        if (GM_GetHolePar(course, hole) != 5) continue;
        const int32_t index = GM_ConvertCourseAndHoleToPar5EagleIndex(courseId, hole);
        // A par 5 without a table entry has no eagle count to read, so it does not stand in the
        // way.
        if (index < 0) continue;
        any = true;
        if (profile->GetPar5EagleStat(0, index) <= 0) return false;
    }
    // False when no par 5 was checked, so a course without any does not count as complete.
    return any;
}

// ---- progress and records
// ------------------------------------------------------------------------------------

float GM_GetBonusProgress(UserInfo* profile) {
    if (!profile) return 0.0f;
    // One of 29 equal shares, about 3.45. The 16 balls and 5 majors below can fill 21 of them,
    // which leaves 8 for records held before the sum reaches 100.
    const float item = 100.0f / 29.0f;
    float progress = 0.0f;
    for (int32_t ball = 23; ball <= 38; ++ball)
        if (AwardHeld(profile->GetTrophyBallAwardInfo(ball))) progress += item;
    // Without the tour block the profile has no major records and none counts.
    for (int32_t major = 0; major < 5; ++major)
        if (AwardHeld(profile->GetVKAMajorAwardInfo(major))) progress += item;
    progress += item * static_cast<float>(GM_vGetAllTimeRecordsHeld(profile));
    return progress;
}

float GM_GetGameProgress(UserInfo* profile) {
    if (!profile || !profile->mPresent) return 0.0f;
    // Built from half points: the 23 balls can give 11.5 and the 65 eagles 32.5, before courses,
    // tour card and bonus are added.
    float progress = 0.0f;
    for (int32_t ball = 0; ball <= 22; ++ball)
        if (AwardHeld(profile->GetTrophyBallAwardInfo(ball))) progress += 0.5f;
    for (int32_t i = 0; i < 65; ++i)
        if (profile->GetPar5EagleStat(0, i) > 0) progress += 0.5f;
    for (int32_t i = 0; i < CourseTable::numLockedCourses(); ++i) {
        const int32_t course = CourseTable::FE_LockedCourses(i);
        // The unlock bits of the courses follow one another from the first course bit, so a
        // negative course index must be ruled out before it is added.
        if (course >= 0 && profile->TestUnlockBit(static_cast<int>(kUnlockFirstCourseBit) + course))
            progress += 0.5f;
    }
    // The tour-card level the end-of-game awards raise (1 for a new profile).
    const UserInfoExtended* ext = profile->GetExtended();
    if (ext != nullptr && ext->mTourCardLevel > 1) progress += 1.0f;
    // The bonus is added in full; the sum is not capped here.
    return progress + GM_GetBonusProgress(profile);
}

// A category of the all-course table counts when an entry with the profile's name has its top score; a
// skill-zone hole counts when such an entry in any of its three games reaches the top score of at least
// one of the three. Names are compared within their 16 bytes: a full-length name has no terminator.
int32_t GM_vGetAllTimeRecordsHeld(UserInfo* profile) {
    // A missing profile or name holds no records; the name check also keeps a null pointer out of
    // the comparison.
    if (!profile) return 0;
    const char* name = profile->GetUserName();
    if (!name) return 0;
    const GAME_RECORDS_t* book = HSR_Book();
    auto named = [&](const HSR_Entry_t& e) { return std::strncmp(e.name, name, 16) == 0; };
    int32_t held = 0;
    for (int32_t kind = 0; kind < kHSRTypes; ++kind) {
        const HSR_Entry_t* table = book->courses[kHSRAllCourseTable][kind];
        // Entry 0 is taken as the best, so the tables must be kept with the top score first. A
        // player tied with it further down still holds the record.
        const int32_t top = table[0].value;
        for (int32_t e = 0; e < kHSREntries; ++e)
            if (named(table[e]) && table[e].value == top) {
                ++held;
                // Stops at the first match so that a name with several top entries counts once for
                // the category.
                break;
            }
    }
    for (int32_t hole = 0; hole < kHSRSkillZoneHoles; ++hole) {
        bool counts = false;
        // Once the hole counts, the tests on counts end all three loops, so a hole adds at most
        // one record.
        for (int32_t game = 0; game < kHSRSkillZoneKinds && !counts; ++game)
            for (int32_t e = 0; e < kHSREntries && !counts; ++e) {
                const HSR_Entry_t& entry = book->skillZone[hole][game][e];
                if (!named(entry)) continue;
                for (int32_t t = 0; t < kHSRSkillZoneKinds && !counts; ++t)
                    if (entry.value >= book->skillZone[hole][t][0].value) counts = true;
            }
        if (counts) ++held;
    }
    return held;
}

// ---- small queries
// -------------------------------------------------------------------------------------------

bool GM_IsTeamMode() {
    const int32_t t = ModeType();
    return t == kModeBestBall || t == kModeFourBall || t == kModeAlternateShot;
}

uint32_t GM_GetCurrentCourseID() {
    const int32_t c = Data()->GetCurrentCourse();
    // Gives 0 when the course table is not there or the current course lies outside it, so callers
    // need to treat 0 as no course.
    if (!gCourseTable || c < 0 || c >= gNumTableRows) return 0;
    return gCourseTable[c].id.get();
}

// Copies the holes of a created course into the round. ComputeHoleRanks reads the same arrays, so
// this has to run before GM_ClearDataForNewGame for a custom course.
void GM_SetupCustomHoleSelection() {
    GameModeBase* mode = Mode();
    IGameData* d = Data();
    if (!mode) return;
    UserInfo* profile = GetUserInfo(static_cast<uint8_t>(mode->m_customUserID));
    // The slot's first byte says whether it holds a course.
    const CreatedCourseInfo_t* course = profile ? profile->GetCreatedCourseInfo(d->customIndex) : nullptr;
    if (!course || !course->complete) {
        Diag_Printf("GM_SetupCustomHoleSelection: no created course %u; the holes are unchanged",
                    static_cast<unsigned>(d->customIndex));
        return;
    }
    for (int32_t i = 0; i < kRoundHoles; ++i) {
        const GM_CourseType_t c = course->words[i];
        const int32_t hole = course->holes[i];
        // Checked before anything is stored, because these values later serve as indices for the
        // par and hole lookups.
        if (c < 0 || c >= gNumTableRows || hole < 0 || hole >= kRoundHoles) {
            Diag_Printf("GM_SetupCustomHoleSelection: round hole %d names course %d hole %d; deselected",
                        static_cast<int>(i), static_cast<int>(c), static_cast<int>(hole));
            // The round position keeps its former course and hole; only its selection is taken
            // away.
            d->holeSelected[i] = 0;
            continue;
        }
        d->roundCourse[i] = c;
        d->roundHole[i] = hole;
    }
}

namespace {
// Whether the star-challenge event being played is an elimination (its game mode 12).
bool StarChallengeEventIsElimination(GameModeDriver* drv) {
    // A driver without the challenge interface, or no driver at all, counts as no elimination. The
    // cast below relies on that interface having been found.
    void* out = nullptr;
    if (drv == nullptr || !drv->QueryInterface(GM_DRIVER_CHALLENGE, out) || out == nullptr) return false;
    auto* challenge = static_cast<GameModeDriverKorvoChallenge*>(out);
    return challenge->GetGameMode(challenge->GetSelectedEventID()) == 12;
}
}  // namespace

bool GM_MidRoundSaveAllowed() {
    GameModeDriverManager* m = GameModeDriverManager::ms_Singleton;
    GameModeDriver* drv = m ? m->GetGameModeDriver() : nullptr;
    // The tour-season driver's save-blocking byte would refuse the save here; no driver ever sets it.
    GameModeBase* mode = Mode();
    IGameData* d = Data();
    // The null test has to come first, since the mode is called through further down. Each test
    // after it can only refuse; the save is allowed only if all of them pass.
    if (!mode || GetGamePlayerCount() != 1) return false;
    // Only a profile the slot really holds (created or loaded, not a stand-in) can keep the round.
    const UserInfo* profile = GetUserInfo(0);
    if (profile == nullptr || profile->mPresent == 0) return false;
    if (!mode->AllowsMidRoundSave()) return false;
    // The star challenge is not held to the controller count; it is refused only when its selected
    // event is an elimination.
    if (ModeType() != kModeStarChallenge) {
        if (PLR_GetUniqueControllerCount() > 1) return false;
    } else if (StarChallengeEventIsElimination(drv)) {
        return false;
    }
    for (int32_t i = 0; i < kRoundHoles; ++i)
        if (!d->IsHoleSelected(i)) return false;
    GamePlayer* gp = GetGamePlayer(0);
    // The player's golfer as the game was set up (the game manager's own golfer table is never written).
    const Golfer_t golfer = gg.golfer[0];
    // Needs a local human at the controls and a golfer number from 61 to 64.
    if (!PLR_IsLocalHumanController(gp->shot.controller) || golfer < 61 || golfer > 64) return false;
    if (GM_IsGolferConceding() || !mode->IsMidRoundSaveAllowedNow(0)) return false;
    // The ball must be at rest and in bounds, so no shot is in progress when the round is stored.
    if (!Physics_BallIsStopped(&gp->shot.ball) || GM_IsBallOOB(&gp->shot.ball)) return false;
    // Refuses the time between holing out and the next hole, when the current hole is already
    // decided.
    if (gp->shot.ball.lie == kGMLieInCup || mode->HoleFinished(0, 0)) return false;
    // Rounds whose holes each name their own course are refused, even when all other tests pass.
    return !d->HasCourseKind();
}

bool GM_Currently_TutorialMode() {
    return ModeType() == kModeTutorial;
}
void GM_PlayNowMode_RegisterStreamClients() {}
void GM_PlayNowMode_UnRegisterStreamClients() {}
bool GM_GetPlayNow_ObjectivesShown() {
    return false;
}
void GM_PlayNow_SetUserQuit() {}
int32_t GM_GetPlayNow_FirstScenario() {
    return 0;
}
int32_t GM_PlayNowMode_UI_GolferScore() {
    return 0;
}
int32_t GM_PlayNowMode_UI_MedalScore() {
    return 0;
}
bool GM_PlayNow_UseMarkerPosition() {
    return false;
}
int32_t GM_GetPlayNow_HolesLeft() {
    return 0;
}
int32_t GM_PlayNowMode_GetCurrentScenarioGroup() {
    return 0;
}
// The answer is fixed, so a caller that branches on it does not take the play-now path.
bool GM_Currently_PlayNowMode() {
    return false;
}
// Drops its arguments without printing, but they are still evaluated at each call, so side effects
// in them remain.
void SCORE_DEBUG(const char*, ...) {}
