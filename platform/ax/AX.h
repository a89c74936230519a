// The audio library: 96 hardware voices mixed in software into 3 ms frames of 96 samples at 32 kHz.
//
// Between AXInit and AXQuit a periodic alarm runs one frame every 182,250 time-base ticks (3 ms), as an
// interrupt handler (interrupt lock held): every playing voice in index order is decoded, resampled,
// scaled by its envelope and added into twelve buses by its mix levels; the auxiliary-A callback
// processes the aux-A buses, which are added back into the main buses times the return volume; the sum
// is saturated to 16 bits; the frame callback runs; the frame goes to the host's audio output
// (platform/host/AudioOut.h). In virtual time each frame is one clock event, so the threads it wakes run
// before the next one and a run's sound is the same every time.
//
// Every call takes the interrupt lock, so it never runs in the middle of a frame.
//
// Sample memory is addressed physically (OSCachedToPhysical): 16-bit PCM in samples, ADPCM in nibbles.
// A voice whose next read lies outside the memory arenas is stopped with a diagnostic.
#pragma once

#include <cstdint>

#include "platform/os/OS.h"

constexpr int AX_MAX_VOICES = 96;
constexpr int AX_FRAME_SAMPLES = 96;
constexpr int AX_SAMPLE_RATE = 32000;
constexpr OSTime AX_FRAME_TICKS = 182250;  // 3 ms of time-base ticks
constexpr int AX_RAMP_SAMPLES = 288;       // a level written with a delta ramps this long, then holds

// Output modes.
enum : uint32_t {
    AX_MODE_STEREO = 0,    // main and aux buses of left, right, surround; left and right are output
    AX_MODE_SURROUND = 2,  // four speakers: main L, R, S and aux C L are front left, front right, rear
                           // left and rear right; aux A L, R, S and aux C R are the aux-A bus's four
};

// Voice priorities: 1 (lowest) .. 31 (highest); 0 marks a free voice.
constexpr uint32_t AX_PRIORITY_FREE = 0;
constexpr uint32_t AX_PRIORITY_MIN = 1;
constexpr uint32_t AX_PRIORITY_MAX = 31;

enum : uint16_t { AX_VOICE_STOP = 0, AX_VOICE_RUN = 1 };
enum : uint16_t { AX_VOICE_TYPE_NORMAL = 0, AX_VOICE_TYPE_STREAM = 1 };
enum : uint32_t { AX_SRC_NONE = 0, AX_SRC_LINEAR = 1 };
enum : uint16_t { AX_FORMAT_ADPCM = 0, AX_FORMAT_PCM16 = 10 };

// The twelve buses a voice mixes into.
enum : int {
    AX_BUS_MAIN_L,
    AX_BUS_MAIN_R,
    AX_BUS_MAIN_S,
    AX_BUS_AUXA_L,
    AX_BUS_AUXA_R,
    AX_BUS_AUXA_S,
    AX_BUS_AUXB_L,
    AX_BUS_AUXB_R,
    AX_BUS_AUXB_S,
    AX_BUS_AUXC_L,
    AX_BUS_AUXC_R,
    AX_BUS_AUXC_S,
    AX_BUS_COUNT
};

// Mixer-control word: which bus levels and deltas are non-zero (a bus with neither is skipped), and the
// four-speaker flag.
constexpr uint32_t AXMixLevelBit(int bus) {
    return 1u << bus;
}
constexpr uint32_t AXMixDeltaBit(int bus) {
    return 1u << (12 + bus);
}
constexpr uint32_t AX_MIXCTRL_SURROUND = 0x80000000u;

// Bits of AXVoice::sync that tell the next frame what the owner wrote directly into the record.
enum : uint32_t { AX_SYNC_MIX = 1, AX_SYNC_RMTMIX = 2 };

// Levels ÷ 32768; a delta is added per sample for AX_RAMP_SAMPLES samples after the level is written.
struct AXVoiceMix {
    uint16_t level[AX_BUS_COUNT];
    int16_t delta[AX_BUS_COUNT];
};
// The controllers' remote speakers: a main and an auxiliary level for each of four controllers
// (level[2c] main, level[2c + 1] auxiliary; 0x8000 = 1.0). A voice whose remote output is on adds its
// samples times controller c's main level to c's remote buffer; the auxiliary level is kept (the host
// has no remote effects).
struct AXVoiceRmtMix {
    uint16_t level[8];
    int16_t delta[8];
};

struct AXVoiceAddr {
    uint16_t loopFlag;  // non-zero: at the end, continue from the loop address
    uint16_t format;    // AX_FORMAT_*
    uint32_t loopAddress;
    uint32_t endAddress;  // the last sample played (inclusive)
    uint32_t currentAddress;
};
// DSP ADPCM decoding: eight coefficient pairs, the PCM gain (format 10: sample × gain / 2048), the
// predictor/scale byte (coefficient pair in the high nibble, scale 2^low nibble) and the history.
struct AXVoiceAdpcm {
    int16_t coef[16];
    uint16_t gain;
    uint16_t predScale;
    int16_t yn1;
    int16_t yn2;
};
struct AXVoiceAdpcmLoop {
    uint16_t loopPredScale;
    int16_t loopYn1;
    int16_t loopYn2;
};
// The sample-rate converter: the ratio (input samples per output sample) in 16.16.
struct AXVoiceSrc {
    uint16_t ratioHi;
    uint16_t ratioLo;
    uint16_t currentAddressFrac;
    int16_t lastSamples[4];
};
// The voice envelope: a volume (32767 = 1.0) and a per-sample delta.
struct AXVoiceVe {
    uint16_t currentVolume;
    int16_t currentDelta;
};

