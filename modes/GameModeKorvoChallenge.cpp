/*
 * Both modes take their settings from one routine, which writes the mode's own flags and then the
 * shared game data, so that values left by an earlier game, such as playoffMode or the current
 * hole, do not carry into the event.
 */
#include "modes/GameModeKorvoChallenge.h"

namespace modes {

void InitCareerEventMode(GameModeBase& mode, bool initialFlyBy) {
    mode.m_strokeLimit = 0;
    mode.m_scorecardAtEnd = 0;
    mode.m_tapIns = 0;
    mode.m_roundStats = 0;
    mode.m_specialMeterMoments = 0;
    mode.m_initialFlyBy = initialFlyBy ? 1 : 0;
    mode.m_preShotAnimationsMode = 0;
    mode.m_postShotAnimationMode = 0;
    IGameData& g = *mode.GetGameData();
    g.SetCurrentHole(0);
    g.currentRound = 0;
    g.scoreType = 0;
    g.mulliganType = 0;
    g.playoffMode = 0;
}

}  // namespace modes

void GameModeKorvoChallenge::Init() {
    modes::InitCareerEventMode(*this, true);
}

void GameModeVantuCup::Init() {
    modes::InitCareerEventMode(*this, false);
}
