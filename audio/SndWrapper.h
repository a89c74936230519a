// The sound wrapper: the game's only layer over the sound library. It starts the library, owns the
// three stream slots (0 music and ambience, 1 commentary, 2 talky and one-shot lines), the 48
// sample-voice records the driver's voices play through, the two wrapper banks ('sbnk') and the two
// managed banks, and the stream tap that plays the sound of full-screen movies. Every library call is
// made inside the library's lock.
#pragma once

#include <cstdint>

// Takes the stream-buffer heap (262,144 bytes), the sound heap (81,920 bytes) and the console-voice heap
// (1,280 bytes) and starts the library with 40 console voices. False when a heap cannot be had.
bool SND_WRAPPER_InitOnce();
// Restores the sound library and frees the three heaps (the wrapper is disabled).
void SND_WRAPPER_ExitOnce();

// The movie-audio tap. The tap handle is the 32-bit address of the movie's chunk-stream tap; the sound
// chunks routed to it play through a stream channel of 2 requests and 50 packet slots at volume
// 127 × 0.35 × 0.7.
bool SND_WRAPPER_InitStreamTap(int32_t tapHandle, int32_t requestId);
bool SND_WRAPPER_PlayStreamTap(int32_t tapHandle);
// Fades the tap's sound out over `time` ms, or stops it at once when `time` is 0 or less.
void SND_WRAPPER_StopStreamTap(int32_t tapHandle, int32_t time);
void SND_WRAPPER_CloseStreamTap(int32_t tapHandle);

// The library stream of the open tap, or -1.
int32_t SND_WRAPPER_StreamTapIndex();

// ---- Stream slots --------------------------------------------------------------------------------------

enum eAudStrmCallbackReason : int32_t { kStrmPrimed = 1, kStrmStopped = 2, kStrmFinished = 3 };
using TAudStrmCallback = void (*)(int32_t slot, int32_t reason, int32_t user);

enum : int32_t {
    kSlotFree = 0,
    kSlotPrimingHold = 1,
    kSlotPrimingPlay = 2,
    kSlotPrimed = 3,
    kSlotPlaying = 4,
    kSlotFading = 5,
    kSlotFinished = 6,
};

struct sStreamData {
    int32_t stream;   // library stream, -1 none (made on first use, kept)
    int32_t request;  // queued request, -1 none
    uint8_t loop;
    uint32_t fileOffset;
    int32_t state;
    uint8_t paused;
    TAudStrmCallback callback;
    int32_t user;
    char path[64];
    float volume;
};
extern sStreamData gStreamSlots[3];
constexpr uint32_t kSlotBufferBytes[3] = {131072, 65536, 65536};

// Sets up the per-session state: in the front end slot 0 takes the front-end buffer; registers 'sbnk'.
void SND_WRAPPER_InitModule(uint8_t frontEnd);
void SND_WRAPPER_ExitModule();
bool SND_WRAPPER_IsEnabled();
bool PrimeOrPlayStream(const char* file, uint32_t offset, int32_t slot, uint8_t loop, uint8_t primeOnly,
                       uint16_t volume, float pitch, TAudStrmCallback callback, int32_t user);
bool SND_WRAPPER_PlayPrimedStream(int32_t slot, uint8_t loop, uint16_t volume, float pitch);
void SND_WRAPPER_StopStream(int32_t slot, int32_t fadeMs);
// Slot -1: all three slots and the tap; 254: the tap.
void SND_WRAPPER_PauseStream(int32_t slot, uint8_t pause);
// A playing slot's time and pitch multiplier (1.0 normal speed); any other slot is left alone.
void SND_WRAPPER_SetStreamTimeMult(int32_t slot, float multiplier);
bool SND_WRAPPER_StreamChanInUse(int32_t slot);
// Sets a slot's volume (0 to 1 before the master factor) unless it is free, fading or unchanged.
void SND_WRAPPER_SetStreamVolume(int32_t slot, float volume);
void ServiceStreams();
void HACK_QUIBCORE_makesanesndreadblocksize(int32_t stream);

// ---- Sample voices ------------------------------------------------------------------------------------

enum : uint8_t { kSpuIdle = 0, kSpuPlaying = 1, kSpuReleased = 2, kSpuEnded = 3 };

struct sSpuChannels {
    int32_t handle;  // library voice, -1 none
    int8_t bank;     // managed-bank slot, -1 none
    uint16_t patch;
    uint16_t pitch;   // 4096
    uint16_t volume;  // 0xFFFF: none sent yet
    uint16_t azimuth;
    uint16_t flags;
    uint8_t state;
};
extern sSpuChannels gSpuChannels[48];

void SND_WRAPPER_ResetSpuChannel(int32_t record);
void SND_WRAPPER_Spu_SwitchChan(uint16_t record, uint8_t on);
int32_t playSample(int32_t bankSlot, int32_t patch, uint16_t volume, uint16_t azimuth, uint16_t pitch,
                   uint8_t flag);

// ---- Banks --------------------------------------------------------------------------------------------

struct TSNDBank;
struct TStreamData;
extern TSNDBank sBankData[2];
// Adds the bank of a chunk to the library for a bank record; false (the chunk freed) on failure.
bool loadBank(TStreamData* data, TSNDBank* bank);
// Takes the first free managed-bank slot for an 'ains' header and adds its 'abnk' bank. On failure both
// chunks are freed.
bool SND_WRAPPER_InitManagedBank(TStreamData* bankData, TStreamData* instrumentHeader);
// Removes a bank from the library and frees its chunk.
void freeBank(TSNDBank* bank);
// Frees the managed bank of a level (0x4 set: global).
void SND_WRAPPER_FreeManagedBanks(bool global);

extern float gfMasterVolume;
extern const char* sStreamFilePath;
