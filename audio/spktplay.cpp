/*
 * Streams sound from packets the caller submits. Each player lives in caller-supplied memory as a
 * header followed by a ring of slots that hold pointers, not samples. Channels read the ring
 * independently, and a packet is handed back only after its last channel has moved past it.
 * Releases and played-frame counts go into one queue shared by the players, and a later flush
 * turns them into callbacks. The working order is create, start, submit, then stop and destroy;
 * starting clears the ring, so packets have to be submitted after it.
 */
#include "audio/spktplay.h"

#include <cstring>

#include "audio/sgp.h"
#include "audio/smix.h"
#include "audio/snddrv.h"
#include "audio/sserver.h"
#include "audio/svoice.h"

SNDPPS sndpps;
SNDPKTPLAYER* sndpktplayers[kPktPlayers];

namespace {

// Gives null for an index out of range and for an unused entry alike, so one test covers both.
SNDPKTPLAYER* P(int32_t player) {
    return player >= 0 && player < kPktPlayers ? sndpktplayers[player] : nullptr;
}

// Callback addresses are kept in 32-bit fields and widened through uintptr_t again before each
// call.
template <typename F>
uint32_t CodeAddress(F fn) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(fn);
    return ptr32_detail::Narrow(reinterpret_cast<const void*>(a), "packet-player callback");
}

// On false nothing was stored, so the caller must hold on to its report and try again later.
bool Queue(int16_t kind, int32_t player, int32_t value) {
    if (sndpps.count >= kPktQueue) return false;
    sndpps.entries[sndpps.count++] = SNDPKTCALLBACK{kind, static_cast<int16_t>(player), value};
    return true;
}

// Returns the slot after pos: in a ring of 4, 2 gives 3 and 3 gives 0.
int16_t Wrap(const SNDPKTPLAYER* p, int32_t pos) {
    return static_cast<int16_t>(pos + 1 >= p->slotCount ? 0 : pos + 1);
}

// Releases the packet at the release position once every channel has taken beyond it. With the
// callback queue full the release waits (the position stays) for a later get.
void ReleaseTaken(SNDPKTPLAYER* p, int32_t player) {
    // The counters run in packets while releasePos is a ring index, so both have to advance
    // together.
    while (p->released < p->taken) {
        const SNDPKTSLOT& s = p->Slots()[p->releasePos];
        // Channel 0's data address is what identifies the packet to its owner.
        if (p->releaseCb && !Queue(1, player, static_cast<int32_t>(s.data[0].raw()))) return;
        p->releasePos = Wrap(p, p->releasePos);
        ++p->released;
    }
}

}  // namespace

int32_t SNDPKTPLAY_create(SNDPKTRELEASECB release, SNDPKTFRAMESCB frames, void* userData, void* memory,
                          int32_t size) {
    // One slot always stays empty, so a ring of 2 slots is the smallest that can hold a packet.
    if (!memory || size < SNDPKTPLAY_overhead(2)) return -6;  // room for fewer than 2 slots
    SNDSYS_entercritical();
    int32_t index = -9;
    for (int32_t i = 0; i < kPktPlayers; ++i)
        if (!sndpktplayers[i]) {
            index = i;
            break;
        }
    if (index >= 0) {
        SNDPKTPLAYER* p = static_cast<SNDPKTPLAYER*>(memory);
        std::memset(p, 0, sizeof *p);
        // Zero would pass the voice >= 0 test in stop, so a player without a voice holds -1.
        p->voice = -1;
        // 160 bytes go to the header and 32 to each slot: 416 bytes give (416 - 160) / 32 = 8
        // slots. The cap keeps the count within its 16-bit field.
        p->slotCount = static_cast<int16_t>((size - 160) / 32 > 0x7FFF ? 0x7FFF : (size - 160) / 32);
        p->memory = static_cast<uint8_t*>(memory);
        p->releaseCb = release ? CodeAddress(release) : 0;
        p->framesCb = frames ? CodeAddress(frames) : 0;
        p->userData = userData;
        sndpktplayers[index] = p;
    }
    SNDSYS_leavecritical();
    return index;
}

