// The console output layer.
#include "audio/snddrv.h"

#include <cstring>

#include "audio/sgp.h"
#include "audio/smix.h"
#include "audio/svoice.h"
#include "platform/ax/AI.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/wenc/WENC.h"
#include "platform/wpad/WPAD.h"

// The variable timer's tick value starts at 0.1.
SNDDRV snddrv = [] {
    SNDDRV d{};
    d.curTick = 0.1f;
    return d;
}();
// Indexed by console voice number, like snddrv.slots and snddrvrmt, so one index reaches a voice's
// slot, its mix levels and its remote levels.
SNDDRVMIXCHANNEL snddrvmix[AX_MAX_VOICES];

namespace {
int16_t gRmtBuffer[4][36];
WENCInfo gRmtEncoder[4];
bool gRmtStarted[4];  // the encoder state continues after a controller's first packet
}  // namespace

SNDDRVRMTCHANNEL snddrvrmt[AX_MAX_VOICES];

namespace {

// SNDPLATFORM_outputset limits a request to 96 console voices and 32 mixer voices, which adds up
// to this 128.
constexpr int kMaxVoices = 128;  // console voices plus mixer voices
// Shared by successive service threads, so a thread must have ended before the next one is created
// on it. The creating call receives the end of the array because the stack grows downward.
alignas(32) uint8_t gThreadStack[32768];
// Hal::SetPan fills a row and Hal::SetVolInternal multiplies it into the mixer voice's dry gains,
// so a mixer voice needs its pan set before its volume has a meaningful effect.
float gGains[kMaxVoices][6];  // the speaker gains of each voice
bool gMutexReady = false;

// Console voices take the library numbers from 0 up to this count and mixer voices follow, up to
// sndgs.totalVoices. The mixer numbers its own voices from 0, hence the "voice - DspCount()"
// conversions. With 96 console voices, library voice 100 is mixer voice 4.
int32_t DspCount() {
    return sndgs.applied.dspVoices;
}

// The AX_MAX_VOICES test matters because a true result lets callers index snddrv.slots and
// snddrvmix with v.
bool IsDsp(int32_t v) {
    return v >= 0 && v < DspCount() && v < AX_MAX_VOICES;
}

bool IsMixer(int32_t v) {
    return v >= DspCount() && v < sndgs.totalVoices;
}

// The voice whose channels a record belongs to.
int32_t MasterOf(int32_t v) {
    const CHANPUB& c = sndgs.voices[v];
    // A voice that carries a handle, or has no master, stands for itself. A further channel has a
    // negative handle and names its master, so voice 5 with handle -1 and master 4 resolves to 4.
    return c.handle >= 0 || c.master < 0 ? v : c.master;
}

void ResetMixChannel(int32_t i) {
    SNDDRVMIXCHANNEL& m = snddrvmix[i];
    std::memset(&m, 0, sizeof m);
    m.mode = kMixReset;
    std::memset(&snddrvrmt[i], 0, sizeof snddrvrmt[i]);
}

// The four-speaker pan row of an azimuth.
const uint16_t* PanRow(uint16_t azimuth) {
    // The high byte of the 16-bit azimuth picks the row, so 0x4000 reads row 64 and the low byte
    // has no effect.
    return SNDDRV_dolbypl2balances[azimuth >> 8];
}

// Writes a channel's levels into its console voice: start levels and per-sample deltas over the ramp.
void WriteLevels(int32_t slot, bool ramp) {
    SNDDRVMIXCHANNEL& m = snddrvmix[slot];
    AXVoice* ax = m.ax;
    if (!ax) return;
    uint32_t ctrl = 0;
    AXVoiceMix mix{};
    for (int b = 0; b < AX_BUS_COUNT; ++b) {
        // These four buses carry the dry pan levels and still need the input volume applied. The
        // other buses are sends whose callers have already multiplied the volume in, so scaling
        // them here would apply it twice.
        const bool scaled =
            b == AX_BUS_MAIN_L || b == AX_BUS_MAIN_R || b == AX_BUS_MAIN_S || b == AX_BUS_AUXC_L;
        int32_t start, end;
        if (scaled) {
            // An input of 32766 is unity and leaves the pan level unchanged, while 16383 halves
            // it. The product is 64 bits wide because a level near 65535 times an input slightly
            // above unity no longer fits in 32 signed bits.
            start = static_cast<int32_t>(int64_t{m.cur[b]} * m.inputCur / 32766);
            end = static_cast<int32_t>(int64_t{m.target[b]} * m.inputTarget / 32766);
        } else {
            start = m.cur[b];
            end = m.target[b];
        }
        // The division truncates, so a ramp can end a little short of its target, and a change
        // smaller than AX_RAMP_SAMPLES gives no ramp at all. The next SNDDRV_DSPMixerUpdate copies
        // the target into the current level and writes it exactly, which removes the remainder.
        const int32_t delta = ramp ? (end - start) / AX_RAMP_SAMPLES : 0;
        mix.level[b] = static_cast<uint16_t>(start);
        mix.delta[b] = static_cast<int16_t>(delta);
        if (start) ctrl |= AXMixLevelBit(b);
        if (delta) ctrl |= AXMixDeltaBit(b);
    }
    if (snddrv.speakers == 4) ctrl |= AX_MIXCTRL_SURROUND;
    AXVoiceRmtMix rmt{};
    const SNDDRVRMTCHANNEL& r = snddrvrmt[slot];
    for (int k = 0; k < 8; ++k) {
        rmt.level[k] = r.cur[k];
        rmt.delta[k] = static_cast<int16_t>(ramp ? (r.target[k] - r.cur[k]) / AX_RAMP_SAMPLES : 0);
    }
    // Levels, control bits and sync bits must change as one unit. With interrupts on, an audio
    // interrupt between these stores could pick up new levels with old control bits.
    const BOOL irq = OSDisableInterrupts();
    ax->mix = mix;
    ax->rmtMix = rmt;
    ax->mixerCtrl = ctrl;
    ax->sync |= AX_SYNC_MIX | AX_SYNC_RMTMIX;
    OSRestoreInterrupts(irq);
}

// Runs one pass per wake from SNDDRV_audiocallback, under the library mutex: mixer slice, remote
// speaker feed, then the timers. The mutex is released before the thread sleeps, so other threads
// can enter the library between frames.
void* ServiceThread(void*) {
    for (;;) {
        Snd::gMutexLockFn();
        if (sndgs.preService) sndgs.preService();
        if (snddrv.mixerLinked) {
            // Fills the buffers that the next audio callback copies out, so mixer output reaches
            // the speakers a frame after it is computed.
            MIXaudioslicefn(snddrv.out, AX_FRAME_SAMPLES);
            SNDPKTPLAYI_flushcallbackdata();
        }
        if (snddrv.rmtFlags & 1) {
            Snd::SNDDRV_UpdateRmtSpeaker(snddrv.halfFlag);
            // Alternates between 0 and 1, so two passes fill the two halves of the remote buffer
            // and the second one sends it.
            snddrv.halfFlag ^= 1;
        }
        // A frame is 96 samples at 32000 Hz, or 3 ms, so three frames make 9 ms and this branch
        // runs about 111 times a second.
        if (snddrv.frames >= 3) {
            snddrv.frames = 0;
            SNDSYSI_timerservice(111);
            snddrv.curTick += snddrv.timerInc;
            // The rounded tick is published before the wrap below, so it can reach 30. With a
            // period of 20 the tick climbs by 0.5 from 0.1 to about 30.1, is published as 30, and
            // then drops back to about 0.1.
            Snd::gVariableTimerTick = SNDI_ftoiround(snddrv.curTick);
            if (snddrv.curTick > 30.0f) snddrv.curTick -= 30.0f;
            SNDSYSI_variabletimerservice();
        }
        if (sndgs.postService) sndgs.postService();
        Snd::gMutexUnlockFn();
        const BOOL irq = OSDisableInterrupts();
        OSSleepThread(&snddrv.wake);
        OSRestoreInterrupts(irq);
    }
    return nullptr;
}

void InitMixer() {
    SNDSYS_linkmaincpumixer();
    // A single speaker still gets two mix channels, since the stereo branch of the audio callback
    // copies two buffers. Hal::SetVolInternal uses the same rule and has to stay in step with it.
    const int channels = snddrv.speakers == 1 ? 2 : snddrv.speakers;
    const SNDMIXCREATE params{sndgs.applied.outputRate, &SNDDRV_mixvoicefree, sndgs.applied.mixerVoices,
                              static_cast<uint8_t>(channels), 0};
    MIXinitfn(&params);
    for (int c = 0; c < channels && c < 4; ++c) {
        // Holds 96 samples of 4 bytes, 384 in all, plus 32 spare bytes so the start can move up to
        // a 32-byte boundary. The shift is at most 31 bytes, so the aligned buffer still fits. The
        // unshifted pointer stays in outAlloc because that is the one to free.
        snddrv.outAlloc[c] = SNDMEMI_allocz(416);
        if (!snddrv.outAlloc[c]) {
            Diag_Printf("sound: the heap does not hold the mixer's output buffers; the mixer stays silent");
            // A null entry marks the missing buffer, and the callback's copy step skips it.
            snddrv.out[c] = nullptr;
            continue;
        }
        const uintptr_t a = (reinterpret_cast<uintptr_t>(snddrv.outAlloc[c]) + 31) & ~uintptr_t{31};
        snddrv.out[c] = reinterpret_cast<int32_t*>(a);
        std::memset(snddrv.out[c], 0, 96 * sizeof(int32_t));
    }
    snddrv.mixerLinked = 1;
}

void RestoreMixer() {
    // Cleared before the buffers go, because the service thread and the audio callback test this
    // flag before they use snddrv.out.
    snddrv.mixerLinked = 0;
    for (int c = 0; c < 4; ++c) {
        if (snddrv.outAlloc[c]) SNDMEMI_free(snddrv.outAlloc[c]);
        snddrv.outAlloc[c] = nullptr;
        snddrv.out[c] = nullptr;
    }
    if (MIXrestorefn) MIXrestorefn();
}

// The sample-rate converter's ratio of a voice: its rate against the output rate, times its pitch.
float Ratio(const CHANPUB& m) {
    // A finalPitch of 4096 is the natural pitch. A 48000 Hz sample at 4096 gives 1.5, and a 16000
    // Hz sample at 8192 gives 1.0.
    return (static_cast<float>(m.sampleRate) / 32000.0f) * (static_cast<float>(m.finalPitch) / 4096.0f);
}

// Position (in nibbles from the data start) of ADPCM sample k: 14 samples after each 2-nibble header.
uint32_t AdpcmNibble(uint32_t base, int32_t k) {
    // Sample 0 lies at base + 2, sample 13 at base + 15, and sample 14 skips the next header to
    // base + 18.
    return base + static_cast<uint32_t>(k / 14) * 16 + 2 + static_cast<uint32_t>(k % 14);
}

// Checks the format, the decoder blocks and the data address before it acquires anything, so a
// refused timbre leaves no console voice behind. After that it sets levels, programs every
// channel's voice and starts it.
int32_t PlayDsp(const SNDIPATCHHEADER* h, const uint8_t* data, int32_t voice) {
    CHANPUB& m = sndgs.voices[voice];
    const bool adpcm = h->format == 18;
    if (!adpcm && h->format != 7) {
        Diag_Printf("sound: sample format %u cannot play on a console voice", h->format);
        return SNDERR_UNSUPPORTED;
    }
    for (int k = 0; adpcm && k < h->channels; ++k)
        if (!h->decoder[k]) {
            Diag_Printf("sound: an ADPCM timbre has no decoder block for channel %d; it does not play", k);
            return SNDERR_UNSUPPORTED;
        }
    // The sample data must start inside the memory arenas (a bad offset in a bank must not reach the
    // hardware's address space).
    const uint8_t* sample = reinterpret_cast<const uint8_t*>(
        reinterpret_cast<uintptr_t>(data) + static_cast<uintptr_t>(static_cast<intptr_t>(h->dataOffset[0])));
    if (OSHostArenaOf(sample) == 0) {
        Diag_Printf("sound: a timbre's sample data offset %d lies outside memory; it does not play",
                    h->dataOffset[0]);
        return SNDERR_UNSUPPORTED;
    }
    const uint32_t phys = OSCachedToPhysical(sample);
    if (h->physAddr) StoreBig<uint32_t>(h->physAddr, phys);
    if (!SNDDRV_allocateaxvoice(voice)) return SNDERR_NOSLOT;

    // This follows the allocation because pan, volume and send changes reach a mix channel only
    // while its slot holds a console voice.
    for (int k = 0; k < h->channels; ++k) {
        const int32_t cv = m.chan[k];
        Snd::Hal::SetPan(cv);
        Snd::Hal::SetVolInternal(cv);
        SNDPLATFORM_setfxlevel(cv, 0);
    }
    const float ratio = Ratio(m);
    const bool looped = h->loopLength >= 0;
    // The hardware's end address is inclusive, hence the -1. A loop starting at 1000 with length
    // 500 ends on sample 1499, and so does an unlooped sample of 1500 frames. A negative
    // loopLength means no loop.
    const int32_t lastSample = looped ? h->loopStart + h->loopLength - 1 : h->frameCount - 1;
    for (int k = 0; k < h->channels; ++k) {
        SNDDRVSLOT& s = snddrv.slots[m.chan[k]];
        AXVoice* ax = s.ax;
        if (!ax) continue;
        AXVoiceAddr addr{};
        AXVoiceAdpcm dec{};
        AXVoiceAdpcmLoop loop{};
        addr.loopFlag = looped ? 1 : 0;
        if (adpcm) {
            // Channels lie one after another, each rounded up to whole frames of 14 samples in 16
            // nibbles. For 100 samples that is 8 frames, or 128 nibbles (64 bytes). ADPCM
            // addresses count nibbles, so the physical byte address is doubled below.
            const uint32_t stride = static_cast<uint32_t>((h->frameCount + 13) / 14) * 16;
            const uint32_t base = phys * 2 + static_cast<uint32_t>(k) * stride;
            addr.format = AX_FORMAT_ADPCM;
            addr.currentAddress = AdpcmNibble(base, 0);
            addr.endAddress = AdpcmNibble(base, lastSample);
            addr.loopAddress = AdpcmNibble(base, looped ? h->loopStart : 0);
            const uint8_t* d = h->decoder[k];
            // The decoder block is 40 big-endian bytes: 16 coefficients, then gain,
            // predictor/scale and the two history samples.
            for (int i = 0; i < 16; ++i) dec.coef[i] = LoadBig<int16_t>(d + 2 * i);
            dec.gain = LoadBig<uint16_t>(d + 32);
            dec.predScale = LoadBig<uint16_t>(d + 34);
            dec.yn1 = LoadBig<int16_t>(d + 36);
            dec.yn2 = LoadBig<int16_t>(d + 38);
            // The decoder's predictor and history at the loop start differ from those at the end,
            // so a jump back needs its own saved state. Without a context block these fields stay
            // zero.
            if (looped && h->loopContext[k]) {
                const uint8_t* l = h->loopContext[k];
                loop.loopPredScale = LoadBig<uint16_t>(l);
                loop.loopYn1 = LoadBig<int16_t>(l + 2);
                loop.loopYn2 = LoadBig<int16_t>(l + 4);
            }
        } else {
            // PCM16 addresses count 16-bit samples, so the byte address is halved and channel k
            // begins k * frameCount samples further on.
            const uint32_t base = phys / 2 + static_cast<uint32_t>(k) * static_cast<uint32_t>(h->frameCount);
            addr.format = AX_FORMAT_PCM16;
            addr.currentAddress = base;
            addr.endAddress = base + static_cast<uint32_t>(lastSample);
            addr.loopAddress = base + static_cast<uint32_t>(looped ? h->loopStart : 0);
            dec.gain = 2048;
        }
        AXVoiceSrc src{};
        // The converter takes the ratio as 16.16 fixed point split into two halves. A ratio of 1.5
        // becomes 98304, which is high half 1 and low half 32768.
        const uint32_t r = static_cast<uint32_t>(ratio * 65536.0f);
        src.ratioHi = static_cast<uint16_t>(r >> 16);
        src.ratioLo = static_cast<uint16_t>(r);
        AXSetVoiceSrcType(ax, AX_SRC_LINEAR);
        AXSetVoiceSrc(ax, &src);
        AXSetVoiceAdpcm(ax, &dec);
        AXSetVoiceAdpcmLoop(ax, &loop);
        AXSetVoiceAddr(ax, &addr);
        AXSetVoiceState(ax, AX_VOICE_RUN);
        // iSNDserve treats a stopped voice as finished only when this is set, so a voice that is
        // acquired but not yet running is not reclaimed.
        s.started = 1;
        // Flag bit 2 routes the voice to the remote mix through a one-pole low-pass at 3 kHz.
        if (snddrv.rmtFlags & 4) {
            AXVoiceRmtIIR iir;
            AXGetLpfCoefs(3000, &iir.a0, &iir.b0);
            AXSetVoiceRmtOn(ax, 1);
            AXSetVoiceRmtIIR(ax, &iir);
        } else {
            AXSetVoiceRmtOn(ax, 0);
        }
        AXSetVoiceRmtOn(ax, 0);
    }
    return 0;
}

int32_t PlayMixer(const SNDIPATCHHEADER* h, const uint8_t* data, int32_t voice, int32_t timeMult,
                  int32_t lowpass, int32_t highpass) {
    if (!snddrv.mixerLinked) return SNDERR_UNSUPPORTED;
    CHANPUB& m = sndgs.voices[voice];
    const int32_t d = DspCount();
    for (int k = 0; k < h->channels; ++k) {
        const int32_t cv = m.chan[k];
        // The offset is sign-extended before it is added, so a negative one reaches data stored
        // before the header's base pointer.
        const void* channelData =
            reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(data) +
                                          static_cast<uintptr_t>(static_cast<intptr_t>(h->dataOffset[k])));
        MIXplayinitfn(cv - d, h->format, 1, channelData, h->decoder[k], h->stretch[k], h->channels,
                      h->frameCount, h->loopStart, h->loopLength, 0, k, h->stretchLength[k]);
        // For a mixer voice this also applies the volume, since SetPan ends in SetVolInternal.
        Snd::Hal::SetPan(cv);
    }
    SNDPLATFORM_setpitch(voice);
    SNDPLATFORM_timemult(voice, timeMult);
    SNDPLATFORM_lowpass(voice, lowpass);
    SNDPLATFORM_highpass(voice, highpass);
    // Starting is a separate last loop, so that no channel sounds before the pitch, time and
    // filter settings of the whole sound are in place.
    for (int k = 0; k < h->channels; ++k) MIXplayfn(m.chan[k] - d);
    return 0;
}

}  // namespace

