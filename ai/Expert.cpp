/*
 * Answers the questions a golf shot raises before it is struck: which clubs are allowed, how far a
 * golfer hits each one, which club, putter class, shot type and strength fit a distance, and where
 * the target lies. Nearly all of it reads and writes one CoreShotInfo_t, and the overloads that
 * take a player number just fetch that player's shot first. Distances start from the physics shot
 * tables, are bent by the golfer's power stat, and feed the club and strength choices.
 * ClubAvailable is the gate those club searches pass through. The tuning numbers for stroke curve
 * and perfect-shot odds live in gExpertMgr, which EXPERT_Init resets.
 */
#include "ai/Expert.h"

#include <cmath>

#include "ai/AICore.h"
#include "ai/GameAnalysis.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Misc.h"
#include "core/UVecFltGC.h"
#include "course/TerrainGameData.h"
#include "createplayer/FECrAPLoader.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"
#include "shot/MaterialTypes.h"
#include "shot/Physics.h"

namespace {
// The values are positional, so they must stay in the field order of ExpertMgr_t; the {} entry is
// value-initialized.
constexpr ExpertMgr_t kExpertDefaults = {-10,  2.0f,  0.08f, 10,    2.0f,  0.9f,  {},
                                         1.5f, 0.02f, 0.02f, 0.02f, 0.04f, 0.03f, 0.03f};
}  // namespace

// Holds the filled values from the start, so the swing and the physics read them before any game starts.
ExpertMgr_t gExpertMgr = kExpertDefaults;

// Indexed by shot type, then club. EXPERT_ClubAvailable adds lie, bag and game mode rules on top,
// so a 1 here is necessary in the ordinary modes but not sufficient.
const uint8_t ClubAvailable[kShotTypeCount][kNumClubs] = {
    // putt: the wedges 18-24 and the putter
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1},
    // full: every club but the putter
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    // chip: 18, 21 and 23
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0},
    // pitch: 18-24
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0},
    // punch: every club but the putter
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    // flop: 18-24
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0},
};

// Yards added per unit of t when t is zero or positive. Club 15 at t = 0.5 gains 4 * 0.5 = 2
// yards, while club 0 loses 1.
const float gBISTargetBackClubDistances[kNumClubs] = {-2, -2, -2, -2, -2, -2, 0, 0, 0, 2, 2, 2, 3,
                                                      3,  3,  4,  4,  4,  5,  5, 5, 5, 5, 5, 5, 0};
// Yards added per unit of |t| when t is negative. The entries are negative already, so club 0 at t
// = -0.5 loses 5 yards.
const float gBISTargetFwdClubDistances[kNumClubs] = {-10, -10, -10, -10, -10, -10, -8, -8, -8, -7, -7, -7, -7,
                                                     -7,  -6,  -6,  -6,  -6,  -5,  -5, -5, -5, -5, -5, -5, 0};
// Low end of the power ramp in yards for a full shot. EXPERT_PlrClubDistance scales it by the
// type's table distance over the full shot's.
const float MinClubDistances[kNumClubs] = {250, 249, 248, 247, 246, 245, 225, 210, 200, 192, 187, 179, 171,
                                           164, 158, 148, 138, 128, 118, 98,  93,  88,  84,  79,  75,  10};
