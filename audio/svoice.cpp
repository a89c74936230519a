// Voices: allocation, handles, key groups, release, pitch and volume.
#include "audio/svoice.h"

#include <algorithm>

#include "audio/snddrv.h"
#include "platform/base/Diag.h"

namespace {

// Hands out voices to sounds, steals them when too few are idle, and applies stop, release,
// volume, pitch and position changes to whole key groups. SNDVOICEI_alloc claims voices and builds
// a handle; calls that take a handle turn it back into a voice with SNDVOICEI_get, and those that
// act on a group walk it through iSNDpatchkey, working on the records in sndgs.voices and the
// platform layer. SNDVOICEI_free ends a voice's use. The calculations at the end derive final
// pitch and volume from the stored values, so a setter stores first, recalculates, then tells the
// platform.
int32_t gSerial = 0;

// Counts state 2 as in use too: that is a key group's leader whose own sound has ended but whose
// record is still held.
bool InUse(const CHANPUB& c) {
    return c.state != 0;
}

// The handle of the sound a voice belongs to.
int32_t SoundHandle(int32_t v) {
    const CHANPUB& c = sndgs.voices[v];
    // Only the master record carries the handle; the other channels hold -1 and point to it
    // through master.
    return c.handle >= 0 ? c.handle : sndgs.voices[c.master].handle;
}

// Stops a voice's sound: every channel of the voice on the platform, then the records.
void StopVoice(int32_t v) {
    SNDPLATFORM_stop(v);
}

// Curve look-ups clamp their index to the table's 128 entries.
int32_t CurveAt(const int8_t* table, int32_t index) {
    index = index < 0 ? 0 : index > 127 ? 127 : index;
    return table[index];
}

}  // namespace

int32_t SNDVOICEI_alloc(int32_t n, int32_t priority, int32_t* handle, int32_t first, int32_t end) {
    // Steps of 256 keep the low byte clear for the master's index. A serial that turns negative
    // restarts at 0, because negative handles are refused.
    gSerial += 256;
    if (gSerial < 0) gSerial = 0;
    if (n < 1 || n > 6) return SNDERR_NOSLOT;
    int32_t reserved[6];
    int count = 0;
    auto isReserved = [&](int32_t v) { return std::find(reserved, reserved + count, v) != reserved + count; };
    for (int k = 0; k < n; ++k) {
        int32_t best = -1;
        for (int32_t v = first; v < end; ++v) {
            if (InUse(sndgs.voices[v]) || isReserved(v)) continue;
            // Among idle voices, the one unused for longest goes first.
            if (best < 0 || sndgs.voices[v].lastTick < sndgs.voices[best].lastTick) best = v;
        }
        if (best < 0) break;
        reserved[count++] = best;
    }
    // With stealing on, a sound may displace others of equal priority; with it off, only lower
    // ones. For priority 50 the threshold is 50 or 49.
    const int32_t threshold = sndgs.applied.voiceStealing ? priority : priority - 1;
    while (count < n) {
        int32_t best = -1;
        for (int32_t v = first; v < end; ++v) {
            const CHANPUB& c = sndgs.voices[v];
            // Idle voices in the range are already reserved by now, so what is left is playing or
            // held. Priority 101 and up is never stolen.
            if (isReserved(v) || c.priority >= 101 || c.priority > threshold) continue;
            if (best < 0 || c.priority < sndgs.voices[best].priority ||
                (c.priority == sndgs.voices[best].priority && c.lastTick < sndgs.voices[best].lastTick))
                best = v;
        }
        if (best < 0) break;
        reserved[count++] = best;
    }
    // No voice has been touched up to here, so a request that cannot be met in full leaves the
    // playing sounds alone.
    if (count < n) return SNDERR_NOSLOT;
    // At most six entries: sorted in place by insertion (std::sort's unrolled small-range path reads as
    // an access past the array to the optimiser, which cannot see that count stays within it).
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && reserved[j - 1] > reserved[j]; --j) std::swap(reserved[j - 1], reserved[j]);
    *handle = gSerial | reserved[0];
    // Stealing one channel stops the whole sound it belongs to, and that sound's key group. The
    // state is read afresh for each entry, as one stop can cover several reserved voices.
    for (int k = 0; k < count; ++k)
        if (InUse(sndgs.voices[reserved[k]])) SNDstop(SoundHandle(reserved[k]));
    for (int k = 0; k < count; ++k) {
        CHANPUB& c = sndgs.voices[reserved[k]];
        c.state = 1;
        c.lastTick = sndgs.ticks100;
        c.priority = static_cast<uint8_t>(priority);
        c.key = 0;
        c.leader = 0;
        if (k == 0) {
            c.handle = *handle;
            c.master = -1;
            // With serial 512 and voices 3 and 7 reserved, the handle is 515, voice 3 lists
            // channels 3, 7 and then -1, and voice 7 gets handle -1 and master 3.
            for (int j = 0; j < 6; ++j) c.chan[j] = static_cast<int16_t>(j < count ? reserved[j] : -1);
        } else {
            c.handle = -1;
            c.master = static_cast<int16_t>(reserved[0]);
            for (int16_t& ch : c.chan) ch = -1;
        }
    }
    return 0;
}

