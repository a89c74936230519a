/*
 * Runs the game as a chain of modes: a handler does its work through GO_STEP and the value it
 * leaves in gg.mode picks the handler for the next pass. A game goes from the front end through
 * set-up, loops over load, play and exit while another hole is queued, and returns through
 * shutdown. The clubhouse has its own handlers for the same loop. Loading a hole makes the render
 * buffer and grass texture; leaving it frees them before the queued movies play.
 */
#include "game/GameState.h"

#include <cstdio>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Timer.h"
#include "career/PasswordManager.h"
#include "game/GOentry.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "game/GameStep.h"
#include "game/StrapScreen.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/PostFx.h"
#include "graphics/VideoSequence.h"
#include "hud/UIHud.h"
#include "platform/base/Diag.h"
#include "platform/os/OS.h"
#include "modes/GameModes.h"
#include "ui/UIErrorPopup.h"

MovieQueueEntry movieQue[kMaxQueuedMovies];
int32_t movieQued = 0;
const char* const gEndOfHoleMovieNames[kNumEndOfHoleMovies] = {
    "VKA_GS", "VKA_POY", "VKA_ROY", "VKA_VCI", "VKA_VCW", "VKA_QSK",
    "kcintro", "kcoutro", "confidnc", "tbfirst", "tbwin", "tblose",
};

void* sTempRenderBuffer = nullptr;
uint32_t sMaxRenderBufferSize = kTempRenderBufferSize;
void* gGameCubeGrassTexture = nullptr;
GXTexObj gGameCubeGrassTextureObj;
uint8_t bTranslucent_Override = 0;

namespace {

constexpr uint16_t kGrassTextureSize = 256;

// The two tags form a chain, align pointing to cls, so Alloc gets both the memory class and the
// 32-byte alignment GX needs for texture data. Callers must accept null.
void* AllocClass1(uint32_t size, const char* what) {
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    const QV::TagValuePair align(QV::kTagAlignment, 32, &cls);
    void* block = gGolfAllocator.Alloc(size, align);
    if (!block) Diag_Printf("game state: no memory for the %s (%u bytes); it is not made", what, size);
    return block;
}

}  // namespace

// ---- per-hole buffers -----------------------------------------------------------------------------------

