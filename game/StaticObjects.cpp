// The static objects built before main, in their three groups and in order within each group. They
// are defined in this one file so that the order of construction is the order written here; after main
// returns they are destroyed in reverse. No constructor here reads another static object or touches
// the memory arenas.
#include "ai/AICore.h"
#include "ai/AIFeatureNetworkMgr.h"
#include "core/Locale.h"
#include "course/DynObj.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "game/GameState.h"
#include "game/GolferStats.h"
#include "modes/GameModes.h"
#include "shot/Wind.h"

// ---- first group ----------------------------------------------------------------------------------------

float gCurGreenHardness = 1.0f;  // gGreenHardness[0]
float gTreeDensityMin = -0.1f;   // gTreeDensities[0], [1], [2]
float gCurTreeDensity = 0.15f;
float gTreeDensityMax = 0.4f;
CutSceneDBManager sCutSceneDBManager;
SKALibAnimationManager sSKALibAnimationManager;
AICore sAICore;
AIFeatureNetworkMgr sAIFeatureNetworkMgr;
FlickSwingController rvlController;

// ---- second group ---------------------------------------------------------------------------------------

ElimLineupManager s_ElimLineupManager;
MetaGame_KorvoChallenge_Data_base sKorvoChallengeData;
TauntManager theTauntManager;
BallTraceLine gBallTraceLine;
BallLightData sLightData;

// ---- third group ----------------------------------------------------------------------------------------

UserManager s_UserManagerObject;
GamePlayerManager s_GamePlayerManager;
GolferStats s_GolferStats;
// No string table is loaded yet, so each entry is its key.
const char* sVoiceStyleNames[5] = {
    Locale_GetString("UI_FMVc1"), Locale_GetString("UI_FMVc2"), Locale_GetString("UI_FMVc3"),
    Locale_GetString("UI_FMVc4"), Locale_GetString("UI_FMVc5"),
};
TalkyManager sTalkManInstance;
MusicTrackState musicTrackState;
CutawayMgr g_CutawayMgr;
GameManager s_GameManager;
GameState sGameState;
// The only instances of the game-mode classes; the game manager makes one of them current.
GameModeStroke strokemode;
GameModeMatch matchmode;
GameModeAlternateShot alternateshot;
GameModeFourBall fourball;
GameModeBestBall bestball;
GameModePractice practice;
GameModeStableford stableford;
GameModeBattle battle;
GameModeElimination elimination;
GameModeSkillZoneTarget skillzoneTarget;
GameModeSkillZoneTargetToTarget skillzoneTarget2Target;
GameModeSkillZoneTimed skillzoneTimed;
GameModeSkillZoneCapture skillzoneCapture;
GameModeSkillZoneHorse skillzoneHorse;
GameModeSkins skins;
GameModeKorvoChallenge korvoChallenge;
GameModeSkillz18 skillz18;
GameSkillsChallenge skillsChallenge;
GameModeThreeHoleStroke threeHoleStroke;
GameModeReplay replay;
GameModeOnlineTour onlineTour;
GameModeOneBall oneball;
GameModeTrainingEvent trainingEvent;
GameModeMiniGolf miniGolf;
GameModeVantuCup vantuCup;
GameModeTutorial tutorialEvent;
GameModeMINI_ClosestToPin closestToPin;
GameModeMINI_LongestDrive longestDrive;
GameModeMINI_PuttingChallenge puttingChallenge;

MetaGame_KorvoChallenge_Data_base* MG_KorvoChallengeDB() { return MetaGame_KorvoChallenge_Data_base::ms_Singleton; }
UserManager* USERMgr() { return UserManager::ms_Singleton; }
