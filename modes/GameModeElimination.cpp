/*
 * Plays a match between two lineups, with s_ElimLineupManager holding the golfer each team has on
 * the course; a team without a current entry has used up its lineup. EndHole credits the hole,
 * marks the loser's entry as knocked out and then has the manager prepare the next tee-off. The
 * end of the game, the winner and the winnings are decided by the entries first and by the match
 * score only after them.
 */
#include "modes/GameModeElimination.h"

#include <cstring>

#include "career/GameModeDriver.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "hud/GUI.h"
#include "modes/ElimLineupManager.h"
#include "modes/MatchRules.h"
#include "modes/StrokeRules.h"
#include "platform/base/Diag.h"

using namespace modes;

namespace {

ElimLineupManager& Lineups() {
    return s_ElimLineupManager;
}

// strncpy adds no terminator when the source fills the space, so the last byte is set by hand. The
// source itself must not be null.
void CopyName(char* to, int32_t size, const char* from) {
    if (!to || size <= 0) return;
    std::strncpy(to, from, static_cast<size_t>(size) - 1);
    to[size - 1] = 0;
}

}  // namespace

void GameModeElimination::Init() {
    InitMatchSettings();
}

void GameModeElimination::GetCurrentScoreString(char* buffer, int32_t size) {
    if (buffer && size > 0) buffer[0] = 0;
}

PlayerNumber_t GameModeElimination::SurvivingTeam() {
    const bool has0 = Lineups().CurrentEntry(0) != nullptr;
    const bool has1 = Lineups().CurrentEntry(1) != nullptr;
    if (has0 && !has1) return 0;
    if (has1 && !has0) return 1;
    return kNobody;
}

void GameModeElimination::EndHole() {
    const int32_t i = HoleIndex(*m_gameData);
    if (i < 0) {
        Diag_Printf("elimination: round hole %d is outside 0-17; no hole is scored", m_gameData->currentHoleIndex);
        return;
    }
    // Done before the finish test so that this hole receives the standings even when the next line
    // returns.
    CopyStandings(i);
    // The argument 1 only asks; with 0 this test could start a playoff hole in the middle of
    // scoring.
    if (GameFinished(1)) return;
    GameModeBase* current = GameMgr()->GetGameMode();
    const int32_t w = current ? current->GetHoleWinner() : GetHoleWinner();
    for (PlayerNumber_t t = 0; t < 2; ++t)
        if (ElimLineupEntry* e = Lineups().CurrentEntry(t)) e->playedHoles[i] = 1;
    if (w == 0 || w == 1) {
        WinHole(w, i);
        const PlayerNumber_t loser = w ^ 1;
        if (ElimLineupEntry* e = Lineups().CurrentEntry(loser)) {
            e->knockedOutHole = i;
            e->playedHoles[i] = 1;
        }
        // The entry is looked up again after the knock-out has been written, and the message is
        // queued only if the losing team still has a golfer.
        if (Lineups().CurrentEntry(loser)) GUI_QueUIMessageMessage(kMsgHoleWon, w, 0, 0);
    } else {
        GUI_QueUIMessageMessage(kMsgHoleHalved, 0, 0, 0);
    }
    Lineups().PrepareForTeeOff(0);
}

// A decided match alone does not end the game: while both teams have a golfer the answer is false,
// and GoToPlayoff adds a hole once no selected hole is left.
bool GameModeElimination::GameFinished(uint8_t checkOnly) {
    const bool matchOver = GameModeMatch::GameFinished(checkOnly);
    if (!Lineups().CurrentEntry(0) || !Lineups().CurrentEntry(1)) return true;
    if (matchOver) GoToPlayoff(checkOnly);
    return false;
}

bool GameModeElimination::GoToPlayoff(uint8_t checkOnly) {
    IGameData& g = *m_gameData;
    if (SelectedFrom(g, g.currentHoleIndex + 1) > 0) return false;
    if (checkOnly) return true;
    StartPlayoffHole(*this, true);
    return true;
}

void GameModeElimination::EndGame() {
    const PlayerNumber_t surviving = SurvivingTeam();
    SettleMatch(DriverIs(GM_DRIVER_ELIMINATION), surviving != kNobody ? surviving : MatchWinner());
}

void GameModeElimination::AwardWinnings() {
    if (!IsEliminationGame()) return;
    const PlayerNumber_t surviving = SurvivingTeam();
    const PlayerNumber_t w = surviving != kNobody ? surviving : MatchWinner();
    // A surviving team may have won fewer holes than the other. Three against five gives -2, which
    // is raised to 0 so the margin never lowers the winnings.
    int32_t margin = HolesWon(w) - HolesWon(w ^ 1);
    if (margin < 0) margin = 0;
    PayPlayer(w, MatchWinnings(w, w ^ 1, margin));
}

int32_t GameModeElimination::GetEliminationResults(char* loserTeamName, char* winnerTeamName, char* golferName,
                                                   int32_t size) {
    const int32_t w = GameModeMatch::GetHoleWinner();
    if (w != 0 && w != 1) return 0;
    const PlayerNumber_t loser = w ^ 1;
    CopyName(loserTeamName, size, m_TeamNames[loser]);
    CopyName(winnerTeamName, size, m_TeamNames[w]);
    // The team names are filled in even when the loser has no entry; the golfer's name is then
    // empty and the result 0. Without a hole winner the buffers are not touched.
    const ElimLineupEntry* e = Lineups().CurrentEntry(loser);
    CopyName(golferName, size, e ? e->displayName : "");
    return e ? 1 : 0;
}

void GameModeElimination::SetSwingStyle(SWING_STYLE_e style, PlayerNumber_t team) {
    if (team != 0 && team != 1) return;
    // With no golfer on the course the style goes to the first place in the team's lineup.
    ElimLineupEntry* e = Lineups().CurrentEntry(team);
    (e ? *e : Lineups().m_Lineup[team][0]).swingStyle = style;
}

void GameModeElimination::SetPuttStyle(PUTT_STYLE_e style, PlayerNumber_t team) {
    if (team != 0 && team != 1) return;
    ElimLineupEntry* e = Lineups().CurrentEntry(team);
    (e ? *e : Lineups().m_Lineup[team][0]).puttStyle = style;
}
