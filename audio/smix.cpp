// The main-processor mixer: voices as filter chains ending in an unpacker, mixed in slices of 96
// samples with 16-frame gain ramps, a declick on stop, and one wet buffer per effect bus.
#include "audio/smix.h"

#include <cstring>

#include "audio/sbrev.h"
#include "audio/sfilter.h"
#include "audio/sserver.h"
#include "platform/base/Diag.h"

// Mixes the playing voices into one float accumulator per channel and one wet buffer per effect
// bus, then converts the accumulators to integer output. The functions share sndmix and sndfx,
// which MIX_create sets up from the library heap, so that heap must exist first. For each voice
// MIX_playinit builds a filter chain, the setters add to it or adjust it, and MIX_play lets
// MIX_audioslice pull samples from it. A voice ends through MIX_stop, called from outside or by
// the slice when the chain returns a negative count. MIX_destroy gives the memory back.
SNDMIX sndmix;
SNDFXGLOBALS sndfx;
bool fxGlobalsCreated = false;

void (*MIXinitfn)(const SNDMIXCREATE*) = nullptr;
void (*MIXrestorefn)() = nullptr;
void (*MIXaudioslicefn)(int32_t**, int32_t) = nullptr;
void (*MIXplayinitfn)(int32_t, int32_t, int32_t, const void*, const void*, const void*, int32_t, int32_t,
                      int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
void (*MIXplayfn)(int32_t) = nullptr;
void (*MIXstopfn)(int32_t) = nullptr;
void (*MIXsetpitchfn)(int32_t, uint32_t) = nullptr;

void SNDSYS_linkmaincpumixer() {
    MIXinitfn = &MIX_create;
    MIXrestorefn = &MIX_destroy;
    MIXaudioslicefn = &MIX_audioslice;
    MIXplayinitfn = &MIX_playinit;
    MIXplayfn = &MIX_play;
    MIXstopfn = &MIX_stop;
    MIXsetpitchfn = &MIX_setpitch;
}

namespace {
constexpr int kScratchBytes = 1724;
// One slice is 96 floats, or 384 bytes; the other 64 bytes leave room for Align64 to move the
// start up by as much as 63.
constexpr int kAccumBytes = 448;

// The arrays in sndfx hold 8 buses. MIX_create sizes each voice's wet gain arrays by this value,
// so it must not grow while the mixer stands.
int Buses() {
    return Snd::gMaxFxBuses < 8 ? Snd::gMaxFxBuses : 8;
}

// The library heap hands out blocks as they lie; the mixer's records start cleared.
void* Alloc(uint32_t size) {
    void* p = SNDMEMI_allocz(size);
    if (p) std::memset(p, 0, size);
    return p;
}

void* SndNew(uint32_t size) {
    return Alloc(size);
}
void SndDelete(void* p) {
    SNDMEMI_free(p);
}

// The rounded pointer can't be given back to the heap, which finds a block by its exact start.
// That is why the raw pointers are kept beside the aligned ones.
float* Align64(void* p) {
    return reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(p) + 63) & ~uintptr_t{63});
}

// Gives null for an index out of range and also when MIX_create could not get its memory, so the
// calls that take a voice number then do nothing.
SNDMIXVOICE* Voice(int32_t v) {
    if (!sndmix.voices || v < 0 || v >= sndmix.voiceCount) return nullptr;
    return &sndmix.voices[v];
}

void DestroyChain(SNDMIXVOICE& v) {
    SFILTER* f = v.chain;
    while (f) {
        // The link is read before the filter that holds it is freed.
        SFILTER* next = f->next;
        if (f->destroy) f->destroy(f);
        SNDMEMI_free(f);
        f = next;
    }
    // The named pointers refer to filters of the same chain, so they have to be cleared together
    // with it.
    v.chain = v.unpacker = v.stretch = v.rsf = v.lpf = v.hpf = nullptr;
}