// A voice without a key is released at once. In a key group the leader must outlast the other
// members so that its handle still reaches them: if it ends first it waits in state 2, and the
// last other member to end releases both.
void SNDVOICEI_free(int32_t v) {
    CHANPUB& c = sndgs.voices[v];
    auto release = [](CHANPUB& r) {
        r.state = 0;
        r.key = 0;
        r.leader = 0;
        r.lastTick = sndgs.ticks100;
    };
    if (c.key == 0) {
        release(c);
        return;
    }
    int playing = 0;
    int32_t leader = -1;
    for (int32_t i = 0; i < sndgs.totalVoices; ++i) {
        const CHANPUB& o = sndgs.voices[i];
        // Counts masters only, so a sound of several channels counts once. The voice being freed
        // is still in use here and is counted too.
        if (o.key != c.key || o.handle < 0 || !InUse(o)) continue;
        ++playing;
        if (o.leader) leader = i;
    }
    // Two left, one of them a waiting leader: the other is the voice now ending, so nothing
    // remains for the leader to hold together.
    if (playing == 2 && leader >= 0 && leader != v && sndgs.voices[leader].state == 2) {
        release(c);
        release(sndgs.voices[leader]);
    } else if (leader == v && playing > 1) {
        c.state = 2;
    } else {
        release(c);
    }
}

int32_t SNDVOICEI_get(int32_t handle) {
    const int32_t v = handle & 0xFF;
    if (handle < 0 || v >= sndgs.totalVoices || !sndgs.voices) return SNDERR_BADHANDLE;
    const CHANPUB& c = sndgs.voices[v];
    // The whole handle must match, which rejects stale ones: once voice 3 has been reused under
    // handle 771, the old 515 still maps to index 3 but no longer equals the stored value.
    if (!InUse(c) || c.handle != handle) return SNDERR_BADHANDLE;
    return v;
}

int32_t iSNDpatchkey(int32_t voice, int32_t* cursor) {
    const CHANPUB& c = sndgs.voices[voice];
    // A voice without a key is a group of one, so the cursor only marks whether it has been
    // returned.
    if (c.key == 0) {
        if (*cursor != 0) return -1;
        *cursor = 1;
        return voice;
    }
    for (int32_t i = *cursor; i < sndgs.totalVoices; ++i) {
        const CHANPUB& o = sndgs.voices[i];
        // A waiting leader in state 2 is returned only when it is the voice asked about; other
        // members must be in state 1.
        if (o.key == c.key && o.handle >= 0 && (o.state == 1 || i == voice)) {
            *cursor = i + 1;
            return i;
        }
    }
    *cursor = sndgs.totalVoices;
    return -1;
}

// A waiting leader reads as over here, although its handle is still valid for calls on the group.
int32_t SNDover(int32_t handle) {
    const int32_t v = SNDVOICEI_get(handle);
    return v < 0 || sndgs.voices[v].state != 1 ? 1 : 0;
}

// Gathers the group before stopping anything, because releasing a voice clears the key that the
// walk compares against. Returns the voice index on success, not 0.
int32_t SNDstop(int32_t handle) {
    const int32_t v = SNDVOICEI_get(handle);
    if (v < 0) return v;
    int32_t cursor = 0;
    int32_t group[256];
    int n = 0;
    for (int32_t g; (g = iSNDpatchkey(v, &cursor)) >= 0 && n < 256;) group[n++] = g;
    for (int k = 0; k < n; ++k)
        if (InUse(sndgs.voices[group[k]])) StopVoice(group[k]);
    return v;
}