// Resets the player for a new stream by wiping the whole header and putting back only the slot
// count, memory, two callbacks and user data. The end callback is not among them, so a caller that
// needs it must restore it.
int32_t SNDPKTPLAYI_prepare(int32_t player, int32_t voice, int32_t rate, int32_t channels, int32_t format,
                            int32_t highChannel) {
    SNDPKTPLAYER* p = P(player);
    if (!p || channels < 1 || channels > 6) return -1;
    const int16_t slots = p->slotCount;
    const ptr32<uint8_t> memory = p->memory;
    const uint32_t rc = p->releaseCb, fc = p->framesCb;
    const ptr32<void> user = p->userData;
    std::memset(p, 0, sizeof *p);
    p->slotCount = slots;
    p->memory = memory;
    p->releaseCb = rc;
    p->framesCb = fc;
    p->userData = user;
    p->voice = voice;
    p->rate = static_cast<uint16_t>(rate);
    p->channels = static_cast<uint8_t>(channels);
    p->format = static_cast<uint8_t>(format);
    // Frame reports are accepted from this channel alone; an index outside the stream's channels
    // falls back to 0.
    p->high = static_cast<uint8_t>(highChannel >= 0 && highChannel < channels ? highChannel : 0);
    return 0;
}

// The slowest channel decides: with 8 slots and channels still holding 3 and 5 packets, 8 - 1 - 5
// = 2 more fit.
int32_t SNDPKTPLAY_submitspace(int32_t player) {
    SNDPKTPLAYER* p = P(player);
    if (!p) return 0;
    int32_t most = 0;
    for (int c = 0; c < p->channels; ++c)
        if (p->available[c] > most) most = p->available[c];
    return p->slotCount - 1 - most;
}

// Stores only the packet's pointers, so the sample data must stay valid until the release callback
// names it. Returns the packet's number, counted from 0 since the last reset, or -13 when the ring
// has no room.
int32_t SNDPKTPLAY_submit(int32_t player, const SNDPACKET* packet) {
    SNDPKTPLAYER* p = P(player);
    if (!p || !packet) return -1;
    if (SNDPKTPLAY_submitspace(player) <= 0) return -13;
    SNDPKTSLOT& s = p->Slots()[p->writePos];
    s.number = p->submitted;
    // Bit 0 carries the continued flag and the rest the length: 480 continued frames are stored as
    // 961.
    s.frames = packet->frames * 2 + (packet->continued ? 1 : 0);
    for (int c = 0; c < 6; ++c)
        s.data[c] = static_cast<const uint8_t*>(c < p->channels ? packet->data[c] : nullptr);
    for (int c = 0; c < p->channels; ++c) ++p->available[c];
    p->framesSubmitted += packet->frames;
    const int32_t number = static_cast<int32_t>(p->submitted++);
    p->writePos = Wrap(p, p->writePos);
    return number;
}

// Counts frames still waiting for some channel plus those taken by every channel but not yet
// reported as played.
int32_t SNDPKTPLAY_framesoutstanding(int32_t player) {
    SNDPKTPLAYER* p = P(player);
    return p ? static_cast<int32_t>(p->framesSubmitted + p->framesInPlay) : 0;
}

