// The scene render dispatch: one whole frame of the main loop, the in-game scene over the four views,
// the front-end and club-house scenes, the user-interface step, and the helpers of callers that run
// their own frames.
#include "audio/Gaud.h"
#include "ai/SitDev.h"
#include "core/GLOBALS.h"
#include "core/HomeButton.h"
#include "course/Grass.h"
#include "game/GOentry.h"
#include "course/Weather.h"
#include "course/Shadow.h"
#include "course/SunFlare.h"
#include "game/GameNeighbours.h"
#include "savegame/SavedGameTask.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "game/GameState.h"
#include "game/GameStep.h"
#include "modes/GameModeSkillz18.h"
#include "golferstate/GolferState.h"
#include "graphics/DisplayStates.h"
#include "graphics/Font.h"
#include "graphics/GoShaderObject.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/PostFx.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/ScreenMask.h"
#include "graphics/ViewController.h"
#include "shot/Target.h"

// Draws one frame according to gg.mode and keeps the order in which views, overlays and the
// full-screen steps are laid over each other. GO_vRenderSceneForMainLoop brackets the frame with
// the display start and end and passes a round or a club-house visit on to its scene function. A
// scene function makes each view's render context current while it draws that view; the round and
// the club house then return to spRenderCtx for the full-screen steps. The current context, the
// current view controller and the display states are shared by all these steps, so moving one
// changes what the next draws into.
const int32_t GO_gViewportList[4] = {0, 1, 2, 3};
// Set at the end of the front-end case and cleared early in each main-loop frame of another mode.
// During the first front-end frame it still reads 0 until that case is done.
uint8_t _InFrontend = 0;

namespace {


// A null context is stored too, so a view without one leaves no context current.
void MakeCurrent(RC_SRenderCtx* ctx) { RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx; }

// Prepares a render context and sets the viewport to its rectangle.
void PrepareContext(RC_SRenderCtx* ctx) {
    if (!ctx) return;
    GO_STEP(RC_vPrepareRenderCtx(ctx));
    // A context without a viewport is still prepared, but the rectangle set before stays in force.
    if (const VM_SViewport* vp = ctx->spViewport)
        GO_STEP(PR_vSetCurrentViewport(vp->fX, vp->fY, vp->fWidth, vp->fHeight));
}

// Clear flags of a view: colour and depth for a full view of play whose camera does not keep the
// frame buffer, depth only otherwise.
uint32_t ClearFlagsOfView(int32_t view) {
    // View 0 in play gets both flags, unless its camera keeps the frame buffer. View 2 gets depth
    // only, so it is drawn over the colours already there, and so does view 0 in the club house,
    // because the mode differs.
    if (view < 2 && gg.mode == GS_IG_PLAY_HOLE && !CameraController_bDontClearFrameBuffer())
        return RC_CLEAR_DEPTH | RC_CLEAR_COLOUR;
    return RC_CLEAR_DEPTH;
}

// Whether the golfer of player p is hidden in this view (practice and star challenge hide him only
// while he places the ball, other modes while the game is paused; GreenMorph always).
bool GolferHidden(int32_t state) {
    // In mode 9 with the game paused the golfer stays visible unless he is placing the ball; in a
    // mode other than 9 and 28 the pause alone hides him.
    const int32_t type = GameMgr()->DEPRECATED_GetGameModeID();
    bool hidden;
    if (type == 9 || type == 28)
        hidden = state == GSTATE_PLACE_BALL;
    else
        hidden = gg.pauseWord != GLO_PAUSE_NONE;
    return hidden || state == GSTATE_GREEN_MORPH;
}

bool CutSceneRunning() {
    // Without a manager no cut scene can be running, so the answer is false.
    const CutSceneDBManager* db = CutSceneDBManager::ms_Singleton;
    return db && db->InCutScene();
}

// A player's character passes the shadow test: its shadow not clipped away, not the camera's clipped
// shadow, not hidden and not asleep.
bool CastsShadow(int32_t player, TCharacter* c) {
    if (!c) return false;
    // Either of the two flags is enough to drop the shadow, so the hidden flag GO_vRenderInGame
    // sets for a view also removes that golfer's shadow there.
    if (c->shadowClipResult == 2 || player == CameraController_GetClippedShadow()) return false;
    return (c->flags & (kCharacterFlagHidden | kCharacterAsleep)) == 0;
}

TCharacter* PlayerCharacter(int32_t player) {
    // Accepts 0 to 4; -1 or 5 gives null in place of a read outside the table. Callers have to
    // test the result before they use its members.
    return player >= 0 && player < 5 ? gsCharacterSelection[player].character : nullptr;
}

void RenderGlows(int32_t view) {
    // When glows are not allowed they are not updated either. The update has to precede the
    // drawing, for the same view.
    if (!WE_GlowsAllowed()) return;
    GO_STEP(GLW_vUpdateGlows(view));
    GO_STEP(GLW_vRenderGlows(view));
}

}  // namespace