SFILTER* NewFilter(uint32_t size) {
    return static_cast<SFILTER*>(Alloc(size < sizeof(SFILTER) ? sizeof(SFILTER) : size));
}

// The second argument is a reference to the voice's own field, so setting it to null at the end
// also tells the next setter to build a new filter.
void RemoveFilter(SNDMIXVOICE& v, SFILTER*& which) {
    if (!which) return;
    SFILTER_remove(&v.chain, which);
    if (which->destroy) which->destroy(which);
    SNDMEMI_free(which);
    which = nullptr;
}

// Spreads a declick value over the first 16 samples: d × 16/17 down to d × 1/17.
void interpolateto0(float* buffer, float& d) {
    for (int i = 0; i < kMixRamp; ++i) buffer[i] += d * static_cast<float>(kMixRamp - i) / 17.0f;
    d = 0.0f;
}

// The gain covers 16/17 of the way in 16 samples, and the sample after them takes the full target.
// From 0 to 0.85 it runs 0.05, 0.10 and so on up to 0.80, then 0.85.
void interpolatemix(const float* in, float* out, float from, float to) {
    for (int k = 0; k < kMixRamp; ++k)
        out[k] += in[k] * (from + static_cast<float>(k + 1) * (to - from) / 17.0f);
}

// A voice without a chain yields 0, which means silence and not the end, so it stays in the
// playing state until it is stopped.
int32_t Pull(SNDMIXVOICE& v, int32_t frames, float* out) {
    if (!v.chain) return 0;
    return v.chain->process(v.chain, frames, out, sndmix.scratch[1], 0);
}

// The 16-frame ramp toward the target gains; returns the frames it mixed (0 or 16).
int32_t volramp(SNDMIXVOICE& v) {
    float* in = sndmix.scratch[0];
    const int32_t n = Pull(v, kMixRamp, in);
    // Without samples there is nothing to ramp over, so the gains jump to their targets. A
    // negative count is passed on, because it tells MIX_audioslice to end the voice.
    if (n <= 0) {
        std::memcpy(v.dry, v.dryTarget, sizeof v.dry);
        for (int b = 0; b < Buses(); ++b) v.wet[b] = v.wetTarget[b];
        return n < 0 ? n : 0;
    }
    // Kept here as well as in the slice, since the pull that follows the ramp may yield nothing
    // and a stop still needs the last sample mixed.
    v.last = in[kMixRamp - 1];
    auto mix = [&](float* out, float& cur, float target) {
        if (!out) return;
        if (cur != target) {
            interpolatemix(in, out, cur, target);
            cur = target;
        } else if (cur != 0.0f) {
            sndmix.mixc(kMixRamp, in, out, cur);
        }
    };
    // An inactive bus takes its new gain at once, so no old ramp is left over for when the bus
    // becomes active.
    for (int b = 0; b < Buses(); ++b)
        if (sndfx.state[b] == 1)
            mix(sndfx.wet[b], v.wet[b], v.wetTarget[b]);
        else
            v.wet[b] = v.wetTarget[b];
    for (int c = 0; c < sndmix.channels; ++c) mix(sndmix.accum[c], v.dry[c], v.dryTarget[c]);
    return kMixRamp;
}
}  // namespace

void mixc(int32_t n, const float* in, float* out, float g) {
    for (int32_t i = 0; i < n; ++i) out[i] += g * in[i];
}

void MIX_reset() {
    sndmix.frameLimit = 192;
    sndmix.mixc = &mixc;
    sndmix.decode16 = &decode16x87;
}

// Does nothing when the buses already exist. A bus whose buffer can't be had keeps a null pointer,
// which the mixing code tests for.
void MIX_createFxglobals() {
    if (fxGlobalsCreated) return;
    std::memset(&sndfx, 0, sizeof sndfx);
    for (int b = 0; b < Buses(); ++b) {
        sndfx.wet[b] = static_cast<float*>(Alloc(sizeof(float) * kMixSlice));
        if (!sndfx.wet[b]) Diag_Printf("sound: the heap does not hold effect bus %d's wet buffer", b);
    }
    fxGlobalsCreated = true;
}

