/*
 * These functions read the players' lies, strokes and ball positions to decide who plays next, and
 * turn scores into places, text and money. SetupNextGolfer asks the mode for its honours, which a
 * mode can answer by passing the order from StrokeTeeOrder to Honors, and then sets the golfer
 * states from the answer. Nothing is cached here: results follow the current game data and player
 * records. Player loops are bounded by NumPlayers, which never exceeds the four player slots.
 */
#include "modes/StrokeRules.h"

#include <algorithm>
#include <cmath>

#include "career/EarningsInfo.h"
#include "career/UserInfo.h"
#include "core/sfstring.h"
#include "course/TerrainGameData.h"
#include "game/CourseTable.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"

namespace modes {

int32_t NumPlayers() {
    const int32_t n = GameModeBase::GetNumPlayers();
    return n < 0 ? 0 : n > 4 ? 4 : n;
}

int32_t HoleIndex(const IGameData& data) {
    const int32_t i = data.currentHoleIndex;
    return i >= 0 && i < kRoundHoles ? i : -1;
}

bool InCup(PlayerNumber_t player) {
    return GetGamePlayer(player)->shot.ball.lie == kLieInCup;
}

bool OutOfPlay(PlayerNumber_t player) {
    return GetGamePlayer(player)->flagBytes[kFlagTournament] != 0;
}

int32_t Lie(PlayerNumber_t player) {
    return GetGamePlayer(player)->shot.ball.lie;
}

int32_t Strokes(PlayerNumber_t player, int32_t roundHole) {
    if (roundHole < 0 || roundHole >= kRoundHoles) return 0;
    return GetGamePlayer(player)->hole.strokes[roundHole];
}

int32_t CurrentHolePar(const IGameData& data) {
    return GM_GetHolePar(data.currentCourse, data.currentHole);
}

int32_t SelectedHoles(const IGameData& data) {
    int32_t n = 0;
    for (int32_t i = 0; i < kRoundHoles; ++i)
        if (data.holeSelected[i]) ++n;
    return n;
}

bool NoSelectedHoleAfterCurrent(const IGameData& data, int32_t lastHole) {
    // The search also stops at hole 17 when `lastHole` is larger. With a current index of -1 it
    // starts at hole 0.
    for (int32_t i = data.currentHoleIndex + 1; i <= lastHole && i < kRoundHoles; ++i)
        if (i >= 0 && data.holeSelected[i]) return false;
    return true;
}

void StrokeTeeOrder(const IGameData& data, int32_t n, PlayerNumber_t order[4]) {
    // All four entries are filled, but only the first n are sorted.
    for (int32_t k = 0; k < 4; ++k) order[k] = k;
    const int32_t current = data.currentHoleIndex < kRoundHoles ? data.currentHoleIndex : kRoundHoles;
    for (int32_t i = 0; i < current; ++i) {
        if (!data.holeSelected[i]) continue;
        // Stability carries earlier holes forward. If players 0 and 1 took 4 and 3 on the first
        // hole and 5 each on the second, the first sort gives 1, 0 and the tie on the second keeps
        // it.
        std::stable_sort(order, order + n,
                         [i](PlayerNumber_t a, PlayerNumber_t b) { return Strokes(a, i) < Strokes(b, i); });
    }
}

PlayerNumber_t Honors(const GameModeBase& mode, const PlayerNumber_t* order, int32_t n, PlayerNumber_t skip,
                      PlayingTest playing) {
    // `order` matters only while someone has yet to tee off; the distance search below goes by
    // player number.
    for (int32_t k = 0; k < n; ++k) {
        const PlayerNumber_t p = order[k];
        if (p != skip && Lie(p) == kLieNotPlayed && playing(p)) return p;
    }
    // The away player: the pin of the current round hole's flag position.
    const float* cup = Ter_GetCupLocation(mode.GetGameData() ? mode.CurrentHoleFlagIndex() : 0);
    // The first pass leaves out balls on the green. The second considers them too, and is reached
    // only when the first found nobody.
    for (int32_t pass = 0; pass < 2; ++pass) {
        PlayerNumber_t away = kNobody;
        float farthest = 0.0f;
        for (PlayerNumber_t p = 0; p < n; ++p) {
            if (p == skip || !playing(p)) continue;
            if (pass == 0 && Lie(p) == kLieGreen) continue;
            const float* ball = GetGamePlayer(p)->shot.ball.position;
            const float dx = ball[0] - cup[0];
            const float dz = ball[2] - cup[2];
            const float d = std::sqrt(dx * dx + dz * dz);
            // The strict comparison, starting from 0, keeps the lower player number on equal
            // distances and leaves out a ball lying exactly at the pin.
            if (d > farthest) {
                farthest = d;
                away = p;
            }
        }
        if (away != kNobody) return away;
    }
    return kNobody;
}

void SetupNextGolfer(GameModeBase& mode, bool allAtOnce) {
    const int32_t n = NumPlayers();
    if (allAtOnce) {
        for (PlayerNumber_t p = 0; p < n; ++p) GOLFERSTATE_Set(GSTATE_PRE_SHOT, p);
        return;
    }
    const PlayerNumber_t next = mode.GetHonors(kNobody, 0);
    mode.GetGameData()->currentGolfer = next;
    // If the honours are kNobody, no player number matches it and everyone is set to wait.
    for (PlayerNumber_t p = 0; p < n; ++p) GOLFERSTATE_Set(p == next ? GSTATE_PRE_SHOT : GSTATE_WAIT, p);
}

void ScoreAgainstParString(char* buffer, int32_t size, int32_t score) {
    if (!buffer || size <= 0) return;
    if (score == 0)
        _sfstrcpy(nullptr, 0, buffer, "E", static_cast<uint32_t>(size));
    else
        sfsnprintf(buffer, static_cast<uint32_t>(size), "%s%d", score > 0 ? "+" : "",
                   static_cast<int>(score));
}

void ReturnStakes(const GameModeBase& mode) {
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p) {
        // The wagered flags are left set, so each call pays the stakes again; a game should call
        // this once.
        if (!mode.m_playerWagered[p]) continue;
        if (UserInfo* profile = GetUserInfo(static_cast<uint8_t>(p))) profile->AddUserMoney(mode.m_wager);
    }
}