int32_t SNDrelease(int32_t handle) {
    const int32_t v = SNDVOICEI_get(handle);
    if (v < 0) return v;
    int32_t cursor = 0;
    for (int32_t g; (g = iSNDpatchkey(v, &cursor)) >= 0;) {
        CHANPUB& m = sndgs.voices[g];
        for (int k = 0; k < m.channels && k < 6 && m.chan[k] >= 0; ++k) {
            CHANPUB& c = sndgs.voices[m.chan[k]];
            // A release stage outside the envelope stops the sound, as a negative one does.
            if (c.releaseStage < 0 || c.releaseStage >= c.stageCount || !c.envelope) {
                if (InUse(m)) StopVoice(g);
                break;
            }
            // Moves forward only, so a second release does not restart a stage already reached.
            if (c.stage < c.releaseStage) SNDI_envelopestage(c, c.releaseStage);
        }
    }
    return 0;
}

int32_t SNDvol(int32_t handle, int32_t volume) {
    const int32_t v = SNDVOICEI_get(handle);
    if (v < 0) return v;
    const float level = static_cast<float>(volume) / 127.0f;
    int32_t cursor = 0;
    for (int32_t g; (g = iSNDpatchkey(v, &cursor)) >= 0;) {
        CHANPUB& m = sndgs.voices[g];
        for (int k = 0; k < m.channels && k < 6 && m.chan[k] >= 0; ++k) {
            CHANPUB& c = sndgs.voices[m.chan[k]];
            // Ends a running fade even when the level already matches; otherwise the fade would
            // carry on from the new volume.
            c.fadeRate = 0.0f;
            if (c.fadeLevel != level) {
                c.fadeLevel = level;
                iSNDcalcvol(m.chan[k]);
                Snd::Hal::SetVol(m.chan[k]);
            }
        }
    }
    return 0;
}

int32_t SNDpitchmult(int32_t handle, int32_t multiplier) {
    const int32_t v = SNDVOICEI_get(handle);
    if (v < 0) return v;
    const uint16_t mult = static_cast<uint16_t>(multiplier < 0        ? 0
                                                : multiplier > 0xFFFF ? 0xFFFF
                                                                      : multiplier);
    int32_t cursor = 0;
    for (int32_t g; (g = iSNDpatchkey(v, &cursor)) >= 0;) {
        CHANPUB& m = sndgs.voices[g];
        if (m.pitchMult == mult) return 0;
        m.pitchMult = mult;
        // Only the multiplier changed, so the cached linearPitch is reused and just the final
        // product is redone.
        iSNDcalcpitch(g);
        SNDPLATFORM_setpitch(g);
    }
    return 0;
}

int32_t SND3dpos(int32_t handle, int32_t azimuth, int32_t elevation) {
    const int32_t v = SNDVOICEI_get(handle);
    if (v < 0) return v;
    elevation = elevation < -16384 ? -16384 : elevation > 16383 ? 16383 : elevation;
    int32_t cursor = 0;
    for (int32_t g; (g = iSNDpatchkey(v, &cursor)) >= 0;) {
        CHANPUB& m = sndgs.voices[g];
        if (m.channels != 1) continue;  // multichannel sounds keep their speaker layout
        // The cast wraps the sum around the full turn: 65000 + 1000 becomes 464.
        m.azimuth =
            Snd::gTotalOutputChannels == 1 ? 0 : static_cast<uint16_t>(azimuth + m.baseAzimuth + m.azOffset);
        m.elevation = static_cast<int16_t>(elevation);
        Snd::Hal::SetPan(g);
    }
    return 0;
}

// Reports the calculated level of the handle's own voice, with fade, envelope and master volume
// included, not the value last given to SNDvol.
int32_t SNDCTRL_getprogvol(int32_t handle) {
    const int32_t v = SNDVOICEI_get(handle);
    if (v < 0) return v;
    return SNDI_ftoiround(sndgs.voices[v].vol * 127.0f);
}

