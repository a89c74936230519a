/*
 * Keeps a picture on screen during a load by revealing eight balls against elapsed time. One of
 * two static screens is made current, and the free functions forward each frame to its Render,
 * which leads to UI_DrawLoadingBalls. That function keeps its clock and ball count in
 * LS_LoadingBarMgr, which both screens share, so a bar is started with LS_InitLoadingBar and has
 * to be ended by a finishing draw before another can start. The balls take their positions from
 * the ball table and their picture from the loaded texture group, so both should be filled before
 * the first draw.
 */
#include "hud/UILoadingScreen.h"

#include <cmath>

#include "audio/GaudCycle.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/HomeButton.h"
#include "core/Input.h"
#include "core/LLQuibFileIO.h"
#include "core/RepErr.h"
#include "core/Timer.h"
#include "createplayer/FETextureMgr.h"
#include "game/GameFlow.h"
#include "game/GameNeighbours.h"
#include "game/GamePlayer.h"
#include "game/GameState.h"
#include "game/GOentry.h"
#include "graphics/DisplayStates.h"
#include "graphics/Font.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/ScreenMask.h"
#include "graphics/TextureGroup.h"
#include "graphics/TextureGroupManager.h"
#include "graphics/VP6Codec.h"
#include "hud/GUI.h"
#include "platform/os/OS.h"
#include "platform/vi/VI.h"

UILoadingScoreScreen s_LScoreScreen;
UILoadingBallsScreen s_LBallsScreen;
bool UILoadingScreen::m_bHasFirstRun = false;
UILoadingScreen* UILoadingScreen::s_pCurScreen = nullptr;

LS_SLoadingBarMgr LS_LoadingBarMgr;
LS_SBallTex LS_BallTexMgr[8];
int32_t LS_TextureGroupID = -1;
TX_STextureGroup* LS_TextureGrp = nullptr;
TX_STextureGroupTexture* LS_Texture = nullptr;
void (*LS_gBallAddedHook)(int32_t ball, const float (*corners)[4]) = nullptr;

namespace {

constexpr uint32_t kGameFlagNoDisplay = 0x4;
constexpr uint32_t kGameFlagNoLoadingBalls = 0x20000000;

bool BallsSuppressed() { return (gg.gameFlags & (kGameFlagNoDisplay | kGameFlagNoLoadingBalls)) != 0; }

// The end of a frame of the balls screen's own: the picture goes out and the machine's services run.
void PresentOwnFrame() {
    Displ_FrameEnd();
    DL_vDisplayAllDisplayLists();
    VIWaitForRetrace();
    Gaud_Cycle();
    File_Update();
}

// One ball in a frame of its own.
void AddBallInOwnFrame(int32_t ball) {
    Displ_FrameStart();
    UI_AddLoadingBallToDisplayList(ball);
    Displ_FrameEnd();
    VIWaitForRetrace();
    DL_vDisplayAllDisplayLists();
    Gaud_Cycle();
    File_Update();
}

}  // namespace

// ---- the screens ------------------------------------------------------------------------------------------

void UILoadingScreen::Init() {
    mActive = 1;
    mState = 0;
}

UILoadingScreen* UILoadingScreen::OpenHandle(GUI_ScoreCardType_t type, bool showBar) {
    // The flags are written before Init because the score screen's Init reads both: mLeaderboard
    // picks the movie it asks for and mShowBar decides whether the bar starts.
    UILoadingScreen* screen = &s_LBallsScreen;
    if (type == 1 || type == 2) {
        s_LScoreScreen.mLeaderboard = type == 2 ? 1 : 0;
        screen = &s_LScoreScreen;
    }
    screen->mShowBar = showBar ? 1 : 0;
    screen->Init();
    s_pCurScreen = screen;
    return screen;
}

void UILoadingScreen::CloseHandle() {
    if (s_pCurScreen == nullptr) return;
    s_pCurScreen->Close();
    s_pCurScreen = nullptr;
}

