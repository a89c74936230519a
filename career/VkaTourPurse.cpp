// Tour purses, ranking points and end-of-tournament awards: the payout table and its ties, bracket
// payouts, the rolling 122-event ranking window with the star golfer's adjustment, the points-race
// fields, the season and career awards with their guard, clearing a season, and the tour part of the
// mid-round save.
#include <cmath>
#include <cstring>

#include "career/GameModeDriverVKATour.h"
#include "career/MidRoundSave.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "game/GameState.h"
#include "core/GLOBALS.h"
#include "hud/GUI.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"

// Shares of the purse by zero-based place. The seventy values add up to 1, with 0.18 for the
// winner, and GM_VkaTourSim_GetPlacePrize relies on this when it rescales the remaining 0.82.
const float gTournamentPayoutRatios[70] = {
    0.18f,    0.108f,   0.068f,   0.048f,   0.04f,    0.036f,   0.0335f,  0.031f,   0.029f,   0.027f,
    0.025f,   0.023f,   0.021f,   0.019f,   0.018f,   0.017f,   0.016f,   0.015f,   0.014f,   0.013f,
    0.012f,   0.0112f,  0.0104f,  0.0096f,  0.0088f,  0.008f,   0.0077f,  0.0074f,  0.0071f,  0.0068f,
    0.0065f,  0.0062f,  0.0059f,  0.00565f, 0.0054f,  0.00515f, 0.0049f,  0.0047f,  0.0045f,  0.0043f,
    0.0041f,  0.0039f,  0.0037f,  0.0035f,  0.0033f,  0.0031f,  0.0029f,  0.00274f, 0.0026f,  0.00252f,
    0.00246f, 0.0024f,  0.00236f, 0.00232f, 0.0023f,  0.00228f, 0.00226f, 0.00224f, 0.00222f, 0.0022f,
    0.00218f, 0.00216f, 0.00214f, 0.00212f, 0.0021f,  0.00208f, 0.00206f, 0.00204f, 0.00202f, 0.002f,
};

namespace {

GameModeDriverVKATour& Tour() { return vkaModeDriver; }

// The season, month and career totals are raised together. The month total is cleared separately
// by the end-of-tournament award check, so it cannot be derived from the other two. A golfer
// without counters is ignored.
void AddWinnings(GM_Vka_StatCounts* c, int32_t amount) {
    if (!c) return;
    c->seasonWinnings = static_cast<uint32_t>(c->seasonWinnings.get() + static_cast<uint32_t>(amount));
    c->monthWinnings = static_cast<uint32_t>(c->monthWinnings.get() + static_cast<uint32_t>(amount));
    c->careerWinnings = static_cast<uint32_t>(c->careerWinnings.get() + static_cast<uint32_t>(amount));
}

// Mode 1 marks a bracket tournament, whose finishes come from the bracket and not from scores. An
// event without tournament data is treated as an ordinary one.
bool IsBracketEvent(int32_t event) {
    const VkaTournament_t* t = Tour().GetTournament(event);
    return t && t->mode == 1;
}

void QueueAward(int32_t award, int32_t category) { GUI_QueUIMessageMessage(10, award, category, 0); }

int32_t StatLeader(PlayerNumber_t player, int32_t stat) { return GM_VkaTourSim_GetGolferIDFromStatRow(player, stat, 0); }

}  // namespace

// ---- user statistics ---------------------------------------------------------------------------------------

uint16_t VkaTour_UserStat(SeasonInfo* season, int32_t offset) {
    // Fields of the user statistics block are big-endian 16-bit values at byte offsets. Without an
    // owned season this reads as zero, and the setter below drops the write.
    if (!season || !season->Own()) return 0;
    return LoadBig<uint16_t>(season->GetUserStats() + offset);
}
void VkaTour_SetUserStat(SeasonInfo* season, int32_t offset, uint16_t value) {
    if (!season || !season->Own()) return;
    StoreBig<uint16_t>(season->GetUserStats() + offset, value);
}

// ---- payouts -------------------------------------------------------------------------------------------------

int32_t GM_VkaTourSim_GetPlacePrize(int32_t purse, int32_t firstPrize, int32_t place) {
    // The place is zero-based, so 0 is the winner and 69 the last paid place.
    if (place < 0 || place >= 70) return 0;
    if (place == 0) return firstPrize;
    // With no purse the remainder's share F / P cannot be formed: the places after the first get nothing.
    if (purse == 0) return 0;
    const float p = static_cast<float>(purse);
    // The winner's prize is given, so the table shares of the other places are scaled to what it
    // leaves. With a purse of 1000000 and a first prize of 200000, second place gets 0.108 *
    // 1000000 * 0.8 / 0.82, about 105366, which is paid as 105370.
    const float share = 1.0f - static_cast<float>(firstPrize) / p;
    const float r = 0.1f * gTournamentPayoutRatios[place] * p * share / (1.0f - gTournamentPayoutRatios[0]);
    // The factor 0.1 above and the 10 here round the prize to the nearest multiple of ten.
    return 10 * F2I32(std::round(r));
}

