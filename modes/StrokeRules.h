// The rules the stroke-like modes share: who still plays the hole, the tee order by earlier holes'
// strokes, the away player measured to the pin, setting up the next golfer, the score text against par,
// the end-of-game wager and the stroke-winnings pairs of the earnings table.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"
#include "game/IGameData.h"
#include "golferstate/GolferState.h"

namespace modes {

constexpr int32_t kNobody = 4;
constexpr int32_t kLieNotPlayed = 0;
constexpr int32_t kLieGreen = 9;
constexpr int32_t kLieInCup = 12;
// The per-round-hole flag row of GamePlayer::hole.holeFlags that marks a hole the player completed (set
// when the hole's statistics are recorded).
constexpr int32_t kHoleFlagCompleted = 2;
// Rows of the stroke-winnings section of the earnings table: one per computer golfer level.
constexpr int32_t kStrokeWinningsLevels = 37;
// Margins above this many strokes are paid as this many.
constexpr int32_t kMaxWinningsMargin = 5;
// Games of fewer selected holes return the stakes instead of settling the wager.
constexpr int32_t kWagerMinHoles = 6;

// The number of players of the game, within 0-4.
int32_t NumPlayers();
// The current round-hole index, or -1 outside 0-17.
int32_t HoleIndex(const IGameData& data);
bool InCup(PlayerNumber_t player);
// The player's sit-out mark: it takes no further part in the hole or playoff.
bool OutOfPlay(PlayerNumber_t player);
int32_t Lie(PlayerNumber_t player);
// The player's strokes on a round hole (0 outside 0-17).
int32_t Strokes(PlayerNumber_t player, int32_t roundHole);
// The par of the current hole of the current course.
int32_t CurrentHolePar(const IGameData& data);
// The number of the 18 round holes that are selected.
int32_t SelectedHoles(const IGameData& data);
// True when no round hole after the current one, up to `lastHole`, is selected.
bool NoSelectedHoleAfterCurrent(const IGameData& data, int32_t lastHole);

// The tee order of the players 0 to n - 1: sorted by each selected earlier hole's strokes in turn,
// lowest first, stable, so the last hole decides and ties go back hole by hole, then to player number.
void StrokeTeeOrder(const IGameData& data, int32_t n, PlayerNumber_t order[4]);

using PlayingTest = bool (*)(PlayerNumber_t);
// The honours of the stroke-like modes: in tee order, the first player other than `skip` still to tee
// off; else the player still playing whose ball is farthest from the pin in the ground plane (balls off
// the green first, ties to the lower number, a distance of 0 never counts); else kNobody.
PlayerNumber_t Honors(const GameModeBase& mode, const PlayerNumber_t* order, int32_t n, PlayerNumber_t skip,
                      PlayingTest playing);
// Split screen: every player to PreShot. Otherwise the honours become the current golfer, who gets
// PreShot while every other player waits.
void SetupNextGolfer(GameModeBase& mode, bool allAtOnce);

// "E" for 0, else "+n" or "-n", written within `size` bytes.
void ScoreAgainstParString(char* buffer, int32_t size, int32_t score);

// Every player whose wagered flag is set gets the stake back into the profile bound to it.
void ReturnStakes(const GameModeBase& mode);
// Dense finishing places by round score, lowest first (1); absent players 0.
void DensePlaces(int32_t places[4]);

// An amount worked out in 64 bits from earnings-table words, held to the 32-bit range (with a
// diagnostic when it was outside).
int32_t ClampAmount(int64_t amount);

// The computer golfer level of a player: a signed byte of its golfer record.
int32_t GolferLevel(PlayerNumber_t player);
// The pair (base prize, prize per stroke of margin) of a golfer level. False, with a diagnostic and
// nothing written, for a level outside the table's rows.
bool StrokeWinningsPair(int32_t level, int32_t* base, int32_t* perStroke);

}  // namespace modes