// Hands one channel its next packet and moves that channel's cursor. With nothing queued it
// returns null, zero frames and a byte count of -1.
const uint8_t* SNDPKTPLAYI_get(int32_t player, int32_t channel, int32_t* frames, int32_t* continued,
                               int32_t* bytes) {
    *frames = 0;
    if (continued) *continued = 0;
    if (bytes) *bytes = -1;
    SNDPKTPLAYER* p = P(player);
    if (!p || channel < 0 || channel >= p->channels) return nullptr;
    // Releasing happens at the start of a get, so a packet is not released by the call that hands
    // it out. It comes before the availability check, so the last packet is still released when
    // the ring has run dry.
    ReleaseTaken(p, player);
    if (p->available[channel] <= 0) return nullptr;
    const SNDPKTSLOT& s = p->Slots()[p->readPos[channel]];
    *frames = static_cast<int32_t>(s.frames >> 1);
    if (continued) *continued = static_cast<int32_t>(s.frames & 1);
    p->readPos[channel] = Wrap(p, p->readPos[channel]);
    --p->available[channel];
    ++p->chanTaken[channel];
    // The lowest count tells how many packets all channels have taken: counts of 3 and 2 mean 2.
    uint32_t least = p->chanTaken[0];
    for (int c = 1; c < p->channels; ++c)
        if (p->chanTaken[c] < least) least = p->chanTaken[c];
    // A get adds one to a single count, so the minimum rises by at most one, and then s is the
    // very packet that has just been completed. Its frames move from waiting to in play once, not
    // once per channel.
    if (least > p->taken) {
        p->taken = least;
        p->framesSubmitted -= s.frames >> 1;
        p->framesInPlay += s.frames >> 1;
    }
    if (bytes && p->endCb) {
        const uint8_t* at = s.data[channel].get();
        const uint8_t* end = reinterpret_cast<SNDPKTENDCB>(static_cast<uintptr_t>(p->endCb))(
            s.data[0].get(), p->userData.get());
        // The channel's data ends at the nearest start of another channel above it, or else at the
        // packet's end. With channels at offsets 0 and 512 and an end of 1024, each gets 512
        // bytes.
        for (int c = 0; c < p->channels; ++c) {
            const uint8_t* other = s.data[c].get();
            if (other > at && (!end || other < end)) end = other;
        }
        if (end && end >= at) *bytes = static_cast<int32_t>(end - at);
    }
    return s.data[channel].get();
}

// Sums the packets this channel has yet to take, walking a copy of its cursor so that nothing is
// consumed.
int32_t SNDPKTPLAYI_framesavailable(int32_t player, int32_t channel) {
    const SNDPKTPLAYER* p = P(player);
    if (!p || channel < 0 || channel >= p->channels) return 0;
    int32_t frames = 0;
    int32_t at = p->readPos[channel];
    for (int32_t i = 0; i < p->available[channel]; ++i) {
        frames += static_cast<int32_t>(const_cast<SNDPKTPLAYER*>(p)->Slots()[at].frames >> 1);
        at = at + 1 >= p->slotCount ? 0 : at + 1;
    }
    return frames;
}

// Start carries this callback over its reset; a direct prepare clears it.
void SNDPKTPLAYI_setendcallback(int32_t player, SNDPKTENDCB end) {
    SNDPKTPLAYER* p = P(player);
    if (p) p->endCb = end ? CodeAddress(end) : 0;
}

// Counts frames as played for one channel only, so a stereo stream isn't counted twice. The amount
// is limited to what is in play: 300 frames with 200 in play count as 200.
void SNDPKTPLAYI_freeframes(int32_t player, int32_t channel, int32_t frames) {
    SNDPKTPLAYER* p = P(player);
    if (!p || channel != p->high || frames <= 0) return;
    const uint32_t n =
        static_cast<uint32_t>(frames) < p->framesInPlay ? static_cast<uint32_t>(frames) : p->framesInPlay;
    p->framesInPlay -= n;
    if (!p->framesCb) return;
    // A full queue never loses the count: it joins this player's last queued report, or the next one.
    for (int32_t i = sndpps.count - 1; i >= 0; --i) {
        SNDPKTCALLBACK& e = sndpps.entries[i];
        if (e.player == player && e.kind == 0) {
            // While there is room, a fresh entry is queued below; merging is for a full queue
            // only.
            if (sndpps.count < kPktQueue) break;
            e.value += static_cast<int32_t>(n + p->pendingFrames);
            p->pendingFrames = 0;
            return;
        }
    }
    // Frames that found no place are added here: 96 left over plus 96 new are reported as 192.
    if (Queue(0, player, static_cast<int32_t>(n + p->pendingFrames)))
        p->pendingFrames = 0;
    else
        p->pendingFrames += n;
}