void UILoadingScoreScreen::Init() {
    mState = 0;
    mActive = 0;
    if (!m_bHasFirstRun) {
        GUI_BetweenHolesScorecard(mLeaderboard != 0);
        m_bHasFirstRun = true;
    }
    // With this copy, Render starts the bar itself only when mShowBar is turned on after Init.
    mBarStarted = mShowBar;
    if (mShowBar) LS_InitLoadingBar(0.0f);
}

void UILoadingScoreScreen::Render() {
    RepErr_ValidateDriveStatus();
    GM_CheckControllerPulled();
    GO_vSwapAllBuffers();
    Displ_FrameStart();
    GO_vSetGenericFrameStates();
    if (RC_spCurrentRenderCtxMgr_g != nullptr) {
        if (RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx) {
            for (float& c : ctx->ClearColour) c = 0.0f;
            RC_vClearRenderCtx(ctx, RC_CLEAR_DEPTH | RC_CLEAR_COLOUR);
        }
    }
    GO_vRenderZifTest();
    HOMEBUTTON_UpdateFrame(1);
    if (mShowBar) {
        if (!mBarStarted) {
            mBarStarted = 1;
            LS_InitLoadingBar(0.0f);
        }
        // The draw call has its own state word: 1 there means finish, so mState 2 maps to 1 and
        // the rest to 0. The frame is already open, hence callerFrame is true.
        UI_DrawLoadingBalls(mState == 2 ? 1 : 0, true);
    }
    FO_vAddAllToDisplayList();
    Displ_FrameEnd();
    Displ_SwapScreens();
    VIWaitForRetrace();
    DL_vDisplayAllDisplayLists();
    Gaud_Cycle();
    File_Update();
}

void UILoadingBallsScreen::Init() {
    mActive = 1;
    mState = 0;
    LS_InitLoadingBar(0.0f);
}

void UILoadingBallsScreen::Render() {
    if (mState == 0 || mState == 1)
        UI_DrawLoadingBalls(0, false);
    else if (mState == 2)
        UI_DrawLoadingBalls(1, false);
}

void UILoadingScreen_SetState(int32_t state) {
    if (UILoadingScreen* screen = UILoadingScreen::GetHandle()) screen->mState = state;
}

void UILoadingScreen_ProcessFrame() {
    if (UILoadingScreen* screen = UILoadingScreen::GetHandle()) screen->Render();
}

void UILoadingScreenSetup() {
    if (FE_LoadingScreenSuppressed()) return;
    s_LBallsScreen.mShowBar = 1;
    s_LBallsScreen.Init();
    UILoadingScreen::s_pCurScreen = &s_LBallsScreen;
}

void UILoadingScreenProcessFrame() {
    if (FE_LoadingScreenSuppressed()) return;
    UILoadingScreen_ProcessFrame();
}

void UILoadingScreenEnd() {
    if (FE_LoadingScreenSuppressed()) return;
    UILoadingScreen* screen = UILoadingScreen::GetHandle();
    if (screen == nullptr) return;
    // The state has to be set before the last Render, so that this draw adds the missing balls and
    // ends the bar. A bar left active would make the next LS_InitLoadingBar return early.
    screen->mState = 2;
    screen->Render();
    screen->Close();
    UILoadingScreen::s_pCurScreen = nullptr;
}

// ---- the balls ---------------------------------------------------------------------------------------------

void LS_InitBallTable() {
    for (int32_t i = 0; i < 8; ++i) {
        LS_BallTexMgr[i].x = 0.6f + 0.045f * static_cast<float>(i);
        LS_BallTexMgr[i].y = 0.85f;
    }
}

