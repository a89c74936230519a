// "mgkv": the star-challenge board. The 86 challenge events sit on a hexagonal board through which the
// player moves a cursor by D-pad (bumps that combine into diagonals) or pointer, reads the event under it
// (course, kind, purse, opponents, medal won), opens its medal requirements and launches it as a round.
// The events, their cells and locks belong to the star-challenge map; the cursor and the medals belong to
// the current profile. Leaving the board after a move saves the profile.
#pragma once

#include <cstdint>

#include "ui/UIExternIterator.h"
#include "ui/ZifScreenSubscriber.h"

namespace Dimple {
struct Data;
}

// The direction of the last successful cursor move (keypad numbering; 5 none).
extern int32_t animationDirection;

class UIKorvoChallenge : public ZifScreenSubscriber {
public:
    static constexpr int32_t kEvents = 86;
    // Button values the board reacts to.
    static constexpr int32_t kCross = 256, kTriangle = 16, kSquare = 512;
    // The pointer box of the board (screen units); outside it the pointer pans the board.
    static constexpr float GRID_BBOX_LEFT = 70.0f;
    static constexpr float GRID_BBOX_RIGHT = 260.0f;
    static constexpr float GRID_BBOX_TOP = 70.0f;
    static constexpr float GRID_BBOX_BOTTOM = 350.0f;
    static const float GRID_CENTER_X;
    static const float GRID_CENTER_Y;
    static constexpr float PAN_AMOUNT = -4.5f;
    static constexpr int32_t kPointerHoldOff = 5;

    struct MovieRow {
        int32_t key;
        const char* movie;
    };
    static const MovieRow hexBossMovies[13];      // boss event id -> icon movie
    static const MovieRow hexGameModeMovies[16];  // game mode -> icon movie; row 0 is the fallback
    static const char* const kParIcons[3];        // hole-selection types 5, 6, 7

    UIKorvoChallenge();
    uint32_t GetSignature() override { return ZifSignature("mgkv"); }
    void Init();
    void Show() override;
    void Hide() override;
    void NotifyOpenScreen() override;
    void BuildCustomOpenScreenSequence() override;
    void RegainFocus(uint32_t signature) override;
    int32_t HandleInput(int32_t buttons) override;
    int32_t HandleMouseInput(float x, float y) override;

    void LaunchEvent(int32_t event);
    // 1 when it showed the sponsor popup.
    int32_t CheckForSponsorships();
    void ShowMedalRequirements(int32_t event);
    void RefreshEventDetails(int32_t event);
    void RefreshNodeBackgrounds();
    void SetMiniMapState(int32_t event, uint8_t active);
    void UpdateCallouts();
    void BuildGrid(uint8_t firstCall, void* data);
    void UpdateFrame();
    const char* GetGameTypeString(int32_t event);
    const char* GetGameHoleString(int32_t event);
    static const char* KC_GetMovie(const Dimple::Data& event);
    void DetectDPadBumps(int32_t buttons);
    static int32_t InputDirection(int32_t buttons);
    // The map's step for a direction on the screen: the map's rows grow upwards while the board movie's y
    // grows downwards, so a step up on the screen is a step down the rows (up-left, up and up-right swap
    // with down-left, down and down-right); left and right stay.
    static int32_t GridDirection(int32_t screen);
    static void DoneWithKorvoChallengeSaveQuery(int32_t result);
    static TZifSequenceStatus BuildGrid_func(IZifSubscriberBase* handle, bool firstCall, void* data);

    // The profile's current event when it is one of the board's (0-85), else -1.
    static int32_t CurrentEvent();
    // Leaving by TRIANGLE: saves first when the cursor moved (not with a stored round waiting).
    void Leave();
    // Hides the board and, when the main menu opened it on the way back from a round, restarts the menu.
    void Exit();

    // D-pad bump state kept between calls.
    static int32_t countdown;
    static int32_t complete;
    static int32_t centerEastWest;  // 0 none, 1 east, 2 west
    static int32_t centerUpDown;    // 0 none, 1 up, 2 down

    uint8_t mReturnToMainMenu = 0;
    UIExternHexMenuIterator mCursor;
    int32_t mLastShownCell = -1;
    const char* mItemPrefix = "/mgkv.mgkv.menu.m";
    const char* mMenuClip = "/mgkv.mgkv.menu";
    const char* mMiniMapPrefix = "/mgkv.mgkv.mini_map.markerClip.mr";
    int32_t mFadeIn = 0;
    uint8_t mMedalPopupOpen = 0;
    uint8_t mProgressChanged = 0;
    uint8_t mPointerActive = 0;
    int32_t mPointerHoldOff = kPointerHoldOff;
    // Set to skip the main menu's save check on the way back from a challenge round; the check clears it.
    uint8_t mSkipSave = 0;

private:
    bool SponsorPopupBusy() const;
    void LaunchCurrentCell();
    char mHoleText[64] = {};
};

void UIKorvoChallenge_WatchForSavedGameIdle();
void KorvoChallengeScreenUpdateCallback();

extern UIKorvoChallenge gUIKorvoChallenge;
