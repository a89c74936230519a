// The calls that the game manager, the game modes, the player records and the player manager make into
// the profiles, the pause state and the password feature.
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
// True while the game is paused: the global game record's pause word is not 0 (the home-button menu,
// the tutorials).
bool GM_IsGamePaused();

// ---- the game modes' side settings ----
// (the one-ball team switch is the main menu's "to" word: frontend/UIMainMenu.h)

// ---- career: unlocks and passwords ----
// The course's unlock bit in the profile bound to the player number; false for a player with no profile
// and for a negative course.
bool UnlockInfo_IsCourseUnlocked(PlayerNumber_t player, GM_CourseType_t course);
// The password feature's master unlock (password kind 0) and its per-golfer unlock bits.
bool Password_MasterUnlock();
bool Password_GolferUnlocked(Golfer_t golfer);

