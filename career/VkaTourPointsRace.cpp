// The points race, the level objectives, entry criteria and tour levels of the tour driver: points by
// finish and event type, the re-seeding of the 144 best before the playoffs, elimination, the
// objectives of each level and the advance to the next level, and the initial world ranking.
#include <cstring>

#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "core/Misc.h"
#include "hud/GUI.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"

// Indexed by rank minus one, so rank 1 earns 4500 and rank 85 earns 42.5. The lookup in
// GetVantuCupPointsFromRankAndEventType uses a fixed bound of 85, so the length here must not fall
// below it.
const float VKATOUR_Regular_Event_Points[85] = {
    4500.0f, 2700.0f, 1700.0f, 1200.0f, 1000.0f, 900.0f, 837.5f, 775.0f, 725.0f, 675.0f, 625.0f, 575.0f, 525.0f,
    475.0f, 450.0f, 425.0f, 400.0f, 375.0f, 350.0f, 325.0f, 300.0f, 280.0f, 260.0f, 240.0f, 220.0f, 200.0f,
    192.5f, 185.0f, 177.5f, 170.0f, 162.5f, 155.0f, 147.5f, 141.3f, 135.0f, 128.8f, 122.5f, 117.5f, 112.5f,
    107.5f, 102.5f, 97.5f, 92.5f, 87.5f, 82.5f, 77.5f, 72.5f, 68.5f, 65.0f, 63.0f, 61.5f, 60.0f, 59.0f, 58.0f,
    57.5f, 57.0f, 56.5f, 56.0f, 55.5f, 55.0f, 54.5f, 54.0f, 53.5f, 53.0f, 52.5f, 52.0f, 51.5f, 51.0f, 50.5f,
    50.0f, 49.5f, 49.0f, 48.5f, 48.0f, 47.5f, 47.0f, 46.5f, 46.0f, 45.5f, 45.0f, 44.5f, 44.0f, 43.5f, 43.0f,
    42.5f,
};
// Close to 1.1 times the regular table, rounded to one decimal: place 7 is 837.5 * 1.1 = 921.25,
// stored as 921.3. A change to the regular table does not carry over by itself.
const float VKATOUR_Major_Event_Points[85] = {
    4950.0f, 2970.0f, 1870.0f, 1320.0f, 1100.0f, 990.0f, 921.3f, 852.5f, 797.5f, 742.5f, 687.5f, 632.5f, 577.5f,
    522.5f, 495.0f, 467.5f, 440.0f, 412.5f, 385.0f, 357.5f, 330.0f, 308.0f, 286.0f, 264.0f, 242.0f, 220.0f,
    211.8f, 203.5f, 195.3f, 187.0f, 178.8f, 170.5f, 162.3f, 155.4f, 148.5f, 141.7f, 134.8f, 129.3f, 123.8f,
    118.3f, 112.8f, 107.3f, 101.8f, 96.3f, 90.8f, 85.3f, 79.8f, 75.4f, 71.5f, 69.3f, 67.7f, 66.0f, 64.9f, 63.8f,
    63.3f, 62.7f, 62.2f, 61.6f, 61.1f, 60.5f, 60.0f, 59.4f, 58.9f, 58.3f, 57.8f, 57.2f, 56.7f, 56.1f, 55.6f,
    55.0f, 54.5f, 53.9f, 53.4f, 52.8f, 52.3f, 51.7f, 51.2f, 50.6f, 50.1f, 49.5f, 49.0f, 48.4f, 47.9f, 47.3f,
    46.8f,
};
// About 1.05 times the regular values, again rounded to one decimal.
const float VKATOUR_Series_Event_Points[85] = {
    4725.0f, 2835.0f, 1785.0f, 1260.0f, 1050.0f, 945.0f, 879.4f, 813.8f, 761.3f, 708.8f, 656.3f, 603.8f, 551.3f,
    498.8f, 472.5f, 446.3f, 420.0f, 393.8f, 367.5f, 341.3f, 315.0f, 294.0f, 273.0f, 252.0f, 231.0f, 210.0f,
    202.1f, 194.3f, 186.4f, 178.5f, 170.6f, 162.8f, 154.9f, 148.4f, 141.8f, 135.2f, 128.6f, 123.4f, 118.1f,
    112.9f, 107.6f, 102.4f, 97.1f, 91.9f, 86.6f, 81.4f, 76.1f, 71.9f, 68.3f, 66.2f, 64.6f, 63.0f, 62.0f, 60.9f,
    60.4f, 59.9f, 59.3f, 58.8f, 58.3f, 57.8f, 57.2f, 56.7f, 56.2f, 55.7f, 55.1f, 54.6f, 54.1f, 53.6f, 53.0f,
    52.5f, 52.0f, 51.5f, 50.9f, 50.4f, 49.9f, 49.4f, 48.8f, 48.3f, 47.8f, 47.3f, 46.7f, 46.2f, 45.7f, 45.2f,
    44.6f,
};
// About half the regular values, with the same 85 places.
const float VKATOUR_Opposite_Event_Points[85] = {
    2250.0f, 1350.0f, 850.0f, 600.0f, 500.0f, 450.0f, 418.8f, 387.5f, 362.5f, 337.5f, 312.5f, 287.5f, 262.5f,
    237.5f, 225.0f, 212.5f, 200.0f, 187.5f, 175.0f, 162.5f, 150.0f, 140.0f, 130.0f, 120.0f, 110.0f, 100.0f,
    96.3f, 92.5f, 88.8f, 85.0f, 81.3f, 77.5f, 73.8f, 70.7f, 67.5f, 64.4f, 61.3f, 58.8f, 56.3f, 53.8f, 51.3f,
    48.8f, 46.3f, 43.8f, 41.3f, 38.8f, 36.3f, 34.3f, 32.5f, 31.5f, 30.8f, 30.0f, 29.5f, 29.0f, 28.8f, 28.5f,
    28.3f, 28.0f, 27.8f, 27.5f, 27.3f, 27.0f, 26.8f, 26.5f, 26.3f, 26.0f, 25.8f, 25.5f, 25.3f, 25.0f, 24.8f,
    24.5f, 24.3f, 24.0f, 23.8f, 23.5f, 23.3f, 23.0f, 22.8f, 22.5f, 22.3f, 22.0f, 21.8f, 21.5f, 21.3f,
};
// About twice the regular values, rounded to whole points: place 34 is 141.3 * 2 = 282.6, stored
// as 283.
const float VKATOUR_Playoff_Event_Points[85] = {
    9000.0f, 5400.0f, 3400.0f, 2400.0f, 2000.0f, 1800.0f, 1675.0f, 1550.0f, 1450.0f, 1350.0f, 1250.0f, 1150.0f,
    1050.0f, 950.0f, 900.0f, 850.0f, 800.0f, 750.0f, 700.0f, 650.0f, 600.0f, 560.0f, 520.0f, 480.0f, 440.0f,
    400.0f, 385.0f, 370.0f, 355.0f, 340.0f, 325.0f, 310.0f, 295.0f, 283.0f, 270.0f, 258.0f, 245.0f, 235.0f,
    225.0f, 215.0f, 205.0f, 195.0f, 185.0f, 175.0f, 165.0f, 155.0f, 145.0f, 137.0f, 130.0f, 126.0f, 123.0f,
    120.0f, 118.0f, 116.0f, 115.0f, 114.0f, 113.0f, 112.0f, 111.0f, 110.0f, 109.0f, 108.0f, 107.0f, 106.0f,
    105.0f, 104.0f, 103.0f, 102.0f, 101.0f, 100.0f, 99.0f, 98.0f, 97.0f, 96.0f, 95.0f, 94.0f, 93.0f, 92.0f,
    91.0f, 90.0f, 89.0f, 88.0f, 87.0f, 86.0f, 85.0f,
};
// One entry for each of the 30 golfers in the last playoff event. It is shorter than the other
// tables, so the lookup needs its own bound for it.
const float VKATOUR_Championship_Event_Points[30] = {
    10300.0f, 6200.0f, 3900.0f, 2800.0f, 2300.0f, 2060.0f, 1920.0f, 1780.0f, 1660.0f, 1550.0f, 1440.0f, 1330.0f,
    1220.0f, 1120.0f, 1030.0f, 965.0f, 910.0f, 855.0f, 800.0f, 745.0f, 690.0f, 640.0f, 590.0f, 550.0f, 510.0f,
    475.0f, 440.0f, 420.0f, 405.0f, 395.0f,
};
// Seed totals by race position, strictly falling and all above zero;
// ReAssignVantuCupPointsForPlayoffs relies on that to tell a qualifier from the rest. The gaps are
// small next to the playoff points: seed 144 starts at 84700, and one playoff win worth 9000 lifts
// it to 93700, the starting total of seed 27.
const float VKATOUR_Playoff_Initialization_Points[144] = {
    100000.0f, 99000.0f, 98500.0f, 98000.0f, 97500.0f, 97250.0f, 97000.0f, 96750.0f, 96500.0f, 96250.0f,
    96100.0f, 95950.0f, 95800.0f, 95650.0f, 95500.0f, 95350.0f, 95200.0f, 95050.0f, 94900.0f, 94750.0f,
    94600.0f, 94450.0f, 94300.0f, 94150.0f, 94000.0f, 93850.0f, 93700.0f, 93550.0f, 93400.0f, 93250.0f,
    93175.0f, 93100.0f, 93025.0f, 92950.0f, 92875.0f, 92800.0f, 92725.0f, 92650.0f, 92575.0f, 92500.0f,
    92425.0f, 92350.0f, 92275.0f, 92200.0f, 92125.0f, 92050.0f, 91975.0f, 91900.0f, 91825.0f, 91750.0f,
    91675.0f, 91600.0f, 91525.0f, 91450.0f, 91375.0f, 91300.0f, 91225.0f, 91150.0f, 91075.0f, 91000.0f,
    90925.0f, 90850.0f, 90775.0f, 90700.0f, 90625.0f, 90550.0f, 90475.0f, 90400.0f, 90325.0f, 90250.0f,
    90175.0f, 90100.0f, 90025.0f, 89950.0f, 89875.0f, 89800.0f, 89725.0f, 89650.0f, 89575.0f, 89500.0f,
    89425.0f, 89350.0f, 89275.0f, 89200.0f, 89125.0f, 89050.0f, 88975.0f, 88900.0f, 88825.0f, 88750.0f,
    88675.0f, 88600.0f, 88525.0f, 88450.0f, 88375.0f, 88300.0f, 88225.0f, 88150.0f, 88075.0f, 88000.0f,
    87925.0f, 87850.0f, 87775.0f, 87700.0f, 87625.0f, 87550.0f, 87475.0f, 87400.0f, 87325.0f, 87250.0f,
    87175.0f, 87100.0f, 87025.0f, 86950.0f, 86875.0f, 86800.0f, 86725.0f, 86650.0f, 86575.0f, 86500.0f,
    86425.0f, 86350.0f, 86275.0f, 86200.0f, 86125.0f, 86050.0f, 85975.0f, 85900.0f, 85825.0f, 85750.0f,
    85675.0f, 85600.0f, 85525.0f, 85450.0f, 85375.0f, 85300.0f, 85225.0f, 85150.0f, 85075.0f, 85000.0f,
    84925.0f, 84850.0f, 84775.0f, 84700.0f,
};

