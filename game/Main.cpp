/*
 * Runs the game from start to finish: GameMain calls the start-up steps, the top-level loop and
 * the close-down steps in that order. The loop looks up the handler for gg.mode in the game state
 * table and runs it; a handler moves the game on by writing a new mode there. Leaving the loop
 * takes GS_QUIT in gg.mode, and close-down then ends by handing the circular-buffer arenas back to
 * the heaps.
 */
#include "game/Main.h"

#include "audio/ControllerAudio.h"
#include "audio/Gaud.h"
#include "core/CircularBuffer.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Input.h"
#include "core/IntMgr.h"
#include "core/LLMotionInput.h"
#include "core/LLQuibFileIO.h"
#include "core/Locale.h"
#include "core/MemManager.h"
#include "core/UStream.h"
#include "game/GOentry.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "game/GameState.h"
#include "game/GameStep.h"
#include "game/StrapScreen.h"
#include "game/StreamManager.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/RenderSurface.h"
#include "graphics/ScreenMask.h"
#include "graphics/VP6Codec.h"
#include "platform/base/Diag.h"
#include "platform/video/VP6.h"
#include "platform/wpad/WPAD.h"

MA_PassObserver gMA_PassObserver = nullptr;

void GO_vDrawLoadingText() {}

namespace {

// Gives the circular-buffer arenas back to the console heaps: each distinct arena's boundary table and
// data, then its record; entry 2 shares entry 1's arena.
void ReturnArenas() {
    for (int i : {0, 1, 3}) {
        CircularBuffer_s* arena = gMemManager_Buffers[i];
        if (!arena) continue;
        // The two blocks are freed before the record because their addresses are held in it. The
        // destructor is called by hand since the record's memory goes back through Mem_FreeFunc
        // and not through delete.
        Mem_FreeFunc(arena->boundaries);
        Mem_FreeFunc(arena->data);
        arena->~CircularBuffer_s();
        Mem_FreeFunc(arena);
    }
    // Clearing the whole table also covers entry 2, which would otherwise still point at entry 1's
    // freed arena. A second call then finds nulls and frees nothing.
    for (CircularBuffer_s*& entry : gMemManager_Buffers) entry = nullptr;
    gpDefaultCircularBuffer1 = nullptr;
    gpDefaultCircularBuffer2 = nullptr;
}

void StopAllMotors() {
    for (int32_t ch = 0; ch < 4; ++ch) WPADControlMotor(ch, 0);
}

}  // namespace

void MA_vOnceInit(int32_t, char**) {
    GO_STEP(IntMgr_vReset());
    GO_STEP(Displ_OpenOnce());
    GO_STEP(Mem_InitOnce());
    GO_STEP(MemManager_InitAllMemory());
    GO_STEP(LS_vInitOnce());
    GO_STEP(VP6_VPInitLibrary());
    GO_STEP(Vp6::SetAllocator(&gVP6Allocator));
    GO_STEP(File_InitOnce());
    GO_STEP(Stream_InitOnce());
    GO_STEP(GLOBALS_OpenONCE());
    GO_STEP(RS_vOpenOnce());
    GO_STEP(Locale_SetLanguage(Locale_GetOSLanguage()));
    GO_STEP(GO_vDrawLoadingText());
    GO_STEP(Gaud_InitOnce());
    GO_STEP(CrAP_InitOnce());
    GO_STEP(StreamManager::InitOnce());
    GO_STEP(Input_iInitModule());
    GO_STEP(Init_ControllerAudio());
    GO_STEP(Character_InitOnce());
}

void MA_vDarkenOnModeChange(int32_t from, int32_t to) {
    if (to == from || to == GS_QUIT || to == GS_RESET) return;
    // Only the interactive loops leave a live scene on the screen; the set-up and tear-down modes leave
    // their own loading screens, which the next mode replaces. The front end has faded itself out.
    if (from == GS_IG_PLAY_HOLE || from == GS_CLUBHOUSE)
        RE_vClearCurrentFrameBuffer(1);
    else if (from == GS_FE_RUN)
        RE_vClearCurrentFrameBuffer(0);
}

void MA_vMain(int32_t, char**) {
    GO_STEP(GO_vOpenONCE());
    GameState* state = GameMgr()->AcquireGameState();
    GO_STEP(startStrapThread());
    for (;;) {
        // Kept in a local because the handler may change gg.mode; the darkening step needs both
        // the old and the new value.
        const int32_t mode = gg.mode;
        if (gMA_PassObserver) gMA_PassObserver(mode);
        GameState::Handler handler = state ? state->GetHandler(mode) : nullptr;
        if (handler) {
            handler(state);
            GO_STEP(MA_vDarkenOnModeChange(mode, gg.mode));
        } else {
            // An unknown mode or an empty slot would repeat this pass forever: reset instead.
            Diag_Printf("game state: mode %d has no handler; resetting", mode);
            gg.mode = GS_RESET;
        }
        // GS_QUIT does not leave at once: the drawing already started is waited for first, so the
        // game state is released after the last picture is done.
        const bool quit = gg.mode == GS_QUIT;
        GO_STEP(DL_vWaitForEndOfDrawing());
        if (quit) break;
    }
    GameMgr()->ReleaseGameState(state);
    GO_STEP(GO_vCloseONCE());
}

void MA_vOnceClose() {
    GO_STEP(Character_CloseOnce());
    GO_STEP(CrAP_CloseOnce());
    GO_STEP(StreamManager::CloseOnce());
    GO_STEP(Stream_CloseOnce());
    GO_STEP(Gaud_ExitOnce());
    GO_STEP(File_CloseOnce());
    GO_STEP(StopAllMotors());
    GO_STEP(LLMotionInput_Close());
    GO_STEP(ControllerAudio_CloseOnce());
    // The arenas go after the other close steps, so none of those runs with the buffer table
    // already cleared.
    GO_STEP(ReturnArenas());
}

int GameMain(int argc, char** argv) {
    MA_vOnceInit(argc, argv);
    MA_vMain(argc, argv);
    MA_vOnceClose();
    return 0;
}