// Delivers the queued reports of all players in queue order. Kind 1 returns a packet by its
// channel 0 address, kind 0 reports played frames.
void SNDPKTPLAYI_flushcallbackdata() {
    const int32_t count = sndpps.count;
    sndpps.count = 0;
    for (int32_t i = 0; i < count; ++i) {
        const SNDPKTCALLBACK e = sndpps.entries[i];
        SNDPKTPLAYER* p = P(e.player);
        // The player may have been destroyed after its report was queued.
        if (!p) continue;
        if (e.kind == 1 && p->releaseCb)
            reinterpret_cast<SNDPKTRELEASECB>(static_cast<uintptr_t>(p->releaseCb))(
                PtrOf<const void>(static_cast<uint32_t>(e.value)), p->userData.get());
        else if (e.kind == 0 && p->framesCb)
            reinterpret_cast<SNDPKTFRAMESCB>(static_cast<uintptr_t>(p->framesCb))(e.player, e.value,
                                                                                  p->userData.get());
    }
}

// Stops the voice, delivers queued reports, then returns the remaining packets. The flush comes
// before the counters are cleared, and packets already queued for release count as released, so
// the loop below doesn't return them again.
int32_t SNDPKTPLAY_stop(int32_t player) {
    SNDPKTPLAYER* p = P(player);
    if (!p) return -1;
    if (p->voice >= 0) SNDstop(p->voice);
    SNDPKTPLAYI_flushcallbackdata();
    // Packets the voice never finished go back to the owner too, or their memory would stay taken.
    if (p->releaseCb) {
        const auto release = reinterpret_cast<SNDPKTRELEASECB>(static_cast<uintptr_t>(p->releaseCb));
        // Runs up to submitted rather than taken: with 5 submitted and 2 released, 3 go back,
        // played or not.
        while (p->released < p->submitted) {
            const SNDPKTSLOT& s = p->Slots()[p->releasePos];
            p->releasePos = Wrap(p, p->releasePos);
            ++p->released;
            release(s.data[0].get(), p->userData.get());
        }
    }
    p->released = p->taken = p->submitted = 0;
    p->framesSubmitted = p->framesInPlay = p->pendingFrames = 0;
    for (int c = 0; c < 6; ++c) p->chanTaken[c] = 0, p->readPos[c] = 0, p->available[c] = 0;
    p->writePos = p->releasePos = 0;
    p->voice = -1;
    for (auto& t : p->tables) t = nullptr;
    return 0;
}