namespace {

SeasonInfo* Season0() { return VkaTour_Season(0); }

// Marks the statistics dirty before asking, so the rank reflects points or results changed just
// before the call. Callers test gVKA_Simulation first.
int32_t UserStatRank(int32_t stat) {
    GM_VkaTourSim_SetStatsDirty(1);
    return GM_VkaTourSim_GetStatRankFromGolferID(0, kVkaGolferUser, stat);
}

// An event counts as played once its resultState is non-zero; an event without season data counts
// as not played.
bool EventPlayed(SeasonInfo* season, int32_t event) {
    const VKATourSeason_EventData* d = VkaTour_EventData(season, event);
    return d && d->resultState.get() != 0;
}

// Takes entrant 0 out of the playoffs by setting the cut flag, which CheckVantuCupEventCriteria
// reads later to refuse the next playoff event. The rankings are marked dirty because the cut
// state of an entrant has changed.
void EliminateUser(PlayerNumber_t player) {
    SeasonInfo* season = VkaTour_Season(player);
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    if (!t) return;
    t->entrants[0].SetCut(true);
    if (GM_Vka_StatCounts* c = VkaTour_StatCounts(season, t->entrants[0].GetGolferID())) c->consecutiveCuts = 0;
    if (gVKA_Simulation) gVKA_Simulation->mRankingsDirty = 1;
}

}  // namespace

