// The opening and closing of each phase's modules, in their fixed orders. The close orders are not
// the mirrors of the open orders (see each close); every allocation a phase opening makes is checked,
// named when it fails and left null, and every user of it tests it.
#include <cstring>

#include "core/CircularBuffer.h"
#include "ai/SitDev.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/HashedString.h"
#include "core/Heap.h"
#include "core/Locale.h"
#include "core/MemManager.h"
#include "core/Misc.h"
#include "core/Resources.h"
#include "core/Timer.h"
#include "core/UKernel.h"
#include "core/UNetwork.h"
#include "core/UStream.h"
#include "course/Grass.h"
#include "course/Shadow.h"
#include "course/TerTexComp.h"
#include "course/Weather.h"
#include "game/AuxFrameBuffer.h"
#include "game/GOentry.h"
#include "anim/DynChain.h"
#include "game/GameNeighbours.h"
#include "createplayer/CrAPDB.h"
#include "career/VkaTourSim.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "game/GameState.h"
#include "game/GameStep.h"
#include "game/StrapScreen.h"
#include "game/StreamManager.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/DynTex.h"
#include "graphics/Fog.h"
#include "graphics/Font.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GoShaderObject.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Lighting.h"
#include "graphics/Object3D.h"
#include "graphics/ObjectLib.h"
#include "graphics/PostFx.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/ScreenMask.h"
#include "graphics/Texture.h"
#include "graphics/TextureGroupManager.h"
#include "graphics/VP6Codec.h"
#include "graphics/VideoSequence.h"
#include "graphics/ViewController.h"
#include "graphics/Viewport.h"
#include "platform/base/Diag.h"
#include "shot/Physics.h"
#include "shot/Target.h"
#include "shot/Wind.h"

// The round opens and closes a module with no work of its own: both steps do nothing.
void BG_vInitModule() {}
void BG_vCloseModule() {}

// CreateRenderObjects sets this, the frame buffer and the viewport, and
// ReleaseViewportFrameBufferCamera clears them. Any of the three can be null in a running phase
// when its creation failed, so test before use.
CA_SCamera* spCamera = nullptr;
FB_SFrameBuffer* spFrameBuffer = nullptr;
VM_SViewport* spViewport = nullptr;
// Non-null only when the camera, frame buffer and viewport all exist, since it is built from them;
// it has to be released before they are.
RC_SRenderCtx* spRenderCtx = nullptr;
DynTex* gCharDynTex = nullptr;
// Copy of the whole of gg from before the attract demo, held in memory of gGolfAllocator. Null
// means there is nothing to restore.
GLOBALS_t* pSavedGG = nullptr;

