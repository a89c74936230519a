// The audio library's software mixer.
#include "platform/ax/AX.h"

#include <cmath>
#include <cstring>

#include "platform/ax/AI.h"
#include "platform/ax/AXHost.h"
#include "platform/base/Diag.h"
#include "platform/host/AudioOut.h"

namespace {

// Declared ahead because the constructor of AxState already needs it.
void ResetVoice(AXVoice& v);

// The mixer's whole shared state. The periodic alarm mixes from it while the game changes it
// through the API, so the public AX functions that touch it, apart from AXHostVoice, hold the
// interrupt lock. The constructor leaves the voices in their reset state even before AXInit runs.
struct AxState {
    AxState() {
        for (int i = 0; i < AX_MAX_VOICES; ++i) {
            voices[i].index = static_cast<uint32_t>(i);
            ResetVoice(voices[i]);
        }
    }
    AXVoice voices[AX_MAX_VOICES]{};
    bool inited = false;
    uint32_t mode = AX_MODE_STEREO;
    uint32_t compressor = 0;
    AXAuxCallback auxA = nullptr;
    void* auxAContext = nullptr;
    uint16_t auxAReturn = 0xFFFF;
    AXCallback frameCallback = nullptr;
    // Stamped on a voice when it is acquired, so that AXAcquireVoice can tell which of two voices
    // is older.
    uint32_t serial = 0;
    OSAlarm alarm{};
    uint64_t frames = 0;
    unsigned readDiagnostics = 0;
    int16_t rmtRing[4][AX_RMT_RING]{};
    uint32_t rmtWrite = 0;  // samples written to each ring (the same for all four)
    // Running totals like rmtWrite, reduced to a ring position only on access; the difference from
    // rmtWrite is the number of unread samples.
    uint32_t rmtRead[4]{};
};

AxState gAx;
bool gAiInit = false;

// The interrupt lock for the duration of a scope.
struct IrqScope {
    // The previous level is restored, not simply enabled, so scopes can nest, as when
    // AXSetVoiceSrc calls AXSetVoiceSrcRatio.
    BOOL level = OSDisableInterrupts();
    ~IrqScope() { OSRestoreInterrupts(level); }
};

int32_t Clamp16(int64_t v) {
    return static_cast<int32_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// Everything but the index is zeroed, including the priority, which is how AXFreeVoice hands a
// voice back. The defaults set afterwards are a volume just under full scale and a ratio of 1.0 in
// 16.16 fixed point.
void ResetVoice(AXVoice& v) {
    const uint32_t index = v.index;
    std::memset(&v, 0, sizeof v);
    v.index = index;
    v.ve.currentVolume = 32767;
    v.ratio = 0x10000;
    v.state = AX_VOICE_STOP;
}

// Reports a read outside the arenas and stops the voice (at most a few lines a run).
void BadRead(AXVoice& v, uint32_t paddr) {
    if (gAx.readDiagnostics < 8) {
        ++gAx.readDiagnostics;
        Diag_Printf("AX: voice %u reads sample memory at 0x%08x, outside the arenas; the voice stops",
                    v.index, paddr);
    }
    v.state = AX_VOICE_STOP;
    v.done = 1;
}

// The byte at a physical address, when it lies in an arena.
bool ReadByte(uint32_t paddr, uint8_t* out) {
    const uint8_t* p = static_cast<const uint8_t*>(OSPhysicalToCached(paddr));
    // The arena test must come before the byte is read, since sample addresses come from the
    // caller.
    if (OSHostArenaOf(p) == 0) return false;
    *out = *p;
    return true;
}

// Moves the voice to its loop address, or marks it done.
void AtEnd(AXVoice& v) {
    // Done only stops further fetching. The samples already held in s0 and s1 still play before
    // RenderVoice stops the voice.
    if (!v.addr.loopFlag) {
        v.done = 1;
        return;
    }
    uint32_t a = v.addr.loopAddress;
    if (v.addr.format == AX_FORMAT_ADPCM) {
        // The loop takes the history of the loop context and the header of the frame it lands in.
        uint8_t header;
        // ADPCM addresses count nibbles, with 16 to a frame and the first two holding the header.
        // A loop address of 0x25 lies in the frame at nibble 0x20, whose header is byte 0x10.
        if (!ReadByte((a & ~15u) >> 1, &header)) {
            BadRead(v, (a & ~15u) >> 1);
            return;
        }
        v.adpcm.predScale = header;
        v.adpcm.yn1 = v.adpcmLoop.loopYn1;
        v.adpcm.yn2 = v.adpcmLoop.loopYn2;
        // An address on the header moves to the first data nibble, 0x20 becoming 0x22. Fetch would
        // otherwise read the header again.
        if ((a & 15u) < 2) a = (a & ~15u) + 2;
    }
    v.addr.currentAddress = a;
}

// The next input sample of the voice; false when the voice has none left (or was stopped).
bool Fetch(AXVoice& v, int32_t* out) {
    if (v.done || v.state != AX_VOICE_RUN) return false;
    uint32_t a = v.addr.currentAddress;
    if (v.addr.format == AX_FORMAT_PCM16) {
        uint8_t hi, lo;
        // PCM16 addresses count samples, so the byte address is twice as large. The high byte
        // comes first in memory, and a gain of 2048 leaves the sample unchanged.
        const uint32_t p = a * 2;
        if (!ReadByte(p, &hi) || !ReadByte(p + 1, &lo)) {
            BadRead(v, p);
            return false;
        }
        const int16_t s = static_cast<int16_t>((hi << 8) | lo);
        *out = Clamp16(int64_t{s} * v.adpcm.gain / 2048);
    } else if (v.addr.format == AX_FORMAT_ADPCM) {
        if ((a & 15u) < 2) {
            // A frame header: its byte sets the coefficient pair and scale of the frame's 14 nibbles.
            uint8_t header;
            if (!ReadByte(a >> 1, &header)) {
                BadRead(v, a >> 1);
                return false;
            }
            v.adpcm.predScale = header;
            a = (a & ~15u) + 2;
        }
        uint8_t byte;
        if (!ReadByte(a >> 1, &byte)) {
            BadRead(v, a >> 1);
            return false;
        }
        // An even address takes the high nibble and an odd one the low. Values 8-15 stand for -8
        // to -1.
        int32_t n = (a & 1u) ? (byte & 15) : (byte >> 4);
        if (n >= 8) n -= 16;
        // Header 0x23 selects coefficient pair 2 and a scale of 8.
        const int pair = (v.adpcm.predScale >> 4) & 7;
        const int64_t scale = int64_t{1} << (v.adpcm.predScale & 15);
        // The coefficients have 11 fraction bits, so the nibble is raised by 2048 to match and
        // 1024 rounds the final shift. With a scale of 8, a nibble of -1 and an empty history, the
        // sum is -15360 and the sample is -8.
        const int64_t acc = n * scale * 2048 + int64_t{v.adpcm.coef[2 * pair]} * v.adpcm.yn1 +
                            int64_t{v.adpcm.coef[2 * pair + 1]} * v.adpcm.yn2 + 1024;
        const int32_t s = Clamp16(acc >> 11);
        // The older history value must be replaced first, or both would end up holding the new
        // sample.
        v.adpcm.yn2 = v.adpcm.yn1;
        v.adpcm.yn1 = static_cast<int16_t>(s);
        *out = s;
    } else {
        if (gAx.readDiagnostics < 8) {
            ++gAx.readDiagnostics;
            Diag_Printf("AX: voice %u has sample format %u, which the mixer does not play; the voice stops",
                        v.index, v.addr.format);
        }
        v.state = AX_VOICE_STOP;
        return false;
    }
    // End addresses are inclusive: the sample at the end address plays, then the voice loops or ends.
    if (a == v.addr.endAddress)
        AtEnd(v);
    else
        v.addr.currentAddress = a + 1;
    return true;
}

// Renders up to 96 samples of one voice (after its envelope); returns how many it produced.
int RenderVoice(AXVoice& v, int32_t* out) {
    // s0 is the sample being played and s1 the one after it, which interpolation needs. They are
    // loaded once after AXSetVoiceAddr clears `primed`, and then carry over from frame to frame.
    if (!v.primed) {
        v.v0 = Fetch(v, &v.s0);
        v.v1 = v.v0 && Fetch(v, &v.s1);
        // With no following sample, the last one interpolates towards silence.
        if (!v.v1) v.s1 = 0;
        v.primed = 1;
    }
    int n = 0;
    const uint32_t ratio = v.ratio;
    for (; n < AX_FRAME_SAMPLES; ++n) {
        // Reached when the samples have run out or a failed read has stopped the voice. Samples
        // already rendered in this frame are kept.
        if (!v.v0 || v.state != AX_VOICE_RUN) {
            v.state = AX_VOICE_STOP;
            break;
        }
        int32_t s = v.s0;
        // Halfway between 100 and 200, with a fraction of 0x8000, this gives 150. Other source
        // types hold s0 until the position passes it.
        if (v.srcType == AX_SRC_LINEAR) s += static_cast<int32_t>((int64_t{v.s1 - v.s0} * v.frac) >> 16);
        out[n] = static_cast<int32_t>((int64_t{s} * v.ve.currentVolume) >> 15);
        // The envelope steps once per output sample, after the sample has used the current volume,
        // and stays within 0-0xFFFF.
        int32_t vol = v.ve.currentVolume + v.ve.currentDelta;
        v.ve.currentVolume = static_cast<uint16_t>(vol < 0 ? 0 : vol > 0xFFFF ? 0xFFFF : vol);
        v.frac += ratio;
        // One output step may consume several input samples or none. At a ratio of 1.5 the
        // fraction goes from 0 to 0.5 after one input sample, and back to 0 after two more.
        while (v.frac >= 0x10000u) {
            v.frac -= 0x10000u;
            v.s0 = v.s1;
            v.v0 = v.v1;
            // Once a fetch has failed, no other is tried, so the voice does not read beyond its
            // end.
            if (v.v1) {
                v.v1 = Fetch(v, &v.s1);
                if (!v.v1) v.s1 = 0;
            }
            if (!v.v0) break;
        }
    }
    return n;
}

// The voice's remote output: through its low-pass, times each controller's main level.
void MixRemote(AXVoice& v, const int32_t* buf, int n, int32_t (*rmt)[AX_FRAME_SAMPLES]) {
    // The filter's last output is kept in the voice between frames, so the signal does not jump at
    // a frame boundary.
    int32_t y = v.rmtY1;
    int32_t filtered[AX_FRAME_SAMPLES];
    for (int i = 0; i < n; ++i) {
        // A one-pole filter with 15-bit fractions: a0 parts of the input plus b0 parts of the last
        // output. An a0 of zero bypasses it and passes the samples unchanged.
        if (v.rmtA0) y = static_cast<int32_t>((int64_t{buf[i]} * v.rmtA0 + int64_t{y} * v.rmtB0) >> 15);
        filtered[i] = v.rmtA0 ? y : buf[i];
    }
    v.rmtY1 = y;
    for (int c = 0; c < 4; ++c) {
        const int64_t level = v.rmtMix.level[2 * c];
        if (!level) continue;
        for (int i = 0; i < n; ++i) rmt[c][i] += static_cast<int32_t>((filtered[i] * level) >> 15);
    }
}

void MixVoice(AXVoice& v, int32_t (*bus)[AX_FRAME_SAMPLES], int32_t (*rmt)[AX_FRAME_SAMPLES]) {
    int32_t buf[AX_FRAME_SAMPLES];
    // A new mix takes effect at a frame start, loading the starting levels and restarting the
    // ramp. Without the flag, the levels continue from where the last frame left them.
    if (v.sync & AX_SYNC_MIX) {
        for (int b = 0; b < AX_BUS_COUNT; ++b) v.level[b] = v.mix.level[b];
        v.rampLeft = AX_RAMP_SAMPLES;
    }
    v.sync = 0;
    const int n = RenderVoice(v, buf);
    if (v.rmtOn) MixRemote(v, buf, n, rmt);
    for (int b = 0; b < AX_BUS_COUNT; ++b) {
        // A bus with neither of its bits set gets nothing, and its level does not ramp either.
        if (!(v.mixerCtrl & (AXMixLevelBit(b) | AXMixDeltaBit(b)))) continue;
        int32_t level = v.level[b];
        // Each bus counts down its own copy, because they all ramp over the same samples. The
        // voice's counter is lowered once, after the last bus.
        int32_t left = v.rampLeft;
        const int32_t delta = v.mix.delta[b];
        for (int i = 0; i < n; ++i) {
            bus[b][i] += static_cast<int32_t>((int64_t{buf[i]} * level) >> 15);
            if (left > 0) {
                level += delta;
                level = level < 0 ? 0 : level > 0xFFFF ? 0xFFFF : level;
                --left;
            }
        }
        // Samples after the voice ended still move the ramp on.
        for (int i = n; i < AX_FRAME_SAMPLES && left > 0; ++i, --left) {
            level += delta;
            level = level < 0 ? 0 : level > 0xFFFF ? 0xFFFF : level;
        }
        v.level[b] = level;
    }
    v.rampLeft = v.rampLeft > AX_FRAME_SAMPLES ? v.rampLeft - AX_FRAME_SAMPLES : 0;
}

// The caller must keep other frames out, since the mix buffers are static and shared by successive
// calls.
void RunFrameLocked() {
    static int32_t bus[AX_BUS_COUNT][AX_FRAME_SAMPLES];
    static int32_t rmt[4][AX_FRAME_SAMPLES];
    std::memset(bus, 0, sizeof bus);
    std::memset(rmt, 0, sizeof rmt);
    for (AXVoice& v : gAx.voices)
        if (v.priority != AX_PRIORITY_FREE && v.state == AX_VOICE_RUN) MixVoice(v, bus, rmt);
    for (int k = 0; k < AX_RMT_FRAME_SAMPLES; ++k) {
        // Takes every so many mixed samples without averaging, which brings the frame down to the
        // remote ring's lower rate.
        const int at = k * AX_FRAME_SAMPLES / AX_RMT_FRAME_SAMPLES;
        for (int c = 0; c < 4; ++c)
            gAx.rmtRing[c][(gAx.rmtWrite + k) % AX_RMT_RING] = static_cast<int16_t>(Clamp16(rmt[c][at]));
    }
    gAx.rmtWrite += AX_RMT_FRAME_SAMPLES;
    // A reader that falls a whole ring behind loses the oldest samples.
    for (uint32_t& r : gAx.rmtRead)
        if (gAx.rmtWrite - r > AX_RMT_RING) r = gAx.rmtWrite - AX_RMT_RING;

    // Four-speaker output reuses the auxiliary C buses: the left one as the fourth main channel,
    // the right one as the fourth effect channel. In stereo the effect callback gets a null fourth
    // pointer.
    const bool four = gAx.mode == AX_MODE_SURROUND;
    int32_t* aux[4] = {bus[AX_BUS_AUXA_L], bus[AX_BUS_AUXA_R], bus[AX_BUS_AUXA_S],
                       four ? bus[AX_BUS_AUXC_R] : nullptr};
    int32_t* out[4] = {bus[AX_BUS_MAIN_L], bus[AX_BUS_MAIN_R], bus[AX_BUS_MAIN_S], bus[AX_BUS_AUXC_L]};
    const int channels = four ? 4 : 2;
    if (gAx.auxA) {
        // The callback works on the effect buses in place, and the result is then added to the
        // main channels. With no callback registered, the effect buses are not heard at all.
        gAx.auxA(aux, gAx.auxAContext);
        // A return volume of 0xFFFF adds the effect at full level.
        const int64_t ret = gAx.auxAReturn;
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < AX_FRAME_SAMPLES; ++i)
                out[c][i] += static_cast<int32_t>(aux[c][i] * ret / 0xFFFF);
    }
    // Limiting waits until voices and effects are summed, so loud parts that cancel each other are
    // not clipped on their own.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < AX_FRAME_SAMPLES; ++i) out[c][i] = Clamp16(out[c][i]);
    ++gAx.frames;
    // Runs after the mix is finished, so voice changes made by the callback are first heard in the
    // next frame.
    if (gAx.frameCallback) gAx.frameCallback();
    if (four) {
        AudioOut_WriteSurround(out[0], out[1], out[2], out[3], AX_FRAME_SAMPLES);
    } else {
        int16_t lr[2 * AX_FRAME_SAMPLES];
        for (int i = 0; i < AX_FRAME_SAMPLES; ++i) {
            lr[2 * i] = static_cast<int16_t>(out[0][i]);
            lr[2 * i + 1] = static_cast<int16_t>(out[1][i]);
        }
        AudioOut_WriteStereo(lr, AX_FRAME_SAMPLES);
    }
}

void FrameAlarm(OSAlarm*, OSContext*) {
    RunFrameLocked();
}

// Accepts only pointers to the start of an element of the voice array. Null, foreign pointers and
// pointers into the middle of a voice fail, and the setters then do nothing.
bool Valid(const AXVoice* v) {
    return v && v >= gAx.voices && v < gAx.voices + AX_MAX_VOICES &&
           reinterpret_cast<const uint8_t*>(v) ==
               reinterpret_cast<const uint8_t*>(&gAx.voices[v - gAx.voices]);
}

}  // namespace

