// The streamer: the stream-track side of a performance. It picks the stream of a playlist, primes it
// in the playlist's wrapper slot under a stream voice, and starts the voice when the slot is primed.
#include "audio/Aud.h"
#include "audio/SndWrapper.h"
#include "core/Misc.h"
#include "platform/base/Diag.h"
#include "platform/dvd/DVD.h"

namespace {

// Carries one stream performance from a chosen playlist item to a sounding voice, and on to the
// next queued item. Stm_SetStream either picks the stream at once or leaves it pending, and
// Stm_Start hands a new one to PrimeStreamer. The wrapper answers through SNDStatusCallback, which
// sets a flag or ends the performance; Stm_Tick acts on that result on a later pass. The item must
// be set before Stm_Start, because a performance without a stream is stopped there.
uint8_t sUniqueCounter = 0;

TInstr_S* PlaylistOf(TPerf_S* p) {
    const uint32_t a = p->track->instrument;
    return a ? PtrOf<TInstr_S>(a) : nullptr;
}

// The playlist is written into the track record, not the performance, so it stays in force after
// this performance is freed. An unknown number leaves the track's playlist as it was.
void TakePlaylist(TPerf_S* p, uint32_t number) {
    if (TInstr_S* pl = Ses_Playlist(number)) {
        p->track->instrument = AddrOf(pl);
        p->track->slots = pl->slot;
    }
}

void StreamVoiceEnd(TVoice_S* voice, int32_t reason) {
    Trk_VoiceEndCB(voice->user.get(), reason);
}

// Packs pool index and request number for the round trip through the wrapper: index 5 with unique
// 3 gives 0x503, which SNDStatusCallback splits back into 5 and 3.
int32_t UserOf(const TPerf_S* p) { return (p->index << 8) | p->stm.unique; }

}  // namespace

int32_t Stm_SlotForPlaylist(uint32_t number) {
    switch (number) {
        case 0: case 14: case 15: case 17: case 18: case 20:
            return 1;
        case 22: case 23:
            return 2;
        default:
            return 0;
    }
}

// Takes effect at once only while the performance is not running. Otherwise the item is parked,
// 0xFFFE included, and the random draw is made when Stm_Tick replays it after the stop.
void Stm_SetStream(TPerf_S* p, uint16_t item, int32_t mode) {
    if (!p) return;
    if (p->state <= kPerfStopped) {
        TInstr_S* pl = PlaylistOf(p);
        if (!pl) return;
        if (item == 0xFFFE) {
            const uint32_t s = pl->streamCount;
            uint32_t r = s ? Misc_RandFunc(RANDOM_COSMETIC) % s : 0;
            // Avoids playing the same item twice running: with 4 streams, drawing 3 when 3 was
            // last used wraps to 0.
            if (s > 1 && r == p->stm.item) r = (r + 1) % s;
            item = static_cast<uint16_t>(r);
        }
        uint32_t size = 0;
        p->stm.stream = Ses_GetStreamFromPlayList(pl, item, &size);
        p->stm.size = size;
        const uint32_t s = pl->streamCount;
        p->stm.item = s && item >= s ? static_cast<uint16_t>(s - 1) : item;
        return;
    }
    switch (mode) {
        case kStmCancel:
            p->stm.pendingItem = 0xFFFF;
            p->stm.pendingPlaylist = 255;
            break;
        case kStmStopAndPend:
            Trk_StopAllVoices(p, kTrkRelease);
            p->stm.pendingItem = item;
            break;
        default:
            p->stm.pendingItem = item;
            break;
    }
}