namespace {

// The round's random seed, drawn anew whenever a phase opens.
int32_t gRoundSeed = 0;

constexpr int32_t kCharDynTexInGame = 24576;
// The front end gets 96 KB against the 24 KB of a round, four times as much (98304 / 24576 = 4).
constexpr int32_t kCharDynTexFrontEnd = 98304;

// Overwrites gCharDynTex without deleting an earlier buffer, so a phase that calls this has to
// pair it with DeleteCharDynTex in its close. On failure the pointer is null and the phase goes on
// opening.
void MakeCharDynTex(int32_t bytes) {
    gCharDynTex = new (QV::golf) DynTex(Allocator(0, kMemoryPoolDefault, 1, 16), bytes);
    if (!gCharDynTex) Diag_Printf("phase: no memory for the %d-byte character texture buffer; none made", bytes);
}

// Deleting null does nothing, so this also serves a phase whose buffer could not be made. The
// cleared pointer tells later users that the buffer is gone.
void DeleteCharDynTex() {
    delete gCharDynTex;
    gCharDynTex = nullptr;
}

// The phase's camera, frame buffer, viewport and render context; the context becomes current. A part
// that cannot be made is named and left null, and no context is made without all three.
void CreateRenderObjects() {
    spCamera = CA_spCreateCamera();
    if (!spCamera) Diag_Printf("phase: the camera was not made");
    spFrameBuffer = FB_spCreateFrameBuffer();
    if (!spFrameBuffer) Diag_Printf("phase: the frame buffer was not made");
    spViewport = VM_spCreateViewport();
    if (!spViewport) Diag_Printf("phase: the viewport was not made");
    // If only the viewport fails, for example, the camera and frame buffer stay allocated until
    // the close releases them, but the context is null.
    spRenderCtx = spCamera && spFrameBuffer && spViewport ? RC_spCreateRenderCtx(spCamera, spFrameBuffer, spViewport)
                                                         : nullptr;
    if (!spRenderCtx) Diag_Printf("phase: the render context was not made");
    // Written even when the context is null, so a failed creation leaves no context current
    // instead of a pointer from an earlier phase.
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = spRenderCtx;
}

// Runs before ReleaseViewportFrameBufferCamera in each close, because the context refers to the
// three parts released there. It is a step of its own so that the front end can close modules
// between the two.
void ReleaseRenderCtx() {
    if (spRenderCtx) RC_vReleaseRenderCtx(spRenderCtx);
    // The manager is cleared only if it still points at the phase's own context; a view's context
    // made current by the renderer is left alone. The comparison needs the old pointer value, so
    // spRenderCtx is cleared last.
    if (RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx == spRenderCtx)
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
    spRenderCtx = nullptr;
}

// Releases in the reverse order of creation and skips the parts that were not made, so it works
// after a partly failed CreateRenderObjects.
void ReleaseViewportFrameBufferCamera() {
    if (spViewport) VM_vReleaseViewport(spViewport);
    if (spFrameBuffer) FB_vReleaseFrameBuffer(spFrameBuffer);
    if (spCamera) CA_vReleaseCamera(spCamera);
    spViewport = nullptr;
    spFrameBuffer = nullptr;
    spCamera = nullptr;
}

// The course-customisation managers and the environment-effect manager of a round or a club-house
// visit. Each that cannot be made is named and stays null.
void MakeCourseObjects() {
    // The addresses of the first three managers are only tested here, not kept; the closes reach
    // them through their ms_Singleton members. The environment-effect manager has no such path and
    // is stored in envEffInstance.
    if (!new (QV::golf) CrACStreamerMgr()) Diag_Printf("phase: the course streamer manager was not made");
    if (!new (QV::golf) CrACDBManager()) Diag_Printf("phase: the course database manager was not made");
    if (!new (QV::golf) CrACSliderMgr()) Diag_Printf("phase: the course slider manager was not made");
    envEffInstance = new (QV::golf) EnvironmentEffectManager();
    if (!envEffInstance) Diag_Printf("phase: the environment-effect manager was not made");
}

void DeleteCrACDBManager() {
    delete CrACDBManager::ms_Singleton;
}
void DeleteCrACStreamerMgr() {
    delete CrACStreamerMgr::ms_Singleton;
}
void DeleteEnvEffInstance() {
    delete envEffInstance;
    envEffInstance = nullptr;
}
void DeleteCrACSliderMgr() {
    // Close runs first, while the manager still exists, and the object is deleted after it.
    CrACSliderMgr::Close();
    delete CrACSliderMgr::ms_Singleton;
}

// Stops the clock only if it runs, so a close may call it whether or not the opening got as far as
// starting the counter.
void StopGameClock() {
    if (TI_bCounterIsRunning(kTimerGame)) TI_sStopCounter(kTimerGame);
}

// The reset comes first so that the counter starts from zero and carries no time over from an
// earlier phase.
void ResetAndStartCounter(long n) {
    TI_vResetCounter(n);
    TI_vStartCounter(n);
}

// The attract demo's restore: the whole of gg from before the demo, except the round counter.
void RestoreDemoGlobals() {
    // Tested before the copy, because the copy overwrites gg.demo too. Outside a demo, or on a
    // second call after pSavedGG was cleared, nothing is touched.
    if (!gg.demo || !pSavedGG) return;
    // The round counter is carried across the copy by hand: if the saved gg holds 4 and the demo
    // round left 5, gg ends with 5 and everything else as saved.
    const int32_t round = gg.roundWord;
    std::memcpy(static_cast<void*>(&gg), pSavedGG, sizeof gg);
    gg.roundWord = round;
    // Freed only after the copy back, and to the allocator it came from.
    gGolfAllocator.Free(pSavedGG, 0);
    pSavedGG = nullptr;
}

}  // namespace