// Returns zero, not an error, for a disabled race, a rank of zero or less, an unlisted event type
// or a rank past the end of the table. Whether the race is enabled is read from season 0,
// whichever player is being scored.
float GameModeDriverVKATour::GetVantuCupPointsFromRankAndEventType(int32_t rank, int32_t type) {
    SeasonInfo* season = VkaTour_Season(0);
    if (!season || !season->GetVantuCupEnabled() || rank <= 0) return 0.0f;
    const float* table = nullptr;
    int32_t ranks = 85;
    switch (type) {
    case kVkaEvent_Regular: table = VKATOUR_Regular_Event_Points; break;
    case kVkaEvent_Major: table = VKATOUR_Major_Event_Points; break;
    case kVkaEvent_ChampionshipSeries: table = VKATOUR_Series_Event_Points; break;
    case kVkaEvent_OppositeField: table = VKATOUR_Opposite_Event_Points; break;
    case kVkaEvent_PointsRacePlayoff: table = VKATOUR_Playoff_Event_Points; break;
    case kVkaEvent_PointsRaceFinal:
        table = VKATOUR_Championship_Event_Points;
        // Without the lower bound, rank 31 would read past the end of the 30-entry table. Rank 30
        // earns 395 and rank 31 earns zero.
        ranks = 30;
        break;
    default: return 0.0f;
    }
    return rank <= ranks ? table[rank - 1] : 0.0f;
}

