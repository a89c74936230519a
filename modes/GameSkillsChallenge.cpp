/*
 * Runs a contest of rounds in which a hole goes to the player with the best single shot.
 * EndGolferTurn stores each result by player and round, puts the ball back at its launch point and
 * advances the turn; SetupNextGolfer then makes that player current. Once m_CurrentRound reaches
 * m_NumRounds the hole is finished, and EndHole turns the tables into one winner or a halved hole.
 * Sub-mode 0 rewards the longest shot, sub-modes 1 to 3 the one nearest the cup. LoadHole has to
 * run before a hole's first shot, because it clears the tables and the round counter.
 */
#include "modes/GameSkillsChallenge.h"

#include <cmath>

#include "core/Locale.h"
#include "game/GameFlow.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "hud/GUI.h"
#include "hud/UIHud.h"
#include "modes/GameModes.h"
#include "modes/MatchRules.h"
#include "modes/StrokeRules.h"
#include "shot/Physics.h"
#include "ui/UITruncate.h"

using namespace modes;

namespace {

constexpr uint32_t kBallNotInPlay = 0x4000;
constexpr int32_t kMsgChallengeWinner = 16;

// The lies on which a sub-mode 0 shot counts: tee or fairway, green, fringe and the cup.
bool CountingLie(int32_t lie) {
    return lie == 1 || lie == 2 || lie == ::kLieGreen || lie == ::kLieFringe || lie == ::kLieInCup;
}

// Component 1, the height, is left out: offsets of 3, 10 and 4 give a distance of 5.
float Horizontal(const float* a, const float* b) {
    const float dx = a[0] - b[0];
    const float dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

GameSkillsChallenge::GameSkillsChallenge() {
    m_tapIns = 0;
    m_specialMeterMoments = 0;
    ResetScores();
}

// Restores the full round count, which a playoff lowers to 1 and which neither Init nor LoadHole
// resets.
void GameSkillsChallenge::SetSkillsChallengeMode(SC_ModeType_t mode) {
    skillsChallenge.m_SCMode = mode;
    skillsChallenge.m_NumRounds = kRounds;
}

SC_ModeType_t GameSkillsChallenge::GetSkillsChallengeMode() {
    return skillsChallenge.m_SCMode;
}

void GameSkillsChallenge::ResetScores() {
    for (int32_t p = 0; p < 4; ++p)
        for (int32_t r = 0; r < kRounds; ++r) {
            m_DistanceScores[p][r] = kDistanceReset;
            // The searches for the smallest distance also start from kPinReset, so a round not yet
            // played cannot win.
            m_PinScores[p][r] = kPinReset;
        }
}

void GameSkillsChallenge::Init() {
    InitStrokeSettings(4, 2);
    m_gameData->scoreType = 1;
    m_tapIns = 0;
    m_specialMeterMoments = 0;
    m_postShotAnimationMode = 0;
}

bool GameSkillsChallenge::QueryInterface(GM_ModeType_t type, void*& out) {
    if (type == 0 || type == 4 || type == 6 || type == 7 || type == 8) {
        out = this;
        return true;
    }
    // Written on refusal too, so the caller is not left with a stale pointer.
    out = nullptr;
    return false;
}

void GameSkillsChallenge::LoadHole() {
    m_NextPlayer = 0;
    ResetScores();
    m_CurrentRound = 0;
}

PlayerNumber_t GameSkillsChallenge::GetHonors(PlayerNumber_t excluded, uint8_t) {
    const int32_t n = NumPlayers();
    if (n <= 0) return kNobody;
    for (int32_t k = 0; k < 4; ++k) {
        // The search starts at m_NextPlayer and wraps. With three players, m_NextPlayer 2 and
        // player 2 excluded, the second step gives 3 % 3 = 0.
        const PlayerNumber_t p = (m_NextPlayer + k) % n;
        if (p != excluded) return p;
    }
    return kNobody;
}

// Keeps one ball in play: the next golfer's flag is cleared and every other player's is set,
// together with the matching golfer state.
void GameSkillsChallenge::SetupNextGolfer() {
    const PlayerNumber_t next = GetHonors(kNobody, 0);
    m_gameData->currentGolfer = next;
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p) {
        PhysicsBall_t& ball = GetGamePlayer(p)->shot.ball;
        if (p == next) {
            ball.flags &= ~kBallNotInPlay;
            GOLFERSTATE_Set(GSTATE_PRE_SHOT, p);
        } else {
            ball.flags |= kBallNotInPlay;
            GOLFERSTATE_Set(GSTATE_WAIT, p);
        }
    }
}

bool GameSkillsChallenge::HoleFinished(PlayerNumber_t, uint8_t) {
    return m_CurrentRound >= m_NumRounds;
}

float GameSkillsChallenge::GetPlayerScore(PlayerNumber_t player, int32_t round) const {
    if (player < 0 || player >= 4 || round < 0 || round >= kRounds) return 0.0f;
    return m_SCMode == 0 ? m_DistanceScores[player][round] : m_PinScores[player][round];
}

float GameSkillsChallenge::GetBestPlayersHoleScore(PlayerNumber_t player) const {
    if (player < 0 || player >= 4) return -1.0f;
    // The clamp keeps the loops inside the score tables. When a playoff has set one round, just
    // the first column counts.
    const int32_t rounds = m_NumRounds < 0 ? 0 : m_NumRounds > kRounds ? kRounds : m_NumRounds;
    if (m_SCMode == 0) {
        float best = 0.0f;
        for (int32_t r = 0; r < rounds; ++r)
            if (m_DistanceScores[player][r] > best) best = m_DistanceScores[player][r];
        return best;
    }
    if (m_SCMode >= 1 && m_SCMode <= 3) {
        float best = kPinReset;
        for (int32_t r = 0; r < rounds; ++r)
            if (m_PinScores[player][r] < best) best = m_PinScores[player][r];
        return best;
    }
    return -1.0f;
}

PlayerNumber_t GameSkillsChallenge::CheckForHoleWinner() {
    const bool larger = m_SCMode == 0;
    if (m_SCMode < 0 || m_SCMode > 3) return kNobody;
    const int32_t decimals = larger ? 0 : 1;
    float best = larger ? 0.0f : kPinReset;
    PlayerNumber_t winner = kNobody;
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p) {
        // Comparing truncated values makes near-equal shots tie: if 250.7 and 250.2 both come back
        // as 250, neither wins.
        const float score = UITruncateDistanceToCorrespondWithString(GetBestPlayersHoleScore(p), decimals);
        const bool better = larger ? score > best : score < best;
        if (better) {
            best = score;
            winner = p;
        } else if (score == best) {
            // A tie removes the winner but keeps the best score, so a later player must beat it
            // outright. Where the smallest wins, scores of 5, 5 and 3 give player 0, then nobody,
            // then player 2.
            winner = kNobody;
        }
    }
    return winner;
}

