// The sound library's system layer: options and settings, start and shut-down, the critical section, the
// service timing (the 100 Hz server, the timer service that drives it, the variable timer), the
// library's first-fit heap, intrusive lists, random numbers, sine and cosine, error codes, and the
// Snd::System / Snd::Memory facade through which the game's audio layer starts and stops the library.
//
// Everything the library allocates comes from the one block handed to SNDSYSI_init. Records that the
// heap holds and that other records point into keep 32-bit pointer fields (ptr32), so the block must lie
// below 4 GiB (an arena, or a global).
#pragma once

#include <cstdint>

#include "platform/base/Ptr32.h"
#include "platform/os/OS.h"

// ---- Result codes ----------------------------------------------------------------------------------------

enum : int32_t {
    SNDERR_NOTFOUND = -1,      // not found or no room (packet handles, decoder input)
    SNDERR_NODEVICE = -5,      // no such device (facade)
    SNDERR_REFUSED = -6,       // packet player refused
    SNDERR_NOFILTER = -7,      // no filter slot
    SNDERR_BADHANDLE = -8,     // bad voice, bank or stream handle
    SNDERR_NOSLOT = -9,        // no free bank slot, stream, packet player or voice
    SNDERR_QUEUEFULL = -13,    // request queue full
    SNDERR_NOTINIT = -14,      // the library is not running
    SNDERR_UNSUPPORTED = -15,  // unsupported value
    SNDERR_BUSY = -18,         // a bank slot being walked
};

// ---- Options
// -----------------------------------------------------------------------------------------------

// What the console output layer can do (filled by SNDPLATFORM_outputcaps; callers only read it).
struct SNDSYSCAPS {
    uint16_t minRate;
    uint16_t maxRate;
    uint8_t minSpeakers;
    uint8_t maxSpeakers;
    uint8_t maxMixerVoices;
    uint8_t maxDspVoices;
    uint8_t renderModeCount;
    uint16_t renderModes[2];
};

// The settings. Assignment copies exactly these fields.
struct SNDSYSSET {
    uint32_t firstWord = 0;  // carried
    uint32_t randomSeed = 0;
    uint16_t bankSlots = 16;
    uint16_t outputRate = 32000;
    uint16_t thirdHalf = 0;   // carried
    uint8_t mixerVoices = 8;  // device 0 (main-processor mixer), at most 32
    uint8_t carried3[3] = {0, 0, 0};
    uint8_t dspVoices = 96;     // device 2 (console voices), at most 96
    uint8_t sixthByte = 0;      // carried
    float timerPeriod = -1.0f;  // variable timer; -1 selects 20, else clamped to 10..100
    uint8_t voiceStealing = 1;
    uint8_t streamChannels = 8;  // at most 32
    uint8_t speakers = 2;        // 1..4; 4 selects the four-speaker output
    uint8_t extraOutputs = 0;
    uint8_t twoBytes[2] = {1, 90};  // carried
    uint8_t renderModeCount = 2;
    uint16_t renderModes[6] = {544, 36, 0, 0, 0, 0};         // bit 4 on any of them links the mixer
    uint32_t nineWords[9] = {0, 0, 0, 0, 1280, 0, 0, 0, 0};  // [3] device 2 heap address, [4] its size
    int16_t azimuths[36] = {};  // six rows of six; only the row for three output channels is used
};

struct SNDSYSOPTS {
    SNDSYSCAPS caps;
    SNDSYSSET set;
    void* hooks[5];  // [2]: the abort-message handler
};

int32_t SNDSYS_getopts(SNDSYSOPTS* opts);
int32_t SNDSYS_setopts(SNDSYSOPTS* opts);

// ---- Lists -----------------------------------------------------------------------------------------------

// A node is the first member of whatever it links.
struct SNDLINKNODE {
    ptr32<SNDLINKNODE> next;
    ptr32<SNDLINKNODE> prev;
};
static_assert(sizeof(SNDLINKNODE) == 8);

struct SNDLINKLIST {
    SNDLINKNODE* head;
    SNDLINKNODE* tail;
    int32_t count;
};

void SNDLINKI_init(SNDLINKLIST* list);
void SNDLINKI_push(SNDLINKLIST* list, SNDLINKNODE* node);
void SNDLINKI_pushtail(SNDLINKLIST* list, SNDLINKNODE* node);
SNDLINKNODE* SNDLINKI_pop(SNDLINKLIST* list);
void SNDLINKI_remove(SNDLINKLIST* list, SNDLINKNODE* node);

