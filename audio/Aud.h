// The interactive audio driver: its memory stack, sessions (the 'ahdr', 'ains', 'abnk' and 'astm'
// chunks), the emitter pool, track performances, the sequencer and the voice pool. Everything runs on
// the main thread; sound-library calls go through the sound wrapper inside the library's lock.
#pragma once

#include <cstdint>

#include "audio/AudTypes.h"

// ---- Memory stack ----------------------------------------------------------------------------------------

constexpr uint32_t kAudMemStackBytes = 143360;

struct AudMemStack {
    uint8_t* top;
    uint8_t* end;
    int32_t maxRecords;  // 64
    struct Record {
        uint8_t* address;
        uint32_t size;
    } records[64];
    int32_t recordCount;
    int32_t alignment;  // 64
    uint8_t* base;
};
extern AudMemStack gAudMemStack;

// Takes the 143,360-byte block (alignment 64, memory class 0) once; later calls empty it.
bool AudMemStack_Init();
void* AudMemStack_AllocTop(uint32_t size);
void AudMemStack_Free(void* block);
// Gives the block back; the next AudMemStack_Init takes a new one.
void AudMemStack_Close();

// ---- Sessions --------------------------------------------------------------------------------------------

enum : uint32_t {
    kSesInitialised = 0x1,
    kSesGlobalTmpl = 0x4,
    kSesGlobalBank = 0x8,
    kSesLocalTmpl = 0x10,
    kSesLocalBank = 0x20,
    kSesPaused = 0x40,
};

extern TStreamData* gpSesGlobal;
extern TStreamData* gpSesLocal;
extern TStmFileHdr_S* gpStmFileHdr;
extern uint32_t gSesStates;
extern uint8_t gSesID, gSesSubID, gnMics;
extern TSNDBank* spManagedBankData[2];
extern TStreamData* spTempInstrHeader;

// The 32-bit id of a name: h = h × 33 + c over the lower-cased name with '\' read as '/'.
uint32_t Aud_HashName(const char* name);

bool Aud_InitOnce(uint8_t unused = 0);
// Shuts the driver down for good: voices reset, its pools returned and the memory stack freed, the
// stream-file header and sessions forgotten, then the sound library restored and the wrapper's heaps
// freed. Aud_InitOnce may start it again.
void Aud_ExitOnce();
bool Aud_InitSession(uint8_t id, uint8_t subId, uint8_t listeners, uint8_t unused);
void Aud_ExitSession(uint8_t subId);
void Aud_Pause(uint8_t pause, uint8_t keepStreams);

// Chunk clients (the stream loader hands them the chunk; they keep or free it).
void HLAudEmitterPool_onDownloadHdr(TStreamData* chunk);
void HLAudEmitterPool_onDownloadInstr(TStreamData* chunk);
void HLAudEmitterPool_onDownloadBank(TStreamData* chunk);
// Takes a loaded 'astm' chunk; copies what it keeps, so the caller frees the chunk right after.
void Ses_ProcessStreamFileHdr(TStreamData* chunk);

// The template of an id: the global level first, then the local one; null when missing or refused.
TEmitterTmpl_S* Ses_FindTemplate(uint32_t id);
// The stream entry of an item (an item past the end plays the last); its size in bytes goes to *size.
// Null for a playlist without streams.
const TStreamEntry_S* Ses_GetStreamFromPlayList(TInstr_S* playlist, uint16_t item, uint32_t* size);
// The playlist of a number, clamped to the last; null when no header is loaded.
TInstr_S* Ses_Playlist(uint32_t number);
void Ses_ResolveInstrumentRefs(TStreamData* level);

// ---- Emitters --------------------------------------------------------------------------------------------

extern TAudEmitter_S* gAudEmitters;  // 256
extern TEmitInst* gAudInstances;     // 256
struct TAudEmitPool {
    TAudEmitter_S* freeHead;
    TAudEmitter_S* freeTail;
    TAudEmitter_S* activeHead;
    TAudEmitter_S* activeTail;
    TAudEmitter_S* kindHead[32];
    uint32_t kindId[32];
    int32_t activeCount;
    uint32_t flags;  // 0x1 ready
};
extern TAudEmitPool gAudEmitPool;

void Aud_EmiInitOnce();
void Aud_EmiExitSession();
uint8_t Aud_EmiAdd(uint32_t id, int16_t kind, eAudPosType type, eAudPosMode mode, TAudTrkCallback callback);
void Aud_EmiDel(uint8_t emitter);
void Aud_EmiSet3DPos(uint8_t emitter, const float* pos, float* oldOut, uint8_t view);
void Aud_EmiSetTrackStatus(uint8_t emitter, uint8_t track, uint8_t on);
// Writes a play request word (mode << 24 | playlist << 16 | item) for a track and marks it changed.
void Aud_EmiSetTrackRequest(uint8_t emitter, uint8_t track, int32_t request);
void Aud_EmiSetTrackVariation(uint8_t emitter, uint8_t track, uint8_t variation);
void Aud_EmiSetTrackAttenuation(uint8_t emitter, uint8_t track, float attenuation);
void Emi_UpdInstance(uint8_t emitter, uint8_t ons, uint8_t offs, int32_t* requests, float* positions,
                     uint16_t changes);
