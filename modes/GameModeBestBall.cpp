/*
 * Scores a stroke game between two teams, each named by its first player, 0 or 2. The strokes
 * stored for each player and hole carry the state: StillPlaying and HoleFinished rest on
 * TeamFinished, and the team scores, the honours and the final totals are worked out again from
 * stored strokes on each call. EndHole replaces one partner's strokes with 9, so later readers of
 * that hole see the altered figure. EndGame settles the wager first and then pays winnings for a
 * full round won by a human team against a computer team.
 */
#include "modes/GameModeBestBall.h"

#include <utility>

#include "career/GameEarnings.h"
#include "career/UserInfo.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "modes/StrokeRules.h"
#include "platform/base/Diag.h"

using namespace modes;

namespace {

// A hole of this many strokes or more is never won.
constexpr int32_t kNoWinStrokes = 11;
// The strokes recorded for the partner's ball that does not count.
constexpr int32_t kNonCountingStrokes = 9;

// Clearing the low bit maps players 0 and 1 to 0, and 2 and 3 to 2. kNobody would also map to 0,
// so it must be tested for before this is called.
int32_t Team(PlayerNumber_t p) {
    return p & 2;
}

// The filter GetHonors hands to Honors. A golfer whose ball is still on the course drops out as
// soon as his partner's score has settled the hole for the team.
bool StillPlaying(PlayerNumber_t p) {
    return !InCup(p) && !OutOfPlay(p) && !GameModeBestBall::TeamFinished(Team(p));
}

// The sum over both partners of their round scores (each partner's being the team's total).
int32_t TeamTotal(PlayerNumber_t first) {
    return GM_GetPlayerRoundScoreThroughHole(first, kRoundHoles) +
           GM_GetPlayerRoundScoreThroughHole(first + 1, kRoundHoles);
}

int32_t OpponentLevel(PlayerNumber_t p) {
    return PLR_IsAIPlayer(p) ? GolferLevel(p) : 0;
}

}  // namespace

// Flipping the low bit gives the partner (2 and 3 point at each other), so either partner gets the
// same answer. The smaller raw figure is taken, so a partner with 0 strokes stored makes the
// team's score 0.
int32_t GM_BestBallMode_GetTeamHoleScore(PlayerNumber_t player, int32_t roundHole) {
    if (player < 0 || player >= 4 || roundHole < 0 || roundHole >= kRoundHoles) return 0;
    const int32_t a = Strokes(player, roundHole);
    const int32_t b = Strokes(player ^ 1, roundHole);
    return a < b ? a : b;
}

// A partner still out needs at least one more stroke. With a holed in 5 and b on 4, b can do no
// better than 5, and 5 <= 4 + 1 holds; with b on 3 a 4 is still possible, so the team plays on.
bool GameModeBestBall::TeamFinished(PlayerNumber_t first) {
    const int32_t i = HoleIndex(*GameMgr()->GetGameData());
    const PlayerNumber_t a = Team(first);
    const PlayerNumber_t b = a + 1;
    const int32_t sa = Strokes(a, i);
    const int32_t sb = Strokes(b, i);
    return (InCup(a) && sa <= sb + 1) || (InCup(b) && sb <= sa + 1);
}

// Exactly four golfers are required because the pairing by player number assumes both teams are
// full. Clearing playoffMode matters to EndGame, which settles by result whenever it is set.
void GameModeBestBall::Init() {
    IGameData& g = *m_gameData;
    g.maxGolfers = 4;
    g.minGolfers = 4;
    g.mulliganType = 2;
    g.scoreType = 0;
    g.currentRound = 0;
    g.teamPlay = 1;
    g.playoffMode = 0;
}

bool GameModeBestBall::QueryInterface(GM_ModeType_t type, void*& out) {
    if (type != 19) return false;
    out = this;
    return true;
}

void GameModeBestBall::SetupNextGolfer() {
    modes::SetupNextGolfer(*this, m_gameData->usingSplitScreen != 0);
}