void AIInit() {
    gAiInit = true;
}

void AIReset() {
    gAiInit = false;
}

bool AIHostIsInit() {
    return gAiInit;
}

void AXInit() {
    IrqScope irq;
    // A repeated call must not reset playing voices or set up the alarm again. The first frame is
    // due one period from now.
    if (gAx.inited) return;
    for (int i = 0; i < AX_MAX_VOICES; ++i) {
        gAx.voices[i].index = static_cast<uint32_t>(i);
        ResetVoice(gAx.voices[i]);
    }
    gAx.inited = true;
    OSCreateAlarm(&gAx.alarm);
    OSSetPeriodicAlarm(&gAx.alarm, OSGetTime() + AX_FRAME_TICKS, AX_FRAME_TICKS, &FrameAlarm);
}

void AXQuit() {
    IrqScope irq;
    if (!gAx.inited) return;
    OSCancelAlarm(&gAx.alarm);
    // Voices are reset without calling their callbacks, so owners must drop their pointers
    // themselves. The output mode and effect return volume survive for the next AXInit.
    for (AXVoice& v : gAx.voices) ResetVoice(v);
    gAx.inited = false;
    gAx.auxA = nullptr;
    gAx.auxAContext = nullptr;
    gAx.frameCallback = nullptr;
}