void Emi_DelInstance(uint8_t emitter);
TAudEmitter_S* Aud_Emitter(uint8_t emitter);  // null for 255 or an inactive handle
// The attenuation of a distance (already scaled by the track's distance scale).
float Emi_DistanceAttenuation(float r);
// The approximate length of (a, b).
float Emi_ApproxLength(float a, float b);

// ---- Tracks and the sequencer ----------------------------------------------------------------------------

struct TPerfList {
    TPerf_S* head;  // list 0: newest; list 1: highest priority
    TPerf_S* tail;
    int32_t capacity;
    int32_t count;
};
extern TPerfList gPerfList[2];
extern TPerf_S* gPerfPool;  // the 32 performances
extern float gSubmixAttns[32];
extern uint32_t gSubMixMutes;

enum eTrkStopMode : int32_t { kTrkRelease = 0, kTrkStopNow = 1 };

void Trk_InitModule();
TPerf_S* Trk_AllocPerf(TEmitInst* instance, TTrack_S* track, float priority, uint8_t number);
void Trk_UpdatePerf(TEmitInst* instance, TPerf_S* perf, TTrack_S* track, uint8_t number, uint8_t on,
                    uint8_t off, float attenuation);
void Trk_FreePerf(TPerf_S* perf);
void Trk_FreeAll();
void Trk_StopAllVoices(TPerf_S* perf, eTrkStopMode mode);
void Trk_Cycle();
void Trk_VoiceEndCB(TPerf_S* perf, int32_t reason);
void AutoSelectVariation(TPerf_S* perf);
TEmitInst* Trk_Instance(TPerf_S* perf);
uint8_t Trk_EmitterOf(const TEmitInst* instance);

void Seq_InitModule();
void Seq_Check(TTrack_S* track, uint8_t flag);
void Seq_Step(TPerf_S* perf, uint8_t step, uint8_t noRepeat);
bool Seq_Tick(TPerf_S* perf);
void OnKeyOn(TPerf_S* perf, const TTrackCmd_S* cmd);
void CheckForStolenLoopers(TPerf_S* perf);
void VoiceEndCB(TVoice_S* voice, int32_t reason);
extern uint32_t gSeqFrame;

// ---- Voices ----------------------------------------------------------------------------------------------

struct TVocList {
    TVoice_S* head;
    TVoice_S* tail;
    int32_t capacity;
    int32_t count;
};
struct TVoCores {
    TVoice_S voices[kAudVoices];
    TVocList lists[3];
    TVocList freeList;
};
extern TVoCores gVoCores;

void ResetModule();
TVoice_S* Voc_Alloc(const TVocAlloc_S* request);
void Voc_Cycle();
void Voc_Render(TVoice_S* voice, const TVocMod_S* mod);
void Voc_PauseAll(uint8_t pause, uint8_t keepStreams);
void Voc_Pause(TVoice_S* voice, uint8_t pause);
// Gives a voice up: a pending start is cancelled, a playing sample released (or stopped at once).
void Voc_Stop(TVoice_S* voice, eTrkStopMode mode);

// ---- The streamer ----------------------------------------------------------------------------------------

enum eStmPlayMode : int32_t { kStmPending = 0, kStmCancel = 1, kStmStopAndPend = 2 };

void Stm_SetStream(TPerf_S* perf, uint16_t item, int32_t mode);
void Stm_Start(TPerf_S* perf);
bool Stm_Tick(TPerf_S* perf);
void PrimeStreamer(TPerf_S* perf);
void SNDStatusCallback(int32_t slot, int32_t reason, int32_t user);
// The wrapper slot a playlist plays in, by its number.
int32_t Stm_SlotForPlaylist(uint32_t number);

// ---- Per frame and reports -------------------------------------------------------------------------------

// The driver's per-frame steps: the stream slots' service (when the wrapper is enabled), then, when the
// game audio is ready, every active emitter's update in list order, the performances and the voices.
void Aud_DriverCycle(uint8_t gameAudioReady);

// What the driver reports as it plays: a key-on that got a voice, a slot that starts playing, a
// performance freed.
struct AudReport {
    enum Kind { kKeyOn, kStream, kEnd } kind;
    uint8_t emitter;
    uint8_t track;
    int32_t patch;
    int32_t volume;
    int32_t slot;
    int32_t playlist;
    int32_t item;
};
using AudReportHook = void (*)(const AudReport& report);
void Aud_SetReportHook(AudReportHook hook);
void Aud_Report(const AudReport& report);