// Pays one group of tied rows an equal part of the pool: to the entrant record, to the golfer's
// totals and, for the user, as money through the tour driver. An empty group returns at once,
// which DistributeWinnings relies on for its first group and which keeps the division below from a
// zero count.
void SplitWinnings(PlayerNumber_t player, int32_t pool, int32_t firstRow, int32_t rowCount) {
    if (rowCount <= 0) return;
    SeasonInfo* season = VkaTour_Season(player);
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    if (!t) return;
    // Shares are whole amounts, so the parts need not add up to the pool: 1000 among three gives
    // 333 each.
    const int32_t share = F2I32(static_cast<float>(pool) / static_cast<float>(rowCount));
    for (int32_t row = firstRow; row < firstRow + rowCount; ++row) {
        const int32_t e = GM_VkaTourSim_GetEntrantIDFromScoreRow(player, row);
        if (e < 0 || e >= kVkaMaxEntrants) continue;
        t->entrants[e].winnings = static_cast<uint32_t>(share);
        AddWinnings(VkaTour_StatCounts(season, t->entrants[e].GetGolferID()), share);
        // Entrant 0 must also carry the user's golfer id before money is credited to the player.
        if (e == 0 && t->entrants[0].GetGolferID() == kVkaGolferUser) Tour().AwardMoney(player, share);
    }
}

// Turns bracket progress into a finish: 1 for the winner, 2 for the losing finalist, 3 for a
// semi-final loser, 4 and 5 for the two rounds before that, and 6 for a golfer found in no round.
int32_t GM_VkaTourSim_GetBracketFinish(int32_t event, int32_t golfer) {
    const VKATourSeason_EventData* d = VkaTour_EventData(VkaTour_Season(0), event);
    if (d && d->bracketGolfers[GM_VkaTourSim_GetBracketWinnerPosition(d->bracketBits.get())] == golfer) return 1;
    int32_t last = -1;
    // Keeps the latest round in which the golfer holds a position. Reaching round 3 without
    // winning gives 5 - 3 = 2, and round 0 alone gives 5 - 0 = 5.
    for (int32_t round = 0; round < 4; ++round)
        if (Tour().GetGolferTierPosition(event, round, golfer) >= 0) last = round;
    return 5 - last;
}

namespace {

// The golfer id of a bracket golfer: the user's created golfers are golfer id 174 (entrant 0).
int32_t BracketGolferID(Golfer_t golfer) {
    // Golfer numbers from 61 up stand for the user. For the others an id outside 1 to
    // kVkaNumTourGolfers - 1 becomes -1, which the callers take as a sign to skip the bracket
    // position.
    if (golfer >= 61) return kVkaGolferUser;
    const int32_t id = GM_VkaTourSim_GetGolferIDFromGolferEnum(golfer);
    return id > 0 && id < kVkaNumTourGolfers ? id : -1;
}

// Pays the 16 bracket positions by finish. Golfers knocked out in the same round share one finish
// and get the same prize, the average of the places they cover.
void PayBracket(PlayerNumber_t player, int32_t purse, int32_t firstPrize) {
    SeasonInfo* season = VkaTour_Season(player);
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    const int32_t event = season ? season->GetEventID() : 0;
    const VKATourSeason_EventData* d = VkaTour_EventData(season, event);
    if (!t || !d) return;
    auto place = [&](int32_t k) { return GM_VkaTourSim_GetPlacePrize(purse, firstPrize, k); };
    // Both ends are included, and the integer division drops a remainder.
    auto average = [&](int32_t from, int32_t to) {
        int32_t sum = 0;
        for (int32_t k = from; k <= to; ++k) sum += place(k);
        return sum / (to - from + 1);
    };
    // Indexed by finish, with zero at 0 and 6. The groups cover 1, 1, 2, 4 and 8 places, together
    // the 16 positions. With a purse of 1000000 and a first prize of 180000, places 2 and 3 are
    // worth 68000 and 48000, so each semi-final loser gets 58000.
    const int32_t prizes[7] = {0, firstPrize, place(1), average(2, 3), average(4, 7), average(8, 15), 0};
    const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
    for (int32_t pos = 0; pos < 16; ++pos) {
        const Golfer_t golfer = d->bracketGolfers[pos];
        const int32_t finish = GM_VkaTourSim_GetBracketFinish(event, golfer);
        const int32_t prize = finish >= 1 && finish <= 6 ? prizes[finish] : 0;
        const int32_t id = BracketGolferID(golfer);
        if (id < 0) continue;
        // The bracket names golfers, while winnings are kept by entrant, so the entrant has to be
        // searched for; the user is always entrant 0. A golfer who is not among the entrants still
        // has the prize added to his totals below.
        int32_t entrant = -1;
        if (golfer >= 61) entrant = 0;
        else
            for (int32_t e = 0; e < n && entrant < 0; ++e)
                if (t->entrants[e].GetGolferID() == id) entrant = e;
        if (entrant >= 0) t->entrants[entrant].winnings = static_cast<uint32_t>(prize);
        AddWinnings(VkaTour_StatCounts(season, id), prize);
        if (entrant == 0 && t->entrants[0].GetGolferID() == kVkaGolferUser) Tour().AwardMoney(player, prize);
    }
}

}  // namespace