// ---- Capabilities and settings
// --------------------------------------------------------------------------------

int32_t SNDPLATFORM_outputcaps(SNDSYSOPTS* opts) {
    SNDSYSCAPS& c = opts->caps;
    c.minRate = 32000;
    c.maxRate = 32000;
    c.minSpeakers = 1;
    c.maxSpeakers = 4;
    c.maxMixerVoices = 32;
    c.maxDspVoices = 96;
    c.renderModeCount = 2;
    // 544 contains bit 0x200, which selects console voices in SNDPLATFORM_playtimbre and
    // SNDPLATFORM_getvoicerange. 36 contains bit 4, which selects mixer voices and makes
    // SNDPLATFORM_init create the mixer.
    c.renderModes[0] = 544;
    c.renderModes[1] = 36;
    return 0;
}

void SNDPLATFORM_outputset(SNDSYSOPTS* opts) {
    if (sndgs.initialised) {
        // The running system keeps the settings it started with.
        opts->set = sndgs.applied;
        return;
    }
    SNDSYSSET& s = opts->set;
    // The rate is overwritten rather than checked because SNDPLATFORM_outputcaps offers 32000 as
    // both minimum and maximum. The limits below repeat the voice and speaker maximums from there.
    s.outputRate = 32000;
    if (s.mixerVoices > 32) s.mixerVoices = 32;
    if (s.dspVoices > 96) s.dspVoices = 96;
    if (s.streamChannels > 32) s.streamChannels = 32;
    if (s.speakers < 1) s.speakers = 1;
    if (s.speakers > 4) s.speakers = 4;
    if (s.renderModeCount > 6) s.renderModeCount = 6;
}

