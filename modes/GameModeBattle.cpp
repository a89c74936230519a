/*
 * Runs match play between players 0 and 1 in which a won hole also opens a club exchange.
 * StartGamePostData records each starting bag; that record limits which clubs can come back and is
 * what Shutdown restores. EndHole scores the hole and raises m_ExchangeDue, and clubs move through
 * AddClub and RemoveClub. The game ends as in match play, or earlier when a player with no more
 * than one removable club loses a hole.
 */
#include "modes/GameModeBattle.h"

#include "career/GameModeDriver.h"
#include "frontend/FE_Options.h"
#include "frontend/GameExits.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "hud/GUI.h"
#include "modes/MatchRules.h"
#include "modes/StrokeRules.h"
#include "platform/base/Diag.h"

using namespace modes;

namespace {

bool ValidPlayer(PlayerNumber_t p) {
    return p >= 0 && p < 4;
}

bool ValidClub(Club_t c) {
    return c >= 0 && c < GameModeBattle::kClubs;
}

}  // namespace

GameModeBattle::GameModeBattle() {
    m_minGolfers = 2;
    m_maxGolfers = 2;
}

void GameModeBattle::Init() {
    InitMatchSettings();
    m_ExchangeDue = 0;
    m_ExchangeDone = 1;
    m_HoleWinner = kNobody;
    for (Club_t& club : m_ClubLostOnLastHole) club = kNoClub;
    for (uint8_t& recorded : m_BagRecorded) recorded = 0;
}

bool GameModeBattle::QueryInterface(GM_ModeType_t type, void*& out) {
    if (type != 25) return false;
    out = this;
    return true;
}

void GameModeBattle::StartGamePostData() {
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p) {
        m_StartBag[p] = GetGamePlayer(p)->shot.clubBag;
        m_StartClubCount[p] = PLR_CountClubs(p);
        m_BagRecorded[p] = 1;
    }
}

void GameModeBattle::Shutdown() {
    GameModeMatch::Shutdown();
    const int32_t n = NumPlayers();
    // Only a recorded bag is put back: if the game closes before StartGamePostData has run, the
    // players keep the bags they have.
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (m_BagRecorded[p]) GetGamePlayer(p)->shot.clubBag = m_StartBag[p];
}

void GameModeBattle::GetCurrentScoreString(char* buffer, int32_t size) {
    const PlayerNumber_t g = GM_vGetCurrentGolferIndex();
    if (!ValidPlayer(g)) return;
    StandingString(buffer, size, HolesWon(g), HolesWon(g ^ 1));
}

bool GameModeBattle::GetWinner(PlayerNumber_t* out) const {
    if (out) *out = m_HoleWinner;
    return m_HoleWinner != kNobody;
}

bool GameModeBattle::GetLoser(PlayerNumber_t* out) const {
    PlayerNumber_t loser = kNobody;
    if (m_HoleWinner == 0) loser = 1;
    if (m_HoleWinner == 1) loser = 0;
    if (out) *out = loser;
    return loser != kNobody;
}

bool GameModeBattle::ClubIsRequired(Club_t club) {
    return club == 13 || club == 21 || club == 25;
}

bool GameModeBattle::HasClub(PlayerNumber_t player, Club_t club) const {
    return ValidPlayer(player) && ValidClub(club) && PLR_HasClub(player, club);
}

// Accepts only a club that was in the starting bag and is now gone; club 5 is looked up with bit 1
// << 5 = 32.
bool GameModeBattle::CanAddClub(PlayerNumber_t player, Club_t club) const {
    return ValidPlayer(player) && ValidClub(club) && !PLR_HasClub(player, club) &&
           (m_StartBag[player] & (1u << club)) != 0;
}

bool GameModeBattle::AddClub(PlayerNumber_t player, Club_t club) {
    if (!ValidPlayer(player) || !ValidClub(club)) {
        Diag_Printf("battle golf: club %d for player %d is outside 0-25 / 0-3; not added", club, player);
        return false;
    }
    return PLR_AddClub(player, club);
}

