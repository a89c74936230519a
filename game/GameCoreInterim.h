// Stand-ins for the calls that the game manager, the game modes, the player records and the player
// manager make into subsystems that are not built yet. Each is the least body the caller needs; tests
// set the few values they read through the Interim* members.
#pragma once

#include <cstdint>

#include "game/IGameData.h"
#include "game/PhysicsBall.h"

using Golfer_t = int32_t;

#include "golferstate/GolferState.h"

// ---- confidence ----
#include "ai/Confidence.h"
// The record of the profile bound to the player number (career/UserManager.h).
Confidence* GetUserConfidence(PlayerNumber_t player);

// ---- game flow, presentation and HUD ----
// INTERIM: the game's pause state is not built: not paused.
bool GM_IsGamePaused();
extern bool gInterimGamePaused;

// ---- the game modes' side settings ----
// (the one-ball team switch is the main menu's "to" word: frontend/UIMainMenu.h)

// ---- career: unlocks and passwords ----
// INTERIM: profile unlocks and passwords are not built: every course is unlocked for every player unless
// a test locks it; no password is on.
bool UnlockInfo_IsCourseUnlocked(PlayerNumber_t player, GM_CourseType_t course);
extern uint32_t gInterimLockedCourses;  // bit c: course c is locked for every player
bool Password_MasterUnlock();
bool Password_GolferUnlocked(Golfer_t golfer);
extern bool gInterimMasterUnlock;
extern uint32_t gInterimPasswordGolfers[3];