// ---- Start and stop
// -------------------------------------------------------------------------------------------

int32_t SNDPLATFORM_init() {
    for (int i = 0; i < AX_MAX_VOICES; ++i) ResetMixChannel(i);
    snddrv.speakers = sndgs.applied.speakers;
    float period = sndgs.applied.timerPeriod;
    if (period == -1.0f) period = 20.0f;
    // Keeps the period within 10 to 100, so timerInc lies between 1.0 and 0.1. The default of 20
    // gives 0.5.
    period = period < 10.0f ? 10.0f : period > 100.0f ? 100.0f : period;
    Snd::gVariableTimerPeriod = period;
    snddrv.timerInc = 10.0f / period;
    snddrv.rmtFlags = 0;
    std::memset(gRmtStarted, 0, sizeof gRmtStarted);
    AIInit();
    AXInit();
    AXSetCompressor(0);
    // The hardware is set to either stereo or surround, so a request for three speakers becomes
    // four. The applied settings are updated too, so both records of the speaker count agree.
    if (snddrv.speakers > 2) {
        AXSetMode(AX_MODE_SURROUND);
        snddrv.speakers = 4;
        sndgs.applied.speakers = 4;
    } else {
        AXSetMode(AX_MODE_STEREO);
    }
    for (SNDDRVSLOT& s : snddrv.slots) {
        std::memset(&s, 0, sizeof s);
        // The empty state of a slot: no owner and already released, so a deferred free in
        // SNDDRV_freeaxvoice has nothing to do.
        s.owner = -1;
        s.state = -1;
        s.released = 1;
    }
    snddrv.freeNextCount = 0;
    snddrv.frames = 0;
    bool mixer = false;
    for (int i = 0; i < sndgs.applied.renderModeCount && i < 6; ++i)
        mixer |= (sndgs.applied.renderModes[i] & 4) != 0;
    // The mixer is built before the service thread and the audio callback exist, so neither can
    // see it half set up.
    if (mixer && !snddrv.mixerLinked) InitMixer();

    SNDSYS_entercritical();
    sndgs.fxBuses = static_cast<SNDFXBUS**>(SNDMEMI_allocz(sizeof(SNDFXBUS*) * Snd::gMaxFxBuses));
    if (sndgs.fxBuses) {
        for (int b = 0; b < Snd::gMaxFxBuses; ++b) {
            SNDFXBUS* bus = static_cast<SNDFXBUS*>(SNDMEMI_allocz(sizeof(SNDFXBUS)));
            if (bus) {
                std::memset(bus, 0, sizeof *bus);
                // A negative channel means the bus has no remote route, and SNDPLATFORM_setfxlevel
                // tests for that. Zero would be taken as remote channel 0. A bus that could not be
                // allocated stays null, and its users check for it.
                bus->dspChannel = -1;
            }
            sndgs.fxBuses[b] = bus;
        }
    }
    SNDSYS_leavecritical();

    // The queue must be ready before the thread starts and before the callback is registered,
    // because one sleeps on it and the other wakes it.
    OSInitThreadQueue(&snddrv.wake);
    // Joinable rather than detached, so that a restart can wait for the old thread to end.
    OSCreateThread(&snddrv.thread, &ServiceThread, nullptr, gThreadStack + sizeof gThreadStack,
                   sizeof gThreadStack, 1, 0);
    OSResumeThread(&snddrv.thread);
    snddrv.threadRunning = 1;
    AXRegisterAuxACallback(&SNDDRV_audiocallback, nullptr);
    AXSetAuxAReturnVolume(0xFFFF);
    snddrv.initialised = 1;
    return 0;
}