struct AXVoice;
// Called when AX takes the voice away for a request of higher priority (interrupt lock held). The owner
// must not free or acquire voices from inside it.
using AXVoiceCallback = void (*)(AXVoice* voice);

struct AXVoice {
    // Set by AX.
    uint32_t index;
    uint32_t priority;  // AX_PRIORITY_FREE when not acquired
    AXVoiceCallback callback;
    uint32_t userContext;

    // Written by the owner straight into the record; set the matching sync bit afterwards.
    AXVoiceMix mix;
    AXVoiceRmtMix rmtMix;
    uint32_t mixerCtrl;
    uint32_t sync;

    // Set through the calls below.
    uint16_t state;
    uint16_t type;
    uint16_t rmtOn;
    uint32_t srcType;
    uint32_t ratio;  // 16.16
    AXVoiceAddr addr;
    AXVoiceAdpcm adpcm;
    AXVoiceAdpcmLoop adpcmLoop;
    AXVoiceVe ve;

    // Playback state (AX's own).
    uint32_t serial;              // acquisition order, for stealing the oldest
    uint32_t frac;                // converter position between s0 and s1, 16.16
    int32_t s0, s1;               // the two input samples the converter interpolates between
    uint8_t v0, v1;               // whether s0 and s1 are samples (not past the end)
    uint8_t primed;               // s0 and s1 hold the first samples
    uint8_t done;                 // the end address has been read and there is no loop
    int32_t level[AX_BUS_COUNT];  // current levels while ramping
    int32_t rampLeft;
    uint16_t rmtA0, rmtB0;  // the remote path's one-pole low-pass (0x8000 = 1.0); a0 0: off
    int32_t rmtY1;
};
struct AXVoiceRmtIIR {
    uint16_t a0;
    uint16_t b0;
};

using AXAuxCallback = void (*)(void* data, void* context);  // data: int32_t* buffers[4] of 96 samples
using AXCallback = void (*)();                              // after each frame's mix

void AXInit();
void AXQuit();
uint32_t AXGetMode();
void AXSetMode(uint32_t mode);
void AXSetCompressor(uint32_t on);  // kept; the host mixer has no compressor
// The aux-A callback gets buffers L, R, S (stereo) or L, R, LS, RS (four speakers), 96 i32 samples at
// 16-bit scale each, and processes them in place.
void AXRegisterAuxACallback(AXAuxCallback callback, void* context);
void AXGetAuxACallback(AXAuxCallback* callback, void** context);
void AXSetAuxAReturnVolume(uint16_t volume);  // 0xFFFF = 1.0
// Returns the callback it replaces.
AXCallback AXRegisterCallback(AXCallback callback);

// The free voice of lowest index; else the voice of lowest priority below `priority` (the oldest among
// equals), taken after its drop callback; else null. `priority` is clamped to 1..31. A new voice is
// stopped, with envelope 32767, all levels 0 and ratio 1.0.
AXVoice* AXAcquireVoice(uint32_t priority, AXVoiceCallback callback, uint32_t userContext);
void AXFreeVoice(AXVoice* voice);
void AXSetVoiceState(AXVoice* voice, uint16_t state);
void AXSetVoiceType(AXVoice* voice, uint16_t type);
void AXSetVoiceSrcType(AXVoice* voice, uint32_t type);
void AXSetVoiceSrc(AXVoice* voice, const AXVoiceSrc* src);
void AXSetVoiceSrcRatio(AXVoice* voice, float ratio);
void AXSetVoiceAdpcm(AXVoice* voice, const AXVoiceAdpcm* adpcm);
void AXSetVoiceAdpcmLoop(AXVoice* voice, const AXVoiceAdpcmLoop* loop);
void AXSetVoiceAddr(AXVoice* voice, const AXVoiceAddr* addr);
void AXSetVoiceVe(AXVoice* voice, const AXVoiceVe* ve);
void AXSetVoiceRmtOn(AXVoice* voice, uint16_t on);
void AXSetVoiceRmtMix(AXVoice* voice, const AXVoiceRmtMix* mix);
// A one-pole low-pass y = a0 × x + b0 × y[n-1] at 32 kHz with its -3 dB point near freq Hz.
void AXGetLpfCoefs(uint16_t freq, uint16_t* a0, uint16_t* b0);
void AXSetVoiceRmtIIR(AXVoice* voice, const AXVoiceRmtIIR* iir);
// Each frame adds 18 samples per controller (6,000 Hz: every 96/18th sample of the frame's remote mix)
// to a ring of 2,048 samples per controller. GetSamples copies up to `samples` of those not yet taken,
// oldest first; AdvancePtr takes `samples` from every controller's ring.
constexpr int AX_RMT_FRAME_SAMPLES = 18;
constexpr int AX_RMT_RING = 2048;
int32_t AXRmtGetSamples(int32_t chan, int16_t* buffer, int32_t samples);
int32_t AXRmtAdvancePtr(int32_t samples);