void MIX_destroyFxglobals() {
    if (!fxGlobalsCreated) return;
    // Goes through all 8 slots and not just Buses(), so each buffer is released even if the bus
    // limit has dropped since.
    for (int b = 0; b < 8; ++b) {
        if (sndfx.wet[b]) SNDMEMI_free(sndfx.wet[b]);
        sndfx.wet[b] = nullptr;
        sndfx.state[b] = 0;
    }
    fxGlobalsCreated = false;
}

void MIX_create(const SNDMIXCREATE* params) {
    Snd::BREVSetNew(&SndNew);
    Snd::BREVSetDelete(&SndDelete);
    Snd::Brev::System::SetMemCpy(&Snd::Util::MemCpy);
    SNDSYS_entercritical();
    // This wipes the pointers of an earlier mixer, so MIX_destroy has to run before a second
    // create or its blocks are no longer reachable.
    std::memset(&sndmix, 0, sizeof sndmix);
    sndmix.rate = params->rate;
    sndmix.endOfVoice = params->endOfVoice;
    sndmix.voiceCount = params->voices;
    sndmix.channels = params->channels < kMixMaxChannels ? params->channels : kMixMaxChannels;
    sndmix.extra = params->extra;
    MIX_createFxglobals();
    for (int b = 0; b < 8; ++b) sndfx.state[b] = 0;
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        sndmix.scratchAlloc[i] = Alloc(kScratchBytes);
        ok &= sndmix.scratchAlloc[i] != nullptr;
        sndmix.scratch[i] = sndmix.scratchAlloc[i] ? Align64(sndmix.scratchAlloc[i]) : nullptr;
    }
    for (int c = 0; c < sndmix.channels; ++c) {
        sndmix.accumAlloc[c] = Alloc(kAccumBytes);
        ok &= sndmix.accumAlloc[c] != nullptr;
        sndmix.accum[c] = sndmix.accumAlloc[c] ? Align64(sndmix.accumAlloc[c]) : nullptr;
    }
    const int buses = Buses() > 0 ? Buses() : 1;
    const uint32_t per = sizeof(SNDMIXVOICE) + 2 * sizeof(float) * static_cast<uint32_t>(buses);
    sndmix.voiceBlock = static_cast<uint8_t*>(Alloc(per * sndmix.voiceCount + 1));
    // The voice count falls to 0 and voices stays null, so no voice can be prepared or mixed.
    // Whatever was obtained stays recorded in sndmix for MIX_destroy to free.
    if (!ok || !sndmix.voiceBlock) {
        Diag_Printf("sound: the heap does not hold the mixer's buffers; the mixer plays no voices");
        sndmix.voiceCount = 0;
    } else {
        sndmix.voices = reinterpret_cast<SNDMIXVOICE*>(sndmix.voiceBlock);
        // The gain arrays follow the voice records in the same block, current gains before
        // targets. With 4 buses, voice 1 has wet at gains + 8 and wetTarget at gains + 12.
        float* gains = reinterpret_cast<float*>(sndmix.voiceBlock + sizeof(SNDMIXVOICE) * sndmix.voiceCount);
        for (int v = 0; v < sndmix.voiceCount; ++v) {
            sndmix.voices[v].wet = gains + 2 * buses * v;
            sndmix.voices[v].wetTarget = gains + 2 * buses * v + buses;
        }
    }
    // Rows by format: 7 PCM, 10 XA, 4 and 22 MT; 16 and 23 have rows without unpackers. The state
    // sizes are the host records'.
    const SNDMIXUNPACKER pcm[3] = {{&SFILTER_unpackfinit, sizeof(SFILTERUNPACK)},
                                   {&SFILTER_unpacklfinit, sizeof(SFILTERUNPACK)},
                                   {&SFILTER_unpackpfinit, sizeof(SFILTERUNPACK)}};
    const SNDMIXUNPACKER xa[3] = {{&SFILTER_unpackxafinit, sizeof(SFILTERUNPACK)},
                                  {&SFILTER_unpackxalfinit, sizeof(SFILTERUNPACK)},
                                  {&SFILTER_unpackxapfinit, sizeof(SFILTERUNPACK)}};
    const SNDMIXUNPACKER mt[3] = {{&SFILTER_unpackmtfinit, sizeof(SFILTERUNPACK)},
                                  {&SFILTER_unpackmtlfinit, sizeof(SFILTERUNPACK)},
                                  {&SFILTER_unpackmtpfinit, sizeof(SFILTERUNPACK)}};
    // Rows 4 and 5 are left as the memset made them, and MIX_playinit recognises them by their
    // null init.
    std::memcpy(sndmix.unpack[0], pcm, sizeof pcm);
    std::memcpy(sndmix.unpack[1], xa, sizeof xa);
    std::memcpy(sndmix.unpack[2], mt, sizeof mt);
    std::memcpy(sndmix.unpack[3], mt, sizeof mt);
    MIX_reset();
    for (int c = 0; c < sndmix.channels; ++c) {
        sndmix.convert[c] = &SFILTER_ft24_32;
        if (sndmix.accum[c]) std::memset(sndmix.accum[c], 0, sizeof(float) * kMixSlice);
    }
    SNDSYS_leavecritical();
}