// Takes the driver down from the outside in. The audio callback goes first, so nothing wakes the
// thread or reads the buses and mixer buffers while they are being released.
void SNDPLATFORM_restore() {
    AXRegisterAuxACallback(nullptr, nullptr);
    if (sndgs.fxBuses) {
        for (int b = 0; b < Snd::gMaxFxBuses; ++b)
            if (sndgs.fxBuses[b]) SNDMEMI_free(sndgs.fxBuses[b]);
        SNDMEMI_free(sndgs.fxBuses);
        sndgs.fxBuses = nullptr;
    }
    if (snddrv.mixerLinked) RestoreMixer();
    while (sndgs.critDepth > 0 && snddrv.mutex.thread == OSGetCurrentThread()) SNDSYS_leavecritical();
    if (snddrv.threadRunning) {
        // Holding the lock, the thread is not inside a pass: it ends at its lock or its sleep.
        SNDI_mutexlock();
        OSCancelThread(&snddrv.thread);
        SNDI_mutexunlock();
        // The next start reuses the thread object and its stack, so this waits until the old
        // thread has really ended.
        OSJoinThread(&snddrv.thread, nullptr);
        snddrv.threadRunning = 0;
    }
    AXQuit();
    AIReset();
    for (SNDDRVSLOT& s : snddrv.slots) {
        // AXQuit has already shut the voice library down, so the pointers are dropped and not
        // handed to AXFreeVoice.
        s.ax = nullptr;
        s.owner = -1;
    }
    for (int i = 0; i < AX_MAX_VOICES; ++i) ResetMixChannel(i);
    snddrv.initialised = 0;
}

// ---- The audio callback
// ---------------------------------------------------------------------------------------

void SNDDRV_audiocallback(void* data, void*) {
    int32_t** aux = static_cast<int32_t**>(data);
    if (snddrv.mixerLinked) {
        // Takes the console voices' send as input for the mixer's effect buses. This has to happen
        // before the copies below, which overwrite the same aux buffers with the mixer's output.
        // The left buffer is enough, because SNDDRV_DSPMixerSetAuxBus gives left and right the
        // same level.
        for (int b = 0; b < Snd::gMaxFxBuses && sndgs.fxBuses; ++b) {
            const SNDFXBUS* bus = sndgs.fxBuses[b];
            float* wet = MIX_getwetbuffer(b);
            if (!bus || bus->state != 1 || !wet) continue;
            for (int i = 0; i < AX_FRAME_SAMPLES; ++i) wet[i] = static_cast<float>(aux[0][i]);
        }
        // Output buffer c holds the speaker at c's position: 90° and 270° in stereo; 45°, 135°, 225°
        // and 315° with four speakers. The aux buffers are left, right (and left surround, right surround).
        auto copy = [](int32_t* dst, const int32_t* src) {
            if (dst && src) std::memcpy(dst, src, AX_FRAME_SAMPLES * sizeof(int32_t));
        };
        if (snddrv.speakers < 4) {
            copy(aux[1], snddrv.out[0]);
            copy(aux[0], snddrv.out[1]);
        } else {
            copy(aux[1], snddrv.out[0]);
            copy(aux[2], snddrv.out[2]);
            copy(aux[0], snddrv.out[3]);
            copy(aux[3], snddrv.out[1]);
        }
    }
    // The copies come before this wake, because the woken thread mixes the next frame into the
    // same output buffers.
    OSWakeupThread(&snddrv.wake);
    ++snddrv.frames;
}

// ---- Console voices
// -------------------------------------------------------------------------------------------