void LS_InitLoadingBar(float extra) {
    LS_SLoadingBarMgr& bar = LS_LoadingBarMgr;
    // A bar that is already running keeps its time and balls, so a second start during one load
    // changes nothing.
    if ((gg.gameFlags & kGameFlagNoDisplay) != 0 || bar.active) return;
    bar.active = 1;
    bar.lastBall = -1;
    bar.progress = 0.0f;
    bar.lastTime = TI_sRead();
    bar.players = gg.mode == GS_IG_SETUP ? GetGamePlayerCount() : 0;
    bar.keepAlive = 0.0f;
    // An eighth of the estimated seconds. With no players and no extra the step is 3.1 / 8 =
    // 0.3875 s; with four players it is (3.1 + 19.32) / 8 = 2.8025 s.
    bar.threshold = bar.step = (3.1f + 4.83f * static_cast<float>(bar.players) + extra) * 0.125f;
}

void UI_DrawLoadingBalls(LS_state state, bool callerFrame) {
    Input_vUpdate();
    if (BallsSuppressed()) return;
    LS_SLoadingBarMgr& bar = LS_LoadingBarMgr;
    // Cleared this early because the return for a full row further down skips the finishing block,
    // and the bar must still end then.
    if (state == 1) bar.active = 0;

    const uint64_t now = TI_sRead();
    // Both readings are unsigned, so the smaller is taken from the larger; a clock reading lower
    // than last time would otherwise give an enormous elapsed time.
    const uint64_t elapsed = now >= bar.lastTime ? now - bar.lastTime : bar.lastTime - now;
    bar.progress += static_cast<float>(elapsed) / static_cast<float>(OS_TIMER_CLOCK);
    bar.lastTime = now;

    // The first call after the bar starts always goes on to draw ball 0, even when no time has passed.
    if (state != 1 && bar.progress <= bar.threshold) {
        // With no ball due, a refresh is let through about every two seconds. A caller's frame is
        // not skipped, since the balls are added again to each frame the caller opens.
        if (bar.progress > bar.keepAlive)
            bar.keepAlive += 2.0f;
        else if (!callerFrame && bar.lastBall != -1)
            return;
    }

    // Redraw what is already shown.
    if (!callerFrame) {
        Displ_FrameStart();
        PresentOwnFrame();
        DL_vWaitForEndOfDrawing();
    } else {
        // lastBall goes on rising past 7 as further thresholds pass, so it is clamped before it
        // indexes the ball table. At -1 the loop adds nothing.
        const int32_t last = bar.lastBall > 7 ? 7 : bar.lastBall;
        for (int32_t i = 0; i <= last; ++i) UI_AddLoadingBallToDisplayList(i);
    }

    if (bar.progress > bar.threshold || bar.lastBall == -1) {
        // The threshold moves one step per call, so after a long stall the balls catch up one call
        // at a time. Ball 0 drawn before the first threshold leaves it alone: with a step of
        // 0.3875, ball 1 follows past 0.3875 s and ball 2 past 0.775 s.
        if (bar.progress > bar.threshold) bar.threshold += bar.step;
        bar.lastBall += 1;
        if (bar.lastBall >= 8) return;
        if (callerFrame)
            UI_AddLoadingBallToDisplayList(bar.lastBall);
        else
            AddBallInOwnFrame(bar.lastBall);
    }

    if (state == 1) {
        if (bar.lastBall < 0) bar.lastBall = 0;
        if (bar.lastBall > 7) bar.lastBall = 7;
        for (int32_t i = bar.lastBall + 1; i <= 7; ++i) {
            if (callerFrame)
                UI_AddLoadingBallToDisplayList(i);
            else
                AddBallInOwnFrame(i);
        }
        bar.active = 0;
    }
}