PlayerNumber_t GameSkillsChallenge::SoleLeader() const {
    const int32_t n = NumPlayers();
    PlayerNumber_t leader = kNobody;
    // Starting below zero lets a player without a win lead. Wins of 1, 1 and 2 first mark the lead
    // as shared, then player 2 takes it alone.
    int32_t most = -1;
    bool shared = false;
    for (PlayerNumber_t p = 0; p < n; ++p) {
        const int32_t won = HolesWon(p);
        if (won > most) {
            most = won;
            leader = p;
            shared = false;
        } else if (won == most) {
            shared = true;
        }
    }
    return shared ? kNobody : leader;
}

void GameSkillsChallenge::EndHole() {
    const PlayerNumber_t w = CheckForHoleWinner();
    const int32_t i = HoleIndex(*m_gameData);
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (i >= 0) GetGamePlayer(p)->hole.points[i] = p == w ? 1 : 0;
    // The win is booked before the checks below, since they decide on holes won.
    if (w != kNobody) GetGamePlayer(w)->hole.gameScore += 1;
    // Flag 1 asks without starting a playoff hole. If the game is over or tied after the last
    // hole, no hole message is queued.
    if (GameFinished(1) || GoToPlayoff(1)) return;
    if (w != kNobody)
        GUI_QueUIMessageMessage(kMsgHoleWon, w, 0, 0);
    else
        GUI_QueUIMessageMessage(kMsgHoleHalved, 0, 0, 0);
}

bool GameSkillsChallenge::GameFinished(uint8_t flag) {
    IGameData& g = *m_gameData;
    if (g.playoffMode) {
        if (SoleLeader() != kNobody) return true;
        // Still level after a playoff hole: flag 0 starts another one, cut to a single round.
        if (flag == 0) {
            StartPlayoffHole(*this, false);
            m_NumRounds = 1;
            tiedQue = kTiedPlayoff;
        }
        if (m_SCMode == 3) m_NumRounds = 1;
        return false;
    }
    const int32_t left = SelectedFrom(g, g.currentHoleIndex + 1);
    bool finished = false;
    if (g.scoreType == 1 && NumPlayers() >= 2) {
        const int32_t won0 = HolesWon(0);
        const int32_t won1 = HolesWon(1);
        // The lead can no longer be caught: with wins of 1 and 4 and two holes left, 1 + 2 < 4
        // ends the game early.
        finished = won0 + left < won1 || won1 + left < won0;
    }
    if (left == 0) {
        if (GoToPlayoff(flag)) {
            if (flag == 0) tiedQue = kTiedPlayoff;
            return false;
        }
        return true;
    }
    return finished;
}