int32_t SNDDRV_allocateaxvoice(int32_t voice) {
    CHANPUB& m = sndgs.voices[voice];
    // Full volume is 258 * 1.0 * 127 = 32766, the unity input that WriteLevels divides by.
    const int32_t input = static_cast<int32_t>(258.0f * m.vol * static_cast<float>(m.volByte));
    const int32_t aux = static_cast<int32_t>(32767.0f * m.vol * m.sends.get()[0]);
    // Priority 101 maps to 31. Other values are scaled by 0.3 and kept at 1 or more: 100 gives 30,
    // 50 gives 15, and 1 rounds to 0 and is raised to 1.
    const uint32_t prio = m.priority == 101 ? 31u : [&] {
        const int32_t p = SNDI_ftoiround(0.3f * static_cast<float>(m.priority));
        return static_cast<uint32_t>(p < 1 ? 1 : p);
    }();
    for (int k = 0; k < m.channels && k < 6; ++k) {
        const int32_t cv = m.chan[k];
        SNDDRVSLOT& s = snddrv.slots[cv];
        // The channel number travels as the user context, which is how SNDDRV_callbackdropvoice
        // finds the slot again.
        AXVoice* ax = AXAcquireVoice(prio, &SNDDRV_callbackdropvoice, static_cast<uint32_t>(cv));
        if (!ax) {
            s.state = 1;
            // A sound plays with all its channels or not at all. When a later channel gets no
            // console voice, the ones acquired so far are returned and their slots emptied first,
            // and then their library voices are freed in reverse order.
            if (k > 0) {
                for (int j = 0; j < k; ++j) {
                    SNDDRVSLOT& o = snddrv.slots[m.chan[j]];
                    if (o.ax) AXFreeVoice(o.ax);
                    o.ax = nullptr;
                    o.owner = -1;
                    o.started = 0;
                    o.released = 1;
                    snddrvmix[m.chan[j]].ax = nullptr;
                }
                for (int j = k - 1; j >= 0; --j)
                    if (sndgs.voices[m.chan[j]].state != 0) SNDVOICEI_free(m.chan[j]);
            }
            return 0;
        }
        s.state = 0;
        s.ax = ax;
        s.owner = cv;
        s.started = 0;
        s.released = 0;
        s.freeNext = 0;
        const CHANPUB& c = sndgs.voices[cv];
        SNDI_aztospkrvol(c.azimuth, s.gains);
        // Channels from the sixth on (k >= 5) get no aux send, and with four speakers their main
        // levels are zero as well.
        SNDDRV_DSPMixerInitChannel(cv, ax, 0, input, k >= 5 ? 0 : aux, s.gains, c.azimuth, k >= 5);
    }
    return 1;
}

// Runs when the voice library takes a voice away for another use. The slot's pointer must still
// match, so a late call for a voice the slot no longer holds is ignored. Losing one channel ends
// the whole sound: the dropped voice is just forgotten, and its siblings are queued for freeing.
void SNDDRV_callbackdropvoice(AXVoice* ax) {
    const int32_t slot = static_cast<int32_t>(ax->userContext);
    if (slot < 0 || slot >= AX_MAX_VOICES || !sndgs.voices || snddrv.slots[slot].ax != ax) return;
    const int32_t owner = MasterOf(slot);
    const CHANPUB& m = sndgs.voices[owner];
    for (int k = 0; k < 6; ++k) {
        const int32_t ch = k < m.channels ? m.chan[k] : -1;
        if (ch < 0 || ch >= AX_MAX_VOICES || !snddrv.slots[ch].ax) continue;
        SNDDRV_freeaxvoice(ch, ch == slot ? 1 : 2);
        snddrv.slots[ch].started = 0;
    }
}

// The how argument decides what happens to the console voice. 0 frees it at once, 2 leaves it for
// SNDDRV_freenextframe, and any other value forgets it without freeing because the voice library
// has already taken it back. In all cases the mix channel is detached and the library voice is
// freed if still in use.
void SNDDRV_freeaxvoice(int32_t slot, int32_t how) {
    SNDDRVSLOT& s = snddrv.slots[slot];
    snddrvmix[slot].ax = nullptr;
    snddrvmix[slot].mode = kMixReset;
    s.owner = -1;
    if (sndgs.voices && slot < sndgs.totalVoices && sndgs.voices[slot].state != 0) SNDVOICEI_free(slot);
    if (how == 0) {
        if (s.ax) AXFreeVoice(s.ax);
        s.ax = nullptr;
    } else if (how == 2) {
        // The freeNext test keeps a slot from being counted twice, since freeNextCount tells
        // SNDDRV_freenextframe when it can stop scanning.
        if (!s.released && s.ax && !s.freeNext) {
            s.freeNext = 1;
            ++snddrv.freeNextCount;
        }
    } else {
        if (s.freeNext) {
            s.freeNext = 0;
            --snddrv.freeNextCount;
        }
        s.ax = nullptr;
    }
    s.released = 1;
}

void SNDDRV_freenextframe() {
    for (int i = 0; i < AX_MAX_VOICES && snddrv.freeNextCount > 0; ++i) {
        SNDDRVSLOT& s = snddrv.slots[i];
        if (!s.freeNext) continue;
        if (s.ax) AXFreeVoice(s.ax);
        s.ax = nullptr;
        s.freeNext = 0;
        --snddrv.freeNextCount;
    }
}

// Finds console voices that reached their end and stopped by themselves. One stopped channel
// releases every started channel of its sound. Queued frees come next and the level update last,
// so the update skips voices released here.
void iSNDserve() {
    const int32_t d = DspCount();
    for (int32_t i = 0; i < d && i < AX_MAX_VOICES; ++i) {
        SNDDRVSLOT& s = snddrv.slots[i];
        if (!s.ax || !s.started || s.owner < 0 || s.ax->state != AX_VOICE_STOP) continue;
        const int32_t owner = MasterOf(i);
        const CHANPUB& m = sndgs.voices[owner];
        int16_t chans[6];
        // Works from a copy, because freeing a channel also frees library voices and the master
        // record may change during the loop.
        std::memcpy(chans, m.chan, sizeof chans);
        const int n = m.channels;
        for (int k = 0; k < n && k < 6; ++k) {
            const int32_t ch = chans[k];
            if (ch < 0 || ch >= AX_MAX_VOICES || !snddrv.slots[ch].started) continue;
            SNDDRV_freeaxvoice(ch, 0);
            snddrv.slots[ch].started = 0;
        }
    }
    SNDDRV_freenextframe();
    SNDDRV_DSPMixerUpdate();
}

// ---- The console voices' mixer channels
// ----------------------------------------------------------------------

void SNDDRV_DSPMixerSetPan(int32_t slot, const float* gains, uint16_t azimuth, bool noSurround) {
    SNDDRVMIXCHANNEL& m = snddrvmix[slot];
    if (snddrv.speakers == 4) {
        if (noSurround) {
            m.target[AX_BUS_MAIN_L] = m.target[AX_BUS_MAIN_R] = m.target[AX_BUS_MAIN_S] =
                m.target[AX_BUS_AUXC_L] = 0;
        } else {
            // The row is ordered front left, front right, rear left, rear right, and with four
            // speakers the last two travel on the surround and aux C left buses.
            const uint16_t* row = PanRow(azimuth);
            m.target[AX_BUS_MAIN_L] = row[0];
            m.target[AX_BUS_MAIN_R] = row[1];
            m.target[AX_BUS_MAIN_S] = row[2];
            m.target[AX_BUS_AUXC_L] = row[3];
        }
    } else {
        // Gain 0 is the right speaker and gain 1 the left, the same order as the mixer's output
        // buffers in stereo.
        m.target[AX_BUS_MAIN_L] = static_cast<uint16_t>(gains[1] * 32767.0f);
        m.target[AX_BUS_MAIN_R] = static_cast<uint16_t>(gains[0] * 32767.0f);
    }
    m.mode |= kMixLevelsChanged;
}

