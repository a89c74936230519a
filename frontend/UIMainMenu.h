// The main menu ("MMnu"), the front end's hub. Its movie drives it through movie-visible variables: when
// the player picks an entry the movie writes an entry variable and the screen's notify callback turns it
// into an action (another screen, a profile first, a check for an unfinished round, a career driver and a
// game mode). It also owns the start-up wrist-strap notice, the branch taken when the front end is entered
// or re-entered after a round, the play-now start and the rotating logo.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UIMainMenu : public ZifScreenSubscriber {
public:
    static constexpr int32_t kVariableRows = 34;
    // The entry words, in the order of their fields.
    enum Entry : int32_t {
        kSt, kFe, kPn, kPo, kMo, kOn, kOe, kGm, kMt, kOp, kTh, kShared, kDm, kPt, kOgm, kOt, kFm, kTut, kEntries
    };
    // Memory-card actions.
    static constexpr int32_t kSaveProfileAction = 0x10001, kWriteMidRoundAction = 0x10002;
    static constexpr int32_t kLoadReplayAction = 0x20002, kLoadMidRoundSavesAction = 0x40002;
    static constexpr int32_t kFindMidRoundSaveAction = 0x40004;
    static constexpr int32_t kStorePending = 999;

    UIMainMenu();
    uint32_t GetSignature() override { return ZifSignature("MMnu"); }
    void Init();
    void Show() override;
    void OnShow() override;
    int32_t HandleInput(int32_t button) override;
    void BuildCustomOpenScreenSequence() override;
    // Once a frame while in the front end: times the wrist-strap notice.
    void CheckStrapTimeOut();

    // Entries.
    void NotifyFrontEnd();
    void NotifyPlayNow();
    void NotifyPlayNowCB(int32_t result);
    void NotifyGameMode();
    void NotifyMyTOUR();
    void NotifyOptions();
    void NotifyVKATour();
    void NotifyExit();
    void NotifyFaceMold();
    void ImplementMidRoundSaveOpts();
    void ImplementCareerModeSelection();
    void ImplementGameModeSelection();
    // The save check after a round: decides whether to offer saving the profile.
    void CheckToSeeIfGameSaveNeeded();
    // One frame of the rotating logo.
    void RotateLilLogoThread();

    // Mid-round saves: present for a player slot, unstored, and cleared.
    static bool HasMidRoundSave(int32_t player);
    static bool HasUnstoredMidRoundSave(int32_t player);
    static void ClearMidRoundSave(int32_t player);

    // Sequence steps.
    static TZifSequenceStatus CheckForSaveAndNewPlayer_func(IZifSubscriberBase*, bool, void*);
    static TZifSequenceStatus CheckForOldSaveGames_func(IZifSubscriberBase*, bool, void*);
    static TZifSequenceStatus SavedGameSponsorship_func(IZifSubscriberBase*, bool, void*);
    static TZifSequenceStatus StartMenusFirstTimeSequence_func(IZifSubscriberBase*, bool, void*);
    static TZifSequenceStatus CheckForMidRoundSaveToStore_func(IZifSubscriberBase*, bool, void*);
    static TZifSequenceStatus CheckForNewSponsors_func(IZifSubscriberBase*, bool, void*);
    static TZifSequenceStatus WaitForSavePlayerStuff_func(IZifSubscriberBase*, bool, void*);
    static TZifSequenceStatus VKAToCalendarLaunchCalendar_func(IZifSubscriberBase*, bool, void*);
    static TZifSequenceStatus InGameToKorvoChallenge_func(IZifSubscriberBase*, bool, void*);
    static TZifSequenceStatus GotoToCreditsLaunchCredits_func(IZifSubscriberBase*, bool, void*);
    static TZifSequenceStatus GotoToResumeLaunchResume_func(IZifSubscriberBase*, bool, void*);
    static TZifSequenceStatus GotoToSkillsLaunchSkills_func(IZifSubscriberBase*, bool, void*);
    static TZifSequenceStatus RivalToProShopLaunchProShop_func(IZifSubscriberBase*, bool, void*);
    static TZifSequenceStatus WorldTourToTeamFaceLaunch_func(IZifSubscriberBase*, bool, void*);
    static ZifThreadReturnValue RotateLilLogoThread_func(IZifSubscriberBase* handle);

    // Fields, in order.
    uint8_t mKeyboardFromOptions = 0;
    int32_t mRestart = 0;  // set when the credits close after the main menu opened them
    int32_t mEntries[kEntries] = {};
    float mStrapTimer = 0.0f;
    uint8_t mStrapWaiting = 0;
    int32_t mSw = 0, mMode = 0, mWii = 0;
    const char* mMovieVariant = "ENGLISH";  // "lang"
    int32_t mStoreResult = 0;
    uint8_t mRewardsChecked = 0;
    uint8_t mSponsorPopupClosed = 0;
    float mLogoAngle = 0.0f, mLogoKick = -5.0f, mLogoSpin = -1.15f;
    int32_t mOeimm = 0;
    int32_t mHole = 0, mTee = 0, mGmm = 0;
    int32_t mWii2 = 1;
    int32_t mSpl = 1;
    int32_t mTo = 0;
    int32_t mWm = 1;
    int32_t mVdf = 0;
    char mVideoPath[64] = {};  // holds the longest video path (the wide French logo path is 35 characters)
    int32_t mCalendarUserSlot = 0;
    uint8_t mSaveCheckPending = 0;
    uint8_t mPlayersSaved = 0;
    uint8_t mSponsorSavePending = 0;
    // The movie-visible variables (made with the object, so they exist whatever order the program's static
    // objects are made in).
    ValueType mVars[kVariableRows];

    // The movie variant for a console language and aspect ratio ("ENGLISH", "FRENCHWS", ...).
    static const char* MovieVariant(int32_t consoleLanguage, int32_t aspectRatio);
    // Formats "data/moviesp/NAME.NGC" ("_fr" appended for text language 1) into the video path and plays
    // it; a name whose path does not fit is refused (false) and nothing plays.
    bool PlayVideo(const char* name, uint8_t skippable);
};
extern UIMainMenu gUIMainMenu;

// The play-now starter: the round's state from the play-now settings, then the loading screen.
void StartPlayNow();
void NotifyPlayNowCB_ShowProfileDone();
void UIMainMenu_LoadReplayCompletionCB(int32_t result);
void UIMainMenu_CheckRewardsCompletionCB(int32_t result);
void UIMainMenu_SaveMidRoundSaveToCardCompletionCB(int32_t result);
// Mode starters (done-callbacks of the profile and team-select screens).
void StartRealtimeMode();
void StartEliminationMode();
void StartTrainingEventsMode();
void StartKorvoChallengeMode();
void StartVKATourLevelVantu();
void MainMenu_StartVKATourLevel3();
void ShowVKATourSettings();
void ShowVKATourApartment();
void PostLoadProfileGotoFaceMold();
void UIMainMenu_CheckForMidRoundSave_VkaTour();

// The active controller becomes the front end's and player 0's controller, as a career launch takes it.
void FE_TakeActiveController();
