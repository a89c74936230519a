// The hole loader: load, per-hole set-up and close of one hole, in their fixed orders.
#include "course/HoleLoader.h"

#include <cstring>

#include "ai/SitDev.h"
#include "camera/GolfCamera.h"
#include "career/GameModeDriver.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Resources.h"
#include "core/UKernel.h"
#include "course/TerrainLinks.h"
#include "course/DynObj.h"
#include "course/Shadow.h"
#include "course/TerTexComp.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "course/TerrainRenderer.h"
#include "course/Weather.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "game/GameState.h"
#include "game/GameStep.h"
#include "game/StreamManager.h"
#include "golferstate/GolferState.h"
#include "graphics/GoShaderObject.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/PostFx.h"
#include "graphics/TextureGroupManager.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"

HoleLoader_SHoleLoaderMgr HoleLoader_sHoleLoaderMgr_g = {};
HoleLoader_SHoleLoaderMgr* HoleLoader_spCurrentHoleLoaderMgr_g = &HoleLoader_sHoleLoaderMgr_g;

namespace {

// The same client id goes to the register, stream and unregister calls of the load, so the three
// must stay in step.
constexpr int32_t kStreamHole = 7;
constexpr int32_t kEventBeginHole = 0;

HoleLoader_SHoleLoaderMgr& Mgr() {
    return *HoleLoader_spCurrentHoleLoaderMgr_g;
}

// The hole-loading modes of the club house, where less is set up and closed.
bool LoadingInClubHouse() {
    return gg.mode == GS_CLUBHOUSE_LOAD_HOLE;
}
// This reads the exit mode, not the load mode, so a close and a load each test their own state of
// the state machine.
bool ClosingInClubHouse() {
    return gg.mode == GS_CLUBHOUSE_EXIT_HOLE;
}

// The number of overflow blocks in use, never more than the 16 slots there are.
int32_t OverflowCount() {
    // The result bounds a loop over sOverFlowBuffer, so a count above the slots is cut down and a
    // negative one becomes 0: a recorded 18 with 16 slots gives 16, and -1 gives 0.
    if (sCurrentBuffer > SD_NUM_OVERFLOW_BUFFERS) {
        Diag_Printf("hole loader: %d overflow blocks recorded, only %d slots; counted as %d",
                    static_cast<int>(sCurrentBuffer), SD_NUM_OVERFLOW_BUFFERS, SD_NUM_OVERFLOW_BUFFERS);
        return SD_NUM_OVERFLOW_BUFFERS;
    }
    return sCurrentBuffer < 0 ? 0 : sCurrentBuffer;
}

// The two tags form a chain: align points to cls, so passing align alone hands over both the
// memory class and the 16-byte alignment. A null result is reported and passed on to the caller.
void* AllocTraceBlock(uint32_t size) {
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    const QV::TagValuePair align(QV::kTagAlignment, 16, &cls);
    void* block = gGolfAllocator.Alloc(size, align);
    if (!block)
        Diag_Printf("hole loader: no memory for a trace-line block of %u bytes", static_cast<unsigned>(size));
    return block;
}

// Resets the trace line, then builds its shader object and three blocks. The block pointers are
// overwritten without a look at their old values, so every open needs a CloseTraceLine before the
// next one.
void OpenTraceLine() {
    BallTraceLine* trace = BallTraceLine::ms_Singleton;
    if (!trace) return;
    trace->numPoints = 0;
    trace->recording = 0;
    trace->ready = 1;
    Allocator::tempAlloc = Allocator(0, kMemoryPoolDefault, 1, 16);
    const Allocator alloc = Allocator::tempAlloc;
    BallTraceLine_InitShaderObject(trace, 5, alloc, kTraceLinePoints);
    for (int k = 0; k < 3; ++k) trace->blocks[k] = AllocTraceBlock(kTraceLineBlockSizes[k]);
    // Set even when one of the blocks came back null; CloseTraceLine therefore tests each block by
    // itself before freeing it.
    trace->allocated = 1;
}

// The point count and flags are reset in any case, but memory is released only while the allocated
// flag is set, so a second close in a row stops at that test.
void CloseTraceLine() {
    BallTraceLine* trace = BallTraceLine::ms_Singleton;
    if (!trace) return;
    trace->numPoints = 0;
    trace->recording = 0;
    trace->ready = 1;
    if (!trace->allocated) return;
    trace->allocated = 0;
    BallTraceLine_CloseShaderObject(trace);
    for (void*& block : trace->blocks) {
        if (block) gGolfAllocator.Free(block, 0);
        block = nullptr;
    }
}

void ResetPostEffects() {
    for (int32_t v = 0; v < POSTFX_NUM_VIEWS; ++v) {
        gCameraFades[v].bOn = 0;
        gCameraBlurs[v].bOn = 0;
        gCameraFoci[v].bOn = 0;
        gCameraTints[v].bEnabled = 0;
        gScreenDimAmounts[v] = 0.0f;
    }
    PostFx_InitTextureHeaders();
}

}  // namespace

