// "spud": the strip that slides in now and then while a player stands over the ball with one statistic of
// the round for every player (or a four-line tournament leaderboard), the banner of a special-meter
// moment, and in the skills challenge whose turn and which shot it is. The GUI_ special-statistic
// functions choose the statistic and compute its values.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

using PlayerNumber_t = int32_t;
using GM_ModeType_t = int32_t;

// 0-13 statistics (12 the leaderboard), 14 no statistic, 15 none, 16 and above a moment's banner.
using GUI_SpecialHudStats_t = int32_t;
constexpr GUI_SpecialHudStats_t kSpudNone = 15;
constexpr GUI_SpecialHudStats_t kSpudLeaderboard = 12;
constexpr GUI_SpecialHudStats_t kSpudFirstBanner = 16;

bool GUI_SPUDStatUsableByGameMode(GM_ModeType_t mode, GUI_SpecialHudStats_t s);
GUI_SpecialHudStats_t GUI_ChooseARelevantStatForSPUD();
void GUI_RegisterSpecialHUDStat(GUI_SpecialHudStats_t s);
bool GUI_CanTriggerSpecialHUD(GUI_SpecialHudStats_t s);
float GUI_GetSPUDStat(PlayerNumber_t player, GUI_SpecialHudStats_t s);

class UISpudHud : public ZifScreenSubscriber {
public:
    enum : int32_t { kModeStats = 0, kModeBanner = 1, kModeTurn = 2 };

    UISpudHud() = default;
    ~UISpudHud() override;
    // Every input passes on.
    int32_t HandleInput(int32_t) override { return 1; }
    void Show() override;
    void Hide() override;
    uint32_t GetSignature() override { return ZifSignature("spud"); }

    void ResetScreen();
    void ShowSpudHud();
    void ShowTorrex(GUI_SpecialHudStats_t s);
    void SetupStatData(GUI_SpecialHudStats_t s);
    // The frame counts from the frame rate (3, 6 and 12 seconds).
    void SetFrameCounts();

    static int32_t VisibilityTimerThread_func(IZifSubscriberBase* handle);
    static int32_t TorrexAndShotNumberTimeOut_Thread_func(IZifSubscriberBase* handle);

    int32_t mShowTime = 0;
    int32_t mFirstDelay = 0;
    int32_t mRepeatDelay = 0;
    int32_t mMode = 0;
    uint8_t mShown = 0;
    uint8_t mWaitingForFirst = 0;
    uint8_t mGhosted = 0;
    uint8_t mBannerShown = 0;  // a banner was shown since the strip opened (the HUD's visible flag)
    int32_t mFrameCounter = 0;
    int32_t mBannerFrames = 0;
    const char* mTitle = "";  // "tt"
    int32_t mCi = 0;          // "ci"
    int32_t mNi = 4;          // "ni"

private:
    void Line(int32_t index, const char* left, const char* right);
    void StatLine(int32_t index, PlayerNumber_t player, GUI_SpecialHudStats_t s);
    void LeaderboardLines();
    void AddVisibilityTimer();
    void AddTimeOut();
    void RemoveCallbacks();
};

extern UISpudHud gUISpudHud;
struct ValueType;
extern const ValueType gFlashAccessibleVariables_UISpudHud[3];