// ---- Voice record
// ------------------------------------------------------------------------------------------

// One per voice (one per sample channel; the first channel of a sound is its master and holds the handle).
struct CHANPUB {
    int32_t handle;   // -1 on a channel that is not a master
    int16_t chan[6];  // the master's channel voice indices, itself first
    int16_t bank;     // bank slot or stream
    int16_t patch;
    int32_t frameCount;
    int32_t loopLength;  // negative: no loop
    uint16_t azimuth;    // 1/65536 turn, 0 front, clockwise
    int16_t elevation;
    uint16_t sampleRate;
    uint8_t format;
    uint8_t channels;
    uint16_t renderFlags;  // 0x200 console voice, 0x4 mixer voice
    uint8_t key;           // 0: no group
    uint8_t leader;
    int16_t master;     // -1 on the master
    uint8_t priority;   // 0..101
    uint8_t volByte;    // timbre volume × velocity / 127
    uint32_t lastTick;  // 100 Hz tick of the last allocation or free
    float fadeRate;
    float fadeTarget;
    float fadeLevel;
    int32_t envInc;    // 16.16 per tick
    int32_t envLevel;  // 16.16
    int32_t envCount;  // ticks left in the stage
    float vol;         // computed volume
    uint8_t sendOnly;
    uint8_t pad0;
    uint16_t baseAzimuth;
    uint16_t azOffset;
    int8_t stageCount;
    int8_t stage;
    int8_t releaseStage;
    uint8_t chanVol;
    uint8_t fxSend;
    uint8_t pad1;
    ptr32<float> sends;  // one level per effect bus
    uint8_t bendValue;   // 64 = none
    uint8_t volModSteps;
    uint8_t pitchModSteps;
    uint8_t volModStep;
    uint8_t pitchModStep;
    uint8_t state;  // 0 free, 1 playing, 2 waiting for its group
    uint16_t timeMult;
    ptr32<const uint8_t> envelope;  // {duration i32, level i32} big-endian stages
    ptr32<const int8_t> volCurve;
    ptr32<const int8_t> bendCurve;
    ptr32<const int8_t> volMod;
    ptr32<const int8_t> pitchMod;
    int16_t pitchModDepth;  // cents
    int16_t bendRange;      // cents
    int16_t detune;         // cents
    uint16_t linearPitch;   // 4.12; 0 = recompute
    uint16_t pitchMult;     // 4.12, from the play options
    uint16_t finalPitch;    // 4.12
    int32_t bendAccum;      // cleared at each pitch-modulation step
    uint8_t reserved[8];
};
static_assert(sizeof(CHANPUB) == 144);

// ---- Global state
// ------------------------------------------------------------------------------------------

struct SNDBANKSLOT;
struct SNDMEMHDR;

// An effect bus (one per bus; this system has one).
struct SNDFXBUS {
    uint8_t flags;      // kSndFxBusMixer: fed by the mixer; kSndFxBusDisabled
    int8_t dspChannel;  // -1: none
    uint8_t state;      // 1 active
    uint8_t pad;
    float gain;
};
constexpr uint8_t kSndFxBusDisabled = 1;
constexpr uint8_t kSndFxBusMixer = 4;

struct SNDGS {
    SNDSYSOPTS opts;
    SNDSYSSET applied;  // the settings as last applied; the running system uses these
    bool optsTaken;     // getopts has written the defaults once
    int32_t capsResult;
    int8_t initialised;
    int8_t critDepth;
    int8_t client100Count;
    void (*clients100[6])();
    int8_t serviceClientCount;
    void (*serviceClients[10])();
    int16_t totalVoices;
    uint32_t ticks100;
    uint64_t timerCalls;  // 64 bits: calls × 100 must not wrap in a long run
    int16_t lastRate;
    int32_t (*streamRestore)();
    int32_t (*bankRestore)(int32_t slot);
    int32_t (*otherRestore[4])();
    CHANPUB* voices;
    float* sends;  // voice × bus
    SNDBANKSLOT* banks;
    SNDMEMHDR* heap;
    int16_t azimuths[6][6];  // row n-1: the azimuths of n output channels
    void (*preService)();
    void (*postService)();
    SNDFXBUS** fxBuses;
};
extern SNDGS sndgs;