// Tries the render modes one after another until one yields both voices and a running packet feed.
// Returns the voice handle, or the error of the last failed attempt.
int32_t SNDPKTPLAY_start(int32_t player, const SNDSAMPLEFORMAT* fmt, const SNDSAMPLEATTR* attr,
                         SNDPLAYOPTS* opts) {
    SNDPKTPLAYER* p = P(player);
    if (!p || !fmt || !attr || !opts || fmt->channels < 1 || fmt->channels > 6) return SNDERR_BADHANDLE;
    SNDI_checkplayopts(opts);
    const uint32_t endCb = p->endCb;
    // The voice and the reporting channel are known only after allocation, so placeholders go in
    // here and are replaced below.
    SNDPKTPLAYI_prepare(player, -1, static_cast<int32_t>(fmt->rate), fmt->channels, fmt->format, 0);
    p->endCb = endCb;
    const int channels = fmt->channels;
    SNDIPATCHHEADER h{};
    h.renderMode = attr->renderMode;
    h.channels = static_cast<uint8_t>(channels);
    int32_t next = 0;
    int32_t err = SNDERR_NOSLOT;
    for (;;) {
        const uint32_t flags = SNDI_validrendermode(&next, &h);
        if (!flags) return err;
        int32_t first, end;
        SNDPLATFORM_getvoicerange(flags, &first, &end);
        int32_t handle;
        int32_t r = SNDVOICEI_alloc(channels, 101, &handle, first, end);
        if (r < 0) {
            err = r;
            continue;
        }
        // The low 8 bits of a handle are the voice index.
        const int32_t v = handle & 0xFF;
        CHANPUB& m = sndgs.voices[v];
        int high = 0;
        // Picks the channel on the highest voice index: voices 4, 9 and 7 give channel 1.
        for (int k = 1; k < channels; ++k)
            if (m.chan[k] > m.chan[high]) high = k;
        p->high = static_cast<uint8_t>(high);
        for (int k = 0; k < channels; ++k) {
            CHANPUB& c = sndgs.voices[m.chan[k]];
            c.frameCount = 0;
            c.loopLength = -1;
            c.format = fmt->format;
            c.channels = static_cast<uint8_t>(channels);
            c.sampleRate = static_cast<uint16_t>(fmt->rate > 0xFFFF ? 0xFFFF : fmt->rate);
            c.bank = -1;
            c.patch = 0;
            c.detune = 0;
            c.pitchMult = opts->pitchMult;
            c.timeMult = opts->timeMult;
            c.bendValue = opts->pitchBend;
            c.bendRange = static_cast<int16_t>(attr->bytes0[1] * 100);
            c.bendCurve = nullptr;
            c.volCurve = nullptr;
            c.volMod = nullptr;
            c.pitchMod = nullptr;
            c.volModSteps = c.pitchModSteps = c.volModStep = c.pitchModStep = 0;
            c.pitchModDepth = 0;
            c.bendAccum = 0;
            c.linearPitch = 0;
            c.baseAzimuth = 0;
            c.azOffset = attr->azimuth[k];
            c.renderFlags = static_cast<uint16_t>(flags & (0x200 | 0x4));
            c.chanVol = opts->chanVol;
            c.fxSend = opts->fxSend;
            c.volByte = attr->volume;
            // Maps 0..127 to 0..1, so 127 is full volume.
            c.fadeLevel = opts->volume / 127.0f;
            c.fadeRate = 0.0f;
            c.fadeTarget = 0.0f;
            // One stage held at full level.
            c.envelope = snddefaultenvelope;
            c.stageCount = 1;
            c.stage = 0;
            c.releaseStage = -1;
            // The level sits in the upper 16 bits; a zero increment and the largest count keep it
            // there.
            c.envLevel = 127 << 16;
            c.envInc = 0;
            c.envCount = 0x7FFFFFFF;
            c.sendOnly = k >= 5 ? 1 : 0;
            // Only a mono stream follows the caller's direction; with more channels each takes the
            // default position for its place in the layout.
            if (channels == 1) {
                c.azimuth = opts->azimuth;
                c.elevation = static_cast<int16_t>(opts->elevation);
            } else {
                c.azimuth = SNDI_defaultazimuth(k, channels);
                c.elevation = 0;
            }
            for (int b = 0; b < Snd::gMaxFxBuses; ++b) c.sends.get()[b] = opts->fxSend / 127.0f;
            iSNDcalcvol(m.chan[k]);
        }
        // Pitch is worked out once and copied, so the channels of a stream share the same value.
        iSNDcalcpitch(v);
        for (int k = 1; k < channels; ++k) {
            CHANPUB& c = sndgs.voices[m.chan[k]];
            c.linearPitch = m.linearPitch;
            c.finalPitch = m.finalPitch;
        }
        p->voice = handle;
        r = SNDPLATFORM_packetplay(v, p, fmt, opts->timeMult, opts->lowpass, opts->highpass);
        if (r < 0) {
            // Voices whose state is already 0 are skipped, so none is freed twice before the next
            // mode is tried.
            for (int k = channels - 1; k >= 0; --k)
                if (m.chan[k] >= 0 && sndgs.voices[m.chan[k]].state != 0) SNDVOICEI_free(m.chan[k]);
            p->voice = -1;
            err = r;
            continue;
        }
        return handle;
    }
}

// Only empties the table entry. The memory stays the caller's, and the voice and unreturned
// packets are left to SNDPKTPLAY_stop, which needs the entry and so must be called first.
int32_t SNDPKTPLAY_destroy(int32_t player) {
    if (!P(player)) return -1;
    SNDSYS_entercritical();
    sndpktplayers[player] = nullptr;
    SNDSYS_leavecritical();
    return 0;
}

int32_t SNDPKTPLAYI_voicetopackethandle(int32_t voice) {
    // Start stores the full handle, so that is what must be passed, not the bare index. The voice
    // >= 0 test keeps -1 from matching an idle player.
    for (int32_t i = 0; i < kPktPlayers; ++i)
        if (sndpktplayers[i] && sndpktplayers[i]->voice == voice && voice >= 0) return i;
    return -1;
}