void UI_AddLoadingBallToDisplayList(int32_t ball, bool) {
    if (ball < 0 || ball > 7) return;

    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
    DS_SDisplayStates& ds = gDisplayStates;
    pr->bUseCurrentTransform = 0;
    PR_vSetCurrentViewportToBeFullScreen();
    ds.eBlendMode = GX_BM_BLEND;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    ds.eZFunc = GX_ALWAYS;
    ds.bZUpdate = 0;
    ds.spTextureGroup = LS_TextureGrp;
    ds.spTexture = LS_Texture;
    ds.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
    ds.uiMaterialFlags = LS_Texture != nullptr ? DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND : DS_MATERIAL_BLEND;
    ds.uiStateChanges |= DS_CHANGED_BLEND | DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_TEV;
    DS_vFlushStateChanges();
    for (float& c : pr->Colour) c = 0.5f;

    // Widescreen squeezes x towards the centre so the balls keep their shape: ball 0 moves from
    // 0.6 to 0.125 + 0.75 * 0.6 = 0.575, and its width goes from 0.0625 to about 0.047.
    const bool wide = GLOBALS_IsWidescreenEnabled() != 0;
    const float s = wide ? 0.75f : 1.0f;
    const float o = wide ? 0.125f : 0.0f;
    const float left = o + s * LS_BallTexMgr[ball].x;
    const float top = LS_BallTexMgr[ball].y;
    const float corners[2][4] = {{left, top, 0.0f, 1.0f}, {left + 0.0625f * s, top + 0.071f, 0.0f, 1.0f}};
    // u is not reduced to the atlas: ball 5 gets 1.25 to 1.5, which lands on column 1 as long as
    // the texture repeats.
    const float u = 0.25f * static_cast<float>(ball);
    const float v = ball < 4 ? 0.0f : 0.5f;
    const float uvs[2][4] = {{u, v, 0.0f, 1.0f}, {u + 0.25f, v + 0.5f, 0.0f, 1.0f}};
    // The hook sees the corners after the widescreen squeeze, and the array is a local, so it is
    // valid only during the call.
    if (LS_gBallAddedHook != nullptr) LS_gBallAddedHook(ball, corners);
    PR_vAddPrimsToDisplayList(PR_SPRITES, corners, nullptr, uvs, 2);

    Input_vUpdate();
    HOMEBUTTON_UpdateFrame(1);
}

void LS_InitLoadingBallTexture() {
    if (BallsSuppressed()) return;
    if (LS_ballTxf == nullptr || LS_ballTxf->data == nullptr) return;
    const Allocator temporary(0, kMemoryPoolDefault, 1, 16);
    LS_TextureGroupID = TG_iAddTextureGroupFromStreamData(temporary, LS_ballTxf, nullptr, 0);
    LS_TextureGrp = LS_TextureGroupID >= 0 ? TG_spGetTextureGroup(LS_TextureGroupID) : nullptr;
    LS_Texture = LS_TextureGrp != nullptr && LS_TextureGrp->textureCount > 0 ? &LS_TextureGrp->textures[0] : nullptr;
}

void LS_CloseLoadingBall() {
    if ((gg.gameFlags & kGameFlagNoDisplay) != 0) return;
    // An id of -1 means no group is held, for instance because the balls were suppressed.
    // Resetting it afterwards keeps a second close from freeing the group twice.
    if (LS_TextureGroupID >= 0) TG_vFreeTextureGroupID(LS_TextureGroupID);
    LS_TextureGroupID = -1;
    LS_TextureGrp = nullptr;
    LS_Texture = nullptr;
}

void UI_InitLoadingBallsScreen() {
    // Drawing is waited out before memory is managed, and the display state then lets go of its
    // texture so that later draws do not use the old one.
    DL_vWaitForEndOfDrawing();
    PI_vManageMemory();
    gDisplayStates.spTextureGroup = nullptr;
    gDisplayStates.spTexture = nullptr;
    gDisplayStates.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
    DS_vFlushStateChanges();
}

void UI_InitLoadingScoreScreen() {
    // Unlike the balls screen's version this one does not flush: the cleared texture is only
    // marked as changed, for the next DS_vFlushStateChanges to apply.
    gDisplayStates.spTextureGroup = nullptr;
    gDisplayStates.spTexture = nullptr;
    gDisplayStates.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
}

void UI_ClearLoadingScreen() {}