// Only sets a flag. The work happens when HoleLoader_vLoadQueuedHole next runs, and queuing twice
// before that still loads one hole.
void HoleLoader_QueueNextHole() {
    Mgr().bLoadNextHole = 1;
}
void HoleLoader_ResetQueueNextHole() {
    Mgr().bLoadNextHole = 0;
}
bool HoleLoader_IsNextHoleQueued() {
    return Mgr().bLoadNextHole != 0;
}
bool HoleLoader_IsHoleLoaded() {
    return Mgr().bHoleLoaded != 0;
}

// Does nothing unless a hole is queued. Otherwise it shows the scorecard, prepares the subsystems
// that must be ready before streaming, streams the hole's data, and hands over to
// HoleLoader_PostHoleInit for the set-up that needs that data.
void HoleLoader_vLoadQueuedHole() {
    if (!Mgr().bLoadNextHole) return;
    const bool clubHouse = LoadingInClubHouse();

    GO_STEP(UILoadingScreen_OpenHandle(GUI_GetQueuedBetweenHoleScorecard(), 1));
    // The loading screen gets ten frames here, before its handle is closed and the long blocking
    // steps begin.
    for (int i = 0; i < 10; ++i) GO_STEP(UILoadingScreen_ProcessFrame());
    GO_STEP(UILoadingScreen_CloseHandle());

    GO_STEP(GamePlayerMgr()->LoadHolePlayers());
    GO_STEP(GTU_OpenCache());
    GO_STEP(SitDev_vInitBeforeHole());
    GO_STEP(PlaceBall_ResetPBNetwork());
    GO_STEP(SX_vInitModule());
    GO_STEP(OpenTraceLine());
    if (!clubHouse) GO_STEP(CrACDBManager_InitForHole());
    GO_STEP(SD_vClearOverflowSlotsAbove());
    GO_STEP(WE_vInitWeatherBeforeHoleLoad());
    // Pool 0 is current while the hole streams in; HoleLoader_PostHoleInit switches to pool 1 as
    // its first step.
    GO_STEP(Kernel_SetCurrentActorPool(0));
    GO_STEP(CrACSliderMgr_PreInitForHole());
    if (GameModeDriverManager* m = GameModeDriverManager::ms_Singleton)
        if (GameModeDriver* drv = m->GetGameModeDriver()) GO_STEP(drv->PreHoleLoadInit());
    // The texture and resource classes are switched to the hole's before streaming and back
    // straight after it. HoleLoader_CloseCurrentHole frees by these classes, so a hole file loaded
    // outside this window would outlive the hole, and a lasting one loaded inside it would be
    // lost.
    GO_STEP(TG_vSetCurrentTextureGroupClass(TG_CLASS_HOLE));
    GO_STEP(Resources_vSetCurrentResourceClass(kResourceClassHole));
    GO_STEP(StreamManager::RegisterStreamClients(kStreamHole));
    GO_STEP(StreamManager::StreamFiles(kStreamHole));
    GO_STEP(StreamManager::UnregisterStreamClients(kStreamHole));
    GO_STEP(TG_vSetCurrentTextureGroupClass(TG_CLASS_DEFAULT));
    GO_STEP(Resources_vSetCurrentResourceClass(kResourceClassKept));

    // Set before the post-load set-up, so code called from there already sees the hole as loaded.
    // The queue flag is still set at that point too, and drops only once the set-up has returned.
    Mgr().bHoleLoaded = 1;
    GO_STEP(HoleLoader_PostHoleInit());
    Mgr().bLoadNextHole = 0;
}

