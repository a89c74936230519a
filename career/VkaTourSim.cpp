/*
 * Simulates the computer-played side of a tour tournament: it draws a field, gives entrants target
 * scores, makes up hole scores that add up near those targets, and turns them into season
 * statistics, round totals and a cut. GM_VkaTourSim_SimRound drives this in a fixed order, because
 * targets need the field, hole scores need targets, and statistics and totals need finished cards.
 * Entrants and targets live in the season record, while hole cards, rankings and score floors live
 * in the block behind gVKA_Simulation, which has to be opened first. Code that changes scores or
 * cut flags sets mRankingsDirty so that rankings are worked out again.
 */
#include "career/VkaTourSim.h"

#include <algorithm>
#include <cstring>

#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GolfAllocator.h"
#include "core/Misc.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"

// Allocated by VKATourSimulation_OpenONCE and released by VKATourSimulation_CloseONCE. Null means
// the simulation is closed, and the entry points that use the block test for that before calling
// Sim().
VkaTourSim_Block_t* gVKA_Simulation = nullptr;
// The seed from which the current round's hole scores were drawn. Starting the random module from
// the same value again repeats those draws.
uint32_t gVka_RandomSeedAtRoundInit = 0;
// Shortens the par sum in VkaTourSim_RoundPar to four holes. The hole loops of the simulation do
// not look at it and run over 18.
uint8_t gE3_use4HoleCard = 0;

// ---- the entrant record --------------------------------------------------------------------------------

int32_t VkaTourSim_Entrant_MC_t::GetGolferID() const {
    // The golfer id is the top nine bits of the packed word, and the signed shift carries its sign
    // down, so a stored -1 (0x1FF) reads back as -1 and not 511. Below it, bit 22 is the cut flag,
    // bits 8 to 15 hold round 0 and bits 0 to 7 hold round 1.
    return static_cast<int32_t>(packed.get()) >> 23;
}
void VkaTourSim_Entrant_MC_t::SetGolferID(int32_t golfer) {
    // Replaces just the id bits, so the cut flag and the first two round scores survive. Ids
    // outside -256 to 255 lose their upper bits here.
    packed = (packed.get() & 0x007FFFFFu) | ((static_cast<uint32_t>(golfer) & 0x1FFu) << 23);
}
void VkaTourSim_Entrant_MC_t::SetCut(bool cut) {
    packed = cut ? (packed.get() | (1u << 22)) : (packed.get() & ~(1u << 22));
}
// Rounds count from 0. The first two scores share the packed word with the id, the last two have
// bytes of their own, and another round number reads as 0.
uint8_t VkaTourSim_Entrant_MC_t::GetRoundScore(int32_t round) const {
    switch (round) {
    case 0: return static_cast<uint8_t>(packed.get() >> 8);
    case 1: return static_cast<uint8_t>(packed.get());
    case 2: return round3;
    case 3: return round4;
    default: return 0;
    }
}
// A score is one byte, so callers must keep a round at 255 strokes or fewer. A round number
// outside 0 to 3 is ignored.
void VkaTourSim_Entrant_MC_t::SetRoundScore(int32_t round, uint8_t strokes) {
    switch (round) {
    case 0: packed = (packed.get() & ~0xFF00u) | (static_cast<uint32_t>(strokes) << 8); break;
    case 1: packed = (packed.get() & ~0xFFu) | strokes; break;
    case 2: round3 = strokes; break;
    case 3: round4 = strokes; break;
    default: break;
    }
}

// ---- views of the season record --------------------------------------------------------------------------

VkaTourSim_CurrentTournament_t* VkaTour_CurrentTournament(SeasonInfo* season) {
    // The result points into the season's own storage and is not a copy, so writes through it
    // change the season record. Callers must expect null when there is no season or Own() fails.
    return season && season->Own() ? reinterpret_cast<VkaTourSim_CurrentTournament_t*>(season->GetCurrentTournament())
                                   : nullptr;
}
VKATourSeason_EventData* VkaTour_EventData(SeasonInfo* season, int32_t event) {
    if (!season || !season->Own() || event < 0 || event >= SeasonRecord::kNumEvents) return nullptr;
    return reinterpret_cast<VKATourSeason_EventData*>(season->GetEventData(event));
}
GM_Vka_StatCounts* VkaTour_StatCounts(SeasonInfo* season, int32_t golfer) {
    if (!season || !season->Own() || golfer < 0 || golfer >= kVkaNumGolferIds) return nullptr;
    return reinterpret_cast<GM_Vka_StatCounts*>(season->GetSimCounts(golfer));
}
VkaTourRankingInfo_t* VkaTour_RankingInfo(SeasonInfo* season) {
    return season && season->Own() ? reinterpret_cast<VkaTourRankingInfo_t*>(season->GetTourRankingInfo()) : nullptr;
}

