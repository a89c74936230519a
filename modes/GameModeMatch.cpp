/*
 * Scores a match between players 0 and 1 by holes won rather than total strokes. HoleFinished
 * decides when a hole can stop early, EndHole then credits its winner, and GameFinished weighs the
 * lead against the selected holes still to come, opening a playoff when the match is level. These
 * steps share the game data's current hole, hole selection and playoff flag, and a zero checkOnly
 * or keepScores argument lets a query change that state. TriggerHighPressureMoment and
 * HighPressureMomentDidIt form a pair: the first picks a numbered kind before the shot, the second
 * judges the result by it.
 */
#include "modes/GameModeMatch.h"

#include "ai/Expert.h"
#include "ai/GameAnalysis.h"
#include "camera/GolfCamera.h"
#include "career/GameEarnings.h"
#include "career/GameModeDriver.h"
#include "core/GLOBALS.h"
#include "createplayer/CrAPDB.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "hud/GUI.h"
#include "modes/MatchRules.h"
#include "modes/StrokeRules.h"
#include "platform/base/Diag.h"
#include "shot/MaterialTypes.h"

using namespace modes;

namespace {

constexpr int32_t kModeMatch = 1;
constexpr int32_t kGreenInRegulationRow = 0;  // hole flag row: reached the green in regulation
constexpr int32_t k300YardDriveRow = 1;       // hole flag row: drove 300 yards or more onto the fairway
constexpr uint32_t kTorrexOption = 1u << 21;
constexpr int32_t kTeeLieClass = 1;

// Every index other than 0 maps to 0, so the result is always one of the two match players.
PlayerNumber_t Opponent(PlayerNumber_t p) {
    return p == 0 ? 1 : 0;
}

// HoleIndex can be negative outside the round, so the range test must come before the array read;
// such a hole counts as unmarked.
bool HoleMark(PlayerNumber_t p, int32_t row, int32_t roundHole) {
    if (roundHole < 0 || roundHole >= kRoundHoles) return false;
    return GetGamePlayer(p)->hole.holeFlags[row][roundHole] != 0;
}

}  // namespace

void GameModeMatch::InitMatchSettings() {
    IGameData& g = *m_gameData;
    g.maxGolfers = m_maxGolfers;
    g.minGolfers = m_minGolfers;
    g.mulliganType = 0;
    g.scoreType = 1;
    g.currentRound = 0;
    g.teamPlay = 0;
    g.playoffMode = 0;
    if (DriverIs(GM_DRIVER_CHALLENGE)) m_specialMeterMoments = 0;
}

void GameModeMatch::Init() {
    InitMatchSettings();
}

// Asks for the running mode's id instead of returning true, so a mode that reuses this class under
// another id gets false.
bool GameModeMatch::UsesConfidence() {
    return GameMgr()->DEPRECATED_GetGameModeID() == kModeMatch;
}

void GameModeMatch::GetCurrentScoreString(char* buffer, int32_t size) {
    const PlayerNumber_t g = GM_vGetCurrentGolferIndex();
    if (g < 0 || g >= 4) return;
    // Flipping the lowest bit pairs player 0 with 1 and 2 with 3.
    StandingString(buffer, size, HolesWon(g), HolesWon(g ^ 1));
}

// A holed ball beats an unholed one on equal strokes, because the other player needs at least one
// more. Holed in 4 against a ball lying 4 wins; both holed in 4 passes neither test and halves the
// hole.
int32_t GameModeMatch::GetHoleWinner() {
    const int32_t i = HoleIndex(*m_gameData);
    const bool in0 = InCup(0);
    const bool in1 = InCup(1);
    const int32_t s0 = Strokes(0, i);
    const int32_t s1 = Strokes(1, i);
    if (in0 && ((!in1 && s0 <= s1) || (in1 && s0 < s1))) return 0;
    if (in1 && ((!in0 && s1 <= s0) || (in0 && s1 < s0))) return 1;
    return kNobody;
}