// Runs after streaming. It reads the game mode for itself, so the mode must not change between the
// start of the load and this call.
void HoleLoader_PostHoleInit() {
    const bool clubHouse = LoadingInClubHouse();
    GO_STEP(Kernel_SetCurrentActorPool(1));
    GO_STEP(TerTexComp_vDeInitForHole());
    GO_STEP(AIFeatureNetworkMgr_PostLoadInit());
    if (!clubHouse) {
        GO_STEP(BreakLine_InitForHole());
        GO_STEP(DynObj_InitForHole());
    }
    GO_STEP(Character_PlaceFlag());
    GO_STEP(WE_vInitWeatherForHole());
    GO_STEP(SX_vPostLoad());
    GO_STEP(GM_InitForHole());
    if (!clubHouse) {
        GO_STEP(Character_PreHoleInit());
        GO_STEP(PsBallFx_InitForHole());
    }
    GO_STEP(UI_ClearLoadingScreen());
    GO_STEP(ResetPostEffects());
    GO_STEP(EnvironmentEffectManager_InitForHole());
    if (!clubHouse) {
        GO_STEP(Shadow_InitForHole());
        // The special camera modes are switched off here, so none that was active on the previous
        // hole carries over.
        if (gGolfCamManager) {
            GolfCamManager_t* g = gGolfCamManager;
            g->m_bMatrixCam = g->m_bFreezeTimeLink = g->m_b3ScreenCam = g->m_bSuperZoomCam = 0;
            g->m_bSlowMoSwingCam = g->m_bHeartBeatCam = g->m_bShutterCam = g->m_bBallFlightFx = 0;
        }
        GO_STEP(CrACSliderMgr_InitForHole());
        GO_STEP(GR_vInitForHole());
        GO_STEP(Gaud_InitHole());

        GameModeBase* mode = GameMgr()->GetGameMode();
        // The opening fly-by needs a mode that asks for it and a start that the situation check
        // does not rule out.
        if (mode && mode->m_initialFlyBy && !SitDev_IsNonTeeStartingPointOrSkillsChallenge()) {
            const PlayerNumber_t honour = mode->GetHonors(4, 0);
            // The honour value is used as a player index, so anything outside 0 to 3 skips the
            // fly-by. The player's view index is tested in the same way before a view is given to
            // them.
            if (honour >= 0 && honour < 4) {
                GO_STEP(GOLFERSTATE_Push(GSTATE_INITIAL_FLY_BY, honour));
                const int32_t view = GetGamePlayer(honour)->viewIndex;
                if (view >= 0 && view < VC_NUM_VIEWS) ViewController_SetActivePlayerNumber(view, honour);
            }
        }

        // The hole-start event goes out after the subsystems above are set up and after any fly-by
        // state is pushed, so its handlers find both in place. The mode driver, if there is one,
        // is told last.
        const PlayerNumber_t golfer = GameMgr()->GetGameData()->GetCurrentGolfer();
        GO_STEP(EVENT_Trigger(golfer, EVENTID_BeginHole, nullptr, -1));
        if (GameModeDriverManager* m = GameModeDriverManager::ms_Singleton)
            if (GameModeDriver* drv = m->GetGameModeDriver())
                GO_STEP(drv->HandleEvent(golfer, kEventBeginHole));
    }
    GO_STEP(StaticCam_ParseStaticCameras());
}

// Works in two parts. The first releases per-hole state that may exist without a loaded hole; the
// second, behind the bHoleLoaded test, releases what streaming brought in.
void HoleLoader_CloseCurrentHole() {
    const bool clubHouse = ClosingInClubHouse();

    // The overflow blocks are kept in one case only: leaving a club-house hole with another
    // already queued. With nothing queued, or outside the club house, they are freed and the count
    // returns to 0.
    if (!(clubHouse && Mgr().bLoadNextHole)) {
        const int32_t count = OverflowCount();
        for (int32_t i = 0; i < count; ++i) {
            if (sOverFlowBuffer[i]) SD_Free(sOverFlowBuffer[i]);
            sOverFlowBuffer[i] = nullptr;
        }
        sCurrentBuffer = 0;
    }
    // Streaming has to end before the characters are unloaded and the hole's classes freed below,
    // since a transfer still running could be using that memory.
    GO_STEP(CrACStreamerMgr_WaitForStreamingToComplete());
    GO_STEP(GOLFERSTATE_Set(GSTATE_WAIT, GameMgr()->GetGameData()->GetCurrentGolfer()));
    GO_STEP(GamePlayerMgr()->UnloadHoleCharacters());
    GO_STEP(CloseTraceLine());
    GO_STEP(SX_vCloseModule());
    GO_STEP(GTU_CloseCache());
    GO_STEP(WE_vDeInitWeatherForHole());
    if (!clubHouse) GO_STEP(BreakLine_CloseAfterHole());
    GO_STEP(AICore_FreeNetworks());
    if (!clubHouse) {
        GO_STEP(PsBallFx_DeInitForHole());
        GO_STEP(SW_vDeInitForHole());
    }
    // Closing with no hole loaded ends here, so a repeated close does not tear down the terrain
    // and its classes twice.
    if (!Mgr().bHoleLoaded) return;

    GO_STEP(TerTexComp_vDeInitForHole());
    GO_STEP(DynObj_DeInitForHole());
    GO_STEP(EnvironmentEffectManager_CloseAfterHole());
    GO_STEP(Grass_vDeInitForHole());
    GO_STEP(Ter_StopCrowdApplauseAnimation(1));
    GO_STEP(Ter_CloseHole());
    GO_STEP(Ter_Close());
    GO_STEP(StaticCam_FreeForHole());
    for (int32_t type = 0; type < 4; ++type) GO_STEP(PS_vRemoveParticleSystem(type));
    // The class-wide frees come after the subsystems have let go of their own data, because they
    // release everything in the hole's classes at once. The loaded flag is cleared last.
    GO_STEP(Kernel_Reset());
    GO_STEP(TG_vFreeClassTextureGroups(TG_CLASS_HOLE));
    GO_STEP(Resources_DelAllClassResources(kResourceClassHole));
    Mgr().bHoleLoaded = 0;
}