// Walks the leaderboard from the top and gathers rows of equal rank into a group. The prizes of
// the places a group covers are pooled, then split evenly. A group is paid when the next rank
// appears, and the last one after the loop. A second call for the same event would add the
// winnings to the totals again.
void GM_VkaTourSim_DistributeWinnings(PlayerNumber_t player, int32_t purse, int32_t firstPrize) {
    SeasonInfo* season = VkaTour_Season(player);
    if (!VkaTour_CurrentTournament(season) || !gVKA_Simulation) return;
    if (IsBracketEvent(season->GetEventID())) {
        PayBracket(player, purse, firstPrize);
        return;
    }
    // Rows and ranks are read from the score rankings below, so a stale order would pay the wrong
    // golfers.
    CalcScoreRankingsIfDirty(player);
    const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    int32_t groupRank = -1, groupFirst = 0, groupRows = 0, pool = 0;
    for (int32_t row = 0; row < n; ++row) {
        const int32_t e = GM_VkaTourSim_GetEntrantIDFromScoreRow(player, row);
        // The first cut entrant ends the payout, so the rows of cut players have to follow those
        // who made the cut. The group gathered so far is still paid after the loop.
        if (e < 0 || e >= kVkaMaxEntrants || t->entrants[e].IsCut()) break;
        const int32_t rank = GM_VkaTourSim_GetScoreRankFromEntrantID(player, e);
        if (rank != groupRank) {
            // On the first row the group is still empty and this call does nothing.
            SplitWinnings(player, pool, groupFirst, groupRows);
            groupRows = 0;
            pool = 0;
            // A tie that begins after the 70 paid places earns nothing. The group was emptied just
            // before, so the final call pays nobody twice.
            if (row >= 70) break;
            groupRank = rank;
            groupFirst = row;
        }
        // Rows past the paid places add no money but still count as sharers. With a purse of
        // 1000000 and a first prize of 180000, a tie over rows 68 to 71 pools 2020 + 2000 and pays
        // 1005 to each of the four.
        if (row < 70) pool += GM_VkaTourSim_GetPlacePrize(purse, firstPrize, row);
        ++groupRows;
    }
    SplitWinnings(player, pool, groupFirst, groupRows);
}

int32_t GM_VkaTourSim_GetLeaderboardWinningsFromEntrantID(PlayerNumber_t player, int32_t entrant) {
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(VkaTour_Season(player));
    if (!t || entrant < 0 || entrant >= kVkaMaxEntrants) return 0;
    return static_cast<int32_t>(t->entrants[entrant].winnings.get());
}

// ---- rank points -----------------------------------------------------------------------------------------------

void GM_VkaTourSim_UpdateRankPointsForAllEntrants(PlayerNumber_t player, int32_t slot) {
    SeasonInfo* season = VkaTour_Season(player);
    VkaTourRankingInfo_t* r = VkaTour_RankingInfo(season);
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    if (!r || !t || slot < 0 || slot >= 122) return;
    // Empties the slot for every golfer first, so that those who did not play get zero instead of
    // keeping the result that stood there before.
    for (auto& golfer : r->entries) golfer[slot] = 0;
    const int32_t event = season->GetEventID();
    if (IsBracketEvent(event)) {
        const VKATourSeason_EventData* d = VkaTour_EventData(season, event);
        if (!d) return;
        for (int32_t pos = 0; pos < 16; ++pos) {
            const Golfer_t golfer = d->bracketGolfers[pos];
            const int32_t id = BracketGolferID(golfer);
            if (id < 0) continue;
            const int32_t finish = GM_VkaTourSim_GetBracketFinish(event, golfer);
            // Points are stored as tenths in a signed 16-bit entry, so 12.5 points become 125.
            // Readers divide by ten again.
            r->entries[id][slot] = static_cast<int16_t>(F2I32(10.0f * Tour().GetRankPoints(event, finish)));
        }
        return;
    }
    CalcScoreRankingsIfDirty(player);
    const int32_t n = GM_VkaTourSim_GetNumEntrants(player);
    for (int32_t e = 0; e < n; ++e) {
        const int32_t id = t->entrants[e].GetGolferID();
        if (id < 0 || id >= kVkaNumGolferIds) continue;
        const int32_t rank = GM_VkaTourSim_GetScoreRankFromEntrantID(player, e);
        r->entries[id][slot] = static_cast<int16_t>(F2I32(10.0f * Tour().GetRankPoints(event, rank)));
    }
}