namespace {

// Dereferences without a test, so a caller has to check gVKA_Simulation first.
VkaTourSim_Block_t& Sim() { return *gVKA_Simulation; }
GameModeDriverVKATour& Tour() { return vkaModeDriver; }

// All draws in this code come from the RANDOM_GAME stream. Adding, dropping or reordering a draw
// therefore changes what a given seed produces.
float Gauss() { return Misc_RandFuncg(RANDOM_GAME); }
uint32_t Rand() { return Misc_RandFunc(RANDOM_GAME); }
// A uniform number in [0, 1): the low 23 bits as a fraction.
float Uniform() { return static_cast<float>(Rand() & 0x7FFFFFu) / 8388608.0f; }

// Counters are 16 bits wide and wrap: 65535 plus 1 becomes 0.
void Inc(be16& field, uint32_t by = 1) { field = static_cast<uint16_t>(field.get() + by); }

// A hole that cannot be looked up has par 0. It adds nothing to the round par and falls into the
// default branch of the par switches.
int32_t RoundHolePar(int32_t i) {
    const IGameData& g = *GameMgr()->GetGameData();
    const CourseHoleInfo_t* h = GM_CourseInfo_GetHole(g.roundCourse[i], g.roundHole[i]);
    return h ? static_cast<int32_t>(h->par) : 0;
}
const CourseHoleInfo_t* RoundHoleInfo(int32_t i) {
    const IGameData& g = *GameMgr()->GetGameData();
    return GM_CourseInfo_GetHole(g.roundCourse[i], g.roundHole[i]);
}

// The current user owns a mid-round save that has not been put back yet.
bool Resuming() {
    UserManager* users = USERMgr();
    UserInfo* user = users ? users->GetCurrentUserInfo() : nullptr;
    const MIDROUND_SAVE_t* save = users ? users->GetMidRoundSave() : nullptr;
    return user && save && user->OwnsMidRoundSave() && !save->applied;
}

float Historic(int32_t golfer, int32_t kind) { return Tour().GetHistoricStatsData(golfer, kind); }

// Clamped to 0 to 3 because guests occupy entrant slots 1 to 3, directly after the user in slot 0.
int32_t NumGuests(SeasonInfo* season) {
    const int32_t n = season ? season->GetNumGuests() : 0;
    return n < 0 ? 0 : (n > 3 ? 3 : n);
}

}  // namespace

int32_t VkaTourSim_RoundPar() {
    const int32_t holes = gE3_use4HoleCard ? 4 : 18;
    int32_t par = 0;
    for (int32_t i = 0; i < holes; ++i) par += RoundHolePar(i);
    return par;
}

// ---- opening and closing ---------------------------------------------------------------------------------

void VKATourSimulation_OpenONCE() {
    // Calling this again keeps the existing block and resets just the fields below. Hole cards and
    // ranking tables are not cleared here; SimRound zeroes them at the start of a round.
    if (!gVKA_Simulation) {
        void* block = gGolfAllocator.Alloc(sizeof(VkaTourSim_Block_t), QV::TagValuePair(QV::kTagAlignment, 16));
        if (!block) {
            Diag_Printf("tour simulation: no memory for the simulation block (%u bytes)",
                        static_cast<unsigned>(sizeof(VkaTourSim_Block_t)));
            return;
        }
        gVKA_Simulation = static_cast<VkaTourSim_Block_t*>(block);
    }
    VkaTourSim_Block_t& s = Sim();
    s.mSortStat = -1;
    s.mSortPlayer = 0;
    s.mScoreSortPlayer = 0;
    s.mStatsDirty = 1;
    s.mRankingsDirty = 1;
    s.mUserQuit = 0;
}

void VKATourSimulation_CloseONCE() {
    // The pointer is nulled after the release so that later calls see a closed simulation and a
    // new open allocates again.
    if (gVKA_Simulation) gGolfAllocator.Free(gVKA_Simulation, 0);
    gVKA_Simulation = nullptr;
}


// ---- entrants ----------------------------------------------------------------------------------------------

int32_t GM_VkaTourSim_GetNumEntrants(PlayerNumber_t player) {
    // The stored count is clamped because callers use it as the loop limit over arrays of
    // kVkaMaxEntrants elements.
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(VkaTour_Season(player));
    if (!t) return 0;
    const int32_t n = t->entrantCount;
    return n < 0 ? 0 : (n > kVkaMaxEntrants ? kVkaMaxEntrants : n);
}

// Both the slot and the id must match: slot 0 holds kVkaGolferUser and slot k holds kVkaGolferUser
// + k, with k no greater than the number of guests. With one guest, slot 2 is therefore a
// simulated golfer whatever its id.
bool GM_VkaTourSim_IsEntrantUserOrGuest(PlayerNumber_t player, int32_t entrant) {
    SeasonInfo* season = VkaTour_Season(player);
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    if (!t || entrant < 0 || entrant > 3) return false;
    const int32_t g = t->entrants[entrant].GetGolferID();
    if (entrant == 0) return g == kVkaGolferUser;
    return g == kVkaGolferUser + entrant && entrant <= NumGuests(season);
}

int32_t GM_VkaTourSim_GetCurrentHoleFromEntrantID(PlayerNumber_t, int32_t entrant) {
    if (!gVKA_Simulation || entrant < 0 || entrant >= kVkaMaxEntrants) return 0;
    return Sim().mHoleCards[entrant].holesPlayed;
}

// Returns -1 for a bad slot or a missing season, while an empty slot returns the kVkaUnusedGolfer
// that SelectEntrants stored there.
int32_t GM_VkaTourSim_GetGolferIDFromEntrantID(PlayerNumber_t player, int32_t entrant) {
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(VkaTour_Season(player));
    if (!t || entrant < 0 || entrant >= kVkaMaxEntrants) return -1;
    return t->entrants[entrant].GetGolferID();
}

// ---- drawing the field -----------------------------------------------------------------------------------