// Runs the one-time openings. Circular buffer 1 is opened first, with no budget information, and
// serves the steps up to its closing below.
void GO_vOpenONCE() {
    GO_STEP(Circular_InitBuffer(MemManager_GetCircBuffer(1), nullptr));
    GO_STEP(FE_vOpenONCE());
    GO_STEP(CA_vInitOnce());
    GO_STEP(Physics_InitOnce());
    GO_STEP(VKATourSimulation_OpenONCE());
    GO_STEP(UserManager_OpenOnce());
    GO_STEP(STATEMAIN_OpenONCE());
    GO_STEP(GOLFERSTATE_OpenONCE());
    GO_STEP(GM_vInitModuleONCE());
    GO_STEP(MC_OpenONCE());
    GO_STEP(FE_LogoDesign_OpenOnce());
    GO_STEP(SX_vInitOnce());
    // Closed again so that GO_vInitModules can open the same buffer with the budget of its phase.
    // The step after this one therefore cannot count on the buffer.
    GO_STEP(Circular_CloseBuffer(MemManager_GetCircBuffer(1)));
    GO_STEP(KorvoChallenge_InitOnce());
}

// Counterpart of GO_vOpenONCE, in an order of its own. It has no step for circular buffer 1, which
// the opening has already closed.
void GO_vCloseONCE() {
    GO_STEP(GM_vCloseModuleONCE());
    GO_STEP(STATEMAIN_CloseONCE());
    GO_STEP(GOLFERSTATE_CloseONCE());
    GO_STEP(CA_vCloseOnce());
    GO_STEP(UserManager_CloseProfiles());
    GO_STEP(VKATourSimulation_CloseONCE());
    GO_STEP(FE_LogoDesign_CloseOnce());
    // Each phase opening calls KorvoProofDB_InitIfNeeded, but no phase close frees the data; it
    // stays from phase to phase and is released here.
    GO_STEP(KorvoProofDB_FreeData());
}

// Common first step of the globals load, the front end, a round and the club house. The mode in gg
// has to be set before the call, since both the buffer budget and the character module depend on
// it. GO_vCloseModules undoes it as the last closing of modules in each phase.
void GO_vInitModules() {
    GO_STEP(REPLAY_Init());
    GO_STEP(Circular_InitBuffer(MemManager_GetCircBuffer(1), MemManager_GetBudgetInitInfo(gg.mode)));
    GO_STEP(HE_vInitModule());
    GO_STEP(OL_vInitModule());
    GO_STEP(Resources_InitModule());
    GO_STEP(SH_vInitModule());
    GO_STEP(Stream_InitModule());
    GO_STEP(TX_vInitModule());
    GO_STEP(PR_vInitModule());
    GO_STEP(FO_vInitModule());
    GO_STEP(DS_vInitModule());
    GO_STEP(FB_vInitModule());
    GO_STEP(SD_vInitModule());
    GO_STEP(VM_vInitModule());
    GO_STEP(RC_vInitModule());
    GO_STEP(TG_vInitModule());
    GO_STEP(TI_vInitModule());
    // The club house opens no character module. GO_vCloseModules makes the matching test against
    // GS_CLUBHOUSE_SHUTDOWN; change one only together with the other, or the module is closed
    // without having been opened, or left open.
    if (gg.mode != GS_CLUBHOUSE_SETUP) GO_STEP(Character_InitModule());
    GO_STEP(GLOBALS_Init());
    // The phase's seed is also gg's random seed: the streams that impact re-seeds from it (1 and 2 for
    // a computer's shot, which captures no seed of its own) then start from it rather than from 0.
    gRoundSeed = Misc_CreateRandomSeed();
    // Stored after GLOBALS_Init, so that step cannot overwrite the new seed.
    gg.shotSeed = gRoundSeed;
    // Takes the same value as gg.shotSeed, so both start the phase from one seed.
    GO_STEP(Misc_InitModule(gRoundSeed));
    GO_STEP(Wind_vInitModule());
    GO_STEP(Object3D_InitModule());
    GO_STEP(Object_InitModule());
    GO_STEP(ActBase_InitModule());
    GO_STEP(LI_vInitModule());
    GO_STEP(FG_vInitModule());
    GO_STEP(LF_vInitModule());
    GO_STEP(DynObj_InitModule());
    GO_STEP(Network_InitModule());
    GO_STEP(PI_vInitModule());
    GO_STEP(VI_vInitModule());
    GO_STEP(ZIF_vInitModule());
    GO_STEP(KorvoProofDB_InitIfNeeded());
    GO_STEP(TalkyManager_ResetIdle());
}