int32_t SNDCTRL_timemult(int32_t handle, int32_t multiplier) {
    const int32_t v = SNDVOICEI_get(handle);
    if (v < 0) return v;
    multiplier = multiplier < 2048 ? 2048 : multiplier > 8192 ? 8192 : multiplier;
    int32_t cursor = 0;
    for (int32_t g; (g = iSNDpatchkey(v, &cursor)) >= 0;) {
        sndgs.voices[g].timeMult = static_cast<uint16_t>(multiplier);
        SNDPLATFORM_timemult(g, multiplier);
    }
    return 0;
}

int32_t SNDCTRL_filteradd(int32_t handle, const SNDFILTERDEF* filter) {
    const int32_t v = SNDVOICEI_get(handle);
    if (v < 0) return v;
    int32_t cursor = 0;
    int32_t r = 0;
    for (int32_t g; (g = iSNDpatchkey(v, &cursor)) >= 0;) r = SNDPLATFORM_filteradd(g, filter);
    return r;
}

// ---- Pitch and volume -------------------------------------------------------------------------------------

uint16_t iSNDdetunetolinear(int32_t cents) {
    // 4096 is unity pitch. Whole octaves double or halve it, leaving less than 1200 cents either
    // way for the table.
    int64_t a = 4096;
    while (cents >= 1200) {
        a *= 2;
        cents -= 1200;
    }
    while (cents <= -1200) {
        a /= 2;
        cents += 1200;
    }
    // 13981 / 65536 is about 256 / 1200, so an octave spans 256 table steps: 100 cents gives 21.
    // The shift rounds down, so -1196 to -1199 give -256, which the next line pulls back to -255.
    int32_t k = (cents * 13981) >> 16;
    if (k < -255) k = -255;
    // A negative step drops a full octave and climbs back: -100 cents gives k = -22, so entry 234
    // is used and the extra shift halves the result.
    int64_t r = k >= 0 ? (a * (sndcents[k] + 256)) >> 8 : (a * (sndcents[256 + k] + 256)) >> 9;
    return static_cast<uint16_t>(r > 0xFFFF ? 0xFFFF : r);
}

void iSNDcalcpitch(int32_t voice) {
    CHANPUB& c = sndgs.voices[voice];
    if (c.linearPitch == 0) {
        int32_t cents = c.detune;
        if (c.bendRange != 0) {
            const int32_t b = c.bendCurve ? CurveAt(c.bendCurve.get(), c.bendValue) : c.bendValue;
            // 64 is the centre of the bend. With a range of 200, a value of 96 adds 32 * 200 / 64
            // = 100 cents.
            cents += ((b - 64) * c.bendRange) >> 6;
        }
        if (c.pitchMod && c.pitchModSteps)
            cents += ((c.pitchMod.get()[c.pitchModStep] - 64) * c.pitchModDepth) >> 6;
        c.linearPitch = iSNDdetunetolinear(cents);
        if (c.linearPitch == 0) c.linearPitch = 1;  // 0 marks "recompute"
    }
    // Pitches saturate instead of wrapping.
    const uint32_t p = (uint32_t{c.linearPitch} * c.pitchMult) >> 12;
    // Two 16-bit factors cannot overflow the 32-bit product. A pitchMult of 4096 leaves the pitch
    // unchanged.
    c.finalPitch = static_cast<uint16_t>(p > 0xFFFF ? 0xFFFF : p);
}

void iSNDcalcvol(int32_t voice) {
    CHANPUB& c = sndgs.voices[voice];
    // The constant is about 1 / (127 * 127), so volByte 127, fadeLevel 1 and an envelope of 127 in
    // the upper 16 bits give about 1.0.
    float v =
        static_cast<float>(c.volByte) * c.fadeLevel * static_cast<float>(c.envLevel >> 16) * 0.0000620001f;
    if (c.volMod && c.volModSteps) v = v * static_cast<float>(c.volMod.get()[c.volModStep]) / 127.0f;
    if (c.volCurve) v = static_cast<float>(CurveAt(c.volCurve.get(), SNDI_ftoiround(127.0f * v))) / 127.0f;
    // Master volume comes after the curve, so it scales the result without shifting the curve's
    // look-up point.
    c.vol = v * Snd::gMasterVol;
}