void MIX_destroy() {
    SNDSYS_entercritical();
    // Chains go first, because the voice records that lead to them lie in voiceBlock, which is
    // freed below.
    for (int v = 0; v < sndmix.voiceCount && sndmix.voices; ++v) DestroyChain(sndmix.voices[v]);
    MIX_destroyFxglobals();
    if (sndmix.voiceBlock) SNDMEMI_free(sndmix.voiceBlock);
    for (int i = 0; i < 2; ++i)
        if (sndmix.scratchAlloc[i]) SNDMEMI_free(sndmix.scratchAlloc[i]);
    for (int c = 0; c < kMixMaxChannels; ++c)
        if (sndmix.accumAlloc[c]) SNDMEMI_free(sndmix.accumAlloc[c]);
    // With voices null and the count 0, later calls for a voice fall out at Voice, and a second
    // destroy finds nothing to free.
    std::memset(&sndmix, 0, sizeof sndmix);
    SNDSYS_leavecritical();
}

namespace {
int FormatRow(int32_t format) {
    switch (format) {
        case 7:
            return 0;
        case 10:
            return 1;
        case 4:
            return 2;
        case 22:
            return 3;
        case 16:
            return 4;
        case 23:
            return 5;
        default:
            return -1;
    }
}
}  // namespace