// In tens of yards: 2.5 puts the top of the power ramp 25 yards above the table distance.
const float overdriveDistance[kNumClubs] = {2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 2.0f, 1.5f, 1.5f,
                                            1.5f, 1.5f, 1.5f, 1.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                            1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
// Punch distances in yards that replace the table's scale: a golfer whose ramp lands exactly on
// the table's punch distance gets this value instead.
const float gTargetPunchClubDistances[kNumClubs] = {268, 270, 272, 272, 271, 270, 256, 241, 227,
                                                    206, 190, 172, 156, 139, 123, 108, 95,  85,
                                                    82,  80,  75,  70,  65,  60,  55,  -1};
// Entries 0 to 10 are the ramp at power 0, 10, up to 100, as fractions of the way from lo to mid.
// Entry 11 is no ramp point: it places mid itself 78% of the way from lo to hi.
const float DriverRampingPercentages[12] = {-0.1f,      -0.03773585f, 0.0245283f, 0.1075472f,
                                            0.190566f,  0.2943396f,   0.3981132f, 0.5226415f,
                                            0.6471698f, 0.7924528f,   1.0f,       0.78f};

// clang-format off
const float expertmode_lieread_ranges[8][12][2] = {
    {{.99f, .01f}, {.99f, .01f}, {.99f, .01f}, {.99f, .01f}, {.99f, .01f}, {.99f, .01f}, {.99f, .01f}, {.99f, .01f},
     {.99f, .01f}, {.99f, .01f}, {.99f, .01f}, {.99f, .01f}},
    {{.875f, .075f}, {.95f, .05f}, {.975f, .025f}, {.975f, .025f}, {.975f, .025f}, {.975f, .025f}, {.975f, .025f},
     {.975f, .025f}, {.99f, .01f}, {.99f, .01f}, {.99f, .01f}, {.99f, .01f}},
    {{.75f, .1f}, {.825f, .075f}, {.875f, .075f}, {.875f, .075f}, {.875f, .075f}, {.9f, .05f}, {.9f, .05f},
     {.9f, .05f}, {.925f, .025f}, {.925f, .025f}, {.925f, .025f}, {.925f, .025f}},
    {{.6f, .15f}, {.7f, .1f}, {.75f, .1f}, {.75f, .1f}, {.75f, .1f}, {.75f, .1f}, {.775f, .075f}, {.775f, .075f},
     {.775f, .075f}, {.85f, .05f}, {.85f, .05f}, {.85f, .05f}},
    {{.4f, .15f}, {.45f, .15f}, {.6f, .1f}, {.6f, .1f}, {.6f, .1f}, {.65f, .1f}, {.65f, .1f}, {.65f, .1f},
     {.7f, .1f}, {.7f, .1f}, {.7f, .1f}, {.7f, .1f}},
    {{.575f, .175f}, {.7f, .1f}, {.75f, .1f}, {.75f, .1f}, {.75f, .1f}, {.8f, .1f}, {.8f, .1f}, {.8f, .1f},
     {.875f, .075f}, {.875f, .075f}, {.875f, .075f}, {.875f, .075f}},
    {{.475f, .175f}, {.6f, .1f}, {.65f, .1f}, {.65f, .1f}, {.65f, .1f}, {.7f, .1f}, {.7f, .1f}, {.7f, .1f},
     {.75f, .1f}, {.75f, .1f}, {.75f, .1f}, {.75f, .1f}},
    {{.375f, .175f}, {.45f, .15f}, {.475f, .125f}, {.475f, .125f}, {.475f, .125f}, {.575f, .125f}, {.575f, .125f},
     {.575f, .125f}, {.65f, .1f}, {.65f, .1f}, {.65f, .1f}, {.65f, .1f}},
};
// clang-format on

int32_t EXPERT_GetExpertLieRangeLieID(int32_t lie) {
    // Gives the first index of expertmode_lieread_ranges. The result 8 is one past the last row
    // and means the table has no entry, which is also the case for lie 2; callers must test it
    // before indexing.
    switch (lie) {
        case 0:
            return 0;
        case 1:
            return 1;
        case 3:
            return 2;
        case 4:
            return 3;
        case 5:
            return 4;
        case 6:
            return 5;
        case 7:
            return 6;
        case 8:
            return 7;
        default:
            return 8;
    }
}

// Gives the second index of expertmode_lieread_ranges. Clubs 9 to 17 have a column each (club 9
// gives 2, club 17 gives 10), while 18 to 24 share column 11. The result 12, which the putter
// gets, is outside the table.
int32_t EXPERT_GetExpertLieRangeClubID(int32_t club) {
    if (club >= 0 && club <= 5) return 0;
    if (club >= 6 && club <= 8) return 1;
    if (club >= 9 && club <= 17) return club - 7;
    if (club >= 18 && club <= 24) return 11;
    return 12;
}

namespace {

// These match the row order of ClubAvailable and are also passed to the physics table lookup, so
// they cannot be renumbered here alone.
constexpr ShotType_t kPutt = 0, kFull = 1, kChip = 2, kPitch = 3, kPunch = 4;

bool ValidClub(Club_t c) {
    return c >= 0 && c < kNumClubs;
}
bool ValidType(ShotType_t t) {
    return t >= 0 && t < kShotTypeCount;
}
bool InSand(int32_t lie) {
    return lie >= 6 && lie <= 8;
}

// Without a game manager the mode reads as 0, which triggers none of the special mode rules below.
int32_t ModeId() {
    return GameMgr() ? GameMgr()->DEPRECATED_GetGameModeID() : 0;
}
GameModeBase* Mode() {
    return GameMgr() ? GameMgr()->GetGameMode() : nullptr;
}

// Finds the owner by comparing addresses, so a copy of a player's shot is not recognised. The
// result 4 means no player owns it.
PlayerNumber_t PlayerOf(const CoreShotInfo_t* shot) {
    for (PlayerNumber_t p = 0; p < 4; ++p)
        if (GetGamePlayerCoreShotInfo(p) == shot) return p;
    return 4;
}

// Converts t into yards for one club. An invalid club gets no correction, which also keeps the
// index inside the two tables.
float TrajectoryCorrection(Club_t club, float t) {
    if (!ValidClub(club)) return 0.0f;
    return t >= 0.0f ? std::fabs(t) * gBISTargetBackClubDistances[club]
                     : std::fabs(t) * gBISTargetFwdClubDistances[club];
}

// Entry 9 of the club's total-distance table for the type plus the trajectory correction; 1 without a table.
float TableDistance(ShotType_t type, Club_t club, float t, bool corrected) {
    // Entry n of a row belongs to (n + 1) tenths of strength, so entry 9 is the full-strength
    // distance. The fallback of 1 rather than 0 matters because results of this function are used
    // as divisors.
    const float* row = nullptr;
    if (!Physics_GetShotTableAndSurfaceID(type, club, 0, &row, nullptr) || !row) return 1.0f;
    return row[9] + (corrected ? TrajectoryCorrection(club, t) : 0.0f);
}

// Keeps every index into gPutterDistance in range by using the nearest valid class and reporting
// the bad one.
Putter_t ClampPutter(int32_t putter) {
    if (putter >= 0 && putter < kNumPutters) return putter;
    Diag_Printf("shot expertise: putter class %d is outside 0-9; class %d is used", putter,
                putter < 0 ? 0 : 9);
    return putter < 0 ? 0 : 9;
}

// Tries the full availability rules first, then any club in the bag whatever the type or lie, and
// finally the putter, so callers always get a valid club number.
Club_t FirstAvailable(CoreShotInfo_t* shot, ShotType_t type, AIBrain* brain) {
    for (Club_t c = 0; c < kNumClubs; ++c)
        if (EXPERT_ClubAvailable(shot, c, type, brain)) return c;
    for (Club_t c = 0; c < kNumClubs; ++c)
        if (shot->clubBag & (1u << c)) return c;
    return kExpertPutter;
}

// Height is ignored: only x and z count.
float HorizontalDistance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// Returns null when no terrain is loaded. A missing game, a hole index outside the round or a flag
// index outside 0 to 3 falls back to flag position 0.
const float* EXPERT_CurrentCup() {
    if (!Ter_gTerrainGameDataMgr.GetTGD()) return nullptr;
    int32_t flag = 0;
    if (GameMgr()) {
        IGameData* data = GameMgr()->GetGameData();
        const int32_t hole = data->GetCurrentHoleIndex();
        if (hole >= 0 && hole < kRoundHoles) flag = data->GetFlagPositionIndex(hole);
    }
    if (flag < 0 || flag > 3) flag = 0;
    return Ter_GetCupLocation(flag);
}

// The result is 0 both at the cup and when there is no cup, so a caller that must tell them apart
// has to check for terrain itself, as EXPERT_ChooseShotType does.
float EXPERT_HorizontalDistanceToCup(const float* position) {
    const float* cup = EXPERT_CurrentCup();
    return cup ? HorizontalDistance(position, cup) : 0.0f;
}

// ---- clubs ------------------------------------------------------------------------------------------------

bool EXPERT_ClubAvailable(CoreShotInfo_t* shot, Club_t club, ShotType_t type, AIBrain* brain) {
    if (!ValidClub(club) || !ValidType(type)) return false;
    const int32_t mode = ModeId();
    // The mode rules come first and end the check: mode 36 allows only the putter, for any type,
    // and the next four modes use the table alone, ignoring lie and bag.
    if (mode == 36) return club == kExpertPutter;
    if (mode == 14 || mode == 15 || mode == 22 || mode == 26) return ClubAvailable[type][club] != 0;
    // Clubs 0 to 5 need lie 0, except in mode 38.
    if (club <= 5 && shot->ball.lie != 0 && mode != 38) return false;
    // This limit is for computer golfers only: either the shot belongs to an AI player or the
    // caller passes a brain. A human may still pick clubs 6 to 8 from sand.
    if (club < 9 && InSand(shot->ball.lie) && (PLR_IsAIPlayer(shot) || brain)) return false;
    if (!ClubAvailable[type][club]) return false;
    // The bag is a bit mask with bit n for club n. An empty mask means no restriction rather than
    // no clubs.
    return shot->clubBag == 0 || (shot->clubBag & (1u << club)) != 0;
}

bool EXPERT_ClubAvailable(PlayerNumber_t player, Club_t club, ShotType_t type, AIBrain* brain) {
    return EXPERT_ClubAvailable(GetGamePlayerCoreShotInfo(player), club, type, brain);
}

// Moves toward higher club numbers. The start is steps further on, and unavailable clubs are then
// skipped up to 24; from club 16 with 2 steps the search begins at 18. A putter that is in the bag
// stays selected, and a move that would pass 24 is dropped whole.
void EXPERT_ClubDown(CoreShotInfo_t* shot, ShotType_t type, Club_t* club, int32_t steps, AIBrain* brain) {
    if (steps == 0) return;
    if (*club == kExpertPutter && (shot->clubBag & (1u << kExpertPutter))) return;
    if (*club > 24 - steps) return;
    Club_t c = *club + steps;
    while (c < 24 && !EXPERT_ClubAvailable(shot, c, type, brain)) ++c;
    // The search also stops at 24 without having tested it, so the check is repeated and the old
    // club kept if nothing fits.
    if (EXPERT_ClubAvailable(shot, c, type, brain)) *club = c;
}

// The mirror of EXPERT_ClubDown, toward club 0. The test against steps keeps the start from going
// negative.
void EXPERT_ClubUp(CoreShotInfo_t* shot, ShotType_t type, Club_t* club, int32_t steps, AIBrain* brain) {
    if (steps == 0) return;
    if (*club == kExpertPutter && (shot->clubBag & (1u << kExpertPutter))) return;
    if (*club < steps) return;
    Club_t c = *club - steps;
    while (c > 0 && !EXPERT_ClubAvailable(shot, c, type, brain)) --c;
    if (EXPERT_ClubAvailable(shot, c, type, brain)) *club = c;
}

// For putts the putter wins when allowed, else the lowest allowed club. For other types, fitBelow
// picks the club that reaches d with the least to spare: for 150 yards, a 160-yard club (0.94)
// beats a 200-yard one (0.75). Without it the relatively closest club wins, even a short one: 140
// beats 165. If no club qualifies, the first available one stays, and ties keep the lower number.
Club_t EXPERT_ChooseClub(CoreShotInfo_t* shot, ShotType_t type, float d, bool fitBelow, AIBrain* brain) {
    Club_t result = kExpertPutter;
    if (type == kPutt) {
        for (Club_t c = 0; c < kNumClubs; ++c)
            if (EXPERT_ClubAvailable(shot, c, kPutt, brain)) {
                result = c;
                break;
            }
        if (EXPERT_ClubAvailable(shot, kExpertPutter, kPutt, brain)) result = kExpertPutter;
    } else {
        result = FirstAvailable(shot, type, brain);
        float best = fitBelow ? -1.0f : 10000.0f;
        bool found = false;
        for (Club_t c = 0; c < kExpertPutter && !found; ++c) {
            if (!EXPERT_ClubAvailable(shot, c, type, brain)) continue;
            const float D = EXPERT_PlrClubDistance(shot, type, c, 0.0f, true);
            if (fitBelow) {
                // A zero distance cannot be divided by.
                if (D == 0.0f) continue;
                const float ratio = d / D;
                if (ratio > 1.0f) continue;
                if (ratio == 1.0f) {
                    result = c;
                    found = true;
                } else if (ratio > best) {
                    best = ratio;
                    result = c;
                }
            } else {
                const float ratio = D / d;  // a distance of 0 gives no finite ratio: the fallback stays
                if (ratio == 1.0f) {
                    result = c;
                    found = true;
                } else if (std::fabs(ratio - 1.0f) < best) {
                    best = std::fabs(ratio - 1.0f);
                    result = c;
                }
            }
        }
    }
    // In mode 38 the search result stands only while the mapped button is reported pressed on some
    // pad; otherwise the first available club replaces it.
    if (ModeId() == 38 && !Input_AnyPadPressed(Input_uiMap(PadButtons_e(8), 1)))
        result = FirstAvailable(shot, type, brain);
    return result;
}

Club_t EXPERT_ChooseClub(PlayerNumber_t player, ShotType_t type, float d, bool fitBelow, AIBrain* brain) {
    return EXPERT_ChooseClub(GetGamePlayerCoreShotInfo(player), type, d, fitBelow, brain);
}

// ---- distances and strength -------------------------------------------------------------------------------

float EXPERT_PlrClubDistance(CoreShotInfo_t* shot, ShotType_t type, Club_t club, float t, bool inYards) {
    // gPutterDistance is in feet, unlike the shot tables, which are in yards.
    if (type == kPutt) {
        const float feet = gPutterDistance[ClampPutter(shot->putterClass)];
        return inYards ? feet / 3.0f : feet;
    }
    float D = TableDistance(type, club, t, true);
    // The power ramp applies only to full and punch shots with setupByte 0; everything else keeps
    // the plain table distance. The club check guards the per-club arrays.
    if (ValidClub(club) && shot->setupByte == 0 && (type == kFull || type == kPunch)) {
        const float F = TableDistance(kFull, club, t, true);
        // Example for a full shot with club 0 and a table distance of 275: lo is 250, hi is 275 +
        // 25 = 300 and mid is 250 + 0.78 * 50 = 289.
        const float lo = MinClubDistances[club] * D / F;
        const float hi = D + 10.0f * overdriveDistance[club];
        const float mid = lo + DriverRampingPercentages[11] * (hi - lo);
        const int32_t p = PLR_GetStat(shot, 0, 2);
        // Power 55 gives k = 5 and r = 0.346, halfway between entries 5 and 6, so the 250 to 289
        // range above yields about 263.5 yards. Power 0 has r = -0.1 and lands slightly below lo.
        // Power 100 gives r = 1, exactly mid, so the two branches meet without a jump.
        if (p <= 100) {
            // The ramp has ten segments; a negative power extends the first one rather than reading
            // before the table.
            int32_t k = p / 10;
            if (k < 0) k = 0;
            if (k > 9) k = 9;
            const float r =
                DriverRampingPercentages[k] +
                (DriverRampingPercentages[k + 1] - DriverRampingPercentages[k]) * float(p - 10 * k) / 10.0f;
            D = lo + (mid - lo) * r;
        } else {
            // Power above 100 climbs linearly from mid and reaches hi at 110; 105 in the example
            // gives 294.5 yards.
            D = mid + float(p - 100) * (hi - mid) / 10.0f;
        }
        if (type == kPunch) D = D * gTargetPunchClubDistances[club] / TableDistance(kPunch, club, t, true);
    }
    return inYards ? D : D * 3.0f;
}

float EXPERT_PlrClubDistance(PlayerNumber_t player, ShotType_t type, Club_t club, bool inYards) {
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    return EXPERT_PlrClubDistance(shot, type, club, shot->ballInStance, inYards);
}

// Distance from the ball's present ground: the golfer's strength for the club is multiplied by the
// impact scale physics reports for that material, then looked up in the shot table. Without
// terrain or supporting ground the result is 0. Putts need the ground too, but their distance is
// not scaled by it.
float EXPERT_PlrClubMaxDistance(CoreShotInfo_t* shot, ShotType_t type, Club_t club, float t, bool inYards) {
    TGD_MaterialInfo* material = nullptr;
    float normal[4] = {};
    if (TGD_TerrainInfo* tgd = shot->ball.terrain.get())
        Ter_GetSupportingGroundData(tgd, shot->ball.position, &material, normal);
    if (!material) return 0.0f;
    float s = 1.0f, other = 1.0f;
    Physics_CalcAdjImpactScale(&shot->ball, material, club, type, t, s, other);
    if (type == kPutt) return EXPERT_PlrClubDistance(shot, kPutt, club, t, inYards);
    // The multiplier is 1 for every type but full and punch, so those other types depend on the
    // impact scale alone.
    const float e = type == kChip ? s : EXPERT_StrengthMultiplier(shot, type, club, t) * s;
    const float* row = nullptr;
    float D = 1.0f;
    if (Physics_GetShotTableAndSurfaceID(type, club, 0, &row, nullptr) && row) {
        // Interpolates between tenths of strength. With e = 0.85, x is 8.5 and i is 8, so D lies
        // halfway between entries 7 and 8. The limits on i keep both reads within entries 0 to 14.
        const float x = 10.0f * e;
        int32_t i = int32_t(std::trunc(x));
        if (i < 1) i = 1;
        if (i > 14) i = 14;
        D = row[i - 1] + (row[i] - row[i - 1]) * (x - std::trunc(x)) + TrajectoryCorrection(club, t);
    }
    return inYards ? D : D * 3.0f;
}

float EXPERT_PlrClubMaxDistance(PlayerNumber_t player, ShotType_t type, Club_t club, bool inYards) {
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    return EXPERT_PlrClubMaxDistance(shot, type, club, shot->ballInStance, inYards);
}

// The table strength that produces this golfer's own distance with the club. EXPERT_ChooseStrength
// divides by it, so that a strength of 1 means this golfer's full hit rather than the table's.
float EXPERT_StrengthMultiplier(CoreShotInfo_t* shot, ShotType_t type, Club_t club, float t) {
    if (type != kFull && type != kPunch) return 1.0f;
    return Physics_EstimateShotPower(nullptr, EXPERT_PlrClubDistance(shot, type, club, t, true), type, club);
}

float EXPERT_StrengthMultiplier(PlayerNumber_t player) {
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    return EXPERT_StrengthMultiplier(shot, shot->shotType, shot->club, shot->ballInStance);
}

float EXPERT_ChooseStrength(CoreShotInfo_t* shot, ShotType_t type, Club_t club, Putter_t putter, float t,
                            float d) {
    if (type == kPutt) {
        // The putter's reach in yards, scaled for wetness. With a 30-foot class and a scale of 1
        // the reach is 10 yards, so a 5-yard putt gives 0.5. Anything beyond reach gives a fixed
        // 1.1.
        const float reach = gPutterDistance[ClampPutter(putter)] / 3.0f * gCurWetScale;
        return d <= reach ? d / reach : 1.1f;
    }
    // The distance is held to at least 0.1 yards, so physics is not asked for a zero or negative
    // one.
    return Physics_EstimateShotPower(&shot->ball, d > 0.1f ? d : 0.1f, type, club) /
           EXPERT_StrengthMultiplier(shot, type, club, t);
}

float EXPERT_ChooseStrength(PlayerNumber_t player) {
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    return EXPERT_ChooseStrength(shot, shot->shotType, shot->club, shot->putterClass, shot->ballInStance,
                                 shot->distanceToTarget);
}

// ---- putters
// ------------------------------------------------------------------------------------------------

Putter_t EXPERT_ChoosePutter(PlayerNumber_t player, float yards, uint8_t) {
    // Without an analog controller the class is fixed at 8, and the up and down functions below
    // refuse to change it.
    if (!PLR_IsUsingAnalogController(player)) return 8;
    const float feet = 3.0f * yards;
    Putter_t n = 0;
    // Counts the first eight classes that do not exceed the distance. With the distances in
    // ascending order, that count is the index of the first class reaching further, or 8 when none
    // of the eight does.
    for (int32_t i = 0; i < 8; ++i)
        if (gPutterDistance[i] <= feet) ++n;
    return n;
}

// The dry reach: gCurWetScale is left out here, though EXPERT_ChooseStrength applies it.
float EXPERT_GetPlrPuttDistanceInYards(PlayerNumber_t player) {
    return gPutterDistance[ClampPutter(GetGamePlayerCoreShotInfo(player)->putterClass)] / 3.0f;
}

// Returns true only when the class changed. Stepping stops at 8, although ClampPutter also accepts
// 9.
bool EXPERT_PlrPutterUp(PlayerNumber_t player) {
    if (!PLR_IsUsingAnalogController(player)) return false;
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    if (shot->putterClass >= 8) return false;
    shot->putterClass += 1;
    return true;
}

bool EXPERT_PlrPutterDown(PlayerNumber_t player) {
    if (!PLR_IsUsingAnalogController(player)) return false;
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    if (shot->putterClass <= 0) return false;
    shot->putterClass -= 1;
    return true;
}

// ---- shot type, green and aim
// ---------------------------------------------------------------------------------

float EXPERT_GetDistanceToPin(CoreShotInfo_t* shot) {
    return EXPERT_HorizontalDistanceToCup(shot->ball.position);
}

// The tests run from the green outward and the first match wins: putt, chip, pitch, full. Being on
// the green is not enough for a putt, since the putter must also be available.
ShotType_t EXPERT_ChooseShotType(CoreShotInfo_t* shot, float d) {
    if (ModeId() == 36) return kPutt;
    // Stretches the distance by what the lie takes away: 60 yards from a lie that gives 0.75 needs
    // an 80-yard shot.
    const float x = d / Physics_GetLiePowerPercentage(&shot->ball);
    // The second test looks 1.5 units toward the cup, so a ball lying just off the green can still
    // be putted.
    if ((shot->ball.lie == kLieGreen || EXPERT_IsPointOnGreen(shot, 1.5f)) &&
        EXPERT_ClubAvailable(shot, kExpertPutter, kPutt, nullptr))
        return kPutt;
    // Terrain is tested first because the distance to the pin reads 0 without a cup.
    if (!Ter_gTerrainGameDataMgr.GetTGD() || EXPERT_GetDistanceToPin(shot) < 25.0f) return kChip;
    static constexpr Club_t kPitchClubs[4] = {23, 21, 19, 18};
    for (Club_t c : kPitchClubs)
        if ((shot->clubBag & (1u << c)) && x < TableDistance(kPitch, c, 0.0f, false)) return kPitch;
    return kFull;
}

// Tests the ground a given step from the ball toward the cup, not the ball's own spot; a step of 0
// tests the ball's position.
bool EXPERT_IsPointOnGreen(CoreShotInfo_t* shot, float step) {
    const float* cup = EXPERT_CurrentCup();
    if (!cup) return false;
    const float* b = shot->ball.position;
    // A ball exactly over the cup has no direction, and the division by len below would fail.
    if (b[0] == cup[0] && b[2] == cup[2]) return true;
    float dx = cup[0] - b[0], dz = cup[2] - b[2];
    const float len = std::sqrt(dx * dx + dz * dz);
    dx /= len;
    dz /= len;
    float p[4] = {b[0] + step * dx, b[1], b[2] + step * dz, 0.0f};
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    const float h = Ter_GetHighestGroundHeight(tgd, p);
    if (h <= Ter_kNoGround) return false;
    // The probe starts above the highest ground at that point instead of at the ball's height, so
    // a green lying higher than the ball is still found.
    p[1] = h + 10.0f;
    const TGD_MaterialInfo* m = Ter_GetSupportingGroundMaterial(tgd, p);
    return m && m->uiLieID.get() == kMatClassGreen;
}

bool EXPERT_IsPointOnGreen(PlayerNumber_t player, float step) {
    return EXPERT_IsPointOnGreen(GetGamePlayerCoreShotInfo(player), step);
}

// The limit of 35 is wider than the 25 at which EXPERT_ChooseShotType picks a chip by itself, so
// between the two a chip must be asked for. Sand at lies 6 to 8 rules it out.
bool EXPERT_IsChipShotAvailable(PlayerNumber_t player) {
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    if (InSand(shot->ball.lie)) return false;
    if (!Ter_gTerrainGameDataMgr.GetTGD()) return true;
    return EXPERT_GetDistanceToPin(shot) <= 35.0f;
}

// Returns the yaw from the start position to the target: 0 points along +z and positive angles
// turn toward -x, so a target straight along -x gives pi / 2. This is more than a query, because
// the game mode may rewrite shot->target first.
float EXPERT_Aim(PlayerNumber_t player) {
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    float* target = shot->target;
    if (GameModeBase* mode = Mode()) mode->OverrideTarget(target);
    float yaw = std::atan2(-(target[0] - shot->startPosition[0]), target[2] - shot->startPosition[2]);
    const float pi = 3.14159265f;
    if (yaw > pi)
        yaw -= 2.0f * pi;
    else if (yaw < -pi)
        yaw += 2.0f * pi;
    return yaw;
}

// Puts the target at the club's distance along the aim angle. A target that is too far is pulled
// in for everyone, but one that is too near is pushed out only for humans, so an AI player can
// keep a deliberate short target. The putter is skipped without an analog controller.
void EXPERT_AdjustTargetForClub(PlayerNumber_t player, CoreShotInfo_t* shot, ShotType_t type, Club_t club) {
    if (club == kExpertPutter && !PLR_IsUsingAnalogController(player)) return;
    const float D = EXPERT_PlrClubDistance(shot, type, club, 0.0f, true);
    if (shot->distanceToTarget > D || (shot->distanceToTarget < D && PLR_IsHumanPlayer(player))) {
        // The signs match the yaw of EXPERT_Aim: at pi / 2 and D = 100 the target moves 100 units
        // toward -x. Height is not changed here.
        shot->target[0] = shot->startPosition[0] + D * -std::sin(shot->aimAngle);
        shot->target[2] = shot->startPosition[2] + D * std::cos(shot->aimAngle);
        if (AICore* ai = AICore::GetSingletonPtr()) ai->SetTarget(shot, type, club, shot->target);
    }
}

void EXPERT_AdjustTargetForClub(PlayerNumber_t player) {
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    EXPERT_AdjustTargetForClub(player, shot, shot->shotType, shot->club);
}

// Without a cup the target keeps its old value, but it is still copied to the displayed target for
// humans and handed to the AI core.
void EXPERT_ResetTargetToPin(PlayerNumber_t player) {
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    if (const float* cup = EXPERT_CurrentCup()) {
        shot->target[0] = cup[0];
        shot->target[1] = cup[1];
        shot->target[2] = cup[2];
    }
    if (PLR_IsHumanPlayer(player))
        for (int i = 0; i < 4; ++i) shot->displayedTarget[i] = shot->target[i];
    if (AICore* ai = AICore::GetSingletonPtr()) ai->SetTarget(shot, shot->shotType, shot->club, shot->target);
}

// The result is the direction in out; shape is returned unchanged. Sideways x adds the golfer's
// natural curve for the club class to the curve of the requested shape, and the putter always goes
// straight along z.
ShotShape_t EXPERT_SetAIStrokeDirection(CoreShotInfo_t* shot, Club_t club, ShotShape_t shape, float* out) {
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = 1.0f;
    out[3] = 0.0f;
    if (club == kExpertPutter) return shape;
    // Club classes: 0 to 8, 9 to 14, and 15 upward. They select the golfer's natural shape and
    // scale the per-class curve.
    const int32_t k = club <= 8 ? 0 : club <= 14 ? 1 : 2;
    const PlayerNumber_t p = PlayerOf(shot);
    const GolferData_t* golfer = p < 4 ? &GetGamePlayer(p)->golfer : nullptr;
    const uint8_t natural = golfer ? golfer->naturalShape[k] : 1;
    int32_t n = natural;
    // Humans never get the big natural curves: 4 is reduced to 2, 3 to 0, and anything else counts
    // as straight. A shot no player owns is straight as well, as its natural shape defaults to 1.
    if (!PLR_IsAIPlayer(shot)) n = natural == 4 ? 2 : natural == 3 ? 0 : 1;
    const int32_t control = golfer ? golfer->shapeControl : 0;
    const ExpertMgr_t& m = gExpertMgr;
    // Less control bends the ball more: control 100 adds nothing, 55 adds half of
    // m_shapeControlScale and 10 adds all of it.
    const float q = m.m_shapeControlScale * float(100 - control) / 90.0f;
    float x = 0.0f;
    switch (n) {
        case 0:
            x = m.m_smallCurveBase + m.m_smallCurvePerClass * float(k) + q;
            break;
        case 2:
            x = -(m.m_smallCurveBase + m.m_smallCurvePerClass * float(k) + q);
            break;
        case 3:
            x = m.m_bigCurveBase + m.m_bigCurvePerClass * float(k) + q;
            break;
        case 4:
            x = -(m.m_bigCurveBase + m.m_bigCurvePerClass * float(k) + q);
            break;
        default:
            break;
    }
    switch (shape) {
        case 1:
            x += m.m_smallCurveBase;
            break;
        case 2:
            x -= m.m_smallCurveBase;
            break;
        case 5:
            x += m.m_bigCurveBase;
            break;
        case 6:
            x -= m.m_bigCurveBase;
            break;
        default:
            break;
    }
    float v[4] = {x, 0.0f, 1.0f - x, 0.0f};
    UVecFltGC_Normalize(v, out);
    return shape;
}

// Picks the stat index that governs accuracy, with the putter first, then the listed lies, then a
// pin within reach. The reach test uses the club and type stored in the shot, not the arguments.
STAT_e EXPERT_AccuracyType(Club_t club, int32_t lie, ShotType_t, CoreShotInfo_t* shot) {
    if (club == kExpertPutter) return 6;
    if ((lie >= 3 && lie <= 8) || lie == 11 || lie == 13) return 7;
    if (shot->aimingAtPin && EXPERT_GetDistanceToPin(shot) <=
                              EXPERT_PlrClubDistance(shot, shot->shotType, shot->club, shot->ballInStance, true))
        return 9;
    return 3;
}

// Power left by the lie, as a percentage from 0 to 100. Expert mode reads its own table where it
// has an entry; otherwise the ball's material supplies base and spread. With neither, the result
// is 100.
float EXPERT_GetLiePowerPercentage(PlayerNumber_t player) {
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    const PhysicsBall_t& ball = shot->ball;
    float base = 1.0f, spread = 0.0f;
    const int32_t lg = EXPERT_GetExpertLieRangeLieID(ball.lie);
    const int32_t cg = EXPERT_GetExpertLieRangeClubID(shot->club);
    if (GLOBALS_IsExpertMode(player) && lg < 8 && cg < 12) {
        base = expertmode_lieread_ranges[lg][cg][0];
        spread = expertmode_lieread_ranges[lg][cg][1];
    } else if (ball.currentMaterial >= 0 && ball.currentMaterial < numMaterials && materials) {
        base = materials[ball.currentMaterial].fLiePowerBase.get();
        spread = materials[ball.currentMaterial].fLiePowerSpread.get();
    }
    const float r = float(PLR_GetStat(player, 7, 2));
    // The player's stat scales the spread, and lieModifier sets its size and sign. Base 0.75,
    // spread 0.1 and stat 50 give 80 with a modifier of 1, and 70 with -1.
    float v = 100.0f * (base + 0.01f * spread * ball.lieModifier * r);
    // Each equipment mod closes a quarter of the gap to 100, so 80 with two mods becomes 90.
    if (GetGamePlayer(player)->golfer.golferIndex == 26 && ball.lie >= 3 && ball.lie <= 8 &&
        shot->club >= 9 && shot->club <= 24)
        v = v + (100.0f - v) * 0.25f * float(FE_CrAP_GetNumSpecialEquipmentMods(player));
    return v < 0.0f ? 0.0f : v > 100.0f ? 100.0f : v;
}

// ---- perfect shots
// -----------------------------------------------------------------------------------------------

bool EXPERT_Perfect(PlayerNumber_t player, ShotType_t type, int32_t n) {
    if (PLR_IsAIPlayer(player)) return false;
    GameModeBase* mode = Mode();
    if (mode && !mode->UsePerfectShot()) return false;
    const float pin = GameAnalysis_GetCurrentDistanceToPin(player);
    // Putts from beyond 0.2 always pass, without a random draw.
    if (type == kPutt && pin > 0.2f) return true;
    if (GLOBALS_IsExpertMode(player)) n = int32_t(float(n) * gExpertMgr.m_expertPerfectScale);
    if (player >= 0 && player <= 3) {
        int32_t luck = PLR_GetStat(player, 11, 2);
        luck = luck < 0 ? 0 : luck > 110 ? 110 : luck;
        // Half the luck is taken as a percentage off n: luck 100 turns 40 into 20. The halving is
        // an integer division, and the cap of 110 limits the cut to 55%.
        n = n - n * (luck / 2) / 100;
    }
    // The odds never get better than one in four, and the modulo below cannot divide by zero.
    if (n < 4) n = 4;
    // Drawn before eligibility is known, so the game's random sequence advances even for shots
    // that cannot qualify.
    const uint32_t r = Misc_RandFunc(RANDOM_GAME) % uint32_t(n);
    const int32_t lie = GetGamePlayerCoreShotInfo(player)->ball.lie;
    const bool eligible = type == kChip || GM_GetCurrentHolePar() == 3 || type == kPitch ||
                          ((lie == 1 || lie == 2) && pin < 250.0f) ||
                          (lie >= 3 && lie <= 5 && pin < 250.0f) || (InSand(lie) && pin < 150.0f);
    return eligible && r == 0;
}

// Lowers each human player's counter by one per call until it reaches a floor of 15 with the
// boost, or 8 without. Counters already at or below the floor are left alone, not raised to it.
void EXPERT_UpdateBlingBling() {
    for (PlayerNumber_t p = 0; p < gg.numberOfPlayers && p < 4; ++p) {
        if (!PLR_IsHumanPlayer(p)) continue;
        UserInfo* profile = GetUserInfo(uint8_t(p));
        if (!profile || !profile->mValid) continue;
        const int8_t floor = profile->mBlingBoost ? 15 : 8;
        if (profile->mBlingCounter > floor) profile->mBlingCounter = int8_t(profile->mBlingCounter - 1);
    }
}

// Discards any change made to the tuning values since the last call.
void EXPERT_Init() {
    gExpertMgr = kExpertDefaults;
}