// Closes mostly in the reverse of the opening order, with a few exceptions: Object3D goes before
// Object, and SD and PI close near the end, although they were opened later than most of the
// modules closed before them.
void GO_vCloseModules() {
    GO_STEP(TalkyManager_MarkChannelUnused());
    GO_STEP(ZIF_vCloseModule());
    // The audio session is opened by the phase, not by GO_vInitModules, yet it is ended here for
    // each phase that calls this.
    GO_STEP(Aud_ExitSession(0));
    GO_STEP(Network_CloseModule());
    GO_STEP(DynObj_CloseModule());
    GO_STEP(LF_vCloseModule());
    GO_STEP(FG_vCloseModule());
    GO_STEP(LI_vCloseModule());
    GO_STEP(ActBase_CloseModule());
    GO_STEP(Object3D_CloseModule());
    GO_STEP(Object_CloseModule());
    GO_STEP(Wind_vCloseModule());
    GO_STEP(Misc_CloseModule());
    // By this point RestoreDemoGlobals may have replaced the whole of gg, so after a demo the mode
    // tested is the one from the saved copy.
    if (gg.mode != GS_CLUBHOUSE_SHUTDOWN) GO_STEP(Character_CloseModule());
    GO_STEP(TI_vCloseModule());
    GO_STEP(TG_vCloseModule());
    GO_STEP(RC_vCloseModule());
    GO_STEP(VM_vCloseModule());
    GO_STEP(FB_vCloseModule());
    GO_STEP(DS_vCloseModule());
    GO_STEP(FO_vCloseModule());
    GO_STEP(PR_vCloseModule());
    GO_STEP(TX_vCloseModule());
    GO_STEP(Stream_CloseModule());
    GO_STEP(SH_vCloseModule());
    GO_STEP(Resources_CloseModule());
    GO_STEP(SD_vCloseModule());
    GO_STEP(OL_vCloseModule());
    GO_STEP(PI_vCloseModule());
    GO_STEP(HE_vCloseModule());
    // The circular buffer was opened before the modules and is closed after them, so it is
    // available to each of their closings.
    GO_STEP(Circular_CloseBuffer(MemManager_GetCircBuffer(1)));
}

// The globals load and the front end's opening run while the strap thread draws: the strap lock is held
// around their module openings and closings, which issue graphics commands, so none interleaves with a
// strap frame. It is let go while the files stream, so the notice keeps moving.
void GO_vLoadGlobals() {
    // Opens the common modules just for this load and closes them again, so the next phase starts
    // from closed modules. Each lock needs its unlock on the same path; a return between them
    // would leave the strap thread waiting.
    lockStrapScreenMutex("GO_vLoadGlobals");
    GO_STEP(GO_vInitModules());
    GO_STEP(StreamManager::RegisterStreamClients(STREAMFILE_GLOBALS));
    unlockStrapScreenMutex();
    // The clients have to be registered before this call and stay registered until it returns.
    GO_STEP(StreamManager::StreamFiles(STREAMFILE_GLOBALS));
    lockStrapScreenMutex("GO_vLoadGlobals");
    // Runs once the files are in, while the globals' clients are still registered and the modules
    // are still open.
    GO_STEP(Locale_vSetLanguageStrings());
    GO_STEP(StreamManager::UnregisterStreamClients(STREAMFILE_GLOBALS));
    GO_STEP(GO_vCloseModules());
    unlockStrapScreenMutex();
}