void MIX_playinit(int32_t voice, int32_t format, int32_t sourceKind, const void* data,
                  const void* codingTables, const void* stretchTable, int32_t channels, int32_t frames,
                  int32_t loopStart, int32_t loopLength, int32_t flags, int32_t channel,
                  int32_t stretchLength) {
    SNDMIXVOICE* v = Voice(voice);
    if (!v) return;
    // Whatever the previous sound's setters built is dropped here, so pitch, filters and time
    // stretch have to be set after this call. Gain targets are left alone and carry over.
    DestroyChain(*v);
    v->state = 1;
    v->frames = frames;
    const int row = FormatRow(format);
    if (row < 0) return;
    // A sourceKind of 0 picks the packet-fed column whatever the loop length is. Format 10 with
    // sourceKind 1 and a loop length of 400 gives row 1, column 1, the looped XA unpacker.
    const int column = sourceKind == 0 ? 2 : (loopLength > 0 ? 1 : 0);
    const SNDMIXUNPACKER& u = sndmix.unpack[row][column];
    if (!u.init) return;  // the voice plays nothing
    SFILTER* f = NewFilter(u.size);
    if (!f) {
        Diag_Printf("sound: the heap does not hold mixer voice %d's unpacker; the voice is refused", voice);
        v->state = 0;
        return;
    }
    const UNPACKINITPARAMS p{voice,      data,  codingTables, frames,  loopStart,
                             loopLength, flags, channel,      channels};
    // The filter is not in the chain yet, so DestroyChain would not find it and it has to be freed
    // on the spot.
    if (u.init(f, &p) < 0) {
        if (f->destroy) f->destroy(f);
        SNDMEMI_free(f);
        Diag_Printf("sound: the heap does not hold mixer voice %d's decoder; the voice is refused", voice);
        v->state = 0;
        return;
    }
    f->priority = kFilterPriUnpacker;
    SFILTER_add(&v->chain, f);
    v->unpacker = f;
    // From here on a failure costs only the stretching, since the unpacker is already in place and
    // the voice can play without it.
    if (!stretchTable) return;
    const uint8_t* table = static_cast<const uint8_t*>(stretchTable);
    const int32_t n = SFILTER_timestretchsegment(table, stretchLength);
    if (n <= 0) {
        Diag_Printf("sound: mixer voice %d's time-stretch table (%d bytes) is refused; it plays unstretched",
                    voice, stretchLength);
        return;
    }
    SFILTER* ts = NewFilter(SFILTER_timestretchsize(n));
    if (!ts) {
        Diag_Printf("sound: the heap does not hold mixer voice %d's time stretcher; it is left out", voice);
        return;
    }
    SFILTER_timestretchinit(reinterpret_cast<SFILTERTS*>(ts), table, static_cast<uint32_t>(stretchLength));
    ts->flag = sourceKind == 0 ? 1 : 0;  // packet-fed: the stretcher waits for its input
    SFILTER_add(&v->chain, ts);
    v->stretch = ts;
}

// Current gains are set straight to the targets, so a voice starts at full gain without a ramp.
// Clearing last means that a stop before the first slice leaves no declick.
void MIX_play(int32_t voice) {
    SNDMIXVOICE* v = Voice(voice);
    if (!v) return;
    std::memcpy(v->dry, v->dryTarget, sizeof v->dry);
    for (int b = 0; b < Buses(); ++b) v->wet[b] = v->wetTarget[b];
    v->gainsChanged = 0;
    v->last = 0.0f;
    v->state = 2;
}

void MIX_stop(int32_t voice) {
    SNDMIXVOICE* v = Voice(voice);
    if (!v) return;
    // What the voice last put out would otherwise drop to zero in one step. A last sample of 1000
    // at gain 0.5 adds 500 to the declick, and a later slice fades that from about 471 to 29 over
    // 16 samples. Values from several stopped voices add up.
    if (v->state == 2 && v->last != 0.0f) {
        for (int c = 0; c < sndmix.channels; ++c) sndmix.declick[c] += v->last * v->dry[c];
        for (int b = 0; b < Buses(); ++b) sndfx.declick[b] += v->last * v->wet[b];
    }
    DestroyChain(*v);
    v->state = 0;
}

void MIX_setpitch(int32_t voice, uint32_t step) {
    SNDMIXVOICE* v = Voice(voice);
    if (!v) return;
    if (step > 0x40000) step = 0x40000;
    // The resampler is built on the first call and stays in the chain until the chain is
    // destroyed; later calls only change its step.
    if (!v->rsf) {
        SFILTER* f = NewFilter(sizeof(SFILTERRSF));
        if (!f) {
            Diag_Printf("sound: the heap does not hold mixer voice %d's resampler; its pitch stays", voice);
            return;
        }
        SFILTER_rsfinit(reinterpret_cast<SFILTERRSF*>(f));
        SFILTER_add(&v->chain, f);
        v->rsf = f;
    }
    SFILTER_rsfsetpitch(reinterpret_cast<SFILTERRSF*>(v->rsf), step);
}