void GO_vSetGenericFrameStates() {
    DS_SDisplayStates& ds = gDisplayStates;
    ds.bZUpdate = 1;
    ds.fFogStart = 46.875f;
    ds.fFogEnd = 560.25f;
    ds.FogColor[0] = 100;
    ds.FogColor[1] = 100;
    ds.FogColor[2] = 128;
    ds.FogColor[3] = 128;
    ds.iSurfaceID = 0;
    ds.iSurfaceWidth = 512;
    ds.iSurfaceHeight = 496;
    // The low bit of the frame index alternates between the two pages: frame 6 uses page 0, frame
    // 7 page 1.
    ds.iSurfacePage = static_cast<int32_t>(gFrameIndex & 1u);
    ds.uiSurfaceWriteMask = RS_WRITE_COLOUR;
    ds.eSurfacePixelFormat = DC_PIXELFORMAT_RGBA8;
    // Marks the groups written above as changed, so that the flush below sends them on. A field of
    // another group set here needs its own bit.
    ds.uiStateChanges |= DS_CHANGED_ZUPDATE | DS_CHANGED_FOG | DS_CHANGED_SURFACE;
    DS_vFlushStateChanges();
}

// The same buffer choice the main loop makes at the start of its frame, for callers that run their
// own frames.
void GO_vSwapAllBuffers() { CharacterRender_SetCurrentBuffer(static_cast<int32_t>(gFrameIndex & 1u)); }

void GO_vRenderZifTest() {
    // Counts at least one frame: a value of 0 still advances the runtime by 20 ms, and 3 advances
    // it by 60 ms.
    const int32_t frames = gg.frameFlags < 1 ? 1 : gg.frameFlags;
    // The runtime takes the elapsed time in milliseconds: 20 for each whole frame at 50 frames a second.
    if (!HOMEBUTTON_InHomeButton()) GO_STEP(ZIF_vUpdate(static_cast<uint32_t>(frames) * 20u));
    // Drawn even while the home-button screen is up; only the time stands still then. The
    // home-button step follows, so it comes after this drawing.
    GO_STEP(ZIF_Render());
    GO_STEP(HOMEBUTTON_UpdateFrame(0));
}

