/*
 * Sets up and runs a stroke-play round on the putting course, handing turn order, scoring and hole
 * results to the shared stroke rules. Init resets the game data to the first hole with every hole
 * selected, and StartGamePreData switches to the course found by its code. A hole lasts until each
 * player has holed out or is out of play.
 */
#include "modes/GameModeMiniGolf.h"

#include <cstring>

#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "modes/GameModeStroke.h"
#include "modes/StrokeRules.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

using namespace modes;

namespace {

constexpr uint32_t kPuttingCourse = FourCC("PUTT");

// Passed to Honors as its test of who may still take a turn.
bool StillPlaying(PlayerNumber_t p) {
    return !InCup(p) && !OutOfPlay(p);
}

}  // namespace

void GameModeMiniGolf::Init() {
    m_strokeLimit = 1;
    m_scorecardAtEnd = 1;
    m_tapIns = 0;
    m_specialMeterMoments = 0;
    m_holeShotStats = 0;
    m_roundStats = 0;
    m_initialFlyBy = 1;
    m_preShotAnimationsMode = 0;
    m_postShotAnimationMode = 0;
    IGameData& g = *m_gameData;
    g.SetCurrentHole(0);
    g.currentRound = 0;
    g.scoreType = 0;
    g.teamPlay = 0;
    g.playoffMode = 0;
    g.maxGolfers = m_maxGolfers;
    g.minGolfers = m_minGolfers;
    std::memset(g.holeSelected, 1, sizeof g.holeSelected);
    g.specials = 0;
    g.mulliganType = 0;
}

bool GameModeMiniGolf::QueryInterface(GM_ModeType_t type, void*& out) {
    // Another type returns false and leaves out untouched.
    if (type != 36) return false;
    out = this;
    return true;
}

void GameModeMiniGolf::GetCurrentScoreString(char* buffer, int32_t size) {
    ScoreAgainstParString(buffer, size, GM_GetGolferRelativeCurrentScore(GM_vGetCurrentGolferIndex(), 0));
}

void GameModeMiniGolf::SetupNextGolfer() {
    modes::SetupNextGolfer(*this, m_gameData->usingSplitScreen != 0);
}

PlayerNumber_t GameModeMiniGolf::GetHonors(PlayerNumber_t skip, uint8_t) {
    const int32_t n = NumPlayers();
    // Four slots match the default maximum of golfers; StrokeTeeOrder fills them before Honors
    // reads the order.
    PlayerNumber_t order[4];
    StrokeTeeOrder(*m_gameData, n, order);
    return Honors(*this, order, n, skip, StillPlaying);
}

bool GameModeMiniGolf::HoleFinished(PlayerNumber_t, uint8_t) {
    return EveryPlayerHoledOrOut();
}

bool GameModeMiniGolf::GameFinished(uint8_t) {
    // The last hole index, 17, bounds the search for a further selected hole.
    return NoSelectedHoleAfterCurrent(*m_gameData, kRoundHoles - 1);
}

int32_t GameModeMiniGolf::GetHoleWinner() {
    return StrokeHoleWinner(*m_gameData);
}

void GameModeMiniGolf::StartGamePreData() {
    const int32_t course = CourseTable::getCourseIndex(kPuttingCourse);
    // A negative index means the lookup failed, so it must not reach SetCurrentCourse.
    if (course < 0) {
        Diag_Printf("mini golf: the course table has no course \"PUTT\"; the current course %d is kept",
                    m_gameData->currentCourse);
        return;
    }
    m_gameData->SetCurrentCourse(course);
}