// The playoff ids are two apart, and CheckVantuCupEventCriteria depends on that spacing when it
// looks up the preceding playoff as event - 2.
bool GameModeDriverVKATour::IsEventInVantuCupPlayoffs(int32_t event) {
    return event == 44 || event == 46 || event == 48 || event == 50;
}

// Field sizes of the four playoff events. Each of the last three must agree with the elimination
// limit that UpdateVantuCupPointsForAllPlayers applies after the event before it.
int32_t GameModeDriverVKATour::NumberOfPlayersForVantuCupEvent(int32_t event) {
    switch (event) {
    case 44: return 144;
    case 46: return 120;
    case 48: return 70;
    case 50: return 30;
    default: return 0;
    }
}

// Adds the points of the finished event to the running totals, then handles what follows from
// them. The order matters: totals first, then the re-seeding after event 42, then the elimination
// test, which ranks the user by the new totals. Calling it twice for one event would add the
// points twice.
void GameModeDriverVKATour::UpdateVantuCupPointsForAllPlayers(PlayerNumber_t player, uint8_t simulated) {
    SeasonInfo* season = VkaTour_Season(player);
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    VkaTourRankingInfo_t* r = VkaTour_RankingInfo(season);
    if (!t || !r || !gVKA_Simulation) return;
    const int32_t e = season->GetEventID();
    const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
    // The ranks read in the loops below come from the score rankings, so these must be current
    // before the first one is read.
    CalcScoreRankingsIfDirty(player);
    // Writes the same total to the ranking table and to the golfer's statistics counter, so that
    // the two agree. Ids outside the golfer range are skipped because they would index past the
    // points array.
    auto add = [&](int32_t entrant, float points) {
        const int32_t id = t->entrants[entrant].GetGolferID();
        if (id < 0 || id >= kVkaNumGolferIds) return;
        const float total = r->points[id].get() + points;
        r->points[id] = total;
        if (GM_Vka_StatCounts* c = VkaTour_StatCounts(season, id)) c->pointsRacePoints = total;
    };
    // Events 0 to 42 take their table from the event's own type. Ids that are neither here nor in
    // the playoffs add no points.
    if (e >= 0 && e <= 42) {
        const int32_t type = GetEventTypeFromEventID(e);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t rank = GM_VkaTourSim_GetScoreRankFromEntrantID(player, k);
            // When the user's event was simulated, entrant 0 gets zero points, yet the call still
            // runs and copies the unchanged total into the statistics counter.
            add(k, k == 0 && simulated ? 0.0f : GetVantuCupPointsFromRankAndEventType(rank, type));
        }
    } else if (IsEventInVantuCupPlayoffs(e)) {
        const int32_t type = e == 50 ? kVkaEvent_PointsRaceFinal : kVkaEvent_PointsRacePlayoff;
        int32_t listed = 0;
        // Only golfers marked as qualifiers score in a playoff, and the loop stops after 144 of
        // them. The counter rises for qualifiers alone, so other entrants do not use up places.
        for (int32_t k = 0; k < n && listed < 144; ++k) {
            const int32_t id = t->entrants[k].GetGolferID();
            if (id < 0 || id >= kVkaNumGolferIds || !r->qualifier[id]) continue;
            ++listed;
            // Rank 0 serves as the mark for a simulated user and leads to no call at all, so the
            // total stays as it was.
            const int32_t rank = k == 0 && simulated ? 0 : GM_VkaTourSim_GetScoreRankFromEntrantID(player, k);
            if (rank != 0) add(k, GetVantuCupPointsFromRankAndEventType(rank, type));
        }
    }
    // Must come after the points of event 42 are added: the seeds are drawn from these totals, and
    // the re-seeding then replaces the totals.
    if (e == 42) ReAssignVantuCupPointsForPlayoffs(player);
    if (e == 44 || e == 46 || e == 48) {
        // The limit is the first rank that drops out, one more than the next field holds. After
        // event 44 rank 120 goes on and rank 121 is out, since event 46 takes 120 players.
        const int32_t limit = e == 44 ? 121 : (e == 46 ? 71 : 31);
        const int32_t rank = UserStatRank(kStat_PointsRacePoints);
        if (rank >= limit) EliminateUser(player);
        // Tests the cut flag instead of the rank, so an entrant 0 who was already cut takes this
        // path too, even with a rank inside the limit.
        if (t->entrants[0].IsCut()) {
            // Marks the event as played for the eliminated user, which is what EventPlayed looks
            // at.
            if (VKATourSeason_EventData* d = VkaTour_EventData(season, e)) d->resultState = 1;
            GUI_QueUIMessageMessage(25, 0, 0, 0);
            if (m_fantasyPointsRace) season->IncrementSeason();
        } else {
            GUI_QueUIMessageMessage(25, 1, 0, 0);
        }
    }
}