uint32_t AXGetMode() {
    IrqScope irq;
    return gAx.mode;
}

void AXSetMode(uint32_t mode) {
    IrqScope irq;
    if (mode != AX_MODE_STEREO && mode != AX_MODE_SURROUND) {
        Diag_Printf("AX: output mode %u is not one of stereo (0) or four speakers (2); stereo is used", mode);
        mode = AX_MODE_STEREO;
    }
    gAx.mode = mode;
}

void AXSetCompressor(uint32_t on) {
    IrqScope irq;
    gAx.compressor = on;
}

void AXRegisterAuxACallback(AXAuxCallback callback, void* context) {
    IrqScope irq;
    // Callback and context change under one lock, so a frame cannot pair the new function with the
    // old context.
    gAx.auxA = callback;
    gAx.auxAContext = context;
}

void AXGetAuxACallback(AXAuxCallback* callback, void** context) {
    IrqScope irq;
    if (callback) *callback = gAx.auxA;
    if (context) *context = gAx.auxAContext;
}

void AXSetAuxAReturnVolume(uint16_t volume) {
    IrqScope irq;
    gAx.auxAReturn = volume;
}

AXCallback AXRegisterCallback(AXCallback callback) {
    IrqScope irq;
    AXCallback old = gAx.frameCallback;
    gAx.frameCallback = callback;
    // The caller gets the previous callback back and can restore or chain it.
    return old;
}

