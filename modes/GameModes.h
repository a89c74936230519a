// The game modes: one class per rule set, each with its one static object.
//
// INTERIM: the game modes are not built. Each class runs on the base behaviour of GameModeBase (its
// constructor ends in ResetVars); the skills challenge keeps the mode its setter is given. The mode issues
// replace the classes with their rules.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"
#include "modes/GameModeSkillz18.h"

class GameModeStroke : public GameModeBase {};
class GameModeMatch : public GameModeBase {};
class GameModeAlternateShot : public GameModeBase {};
class GameModeFourBall : public GameModeBase {};
class GameModeBestBall : public GameModeBase {};
class GameModePractice : public GameModeBase {};
class GameModeStableford : public GameModeBase {};
class GameModeBattle : public GameModeBase {};
class GameModeElimination : public GameModeBase {};
class GameModeSkillZoneTarget : public GameModeBase {};
class GameModeSkillZoneTargetToTarget : public GameModeBase {};
class GameModeSkillZoneTimed : public GameModeBase {};
class GameModeSkillZoneCapture : public GameModeBase {};
class GameModeSkillZoneHorse : public GameModeBase {};
class GameModeSkins : public GameModeBase {};
class GameModeKorvoChallenge : public GameModeBase {};
class GameSkillsChallenge : public GameModeBase {
public:
    static void SetSkillsChallengeMode(int32_t mode) { sMode = mode; }
    static int32_t GetSkillsChallengeMode() { return sMode; }

private:
    static inline int32_t sMode = 0;
};
class GameModeThreeHoleStroke : public GameModeBase {};
class GameModeReplay : public GameModeBase {};
class GameModeOnlineTour : public GameModeBase {};
class GameModeOneBall : public GameModeBase {};
class GameModeTrainingEvent : public GameModeBase {};
class GameModeMiniGolf : public GameModeBase {};
class GameModeVantuCup : public GameModeBase {};
class GameModeTutorial : public GameModeBase {};
class GameModeMINI_ClosestToPin : public GameModeBase {};
class GameModeMINI_LongestDrive : public GameModeBase {};
class GameModeMINI_PuttingChallenge : public GameModeBase {};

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