// Opens the front end in three stretches: module openings under the strap lock, the file streaming
// without it, and then, under the lock again, the steps that follow the load, such as creating
// player 0 and building the asset table.
void GO_vInitFE() {
    lockStrapScreenMutex("GO_vInitFE");
    GO_STEP(GO_vInitModules());
    GO_STEP(PostFx_Init());
    GO_STEP(PostFx_antialiasBlurTexture(0));
    // At 4 bytes a pixel this takes 512 * 528 * 4 = 1081344 bytes, against 256 * 248 * 2 = 126976
    // for the 16-bit buffer of a round or the club house.
    GO_STEP(AX_bCreateAuxFrameBuffer(512, 528, 4, DC_PIXELFORMAT_RGBA8));
    GO_STEP(MS_vInitModule());
    GO_STEP(UI_vInitModule());
    GO_STEP(FE_CrAPDBMgr()->InitModule());
    GO_STEP(MakeCharDynTex(kCharDynTexFrontEnd));
    GO_STEP(CreateRenderObjects());
    GO_STEP(CameraTuning_Init());
    GO_STEP(CameraController_Init());
    GO_STEP(DynamicCam_Init());
    GO_STEP(ResetAndStartCounter(kTimerFrontEnd));
    GO_STEP(Aud_InitSession(0, 0, 1, 0));
    GO_STEP(FEtm_InitFETextureMgr());
    GO_STEP(FE_vInitModule());
    GO_STEP(MC_Init());
    // The streaming clients are registered once the modules opened above are ready, and before the
    // lock is let go for the streaming.
    GO_STEP(StreamManager::RegisterStreamClients(STREAMFILE_FRONTEND));
    GO_STEP(Character_InitFE());
    GO_STEP(FEObj_InitModule());
    unlockStrapScreenMutex();
    GO_STEP(StreamManager::StreamFiles(STREAMFILE_FRONTEND));
    lockStrapScreenMutex("GO_vInitFE");
    GO_STEP(StreamManager::UnregisterStreamClients(STREAMFILE_FRONTEND));
    // Player 0 is created after the streaming, and the camera mode and states set next apply to
    // that player.
    GO_STEP(GamePlayerMgr()->GetPlayer(0)->CreatePlayer(0, 0, 0, 0, 1, 1, 0));
    GO_STEP(CameraController_SetCameraModeOfView(0, 33));
    GO_STEP(STATEMAIN_Set(0));
    GO_STEP(GOLFERSTATE_Set(0, 0));
    GO_STEP(Gaud_InitFE());
    GO_STEP(FEObj_InitForRender());
    GO_STEP(FE_LogoDesign_InitModule(0));
    // The tournament bytes and the custom-course option are cleared so that choices from an
    // earlier round do not carry over into a new visit to the front end.
    gg.tournamentBytes[0] = 0;
    gg.tournamentBytes[1] = 0;
    GO_STEP(GLOBALS_SetOptionFlag(OPTION_CUSTOM_COURSE, 0));
    GO_STEP(SX_vPostLoad());
    GO_STEP(FE_BuildFantasyCharAssetTable(1));
    // Cleared at the very end of the opening, so no idle time from an earlier visit brings the
    // attract demo on early.
    FrontEndDemoTimer = 0;
    demoElapsedTime = 0.0f;
    unlockStrapScreenMutex();
}

// Takes no strap lock, unlike the opening. The render context goes early, but its viewport, frame
// buffer and camera stay until the logo and front-end modules have closed.
void GO_vCloseFE() {
    GO_STEP(FE_BuildFantasyCharAssetTable(0));
    GO_STEP(SX_vCloseModule());
    GO_STEP(ReleaseRenderCtx());
    GO_STEP(FE_LogoDesign_CloseModule());
    GO_STEP(FE_vCloseModule());
    GO_STEP(ReleaseViewportFrameBufferCamera());
    GO_STEP(CameraController_DeInit());
    GO_STEP(DynamicCam_DeInit());
    GO_STEP(CameraTuning_Close());
    GO_STEP(Character_CloseFE());
    GO_STEP(Character_CloseModuleFE());
    GO_STEP(GamePlayerMgr()->DeleteAll());
    GO_STEP(TI_sStopCounter(kTimerFrontEnd));
    GO_STEP(SitDev_SetFaceMoldEquipmentCondition());
    GO_STEP(SitDev_SetFaceMoldClothesCondition());
    GO_STEP(FE_CrAPDBMgr()->CloseModule());
    // Deleted only after the character modules are closed and the players are gone, so no
    // character outlives the buffer. The close of a round keeps the same order.
    GO_STEP(DeleteCharDynTex());
    GO_STEP(UI_vCloseModule());
    GO_STEP(FEtm_CloseFETextureMgr());
    GO_STEP(ViewController_Delete(0));
    GO_STEP(MC_DeInit());
    GO_STEP(FEObj_CloseModule());
    GO_STEP(Aud_ExitSession(1));
    GO_STEP(MS_vCloseModule());
    GO_STEP(AX_vDestroyAuxFrameBuffer());
    GO_STEP(GO_vCloseModules());
}