// Rebuilds the order from the first hole on each call, so no honours state has to be kept between
// holes. The limit of kRoundHoles keeps the per-hole arrays within bounds when the current index
// lies beyond the round.
PlayerNumber_t GameModeBestBall::GetHonors(PlayerNumber_t skip, uint8_t) {
    const IGameData& g = *m_gameData;
    PlayerNumber_t order[4] = {0, 1, 2, 3};
    const int32_t current = g.currentHoleIndex < kRoundHoles ? g.currentHoleIndex : kRoundHoles;
    for (int32_t i = 0; i < current; ++i) {
        if (!g.holeSelected[i]) continue;
        // The team with the better hole score leads; equal scores keep the order.
        const int32_t leading = GM_BestBallMode_GetTeamHoleScore(order[0], i);
        const int32_t trailing = GM_BestBallMode_GetTeamHoleScore(order[2], i);
        // Both pairs move together so that partners stay adjacent, which the loop below relies on.
        // From 0, 1, 2, 3 with team scores of 5 and 4 the order becomes 2, 3, 0, 1.
        if (trailing < leading) {
            std::swap(order[0], order[2]);
            std::swap(order[1], order[3]);
        }
        // Within each pair the second moves ahead with fewer (non-zero) strokes, or failing that when
        // only he completed the hole.
        for (int32_t k = 0; k < 4; k += 2) {
            const PlayerNumber_t first = order[k];
            const PlayerNumber_t second = order[k + 1];
            const int32_t s1 = Strokes(first, i);
            const int32_t s2 = Strokes(second, i);
            const bool completed1 = GetGamePlayer(first)->hole.holeFlags[kHoleFlagCompleted][i] != 0;
            const bool completed2 = GetGamePlayer(second)->hole.holeFlags[kHoleFlagCompleted][i] != 0;
            // EndHole has stored 9 for one partner, so strokes of 9 and 4 bring the second
            // forward. The s2 > 0 test keeps a golfer with no strokes recorded from passing as the
            // lower score.
            if ((s2 < s1 && s2 > 0) || (completed2 && !completed1)) std::swap(order[k], order[k + 1]);
        }
    }
    // Only the players of the game take part.
    const int32_t n = NumPlayers();
    PlayerNumber_t inGame[4];
    int32_t count = 0;
    for (PlayerNumber_t p : order)
        if (p < n) inGame[count++] = p;
    return Honors(*this, inGame, count, skip, StillPlaying);
}

bool GameModeBestBall::HoleFinished(PlayerNumber_t, uint8_t) {
    return TeamFinished(0) && TeamFinished(2);
}

// Strokes of 4, 5, 4, 6 make player 0 the leader until player 2 ties him from the other team,
// which leaves nobody. A later lower score would still take the lead, since best stays at 4.
// Scores of 11 or more never pass the first test.
int32_t GameModeBestBall::GetHoleWinner() {
    const int32_t i = HoleIndex(*m_gameData);
    if (i < 0) return kNobody;
    int32_t best = kNoWinStrokes;
    int32_t leader = kNobody;
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p) {
        const int32_t s = Strokes(p, i);
        if (s < best) {
            best = s;
            leader = p;
        } else if (s == best) {
            // Partners tied for the best keep their team's lead; any other tie halves the hole.
            leader = leader != kNobody && Team(leader) == Team(p) ? Team(p) : kNobody;
        }
    }
    return leader == kNobody ? kNobody : Team(leader);
}

// Makes the smaller of the partners' strokes the team's score even when a ball was left on the
// course. With a holed in 5 and b abandoned on 4, the raw minimum would be 4; storing 9 for b
// leaves the 5 that was really made.
void GameModeBestBall::EndHole() {
    const int32_t i = HoleIndex(*m_gameData);
    if (i < 0) {
        Diag_Printf("best ball: round hole %d is outside 0-17; no hole is recorded",
                    m_gameData->currentHoleIndex);
        return;
    }
    for (PlayerNumber_t a : {0, 2}) {
        const PlayerNumber_t b = a + 1;
        PlayerNumber_t counted;
        if (!InCup(a))
            counted = a;
        else if (!InCup(b))
            counted = b;
        else
            counted = Strokes(a, i) < Strokes(b, i) ? b : a;
        GetGamePlayer(counted)->hole.strokes[i] = kNonCountingStrokes;
    }
}