// The round analysis's what-if hole-out would keep the asking player's ball out of these tests; nothing
// sets it, so a ball in the cup counts.
bool GameModeMatch::HoleFinished(PlayerNumber_t, uint8_t keepScores) {
    const IGameData& g = *m_gameData;
    if (InCup(0) && InCup(1)) return true;
    // With specials on, only two holed balls end the hole; the early endings below are skipped.
    if (g.specials) return false;
    const int32_t i = HoleIndex(g);
    if (i < 0) return false;
    auto holed = [&](PlayerNumber_t p) { return InCup(p); };
    // Charges the loser one more stroke for the putt not played. Nothing here remembers the
    // charge, so each call with keepScores zero adds another; a caller that only wants the answer
    // must pass nonzero.
    auto lose = [&](PlayerNumber_t p) {
        if (!keepScores) GetGamePlayer(p)->hole.strokes[i] += 1;
    };
    for (PlayerNumber_t p = 0; p < 2; ++p) {
        const PlayerNumber_t o = Opponent(p);
        if (holed(p) && Strokes(p, i) <= Strokes(o, i)) {
            lose(o);
            return true;
        }
    }
    // The count includes the hole being played, unlike the one in GameFinished, which starts at
    // the next hole.
    const int32_t holesLeft = SelectedFrom(g, i);
    for (PlayerNumber_t p = 0; p < 2; ++p) {
        const PlayerNumber_t o = Opponent(p);
        // A player leading by exactly the holes left needs only a half to win the match. Two up
        // with two left and holed in 5, against a ball lying 4: the opponent can at best also make
        // 5, so the hole stops here.
        if (holed(p) && !StarMatch() && HolesWon(p) == HolesWon(o) + holesLeft &&
            Strokes(p, i) <= Strokes(o, i) + 1) {
            lose(o);
            return true;
        }
    }
    return false;
}

void GameModeMatch::EndHole() {
    const int32_t i = HoleIndex(*m_gameData);
    if (i < 0) {
        Diag_Printf("match play: round hole %d is outside 0-17; no hole is scored", m_gameData->currentHoleIndex);
        return;
    }
    // The standings are carried to this hole even when it is halved, and before WinHole adds a win
    // to them.
    CopyStandings(i);
    // The running mode is asked first so that its own override of GetHoleWinner decides; this
    // class's rule is the fallback when no mode is set.
    GameModeBase* current = GameMgr()->GetGameMode();
    const int32_t winner = current ? current->GetHoleWinner() : GetHoleWinner();
    if (winner == 0 || winner == 1) {
        WinHole(winner, i);
        GUI_QueUIMessageMessage(kMsgHoleWon, winner, 0, 0);
    } else {
        GUI_QueUIMessageMessage(kMsgHoleHalved, 0, 0, 0);
    }
    if (GameMgr()->DEPRECATED_GetGameModeID() == kModeMatch) {
        const int32_t n = NumPlayers();
        for (PlayerNumber_t p = 0; p < n; ++p)
            if (GM_bIsIndexOfCrapGolfer(p))
                GetUserConfidence(p)->CommitScoreConfidenceBuffer(m_gameData->currentCourse, i, Strokes(p, i), p);
    }
}

PlayerNumber_t GameModeMatch::GetTeeHonors(PlayerNumber_t skip) {
    const IGameData& g = *m_gameData;
    const int32_t n = NumPlayers();
    // Walks back from the hole before the current one, so a halved hole leaves the honour with the
    // last hole's winner before it. The cap makes an index past the round start at 17.
    for (int32_t i = (g.currentHoleIndex < kRoundHoles ? g.currentHoleIndex : kRoundHoles) - 1; i >= 0; --i) {
        if (!g.holeSelected[i]) continue;
        for (PlayerNumber_t p = 0; p < n; ++p)
            if (p != skip && WonMark(p, i)) return p;
    }
    const int32_t playing = PlayingGolfers();
    for (PlayerNumber_t p = 0; p < playing; ++p)
        if (p != skip) return p;
    return kNobody;
}

PlayerNumber_t GameModeMatch::GetHonors(PlayerNumber_t skip, uint8_t) {
    const PlayerNumber_t t = GetTeeHonors(skip);
    // The honour matters only until that player has teed off; after that, distance decides.
    if (t >= 0 && t < 4 && Lie(t) == modes::kLieNotPlayed) return t;
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = n - 1; p >= 0; --p)
        if (Lie(p) == modes::kLieNotPlayed) return p;
    const int32_t playing = PlayingGolfers();
    if (skip == kNobody) {
        bool anyOut = false;
        for (PlayerNumber_t p = 0; p < playing; ++p) anyOut = anyOut || (p != skip && !InCup(p));
        if (!anyOut) return kNobody;
    }
    // The first pass considers only balls off the green, so one of them plays before any ball on
    // the green, even a nearer one: 10 from the pin off the green goes before 15 on it. The second
    // pass admits every ball still in play.
    for (int32_t pass = 0; pass < 2; ++pass) {
        PlayerNumber_t away = kNobody;
        float farthest = 0.0f;
        for (PlayerNumber_t p = 0; p < playing; ++p) {
            if (p == skip || InCup(p) || OutOfPlay(p)) continue;
            if (pass == 0 && Lie(p) == modes::kLieGreen) continue;
            const float d = DistanceToPin(*this, p);
            // The strict comparison gives equal distances to the lower player index.
            if (d > farthest) {
                farthest = d;
                away = p;
            }
        }
        if (away != kNobody) return away == skip ? kNobody : away;
    }
    return kNobody;
}