// Solves the average for one unknown, the entry in the given slot: new entry = divisor * average -
// sum of the other entries. With 25 positive entries totalling 100.0 points, of which the slot
// holds 4.0, a target of 5.0 needs 125 - 96 = 29.0.
float GM_VkaTourSim_GetNewRankPointToMakeAverage(int32_t golfer, int32_t slot, float average) {
    VkaTourRankingInfo_t* r = VkaTour_RankingInfo(VkaTour_Season(0));
    if (!r || golfer < 0 || golfer >= kVkaNumGolferIds || slot < 0 || slot >= 122) return 0.0f;
    int32_t sum = 0, above = 0;
    for (int32_t k = 0; k < 122; ++k) {
        const int32_t v = r->entries[golfer][k].get();
        sum += v;
        if (v > 0) ++above;
    }
    const float s = static_cast<float>(sum) / 10.0f;
    const float e = static_cast<float>(r->entries[golfer][slot].get()) / 10.0f;
    // The divisor is the number of positive entries, but at least 20, so a golfer with few results
    // cannot reach a high average from a handful of them.
    const float n = static_cast<float>(above < 20 ? 20 : above);
    // The need is kept as its low 16 bits: a negative need wraps here and comes back negative once the
    // caller stores it in a signed entry.
    const int64_t need = static_cast<int64_t>(10.0f * (n * average - (s - e)));
    // A need of -50 tenths becomes 65486 here and is returned as 6548.6, so the result is not a
    // plain point value until it is back in a 16-bit entry.
    const uint16_t wrapped = static_cast<uint16_t>(need);
    return static_cast<float>(wrapped) / 10.0f;
}

// Keeps golfer 173 near the top of the world ranking: if he is outside the first four, his entry
// in this slot is replaced by the one that yields a chosen average. It belongs after the slot has
// been filled, because GM_VkaTourSim_UpdateRankPointsForAllEntrants clears the slot for all
// golfers.
void GM_VkaTourSim_VKARankKorvoCheat(PlayerNumber_t player, int32_t slot) {
    SeasonInfo* season = VkaTour_Season(player);
    VkaTourRankingInfo_t* r = VkaTour_RankingInfo(season);
    if (!r || slot < 0 || slot >= 122 || !gVKA_Simulation) return;
    GM_VkaTourSim_SetStatsDirty(1);
    CalcAllStatsIfDirty(player);
    int32_t top[4];
    for (int32_t i = 0; i < 4; ++i) {
        top[i] = GM_VkaTourSim_GetGolferIDFromStatRow(player, kStat_WorldRanking, i);
        // Already among the first four, so nothing is changed and no random number is drawn.
        if (top[i] == 173) return;
    }
    auto avg = [&](int32_t i) { return VkaTourSim_WorldRankingValue(season, top[i]); };
    float target;
    // With the user in the lead, the target is the midpoint of two neighbours in the top four, so
    // at best it lies between first and second and does not pass the user.
    if (top[0] == kVkaGolferUser) {
        const int32_t k = static_cast<int32_t>(Misc_RandFunc(RANDOM_GAME) % 3u);
        target = (avg(k + 1) + avg(k)) * 0.5f;
    } else {
        const int32_t k = static_cast<int32_t>(Misc_RandFunc(RANDOM_GAME) % 3u);
        // With someone else in the lead, one draw in three aims above him by his own margin over
        // second: averages of 10 and 8 give a target of 12. The other draws aim between first and
        // second or between second and third.
        if (k == 0) target = avg(0) + (avg(0) - avg(1));
        else target = (avg(k) + avg(k - 1)) * 0.5f;
    }
    r->entries[173][slot] = static_cast<int16_t>(F2I32(10.0f * GM_VkaTourSim_GetNewRankPointToMakeAverage(173, slot, target)));
    // The changed entry alters the world ranking, so statistics computed above are out of date
    // again.
    GM_VkaTourSim_SetStatsDirty(1);
}