// Opens a round: common modules, render objects and course managers first, then the file
// streaming, then the modules opened after the data is in. Steps after StreamFiles should not be
// moved ahead of it without checking what they read.
void GO_vInitIG() {
    GO_STEP(GO_vInitModules());
    // Comes after GLOBALS_Init, which runs inside GO_vInitModules and could otherwise undo the
    // demo's settings, and before the time of day and the later steps, so that they already work
    // on the demo's globals.
    if (gg.demo) GO_STEP(DEMO_Start());
    GO_STEP(GLOBALS_InitTimeOfDayAndSeason());
    GO_STEP(PostFx_Init());
    GO_STEP(PostFx_antialiasBlurTexture(0));
    GO_STEP(AX_bCreateAuxFrameBuffer(256, 248, 2, DC_PIXELFORMAT_RGB565));
    GO_STEP(MS_vInitModule());
    // Made before Character_InitIG, so the buffer is there when the characters are opened.
    GO_STEP(MakeCharDynTex(kCharDynTexInGame));
    GO_STEP(shadowInitModule(0));
    GO_STEP(UI_vInitModule());
    GO_STEP(FE_CrAPDBMgr()->InitModule());
    GO_STEP(GLOBALS_SetCharacterStyle());
    GO_STEP(Character_InitIG());
    GO_STEP(Physics_InitModule());
    GO_STEP(CreateRenderObjects());
    GO_STEP(Ter_vInitModule());
    GO_STEP(Ter_Init());
    GO_STEP(Aud_InitSession(1, 0, 1, 0));
    GO_STEP(WE_vInitModule());
    GO_STEP(MakeCourseObjects());
    GO_STEP(CutSceneDBManager::ms_Singleton->Init());
    GO_STEP(StreamManager::RegisterStreamClients(STREAMFILE_INGAME));
    // The clients of the globals are registered here as well, though only the in-game files are
    // streamed below. Both registrations have to be taken back after the streaming.
    GO_STEP(StreamManager::RegisterStreamClients(STREAMFILE_GLOBALS));
    GO_STEP(STATEMAIN_Set(1));
    GO_STEP(GM_InitModule_PreDataStream());
    GO_STEP(SitDev_vInitModule());
    GO_STEP(LocaleCommentary_Init());
    GO_STEP(CameraTuning_Init());
    GO_STEP(CameraController_Init());
    GO_STEP(DynamicCam_Init());
    GO_STEP(StaticCam_Init());
    GO_STEP(ComicCam_InitComicCam());
    GO_STEP(Kernel_InitModule());
    GO_STEP(StreamManager::SetupFileStream(STREAMFILE_INGAME));
    // Made between the set-up of the stream and the streaming itself, so the loading ball is ready
    // before the long wait begins.
    GO_STEP(LS_InitLoadingBallTexture());
    GO_STEP(StreamManager::StreamFiles(STREAMFILE_INGAME));
    GO_STEP(StreamManager::UnregisterStreamClients(STREAMFILE_INGAME));
    GO_STEP(StreamManager::UnregisterStreamClients(STREAMFILE_GLOBALS));
    GO_STEP(DF_vInit());
    GO_STEP(TARGET_Init());
    GO_STEP(AICore_Init());
    GO_STEP(UI_Obj_InitModule());
    GO_STEP(ViewController_ResetAll());
    // Set before the character files are requested and kept for the whole round; GO_vCloseIG sets
    // it back to 0 as its last step.
    GO_STEP(GamePlayerManager::mLoadPlayersPerHole = 1);
    GO_STEP(GamePlayerMgr()->StreamGlobalCharFiles());
    GO_STEP(GM_InitModule_PostDataStream());
    GO_STEP(GLW_vInitModule(1));
    GO_STEP(BreakLine_InitModule());
    GO_STEP(BFX_vInit());
    GO_STEP(BG_vInitModule());
    GO_STEP(PS_vInitModule());
    GO_STEP(MC_Init());
    GO_STEP(BS_vInit());
    GO_STEP(GR_vInit());
    GO_STEP(HoleLoader_QueueNextHole());
    GO_STEP(UI_OpenInterface());
    GO_STEP(SW_vInitModule());
    GO_STEP(REPLAY_InitModule());
    GO_STEP(RISK_InitModule());
    GO_STEP(GameEffects_InitGameEffectSettings());
    GO_STEP(PsBallFx_InitModule());
    GO_STEP(Grass_vInitModule());
    GO_STEP(TerTexComp_InitModule());
    // Started near the end of the opening, so the loading time does not count as game time.
    GO_STEP(ResetAndStartCounter(kTimerGame));
    GO_STEP(GM_CheckCurrentSettings());
    GO_STEP(GUI_ResetRemovedControllers());
    GO_STEP(EXPERT_Init());
    GO_STEP(DynChain_AddVarsToTuner());
    GO_STEP(EVENT_InitForGame());
    // Passes the option on at each round opening, so a value left from the round before is
    // replaced whether the option is now on or off.
    GO_STEP(CutawayMgr::ms_Singleton->SpeedPlay(GLOBALS_GetOptionFlag(OPTION_SPEED_GOLF)));
}