bool GameModeMatch::GameFinished(uint8_t checkOnly) {
    IGameData& g = *m_gameData;
    if (g.playoffMode) {
        // In a playoff the first hole won settles the match; a halved one leads to another playoff
        // hole unless the caller is only checking.
        if (HolesWon(0) != HolesWon(1)) return true;
        if (checkOnly) return false;
        StartPlayoffHole(*this, false);
        if (!IsEliminationGame()) tiedQue = kTiedPlayoff;
        return false;
    }
    const int32_t after = SelectedFrom(g, g.currentHoleIndex + 1);
    // GoToPlayoff returns true for a level match, so the game is then not finished, and with
    // checkOnly zero the playoff hole has already been set up.
    if (after == 0) return !GoToPlayoff(checkOnly);
    const int32_t extra = StarMatchExtra();
    // The lead must exceed the holes left: with no extra, 3 up with 2 to play ends the match,
    // while 2 up with 2 to play goes on.
    return HolesWon(0) > HolesWon(1) + extra + after || HolesWon(1) > HolesWon(0) + extra + after;
}

bool GameModeMatch::GoToPlayoff(uint8_t checkOnly) {
    IGameData& g = *m_gameData;
    if (SelectedFrom(g, g.currentHoleIndex + 1) > 0 || HolesWon(0) != HolesWon(1)) return false;
    if (checkOnly) return true;
    StartPlayoffHole(*this, true);
    tiedQue = kTiedPlayoff;
    return true;
}

PlayerNumber_t GameModeMatch::MatchWinner() {
    return HolesWon(0) > HolesWon(1) ? 0 : 1;
}

void GameModeMatch::SettleMatch(bool message, PlayerNumber_t winner) {
    const IGameData& g = *m_gameData;
    const int32_t selected = SelectedHoles(g);
    const bool settled = selected >= kWagerMinHoles || g.playoffMode;
    // The second and third arguments are the places of players 0 and 1, so a win by player 1
    // passes 2 and 1.
    if (settled)
        GM_Earnings_ProcessGameWager(0, winner == 0 ? 1 : 2, winner == 1 ? 1 : 2, 0, 0);
    else
        ReturnStakes(*this);
    if (message) GUI_QueUIMessageMessage(kMsgGameWinner, winner, 0, 0);
    // Winnings need a full round, which is stricter than the wager's minimum. After a playoff the
    // selection no longer decides this, so the flag for the round before it is used.
    if (settled && (g.playoffMode ? g.fullRoundBeforePlayoff != 0 : selected == kRoundHoles)) AwardWinnings();
}

void GameModeMatch::EndGame() {
    GameModeDriver* driver = GMDriverMgr()->GetGameModeDriver();
    SettleMatch(driver && driver->ShouldAwardMatchMoney(), MatchWinner());
}

void GameModeMatch::AwardWinnings() {
    if (!DriverIs(GM_DRIVER_QUICKPLAY)) return;
    const PlayerNumber_t w = MatchWinner();
    const int32_t margin = HolesWon(w) - HolesWon(Opponent(w));
    PayPlayer(w, MatchWinnings(w, Opponent(w), margin));
}

int32_t GameModeMatch::GetKorvoChallengeTrophy(PlayerNumber_t player, const Dimple::Data& event) {
    if (player < 0 || player >= 4) return -1;
    return GradeMargin(HolesWon(player) - HolesWon(Opponent(player)), event);
}

// True when the player is one hole behind and holing this putt would win the hole. An unholed
// opponent counts one stroke more, the best he can still make. With the opponent in for 5, a
// player lying 3 qualifies; lying 4 he could only halve.
bool GameModeMatch::IsPuttForTie(PlayerNumber_t player) {
    const int32_t i = HoleIndex(*m_gameData);
    if (player < 0 || player >= 4 || i < 0) return false;
    const int32_t n = NumPlayers();
    int32_t best = -1;
    int32_t lowest = 99999;
    for (PlayerNumber_t p = 0; p < n; ++p) {
        if (p == player) continue;
        if (HolesWon(p) > best) best = HolesWon(p);
        const int32_t s = Strokes(p, i) + (InCup(p) ? 0 : 1);
        if (s < lowest) lowest = s;
    }
    return best == HolesWon(player) + 1 && Strokes(player, i) < lowest - 1;
}