// Sorts the golfer ids by race points and replaces the totals with fixed seed values, so the lead
// a golfer built up before the playoffs survives only as a position. The first 144 become
// qualifiers; the others lose both the mark and their points.
void GameModeDriverVKATour::ReAssignVantuCupPointsForPlayoffs(PlayerNumber_t player) {
    SeasonInfo* season = VkaTour_Season(player);
    VkaTourRankingInfo_t* r = VkaTour_RankingInfo(season);
    if (!r) return;
    int32_t order[kVkaNumGolferIds];
    // Starts from the identity order and sorts ids, not the points themselves, because the points
    // array is indexed by golfer id and has to stay that way.
    for (int32_t g = 0; g < kVkaNumGolferIds; ++g) order[g] = g;
    // An exchange sort that swaps a pair only when the earlier golfer has strictly fewer points, so
    // golfers with equal points keep a fixed order.
    for (int32_t i = 0; i < kVkaNumGolferIds; ++i)
        for (int32_t j = i + 1; j < kVkaNumGolferIds; ++j)
            if (r->points[order[i]].get() < r->points[order[j]].get()) {
                const int32_t x = order[i];
                order[i] = order[j];
                order[j] = x;
            }
    for (int32_t pos = 0; pos < kVkaNumGolferIds; ++pos) {
        const int32_t g = order[pos];
        // Both setters are used so that the statistics counters of golfers in the current field
        // follow the ranking table.
        if (pos < 144) {
            GM_VkaTourSim_SetVantuCupQualifier(player, g, 1);
            GM_VkaTourSim_SetVantuCupPoints(player, g, VKATOUR_Playoff_Initialization_Points[pos]);
        } else {
            GM_VkaTourSim_SetVantuCupQualifier(player, g, 0);
            GM_VkaTourSim_SetVantuCupPoints(player, g, 0.0f);
        }
    }
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    // After the loop a total above zero can only be a seed value, the lowest being 84700, so this
    // asks whether entrant 0 is among the 144 qualifiers.
    if (t && GM_VkaTourSim_GetVantuCupPoints(player, t->entrants[0].GetGolferID()) > 0.0f)
        season->CompleteVKAObjective(512);
    // In the fantasy race the field is set here to 144, the number NumberOfPlayersForVantuCupEvent
    // gives for event 44.
    if (m_fantasyPointsRace)
        if (VkaTourSim_CurrentTournament_t* ct = VkaTour_CurrentTournament(season)) ct->entrantCount = 144;
}

bool GameModeDriverVKATour::CheckVantuCupEventCriteria(int32_t event) {
    SeasonInfo* season = Season0();
    if (!IsEventInVantuCupPlayoffs(event) || !season) return false;
    // The first playoff has no earlier playoff to look back to, so it has its own test: the user's
    // place in the race and event 42 played. The fantasy race starts here and skips both.
    if (event == 44) {
        if (m_fantasyPointsRace) return true;
        return gVKA_Simulation && UserStatRank(kStat_PointsRacePoints) < 144 && EventPlayed(season, 42);
    }
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    // Each later playoff needs the one before it played and entrant 0 not cut. For event 48 that
    // means event 46 has a result and the user was not eliminated after it.
    return EventPlayed(season, event - 2) && t && !t->entrants[0].IsCut();
}