void PrimeStreamer(TPerf_S* p) {
    TInstr_S* pl = PlaylistOf(p);
    if (!pl || p->state == kPerfPrimed) return;
    if (!p->stm.stream) {
        Diag_Printf("PrimeStreamer: about to assert due to NULL stream (perf ID %d).", p->index);
        p->state = kPerfStopped;
        return;
    }
    const int32_t slot = Stm_SlotForPlaylist(pl->number);
    TVocAlloc_S req{};
    req.volume = 16256;
    req.list = 2;
    req.flags = kVocStream | kVocExclusive;
    req.endCallback = &StreamVoiceEnd;
    req.user = p;
    req.slot = static_cast<uint8_t>(slot);
    TVoice_S* v = Voc_Alloc(&req);
    if (!v) {
        p->state = kPerfStopped;
        TEmitInst* inst = Trk_Instance(p);
        Diag_Printf("PrimeStreamer( perfID %d, tmplID 0x%08x, trkID %d ): voice alloc failed!", p->index,
                    inst && inst->tmpl ? static_cast<uint32_t>(inst->tmpl->id) : 0u, p->trackNo);
        return;
    }
    v->streamSlot = static_cast<int8_t>(slot);
    v->userSlot = 0;
    const bool loop = pl->number == 7;
    if (loop) {
        v->flags |= kVocLooping;
        v->looping = 1;
    }
    v->velocity = 127;
    // Zero is skipped on wrap, so a freshly cleared performance, whose unique is 0, cannot match a
    // status report.
    if (++sUniqueCounter == 0) sUniqueCounter = 1;
    p->stm.unique = sUniqueCounter;
    p->stm.slot = static_cast<uint8_t>(slot);
    p->stm.flags &= static_cast<uint8_t>(~kStmPrimed);
    p->voices[0] = v;
    p->liveVoices = 1;
    p->state = kPerfPriming;
    // Voice, state and unique are in place before this call because the callback checks them to
    // find its performance.
    if (!PrimeOrPlayStream(sStreamFilePath, p->stm.stream->offset, slot, loop ? 1 : 0, 1, 127, 1.0f,
                           &SNDStatusCallback, UserOf(p))) {
        Diag_Printf("PrimeStreamer: failed to prime stream (%d, %d)!!", pl->number, p->stm.item);
        Trk_FreePerf(p);
    }
}

void SNDStatusCallback(int32_t, int32_t reason, int32_t user) {
    const int32_t index = (user >> 8) & 0xFF;
    if (!gPerfPool || index >= kAudPerfs) return;
    TPerf_S* p = &gPerfPool[index];
    // A report from an earlier request fails the unique test, so it cannot stop a performance that
    // has since reused the same pool record.
    if (p->state == kPerfFree || !(static_cast<uint16_t>(p->track->flags) & kTrkStream) || p->stm.unique != (user & 0xFF))
        return;
    if (reason == kStrmPrimed)
        p->stm.flags |= kStmPrimed;
    else
        Trk_VoiceEndCB(p, reason);
}

bool Stm_Tick(TPerf_S* p) {
    TVoice_S* v = p->voices[0].get();
    if (v && (v->flags & kVocHeld) && DVDGetDriveStatus() == 0) {
        v->flags &= static_cast<uint16_t>(~kVocHeld);
        Voc_Pause(v, 0);
    }
    if (p->state == kPerfPriming && (p->stm.flags & kStmPrimed)) {
        // With kStmHold the primed stream waits silently until Stm_Start is called again; without
        // it the voice starts now.
        if (p->stm.flags & kStmHold) {
            p->state = kPerfPrimed;
        } else if (v) {
            v->pitch = 0;
            v->velocity = 127;
            v->flags |= kVocStartPending;
            p->state = kPerfPlaying;
        }
    }
    if (p->state == kPerfStopped) {
        bool pending = false;
        // The playlist goes first because Stm_SetStream picks the pending item from the track's
        // current playlist.
        if (p->stm.pendingPlaylist != 255) {
            TakePlaylist(p, p->stm.pendingPlaylist);
            p->stm.pendingPlaylist = 255;
            pending = true;
        }
        if (p->stm.pendingItem != 0xFFFF) {
            const uint16_t item = p->stm.pendingItem;
            p->stm.pendingItem = 0xFFFF;
            Stm_SetStream(p, item, kStmPending);
            pending = true;
        }
        if (pending) Stm_Start(p);
    }
    return p->state != kPerfStopped;
}

void Stm_Start(TPerf_S* p) {
    if (!PlaylistOf(p)) return;  // no instrument (playlist) set yet: nothing to start
    if (!p->stm.stream) {
        // No stream chosen (or a playlist without streams): nothing plays and the performance ends.
        p->state = kPerfStopped;
        return;
    }
    if (p->state == kPerfPrimed) {
        if (TVoice_S* v = p->voices[0].get()) v->flags |= kVocStartPending;
        p->state = kPerfPlaying;
        return;
    }
    PrimeStreamer(p);
}
