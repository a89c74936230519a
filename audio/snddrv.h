// The sound library's console output layer: starts the audio interface and the voice library, runs the
// service thread and the audio callback that wakes it, owns the console voices (indices 0 .. D-1, D the
// settings' console voice count) with a ramped mixer channel each, renders main-processor mixer voices
// (indices D .. total-1) through the mixer, and hands the mixer's output to the console through the
// auxiliary-A bus.
#pragma once

#include <cstdint>

#include "audio/sserver.h"
#include "platform/ax/AX.h"

struct SNDIPATCHHEADER;
struct SNDFILTERDEF;

// Mode-word bits of a console voice's mixer channel.
constexpr uint32_t kMixLevelsChanged = 0x40000000u;
constexpr uint32_t kMixLevelsRamping = 0x80000000u;
constexpr uint32_t kMixInputChanged = 0x10000000u;
constexpr uint32_t kMixInputRamping = 0x20000000u;
constexpr uint32_t kMixMuted = 0x100u;
constexpr uint32_t kMixReset = 0x50000000u;

// One per console voice.
struct SNDDRVSLOT {
    float gains[6];
    int32_t owner;  // voice index, -1 free
    int8_t state;
    uint8_t freeNext;
    uint8_t started;
    uint8_t released;
    AXVoice* ax;
};

struct SNDDRVMIXCHANNEL {
    AXVoice* ax;
    uint32_t mode;
    int32_t inputCur;
    int32_t inputTarget;  // 0..32766
    int16_t fader;
    uint16_t cur[AX_BUS_COUNT];
    uint16_t target[AX_BUS_COUNT];
};

struct SNDDRVRMTCHANNEL {
    uint32_t flags;
    uint16_t cur[8];
    uint16_t target[8];
};

struct SNDDRV {
    SNDDRVSLOT slots[AX_MAX_VOICES];
    float timerInc;
    float curTick;
    OSThread thread;
    OSThreadQueue wake;
    OSMutex mutex;
    uint8_t mixerLinked;
    uint8_t freeNextCount;
    uint16_t rmtFlags;  // bit 0: feed the remote speakers; bit 2: route console voices to them
    uint8_t halfFlag;
    uint8_t initialised;
    uint8_t threadRunning;
    int32_t speakers;
    int32_t frames;  // audio frames since the last timer service (written by the audio callback)
    void* outAlloc[4];
    int32_t* out[4];  // 96 samples each
};
extern SNDDRV snddrv;
extern SNDDRVMIXCHANNEL snddrvmix[AX_MAX_VOICES];
extern SNDDRVRMTCHANNEL snddrvrmt[AX_MAX_VOICES];
// Four gains per azimuth step (1/256 turn, 0 front, clockwise): front left, front right, rear left, rear
// right, 32767 = 1.0.
extern const uint16_t SNDDRV_dolbypl2balances[256][4];

int32_t SNDPLATFORM_outputcaps(SNDSYSOPTS* opts);
void SNDPLATFORM_outputset(SNDSYSOPTS* opts);
int32_t SNDPLATFORM_init();
void SNDPLATFORM_restore();
void iSNDserve();
int32_t SNDPLATFORM_playtimbre(const SNDIPATCHHEADER* header, const uint8_t* data, int32_t voice,
                               int32_t timeMult, int32_t lowpass, int32_t highpass);
int32_t SNDPLATFORM_setpitch(int32_t voice);
int32_t SNDPLATFORM_setfxlevel(int32_t voice, int32_t bus);
int32_t SNDPLATFORM_lowpass(int32_t voice, int32_t cutoff);
int32_t SNDPLATFORM_highpass(int32_t voice, int32_t cutoff);
int32_t SNDPLATFORM_timemult(int32_t voice, int32_t multiplier);
int32_t SNDPLATFORM_filteradd(int32_t voice, const SNDFILTERDEF* filter);
int32_t SNDPLATFORM_stop(int32_t voice);
void SNDPLATFORM_getvoicerange(uint32_t flags, int32_t* first, int32_t* end);
int32_t SNDPLATFORM_packetoverhead();
int32_t SNDPLATFORM_packetplaycreate();
int32_t SNDPLATFORM_packetplaydestroy();
struct SNDSAMPLEFORMAT;
// Starts a packet player's voice on mixer voices with packet-fed unpackers; -15 for a console voice,
// -9 when the mixer cannot hold a channel's unpacker.
int32_t SNDPLATFORM_packetplay(int32_t voice, void* player, const SNDSAMPLEFORMAT* format, int32_t timeMult,
                               int32_t lowpass, int32_t highpass);
int32_t SNDDRV_getmastervoice(int32_t mixerVoice);
int32_t SNDDRV_getsamplechan(int32_t mixerVoice);
void SNDDRV_mixvoicefree(int32_t mixerVoice);

int32_t SNDDRV_allocateaxvoice(int32_t voice);
void SNDDRV_callbackdropvoice(AXVoice* ax);
void SNDDRV_freeaxvoice(int32_t slot, int32_t how);
void SNDDRV_freenextframe();
void SNDDRV_audiocallback(void* data, void* context);
void SNDDRV_DSPMixerSetPan(int32_t slot, const float* gains, uint16_t azimuth, bool noSurround);
void SNDDRV_DSPMixerSetAuxBus(int32_t slot, int32_t level, int32_t kind);
void SNDDRV_DSPMixerSetVol(int32_t slot, int32_t input);
void SNDDRV_DSPMixerInitChannel(int32_t slot, AXVoice* ax, uint32_t mode, int32_t input, int32_t aux,
                                const float* gains, uint16_t azimuth, bool sendOnly);
void SNDDRV_DSPMixerUpdate();

void SNDI_mutexalloc();
void SNDI_mutexlock();
void SNDI_mutexunlock();
void SNDI_mutexfree();

namespace Snd {
namespace Hal {
void SetVol(int32_t voice);
void SetVolInternal(int32_t voice);
void SetPan(int32_t voice);
}  // namespace Hal
void SNDDRV_UpdateRmtSpeaker(int32_t half);
}  // namespace Snd