// Playoff events and event 60 have their own rules and return early; the other events go through
// the entry criteria table.
bool GameModeDriverVKATour::CheckCriteria(int32_t event) {
    if (IsEventInVantuCupPlayoffs(event)) return CheckVantuCupEventCriteria(event);
    SeasonInfo* season = Season0();
    // Objectives 1 and 2 are the ones CheckForLevelObjectives completes at level 0 for awards won
    // and scoring average. The finish in event 60 then decides objective 8.
    if (event == 60) return season && season->IsVKAObjectiveComplete(1) && season->IsVKAObjectiveComplete(2);
    const VkaEntryCriteria_t* c = GetEntryCriteria(event);
    // An event without criteria gets zeros here, and CriteriaSatisfied accepts criterion 0, so
    // such an event is open.
    int32_t a = c ? c->first.get() : 0, av = c ? c->firstValue.get() : 0;
    const int32_t comb = c ? c->combination.get() : 0;
    const int32_t b = c ? c->second.get() : 0, bv = c ? c->secondValue.get() : 0;
    // For the special event -1 this state of the season replaces the first criterion by number 14
    // with value 10, that is, at least ten career major wins.
    if (event == -1 && season && season->GetWon6TimeMajor() != 0) {
        a = 14;
        av = 10;
    }
    // Until the season's event id is set up, events with a first criterion stay closed while those
    // without one remain open.
    if (season && !season->GetEventIDInitialized() && a != 0) return false;
    // Combination 0 looks at the first criterion alone, 1 needs both and 2 needs either. A second
    // criterion of 0 counts as met, so under combination 2 it opens the event by itself.
    switch (comb) {
    case 0: return CriteriaSatisfied(a, av, event);
    case 1: return CriteriaSatisfied(a, av, event) && CriteriaSatisfied(b, bv, event);
    case 2: return CriteriaSatisfied(a, av, event) || CriteriaSatisfied(b, bv, event);
    default: return false;
    }
}

bool GameModeDriverVKATour::CriteriaSatisfied(int32_t criterion, int32_t value, int32_t event) {
    SeasonInfo* season = Season0();
    // Criterion numbers outside 1 to 17 put no condition on the event. This is decided before the
    // season check, so it holds even without a season.
    if (criterion <= 0 || criterion >= 18) return true;
    if (!season || !season->Own()) return false;
    const GM_Vka_StatCounts* user = VkaTour_StatCounts(season, kVkaGolferUser);
    const uint8_t* prev = season->GetPreviousUserStats();
    auto rank = [&](int32_t stat) { return gVKA_Simulation ? UserStatRank(stat) : 0; };
    auto finished = [&](int32_t e) {
        const VKATourSeason_EventData* d = VkaTour_EventData(season, e);
        return d && d->resultState.get() != 0 && d->userFinish.get() <= value;
    };
    switch (criterion) {
    // The rank alone is not enough: a user who has earned nothing this season is refused even with
    // a rank inside the limit.
    case 1: return rank(kStat_SeasonMoney) <= value && user->seasonWinnings.get() > 0;
    case 2: return rank(kStat_AllAround) <= value;
    case 3: return rank(kStat_ScoringAvg) <= value;
    case 4: return rank(kStat_DrivingDistance) <= value;
    case 5: return rank(kStat_PuttsPerRound) <= value;
    case 6: return VkaTour_UserStat(season, kUserStatSeasonMajorWins) > 0;
    // The amount is fixed in the code and the criterion's value is not used; exactly 100000 is not
    // enough.
    case 7: return user->careerWinnings.get() > 100000u;
    case 8: return rank(kStat_WorldRanking) <= value;
    case 9:
    // Reads the figures of the preceding season that GM_VkaTourSim_ClearSeason stored, as
    // big-endian 16-bit values. Season index 0 has no predecessor and is refused.
    case 10: return season->GetSeason() > 0 && LoadBig<uint16_t>(prev + kPrevStatWins) >= value;
    case 11: return user->wins.get() >= value;
    case 12: return season->GetSeason() > 0 && LoadBig<uint16_t>(prev + kPrevStatMoneyRank) <= value;
    case 13: return rank(kStat_CareerMoney) <= value;
    case 14: return VkaTour_UserStat(season, kUserStatCareerMajorWins) >= value;
    case 15: return VkaTour_UserStat(season, kUserStatSeasonMajorWins) >= value;
    case 16: return finished(11) && finished(17) && finished(20) && finished(23);
    case 17:
        // The event before the first event (0) or before the special event (-1) does not exist.
        if (event <= 0) return false;
        // The value is a finishing limit in the preceding event: for event 5 with value 10, event
        // 4 must have a result with a finish of at most 10.
        return finished(event - 1);
    default: return true;
    }
}