AXVoice* AXAcquireVoice(uint32_t priority, AXVoiceCallback callback, uint32_t userContext) {
    IrqScope irq;
    if (priority < AX_PRIORITY_MIN) priority = AX_PRIORITY_MIN;
    if (priority > AX_PRIORITY_MAX) priority = AX_PRIORITY_MAX;
    AXVoice* pick = nullptr;
    // A free voice is taken first. Otherwise the lowest-priority voice strictly below the request
    // is taken over: a request at 5 takes a voice at 3 before one at 4, and gets null if all are
    // at 5 or more.
    for (AXVoice& v : gAx.voices) {
        if (v.priority == AX_PRIORITY_FREE) {
            pick = &v;
            break;
        }
    }
    if (!pick) {
        for (AXVoice& v : gAx.voices) {
            if (v.priority >= priority) continue;
            // On equal priority the older voice goes. The unsigned difference survives
            // wrap-around: serial 3 against 5 gives 0xFFFFFFFE, above the half-way mark, so 3 is
            // older.
            if (!pick || v.priority < pick->priority ||
                (v.priority == pick->priority && v.serial - pick->serial > 0x80000000u))
                pick = &v;
        }
        if (!pick) return nullptr;
        // The old owner is told before the reset, while the voice still holds its data. It must
        // not use the voice afterwards, and the callback runs with interrupts disabled.
        if (pick->callback) pick->callback(pick);
    }
    ResetVoice(*pick);
    pick->priority = priority;
    pick->callback = callback;
    pick->userContext = userContext;
    pick->serial = gAx.serial++;
    return pick;
}