// The opponent leads by as many holes as remain, so a half would lose the match. With him in for
// 5, only a player lying 3 qualifies: holing makes 4 and wins the hole, while a miss leaves at
// best a half.
bool GameModeMatch::IsPuttingToStayAlive(PlayerNumber_t player) {
    const int32_t i = HoleIndex(*m_gameData);
    if (player < 0 || player >= 4 || i < 0) return false;
    const PlayerNumber_t o = Opponent(player);
    return InCup(o) && HolesWon(o) == HolesWon(player) + SelectedFrom(*m_gameData, i) &&
           Strokes(o, i) == Strokes(player, i) + 2;
}

bool GameModeMatch::CanReachGreen(PlayerNumber_t player) {
    if (player < 0 || player >= 4) return false;
    return EXPERT_PlrClubMaxDistance(player, 1, 0, true) >= DistanceToPin(*this, player);
}

bool GameModeMatch::MustMatchOpponentUnderGIR(PlayerNumber_t player) {
    if (player < 0 || player >= 4) return false;
    const int32_t i = HoleIndex(*m_gameData);
    return HoleMark(Opponent(player), kGreenInRegulationRow, i) && GameAnalysis_CurrentShotGIR(player, 1, 1) &&
           CanReachGreen(player);
}

bool GameModeMatch::MustMatchOpponent300YardDriveToFairway(PlayerNumber_t player) {
    if (player < 0 || player >= 4) return false;
    const int32_t i = HoleIndex(*m_gameData);
    const int32_t material = GetGamePlayer(player)->shot.ball.currentMaterial;
    return HoleMark(Opponent(player), k300YardDriveRow, i) &&
           MaterialTypes::getLieID(material) == kTeeLieClass &&
           EXPERT_PlrClubMaxDistance(player, 1, 0, true) >= 300.0f;
}

void GameModeMatch::TriggerHighPressureMoment(PlayerNumber_t player) {
    if (!(gg.options.optionFlags & kTorrexOption) || !GolfCamera_AllowSpecialCameraType(21)) return;
    SetHighPressureMoment(0);
    if (m_gameData->mulliganType != 0 || player < 0 || player >= 4 || PLR_IsAIPlayer(player)) return;
    const int32_t i = HoleIndex(*m_gameData);
    // Counts the current hole, so in a full round this starts at index 15, with three holes left.
    const bool late = i >= 0 && SelectedFrom(*m_gameData, i) <= 3;
    const bool putt = GetGamePlayer(player)->shot.shotType == 0 && !StarMatch();
    int32_t kind = -1;
    // The first match wins, so the order ranks the moments. Putts to win or stay alive decide the
    // match at any stage; those for a tie or the lead count only late.
    if (putt && GameAnalysis_IsPuttForWin(player))
        kind = 1;
    else if (putt && IsPuttingToStayAlive(player))
        kind = 25;
    else if (putt && IsPuttForTie(player) && late)
        kind = 24;
    else if (putt && GameAnalysis_IsPuttForLead(player) && late)
        kind = 2;
    else if (MustMatchOpponentUnderGIR(player))
        kind = 26;
    else if (MustMatchOpponent300YardDriveToFairway(player))
        kind = 27;
    if (kind < 0) return;
    SetHighPressureMoment(1);
    GameEffects_ScriptedTorrexTrigger(player, kind);
}

bool GameModeMatch::HighPressureMomentDidIt(PhysicsBall_t* ball, PlayerNumber_t player) {
    if (!IsHighPressureMoment() || !ball) return false;
    const uint32_t mask = GameEffects_TorrexTriggerMask();
    int32_t kind = 0;
    // Takes the lowest set bit, so bits 2 and 24 together give kind 2. An empty mask leaves 0,
    // which the switch answers with false.
    for (int32_t b = 0; b <= 27; ++b)
        if (mask & (1u << b)) {
            kind = b;
            break;
        }
    switch (kind) {
        case 1:
        case 2:
        case 24:
        case 25:
            return ball->lie == modes::kLieInCup;
        case 26:
            return ball->lie == modes::kLieGreen || ball->lie == modes::kLieInCup;
        case 27:
            return player >= 0 && player < 4 && HoleMark(player, k300YardDriveRow, HoleIndex(*m_gameData));
        default:
            return false;
    }
}
