/*
 * Plays a match between two pairs, each named by its first player, 0 or 2. TeamSettled and
 * TeamBest compare what a pair has made with what it could still make, and the hole's end, its
 * winner and the playing order are all built on those two. EndHole turns the winner into a won
 * hole, and GameFinished weighs the holes won against those left or moves a tied match into a
 * playoff. EndGame then settles the stakes and pays winnings for a full quick-play round.
 */
#include "modes/GameModeFourBall.h"

#include <utility>

#include "career/GameEarnings.h"
#include "career/GameModeDriver.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "modes/MatchRules.h"
#include "modes/StrokeRules.h"
#include "platform/base/Diag.h"

using namespace modes;

namespace {

constexpr int32_t kBestCeiling = 9;

int32_t Cur() {
    return HoleIndex(*GameMgr()->GetGameData());
}

// A concession is recognised only on a golfer who also counts as in the cup, so such a ball looks
// holed to TeamSettled and TeamBest.
bool Conceded(PlayerNumber_t p) {
    return InCup(p) && GOLFERSTATE_GetCurrentState(p) == GSTATE_CONCEDED;
}

bool BothConceded(PlayerNumber_t first) {
    return Conceded(first) && Conceded(first + 1);
}

}  // namespace

// With specials on, both partners must finish whatever the score. Otherwise a ball holed in 5
// settles the team once the partner has taken 4, because he can at best equal it.
bool GameModeFourBall::TeamSettled(PlayerNumber_t first) const {
    const int32_t i = Cur();
    const PlayerNumber_t a = first;
    const PlayerNumber_t b = first + 1;
    if (m_gameData->specials) return InCup(a) && InCup(b);
    return (InCup(a) && Strokes(a, i) <= Strokes(b, i) + 1) || (InCup(b) && Strokes(b, i) <= Strokes(a, i) + 1);
}

int32_t GameModeFourBall::TeamBest(PlayerNumber_t first) {
    const int32_t i = Cur();
    int32_t best = kBestCeiling;
    for (PlayerNumber_t p : {first, first + 1}) {
        // A ball still in play needs at least one more stroke. A partner holed in 5 and another
        // lying 3 give a best of 4; once the second has taken 4 it is 5.
        const int32_t s = Strokes(p, i) + (InCup(p) ? 0 : 1);
        if (s < best) best = s;
    }
    return best;
}

void GameModeFourBall::Init() {
    IGameData& g = *m_gameData;
    g.maxGolfers = 4;
    g.minGolfers = 4;
    g.mulliganType = 0;
    g.scoreType = 1;
    g.currentRound = 0;
    g.teamPlay = 1;
    g.playoffMode = 0;
    m_aiConcede = 1;
}

void GameModeFourBall::GetCurrentScoreString(char* buffer, int32_t size) {
    const PlayerNumber_t g = GM_vGetCurrentGolferIndex();
    if (g < 0 || g >= 4) return;
    const PlayerNumber_t mine = g & 2;
    StandingString(buffer, size, HolesWon(mine), HolesWon(mine ^ 2));
}

int32_t GameModeFourBall::GetHoleWinner() {
    // Concessions are tested before scores because a conceded ball counts as in the cup, and its
    // strokes could otherwise win the hole.
    if (BothConceded(0)) return 2;
    if (BothConceded(2)) return 0;
    // A settled team wins as soon as its score beats the best the others can still reach: 4
    // against a possible 5 decides it while they are still playing.
    if (TeamSettled(0) && TeamBest(0) < TeamBest(2)) return 0;
    if (TeamSettled(2) && TeamBest(2) < TeamBest(0)) return 2;
    return kNobody;
}

// The round analysis's what-if hole-out would keep the asking team's result out of these tests; nothing
// sets it, so each settled team counts.
bool GameModeFourBall::HoleFinished(PlayerNumber_t, uint8_t) {
    const IGameData& g = *m_gameData;
    // Specials keep the hole open until all four balls are in the cup, ahead of every early finish
    // below.
    if (g.specials)
        for (PlayerNumber_t p = 0; p < 4; ++p)
            if (!InCup(p)) return false;
    if (TeamSettled(0) && TeamSettled(2)) return true;
    if (BothConceded(0) || BothConceded(2)) return true;
    auto counts = [&](PlayerNumber_t first) { return TeamSettled(first); };
    if (counts(0) && TeamBest(0) < TeamBest(2)) return true;
    if (counts(2) && TeamBest(2) < TeamBest(0)) return true;
    // The count includes the hole being played. With 5 holes won against 2 and 3 left, a half is
    // enough for the leaders: two holes then remain and 5 > 2 + 2 ends the match. So a settled
    // leader who is level with the others' best finishes the hole.
    const int32_t left = SelectedFrom(g, Cur());
    if (counts(0) && HolesWon(0) == HolesWon(2) + left && TeamBest(0) <= TeamBest(2)) return true;
    if (counts(2) && HolesWon(2) == HolesWon(0) + left && TeamBest(2) <= TeamBest(0)) return true;
    return false;
}

void GameModeFourBall::EndHole() {
    const int32_t i = Cur();
    if (i < 0) {
        Diag_Printf("four-ball: round hole %d is outside 0-17; no hole is scored", m_gameData->currentHoleIndex);
        return;
    }
    GameModeBase* current = GameMgr()->GetGameMode();
    const int32_t w = current ? current->GetHoleWinner() : GetHoleWinner();
    // A halved hole credits neither team, and GetHonors then leaves the honours where they were.
    if (w == 0 || w == 2) WinHole(w, i);
}