// Sets up the frame on the phase's own context, runs the step for the current mode, waits for the
// drawing to end and then does the work that changes data the drawing used. A mode without a case
// still gets the whole frame around it.
void GO_vRenderSceneForMainLoop(uint8_t* firstFrame) {
    GO_STEP(CharacterRender_SetCurrentBuffer(static_cast<int32_t>(gFrameIndex & 1u)));
    GO_STEP(Displ_FrameStart());
    MakeCurrent(spRenderCtx);
    GO_STEP(SD_vUpdate());
    GO_STEP(GO_vSetGenericFrameStates());
    PrepareContext(spRenderCtx);
    if (gg.mode != GS_FE_RUN) _InFrontend = 0;
    GO_STEP(CharLighting_DrawCharacterIntoAuxBuffer());

    switch (gg.mode) {
        case GS_FE_RUN:
            GO_STEP(UI_RefreshMCStatus());
            GO_STEP(GO_vRenderZifTest());
            GO_STEP(FE_StreamUpdateState());
            GO_STEP(FE_ClearGolfersDrawn());
            GO_STEP(UI_ExitFade());
            _InFrontend = 1;
            break;
        case GS_IG_PLAY_HOLE:
            // The first frame of play draws no scene and only clears the flag; the event steps
            // below still run. A null pointer means no frame is skipped.
            if (firstFrame && *firstFrame)
                *firstFrame = 0;
            else
                GO_STEP(GO_vRenderInGame());
            if (SitDev_AnyControllerInput()) GO_STEP(EVENT_ResetIdleSeconds());
            GO_STEP(SitDev_ThrowBallHitDelayedEvent());
            GO_STEP(SitDev_ProcessEventQueue());
            break;
        case GS_CLUBHOUSE:
            GO_STEP(GO_vRenderClubHouse());
            break;
        default:
            break;
    }

    // The morphs below change model data that the graphics hardware may still be reading, so the
    // drawing has to be finished first.
    GO_STEP(DL_vWaitForEndOfDrawing());
    GO_STEP(SD_ApplyDeferredMorphs());
    GO_STEP(Displ_FrameEnd());
    GO_STEP(CharLighting_ProcessCharacter());
    // The texture uploads wait until the frame has ended, so they do not change textures in the
    // middle of it.
    if (gg.mode == GS_FE_RUN) {
        GO_STEP(Character_ManageGolfersStaticTexturesUploadFE());
        GO_STEP(FE_vFreeUnusedCharacters());
        GO_STEP(FE_LogoDesign_UploadCustomLogo());
        GO_STEP(FaceBlend_BlendUpdate());
    } else {
        GO_STEP(Character_ManageGolfersStaticTexturesUpload());
    }
    GO_STEP(Gaud_Monitor());
    GO_STEP(SF_vDownloadZBufferData());
}