void MIX_settimemult(int32_t voice, int32_t multiplier) {
    SNDMIXVOICE* v = Voice(voice);
    if (v && v->stretch) SFILTER_timestretchsetratio(reinterpret_cast<SFILTERTS*>(v->stretch), multiplier);
}

void MIX_setlowpass(int32_t voice, float fraction) {
    SNDMIXVOICE* v = Voice(voice);
    if (!v) return;
    // Written as a negation so that NaN, like 1.0 and above, removes the filter.
    if (!(fraction < 1.0f)) {
        RemoveFilter(*v, v->lpf);
        return;
    }
    if (fraction < 0.0f) fraction = 0.0f;
    const bool fresh = !v->lpf;
    if (fresh) {
        v->lpf = NewFilter(sizeof(SFILTERLPF));
        if (!v->lpf) {
            Diag_Printf("sound: the heap does not hold mixer voice %d's low-pass; it is left out", voice);
            return;
        }
    }
    // The cutoff is scaled by 128 but the rate by 256, so the fraction counts from half the sample
    // rate: 0.5 at 48000 gives 3072000, which is 12000 on the rate's scale.
    const int32_t cutoff = SNDI_ftoiround(fraction * static_cast<float>(sndmix.rate)) << 7;
    const int32_t rate = static_cast<int32_t>(sndmix.rate << 8);
    SFILTERLPF* f = reinterpret_cast<SFILTERLPF*>(v->lpf);
    if (fresh) {
        SFILTER_createLPFRC(f, cutoff, rate, 256);
        SFILTER_add(&v->chain, v->lpf);
    } else {
        SFILTER_modifyLPFRC(f, cutoff, rate, 256);
    }
}

void MIX_sethighpass(int32_t voice, int32_t cutoff) {
    SNDMIXVOICE* v = Voice(voice);
    if (!v) return;
    // Zero and below mean no high-pass. Above that the cutoff is in the rate's own unit, as both
    // are shifted by 8.
    if (cutoff < 1) {
        RemoveFilter(*v, v->hpf);
        return;
    }
    const bool fresh = !v->hpf;
    if (fresh) {
        v->hpf = NewFilter(sizeof(SFILTERHPF));
        if (!v->hpf) {
            Diag_Printf("sound: the heap does not hold mixer voice %d's high-pass; it is left out", voice);
            return;
        }
    }
    SFILTERHPF* f = reinterpret_cast<SFILTERHPF*>(v->hpf);
    const int32_t rate = static_cast<int32_t>(sndmix.rate << 8);
    if (fresh) {
        SFILTER_createHPFFIR8(f, cutoff << 8, rate);
        SFILTER_add(&v->chain, v->hpf);
    } else {
        SFILTER_modifyHPFFIR8(f, cutoff << 8, rate);
    }
}

// Returns 0 on success, -1 for a bad voice or a null definition and -9 when the heap is full. The
// voice keeps no separate pointer to the filter, so it lives until the whole chain is destroyed.
int32_t MIX_filteradd(int32_t voice, int32_t channel, const SNDFILTERDEF* def) {
    SNDMIXVOICE* v = Voice(voice);
    if (!v || !def) return -1;
    SFILTER* f = NewFilter(def->stateSize);
    if (!f) {
        Diag_Printf("sound: the heap does not hold a filter for mixer voice %d; it is left out", voice);
        return -9;
    }
    // Runs on the cleared state before the fields below are filled in, so those values replace
    // anything that setup wrote there.
    if (def->setup) def->setup(f, def->user, channel);
    f->priority = def->priority;
    f->process = def->process;
    f->destroy = def->destroy;
    f->channel = static_cast<uint8_t>(channel);
    SFILTER_add(&v->chain, f);
    return 0;
}