void AXFreeVoice(AXVoice* voice) {
    IrqScope irq;
    if (!Valid(voice)) return;
    ResetVoice(*voice);
}

void AXSetVoiceState(AXVoice* voice, uint16_t state) {
    IrqScope irq;
    // Running does not rewind. A voice that played to its end stops again at once unless
    // AXSetVoiceAddr has given it an address first.
    if (Valid(voice)) voice->state = state == AX_VOICE_RUN ? AX_VOICE_RUN : AX_VOICE_STOP;
}

void AXSetVoiceType(AXVoice* voice, uint16_t type) {
    IrqScope irq;
    if (Valid(voice)) voice->type = type;
}

void AXSetVoiceSrcType(AXVoice* voice, uint32_t type) {
    IrqScope irq;
    if (Valid(voice)) voice->srcType = type;
}

void AXSetVoiceSrc(AXVoice* voice, const AXVoiceSrc* src) {
    IrqScope irq;
    if (!Valid(voice) || !src) return;
    // The two halves form a 16.16 number: 1 and 0x8000 make 1.5. Call this after AXSetVoiceAddr,
    // which clears the fraction set below.
    AXSetVoiceSrcRatio(voice, static_cast<float>((uint32_t{src->ratioHi} << 16) | src->ratioLo) / 65536.0f);
    voice->frac = src->currentAddressFrac;
}