// Does the once-per-frame updates first, then draws each active view in turn, and last the
// full-screen effects and overlays. Work that must happen once a frame belongs outside the view
// loop, which can run up to four times.
void GO_vRenderInGame() {
    GO_STEP(SD_vBeginFrame());
    GO_STEP(PS_vBeginNewFrame());
    GO_STEP(BFX_vInitRendering());
    GO_STEP(Character_UpdateAll(gg.frameTime));
    GO_STEP(TalkyManager_Update(gg.frameTime));
    GO_STEP(Ter_Update());
    GO_STEP(DynObj_UpdateDynamicObjects());
    GO_STEP(shadowResetForNewFrame());

    const int32_t numPlayers = GamePlayerMgr()->GetNumPlayers();
    for (const int32_t v : GO_gViewportList) {
        if (!ViewController_IsActive(v)) continue;
        // Views 0 and 1 are full views with terrain, shadows and grass; views 2 and 3 get
        // characters, particles and tints without them.
        const bool full = v < 2;
        const int32_t p = ViewController_GetActivePlayerNumber(v);
        const int32_t s = GOLFERSTATE_GetCurrentState(p);
        TCharacter* golfer = PlayerCharacter(p);
        // True only when there is a character, so the two lines that change its flags need no null
        // test of their own.
        const bool hide = GolferHidden(s) && golfer;

        GO_STEP(SD_vBeginViewport());
        GO_STEP(ViewController_SetCurrentViewController(v));
        RC_SRenderCtx* ctx = ViewController_GetRenderContext(v);
        MakeCurrent(ctx);
        PrepareContext(ctx);
        if (ctx) GO_STEP(RC_vClearRenderCtx(ctx, ClearFlagsOfView(v)));
        GO_STEP(ViewController_Update(v));
        if (full) {
            GO_STEP(PS_vSimulateAll(v));
            GO_STEP(SX_vSimulate());
            GO_STEP(Grass_vUpdate());
            GO_STEP(DynObj_RenderDynamicObjectsPreTerrain(v));
            GO_STEP(Ter_RenderHole(v));
            if (s != GSTATE_GREEN_MORPH) {
                GO_STEP(GR_UpdateGreenGrid(v));
                GO_STEP(GR_DrawGreenGrid(v));
                GO_STEP(GR_DrawGreenGridDots(v));
                GO_STEP(BreakLine_Render(v));
            }
            if (s == GSTATE_HOLE_HISTORY_FLY_BY) GO_STEP(BallTraceLine_Render());
            GO_STEP(DynObj_RenderDynamicObjectsPostTerrain(v));
            if (s != GSTATE_GREEN_MORPH) GO_STEP(DynObj_RenderBalls(v));
            GO_STEP(PsBallFx_RenderTrails());
            GO_STEP(DF_vRender(p));
        }
        GO_STEP(GameModeSkillz18::RenderCallback());
        // The flag holds for this view only. It has to be set before the clip and shadow tests and
        // taken off again below, or the golfer would stay hidden in the next view.
        if (hide) golfer->flags |= kCharacterFlagHidden;
        for (int32_t i = 0; i < numPlayers; ++i) GO_STEP(Character_ClipTest(PlayerCharacter(i), i));
        GO_STEP(SkeletalObject_ClipTestAll());
        if (full) GO_STEP(SW_vUIUpdateIK(p));
        GO_STEP(Character_PreRenderAll());
        GO_STEP(CharacterRender_RenderAllFlags(v));

        const bool shadows = full && !CutSceneRunning();
        // Remembers who passed the test, so the ground pass below uses only the shadow textures
        // made for this view. With four entries, a fifth player casts no shadow here.
        bool casts[4] = {};
        if (shadows) {
            for (int32_t i = 0; i < numPlayers && i < 4; ++i) {
                TCharacter* c = PlayerCharacter(i);
                GO_STEP(Character_ClipTest(c, i));
                casts[i] = CastsShadow(i, c);
                // The shadow texture is generated before the characters are drawn and projected on
                // the ground after them.
                if (casts[i]) GO_STEP(shadowGenerateTexture(c, 0, 0));
            }
        }
        if (full)
            GO_STEP(Character_RenderAll(0));
        else
            GO_STEP(Character_RenderAll(4));
        if (shadows) {
            for (int32_t i = 0; i < numPlayers && i < 4; ++i)
                if (casts[i]) GO_STEP(shadowRenderMapToGround(PlayerCharacter(i), 0, 0));
            GO_STEP(SkeletalObject_ShadowAll());
        }
        GO_STEP(PS_vRenderAll(v));
        if (full) {
            GO_STEP(SW_vUIUpdateBlurBuffer(p));
            GO_STEP(SW_vUIRender3D(p));
        }
        if (hide) golfer->flags &= ~kCharacterFlagHidden;
        if (full) {
            GO_STEP(Grass_vRender());
            if (!CutSceneRunning()) GO_STEP(SkeletalObject_ShadowAll());
        }
        GO_STEP(SX_vDisplay());
        GO_STEP(PostFx_DrawScreenDimmingLayer(v));
        GO_STEP(PostFx_DrawScreenTint(v));
        if (full) {
            GO_STEP(Ter_AddPostDrawTerrainToDisplayList());
            GO_STEP(Ter_AddNearbyObjectsToDisplayList());
            GO_STEP(TARGET_RenderMarker(p));
            RenderGlows(v);
        }
        GO_STEP(SD_vEndViewport());
    }

    // The loop leaves the last view's context current, so the phase's own is set again before the
    // full-screen steps.
    MakeCurrent(spRenderCtx);
    PrepareContext(spRenderCtx);
    GO_STEP(PostFx_SetUpViewsForBlurring());
    GO_STEP(FO_vAddAllToDisplayList());
    // The full-screen effects and the 2D overlay follow the player of view 0, even when other
    // views are active.
    const int32_t p0 = ViewController_GetActivePlayerNumber(0);
    GO_STEP(GameEffects_UpdateGameEffects(p0));
    GO_STEP(GameEffects_RenderTorrexEffects());
    GO_STEP(PostFx_RestoreViewsForBlurring());
    GO_STEP(UI_ExitFade());
    GO_STEP(PostFx_DrawPostFx());
    // During a cut scene both the refresh and the runtime's update and drawing are left out, so
    // the runtime gets no elapsed time.
    if (!CutSceneRunning()) {
        GO_STEP(UI_RefreshMCStatus());
        GO_STEP(GO_vRenderZifTest());
    }
    GO_STEP(SW_vUIRender2D(p0));
    GO_STEP(SD_vEndFrame());
}

