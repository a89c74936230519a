// The in-round heads-up display: one static screen bound to the HUD movie ("mhud", movie instance "iHud").
// Game code reaches it mostly through numbered hints (DoMessage); it also runs the post-shot phase on a
// per-frame callback, answers the movie through its variables ("ex" extern commands, the spin-ball area)
// and answers the pause menu as a response handler.
//
// The HUD state is the state of the current level of a two-level view stack: 0 nothing shown, 1 golfer
// idle, 3 ball in flight, 4 post-shot, 5 zooming in, 6 the skills-18 trajectory view (the only pushed
// level). Every "_visible" write goes through SetVisible, which keeps panels hidden in the attract demo.
#pragma once

#include <cstdint>
#include <vector>

#include "hud/TabManager.h"
#include "ui/UIResponseHandler.h"
#include "ui/ZifScreenSubscriber.h"

class ShotRiskCalculator;

class UIHud : public ZifScreenSubscriber, public UIResponseHandler {
public:
    enum GolferInfoSetType : int32_t {
        kGolferNameAndScore = 0,
        kShotNumberAndDistance = 1,
        kHoleAndPar = 2,
        kExtraTeamText = 3,
    };
    enum HudState : int32_t {
        kHudNone = 0,
        kHudGolferIdle = 1,
        kHudBallInFlight = 3,
        kHudPostShot = 4,
        kHudZoomingIn = 5,
        kHudSkills18Trajectory = 6,
    };
    static constexpr uint32_t kPostShotWaitForComment = 0xFFFFFFFFu;

    UIHud();
    ~UIHud() override;

    // Controller-listener operations.
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;
    int32_t HandleMouseOffScreen() override;
    bool DPadShouldHideCursor() override { return false; }
    // Screen operations.
    void Show() override;
    void Hide() override;
    uint32_t GetSignature() override { return ZifSignature("mhud"); }
    void OnShow() override;
    void DoMessage(uint32_t id, void* a1, void* a2, void* a3, void* a4, void* a5) override;
    // Response-handler operations (the pause menu).
    void onClose(void* result) override;
    int32_t getUIResponseHandlerOptions() override { return 1; }
    // Binds the movie variables, registers the screen and takes the risk singleton.
    virtual void Init();
    virtual void Close();

    // ---- the view state stack ----
    int32_t GetHudState() const { return mViewStates[mViewLevel]; }
    void SetHudState(int32_t state);
    int32_t GetViewLevel() const { return mViewLevel; }

    // ---- extern commands ("ex") ----
    void ExternSet();
    static void ExternSet_func(IZifSubscriber* subscriber);
    static void TappaSpinnaDataSet_func(IZifSubscriber* subscriber);

    // ---- post-shot UI ----
    void InitPostShotUI(int32_t kind, float value, int32_t extra);
    bool SetHoleOutText(int32_t kind, float value);
    void SetPostShotYardage(int32_t player, float distance);
    bool AdvancePostShotUI();
    void HidePostShotHud();
    static int32_t PostShotManager_ZifThread_func(IZifSubscriberBase* handle);

    // ---- layers, ghosting and sequenced show and hide ----
    void ShowFullScreenHUD(uint8_t show);
    void GhostFullScreenHud();
    void UnGhostFullScreenHud();
    void GhostZoomingInHud() { ShowFullScreenHUD(0); }
    void UnGhostZoomingInHud() { ShowFullScreenHUD(1); }
    void GhostGolferIdleHud();
    void UnGhostGolferIdleHud();
    void HideShotClock();
    void SequencedHideGolferIdleHud();
    void SequencedShowGolferIdleHud();
    void TransitionZoomingInHudToGolferIdleHud();
    void ShowSkills18TrajectoryHud();
    void HideSkills18TrajectoryHud();
    void StartSkills18TrajectoryHud() { ShowSkills18TrajectoryHud(); }
    void EndSkills18TrajectoryHud() { HideSkills18TrajectoryHud(); }
    void ShowPuttPreview(uint8_t show);
    void ShowPuttPreviewZif(uint8_t show);
    void ShowPointWiiRemoteDownIcon(uint8_t show);
    void TargetSize(uint8_t big);
    void RenderPostSwingFeedbackUI(float carry, float a2 = 0.0f, float a3 = 0.0f, float a4 = 0.0f, float a5 = 0.0f);
    void RenderRiskFeedbackUI();
    bool IsTappaSpinnaBallVisible();
    bool IsSecondAnalogStickVisible() const { return GetHudState() != kHudSkills18Trajectory; }
    bool IsHUDAbleToZoom() const { return true; }
    void ShowAimingInfo(int32_t, float, float, float, float) {}
    void ClearAimingInfo() {}
    static int32_t CheckEntry_func(IZifSubscriberBase* handle, bool firstCall, void* data);
    static int32_t DoHideGolferIdleHudSequence_func(IZifSubscriberBase* handle, bool firstCall, void* data);
    static int32_t DoShowGolferIdleHudSequence_func(IZifSubscriberBase* handle, bool firstCall, void* data);