void DensePlaces(int32_t places[4]) {
    const int32_t n = NumPlayers();
    int32_t scores[4];
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        places[p] = 0;
        // Slots from n upward stay unset in `scores`, so the loops below must not go past n.
        if (p < n) scores[p] = GM_GetPlayerRoundScoreThroughHole(p, kRoundHoles);
    }
    for (PlayerNumber_t p = 0; p < n; ++p) {
        // One place more than the number of distinct lower scores.
        int32_t place = 1;
        for (PlayerNumber_t q = 0; q < n; ++q) {
            if (scores[q] >= scores[p]) continue;
            bool seen = false;
            // A lower score counts only at its first holder, which keeps the places dense: scores
            // 70, 72, 70 and 75 give places 1, 2, 1 and 3.
            for (PlayerNumber_t r = 0; r < q; ++r) seen = seen || scores[r] == scores[q];
            if (!seen) ++place;
        }
        places[p] = place;
    }
}

int32_t ClampAmount(int64_t amount) {
    if (amount > INT32_MAX || amount < INT32_MIN) {
        Diag_Printf("game mode: winnings of %lld are outside the 32-bit range; held to it",
                    static_cast<long long>(amount));
        return amount > 0 ? INT32_MAX : INT32_MIN;
    }
    return static_cast<int32_t>(amount);
}

int32_t GolferLevel(PlayerNumber_t player) {
    return GetGamePlayer(player)->golfer.rating;
}

bool StrokeWinningsPair(int32_t level, int32_t* base, int32_t* perStroke) {
    // Checked before the table is indexed. On failure the outputs keep the caller's values, so the
    // result must be tested before they are used.
    if (level < 0 || level >= kStrokeWinningsLevels) {
        Diag_Printf("game mode: computer golfer level %d has no stroke-winnings row (0-%d); nothing is paid",
                    level, kStrokeWinningsLevels - 1);
        return false;
    }
    const EarnStrokeWinnings_t& row = EarningsInfo::mEarnings.strokeWinnings[level];
    *base = row.base;
    *perStroke = row.perStroke;
    return true;
}

}  // namespace modes