// Closes a round. The interface and the render objects go first, then the course managers,
// characters, players and terrain, and the common modules at the end. Restoring the globals and
// closing the common modules have to stay last, since the steps before them still use both.
void GO_vCloseIG() {
    GO_STEP(FE_CrAPDBMgr()->CloseModule());
    GO_STEP(UI_vCloseModule());
    GO_STEP(ReleaseRenderCtx());
    GO_STEP(ReleaseViewportFrameBufferCamera());
    GO_STEP(LS_CloseLoadingBall());
    GO_STEP(Grass_vCloseModule());
    GO_STEP(TerTexComp_CloseModule());
    GO_STEP(PsBallFx_CloseModule());
    GO_STEP(BFX_vClose());
    // The managers from MakeCourseObjects are deleted in an order of their own: slider, database,
    // environment effects and streamer. The streamer was made first and goes last, so it outlives
    // the other three.
    GO_STEP(DeleteCrACSliderMgr());
    GO_STEP(DeleteCrACDBManager());
    GO_STEP(CutSceneDBManager::ms_Singleton->Shutdown());
    GO_STEP(DeleteEnvEffInstance());
    GO_STEP(DeleteCrACStreamerMgr());
    GO_STEP(AICore_Close());
    GO_STEP(StopGameClock());
    GO_STEP(LocaleCommentary_Close());
    GO_STEP(SitDev_vCloseModule());
    GO_STEP(BreakLine_CloseModule());
    GO_STEP(GR_vClose());
    GO_STEP(BS_vClose());
    GO_STEP(MC_DeInit());
    GO_STEP(ViewController_Delete(0));
    GO_STEP(ViewController_Delete(2));
    GO_STEP(UI_Obj_CloseModule());
    GO_STEP(PS_vCloseModule());
    GO_STEP(Physics_CloseModule());
    GO_STEP(BG_vCloseModule());
    GO_STEP(GLW_vCloseModule());
    GO_STEP(shadowCloseModule());
    GO_STEP(REPLAY_CloseModule());
    GO_STEP(SW_vCloseModule());
    GO_STEP(Character_CloseIG());
    GO_STEP(GamePlayerMgr()->DeleteAll());
    // Comes after the characters and players are gone, so none of them is left with a freed
    // texture group, and before TG_vCloseModule runs in GO_vCloseModules.
    GO_STEP(TG_vFreeAllTextureGroups());
    GO_STEP(Kernel_CloseModule());
    GO_STEP(ComicCam_CloseComicCam());
    GO_STEP(CameraController_DeInit());
    GO_STEP(DynamicCam_DeInit());
    GO_STEP(StaticCam_DeInit());
    GO_STEP(CameraTuning_Close());
    GO_STEP(GM_DeInitModule());
    GO_STEP(WE_vCloseModule());
    GO_STEP(Ter_vCloseModule());
    GO_STEP(Ter_Close());
    GO_STEP(DeleteCharDynTex());
    GO_STEP(MS_vCloseModule());
    GO_STEP(AX_vDestroyAuxFrameBuffer());
    GO_STEP(SX_vCloseModule());
    // The steps above still see the demo's globals; from here on gg holds the saved state, and the
    // closing of the common modules works with that.
    GO_STEP(RestoreDemoGlobals());
    GO_STEP(GO_vCloseModules());
    GO_STEP(GamePlayerManager::mLoadPlayersPerHole = 0);
}