float* MIX_getwetbuffer(int32_t bus) {
    return bus >= 0 && bus < 8 ? sndfx.wet[bus] : nullptr;
}

// Only the target changes. A playing voice moves to it over the first 16 frames of its next slice.
void SNDMIX_setdrygain(int32_t voice, int32_t channel, float gain) {
    SNDMIXVOICE* v = Voice(voice);
    if (!v || channel < 0 || channel >= kMixMaxChannels) return;
    v->dryTarget[channel] = gain;
    v->gainsChanged = 1;
}

void SNDMIX_setwetgain(int32_t voice, int32_t bus, float gain) {
    SNDMIXVOICE* v = Voice(voice);
    if (!v || bus < 0 || bus >= Buses()) return;
    v->wetTarget[bus] = gain;
    v->gainsChanged = 1;
}

// Writes at most 96 frames, so a longer stretch takes several calls. The ramps and declicks span
// 16 frames whatever n is, so n should not be below that.
void MIX_audioslice(int32_t** out, int32_t n) {
    if (n > kMixSlice) n = kMixSlice;
    for (int b = 0; b < Buses(); ++b)
        if (sndfx.state[b] == 1 && sndfx.wet[b] && sndfx.declick[b] != 0.0f)
            interpolateto0(sndfx.wet[b], sndfx.declick[b]);
    for (int c = 0; c < sndmix.channels; ++c) {
        if (!sndmix.accum[c]) continue;
        // Only the accumulators are cleared here; the wet buffers are added to as they stand.
        std::memset(sndmix.accum[c], 0, sizeof(float) * static_cast<size_t>(n));
        if (sndmix.declick[c] != 0.0f) interpolateto0(sndmix.accum[c], sndmix.declick[c]);
    }
    for (int i = 0; i < sndmix.voiceCount && sndmix.voices; ++i) {
        SNDMIXVOICE& v = sndmix.voices[i];
        if (v.state != 2) continue;
        int32_t r = 0;
        if (v.gainsChanged) {
            // Overwrites scratch[0] and mixes it before the pull below uses the same buffer. With
            // n = 96 and a ramp of 16, that pull asks for 80 frames and they are mixed from offset
            // 16.
            r = volramp(v);
            v.gainsChanged = 0;
        }
        int32_t got = r < 0 ? r : Pull(v, n - r, sndmix.scratch[0]);
        if (got < 0) {
            // The voice is stopped before the callback runs, so the callback finds it free. This
            // slice's declicks are already in the buffers, so the one left here sounds in the next
            // slice.
            MIX_stop(i);
            if (sndmix.endOfVoice) sndmix.endOfVoice(i);
            continue;
        }
        // Zero means that no samples are ready now; the voice goes on playing and is asked again
        // next slice.
        if (got == 0) continue;
        const float* in = sndmix.scratch[0];
        v.last = in[got - 1];
        for (int c = 0; c < sndmix.channels; ++c)
            if (v.dry[c] != 0.0f && sndmix.accum[c]) sndmix.mixc(got, in, sndmix.accum[c] + r, v.dry[c]);
        for (int b = 0; b < Buses(); ++b)
            if (sndfx.state[b] == 1 && v.wet[b] != 0.0f && sndfx.wet[b])
                sndmix.mixc(got, in, sndfx.wet[b] + r, v.wet[b]);
    }
    // Runs after the last voice and before the output filters and conversion, so what it adds to
    // the accumulators is still heard.
    if (sndmix.sliceHook) sndmix.sliceHook(n);
    for (int c = 0; c < sndmix.channels; ++c) {
        if (!sndmix.accum[c] || !out[c]) continue;
        if (sndmix.outFilter[c]) sndmix.outFilter[c](sndmix.accum[c], n);
        sndmix.convert[c](sndmix.accum[c], out[c], n);
    }
}