// Works in three stages: the order earned on earlier holes, the first golfer in it yet to play
// from the tee, and after the tee shots the golfer farthest from the pin.
PlayerNumber_t GameModeFourBall::GetHonors(PlayerNumber_t skip, uint8_t) {
    const IGameData& g = *m_gameData;
    const int32_t cur = Cur();
    PlayerNumber_t order[4] = {0, 1, 2, 3};
    PlayerNumber_t leading = 0;
    for (int32_t h = 0; h < (cur < 0 ? 0 : cur); ++h) {
        if (!g.holeSelected[h]) continue;
        PlayerNumber_t won = leading;
        if (WonMark(0, h))
            won = 0;
        else if (WonMark(2, h))
            won = 2;
        if (won != leading) {
            std::swap(order[0], order[2]);
            std::swap(order[1], order[3]);
            leading = won;
        }
        for (int32_t k : {0, 2}) {
            const PlayerNumber_t a = order[k];
            const PlayerNumber_t b = order[k + 1];
            const int32_t sa = Strokes(a, h);
            const int32_t sb = Strokes(b, h);
            const bool doneA = GetGamePlayer(a)->hole.holeFlags[kHoleFlagCompleted][h] != 0;
            const bool doneB = GetGamePlayer(b)->hole.holeFlags[kHoleFlagCompleted][h] != 0;
            if ((sb < sa && sb >= 1) || (doneB && !doneA)) std::swap(order[k], order[k + 1]);
        }
    }
    const int32_t n = GetGamePlayerCount() < 4 ? GetGamePlayerCount() : 4;
    for (int32_t k = 0; k < 4; ++k) {
        const PlayerNumber_t p = order[k];
        if (p >= n) continue;
        if (p != skip && Lie(p) == modes::kLieNotPlayed && !TeamSettled(p & 2)) return p;
    }
    // A golfer plays on only while he can still affect the hole. If the others are settled on 4,
    // he continues with 3 strokes taken, since a 4 would halve, but not with 4.
    auto candidate = [&](PlayerNumber_t p) {
        if (p == skip || InCup(p) || TeamSettled(p & 2)) return false;
        if (m_gameData->specials) return true;
        const PlayerNumber_t other = (p & 2) ^ 2;
        return !TeamSettled(other) || TeamBest(other) > Strokes(p, cur);
    };
    // The first pass leaves out balls on the green, so a golfer off the green plays first even
    // when a putt is longer. The second pass takes whoever remains.
    for (int32_t pass = 0; pass < 2; ++pass) {
        PlayerNumber_t away = kNobody;
        float farthest = 0.0f;
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            if (!candidate(p) || (pass == 0 && Lie(p) == modes::kLieGreen)) continue;
            const float d = DistanceToPin(*this, p);
            if (d > farthest) {
                farthest = d;
                away = p;
            }
        }
        if (away != kNobody) return away == skip ? kNobody : away;
    }
    return kNobody;
}

bool GameModeFourBall::GameFinished(uint8_t checkOnly) {
    IGameData& g = *m_gameData;
    if (g.playoffMode) {
        if (HolesWon(0) != HolesWon(2)) return true;
        // Asking must change nothing, so this return comes before the next playoff hole is picked
        // and the hole records are cleared.
        if (checkOnly) return false;
        ++g.playoffHoleCount;
        GM_Pick_PlayOffHole();
        ClearEveryPlayersHoles();
        tiedQue = kTiedPlayoff;
        return false;
    }
    const int32_t after = SelectedFrom(g, g.currentHoleIndex + 1);
    // With no holes left the match is over unless it is tied, which is when GoToPlayoff answers
    // true.
    if (after == 0) return !GoToPlayoff(checkOnly);
    // Five won against two with two left is decided, as 5 > 4; four against two is not, as the
    // others can still draw level.
    return HolesWon(0) > HolesWon(2) + after || HolesWon(2) > HolesWon(0) + after;
}

bool GameModeFourBall::GoToPlayoff(uint8_t checkOnly) {
    IGameData& g = *m_gameData;
    if (SelectedFrom(g, g.currentHoleIndex + 1) > 0 || HolesWon(0) != HolesWon(2)) return false;
    if (checkOnly) return true;
    StartPlayoffHole(*this, true);
    tiedQue = kTiedPlayoff;
    return true;
}

void GameModeFourBall::EndGame() {
    const IGameData& g = *m_gameData;
    const int32_t selected = SelectedHoles(g);
    if (selected < kWagerMinHoles && !g.playoffMode) {
        ReturnStakes(*this);
        return;
    }
    // This counts teams as 0 and 1, unlike the player numbers 0 and 2 used elsewhere; the doubling
    // below turns it back into the team's first player.
    int32_t winning = 1;
    int32_t margin = HolesWon(2) - HolesWon(0);
    if (HolesWon(0) > HolesWon(2)) {
        GM_Earnings_ProcessGameWager(1, 1, 1, 3, 3);
        winning = 0;
        margin = -margin;
    } else {
        GM_Earnings_ProcessGameWager(1, 3, 3, 1, 1);
    }
    const bool fullRound = g.playoffMode ? g.fullRoundBeforePlayoff != 0 : selected == kRoundHoles;
    if (!fullRound || !DriverIs(GM_DRIVER_QUICKPLAY)) return;
    const int32_t amount = GM_Earnings_GetStrokeWinningsTeam(winning, winning ^ 1, margin, nullptr);
    const PlayerNumber_t first = winning * 2;
    if (!PLR_IsHumanTeam(first)) return;
    for (PlayerNumber_t p : {first, first + 1}) PayPlayer(p, amount);
}
