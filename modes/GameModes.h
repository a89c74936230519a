// The game modes: one class per rule set, each with its one static object.
//
// Stroke play and its variants, Stableford, mini golf, best ball, the two career-event modes and the
// match-like modes (match play, skins, elimination, one ball, four-ball, battle golf and alternate shot)
// are built in their own files, as are the hoops course, the skills challenge, replay, practice, the
// tutorial and the training event.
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
#include "modes/GameModeReplay.h"
#include "modes/GameModeStroke.h"
#include "modes/GameModeTutorial.h"
#include "modes/GameSkillsChallenge.h"

// The one-shot request that the next game be played as one ball: getForceOneBallMode answers it and
// clears it in the same call. Nothing in the game raises it.
extern uint8_t gForceOneBall;
bool getForceOneBallMode();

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