bool GameModeBattle::RemoveClub(PlayerNumber_t player, Club_t club) {
    if (!ValidPlayer(player) || !ValidClub(club)) {
        Diag_Printf("battle golf: club %d for player %d is outside 0-25 / 0-3; not removed", club, player);
        return false;
    }
    if (ClubIsRequired(club)) return false;
    if (!PLR_RemoveClub(player, club)) return false;
    // Stored only once the club has really been removed. EndHole clears it, so the removal for a
    // hole has to come after that hole's EndHole.
    m_ClubLostOnLastHole[player] = club;
    return true;
}

int32_t GameModeBattle::NumRemovableClubsLeft(PlayerNumber_t player) const {
    int32_t n = 0;
    for (Club_t c = 0; c < kClubs; ++c)
        if (HasClub(player, c) && !ClubIsRequired(c)) ++n;
    return n;
}

int32_t GameModeBattle::NumAddableClubsLeft(PlayerNumber_t player) const {
    int32_t n = 0;
    for (Club_t c = 0; c < kClubs; ++c)
        if (CanAddClub(player, c)) ++n;
    return n;
}

Club_t GameModeBattle::GetClubLostOnLastHole(PlayerNumber_t player) const {
    return ValidPlayer(player) ? m_ClubLostOnLastHole[player] : kNoClub;
}

void GameModeBattle::EndHole() {
    const int32_t i = HoleIndex(*m_gameData);
    m_ExchangeDue = 0;
    m_HoleWinner = kNobody;
    m_LastHoleIndex = m_gameData->currentHoleIndex;
    for (PlayerNumber_t p = 0; p < 2 && i >= 0; ++p) {
        const PlayerNumber_t o = p ^ 1;
        // The strict comparison lets at most one player through; with equal strokes neither wins
        // and m_HoleWinner stays kNobody.
        if (!InCup(p) || Strokes(p, i) >= Strokes(o, i)) continue;
        WinHole(p, i);
        m_ExchangeDone = 0;
        m_ExchangeDue = 1;
        m_HoleWinner = p;
    }
    // Has to follow the loop, because LostLastClub reads the win just marked and m_LastHoleIndex.
    // Once the game is over no exchange is due.
    if (GameFinished(1)) m_ExchangeDue = 0;
    for (Club_t& club : m_ClubLostOnLastHole) club = kNoClub;
}

bool GameModeBattle::LostLastClub(PlayerNumber_t player) const {
    // The last removable club is the one a lost hole would cost, so one left plus a lost hole ends
    // the game, while one left after a halved hole does not. Clubs 13, 21 and 25 cannot be removed
    // and are not counted.
    return NumRemovableClubsLeft(player) <= 1 && WonMark(player ^ 1, m_LastHoleIndex) != 0;
}

bool GameModeBattle::GameFinished(uint8_t flag) {
    if (GameModeMatch::GameFinished(flag)) return true;
    return LostLastClub(0) || LostLastClub(1);
}

void GameModeBattle::EndGame() {
    const IGameData& g = *m_gameData;
    PlayerNumber_t winner;
    int32_t margin = 0;
    // Running out of clubs is tested before holes won, so a player can lose while ahead in the
    // match; the margin then stays 0.
    if (LostLastClub(0)) {
        winner = 1;
    } else if (LostLastClub(1)) {
        winner = 0;
    } else {
        winner = MatchWinner();
        margin = HolesWon(winner) - HolesWon(winner ^ 1);
    }
    if (!DriverIs(GM_DRIVER_QUICKPLAY)) return;
    GUI_QueUIMessageMessage(kMsgGameWinner, winner, 0, 0);
    const bool fullRound = g.playoffMode ? g.fullRoundBeforePlayoff != 0 : SelectedHoles(g) == kRoundHoles;
    if (fullRound) PayPlayer(winner, MatchWinnings(winner, winner ^ 1, margin));
}