// Works out the progress of the current level's objectives from recorded event results and awards,
// together with the finish in the present event. The level comes from the player's season, while
// the results are written to season 0. Each objective is completed by its condition, and its
// progress figure is stored either way.
void GameModeDriverVKATour::CheckForLevelObjectives(PlayerNumber_t player) {
    SeasonInfo* season = Season0();
    SeasonInfo* current = VkaTour_Season(player);
    UserInfo* profile = GetUserInfo(0);
    if (!season || !current || !season->Own()) return;
    const int32_t f = UserFinish(player);
    const int32_t e = season->GetEventID();
    const int32_t level = current->GetCurrentVKALevel();
    auto levelOf = [&](int32_t ev) {
        const GM_VkaTour_EventSlot_t* info = GetEventInfo(ev);
        return info ? info->tourLevel.get() : -1;
    };
    // Event awards live in the user's profile, not in the season, and the first byte is the won
    // flag. Without a profile nothing counts as won.
    auto awardWon = [&](int32_t ev) {
        const VKAEventAwardInfo_t* a = profile ? profile->GetVKAEventAwardInfo(static_cast<unsigned long>(ev)) : nullptr;
        return a && a->bytes[0] != 0;
    };
    if (level == 0) {
        int32_t w = 0;
        for (int32_t ev = 0; ev <= 60; ++ev) w += levelOf(ev) == 0 && awardWon(ev) ? 1 : 0;
        // Needs four wins at this level: either four recorded awards, or three and a first place
        // in the present event.
        if (w >= 4 || (w >= 3 && f == 1)) season->CompleteVKAObjective(1);
        season->SetDataForVKAObjective(1, w + (f == 1 ? 1 : 0));
        GM_VkaTourSim_SetStatsDirty(1);
        const float avg = GM_VkaTourSim_GetStatValueFromGolferID(player, kVkaGolferUser, kStat_ScoringAvg);
        // An average of zero means there is no scoring figure yet, and it must not pass as a score
        // below 74.
        if (avg > 0.0f && avg <= 74.0f) season->CompleteVKAObjective(2);
        // The progress figure is an integer, so the fraction of the average is not kept, while the
        // test above uses the full value.
        season->SetDataForVKAObjective(2, F2I32(avg));
        if (e == 60) {
            // The lower bound keeps out a finish of 0, which is not a placing.
            if (f >= 1 && f <= 30) season->CompleteVKAObjective(8);
            season->SetDataForVKAObjective(8, f);
        }
    } else if (level == 1) {
        int32_t p = 0, t = 0, w = 0;
        // Counts events of level 1 by the finish stored in the season: p takes those with a
        // finish, t those in the top ten. The wins in w come from the profile's awards instead.
        for (int32_t ev = 0; ev < kVkaNumEvents; ++ev) {
            if (levelOf(ev) != 1) continue;
            const VKATourSeason_EventData* d = VkaTour_EventData(season, ev);
            const int32_t fin = d ? d->userFinish.get() : 0;
            p += fin >= 1 ? 1 : 0;
            t += fin >= 1 && fin <= 10 ? 1 : 0;
            w += awardWon(ev) ? 1 : 0;
        }
        if (p >= 6) season->CompleteVKAObjective(16);
        season->SetDataForVKAObjective(16, p + 1);
        const bool top10 = f >= 1 && f <= 10;
        if (t >= 4 || (t >= 3 && top10)) season->CompleteVKAObjective(32);
        season->SetDataForVKAObjective(32, t + (top10 ? 1 : 0));
        if (w >= 3 || (w >= 2 && f == 1)) season->CompleteVKAObjective(64);
        season->SetDataForVKAObjective(64, w + (f == 1 ? 1 : 0));
    } else if (level == 2) {
        // The present event helps the count only if it is a major; a win elsewhere leaves the
        // progress at the recorded number.
        const bool major = GetEventTypeFromEventID(e) == kVkaEvent_Major;
        int32_t m = 0;
        for (int32_t ev = 0; ev < kVkaNumEvents; ++ev)
            m += levelOf(ev) == 2 && GetEventTypeFromEventID(ev) == kVkaEvent_Major && awardWon(ev) ? 1 : 0;
        // Two major wins are needed: with one recorded, a win in a major now completes the
        // objective.
        if (m >= 2 || (m >= 1 && f == 1 && major)) season->CompleteVKAObjective(256);
        season->SetDataForVKAObjective(256, m + (f == 1 && major ? 1 : 0));
    }
}

