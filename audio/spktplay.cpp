#include "audio/spktplay.h"

#include <cstring>

#include "audio/smix.h"
#include "audio/sserver.h"

SNDPPS sndpps;
SNDPKTPLAYER* sndpktplayers[kPktPlayers];

namespace {

SNDPKTPLAYER* P(int32_t player) {
    return player >= 0 && player < kPktPlayers ? sndpktplayers[player] : nullptr;
}

template <typename F>
uint32_t CodeAddress(F fn) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(fn);
    return ptr32_detail::Narrow(reinterpret_cast<const void*>(a), "packet-player callback");
}

bool Queue(int16_t kind, int32_t player, int32_t value) {
    if (sndpps.count >= kPktQueue) return false;
    sndpps.entries[sndpps.count++] = SNDPKTCALLBACK{kind, static_cast<int16_t>(player), value};
    return true;
}

int16_t Wrap(const SNDPKTPLAYER* p, int32_t pos) {
    return static_cast<int16_t>(pos + 1 >= p->slotCount ? 0 : pos + 1);
}

// Releases the packet at the release position once every channel has taken beyond it. With the
// callback queue full the release waits (the position stays) for a later get.
void ReleaseTaken(SNDPKTPLAYER* p, int32_t player) {
    while (p->released < p->taken) {
        const SNDPKTSLOT& s = p->Slots()[p->releasePos];
        if (p->releaseCb && !Queue(1, player, static_cast<int32_t>(s.data[0].raw()))) return;
        p->releasePos = Wrap(p, p->releasePos);
        ++p->released;
    }
}

}  // namespace

int32_t SNDPKTPLAY_create(SNDPKTRELEASECB release, SNDPKTFRAMESCB frames, void* userData, void* memory,
                          int32_t size) {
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
        p->voice = -1;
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
    p->high = static_cast<uint8_t>(highChannel >= 0 && highChannel < channels ? highChannel : 0);
    return 0;
}

int32_t SNDPKTPLAY_submitspace(int32_t player) {
    SNDPKTPLAYER* p = P(player);
    if (!p) return 0;
    int32_t most = 0;
    for (int c = 0; c < p->channels; ++c)
        if (p->available[c] > most) most = p->available[c];
    return p->slotCount - 1 - most;
}

int32_t SNDPKTPLAY_submit(int32_t player, const SNDPACKET* packet) {
    SNDPKTPLAYER* p = P(player);
    if (!p || !packet) return -1;
    if (SNDPKTPLAY_submitspace(player) <= 0) return -13;
    SNDPKTSLOT& s = p->Slots()[p->writePos];
    s.number = p->submitted;
    s.frames = packet->frames * 2 + (packet->continued ? 1 : 0);
    for (int c = 0; c < 6; ++c)
        s.data[c] = static_cast<const uint8_t*>(c < p->channels ? packet->data[c] : nullptr);
    for (int c = 0; c < p->channels; ++c) ++p->available[c];
    p->framesSubmitted += packet->frames;
    const int32_t number = static_cast<int32_t>(p->submitted++);
    p->writePos = Wrap(p, p->writePos);
    return number;
}

int32_t SNDPKTPLAY_framesoutstanding(int32_t player) {
    SNDPKTPLAYER* p = P(player);
    return p ? static_cast<int32_t>(p->framesSubmitted + p->framesInPlay) : 0;
}

const uint8_t* SNDPKTPLAYI_get(int32_t player, int32_t channel, int32_t* frames, int32_t* continued) {
    *frames = 0;
    if (continued) *continued = 0;
    SNDPKTPLAYER* p = P(player);
    if (!p || channel < 0 || channel >= p->channels) return nullptr;
    ReleaseTaken(p, player);
    if (p->available[channel] <= 0) return nullptr;
    const SNDPKTSLOT& s = p->Slots()[p->readPos[channel]];
    *frames = static_cast<int32_t>(s.frames >> 1);
    if (continued) *continued = static_cast<int32_t>(s.frames & 1);
    p->readPos[channel] = Wrap(p, p->readPos[channel]);
    --p->available[channel];
    ++p->chanTaken[channel];
    uint32_t least = p->chanTaken[0];
    for (int c = 1; c < p->channels; ++c)
        if (p->chanTaken[c] < least) least = p->chanTaken[c];
    if (least > p->taken) {
        p->taken = least;
        p->framesSubmitted -= s.frames >> 1;
        p->framesInPlay += s.frames >> 1;
    }
    return s.data[channel].get();
}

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
            if (sndpps.count < kPktQueue) break;
            e.value += static_cast<int32_t>(n + p->pendingFrames);
            p->pendingFrames = 0;
            return;
        }
    }
    if (Queue(0, player, static_cast<int32_t>(n + p->pendingFrames)))
        p->pendingFrames = 0;
    else
        p->pendingFrames += n;
}

void SNDPKTPLAYI_flushcallbackdata() {
    const int32_t count = sndpps.count;
    sndpps.count = 0;
    for (int32_t i = 0; i < count; ++i) {
        const SNDPKTCALLBACK e = sndpps.entries[i];
        SNDPKTPLAYER* p = P(e.player);
        if (!p) continue;
        if (e.kind == 1 && p->releaseCb)
            reinterpret_cast<SNDPKTRELEASECB>(static_cast<uintptr_t>(p->releaseCb))(
                PtrOf<const void>(static_cast<uint32_t>(e.value)), p->userData.get());
        else if (e.kind == 0 && p->framesCb)
            reinterpret_cast<SNDPKTFRAMESCB>(static_cast<uintptr_t>(p->framesCb))(e.player, e.value,
                                                                                  p->userData.get());
    }
}

int32_t SNDPKTPLAY_stop(int32_t player) {
    SNDPKTPLAYER* p = P(player);
    if (!p) return -1;
    // INTERIM: the library voices a player starts are made by the console output layer's packet play,
    // which is not built; stopping forgets the voice without stopping it.
    SNDPKTPLAYI_flushcallbackdata();
    p->voice = -1;
    for (auto& t : p->tables) t = nullptr;
    return 0;
}

int32_t SNDPKTPLAY_destroy(int32_t player) {
    if (!P(player)) return -1;
    SNDSYS_entercritical();
    sndpktplayers[player] = nullptr;
    SNDSYS_leavecritical();
    return 0;
}

int32_t SNDPKTPLAYI_voicetopackethandle(int32_t voice) {
    for (int32_t i = 0; i < kPktPlayers; ++i)
        if (sndpktplayers[i] && sndpktplayers[i]->voice == voice && voice >= 0) return i;
    return -1;
}