void GS_AllocPerHoleBuffers() {
    sMaxRenderBufferSize = kTempRenderBufferSize;
    if (!sTempRenderBuffer) sTempRenderBuffer = AllocClass1(sMaxRenderBufferSize, "temporary render buffer");
    if (gg.numberOfPlayers <= 3 && !gGameCubeGrassTexture) {
        // RGB565 takes 2 bytes a texel and GX_FALSE asks for no mipmaps, so 256 x 256 texels need
        // 131,072 bytes.
        const uint32_t size = GXGetTexBufferSize(kGrassTextureSize, kGrassTextureSize, GX_TF_RGB565, GX_FALSE, 0);
        gGameCubeGrassTexture = AllocClass1(size, "grass texture");
        // The texture object is set up only over real memory. Freeing the texture does not clear
        // the object, so gGameCubeGrassTexture is what tells whether it may be used.
        if (gGameCubeGrassTexture)
            GXInitTexObj(&gGameCubeGrassTextureObj, gGameCubeGrassTexture, kGrassTextureSize, kGrassTextureSize,
                         GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
    }
}

// Frees exactly what exists, whatever the player count says now: a count changed since the load can
// neither leak the grass texture nor free one that was never made.
void GS_FreePerHoleBuffers() {
    if (sTempRenderBuffer) {
        gGolfAllocator.Free(sTempRenderBuffer, 0);
        sTempRenderBuffer = nullptr;
    }
    if (gGameCubeGrassTexture) {
        gGolfAllocator.Free(gGameCubeGrassTexture, 0);
        gGameCubeGrassTexture = nullptr;
    }
}

// ---- end-of-hole movies ---------------------------------------------------------------------------------

// The queue is drained newest first and is always empty afterwards. A number of 12 stands for no movie
// and is passed over; a number outside 0-12 is reported and passed over (it would index past the name
// table). A count beyond the queue's ten entries counts as ten.
void GS_PlayQueuedEndOfHoleMovies() {
    int32_t count = movieQued;
    if (count > kMaxQueuedMovies) {
        Diag_Printf("game state: %d end-of-hole movies queued; only %d are kept", count, kMaxQueuedMovies);
        count = kMaxQueuedMovies;
    }
    bool first = true;
    // The index drops before the read, so a count of 3 plays entries 2, 1 and 0. A count of zero
    // or less plays nothing.
    while (count > 0) {
        const int32_t movie = movieQue[--count].movie;
        if (movie == kNoEndOfHoleMovie) continue;
        if (movie < 0 || movie > kNoEndOfHoleMovie) {
            Diag_Printf("game state: end-of-hole movie %d does not exist; skipped", movie);
            continue;
        }
        // Video audio is set up just before the first valid movie, so a queue holding only 12s
        // leaves the audio alone.
        if (first) {
            GO_STEP(Gaud_InitInGameVideo());
            first = false;
        }
        char name[64];
        strncpy(name, gEndOfHoleMovieNames[movie], sizeof name - 1);
        name[sizeof name - 1] = '\0';
        char path[64];
        FE_MakeMoviePath(name, path, sizeof path);
        // The step names the movie, so a recorder sees which one plays.
        char step[128];
        snprintf(step, sizeof step, "VI_vFadeToBlackAndStreamFullScreenVideoSequence(%s)", path);
        // GO_STEP would show the recorder the word path rather than its contents, so the text is
        // built above and GameStep_Run is asked directly.
        if (GameStep_Run(step)) VI_vFadeToBlackAndStreamFullScreenVideoSequence(path, nullptr, nullptr, 1, 1, 0);
    }
    movieQued = 0;
}

// ---- the table ------------------------------------------------------------------------------------------

GameState::GameState() {
    for (Handler& h : mHandlers) h = nullptr;
    RegisterGameStates();
}

GameState::~GameState() = default;

void GameState::RegisterGameStates() {
    mHandlers[GS_STARTUP_INIT] = StartupInit;
    mHandlers[GS_STARTUP] = Startup;
    mHandlers[GS_FE_RUN] = FERun;
    mHandlers[GS_IG_SETUP] = IGSetup;
    mHandlers[GS_IG_LOAD_HOLE] = IGLoadHole;
    mHandlers[GS_IG_PLAY_HOLE] = IGPlayHole;
    mHandlers[GS_IG_EXIT_HOLE] = IGExitHole;
    mHandlers[GS_IG_SHUTDOWN] = IGShutdown;
    mHandlers[GS_ERROR] = Error;
    mHandlers[GS_FE_STREAMING] = FEStreaming;
    mHandlers[GS_RESET] = Reset;
    mHandlers[GS_QUIT] = Quit;
    mHandlers[GS_CLUBHOUSE_SETUP] = ClubHouseSetup;
    mHandlers[GS_CLUBHOUSE] = ClubHouse;
    mHandlers[GS_CLUBHOUSE_LOAD_HOLE] = ClubHouseLoadHole;
    mHandlers[GS_CLUBHOUSE_EXIT_HOLE] = ClubHouseExitHole;
    mHandlers[GS_CLUBHOUSE_SHUTDOWN] = ClubHouseShutdown;
    mHandlers[GS_TEST_RUN] = TestRun;
}

GameState::Handler GameState::GetHandler(int32_t mode) const {
    if (mode < 0 || mode >= GS_NUM_MODES) return nullptr;
    return mHandlers[mode];
}

// ---- the handlers ---------------------------------------------------------------------------------------

void GameState::StartupInit(GameState*) {
    gg.gameFlags |= kGameFlagStartupDone;
    GO_STEP(GO_vLoadGlobals());
    gg.mode = GS_FE_STREAMING;
    // The global unlock sets from the roster and the course table just loaded; the profiles' defaults
    // copy from them.
    GO_STEP(PasswordManager::SetDefaults());
    GO_STEP(UserManager_SetAllUserInfoDefaults());
    GO_STEP(GameModeDriverManager_CreateGameModeDriver(3));
    GO_STEP(GameMgr()->Init());
}

void GameState::Startup(GameState*) {
    GO_STEP(UI_OpenInterface());
    GO_STEP(GO_vRunMainLoop());
    gg.mode = gg.resetRequest == kExitRequestNone ? GS_FE_STREAMING : GS_RESET;
}

void GameState::FEStreaming(GameState*) {
    GO_STEP(GO_vInitFE());
    GO_STEP(StrapScreen_FinishLoading());
    gg.mode = GS_FE_RUN;
}

void GameState::FERun(GameState*) {
    GO_STEP(Gaud_StartFEMusic(FE_GetMusicChoice()));
    GO_STEP(UI_OpenInterface());
    GO_STEP(GO_vRunMainLoop());
    // The loading screen is prepared only when a game follows; a quit or an exit request skips
    // both steps.
    if (gg.resetRequest == kExitRequestNone && gg.mode != GS_QUIT) {
        GO_STEP(FE_StreamStopAllStreaming());
        GO_STEP(UI_InitLoadingBallsScreen());
    }
    // Read once, before the new driver is made and the front end closed, because either could
    // change what the manager reports and the answer is needed again for the next mode.
    const bool starChallenge = GameMgr()->DEPRECATED_GetGameModeID() == 28;
    if (starChallenge) GO_STEP(GameModeDriverManager_CreateGameModeDriver(5));
    GO_STEP(GO_vCloseFE());
    if (gg.mode == GS_QUIT) return;
    gg.mode = gg.resetRequest == kExitRequestNone ? GS_IG_SETUP : GS_RESET;
    if (starChallenge) gg.mode = GS_CLUBHOUSE_SETUP;
}

void GameState::IGSetup(GameState*) {
    // Goes up once per in-game set-up, not per hole: further holes re-enter at GS_IG_LOAD_HOLE.
    gg.roundWord += 1;
    GO_STEP(GO_vInitIG());
    gg.mode = GS_IG_LOAD_HOLE;
}

namespace {

// Battle golf: the hole waits until the players' choices are in, at most 60 s of time outside the
// error popup, drawing the loading screen meanwhile.
void WaitForBattleGolfChoices() {
    GameManager* manager = GameMgr();
    if (manager->DEPRECATED_GetGameModeID() != 25 || !manager->GetGameMode()) return;
    void* choices = nullptr;
    // The cast below relies on the mode answering interface 25 with a GameModeBattle pointer; a
    // mode that does not answer has nothing to wait for.
    if (!manager->GetGameMode()->QueryInterface(25, choices) || !choices) return;
    GameModeBattle* battle = static_cast<GameModeBattle*>(choices);
    uint64_t start = TI_sReadCounter(0);
    while (!battle->m_ExchangeDone) {
        GO_STEP(UILoadingScreen_ProcessFrame());
        const uint64_t now = TI_sReadCounter(0);
        // While the popup is up the start time follows the clock, so the wait counts from zero
        // again when it closes: 40 s waited, then a popup, still leaves a full 60 s.
        if ((gUIErrorPopup.mState & ZifScreenSubscriber::kClosed) == 0) start = now;  // the popup is up
        const uint64_t ms = (now - start) / (OS_TIMER_CLOCK / 1000);
        // Past the limit both calls repeat on each pass until m_ExchangeDone is set, since that
        // flag alone ends the loop.
        if (ms > 60000) {
            GO_STEP(BattleGolf_HideChoiceScreens());
            battle->EndClubStealing();
        }
        if (!battle->m_ExchangeDone) OSSleepTicks(OSMillisecondsToTicks(5));
    }
}

}  // namespace

void GameState::IGLoadHole(GameState*) {
    GO_STEP(UILoadingScreen_InitLoadingScreenSection());
    GO_STEP(UILoadingScreen_OpenHandle(GUI_GetQueuedBetweenHoleScorecard(), 0));
    WaitForBattleGolfChoices();
    GO_STEP(UILoadingScreen_SetLoading());
    GameManager* manager = GameMgr();
    const int32_t course = manager->GetGameData()->GetCurrentCourse();
    // Session 0 is the one ClubHouseLoadHole opens, so course numbers are shifted by one: course 0
    // opens session 1.
    GO_STEP(Aud_InitSession(course + 1, 1, 1, 0));
    // The round's first hole keeps the animations loaded with the round.
    const GameModeBase* mode = manager->GetGameMode();
    if (mode && !mode->OnFirstSelectedHole()) GO_STEP(Character_LoadNewAnimations());
    GO_STEP(UILoadingScreen_CloseHandle());
    GO_STEP(Gaud_PreHoleLoad());
    GO_STEP(HoleLoader_vLoadQueuedHole());
    GO_STEP(UILoadingScreen_CloseLoadingScreenSection());
    GO_STEP(SendHintToZifScreen("mhud", 0xF8, HintValue(-1), nullptr, nullptr, nullptr, nullptr));
    // Cleared only after UILoadingScreen_OpenHandle was given the value; IGExitHole later reads
    // what was queued since.
    GUI_ClearQueuedBetweenHoleScorecard();
    GO_STEP(GS_AllocPerHoleBuffers());
    bTranslucent_Override = 0;
    gg.mode = GS_IG_PLAY_HOLE;
    // Stays 1 for the time of play; IGPlayHole clears it when the main loop returns.
    gAntialiasBlurTexture = 1;
}

void GameState::IGPlayHole(GameState*) {
    GO_STEP(GO_vRunMainLoop());
    gAntialiasBlurTexture = 0;
    // A quit is kept as it stands; whatever other mode the loop left is replaced by the hole exit.
    if (gg.mode == GS_QUIT) return;
    gg.mode = GS_IG_EXIT_HOLE;
}

void GameState::IGExitHole(GameState*) {
    GO_STEP(GS_FreePerHoleBuffers());
    GO_STEP(Gaud_ExitHole());
    // Both loaders are waited for before the character and hole data are closed, so neither is
    // still working on them.
    GO_STEP(CharacterSkin_WaitEndOfSkinLoader());
    GO_STEP(CharacterTex_WaitEndOfTextureLoader());
    GO_STEP(Character_ExitHole());
    GO_STEP(HoleLoader_CloseCurrentHole());
    GO_STEP(GS_PlayQueuedEndOfHoleMovies());
    GO_STEP(EXPERT_UpdateBlingBling());
    // An exit request beats a queued hole: the round shuts down first, and IGShutdown then turns
    // the request into GS_RESET.
    gg.mode = HoleLoader_IsNextHoleQueued() && gg.resetRequest == kExitRequestNone ? GS_IG_LOAD_HOLE
                                                                                    : GS_IG_SHUTDOWN;
    GO_STEP(Aud_ExitSession(1));
    // With no scorecard queued the balls screen is prepared, otherwise the score screen.
    if (GUI_GetQueuedBetweenHoleScorecard() == 0)
        GO_STEP(UI_InitLoadingBallsScreen());
    else
        GO_STEP(UI_InitLoadingScoreScreen());
}

void GameState::IGShutdown(GameState*) {
    GO_STEP(GO_vCloseIG());
    gg.mode = gg.resetRequest == kExitRequestNone ? GS_FE_STREAMING : GS_RESET;
}

// Error and TestRun store nothing of their own; the pass resets instead of repeating forever.
void GameState::Error(GameState*) {
    Diag_Printf("game state: mode %d is an erroneous mode; resetting", gg.mode);
    gg.mode = GS_RESET;
}

void GameState::Reset(GameState*) {
    // Only a console-menu request passes 2; an Error with no request pending passes 1. No next
    // mode is stored, so gg.mode stays GS_RESET if the call returns.
    GO_STEP(Displ_PerformReset(gg.resetRequest == kExitRequestConsoleMenu ? 2 : 1, 0, 0, 1));
}

void GameState::Quit(GameState*) {}

void GameState::ClubHouseSetup(GameState*) {
    GO_STEP(GO_vInitClubHouse());
    gg.mode = GS_CLUBHOUSE_LOAD_HOLE;
}

// Keeps IGLoadHole's order without the wait for choices, the new animations or Gaud_PreHoleLoad,
// and starts front-end music once the hole is ready.
void GameState::ClubHouseLoadHole(GameState*) {
    GO_STEP(UILoadingScreen_InitLoadingScreenSection());
    GO_STEP(UILoadingScreen_OpenHandle(GUI_GetQueuedBetweenHoleScorecard(), 0));
    GO_STEP(UILoadingScreen_SetLoading());
    GO_STEP(Aud_InitSession(0, 1, 1, 0));
    GO_STEP(UILoadingScreen_CloseHandle());
    GO_STEP(HoleLoader_vLoadQueuedHole());
    GO_STEP(UILoadingScreen_CloseLoadingScreenSection());
    GO_STEP(SendHintToZifScreen("mhud", 0xF8, HintValue(-1), nullptr, nullptr, nullptr, nullptr));
    GUI_ClearQueuedBetweenHoleScorecard();
    // Storing 37 first keeps the request for 34 from being dropped as the mode already set.
    GO_STEP(CameraController_ForceCameraModeOfView(0, 37, 34));
    GO_STEP(GS_AllocPerHoleBuffers());
    bTranslucent_Override = 0;
    gg.mode = GS_CLUBHOUSE;
    GO_STEP(Gaud_InitFE());
    GO_STEP(Gaud_StartFEMusic(0));
}

void GameState::ClubHouse(GameState*) {
    GO_STEP(GO_vRunMainLoop());
    gg.mode = GS_CLUBHOUSE_EXIT_HOLE;
}

void GameState::ClubHouseExitHole(GameState*) {
    GO_STEP(GS_FreePerHoleBuffers());
    GO_STEP(Gaud_ExitHole());
    GO_STEP(HoleLoader_CloseCurrentHole());
    GO_STEP(GS_PlayQueuedEndOfHoleMovies());
    gg.mode = HoleLoader_IsNextHoleQueued() ? GS_CLUBHOUSE_LOAD_HOLE : GS_CLUBHOUSE_SHUTDOWN;
    GO_STEP(Aud_ExitSession(1));
    GO_STEP(UI_InitLoadingBallsScreen());
}

void GameState::ClubHouseShutdown(GameState*) {
    GO_STEP(GO_vCloseClubHouse());
    gg.mode = GS_FE_STREAMING;
    // Mode 9 means no request here, so Error cannot be asked for this way. The request is cleared
    // as it is taken, or the next clubhouse visit would end in the same mode.
    if (gg.modeAfterClubHouse != GS_NO_PENDING_MODE) {
        gg.mode = gg.modeAfterClubHouse;
        gg.modeAfterClubHouse = GS_NO_PENDING_MODE;
    }
}

void GameState::TestRun(GameState*) {
    Diag_Printf("game state: the test-run mode stores no next mode; resetting");
    gg.mode = GS_RESET;
}