void GM_VkaTourSim_SelectEntrants(VkaTourSim_Entrant_MC_t* entrants, int16_t* countOut, int16_t minField,
                                  int16_t maxField, int32_t poolSize, uint32_t withUser) {
    // Builds a candidate list with the user and guests in front and a shuffled pool of tour
    // golfers behind, then takes the field from its head. That order is what puts the user in slot
    // 0 and guests in the slots that IsEntrantUserOrGuest expects.
    if (!entrants || !countOut) return;
    if (poolSize < 0) poolSize = 0;
    if (poolSize > kVkaNumTourGolfers) poolSize = kVkaNumTourGolfers;
    // Has to hold the user, up to three guests and the whole pool, so raising kVkaNumTourGolfers
    // means checking that kVkaMaxEntrants still covers it plus four.
    int32_t candidates[kVkaMaxEntrants];
    int32_t n = 0;
    if (withUser) {
        candidates[n++] = kVkaGolferUser;
        const int32_t guests = NumGuests(VkaTour_Season(0));
        for (int32_t i = 0; i < guests; ++i) candidates[n++] = kVkaGolferUser + 1 + i;
    }
    int32_t* pool = candidates + n;
    for (int32_t g = 0; g < poolSize; ++g) pool[g] = g;
    n += poolSize;
    // Shuffles in place by swapping each position with a random one from the rest of the pool.
    // With 5 golfers and i = 3 the draw is modulo 2, so position 3 stays or trades with 4. The
    // swaps start at pool, so the user and guests in front never move.
    for (int32_t i = 0; i < poolSize; ++i) {
        const int32_t q = static_cast<int32_t>(Rand() % static_cast<uint32_t>(poolSize - i));
        if (q != 0) std::swap(pool[i], pool[i + q]);
    }
    int32_t size;
    // The range includes both ends: 140 to 156 gives 140 plus a draw modulo 17. An inverted range
    // skips the draw and uses minField, which also keeps the modulus above zero.
    if (maxField < minField) {
        size = minField;
    } else {
        size = minField + static_cast<int32_t>(Rand() % static_cast<uint32_t>(maxField - minField + 1));
    }
    // The field cannot be larger than the candidate list. Trimming takes from the tail, so pool
    // golfers drop out before the user and guests do.
    if (size > n) size = n;
    if (size < 0) size = 0;
    *countOut = static_cast<int16_t>(size);
    // Slots past the field size are marked unused so that no old id remains. Only the id bits
    // change, so the caller has to clear old cut flags and scores itself.
    for (int32_t j = 0; j < kVkaMaxEntrants; ++j) entrants[j].SetGolferID(j < size ? candidates[j] : kVkaUnusedGolfer);
}

namespace {

// Collects golfers with their world ranking value, sorts them with the highest value first and
// copies out the first count. Unless excludeUser is set, the user, written as 61, is guaranteed a
// place.
void EnterTopRanked(Golfer_t* out, int32_t count, uint8_t excludeUser, bool fantasy) {
    if (!out || count <= 0) return;
    // Gives each seat a valid default first, since fewer candidates than count leaves the tail of
    // out untouched by the copy below.
    for (int32_t i = 0; i < count; ++i) out[i] = fantasy ? 29 : 0;
    SeasonInfo* season = VkaTour_Season(0);
    struct Candidate {
        Golfer_t golfer;
        float value;
    } c[kVkaNumGolferIds + 2];
    int32_t n = 0;
    float last = 0.0f;
    auto has = [&](Golfer_t g) {
        for (int32_t i = 0; i < n; ++i)
            if (c[i].golfer == g) return true;
        return false;
    };
    if (!excludeUser) {
        last = VkaTourSim_WorldRankingValue(season, kVkaGolferUser);
        c[n++] = {61, last};
    }
    for (int32_t id = 0; id < kVkaNumGolferIds && n < kVkaNumGolferIds + 1; ++id) {
        const char* name = GM_VkaTourSim_GetNameFromGolferID(0, id);
        const Golfer_t g =
            fantasy ? GM_VkaTourSim_GetFantasyGolferEnumFromSimName(name) : GM_VkaTourSim_GetGolferEnumFromSimName(name);
        // 65 marks a name without a matching golfer, so that id is passed over and last keeps the
        // value of the previous candidate.
        if (g == 65) continue;
        last = VkaTourSim_WorldRankingValue(season, id);
        c[n++] = {g, last};
    }
    // Tops up a short licensed list with golfers not yet in it, from 2 upwards. They have no
    // ranking of their own here and take the value of the last candidate read.
    if (!fantasy)
        for (Golfer_t g = 2; n < count && g < kVkaNumGolferIds && n < kVkaNumGolferIds + 2; ++g)
            if (!has(g)) c[n++] = {g, last};
    for (int32_t l = 0; l < n; ++l)
        for (int32_t m = l + 1; m < n; ++m)
            if (c[l].value < c[m].value) std::swap(c[l], c[m]);
    const int32_t copied = n < count ? n : count;
    bool userIn = false;
    for (int32_t i = 0; i < copied; ++i) {
        out[i] = c[i].golfer;
        userIn = userIn || c[i].golfer == 61;
    }
    // A user who ranks too low takes the last seat from the golfer who had earned it; with count
    // 16 that is out[15].
    if (!excludeUser && !userIn) out[count - 1] = 61;
}

}  // namespace

void GM_VkaTourSim_EnterTopRankedLicensedGolfers(Golfer_t* out, int32_t count, uint8_t excludeUser) {
    EnterTopRanked(out, count, excludeUser, false);
}
void GM_VkaTourSim_EnterTopRankedFantasyGolfers(Golfer_t* out, int32_t count, uint8_t excludeUser) {
    EnterTopRanked(out, count, excludeUser, true);
}

// ---- target scores ---------------------------------------------------------------------------------------

namespace {
// Ties the average to its entrant slot, so the slot can still be found after sorting.
struct HistoricKey {
    int32_t entrant;
    float value;
};
}  // namespace