    // ---- the pause menu (its state word is mOnlinePauseMenuState, hud/UIHudPause.h) ----
    void ShowPauseMenu();
    void DoOnCloseSequence(uint8_t, void* result);
    // Takes down whatever pause UI is up (the shot clock's time ran out).
    void HideOnlinePauseMenu();
    bool IsPassivePauseMenuOpen();
    static void CancelQuit();
    static void ConfirmQuit();
    static void ConfirmConcedeCB();
    static int32_t DoShowTitleSequence_func(IZifSubscriberBase* handle, bool firstCall, void* data);

    // ---- info panels and golfer texts ----
    void UpdateGolferInfo();
    void UpdateClubShotData(uint8_t force);
    void UpdateWindInfo();
    void UpdateLieInfo();
    void UpdatePuttInfo();
    void UpdateTargetData(float distance, float elevationFeet, float elevationInches, float percent, int32_t inHazard);
    void UpdateWindTauntInfo(int32_t player, float rotation, float strength);
    // The golfer's club's short name; the empty text for a club outside the bag.
    const char* GetClubString();
    // The golfer texts: the course tab's two lines by the player's info set, the score line, the
    // distance to the pin, the team line of elimination games.
    void SetDefaultShotSetupDisplay(GolferInfoSetType type, int32_t player);
    void GetGolferShotInfoText(GolferInfoSetType type, char* line1, char* line2, int32_t size);
    void GetExtraGolferShotInfoText(char* line1, char* line2, int32_t size);
    void GetGolferScore(char* text, int32_t size);
    void GetDistToPinString(char* text, int32_t size);
    // Fills the shot-details screen ("iShotInfo").
    void UpdateShotDetails();
    // Shows the development-point icon of a type (0 the general pool, 1-5) at a level.
    static void ShowDevAward(long type, long level);
    // Shows the caddie line of the letters game with a text.
    static void SetSkillZoneHorseInformation(const char* text);

    // Writes a clip's "_visible": a 1 becomes 0 while the attract demo runs.
    static void SetVisible(const char* path, bool visible);

    // ---- fields ----
    int32_t mExternCommand = 0;
    int32_t mViewStates[2] = {0, 0};
    int32_t mViewLevel = 0;
    uint32_t mPostShotTimerEnd = 0;
    uint32_t mPostShotAudioStamp = 0;
    uint8_t mHoleOutSummaryShown = 0;
    uint8_t mYardageShown = 0;
    uint8_t mMulliganShown = 0;
    uint8_t mReplayShown = 0;
    uint8_t mPracticeShown = 0;
    float mSliderBaseScale = 0.0f;
    uint8_t mFlyByHovered = 0;
    uint8_t mTutorialObjectiveHovered = 0;
    uint8_t mShotDetailsOpen = 0;
    uint8_t mScorecardShownByHint = 0;
    uint8_t mReplayLogoShown = 0;
    uint8_t mPointerInputEnabled = 1;
    int32_t mGolferInfoSet[4] = {};
    int32_t mLastClub = -1;
    ShotRiskCalculator* mRisk = nullptr;
    TabManager mTabManager;
    // Movie-bound values.
    int32_t mTappaSpinnaSet = 0;  // "hts"
    int32_t mLeftStickForMovie = 0;   // "st"
    int32_t mRightStickForMovie = 0;  // "sd"
    int32_t mClassic = 0;             // "classic"
    float mTsx = 0.0f, mTsy = 0.0f, mTsw = 0.0f, mTsh = 0.0f;
    uint8_t mBonusOn = 0;      // "bon"
    uint8_t mShotClockOn = 0;  // "son"
    uint8_t mLeftStickMirror = 0;
    uint8_t mRightStickMirror = 0;

private:
    void RefreshPuttCam(bool wish);
    void RetireSpudHud(bool onlyWhenVisible);
    void ShowBonusPopup(const char* key);
    void ToggleButton(uint8_t& flag, bool on, const char* showFunction, const char* hideFunction);
    void BonusBallStep();
    void RunPracticeIconRule(bool wish);
    bool ShotDetailsCameraAllows();
};

extern UIHud gUIHud;
// The 11 movie variables of the HUD.
extern const ValueType gHudVariables[11];
// Set when the movie has laid out the spin-control ball ("hts"); the 3-D UI objects read the area then.
extern uint8_t ui_obj_needToSetupTappaSpinnaData;

// Hands a numbered hint to the screen whose signature is the first four characters of the name (its
// DoMessage); a signature that no screen has does nothing. A value travels as (void*)(intptr_t)v
// (HintValue); an argument the hint reads through points at the sender's value.
void SendHintToZifScreen(const char* signature, unsigned long id, void* a1, void* a2, void* a3, void* a4, void* a5);
inline void* HintValue(intptr_t value) { return reinterpret_cast<void*>(value); }
// Called with every hint before it is handed on (null: none); tests follow the game's hints through it.
using HintWatcher = void (*)(const char* signature, unsigned long id, void* a1, void* a2, void* a3, void* a4,
                             void* a5);
extern HintWatcher gHintWatcher;