void SNDDRV_DSPMixerSetAuxBus(int32_t slot, int32_t level, int32_t kind) {
    SNDDRVMIXCHANNEL& m = snddrvmix[slot];
    const uint16_t l = static_cast<uint16_t>(level < 0 ? 0 : level > 0xFFFF ? 0xFFFF : level);
    // Kind 16 is the aux A send, which with four speakers also uses aux C right as its fourth
    // side. Kinds 0 to 3 are remote channels with two entries each, of which the first is set, so
    // kind 1 writes target[2]. Other kinds change nothing.
    if (kind == 16) {
        m.target[AX_BUS_AUXA_L] = m.target[AX_BUS_AUXA_R] = l;
        if (snddrv.speakers == 4) m.target[AX_BUS_AUXA_S] = m.target[AX_BUS_AUXC_R] = l;
        m.mode |= kMixLevelsChanged;
    } else if (kind >= 0 && kind < 4) {
        snddrvrmt[slot].target[2 * kind] = l;
        snddrvrmt[slot].flags |= kMixLevelsChanged;
    }
}

void SNDDRV_DSPMixerSetVol(int32_t slot, int32_t input) {
    SNDDRVMIXCHANNEL& m = snddrvmix[slot];
    // A ramp in progress is taken as finished, so the next one starts from the old target and not
    // from the level before it.
    if (m.mode & kMixInputRamping) {
        m.inputCur = m.inputTarget;
        m.mode &= ~kMixInputRamping;
    }
    if (input != m.inputTarget) {
        m.inputTarget = input;
        m.mode |= kMixInputChanged;
    }
}

void SNDDRV_DSPMixerInitChannel(int32_t slot, AXVoice* ax, uint32_t mode, int32_t input, int32_t aux,
                                const float* gains, uint16_t azimuth, bool sendOnly) {
    SNDDRVMIXCHANNEL& m = snddrvmix[slot];
    std::memset(&m, 0, sizeof m);
    m.ax = ax;
    m.mode = mode;
    m.inputCur = m.inputTarget = input;
    SNDDRV_DSPMixerSetAuxBus(slot, aux, 16);
    SNDDRV_DSPMixerSetPan(slot, gains, azimuth, sendOnly);
    // Current levels are copied from the targets and the change flags cleared afterwards, since
    // the two setters above raise them. The voice therefore starts directly at its final levels
    // instead of ramping up from zero.
    std::memcpy(m.cur, m.target, sizeof m.cur);
    m.fader = (mode & kMixMuted) ? 0 : 32766;
    m.mode &= ~(kMixLevelsChanged | kMixLevelsRamping | kMixInputChanged | kMixInputRamping);
    std::memset(&snddrvrmt[slot], 0, sizeof snddrvrmt[slot]);
    WriteLevels(slot, false);
}

// Moves each change through two calls. The first turns "changed" into "ramping" and writes the
// per-sample deltas; the second makes the target current and writes it with zero deltas. The
// ramping flag is tested before the changed flag, otherwise a new ramp would be declared finished
// in the call that starts it.
void SNDDRV_DSPMixerUpdate() {
    for (int i = 0; i < AX_MAX_VOICES; ++i) {
        SNDDRVMIXCHANNEL& m = snddrvmix[i];
        if (!m.ax) continue;
        bool any = false;
        if (m.mode & kMixInputRamping) {
            m.inputCur = m.inputTarget;
            m.mode &= ~kMixInputRamping;
            any = true;
        }
        if (m.mode & kMixInputChanged) {
            m.mode = (m.mode & ~kMixInputChanged) | kMixInputRamping;
            any = true;
        }
        if (m.mode & kMixLevelsRamping) {
            std::memcpy(m.cur, m.target, sizeof m.cur);
            m.mode &= ~kMixLevelsRamping;
            any = true;
        }
        if (m.mode & kMixLevelsChanged) {
            m.mode = (m.mode & ~kMixLevelsChanged) | kMixLevelsRamping;
            any = true;
        }
        SNDDRVRMTCHANNEL& r = snddrvrmt[i];
        if (r.flags & kMixLevelsRamping) {
            std::memcpy(r.cur, r.target, sizeof r.cur);
            r.flags &= ~kMixLevelsRamping;
            any = true;
        }
        if (r.flags & kMixLevelsChanged) {
            r.flags = (r.flags & ~kMixLevelsChanged) | kMixLevelsRamping;
            any = true;
        }
        if (any) WriteLevels(i, true);
    }
}

// ---- The rest of the library's view of a voice
// -------------------------------------------------------------------

int32_t SNDPLATFORM_playtimbre(const SNDIPATCHHEADER* header, const uint8_t* data, int32_t voice,
                               int32_t timeMult, int32_t lowpass, int32_t highpass) {
    // Console voices ignore the time multiplier and both filters, which exist only on the mixer
    // path.
    if (sndgs.voices[voice].renderFlags & 0x200) return PlayDsp(header, data, voice);
    return PlayMixer(header, data, voice, timeMult, lowpass, highpass);
}

int32_t SNDPLATFORM_setpitch(int32_t voice) {
    const int32_t v = MasterOf(voice);
    const CHANPUB& m = sndgs.voices[v];
    if (IsDsp(v)) {
        const float ratio = Ratio(m);
        int32_t r = 0;
        for (int k = 0; k < m.channels && k < 6; ++k) {
            AXVoice* ax = m.chan[k] >= 0 ? snddrv.slots[m.chan[k]].ax : nullptr;
            // A channel without a console voice sets the error result, but the remaining channels
            // still get the new pitch.
            if (!ax) {
                r = SNDERR_BADHANDLE;
                continue;
            }
            AXSetVoiceSrcRatio(ax, ratio);
        }
        return r;
    }
    if (IsMixer(v) && snddrv.mixerLinked) {
        // Gives a 16.16 step where 65536 is the natural speed at the output rate. For 48000 Hz and
        // pitch 4096 the inner part is 49152, and 4096 * 49152 >> 11 = 98304, or 1.5. Both
        // products are 32-bit and would wrap for a sample rate of 131072 or more, or a high pitch
        // on a high rate.
        const uint32_t step = (uint32_t{m.finalPitch} * (uint32_t{m.sampleRate} * 32768u / 32000u)) >> 11;
        for (int k = 0; k < m.channels && k < 6; ++k)
            if (m.chan[k] >= 0) MIXsetpitchfn(m.chan[k] - DspCount(), step);
    }
    return 0;
}

