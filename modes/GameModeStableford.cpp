/*
 * Turns each player's strokes on a hole into points through one clamped table and compares players
 * by those points. BallInHole writes the points as soon as a ball drops, and EndHole writes them
 * again for everybody after giving unfinished players their fixed score. GetHoleWinner reads the
 * stored points, so it needs one of those to have run. Turn order and the end of the hole both
 * rest on StillPlaying.
 */
#include "modes/GameModeStableford.h"

#include "career/MetaGameKorvoChallenge.h"
#include "core/Locale.h"
#include "core/sfstring.h"
#include "createplayer/CrAPDB.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "modes/StrokeRules.h"
#include "platform/base/Diag.h"
#include "ui/UICheckedFormat.h"

using namespace modes;

namespace {

// The score text holds at most three characters and the terminator.
constexpr int32_t kScoreTextSize = 4;

// Still playing the hole: not holed, not out of play and below par + 1 strokes.
bool StillPlaying(PlayerNumber_t p) {
    const IGameData& g = *GameMgr()->GetGameData();
    // On a par 4 a player with 5 strokes could at best hole out in 6, which already scores the
    // lowest entry of the table, so further strokes would change nothing.
    return !InCup(p) && !OutOfPlay(p) && Strokes(p, HoleIndex(g)) < CurrentHolePar(g) + 1;
}

}  // namespace

const int8_t GameModeStableford::stablefordPointTable[6] = {8, 5, 2, 0, -1, -3};

// A 3 on a par 5 gives d = -2, index 1 and 5 points. A 9 on a par 4 is clamped from 5 to 2 and
// gives -3.
int32_t GameModeStableford::PointsFor(int32_t strokes, int32_t par) {
    int32_t d = strokes - par;
    if (d < -3) d = -3;
    if (d > 2) d = 2;
    return stablefordPointTable[d + 3];
}

void GameModeStableford::Init() {
    IGameData& g = *m_gameData;
    m_aiConcede = 1;
    g.maxGolfers = 4;
    g.minGolfers = 1;
    g.mulliganType = 2;
    g.scoreType = 4;
    g.currentRound = 0;
    g.teamPlay = 0;
    g.playoffMode = 0;
}

void GameModeStableford::GetCurrentScoreString(char* buffer, int32_t size) {
    if (!buffer || size <= 0) return;
    const int32_t points =
        GM_GetPlayerRoundScoreThroughHole(GM_vGetCurrentGolferIndex(), m_gameData->currentHoleIndex);
    UICheckedFormatLocalised(buffer, size < kScoreTextSize ? size : kScoreTextSize, "UI_Pts", "i",
                             static_cast<int>(points));
}

// Stores the points at once, ahead of EndHole. The result is false whether or not points were
// stored.
bool GameModeStableford::BallInHole(PlayerNumber_t player) {
    const int32_t i = HoleIndex(*m_gameData);
    if (player < 0 || player >= 4 || i < 0) return false;
    if (InCup(player))
        GetGamePlayer(player)->hole.points[i] = PointsFor(Strokes(player, i), CurrentHolePar(*m_gameData));
    return false;
}

bool GameModeStableford::HoleFinished(PlayerNumber_t, uint8_t) {
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (StillPlaying(p)) return false;
    return true;
}

void GameModeStableford::EndHole() {
    const int32_t i = HoleIndex(*m_gameData);
    if (i < 0) {
        Diag_Printf("Stableford: round hole %d is outside 0-17; no hole is scored",
                    m_gameData->currentHoleIndex);
        return;
    }
    const int32_t par = CurrentHolePar(*m_gameData);
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p) {
        GamePlayer* gp = GetGamePlayer(p);
        // The confidence buffer gets the strokes really played, so this has to come before the
        // line that overwrites them with par + 2.
        if (GM_bIsIndexOfCrapGolfer(p))
            GetUserConfidence(p)->CommitScoreConfidenceBuffer(m_gameData->currentCourse, i, gp->hole.strokes[i],
                                                              p);
        if (!InCup(p)) gp->hole.strokes[i] = par + 2;
        gp->hole.points[i] = PointsFor(gp->hole.strokes[i], par);
    }
}

int32_t GameModeStableford::GetHoleWinner() {
    const int32_t i = HoleIndex(*m_gameData);
    if (i < 0) return kNobody;
    // Starting at 0 means that only positive points can win a hole: 2 against 0 wins, while -1
    // against -3 gives nobody. Equal best points also give nobody until a higher score follows.
    int32_t best = 0;
    int32_t winner = kNobody;
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p) {
        const int32_t points = GetGamePlayer(p)->hole.points[i];
        if (points > best) {
            best = points;
            winner = p;
        } else if (points == best) {
            winner = kNobody;
        }
    }
    return winner;
}

bool GameModeStableford::GameFinished(uint8_t) {
    return NoSelectedHoleAfterCurrent(*m_gameData, kRoundHoles - 1);
}

PlayerNumber_t GameModeStableford::GetHonors(PlayerNumber_t skip, uint8_t) {
    const int32_t n = NumPlayers();
    // The order array has four entries, matching the maxGolfers set by Init.
    PlayerNumber_t order[4];
    StrokeTeeOrder(*m_gameData, n, order);
    return Honors(*this, order, n, skip, StillPlaying);
}

void GameModeStableford::SetupNextGolfer() {
    modes::SetupNextGolfer(*this, m_gameData->usingSplitScreen == 1);
}

int32_t GameModeStableford::GetKorvoChallengeTrophy(PlayerNumber_t, const Dimple::Data& event) {
    const int32_t d =
        GM_GetPlayerRoundScoreThroughHole(0, kRoundHoles) - GM_GetPlayerRoundScoreThroughHole(1, kRoundHoles);
    // Tries the highest level first. With thresholds 2, 4 and 6 for levels 0 to 2, a lead of 5
    // points by player 0 over player 1 returns 1.
    for (int32_t level = 2; level >= 0; --level)
        if (d >= event.m_medalThreshold[level]) return level;
    return -1;
}
