// The game modes: one class per rule set, each with its one static object.
//
// Stroke play and its variants, Stableford, mini golf, best ball, the two career-event modes and the
// match-like modes (match play, skins, elimination, one ball, four-ball, battle golf and alternate shot)
// are built in their own files. The other classes below are stand-ins.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"
#include "modes/ElimLineupManager.h"
#include "modes/GameModeAlternateShot.h"
#include "modes/GameModeBattle.h"
#include "modes/GameModeBestBall.h"
#include "modes/GameModeElimination.h"
#include "modes/GameModeFourBall.h"
#include "modes/GameModeKorvoChallenge.h"
#include "modes/GameModeMINI.h"
#include "modes/GameModeMatch.h"
#include "modes/GameModeMiniGolf.h"
#include "modes/GameModeOneBall.h"
#include "modes/GameModeSkillZoneCapture.h"
#include "modes/GameModeSkillZoneHorse.h"
#include "modes/GameModeSkillZoneTarget.h"
#include "modes/GameModeSkillZoneTargetToTarget.h"
#include "modes/GameModeSkillZoneTimed.h"
#include "modes/GameModeSkillz18.h"
#include "modes/GameModeSkins.h"
#include "modes/GameModeStableford.h"
#include "modes/GameModeStroke.h"

// The one-shot request that the next game be played as one ball: getForceOneBallMode answers it and
// clears it in the same call. Nothing in the game raises it.
extern uint8_t gForceOneBall;
bool getForceOneBallMode();

// INTERIM: the modes below are not built. Each runs on the base behaviour of GameModeBase (its
// constructor ends in ResetVars, Init does what every mode's Init does); the skills challenge keeps the
// mode its setter is given. The mode issues replace the classes with their rules.
class GameModeStandIn : public GameModeBase {
public:
    // What every mode's Init does: round hole 0 becomes the current hole (and its course, on a course
    // whose round holes carry their own course).
    void Init() override {
        if (m_gameData) m_gameData->SetCurrentHole(0);
    }
};
class GameModePractice : public GameModeStandIn {};
class GameSkillsChallenge : public GameModeStandIn {
public:
    static void SetSkillsChallengeMode(int32_t mode) { sMode = mode; }
    static int32_t GetSkillsChallengeMode() { return sMode; }

private:
    static inline int32_t sMode = 0;
};
class GameModeReplay : public GameModeStandIn {};
class GameModeTrainingEvent : public GameModeStandIn {};
class GameModeTutorial : public GameModeStandIn {};

// The 29 mode objects, in order of construction.
extern GameModeStroke strokemode;
extern GameModeMatch matchmode;
extern GameModeAlternateShot alternateshot;
extern GameModeFourBall fourball;
extern GameModeBestBall bestball;
extern GameModePractice practice;
extern GameModeStableford stableford;
extern GameModeBattle battle;
extern GameModeElimination elimination;
extern GameModeSkillZoneTarget skillzoneTarget;
extern GameModeSkillZoneTargetToTarget skillzoneTarget2Target;
extern GameModeSkillZoneTimed skillzoneTimed;
extern GameModeSkillZoneCapture skillzoneCapture;
extern GameModeSkillZoneHorse skillzoneHorse;
extern GameModeSkins skins;
extern GameModeKorvoChallenge korvoChallenge;
extern GameModeSkillz18 skillz18;
extern GameSkillsChallenge skillsChallenge;
extern GameModeThreeHoleStroke threeHoleStroke;
extern GameModeReplay replay;
extern GameModeOnlineTour onlineTour;
extern GameModeOneBall oneball;
extern GameModeTrainingEvent trainingEvent;
extern GameModeMiniGolf miniGolf;
extern GameModeVantuCup vantuCup;
extern GameModeTutorial tutorialEvent;
extern GameModeMINI_ClosestToPin closestToPin;
extern GameModeMINI_LongestDrive longestDrive;
extern GameModeMINI_PuttingChallenge puttingChallenge;