// A reduced form of the round's opening. It makes no character texture buffer and opens no shadow,
// AI or replay modules, and it streams the STREAMFILE_CRAC set in place of the in-game files.
void GO_vInitClubHouse() {
    GO_STEP(GO_vInitModules());
    GO_STEP(GLOBALS_InitTimeOfDayAndSeason());
    GO_STEP(AX_bCreateAuxFrameBuffer(256, 248, 2, DC_PIXELFORMAT_RGB565));
    GO_STEP(MS_vInitModule());
    GO_STEP(UI_vInitModule());
    GO_STEP(Physics_InitModule());
    GO_STEP(CreateRenderObjects());
    GO_STEP(Ter_vInitModule());
    GO_STEP(Ter_Init());
    GO_STEP(Aud_InitSession(1, 0, 1, 0));
    GO_STEP(WE_vInitModule());
    GO_STEP(MakeCourseObjects());
    GO_STEP(StreamManager::RegisterStreamClients(STREAMFILE_CRAC));
    GO_STEP(STATEMAIN_Set(1));
    GO_STEP(GM_InitModule_PreDataStream());
    GO_STEP(SitDev_vInitModule());
    GO_STEP(LocaleCommentary_Init());
    GO_STEP(CameraTuning_Init());
    GO_STEP(CameraController_Init());
    GO_STEP(DynamicCam_Init());
    GO_STEP(StaticCam_Init());
    GO_STEP(Kernel_InitModule());
    GO_STEP(StreamManager::SetupFileStream(STREAMFILE_CRAC));
    GO_STEP(LS_InitLoadingBallTexture());
    GO_STEP(StreamManager::StreamFiles(STREAMFILE_CRAC));
    GO_STEP(StreamManager::UnregisterStreamClients(STREAMFILE_CRAC));
    GO_STEP(DF_vInit());
    GO_STEP(ViewController_ResetAll());
    // The players are created directly, where a round sets mLoadPlayersPerHole and streams their
    // files.
    GO_STEP(GamePlayerMgr()->CreateAll());
    GO_STEP(GM_InitModule_PostDataStream());
    GO_STEP(GLW_vInitModule(1));
    GO_STEP(PS_vInitModule());
    GO_STEP(MC_Init());
    GO_STEP(HoleLoader_QueueNextHole());
    GO_STEP(UI_OpenInterface());
    GO_STEP(GameEffects_InitGameEffectSettings());
    GO_STEP(Grass_vInitModule());
    GO_STEP(TerTexComp_InitModule());
    GO_STEP(ResetAndStartCounter(kTimerGame));
    GO_STEP(GM_CheckCurrentSettings());
    GO_STEP(GUI_ResetRemovedControllers());
    GO_STEP(EXPERT_Init());
    GO_STEP(EVENT_InitForGame());
}

// Follows the round's close for the modules the club house shares with it; a module added to
// GO_vInitClubHouse needs its closing here as well as in GO_vCloseIG.
void GO_vCloseClubHouse() {
    GO_STEP(UI_vCloseModule());
    GO_STEP(ReleaseRenderCtx());
    GO_STEP(ReleaseViewportFrameBufferCamera());
    GO_STEP(LS_CloseLoadingBall());
    GO_STEP(Grass_vCloseModule());
    GO_STEP(TerTexComp_CloseModule());
    GO_STEP(DeleteCrACSliderMgr());
    GO_STEP(DeleteCrACDBManager());
    GO_STEP(CutSceneDBManager::ms_Singleton->Shutdown());
    GO_STEP(DeleteEnvEffInstance());
    GO_STEP(DeleteCrACStreamerMgr());
    GO_STEP(StopGameClock());
    GO_STEP(LocaleCommentary_Close());
    GO_STEP(GamePlayerMgr()->DeleteAll());
    GO_STEP(MC_DeInit());
    GO_STEP(ViewController_Delete(0));
    GO_STEP(PS_vCloseModule());
    GO_STEP(Physics_CloseModule());
    GO_STEP(GLW_vCloseModule());
    GO_STEP(TG_vFreeAllTextureGroups());
    GO_STEP(Kernel_CloseModule());
    GO_STEP(CameraController_DeInit());
    GO_STEP(DynamicCam_DeInit());
    GO_STEP(StaticCam_DeInit());
    GO_STEP(CameraTuning_Close());
    GO_STEP(GM_DeInitModule());
    GO_STEP(WE_vCloseModule());
    GO_STEP(Ter_vCloseModule());
    GO_STEP(Ter_Close());
    // The club-house opening makes no character texture buffer, so the pointer is only cleared,
    // without a delete.
    gCharDynTex = nullptr;
    GO_STEP(MS_vCloseModule());
    GO_STEP(AX_vDestroyAuxFrameBuffer());
    GO_STEP(SX_vCloseModule());
    // Does nothing unless the demo byte is set and a saved copy of gg exists.
    GO_STEP(RestoreDemoGlobals());
    GO_STEP(GO_vCloseModules());
}