namespace Snd::Hal {

// The sends are multiplied by the volume as well, so they have to be refreshed with it. Mixer
// voices have a send for each effect bus, console voices just the one for bus 0.
void SetVol(int32_t voice) {
    SetVolInternal(voice);
    if (IsMixer(voice)) {
        for (int b = 0; b < gMaxFxBuses; ++b) SNDPLATFORM_setfxlevel(voice, b);
    } else {
        SNDPLATFORM_setfxlevel(voice, 0);
    }
}

void SetVolInternal(int32_t voice) {
    const CHANPUB& c = sndgs.voices[voice];
    if (IsDsp(voice)) {
        if (snddrv.slots[voice].ax)
            SNDDRV_DSPMixerSetVol(voice,
                                  static_cast<int32_t>(258.0f * c.vol * static_cast<float>(c.volByte)));
        return;
    }
    if (!IsMixer(voice) || voice >= kMaxVoices) return;
    const int channels = snddrv.speakers == 1 ? 2 : snddrv.speakers;
    // 0.00787402 is 1/127, so volume byte 127 with vol 1.0 passes the pan gain through unchanged.
    // The pan gains are those left by the last SetPan.
    for (int ch = 0; ch < channels; ++ch)
        SNDMIX_setdrygain(voice - DspCount(), ch,
                          0.00787402f * c.vol * static_cast<float>(c.volByte) * gGains[voice][ch]);
}

void SetPan(int32_t voice) {
    if (voice < 0 || voice >= kMaxVoices) return;
    const CHANPUB& c = sndgs.voices[voice];
    float* g = gGains[voice];
    // A send-only voice gets zero dry gains and is heard through its effect sends alone. The
    // fold-down case gives both front gains 0.707107, whatever the azimuth.
    if (c.sendOnly) {
        for (int i = 0; i < 6; ++i) g[i] = 0.0f;
    } else if (gFoldDownTarget == 0) {
        g[0] = g[1] = 0.707107f;
        for (int i = 2; i < 6; ++i) g[i] = 0.0f;
    } else {
        SNDI_aztospkrvol(c.azimuth, g);
    }
    if (IsMixer(voice) && snddrv.speakers >= 3 && !c.sendOnly) {
        // Each gain on its speaker: 0 front right, 1 rear right, 2 rear left, 3 front left.
        const uint16_t* row = PanRow(c.azimuth);
        g[0] = row[1] / 32767.0f;
        g[1] = row[3] / 32767.0f;
        g[2] = row[2] / 32767.0f;
        g[3] = row[0] / 32767.0f;
        g[5] = 0.0f;
    }
    if (IsDsp(voice)) {
        // The gains are kept in the slot even without a console voice, but the mix channel is
        // touched only when there is one.
        std::memcpy(snddrv.slots[voice].gains, g, sizeof snddrv.slots[voice].gains);
        if (snddrv.slots[voice].ax) SNDDRV_DSPMixerSetPan(voice, g, c.azimuth, c.sendOnly != 0);
    } else if (IsMixer(voice)) {
        // The mixer takes one gain per speaker with pan and volume combined, so new pan gains take
        // effect by sending the volume again.
        SetVolInternal(voice);
    }
}

}  // namespace Snd::Hal

int32_t SNDPLATFORM_setfxlevel(int32_t voice, int32_t bus) {
    const CHANPUB& c = sndgs.voices[voice];
    const float level = c.vol * c.sends.get()[bus];
    if (IsDsp(voice)) {
        if (!snddrv.slots[voice].ax) return 0;
        const SNDFXBUS* b = sndgs.fxBuses ? sndgs.fxBuses[bus] : nullptr;
        // A bus with a remote route sets that remote level in addition to the aux A send below.
        // The aux A send is skipped only when the bus exists and is disabled, so it still works if
        // the bus record is missing.
        if (snddrv.mixerLinked && b && (b->flags & kSndFxBusMixer) && b->dspChannel >= 0)
            SNDDRV_DSPMixerSetAuxBus(voice, static_cast<int32_t>(level * 32767.0f), b->dspChannel);
        if (!b || !(b->flags & kSndFxBusDisabled))
            SNDDRV_DSPMixerSetAuxBus(voice, static_cast<int32_t>(level * 32767.0f), 16);
        return 0;
    }
    if (IsMixer(voice)) {
        SNDMIX_setwetgain(voice - DspCount(), bus, level);
        return 0;
    }
    return SNDERR_UNSUPPORTED;
}

int32_t SNDPLATFORM_lowpass(int32_t voice, int32_t cutoff) {
    if (!IsMixer(voice) || !snddrv.mixerLinked) return 0;
    // The mixer wants a fraction of 16000 Hz, half the output rate: 8000 gives 0.5, and a negative
    // cutoff gives 1.0.
    const float fraction = cutoff < 0 ? 1.0f : static_cast<float>(cutoff) / 16000.0f;
    // Reads the channel list of the voice itself without looking up its master, so callers pass
    // the sound's master voice. The high-pass, time and filter functions below do the same.
    const CHANPUB& m = sndgs.voices[voice];
    for (int k = 0; k < m.channels && k < 6; ++k)
        if (m.chan[k] >= 0) MIX_setlowpass(m.chan[k] - DspCount(), fraction);
    return 0;
}

int32_t SNDPLATFORM_highpass(int32_t voice, int32_t cutoff) {
    if (!IsMixer(voice) || !snddrv.mixerLinked) return 0;
    const CHANPUB& m = sndgs.voices[voice];
    for (int k = 0; k < m.channels && k < 6; ++k)
        if (m.chan[k] >= 0) MIX_sethighpass(m.chan[k] - DspCount(), cutoff);
    return 0;
}

int32_t SNDPLATFORM_timemult(int32_t voice, int32_t multiplier) {
    if (!IsMixer(voice) || !snddrv.mixerLinked) return 0;
    const CHANPUB& m = sndgs.voices[voice];
    for (int k = 0; k < m.channels && k < 6; ++k)
        if (m.chan[k] >= 0) MIX_settimemult(m.chan[k] - DspCount(), multiplier);
    return 0;
}

int32_t SNDPLATFORM_filteradd(int32_t voice, const SNDFILTERDEF* filter) {
    // The setters above quietly return 0 for a console voice, but here the caller is told that no
    // filter was attached.
    if (!IsMixer(voice) || !snddrv.mixerLinked) return SNDERR_UNSUPPORTED;
    const CHANPUB& m = sndgs.voices[voice];
    int32_t r = 0;
    for (int k = 0; k < m.channels && k < 6; ++k)
        if (m.chan[k] >= 0) r = MIX_filteradd(m.chan[k] - DspCount(), k, filter);
    return r;
}

// Stops the whole sound, whichever of its channels is passed. The channel list is copied first
// because freeing voices may change the record, and if the list is empty the voice itself is
// stopped.
int32_t SNDPLATFORM_stop(int32_t voice) {
    const int32_t v = MasterOf(voice);
    CHANPUB& m = sndgs.voices[v];
    int16_t chans[6];
    std::memcpy(chans, m.chan, sizeof chans);
    const int n = m.channels < 1 ? 1 : m.channels > 6 ? 6 : m.channels;
    if (chans[0] < 0) chans[0] = static_cast<int16_t>(v);
    int32_t r = 0;
    for (int k = n - 1; k >= 0; --k) {
        const int32_t ch = chans[k];
        if (ch < 0) continue;
        if (IsDsp(ch)) {
            SNDDRVSLOT& s = snddrv.slots[ch];
            // The console voice is already gone, so the library voice is still released and the
            // error is reported after the other channels have been stopped.
            if (!s.ax) {
                r = SNDERR_BADHANDLE;
                if (sndgs.voices[ch].state != 0) SNDVOICEI_free(ch);
                continue;
            }
            AXSetVoiceState(s.ax, AX_VOICE_STOP);
            SNDDRV_freeaxvoice(ch, 0);
            s.started = 0;
        } else {
            if (snddrv.mixerLinked) MIXstopfn(ch - DspCount());
            // Stopping a mixer voice may already have freed it through SNDDRV_mixvoicefree, so the
            // state is checked before freeing it here.
            if (sndgs.voices[ch].state != 0) SNDVOICEI_free(ch);
        }
    }
    return r;
}