// Draws the front end in view 0 alone. The begin and end of the viewport stand outside the test
// for an active view, so they stay paired when the view is off and only the overlays are drawn.
void GO_vRenderFE() {
    GO_STEP(SD_vBeginFrame());
    GO_STEP(SD_vBeginViewport());
    GO_STEP(PS_vBeginNewFrame());
    // The streaming state advances only in frames where the era-mode ball update returns false.
    if (!FEEraModeBall_Update()) GO_STEP(FE_StreamUpdateState());
    if (ViewController_IsActive(0)) {
        GO_STEP(ViewController_SetCurrentViewController(0));
        RC_SRenderCtx* ctx = ViewController_GetRenderContext(0);
        MakeCurrent(ctx);
        PrepareContext(ctx);
        if (ctx) GO_STEP(RC_vClearRenderCtx(ctx, ClearFlagsOfView(0)));
        // Asked once and kept, so both golfer phases get the same answer within a frame.
        const bool golfers = FE_IsGolferRenderAllowed();
        GO_STEP(FE_ClearGolfersDrawn());
        if (golfers) {
            GO_STEP(FE_vUpdateGolferAll());
            GO_STEP(FE_SetupCamera());
            GO_STEP(FE_vRenderGolferAllPhase1());
        }
        GO_STEP(TalkyManager_Update(gg.frameTime));
        GO_STEP(SX_vSimulate());
        if (golfers) GO_STEP(FE_vRenderGolferAllPhase2());
    }
    GO_STEP(FO_vAddAllToDisplayList());
    GO_STEP(UI_ExitFade());
    GO_STEP(SX_vDisplay());
    GO_STEP(PostFx_DrawPostFx());
    GO_STEP(FE_movieFade());
    GO_STEP(SD_vEndViewport());
    GO_STEP(SD_vEndFrame());
}

// The club-house version of the round's scene: view 0 only, with terrain, grass and particles but
// without player characters or their shadows.
void GO_vRenderClubHouse() {
    GO_STEP(SD_vBeginFrame());
    GO_STEP(PS_vBeginNewFrame());
    GO_STEP(BFX_vInitRendering());
    GO_STEP(Ter_Update());
    GO_STEP(DynObj_UpdateDynamicObjects());
    GO_STEP(shadowResetForNewFrame());
    GO_STEP(SD_vBeginViewport());
    GO_STEP(ViewController_SetCurrentViewController(0));
    RC_SRenderCtx* ctx = ViewController_GetRenderContext(0);
    MakeCurrent(ctx);
    PrepareContext(ctx);
    if (ctx) GO_STEP(RC_vClearRenderCtx(ctx, ClearFlagsOfView(0)));
    GO_STEP(ViewController_Update(0));
    GO_STEP(PS_vSimulateAll(0));
    GO_STEP(SX_vSimulate());
    GO_STEP(Grass_vUpdate());
    GO_STEP(Ter_RenderHole(0));
    GO_STEP(SX_vDisplay());
    GO_STEP(SkeletalObject_ClipTestAll());
    GO_STEP(PS_vRenderAll(0));
    GO_STEP(Grass_vRender());
    GO_STEP(PostFx_DrawScreenDimmingLayer(0));
    GO_STEP(PostFx_DrawScreenTint(0));
    GO_STEP(Ter_AddPostDrawTerrainToDisplayList());
    GO_STEP(Ter_AddNearbyObjectsToDisplayList());
    RenderGlows(0);
    GO_STEP(SD_vEndViewport());
    MakeCurrent(spRenderCtx);
    PrepareContext(spRenderCtx);
    GO_STEP(PostFx_SetUpViewsForBlurring());
    GO_STEP(FO_vAddAllToDisplayList());
    GO_STEP(PostFx_RestoreViewsForBlurring());
    GO_STEP(UI_ExitFade());
    GO_STEP(PostFx_DrawPostFx());
    GO_STEP(UI_RefreshMCStatus());
    GO_STEP(GO_vRenderZifTest());
    GO_STEP(SD_vEndFrame());
}

// For callers that run their own frames: it neither starts nor ends a display frame. In play it
// also applies the deferred morphs, since the main loop's step for them is not part of this path.
void GO_vRenderFEExt() {
    if (gg.mode == GS_IG_PLAY_HOLE) {
        GO_STEP(GO_vRenderInGame());
        GO_STEP(SD_ApplyDeferredMorphs());
    } else if (gg.mode == GS_CLUBHOUSE) {
        GO_STEP(GO_vRenderClubHouse());
    } else {
        GO_STEP(GO_vRenderZifTest());
    }
}
