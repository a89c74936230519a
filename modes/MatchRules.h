// The rules the match-like modes share (match play, skins, elimination, one ball, four-ball, battle golf
// and alternate shot): holes won and won marks, holes left, playoff starts, the career driver's answers,
// the holes-up text, the match winnings of the earnings table and the star-challenge grading.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"
#include "game/IGameData.h"

namespace Dimple {
struct Data;
}

namespace modes {

// In-round message kinds the match-like modes queue.
constexpr int32_t kMsgGameWinner = 18;
constexpr int32_t kMsgHoleWon = 22;
constexpr int32_t kMsgHoleHalved = 23;
constexpr int32_t kMsgLostTurns = 29;
// The HUD's tie notices.
constexpr int32_t kTiedPlayoff = 14;
constexpr int32_t kTiedSkins = 37;

// The player's holes won (also the skins total and the one-ball hole count).
int32_t HolesWon(PlayerNumber_t player);
// The won mark of a round hole (0 outside 0-17).
int32_t WonMark(PlayerNumber_t player, int32_t roundHole);
// The won mark on the round hole and one more hole won.
void WinHole(PlayerNumber_t player, int32_t roundHole);
// Every player's holes won copied into the per-round-hole standing of the round hole.
void CopyStandings(int32_t roundHole);
// The selected round holes from `from` (included) to 17.
int32_t SelectedFrom(const IGameData& data, int32_t from);
// The per-round-hole arrays and round totals of every player of the game cleared (holes won kept).
void ClearEveryPlayersHoles();
// A playoff hole picked by the mode, every player's holes cleared and the playoff counter increased;
// `startPlayoff` also sets the full-round flag first and turns playoff mode on.
void StartPlayoffHole(GameModeBase& mode, bool startPlayoff);

// The current career driver answers the driver type. No driver answers no type.
bool DriverIs(int32_t driverType);
// The number of golfers really playing: the driver's answer, or the game's player count without one.
int32_t PlayingGolfers();
// The driver is the star-challenge driver and the selected event is not a standard match.
bool StarMatch();
// The star match's extra holes a lead needs: the event's level-2 threshold minus 1, else 0.
int32_t StarMatchExtra();

// "UI_AS", or "UI_UP_HUD" / "UI_DN_HUD" with the difference, localised, within `size`.
void StandingString(char* buffer, int32_t size, int32_t mine, int32_t theirs);
// The ground-plane distance from the player's ball to the pin of the current flag position.
float DistanceToPin(const GameModeBase& mode, PlayerNumber_t player);

// Match winnings for a winner over a loser by `margin` holes: 0 with mulligans (unless mode type 14),
// with a handicap, or unless a human beat a computer golfer; else base + margin (at most 5) x per-stroke
// of the loser's level (0 for a level without a row).
int32_t MatchWinnings(PlayerNumber_t winner, PlayerNumber_t loser, int32_t margin);
// A human player with a valid profile is paid a non-zero amount, added to its golfer-bonus money.
void PayPlayer(PlayerNumber_t player, int32_t amount);
// A margin graded against the event's three thresholds: 2, 1, 0, or -1.
int32_t GradeMargin(int32_t margin, const Dimple::Data& event);

}  // namespace modes