void GM_VkaTourSim_CountConsecutiveNumberOneVKARank(PlayerNumber_t player) {
    SeasonInfo* season = VkaTour_Season(player);
    if (!season || !season->Own() || !gVKA_Simulation) return;
    GM_VkaTourSim_SetStatsDirty(1);
    CalcAllStatsIfDirty(player);
    if (StatLeader(player, kStat_WorldRanking) == kVkaGolferUser) {
        const uint16_t n = VkaTour_UserStat(season, kUserStatConsecutiveNumberOne);
        // The count stops at 65535, since one more would wrap the 16-bit field to zero and lose
        // the run.
        if (n < 0xFFFF) VkaTour_SetUserStat(season, kUserStatConsecutiveNumberOne, static_cast<uint16_t>(n + 1));
    } else {
        VkaTour_SetUserStat(season, kUserStatConsecutiveNumberOne, 0);
        season->GetUserStats()[kUserStatLostNumberOne] = 0;
    }
}

// ---- points-race fields -------------------------------------------------------------------------------------

void GM_VkaTourSim_SetVantuCupPoints(PlayerNumber_t player, int32_t golfer, float points) {
    // The ranking table takes the points for each valid golfer id, while the statistics counter is
    // changed only for golfers in the current field. Out-of-range ids are ignored, which keeps the
    // array access inside its bounds.
    SeasonInfo* season = VkaTour_Season(player);
    VkaTourRankingInfo_t* r = VkaTour_RankingInfo(season);
    if (!r || golfer < 0 || golfer >= kVkaNumGolferIds) return;
    r->points[golfer] = points;
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    const int32_t n = gVKA_Simulation ? GM_VkaTourSim_GetNumEntrants(player) : 0;
    bool inField = false;
    for (int32_t e = 0; e < n; ++e) inField = inField || t->entrants[e].GetGolferID() == golfer;
    if (inField)
        if (GM_Vka_StatCounts* c = VkaTour_StatCounts(season, golfer)) c->pointsRacePoints = points;
}

float GM_VkaTourSim_GetVantuCupPoints(PlayerNumber_t player, int32_t golfer) {
    VkaTourRankingInfo_t* r = VkaTour_RankingInfo(VkaTour_Season(player));
    if (!r || golfer < 0 || golfer >= kVkaNumGolferIds) return 0.0f;
    return r->points[golfer].get();
}

void GM_VkaTourSim_SetVantuCupQualifier(PlayerNumber_t player, int32_t golfer, uint8_t qualified) {
    VkaTourRankingInfo_t* r = VkaTour_RankingInfo(VkaTour_Season(player));
    if (!r || golfer < 0 || golfer >= kVkaNumGolferIds) return;
    // UpdateVantuCupPointsForAllPlayers reads this mark to decide who scores in the playoffs.
    r->qualifier[golfer] = qualified;
}

// ---- awards -------------------------------------------------------------------------------------------------------

bool GM_VkaTourSim_AwardGuard(PlayerNumber_t player, uint8_t* flag) {
    // Lets an award through once: the flag is the award's own byte in the profile, set on success
    // and refused from then on. The conditions come before the flag is touched, so a refused
    // attempt does not use the award up.
    if (!flag) return false;
    GameModeDriverManager* m = GMDriverMgr();
    if (m && m->IsInFantasyVantuMode()) return false;
    const IGameData* g = GameMgr()->GetGameData();
    // Allowed mulligans rule awards out, except in game mode 14, where the setting is disregarded.
    const bool mulligansAllowed = g->GetMulliganType() != 0 && GameMgr()->DEPRECATED_GetGameModeID() != 14;
    if (mulligansAllowed || g->IsHandicapped()) return false;
    // Only the player indices 0 to 3 held by a human can earn an award.
    if (player < 0 || player > 3 || PLR_IsAIPlayer(player)) return false;
    UserInfo* profile = GetUserInfo(static_cast<unsigned char>(player));
    if (!profile || !profile->mValid) return false;
    if (*flag) return false;
    *flag = 1;
    return true;
}

// Records which of four particular events the user has won, one flag byte each. Other events leave
// the flags alone. The end-of-tournament check gives a career award once the four flags are set.
void GM_VkaTourSim_SetCareerMajorWin(int32_t event) {
    SeasonInfo* season = VkaTour_Season(0);
    if (!season || !season->Own()) return;
    int32_t k = -1;
    switch (event) {
    case 7: k = 0; break;
    case 14: k = 1; break;
    case 17: k = 2; break;
    case 20: k = 3; break;
    default: return;
    }
    season->GetUserStats()[kUserStatMajorFlags + k] = 1;
}

void PlayVKAAwardVideo(int32_t movie, int32_t variants) {
    if (movie < 0 || movie > 5) return;
    if (currentLanguage == 1 || gg.mode == GS_FE_RUN) return;
    // At least 1, because the draw below takes a remainder by this number. Movie 2 with three
    // variants plays 2, 3 or 4.
    const uint32_t n = variants > 0 ? static_cast<uint32_t>(variants) : 1u;
    GUI_QueUIMessageMessage(7, movie + static_cast<int32_t>(Misc_RandFunc(RANDOM_GAME) % n), 0, 0);
}

