// The loading screens. While a hole or a round's characters stream in the main loop does not run, so
// the streaming code keeps the picture alive by rendering the current loading screen once a frame: the
// score screen renders the UI movies (the between-holes scorecard or leaderboard) with the row of
// loading balls over them, the balls screen draws the balls alone. The eight balls appear one by one at
// the lower right, paced by an estimate of the load time rather than by its progress; the ones still
// missing at the end of a load are filled in one a frame.
#pragma once

#include <cstdint>

struct TX_STextureGroup;
struct TX_STextureGroupTexture;

// 1 scorecard, 2 leaderboard; any other value opens the balls screen.
using GUI_ScoreCardType_t = int32_t;
// 0 starting, 1 loading, 2 finishing (the missing balls are drawn).
using LS_state = int32_t;

class UILoadingScreen {
public:
    virtual ~UILoadingScreen() = default;
    virtual void Init();
    virtual void Render() = 0;
    virtual void Close() {}

    static UILoadingScreen* OpenHandle(GUI_ScoreCardType_t type, bool showBar);
    static UILoadingScreen* GetHandle() { return s_pCurScreen; }
    static void CloseHandle();
    // One hole load asks for the between-holes scorecard once, however often the score screen opens.
    static void InitLoadingScreenSection() { m_bHasFirstRun = false; }
    static void CloseLoadingScreenSection() { m_bHasFirstRun = false; }

    uint8_t mActive = 0;
    uint8_t mShowBar = 0;
    int32_t mState = 0;

    static bool m_bHasFirstRun;
    static UILoadingScreen* s_pCurScreen;
};

class UILoadingScoreScreen : public UILoadingScreen {
public:
    void Init() override;
    void Render() override;

    uint8_t mLeaderboard = 0;
    uint8_t mBarStarted = 0;
};

class UILoadingBallsScreen : public UILoadingScreen {
public:
    void Init() override;
    void Render() override;
};

extern UILoadingScoreScreen s_LScoreScreen;
extern UILoadingBallsScreen s_LBallsScreen;

struct LS_SLoadingBarMgr {
    float threshold = 0.0f;  // seconds of progress at which the next ball appears
    float keepAlive = 0.0f;  // seconds of progress at which the balls screen redraws with no ball due
    float step = 0.0f;       // seconds between two balls
    float progress = 0.0f;   // seconds since the bar started
    int32_t players = 0;
    uint8_t active = 0;
    int32_t lastBall = -1;   // -1 none yet, 0-7, 8 once the row is complete
    uint64_t lastTime = 0;   // time base of the previous update
};
extern LS_SLoadingBarMgr LS_LoadingBarMgr;

// The top-left corner of each ball in screen fractions; the front end's one-time opening fills it.
struct LS_SBallTex {
    float x;
    float y;
};
extern LS_SBallTex LS_BallTexMgr[8];

// The ball picture: a 4 x 2 atlas, ball i in column i % 4, row i / 4.
extern int32_t LS_TextureGroupID;
extern TX_STextureGroup* LS_TextureGrp;
extern TX_STextureGroupTexture* LS_Texture;

// Fills the ball table: x = 0.6 + 0.045 i, y = 0.85.
void LS_InitBallTable();
void LS_InitLoadingBar(float extra);
void UI_DrawLoadingBalls(LS_state state, bool callerFrame);
void UI_AddLoadingBallToDisplayList(int32_t ball, bool unused = false);
void LS_InitLoadingBallTexture();
void LS_CloseLoadingBall();
void UI_InitLoadingBallsScreen();
void UI_InitLoadingScoreScreen();
// After a hole's set-up: nothing is left to clear.
void UI_ClearLoadingScreen();

// Streamed character and course loads bracket their loop with these; nothing while the front end
// suppresses the loading screen.
void UILoadingScreenSetup();
void UILoadingScreenProcessFrame();
void UILoadingScreenEnd();

// The game core's steps on the current screen (GetHandle()): state words and one frame.
inline void UILoadingScreen_InitLoadingScreenSection() { UILoadingScreen::InitLoadingScreenSection(); }
inline void UILoadingScreen_CloseLoadingScreenSection() { UILoadingScreen::CloseLoadingScreenSection(); }
inline void UILoadingScreen_OpenHandle(GUI_ScoreCardType_t type, uint8_t showBar) {
    UILoadingScreen::OpenHandle(type, showBar != 0);
}
inline void UILoadingScreen_CloseHandle() { UILoadingScreen::CloseHandle(); }
void UILoadingScreen_SetState(int32_t state);
inline void UILoadingScreen_SetLoading() { UILoadingScreen_SetState(1); }
void UILoadingScreen_ProcessFrame();

// Seen by tests: called with each ball added to a display list and its screen corners.
extern void (*LS_gBallAddedHook)(int32_t ball, const float (*corners)[4]);