// Moves to the next level when the three objectives of level 0 or level 1 are complete; otherwise
// it advances the season once that is finished. Level 2 has no further level and takes the second
// way.
void GameModeDriverVKATour::CheckForLevelAdvancement() {
    SeasonInfo* season = Season0();
    if (!season || !season->Own()) return;
    const int32_t level = season->GetCurrentVKALevel();
    const bool done0 = level == 0 && season->IsVKAObjectiveComplete(1) && season->IsVKAObjectiveComplete(2) &&
                       season->IsVKAObjectiveComplete(8);
    const bool done1 = level == 1 && season->IsVKAObjectiveComplete(16) && season->IsVKAObjectiveComplete(32) &&
                       season->IsVKAObjectiveComplete(64);
    // m_justWon is tested on both ways out, so once a level has been won, further calls neither
    // raise the level nor advance the season until the flag is cleared.
    if ((done0 || done1) && !m_justWon) {
        m_justWon = 1;
        if (level < 2) {
            AdvanceSeason();
            m_levelAdvanceShown = 1;
        }
        season->SetCurrentVKALevel(level + 1);
        // The new season's first event was looked up before the level rose, and the season's clear has
        // emptied the user's event count the look-up tests: take the new level's first event.
        if (level < 2 && season->GetSeason() < 30) season->SetEventID(GetEventOnOrAfter(0));
        return;
    }
    if (IsFinishedCurrentSeason() && !m_justWon) AdvanceSeason();
}

bool GameModeDriverVKATour::StartingFresh() {
    SeasonInfo* season = Season0();
    const GM_Vka_StatCounts* user = VkaTour_StatCounts(season, kVkaGolferUser);
    // Season index 0 with no events counted for the user; a missing season or missing counters
    // gives false.
    return season && season->GetSeason() == 0 && user && user->events.get() == 0;
}

// Clears the race totals, qualifier marks and ranking window of each golfer id, then gives the
// tour golfers made-up past results in a shuffled order, so that the ranking is not empty at the
// start.
void GameModeDriverVKATour::InitVKARankings() {
    SeasonInfo* season = Season0();
    VkaTourRankingInfo_t* r = VkaTour_RankingInfo(season);
    if (!r) return;
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    const int32_t n = gVKA_Simulation ? GM_VkaTourSim_GetNumEntrants(0) : 0;
    for (int32_t g = 0; g < kVkaNumGolferIds; ++g) {
        r->points[g] = 0.0f;
        for (int32_t e = 0; e < n; ++e)
            if (t->entrants[e].GetGolferID() == g)
                if (GM_Vka_StatCounts* c = VkaTour_StatCounts(season, g)) c->pointsRacePoints = 0.0f;
        r->qualifier[g] = 0;
        for (auto& v : r->entries[g]) v = 0;
    }
    // The four ids from kVkaGolferUser on take the first four places and the tour golfers follow.
    // The shuffle starts at index 4, so those four are never mixed in.
    int32_t order[kVkaNumGolferIds];
    for (int32_t i = 0; i < 4; ++i) order[i] = kVkaGolferUser + i;
    for (int32_t i = 4; i < kVkaNumGolferIds; ++i) order[i] = i - 4;
    for (int32_t p = 4; p < kVkaNumGolferIds; ++p) {
        // Picks from p up to the last index, so golfers already placed are not moved again and the
        // array stays a permutation.
        const int32_t q = p + static_cast<int32_t>(Misc_RandFunc(RANDOM_GAME) % static_cast<uint32_t>(kVkaNumGolferIds - p));
        const int32_t x = order[p];
        order[p] = order[q];
        order[q] = x;
    }
    // Steps down by 5 for each golfer in shuffled order: 295, 290 and so on to 5, then zero. That
    // gives 59 golfers a positive start and leaves the others without points.
    int32_t points = 295;
    for (int32_t i = 0; i < kVkaNumGolferIds; ++i) {
        const int32_t g = order[i];
        if (g >= kVkaGolferUser) continue;
        // Entries hold tenths of a point, so 295 is stored as 2950. Golfer 173 always gets 3000,
        // just above the best of the others, wherever the shuffle put him.
        const int16_t v = static_cast<int16_t>(g == 173 ? 3000 : F2I32(10.0f * static_cast<float>(points)));
        // Fills 21 of the 122 slots. GM_VkaTourSim_GetNewRankPointToMakeAverage divides by at
        // least 20, so 21 equal entries average to their own value and are not diluted.
        for (int32_t k = 101; k <= 121; ++k) r->entries[g][k] = v;
        // Golfer 173 does not use up a step, so the series of the others has no gap.
        if (g != 173) points = points > 5 ? points - 5 : 0;
    }
}