// Updates the user's win counters first, then tests the awards against them. After that come the
// awards of the level, the season, the month and the career. Each goes through the guard, so it is
// given at most once per profile.
void GM_VkaTourSim_CheckEndOfTournamentAward(PlayerNumber_t player, uint8_t userTookPart, uint8_t userWon) {
    SeasonInfo* season = VkaTour_Season(player);
    UserInfo* profile = player >= 0 && player < 4 ? GetUserInfo(static_cast<unsigned char>(player)) : nullptr;
    GM_Vka_StatCounts* c = VkaTour_StatCounts(season, kVkaGolferUser);
    if (!season || !c || !gVKA_Simulation) return;
    const int32_t event = season->GetEventID();
    const GM_VkaTour_EventSlot_t* info = Tour().GetEventInfo(event);
    const bool major = info && info->major != 0;
    // Counters hold at 65535 instead of wrapping to zero.
    auto inc = [&](int32_t offset) {
        const uint16_t v = VkaTour_UserStat(season, offset);
        if (v < 0xFFFF) VkaTour_SetUserStat(season, offset, static_cast<uint16_t>(v + 1));
    };
    if (userWon && major) {
        inc(kUserStatCareerMajorWins);
        inc(kUserStatSeasonMajorWins);
        GM_VkaTourSim_SetCareerMajorWin(event);
    }
    // A tournament the user did not take part in leaves the run of wins as it is; one played
    // without winning ends it.
    if (userTookPart) {
        if (userWon) inc(kUserStatConsecutiveWins);
        else VkaTour_SetUserStat(season, kUserStatConsecutiveWins, 0);
    }
    // The leader tests below need rankings that include this tournament's results.
    GM_VkaTourSim_SetStatsDirty(1);
    CalcAllStatsIfDirty(player);
    const int32_t level = season->GetCurrentVKALevel();
    auto guard = [&](AwardInfo_t* a) { return a && GM_VkaTourSim_AwardGuard(player, &a->bytes[0]); };
    if (event == 50 && GM_VkaTourSim_IsLeaderForStat(player, kVkaGolferUser, kStat_PointsRacePoints) && level == 2) {
        GameModeDriverManager* m = GMDriverMgr();
        // The guard refuses awards in this mode, so the message and the video are queued directly
        // and nothing is recorded in the profile.
        if (m && m->IsInFantasyVantuMode()) {
            GUI_QueUIMessageMessage(10, 4, 1, 0);
            PlayVKAAwardVideo(4, 1);
        } else if (GM_VkaTourSim_GetStatValueFromGolferID(player, kVkaGolferUser, kStat_PointsRacePoints) > 0.0f &&
                   profile && guard(profile->GetVKAMajorAwardInfo(4)) && season->GetVantuCupEnabled()) {
            season->CompleteVKAObjective(1024);
            QueueAward(4, 1);
            PlayVKAAwardVideo(4, 1);
        }
    }
    if (level == 1 && c->wins.get() >= 4 && profile && guard(profile->GetVKAMajorAwardInfo(0))) {
        QueueAward(0, 1);
        PlayVKAAwardVideo(2, 1);
    }
    const int32_t next = Tour().GetNextEvent();
    // No next event means the season is over, which is when the season-long leaders can be
    // settled.
    if (next == -1 && level == 2 && profile) {
        if (GM_VkaTourSim_IsLeaderForStat(player, kVkaGolferUser, kStat_PlayerOfYearPoints) &&
            guard(profile->GetVKAMajorAwardInfo(1))) {
            QueueAward(1, 1);
            PlayVKAAwardVideo(1, 1);
        }
        if (GM_VkaTourSim_IsLeaderForStat(player, kVkaGolferUser, kStat_SeasonMoney) && guard(profile->GetVKAMajorAwardInfo(2)))
            QueueAward(2, 1);
        // At least 15 events are required, so a low average from a few starts does not win.
        if (c->events.get() >= 15 && GM_VkaTourSim_IsLeaderForStat(player, kVkaGolferUser, kStat_ScoringAvg) &&
            guard(profile->GetVKAMajorAwardInfo(3)))
            QueueAward(3, 1);
    }
    // Golfer of the month: decided when the month changes or the season ends.
    const int32_t s = Tour().GetCurrentSeason();
    const CalDate end = Tour().GetEndDate(event, s);
    uint32_t month = 0, day = 0, year = 0;
    CalDate endCopy = end;
    CalDate_GetMDY(&endCopy, &month, &day, &year);
    // The month closes when the season ends or when the next event ends in a different month. Two
    // events ending in the same month leave it open.
    bool monthEnds = next == -1;
    if (!monthEnds) {
        CalDate nextEnd = Tour().GetEndDate(next, s);
        uint32_t m2 = 0, d2 = 0, y2 = 0;
        CalDate_GetMDY(&nextEnd, &m2, &d2, &y2);
        monthEnds = m2 != month;
    }
    if (monthEnds) {
        const uint32_t mine = c->monthWinnings.get();
        // The user wins when no tour golfer has earned more this month, so a tie goes to the user.
        // The loop stops at the first golfer who did.
        bool won = true;
        for (int32_t g = 0; g < kVkaNumTourGolfers && won; ++g)
            if (const GM_Vka_StatCounts* o = VkaTour_StatCounts(season, g)) won = o->monthWinnings.get() <= mine;
        // The calendar month runs from 1 to 12 and the award index from 0 to 11.
        if (won && month >= 1 && month <= 12 && profile &&
            guard(profile->GetVKAGolferOfTheMonthAwardInfo(month - 1)))
            QueueAward(static_cast<int32_t>(month - 1), 2);
        // The month totals start again for everyone, whether or not the user won; otherwise the
        // next month would include this one's money.
        for (int32_t g = 0; g < kVkaNumGolferIds; ++g)
            if (GM_Vka_StatCounts* o = VkaTour_StatCounts(season, g)) o->monthWinnings = 0;
    }
    if (!profile) return;
    const uint8_t* flags = season->GetUserStats() + kUserStatMajorFlags;
    // The career awards are recorded by the guard's flag alone. Its result is not used, so no
    // message is queued for them here.
    if (c->careerWins.get() >= 83) guard(profile->GetVKACareerAwardInfo(0));
    if (VkaTour_UserStat(season, kUserStatCareerMajorWins) >= 19) guard(profile->GetVKACareerAwardInfo(1));
    if (VkaTour_UserStat(season, kUserStatConsecutiveWins) >= 12) guard(profile->GetVKACareerAwardInfo(4));
    if (GM_VkaTourSim_GetStatRankFromGolferID(player, kVkaGolferUser, kStat_WorldRanking) == 1)
        guard(profile->GetVKACareerAwardInfo(2));
    if (GM_VkaTourSim_GetStatRankFromGolferID(player, kVkaGolferUser, kStat_CareerMoney) == 1)
        guard(profile->GetVKACareerAwardInfo(3));
    if (VkaTour_UserStat(season, kUserStatSeasonMajorWins) == 4) guard(profile->GetVKACareerAwardInfo(5));
    if (flags[0] && flags[1] && flags[2] && flags[3]) guard(profile->GetVKACareerAwardInfo(6));
}