void AXSetVoiceSrcRatio(AXVoice* voice, float ratio) {
    IrqScope irq;
    if (!Valid(voice)) return;
    // Ratios are kept below 16 so that one output sample never reads more than 16 input samples.
    if (!(ratio >= 0.0f)) ratio = 0.0f;
    // A NaN fails the test above and has already become 0, so the conversion below gets a value in
    // range.
    if (ratio > 16.0f) ratio = 16.0f;
    voice->ratio = static_cast<uint32_t>(ratio * 65536.0f);
}

void AXSetVoiceAdpcm(AXVoice* voice, const AXVoiceAdpcm* adpcm) {
    IrqScope irq;
    // This also replaces the decoder's history and frame header, so doing it in mid-play changes
    // how the following samples decode.
    if (Valid(voice) && adpcm) voice->adpcm = *adpcm;
}

void AXSetVoiceAdpcmLoop(AXVoice* voice, const AXVoiceAdpcmLoop* loop) {
    IrqScope irq;
    if (Valid(voice) && loop) voice->adpcmLoop = *loop;
}

void AXSetVoiceAddr(AXVoice* voice, const AXVoiceAddr* addr) {
    IrqScope irq;
    if (!Valid(voice) || !addr) return;
    voice->addr = *addr;
    // Makes RenderVoice load two fresh samples from the new address. The run state is left alone,
    // so the caller still has to start a stopped voice.
    voice->primed = 0;
    voice->done = 0;
    voice->frac = 0;
}