// Applies when no selected hole remains and nobody leads alone. A nonzero flag only reports this;
// zero also starts the playoff hole.
bool GameSkillsChallenge::GoToPlayoff(uint8_t flag) {
    IGameData& g = *m_gameData;
    if (SelectedFrom(g, g.currentHoleIndex + 1) > 0 || SoleLeader() != kNobody) return false;
    if (flag) return true;
    StartPlayoffHole(*this, true);
    tiedQue = kTiedPlayoff;
    return true;
}

void GameSkillsChallenge::EndGame() {
    const PlayerNumber_t winner = SoleLeader();
    if (winner != kNobody) GUI_QueUIMessageMessage(kMsgChallengeWinner, 0, 0, winner);
}

void GameSkillsChallenge::EndGolferTurn(PlayerNumber_t player) {
    GameModeBase::EndGolferTurn(player);
    if (player < 0 || player >= 4) return;
    GamePlayer* gp = GetGamePlayer(player);
    PhysicsBall_t& ball = gp->shot.ball;
    // Both distances must be taken before Physics_InitBall resets the ball further down.
    const float pin = GM_DistanceToCup(ball.position);  // 0.0 without terrain game data
    const float travel = Horizontal(ball.launchPoint, ball.position);
    const int32_t round = m_CurrentRound;
    const bool inTable = round >= 0 && round < kRounds;
    if (m_SCMode == 0) {
        const bool counts = CountingLie(ball.lie) && gp->shot.dropPending == 0;
        if (inTable) m_DistanceScores[player][round] = counts ? travel : kDistanceNotCounted;
    } else if (m_SCMode >= 1 && m_SCMode <= 3) {
        float score = pin;
        // A concession is tested before the cup and applies to human players; an AI player keeps
        // the measured distance.
        if (GameMgr()->GolferConceding() && !PLR_IsAIPlayer(player))
            score = kPinConceded;
        else if (ball.lie == ::kLieInCup)
            score = 0.0f;
        if (inTable) m_PinScores[player][round] = score;
    }
    // The launch point is copied out first because the calls below change the ball that holds it.
    float launch[4];
    for (int32_t k = 0; k < 4; ++k) launch[k] = ball.launchPoint[k];
    Physics_InitBall(&ball, launch, player, 0);
    if (m_SCMode >= 1 && m_SCMode <= 3) Physics_DropBall(&ball, launch);
    const int32_t n = NumPlayers();
    m_NextPlayer = m_NextPlayer + 1 >= n ? 0 : m_NextPlayer + 1;
    // The round ends with the highest-numbered player: with three players, player 2 gives 2 + 1 ==
    // 3, just as m_NextPlayer wraps to 0.
    if (player + 1 == n) ++m_CurrentRound;
}

void GameSkillsChallenge::ShowYardage(PlayerNumber_t player) {
    if (player < 0 || player >= 4) return;
    // A sub-mode 0 shot on a lie that does not count shows a hint with value 0 and the player's
    // number counted from 1, in place of the usual yardage.
    if (m_SCMode == 0 && !CountingLie(GetGamePlayer(player)->shot.ball.lie)) {
        int32_t kind = 32, who = player + 1;
        float value = 0.0f;
        SendHintToZifScreen("mhud", 242, &kind, &value, &who, nullptr, nullptr);
        GM_RequestPostShotPanel();
        return;
    }
    GameModeBase::ShowYardage(player);
}

int32_t GameSkillsChallenge::GetModeSpecificTip() {
    // Indexed by sub-mode and not in numeric order: sub-mode 3 takes 20. The string table below
    // follows the same order.
    static constexpr int32_t kTips[4] = {19, 21, 22, 20};
    return m_SCMode >= 0 && m_SCMode <= 3 ? kTips[m_SCMode] : -1;
}

int32_t GameSkillsChallenge::GetModeSpecificTipString() {
    static constexpr int32_t kTips[4] = {64, 66, 67, 65};
    return m_SCMode >= 0 && m_SCMode <= 3 ? kTips[m_SCMode] : -1;
}

const char* GameSkillsChallenge::GetModeName() {
    return Locale_GetStringIndexed("UI_ChallengeName_0", m_SCMode);
}