// ---- clearing seasons -------------------------------------------------------------------------------------------

void GM_VkaTourSim_ClearSeason(SeasonInfo* season) {
    // The order is essential: the wins and the money rank are read first, because clearing the
    // counters destroys both. CriteriaSatisfied uses the stored figures in the next season for
    // criteria 9, 10 and 12.
    if (!season || !season->Own()) return;
    GM_Vka_StatCounts* user = VkaTour_StatCounts(season, kVkaGolferUser);
    uint8_t* prev = season->GetPreviousUserStats();
    StoreBig<uint16_t>(prev + kPrevStatWins, user ? user->wins.get() : 0);
    int32_t rank = 0;
    if (gVKA_Simulation) {
        GM_VkaTourSim_SetStatsDirty(1);
        rank = GM_VkaTourSim_GetStatRankFromGolferID(0, kVkaGolferUser, kStat_SeasonMoney);
    }
    StoreBig<uint16_t>(prev + kPrevStatMoneyRank, static_cast<uint16_t>(rank));
    for (int32_t g = 0; g < kVkaNumGolferIds; ++g) season->ClearSimCounts(g);
    // This counter sits in the user statistics block, apart from the per-golfer counters cleared
    // above, so it needs its own reset. The career count of major wins is kept.
    VkaTour_SetUserStat(season, kUserStatSeasonMajorWins, 0);
    if (gVKA_Simulation) GM_VkaTourSim_SetStatsDirty(1);
}

// Resets the whole career and then puts the initial champions and their scores back, which has to
// follow Clear so that they are not wiped again. An event without an initial champion name is left
// as Clear set it.
void GM_VkaTourSim_ClearAllSeasons(SeasonInfo* season) {
    if (!gVKA_Simulation || !season || !season->Own()) return;
    season->Clear();
    for (int32_t e = 0; e < kVkaNumEvents; ++e) {
        const char* name = Tour().GetInitialChampName(e);
        VKATourSeason_EventData* d = VkaTour_EventData(season, e);
        if (!name || !d) continue;
        // Zeroing the field first pads a shorter name; the copy itself is limited to the size of
        // the field.
        std::memset(d->champName, 0, sizeof d->champName);
        std::memcpy(d->champName, name, strnlen(name, sizeof d->champName));
        d->champScore = Tour().GetInitialChampScore(e);
    }
    for (int32_t g = 0; g < kVkaNumTourGolfers; ++g)
        if (GM_Vka_StatCounts* c = VkaTour_StatCounts(season, g)) c->careerWinnings = 0;
}

