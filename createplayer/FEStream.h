// The viewer's stream machine: a table of states that loads the viewer's golfer over many front-end
// frames (its character files, the created golfer's swappable geometry, its textures and face blends)
// and reloads the textures of the golfer on show; the drawing switch and the golfer request.
#pragma once

#include <cstdint>

struct TCharacter;

// The machine's states.
enum FE_eCharStreamState : int32_t {
    FE_STREAM_NONE = 0,
    FE_STREAM_IDLE = 1,
    FE_STREAM_SKIN = 2,
    FE_STREAM_CHANNEL_DATA = 3,
    FE_STREAM_TEXTURES = 4,
    FE_STREAM_SWAP_TEXTURES = 5,
    FE_STREAM_NUM_STATES = 6,
};

// One row of the state table. Init answers 0 when the state has started and anything else to be called
// again on the next tick.
struct FE_sStreamStateRow {
    int32_t (*init)(void*);
    void (*update)(void*);
    void (*close)(void*);
    void (*interrupt)(void*);
    FE_eCharStreamState next;
};
extern const FE_sStreamStateRow FE_gStreamState[FE_STREAM_NUM_STATES];

struct FE_sStreamMgr {
    FE_eCharStreamState nextState;
    FE_eCharStreamState currentState;
    uint8_t done;
    uint8_t needsInit;
    uint8_t interrupted;
    uint8_t paused;
};
extern FE_sStreamMgr FE_gStreamMgr;

// Whether the front end draws its golfer, and the golfer (player slot) it shows.
extern uint8_t displayFEGolfer;
extern int32_t currentGolfer;

// Back to Idle with the Idle row's next state, needs init set and the flags clear (the front-end module
// opening).
void FE_StreamInitState();
// One tick of the machine.
void FE_StreamUpdateState();
FE_eCharStreamState FE_StreamGetCurrentState();
void FE_StreamSetNextState(FE_eCharStreamState state);
// Sets interrupted and calls the current row's Interrupt.
void FE_StreamInterruptState();
// Next state Idle, interrupted, the current row's Interrupt, then ticks (with drive checks and a field
// wait each) until the machine is Idle; the request slot then asks for no model.
void FE_StreamStopAllStreaming();
// Asks for the golfer of model `modelID` (a negative id does nothing).
void FE_setupStreaming(int32_t modelID);

// The rows' functions (only the table calls them).
int32_t FE_StreamFunc_IdleInit(void*);
void FE_StreamFunc_IdleUpdate(void*);
void FE_StreamFunc_IdleClose(void*);
void FE_StreamFunc_IdleInterrupt(void*);
int32_t FE_StreamFunc_SkinInit(void*);
void FE_StreamFunc_SkinUpdate(void*);
void FE_StreamFunc_SkinClose(void*);
void FE_StreamFunc_SkinInterrupt(void*);
int32_t FE_StreamFunc_ChannelDataInit(void*);
void FE_StreamFunc_ChannelDataUpdate(void*);
void FE_StreamFunc_ChannelDataClose(void*);
void FE_StreamFunc_ChannelDataInterrupt(void*);
int32_t FE_StreamFunc_TexturesInit(void*);
void FE_StreamFunc_TexturesUpdate(void*);
void FE_StreamFunc_TexturesClose(void*);
void FE_StreamFunc_TexturesInterrupt(void*);
int32_t FE_StreamFunc_SwapTexturesInit(void*);
void FE_StreamFunc_SwapTexturesUpdate(void*);
void FE_StreamFunc_SwapTexturesClose(void*);
void FE_StreamFunc_SwapTexturesInterrupt(void*);

// The geometry files of the two created-golfer models (23 male, 24 female): the file number is the
// model id plus one.
const char* FE_GeometryFileOfModel(int32_t modelID);

// A newly streamed golfer clears the clubs-loaded bytes of the create-a-golfer editor and the tour hub,
// so each loads the new golfer's clubs again.
void FE_ClearGolferLoadingBytes();

// Whether the machine rests in Idle.
bool FE_StreamIsIdle();
// Next state Idle and interrupted (the stop sequences start with it).
void FE_StreamInterrupt();
// Waits until the graphics processor has drawn everything queued.
void FE_WaitForDrawing();
void FE_ClearGolfersDrawn();
void FE_CharRenderMgr_SetNoModelLoaded();
// The character loader hands the front end's freshly loaded golfer to the viewer's slot.
void FE_SetLoadedGolfer(TCharacter* golfer);
// The character loader is about to free the golfer it handed over last.
void FE_ForgetLoadedGolfer(TCharacter* golfer);