int HistoricalScoreRankCompareIncreasing(const void* a, const void* b) {
    const float x = static_cast<const HistoricKey*>(a)->value, y = static_cast<const HistoricKey*>(b)->value;
    return x < y ? -1 : (x > y ? 1 : 0);
}
// Compares instead of subtracting, because a difference of two large values of opposite sign could
// overflow.
int IntCompareIncreasing(const void* a, const void* b) {
    const int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Sorts entrants by scoring average, shuffles that order a little, draws as many scores, sorts
// them too and pairs the two lists. Better golfers thus tend to get lower targets without a fixed
// finishing order. On a resumed round it returns at once and the targets in the season record stay
// as they are.
void GM_VkaTourSim_DetermineTargetScores(PlayerNumber_t player, int32_t lowScore) {
    if (Resuming()) return;
    SeasonInfo* season = VkaTour_Season(player);
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
    if (!t || n == 0) return;
    const int32_t par = VkaTourSim_RoundPar();
    // lowScore is relative to par: par 72 with -8 makes 64 the lowest target.
    const int32_t low = par + lowScore;

    HistoricKey order[kVkaMaxEntrants];
    for (int32_t e = 0; e < n; ++e) {
        const int32_t g = t->entrants[e].GetGolferID();
        // The large key sorts the user behind the real averages, so the user takes no good
        // position from a simulated golfer.
        const bool user = e == 0 && g == kVkaGolferUser;
        order[e] = {e, user ? 10000.0f : Historic(g, kStat_ScoringAvg)};
    }
    std::stable_sort(order, order + n, [](const HistoricKey& a, const HistoricKey& b) {
        return HistoricalScoreRankCompareIncreasing(&a, &b) < 0;
    });
    // Moves golfers a few places: a draw of -1.0 at position 4 gives a distance of 3, so positions
    // 4 and 7 trade. The target position is capped at the last entrant, and a swap is dropped if
    // the user or a guest stands there.
    for (int32_t i = 0; i + 1 < n; ++i) {
        const int32_t d = F2I32(std::abs(3.0f * Gauss()));
        const int32_t w = std::min(i + (d < 0 ? 0 : d), n - 1);
        if (w == i || GM_VkaTourSim_IsEntrantUserOrGuest(player, order[w].entrant)) continue;
        std::swap(order[i], order[w]);
    }
    int32_t scores[kVkaMaxEntrants];
    for (int32_t i = 0; i < n; ++i) {
        // Targets lie in a band of seven values from low to low + 6. With low 64, a draw of 1.0
        // gives 70.5 and is held to 70.
        const int32_t s = F2I32(static_cast<float>(low) + 4.5f + 2.0f * Gauss());
        scores[i] = std::clamp(s, low, low + 6);
    }
    std::stable_sort(scores, scores + n, [](int32_t a, int32_t b) { return IntCompareIncreasing(&a, &b) < 0; });
    // No score is below low after the clamp, so this makes the best target exactly low even when
    // the draws all came out higher.
    if (scores[0] > low) scores[0] = low;
    const int32_t tournament = Tour().GetVkaTourTournament(season ? season->GetEventID() : 0);
    // The floor for the best target is the tournament's low round, counted from par; without a
    // valid tournament it is par itself.
    const int32_t record = par + (tournament >= 1 ? Tour().GetAnyRoundLowScore(tournament - 1) : 0);
    if (scores[0] < record) {
        // The whole field moves by the same amount, which keeps the gaps between entrants. If the
        // record is 63 and the best target 62, everyone goes up by 1.
        const int32_t shift = record - scores[0];
        for (int32_t i = 0; i < n; ++i) scores[i] += shift;
    }
    for (int32_t i = 0; i < n; ++i) t->entrants[order[i].entrant].targetScore = static_cast<int16_t>(scores[i]);
    // Overrides the paired value: the user and guests share the best target of the field, taken
    // after the shift above.
    if (GM_VkaTourSim_IsEntrantUserOrGuest(player, 0)) {
        const int32_t guests = NumGuests(season);
        for (int32_t e = 0; e <= guests && e < n; ++e) t->entrants[e].targetScore = static_cast<int16_t>(scores[0]);
    }
}

// ---- the holes of one entrant ----------------------------------------------------------------------------

namespace {
// The user and guests are simulated with the historic averages of golfer 0; other entrants use
// their own id.
int32_t SimGolfer(PlayerNumber_t player, int32_t entrant) {
    if (GM_VkaTourSim_IsEntrantUserOrGuest(player, entrant)) return 0;
    return GM_VkaTourSim_GetGolferIDFromEntrantID(player, entrant);
}
}  // namespace

// Scales the golfer's average for this par by target over expected round total, then adds noise.
// With ten par 4s, four par 3s and four par 5s played at averages of 4.0, 3.0 and 5.0, the
// expected total is 72; a target of 68 gives a ratio of 0.944, so a par 4 starts from 3.78 before
// noise.
void GM_VkaTourSim_SimEntrantScoresOnHole(PlayerNumber_t player, int32_t, int32_t entrant, int32_t hole) {
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(VkaTour_Season(player));
    if (!t || !gVKA_Simulation || entrant < 0 || entrant >= kVkaMaxEntrants || hole < 0 || hole >= 18) return;
    const int32_t g = SimGolfer(player, entrant);
    int32_t c3 = 0, c4 = 0, c5 = 0;
    for (int32_t i = 0; i < 18; ++i) {
        const int32_t p = RoundHolePar(i);
        c3 += p == 3;
        c4 += p == 4;
        c5 += p == 5;
    }
    const float a3 = Historic(g, kStat_Par3ScoringAvg), a4 = Historic(g, kStat_Par4ScoringAvg),
                a5 = Historic(g, kStat_Par5ScoringAvg);
    const float expected = a4 * static_cast<float>(c4) + a3 * static_cast<float>(c3) + a5 * static_cast<float>(c5);
    // Zero averages would mean a division by zero, so the ratio becomes 0 and only the noise is
    // left.
    const float ratio = expected != 0.0f ? static_cast<float>(t->entrants[entrant].targetScore.get()) / expected : 0.0f;
    float x = 0.0f;
    switch (RoundHolePar(hole)) {
    case 3: x = a3 * ratio + 0.5f * Gauss(); break;
    case 4: x = a4 * ratio + 0.6f * Gauss(); break;
    case 5: x = a5 * ratio + 0.7f * Gauss(); break;
    default: break;
    }
    // Adds a half to round to the nearest stroke and keeps the hole between 1 and 10. A hole whose
    // par is not 3, 4 or 5 ends up as 1.
    Sim().mHoleCards[entrant].holeScore[hole] = std::clamp(F2I32(x + 0.5f), 1, 10);
}

// Noise and rounding on single holes make the card miss its target, so strokes are taken off or
// added at random holes until the sum equals a goal near it. It needs all 18 holes to be filled
// in.
void GM_VkaTourSim_SimAdjustEntrantScores(PlayerNumber_t player, int32_t entrant, int32_t) {
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(VkaTour_Season(player));
    if (!t || !gVKA_Simulation || entrant < 0 || entrant >= kVkaMaxEntrants) return;
    Sim().mStatsDirty = 1;
    Sim().mRankingsDirty = 1;
    int32_t* h = Sim().mHoleCards[entrant].holeScore;
    const float target = static_cast<float>(t->entrants[entrant].targetScore.get());
    // The goal varies around the target, but the draw can shift it by no more than three strokes
    // either way.
    int32_t goal = F2I32(std::clamp(target + Gauss(), target - 3.0f, target + 3.0f) + 0.5f);
    // Every hole keeps at least one stroke: a goal below 18 could never be reached by lowering.
    if (goal < 18) goal = 18;
    auto sum = [h] {
        int32_t s = 0;
        for (int32_t i = 0; i < 18; ++i) s += static_cast<int16_t>(h[i]);
        return s;
    };
    auto lowerable = [h] {
        for (int32_t i = 0; i < 18; ++i)
            if (h[i] >= 2) return true;
        return false;
    };
    // The inner loop leaves only after lowering a hole, so lowerable() must hold before entering
    // it or a card of all ones would spin forever.
    while (sum() > goal && lowerable()) {
        for (int32_t i = static_cast<int32_t>(Rand() % 18);; i = (i + 1) % 18) {
            if (h[i] <= 1) continue;
            // Going from 2 to 1 succeeds once in 2000 visits on average, which keeps holes in one
            // rare. The search moves on to the next hole otherwise, and holes above 2 are lowered
            // at once.
            if (h[i] == 2) {
                if (Uniform() < 0.0005f) {
                    h[i] = 1;
                    break;
                }
                continue;
            }
            --h[i];
            break;
        }
    }
    // Holes below 6 are raised first. Those from 6 to 10 get a one in a hundred chance per visit,
    // and after 19 fruitless visits, a full lap and one more, the next hole is raised regardless,
    // so the loop ends.
    while (sum() < goal) {
        int32_t unchanged = 0;
        for (int32_t i = static_cast<int32_t>(Rand() % 18);; i = (i + 1) % 18) {
            if (unchanged >= 19) {
                ++h[i];
                break;
            }
            if (h[i] < 6) {
                ++h[i];
                break;
            }
            if (h[i] <= 10 && Uniform() < 0.01f) {
                ++h[i];
                break;
            }
            ++unchanged;
        }
    }
}

// Turns one finished hole into counts for the golfer's season. It reads the score from the card,
// and the previous hole too, so it must run after SimAdjustEntrantScores and before SimRound
// clears the cards. Calling it twice for a hole counts the hole twice.
void GM_VkaTourSim_SimEntrantStatsOnHole(PlayerNumber_t player, int32_t round, int32_t entrant, int32_t hole) {
    SeasonInfo* season = VkaTour_Season(player);
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    if (!t || !gVKA_Simulation || entrant < 0 || entrant >= kVkaMaxEntrants || hole < 0 || hole >= 18) return;
    GM_Vka_StatCounts* c = VkaTour_StatCounts(season, t->entrants[entrant].GetGolferID());
    if (!c) return;
    Sim().mStatsDirty = 1;
    Sim().mRankingsDirty = 1;
    const int32_t g = SimGolfer(player, entrant);
    const int32_t* card = Sim().mHoleCards[entrant].holeScore;
    const int32_t s = static_cast<int16_t>(card[hole]);
    const int32_t p = RoundHolePar(hole);

    Inc(c->holesPlayed);
    // Rounds and events are counted along with the first hole, so the caller has to include hole 0
    // exactly once per round.
    if (hole == 0) {
        Inc(c->rounds);
        if (round == 0) Inc(c->events);
    }
    Inc(c->strokes, static_cast<uint32_t>(s));
    // Two or more under par is an eagle unless it took a single stroke: a 1 on a par 3 counts as a
    // hole in one and not as an eagle as well.
    if (s < p - 1) {
        if (s == 1) Inc(c->holesInOne);
        else Inc(c->eagles);
    } else if (s == p - 1) {
        Inc(c->birdies);
    } else if (s > p) {
        Inc(c->holesOverPar);
    }
    // Counts a score under par straight after a hole over par. The first hole has no predecessor
    // on the card.
    if (hole > 0 && s < p && static_cast<int16_t>(card[hole - 1]) > RoundHolePar(hole - 1)) Inc(c->bounceBacks);
    switch (p) {
    case 3: Inc(c->par3Holes); Inc(c->par3Strokes, static_cast<uint32_t>(s)); if (s < p) Inc(c->par3Birdies); break;
    case 4: Inc(c->par4Holes); Inc(c->par4Strokes, static_cast<uint32_t>(s)); if (s < p) Inc(c->par4Birdies); break;
    case 5: Inc(c->par5Holes); Inc(c->par5Strokes, static_cast<uint32_t>(s)); if (s < p) Inc(c->par5Birdies); break;
    default: break;
    }
    // Historic rates are percentages, so 65 succeeds when a uniform draw times 100 falls below 65.
    // The result is kept because scrambles and putts on greens in regulation below depend on the
    // same outcome.
    const bool gir = Historic(g, kStat_GIR) > 100.0f * Uniform();
    if (gir) Inc(c->greensInRegulation);
    if (s < p && gir) Inc(c->birdieConversions);
    if (s <= p && !gir) Inc(c->scrambles);

    const CourseHoleInfo_t* info = RoundHoleInfo(hole);
    const float length = info ? static_cast<float>(GM_GetHoleIndexTeeDistance(hole, 0)) : 0.0f;
    // The drive varies around the golfer's average but cannot pass the tee distance or go below 0;
    // without hole data the length is 0 and so is the drive. Above 520 up to 50 is taken off, so
    // 540 ends between 490 and 540.
    float d = 30.0f * Gauss() + Historic(g, kStat_DrivingDistance);
    if (d > length) d = length;
    if (d < 0.0f) d = 0.0f;
    if (d > 520.0f) d -= 50.0f * Uniform();
    const int32_t drive = F2I32(d);
    if (drive > c->longestDrive.get()) c->longestDrive = static_cast<uint16_t>(drive);
    if (info && info->fairwayHole) {
        Inc(c->drivesMeasured);
        c->driveDistanceTotal = c->driveDistanceTotal.get() + static_cast<uint32_t>(drive);
    }

    // An average of 29 putts per round gives 29 / 18 + 0.5 = 2.11, hence 2 putts before noise.
    int32_t putts = F2I32(0.5f + Historic(g, kStat_PuttsPerRound) / 18.0f + 0.3f * Gauss());
    if (putts <= 0) putts = Uniform() < 0.05f ? 0 : 1;
    // At least one stroke of the hole must be something other than a putt, so a score of 1 leaves
    // 0 putts.
    if (putts > s - 1) putts = s - 1;
    if (putts < 0) putts = 0;
    Inc(c->putts, static_cast<uint32_t>(putts));
    if (gir) Inc(c->puttsOnGIR, static_cast<uint32_t>(putts));

    if (p >= 4) {
        Inc(c->fairwaysAttempted);
        if (Historic(g, kStat_DrivingAccuracy) > 100.0f * Uniform()) Inc(c->fairwaysHit);
    }
    // Bunker play is only assumed on holes at par or worse, and then one time in ten. The uniform
    // draw is skipped on better holes, so scores also influence how many random numbers are used.
    if (s >= p && Uniform() < 0.1f) {
        Inc(c->sandAttempts);
        if (Historic(g, kStat_SandSave) > 100.0f * Uniform()) Inc(c->sandSaves);
    }
}

// ---- the round -------------------------------------------------------------------------------------------

namespace {
bool AnySimulatedNotCut(PlayerNumber_t player) {
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(VkaTour_Season(player));
    const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
    for (int32_t e = 0; t && e < n; ++e)
        if (!t->entrants[e].IsCut() && !GM_VkaTourSim_IsEntrantUserOrGuest(player, e)) return true;
    return false;
}
}  // namespace

// Picks a likely leader from the best 20 simulated entrants still in: 70 percent from the first
// five, 20 percent from the next five and 10 percent from the last ten. Returns the entrant slot,
// or -1 if nobody qualifies.
int32_t GM_VkaTourSim_PickAIForFirstPlace() {
    if (!gVKA_Simulation) return -1;
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(VkaTour_Season(0));
    if (!t) return -1;
    // The rows of mScoreRow are read in ranking order below, so they have to be current.
    CalcScoreRankingsIfDirty(0);
    int32_t list[20];
    int32_t n = 0;
    for (int32_t row = 0; row < kVkaMaxEntrants && n < 20; ++row) {
        const int32_t e = Sim().mScoreRow[row];
        if (e < 0 || e >= kVkaMaxEntrants) break;
        if (t->entrants[e].IsCut() || GM_VkaTourSim_IsEntrantUserOrGuest(0, e)) continue;
        list[n++] = e;
    }
    if (n == 0) return -1;
    const uint32_t r = Rand() % 10;
    int32_t row;
    if (r < 7) row = static_cast<int32_t>(Rand() % 5);
    else if (r < 9) row = 5 + static_cast<int32_t>(Rand() % 5);
    else row = 10 + static_cast<int32_t>(Rand() % 10);
    // A short list falls back to its last member: row 12 with 8 candidates gives list[7].
    return list[row < n ? row : n - 1];
}

int32_t GM_VkaTourSim_ComputeAILowScoreForRound(PlayerNumber_t player, int32_t, int32_t round,
                                                int32_t defaultLowScore, uint8_t useDefault, uint32_t flags) {
    // Sets a floor relative to par for each entrant, which SimRound later applies to the targets.
    // The early returns leave mLowScoreFloor unchanged and hand back the caller's default.
    if (round == 0 || useDefault || !gVKA_Simulation) return defaultLowScore;
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(VkaTour_Season(player));
    // The leader pick needs a simulated entrant that made the cut; without one the floors stay.
    if (!t || !AnySimulatedNotCut(player)) return defaultLowScore;
    const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
    int32_t rel[kVkaMaxEntrants] = {};  // an empty field reads 0 for the user's score
    for (int32_t e = 0; e < n; ++e) rel[e] = GM_VkaTourSim_GetRelativeScoreFromEntrantID(player, e, 0);
    int32_t best = kNoLowScoreFloor;
    // Starts at 1 to leave the user out of the search for the best score. kNoLowScoreFloor serves
    // as the start value and, if nothing beats it, as the sign that nobody was found.
    for (int32_t e = 1; e < n; ++e)
        if (!t->entrants[e].IsCut() && rel[e] < best) best = rel[e];
    if (best == kNoLowScoreFloor) best = 0;
    // Adds the user's average per round, so the bar follows how well the user plays. The division
    // drops the fraction: -9 after two rounds adds -4, and a best of -10 becomes -14.
    best += rel[0] / round;
    int32_t leaderRel = 0;
    if (flags & kSimRound_SimUserAndGuests) {
        CalcScoreRankingsIfDirty(player);
        const int32_t leader = Sim().mScoreRow[0];
        leaderRel = leader >= 0 && leader < n ? GM_VkaTourSim_GetRelativeScoreFromEntrantID(player, leader, 0) : 0;
    }
    // The floor is what an entrant may still gain: with best at -14, one standing at -8 gets -6.
    // The user, guests and cut entrants get no floor unless the user and guests are simulated too;
    // then they are measured from the leader's score.
    for (int32_t e = 0; e < n; ++e) {
        if (!t->entrants[e].IsCut() && !GM_VkaTourSim_IsEntrantUserOrGuest(player, e))
            Sim().mLowScoreFloor[e] = best - rel[e];
        else
            Sim().mLowScoreFloor[e] = (flags & kSimRound_SimUserAndGuests) ? best - leaderRel : kNoLowScoreFloor;
    }
    const int32_t k = GM_VkaTourSim_PickAIForFirstPlace();
    if (k < 0) return defaultLowScore;
    // Moves the chosen entrant's floor by -3 to +3 strokes, so the expected leader does not land
    // on the same bar each time.
    Sim().mLowScoreFloor[k] += static_cast<int32_t>(Rand() % 7) - 3;
    return Sim().mLowScoreFloor[k];
}

void GM_VkaTourSim_SimRound(PlayerNumber_t player, VKATourSeason_EventData* eventData, int32_t round,
                            int16_t minField, int16_t maxField, int32_t cutRank, int32_t lowScore, uint32_t flags,
                            uint8_t fromSimulatedEvent) {
    // Plays one round for the field. With kSimRound_TeeOffPrep the finished cards stay in the
    // block for a round the user is about to play; without it the round is closed at once, with
    // statistics, totals and, after the second round, the cut.
    SeasonInfo* season = VkaTour_Season(player);
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    if (!t || !gVKA_Simulation || !eventData) {
        Diag_Printf("tour simulation: round %d of player %d has no season, field or event record", round, player);
        return;
    }
    VkaTourSim_Block_t& sim = Sim();
    const bool resuming = Resuming();
    std::memset(sim.mScoreRow, 0, sizeof sim.mScoreRow);
    std::memset(sim.mEntrantRank, 0, sizeof sim.mEntrantRank);
    sim.mRankingsDirty = 1;
    std::memset(sim.mHoleCards, 0, sizeof sim.mHoleCards);

    // Only the first round draws a new field. Later rounds need the entrants, cut flags and scores
    // already in the record, and a resumed first round keeps its field as well.
    if (round == 0 && !resuming) {
        eventData->parTotal = 0;
        eventData->entryBracket = static_cast<int16_t>(Tour().GetCurrentBracket(player));
        // Clears the cut flags and scores of the previous tournament, which SelectEntrants would
        // leave in place. The winner is then set to -1 because 0 is a valid slot.
        std::memset(static_cast<void*>(t), 0, sizeof *t);
        t->winningEntrant = -1;
        for (int32_t g = 175; g < kVkaNumGolferIds; ++g) season->ClearSimCounts(g);
        const VkaTournament_t* tour = Tour().GetTournament(season->GetEventID());
        // The top bit of bracketBits marks a bracket that has been drawn. It is set together with
        // the random bits below, so an existing draw is not replaced.
        if (tour && tour->mode == 1 && !(eventData->bracketBits.get() & 0x8000u)) {
            static constexpr int32_t kRankToTier[16] = {0, 8, 12, 4, 6, 14, 10, 2, 3, 11, 15, 7, 5, 13, 9, 1};
            Golfer_t seeds[16];
            if (season->GetCurrentVKALevel() == 0)
                GM_VkaTourSim_EnterTopRankedFantasyGolfers(seeds, 16, fromSimulatedEvent);
            else
                GM_VkaTourSim_EnterTopRankedLicensedGolfers(seeds, 16, fromSimulatedEvent);
            // Bracket position k takes the golfer ranked kRankToTier[k], counting from 0, so
            // position 1 gets seeds[8]. The table must contain each number from 0 to 15 once, or a
            // seed would appear twice and another be lost.
            for (int32_t k = 0; k < 16; ++k) eventData->bracketGolfers[k] = static_cast<int8_t>(seeds[kRankToTier[k]]);
            eventData->bracketBits = static_cast<uint16_t>((Rand() & 0xFFFFu) | 0x8000u);
            std::memset(eventData->champName, 0, sizeof eventData->champName);
        }
        int16_t count = 0;
        GM_VkaTourSim_SelectEntrants(t->entrants, &count, minField, maxField, kVkaNumTourGolfers,
                                     flags & kSimRound_FieldWithUser);
        t->entrantCount = count;
    }
    GM_VkaTourSim_DetermineTargetScores(player, lowScore);
    const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
    const int32_t par = VkaTourSim_RoundPar();
    // Raises targets that fall below an entrant's floor: par 72 with a floor of -6 allows nothing
    // under 66. The first round is skipped because floors come from scores of earlier rounds.
    if (round != 0 && !fromSimulatedEvent)
        for (int32_t e = 0; e < n; ++e) {
            const int32_t floor = sim.mLowScoreFloor[e];
            if (floor == kNoLowScoreFloor) continue;
            if (t->entrants[e].targetScore.get() < par + floor)
                t->entrants[e].targetScore = static_cast<int16_t>(par + floor);
        }
    eventData->parTotal = static_cast<int16_t>(eventData->parTotal.get() + par);

    // Field and targets are drawn before this point and skipped on resume, so they do not disturb
    // the replay. Restarting the random module from the saved seed makes the loops below produce
    // the same hole scores again, provided the order of their draws stays the same.
    uint32_t seed;
    const MIDROUND_SAVE_t* save = USERMgr() ? USERMgr()->GetMidRoundSave() : nullptr;
    if (resuming && save) seed = save->seed;
    else seed = Rand();
    gVka_RandomSeedAtRoundInit = seed;
    Misc_CloseModule();
    Misc_InitModule(static_cast<int32_t>(seed));

    // Entrants left out here, meaning those cut and normally the user and guests, keep the zeroed
    // card from the start of the round.
    for (int32_t e = 0; e < n; ++e) {
        if (t->entrants[e].IsCut()) continue;
        if (!(flags & kSimRound_SimUserAndGuests) && GM_VkaTourSim_IsEntrantUserOrGuest(player, e)) continue;
        for (int32_t h = 0; h < 18; ++h) GM_VkaTourSim_SimEntrantScoresOnHole(player, round, e, h);
        GM_VkaTourSim_SimAdjustEntrantScores(player, e, round);
    }
    if (!(flags & kSimRound_TeeOffPrep)) {
        // Statistics and totals go to the season's own round number, while the cut checks use the
        // round argument, so callers should keep the two in step.
        const int32_t current = season->GetRound();
        for (int32_t e = 0; e < n; ++e) {
            if (GM_VkaTourSim_IsEntrantUserOrGuest(player, e)) continue;
            if (round >= 2 && t->entrants[e].IsCut()) continue;
            for (int32_t h = 0; h < 18; ++h) GM_VkaTourSim_SimEntrantStatsOnHole(player, current, e, h);
        }
        // Runs after the statistics and before the cards are wiped, since the total comes from the
        // card. An entrant whose card was not simulated gets 0 for the round.
        for (int32_t e = 0; e < n; ++e) {
            VkaTourSim_HoleCard_t& card = sim.mHoleCards[e];
            card.holesPlayed = 18;
            int32_t sum = 0;
            for (int32_t h = 0; h < 18; ++h) sum += static_cast<int16_t>(card.holeScore[h]);
            t->entrants[e].SetRoundScore(current, static_cast<uint8_t>(sum));
        }
        sim.mRankingsDirty = 1;
        for (VkaTourSim_HoleCard_t& card : sim.mHoleCards) {
            card.holesPlayed = 0;
            std::memset(card.holeScore, 0, sizeof card.holeScore);
        }
    }
    // Rounds count from 0, so the cut follows the second round. It ranks by stored totals and must
    // come after they are written.
    if (round == 1 && !(flags & kSimRound_TeeOffPrep)) GM_VkaTourSim_CutBadGolfers(player, cutRank);
    // Simulated golfers start spread over the course with 0 to 17 holes played, while the user and
    // guests start at 0. A resumed round draws no new positions.
    if (flags & kSimRound_TeeOffPrep)
        for (int32_t e = 0; e < n; ++e) {
            if (GM_VkaTourSim_IsEntrantUserOrGuest(player, e)) sim.mHoleCards[e].holesPlayed = 0;
            else if (!resuming) sim.mHoleCards[e].holesPlayed = static_cast<int32_t>(Rand() % 18);
        }
    // Runs last because the clears and loops above would overwrite card data written any earlier.
    if (resuming) GM_VkaTourSim_UpdateFromMidRoundSave(save);
}

// Moves simulated golfers on by 0 to 2 holes but keeps them at least one hole ahead of the user,
// up to 18. With the user at 5, a golfer at 5 who draws 0 still goes to 6.
void GM_VkaTourSim_AdvanceField(PlayerNumber_t player) {
    if (!gVKA_Simulation || Resuming()) return;
    const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
    const int32_t user = Sim().mHoleCards[0].holesPlayed;
    for (int32_t e = NumGuests(VkaTour_Season(player)) + 1; e < n; ++e) {
        int32_t& hp = Sim().mHoleCards[e].holesPlayed;
        hp += static_cast<int32_t>(Rand() % 3);
        if (hp < user + 1) hp = user + 1;
        if (hp > 18) hp = 18;
    }
    Sim().mRankingsDirty = 1;
}

// Finds the first ranking row whose rank is past cutRank and cuts from there to the end. The test
// uses rank and not row, so golfers who share a rank fall on the same side of the line.
void GM_VkaTourSim_CutBadGolfers(PlayerNumber_t player, int32_t cutRank) {
    SeasonInfo* season = VkaTour_Season(player);
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
    if (!t || !gVKA_Simulation || n == 0) return;
    CalcScoreRankingsIfDirty(player);
    int32_t cutRow = n - 1;
    for (int32_t row = 0; row < n; ++row) {
        const int32_t e = Sim().mScoreRow[row];
        if (e >= 0 && e < kVkaMaxEntrants && Sim().mEntrantRank[e] > cutRank) {
            cutRow = row;
            break;
        }
    }
    bool userCut = false;
    for (int32_t row = 0; row < n; ++row) {
        const int32_t e = Sim().mScoreRow[row];
        if (e < 0 || e >= kVkaMaxEntrants) continue;
        GM_Vka_StatCounts* c = VkaTour_StatCounts(season, t->entrants[e].GetGolferID());
        if (row < cutRow) {
            // The counter grows with each cut the golfer survives and goes back to 0 on a miss.
            if (c) Inc(c->consecutiveCuts);
            continue;
        }
        t->entrants[e].SetCut(true);
        if (c) c->consecutiveCuts = 0;
        if (e == 0 && GM_VkaTourSim_IsEntrantUserOrGuest(player, 0)) userCut = true;
    }
    // Guests leave the tournament with the user, even if their own rank was good enough.
    if (userCut)
        for (int32_t e = 1; e <= NumGuests(season) && e < n; ++e) t->entrants[e].SetCut(true);
    // The cut flags were changed after the rankings were computed, so the next reader has to
    // rebuild them.
    Sim().mRankingsDirty = 1;
}