// ---- the mid-round save ------------------------------------------------------------------------------------------

void GM_VkaTourSim_CaptureDataForMidRoundSave(MIDROUND_SAVE_t* save, const GM_Vka_StatCounts* userRoundCounts,
                                              const GM_Vka_StatCounts* guestRoundCounts) {
    if (!save || !gVKA_Simulation) return;
    save->seed = gVka_RandomSeedAtRoundInit;
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(VkaTour_Season(0));
    // Stores the hole each entrant is on as holes played plus one, so 7 played becomes 8. The
    // restore subtracts the one again and can thereby treat 0 as no value.
    if (t)
        for (int32_t e = 0; e < kVkaMaxEntrants; ++e)
            t->entrants[e].currentHole = static_cast<int16_t>(static_cast<int8_t>(gVKA_Simulation->mHoleCards[e].holesPlayed + 1));
    // The counters are optional: with a null pointer the matching part of the save keeps its
    // contents.
    if (userRoundCounts) std::memcpy(save->tourCounters, userRoundCounts, sizeof save->tourCounters);
    if (guestRoundCounts) std::memcpy(save->tourCountersMore, guestRoundCounts, sizeof save->tourCountersMore);
    for (int32_t k = 0; k < 4; ++k) save->tourSimWords[k] = static_cast<uint32_t>(gVKA_Simulation->mPlayoffHoleScore[k]);
    save->tourSimWord = static_cast<uint32_t>(gVKA_Simulation->mBestOpponentPlayoffScore);
}

void GM_VkaTourSim_UpdateFromMidRoundSave(const MIDROUND_SAVE_t* save) {
    if (!save || !gVKA_Simulation) return;
    // The saved hole is one-based and indexes the round's hole arrays as hole - 1. A value outside
    // 1 to 18 is turned down before anything is changed, so the simulation stays as it was.
    const int32_t hole = save->hole;
    if (hole < 1 || hole > 18) {
        Diag_Printf("tour simulation: the mid-round save's hole %d is outside 1-18; the round is not restored", hole);
        return;
    }
    VkaTourSim_Block_t& sim = *gVKA_Simulation;
    // Entrant 0's card is read as 18 big-endian 32-bit scores, four bytes apart.
    for (int32_t h = 0; h < 18; ++h) sim.mHoleCards[0].holeScore[h] = LoadBig<int32_t>(save->scoring[0] + 4 * h);
    IGameData* g = GameMgr()->GetGameData();
    g->currentHoleIndex = hole - 1;
    g->currentHole = g->roundHole[hole - 1];
    if (g->HasCourseKind()) g->currentCourse = g->roundCourse[hole - 1];
    SeasonInfo* season = VkaTour_Season(0);
    // Limits the guest count to 0 to 3, since it decides how many cards the loop below writes.
    const int32_t guests = season ? (season->GetNumGuests() < 0 ? 0 : (season->GetNumGuests() > 3 ? 3 : season->GetNumGuests())) : 0;
    // The user and the guests have finished the holes before the saved one: hole 8 means 7 played.
    // On hole 1 there is nothing to set.
    if (hole >= 2)
        for (int32_t e = 0; e <= guests; ++e) sim.mHoleCards[e].holesPlayed = hole - 1;
    // Runs after the loop above, so an entrant's own stored hole takes precedence over the count
    // derived from the saved hole. Values below 1 are skipped, and the result is held to at most
    // 18.
    if (const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season))
        for (int32_t e = 0; e < kVkaMaxEntrants; ++e) {
            const int32_t current = t->entrants[e].currentHole.get();
            if (current >= 1) sim.mHoleCards[e].holesPlayed = current - 1 > 18 ? 18 : current - 1;
        }
    std::memcpy(&vkaModeDriver.m_userRoundCounts, save->tourCounters, sizeof save->tourCounters);
    std::memcpy(vkaModeDriver.m_guestRoundCounts, save->tourCountersMore, sizeof save->tourCountersMore);
    for (int32_t k = 0; k < 4; ++k) sim.mPlayoffHoleScore[k] = static_cast<int32_t>(save->tourSimWords[k].get());
    sim.mBestOpponentPlayoffScore = static_cast<int32_t>(save->tourSimWord.get());
    // The cards have been changed directly, so rankings computed earlier no longer match them and
    // have to be rebuilt.
    sim.mRankingsDirty = 1;
}