int32_t SNDSYSI_init(void* block, int32_t size, int32_t unused = 0);
int32_t SNDSYS_restore();
void SNDSYS_entercritical();
void SNDSYS_leavecritical();
void SNDSYS_service();
void iSNDserveraddclient(void (*client)());
void iSNDserverremoveclient(void (*client)());
void SNDSYSI_timerservice(int32_t rate);
void SNDSYSI_100hzserver();
void SNDSYSI_variabletimerservice();
void SNDI_spkrconfig();

// ---- Heap
// --------------------------------------------------------------------------------------------------

struct SNDMEMREC {
    uint32_t offset;  // from the data base
    uint32_t length;
};

struct SNDMEMHDR {
    ptr32<uint8_t> base;       // data base
    ptr32<SNDMEMREC> records;  // slot 0; the table grows downward
    uint32_t size;
    uint32_t top;         // data may not reach past base + top
    uint32_t lowestFree;  // the least room seen between a block's end and the top
    int32_t count;        // -n: n records
};
static_assert(sizeof(SNDMEMHDR) == 24);

void SNDMEMI_init(void* block, uint32_t size);
void* SNDMEMI_allocz(uint32_t length);
void SNDMEMI_free(void* p);
int32_t SNDMEM_gethighwater();

// ---- Random numbers, sine, cosine
// ---------------------------------------------------------------------------

extern uint32_t SNDIrandseed[6];
extern const uint32_t SNDIrandseedorig[6];
void SNDI_randomseed(uint32_t seed);
uint32_t iSNDrandom();
int32_t randrange(int32_t range);
float SNDI_sin(float x);
float SNDI_cos(float x);
int32_t SNDI_ftoiround(float f);
int32_t SNDI_ftoifast(float f);

// ---- The facade
// --------------------------------------------------------------------------------------------

namespace Snd {

enum Device : int32_t { kDeviceMixer = 0, kDeviceDsp = 2 };
enum OutputMode : int32_t { kOutputMono = 0, kOutputStereo = 1, kOutputSurround = 8 };

int32_t SndErrToResult(int32_t code);

extern float gMasterVol;
extern int32_t gMaxFxBuses;
extern void* pheap;
extern int32_t heapsize;
extern OutputMode outputmode;
extern float gSpeakerPositions[6];
extern int32_t gFoldDownTarget;
extern uint8_t gTotalOutputChannels;
extern void (*gMutexLockFn)();
extern void (*gMutexUnlockFn)();
void DefaultMutexLockFn();
void DefaultMutexUnlockFn();

// Variable-timer clients (the stream faders link themselves at the head of the list).
struct VariableTimerClient {
    VariableTimerClient* next;
    VariableTimerClient* prev;
    void (*callback)(void* userData);
    void* userData;
};
extern VariableTimerClient* gVariableTimerList;
extern int32_t gVariableTimerTick;
extern float gVariableTimerPeriod;

// The interactive-music engine's static state (not used by this system beyond its start values).
struct SNDDORN {
    SNDDORN();
    uint32_t words[10];
};

void SNDPLATFORM_ModeSetUp(SNDSYSOPTS* opts, OutputMode mode);
void SNDQUIB6_abortmsg(const char* message);
void SNDQUIB6_systemtask(void* argument, int lateness);

namespace Util {
void RemoveVariableTimerClient(VariableTimerClient* client);
// Grows a heap buffer so that it holds `need` elements: doubles the count until it suffices (or sets
// it to `need` when 0), copies the old contents and frees the old buffer. False when the heap is full
// (the buffer is then unchanged).
bool GrowBuffer(void** buffer, int32_t* count, int32_t need, int32_t elementSize);
void MemCpy(void* dest, const void* src, uint32_t length);
}  // namespace Util

class System {
public:
    static int32_t Init(int32_t unused = 0);
    static int32_t SetVoices(Device device, int32_t count);
    static bool IsInited();
    static int32_t Restore();
    static bool IsLockedAroundCallsToSTREAM_Queuefile();
    static int32_t VectorToQuib6();
    static bool bLockcallstoqueuefile;
};

class Memory {
public:
    static int32_t SetHeap(Device device, void* address, int32_t size);
};

}  // namespace Snd

void SNDQUIB_exithandler();