// Returns a half-open range, with end one past the last voice. With 96 console and 32 mixer
// voices, bit 0x200 gives 0 to 96 and bit 4 gives 96 to 128. The console bit wins if both are set,
// and with neither the range is empty.
void SNDPLATFORM_getvoicerange(uint32_t flags, int32_t* first, int32_t* end) {
    if (flags & 0x200) {
        *first = 0;
        *end = DspCount();
    } else if (flags & 0x4) {
        *first = DspCount();
        *end = sndgs.totalVoices;
    } else {
        *first = *end = 0;
    }
}

int32_t SNDPLATFORM_packetoverhead() {
    return 0;
}
int32_t SNDPLATFORM_packetplaycreate() {
    return 0;
}
int32_t SNDPLATFORM_packetplaydestroy() {
    return 0;
}

int32_t SNDPLATFORM_packetplay(int32_t voice, void* player, const SNDSAMPLEFORMAT* fmt, int32_t timeMult,
                               int32_t lowpass, int32_t highpass) {
    if (!IsMixer(voice) || !snddrv.mixerLinked) return SNDERR_UNSUPPORTED;
    CHANPUB& m = sndgs.voices[voice];
    const int32_t d = DspCount();
    for (int k = 0; k < fmt->channels; ++k) {
        const int32_t cv = m.chan[k];
        MIXplayinitfn(cv - d, fmt->format, 0, player, nullptr, fmt->stretch[k], fmt->channels, 0, 0, -1, 0, k,
                      fmt->stretchLength[k]);
        // The start call's outcome is read from the mixer voice itself. State 0 means no voice was
        // set up, and a used voice without an unpacker means the format cannot be read from
        // packets.
        const SNDMIXVOICE* mv = sndmix.voices ? &sndmix.voices[cv - d] : nullptr;
        if (!mv || mv->state == 0 || !mv->unpacker) {
            if (mv && mv->state != 0 && !mv->unpacker)
                Diag_Printf("sound: sample format %d cannot play from packets; the stream voice is refused",
                            fmt->format);
            // Stops the channels prepared so far, including the one that failed, so a refused
            // stream holds no mixer voices.
            for (int j = 0; j <= k; ++j) MIXstopfn(m.chan[j] - d);
            return mv && mv->state != 0 ? SNDERR_UNSUPPORTED : SNDERR_NOSLOT;
        }
        Snd::Hal::SetPan(cv);
    }
    SNDPLATFORM_setpitch(voice);
    SNDPLATFORM_timemult(voice, timeMult);
    SNDPLATFORM_lowpass(voice, lowpass);
    SNDPLATFORM_highpass(voice, highpass);
    for (int k = 0; k < fmt->channels; ++k) MIXplayfn(m.chan[k] - d);
    return 0;
}

int32_t SNDDRV_getmastervoice(int32_t mixerVoice) {
    return MasterOf(DspCount() + mixerVoice);
}

// Finds which channel of its sound a mixer voice plays, by searching the master's list for it. A
// voice that is not listed counts as channel 0.
int32_t SNDDRV_getsamplechan(int32_t mixerVoice) {
    const int32_t v = DspCount() + mixerVoice;
    const CHANPUB& m = sndgs.voices[MasterOf(v)];
    for (int k = 0; k < 6; ++k)
        if (m.chan[k] == v) return k;
    return 0;
}

// Handed to the mixer in InitMixer so it can report a voice it has let go. The state test makes a
// report for an already freed voice harmless.
void SNDDRV_mixvoicefree(int32_t mixerVoice) {
    const int32_t v = DspCount() + mixerVoice;
    if (sndgs.voices && v < sndgs.totalVoices && sndgs.voices[v].state != 0) SNDVOICEI_free(v);
}

// ---- The library mutex ------------------------------------------------------------------------------------

void SNDI_mutexalloc() {
    // Initialised once, on first use, so locking works before SNDPLATFORM_init has run.
    // Initialising again would wipe the owner of a mutex that is held.
    if (!gMutexReady) {
        OSInitMutex(&snddrv.mutex);
        gMutexReady = true;
    }
}

void SNDI_mutexlock() {
    SNDI_mutexalloc();
    OSLockMutex(&snddrv.mutex);
}

void SNDI_mutexunlock() {
    OSUnlockMutex(&snddrv.mutex);
}

// The mutex stays valid across a stop and restart, so there is nothing to release and gMutexReady
// stays set.
void SNDI_mutexfree() {}

namespace Snd {
// Each pass reads 18 samples of each controller's remote mix into one half of a 36-sample buffer; the
// second half's pass encodes the 36 samples into 18 bytes and sends them to a speaker that can take
// them. No effect bus of this system is routed to a controller and the mixer has no remote mix, so the
// console voices' remote rings are the whole feed.
void SNDDRV_UpdateRmtSpeaker(int32_t half) {
    bool any = false;
    for (int c = 0; c < 4; ++c) {
        int16_t s[18] = {};
        const int32_t n = AXRmtGetSamples(c, s, 18);
        any |= n > 0;
        // A partial read is discarded whole, so the 18 samples are either all real or all silent.
        if (n < 18) std::memset(s, 0, sizeof s);  // not enough ready: silence
        std::memcpy(gRmtBuffer[c] + (half ? 18 : 0), s, sizeof s);
        if (!half) continue;
        // Interrupts stay off from the readiness check to the send, so the answer still holds when
        // the data goes out and the encoder state advances only for packets that are sent.
        const BOOL irq = OSDisableInterrupts();
        if (WPADCanSendStreamData(c)) {
            uint8_t bytes[18];
            WENCGetEncodeData(&gRmtEncoder[c], gRmtStarted[c] ? WENC_FLAG_CONT : WENC_FLAG_FIRST,
                              gRmtBuffer[c], 36, bytes);
            gRmtStarted[c] = true;
            WPADSendStreamData(c, bytes, sizeof bytes);
        } else {
            gRmtStarted[c] = false;  // the speaker's next stream starts its decoder afresh
        }
        OSRestoreInterrupts(irq);
        std::memset(gRmtBuffer[c], 0, sizeof gRmtBuffer[c]);
    }
    // The read position is shared by the four controllers, so it moves once, after all of them
    // have read the same stretch. It stays put when none had samples.
    if (any) AXRmtAdvancePtr(18);
}
}  // namespace Snd