void AXSetVoiceVe(AXVoice* voice, const AXVoiceVe* ve) {
    IrqScope irq;
    if (Valid(voice) && ve) voice->ve = *ve;
}

void AXSetVoiceRmtOn(AXVoice* voice, uint16_t on) {
    IrqScope irq;
    if (Valid(voice)) voice->rmtOn = on;
}

void AXHostRunFrame() {
    IrqScope irq;
    RunFrameLocked();
}

uint64_t AXHostFrameCount() {
    IrqScope irq;
    return gAx.frames;
}

AXVoice* AXHostVoice(int index) {
    if (index < 0 || index >= AX_MAX_VOICES) return nullptr;
    gAx.voices[index].index = static_cast<uint32_t>(index);
    return &gAx.voices[index];
}

void AXSetVoiceRmtMix(AXVoice* voice, const AXVoiceRmtMix* mix) {
    IrqScope irq;
    if (Valid(voice) && mix) voice->rmtMix = *mix;
}

void AXGetLpfCoefs(uint16_t freq, uint16_t* a0, uint16_t* b0) {
    // The feedback share for a cutoff at 32 kHz, and a0 is the rest of 32768, so a steady signal
    // keeps its level. A cutoff of 1000 gives b0 26926 and a0 5842.
    double b = std::exp(-2.0 * 3.14159265358979 * freq / 32000.0);
    if (b < 0.0) b = 0.0;
    // The cap holds b0 to 32767 and so a0 to at least 1, even at frequency 0. MixRemote would take
    // an a0 of 0 as no filter.
    if (b > 0.99997) b = 0.99997;
    if (b0) *b0 = static_cast<uint16_t>(b * 32768.0);
    if (a0) *a0 = static_cast<uint16_t>(32768 - static_cast<uint16_t>(b * 32768.0));
}

void AXSetVoiceRmtIIR(AXVoice* voice, const AXVoiceRmtIIR* iir) {
    IrqScope irq;
    if (!Valid(voice) || !iir) return;
    voice->rmtA0 = iir->a0;
    voice->rmtB0 = iir->b0;
    // New coefficients start from silence, not from the old filter's last output.
    voice->rmtY1 = 0;
}

int32_t AXRmtGetSamples(int32_t chan, int16_t* buffer, int32_t samples) {
    IrqScope irq;
    if (chan < 0 || chan > 3 || !buffer || samples <= 0) return 0;
    // Unsigned subtraction stays right when the counters wrap. The read position is not moved, so
    // repeated calls return the same samples until AXRmtAdvancePtr is called.
    const uint32_t have = gAx.rmtWrite - gAx.rmtRead[chan];
    const int32_t n =
        static_cast<int32_t>(have < static_cast<uint32_t>(samples) ? have : static_cast<uint32_t>(samples));
    for (int32_t i = 0; i < n; ++i)
        buffer[i] = gAx.rmtRing[chan][(gAx.rmtRead[chan] + static_cast<uint32_t>(i)) % AX_RMT_RING];
    return n;
}

int32_t AXRmtAdvancePtr(int32_t samples) {
    IrqScope irq;
    if (samples <= 0) return 0;
    // All four controllers advance together, so read each channel before calling this. A reader
    // never passes the write position, yet the return value is the amount asked for, not the
    // amount skipped.
    for (uint32_t& r : gAx.rmtRead) {
        const uint32_t have = gAx.rmtWrite - r;
        r += have < static_cast<uint32_t>(samples) ? have : static_cast<uint32_t>(samples);
    }
    return samples;
}