bool GameModeBestBall::GameFinished(uint8_t) {
    return NoSelectedHoleAfterCurrent(*m_gameData, kRoundHoles - 1);
}

// Covers the selected holes before the current one, so the hole in play does not show yet. Pars of
// 4, 4 and 3 against team scores of 4, 3 and 3 pass -1 on. For a golfer outside 0-3 the buffer is
// left as it was.
void GameModeBestBall::GetCurrentScoreString(char* buffer, int32_t size) {
    const IGameData& g = *m_gameData;
    const PlayerNumber_t golfer = GM_vGetCurrentGolferIndex();
    if (golfer < 0 || golfer >= 4) return;
    int32_t par = 0;
    int32_t team = 0;
    const int32_t current = g.currentHoleIndex < kRoundHoles ? g.currentHoleIndex : kRoundHoles;
    for (int32_t i = 0; i < current; ++i) {
        if (!g.holeSelected[i]) continue;
        par += GM_GetHolePar(g.HasCourseKind() ? g.roundCourse[i] : g.currentCourse, g.roundHole[i]);
        team += GM_BestBallMode_GetTeamHoleScore(golfer, i);
    }
    ScoreAgainstParString(buffer, size, team - par);
}

void GameModeBestBall::EndGame() {
    const IGameData& g = *m_gameData;
    const int32_t selected = SelectedHoles(g);
    const int32_t total0 = TeamTotal(0);
    const int32_t total2 = TeamTotal(2);
    // A game of at least six holes, or one decided in a playoff, is settled by result; a shorter one
    // gives every stake back.
    if (selected >= kWagerMinHoles || g.playoffMode) {
        // The last four arguments follow players 0 to 3: the winning pair gets 1 and the losing
        // pair 3, while equal totals give 1 to all four.
        if (total0 < total2)
            GM_Earnings_ProcessGameWager(1, 1, 1, 3, 3);
        else if (total2 < total0)
            GM_Earnings_ProcessGameWager(1, 3, 3, 1, 1);
        else
            GM_Earnings_ProcessGameWager(1, 1, 1, 1, 1);
    } else {
        ReturnStakes(*this);
    }

    // In a playoff the flag kept from before it answers, in place of the count of selected holes.
    const bool fullRound = g.playoffMode ? g.fullRoundBeforePlayoff != 0 : selected == kRoundHoles;
    if (!fullRound) return;
    for (PlayerNumber_t first : {0, 2}) {
        const PlayerNumber_t other = first ^ 2;
        const int32_t mine = first == 0 ? total0 : total2;
        const int32_t theirs = first == 0 ? total2 : total0;
        // A tie or a loss is skipped here, so at most one team can get past this line.
        if (!PLR_IsHumanTeam(first) || !GamePlayerMgr()->IsAITeam(other) || mine >= theirs) continue;
        int32_t margin = theirs - mine;
        if (margin > kMaxWinningsMargin) margin = kMaxWinningsMargin;
        int32_t base1 = 0, step1 = 0, base2 = 0, step2 = 0;
        if (!StrokeWinningsPair(OpponentLevel(other), &base1, &step1) ||
            !StrokeWinningsPair(OpponentLevel(other + 1), &base2, &step2))
            return;
        // Averages what the two opponents are worth. With bases of 1000 and 2000, steps of 100 and
        // 200 and a margin of 3, it is (3000 + 300 + 600) / 2 = 1950. The sum is made in 64 bits
        // so that it cannot overflow before ClampAmount sees it.
        const int32_t winnings =
            ClampAmount((int64_t{base1} + base2 + int64_t{margin} * step1 + int64_t{margin} * step2) / 2);
        for (PlayerNumber_t p : {first, first + 1}) {
            const UserInfo* profile = GetUserInfo(static_cast<uint8_t>(p));
            // A partner without a valid profile is passed over and the other is still paid. Each
            // gets the whole amount, not half of it.
            if (!profile || !profile->mValid) continue;
            GM_Earnings_AwardWinnings(p, winnings, nullptr, 0);
            GolferBonus_AddGameWinnings(p, winnings);
        }
        return;
    }
}
