// The in-round pause menu's tables and state, and the save flows' completion callbacks.
#pragma once

#include <cstdint>

#include "ui/UIExternArray.h"

// The entries of the menu on show, in display order (label keys), and the action of each.
extern UIMenuItemBaseSrc pauseMenuArray[9];
extern int32_t gPauseMenuDispatchMap[9];
extern int32_t pauseMenuEntryCount;

// Which pause UI is up, so that HideOnlinePauseMenu can take it down.
enum : int32_t {
    kPauseNothing = 0,
    kPauseMenu = 1,
    kPauseQuitQuestion = 2,
    kPauseSwitchSticks = 3,
    kPauseConcedeQuestion = 4,
};
extern int32_t mOnlinePauseMenuState;

// The menu's actions.
enum : int32_t {
    kPauseResume = 0,
    kPauseScorecard = 1,
    kPauseSaveGame = 2,
    kPauseOptions = 3,
    kPauseQuit = 4,
    kPauseSwitchSticksAction = 5,
    kPauseRestartHole = 6,
    kPauseNextHole = 7,
    kPauseSaveReplay = 8,
    kPauseSavePreviousShot = 9,
    kPauseConcede = 10,
};

// The save actions the menu starts.
constexpr int32_t kMidRoundSaveAction = 0x40003;
constexpr int32_t kSaveReplayAction = 0x10009;

void UIHud_MidRoundPrepCompletedCB(int32_t result);
void UIHud_SaveReplayCompletionCB(int32_t result);

// The tutorials' progress flags that quitting a tutorial round marks done.
extern uint8_t inTutorials, doneSwingTutorial, doneAimingTutorial, donePartialShotTutorial, donePuttTutorial;

// The frame of the last CIRCLE press that has not opened the shot details yet.
extern uint32_t lastExtraInfoPressTime;
