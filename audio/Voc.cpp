// The voice pool: 48 voices in three priority lists and a free list, each voice playing through the
// wrapper's sample-voice record of the same number (or a stream slot), with stealing when voices run
// short.
#include <cstring>

#include "audio/Aud.h"
#include "audio/SndWrapper.h"
#include "audio/sserver.h"
#include "audio/sstream.h"
#include "audio/svoice.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"

// Voices cycle between the free list and the priority lists. ResetModule fills the free list, so
// it must run before Voc_Alloc can hand out a voice. Voc_Render pushes changed volume, azimuth and
// pitch to the driver and carries out a pending start. Voc_Stop only stops the sound and sets
// flags; the voice returns to the free list later, in Voc_Cycle, which also runs its end callback.
// Driver calls on a sample handle are bracketed by Critical(true) and Critical(false).
TVoCores gVoCores;

namespace {

// Limits the allocation failure message to the first 16 failures; ResetModule does not refill it.
uint32_t sAllocReports = 16;

// The list passed must be the one holding the voice: a missing neighbour is taken to mean the head
// or tail of that list, and its count drops. The voice's own list number is left for the caller to
// update.
void Unlink(TVoice_S* v, TVocList& l) {
    TVoice_S* a = v->prev.get();
    TVoice_S* b = v->next.get();
    if (a) a->next = b; else l.head = b;
    if (b) b->prev = a; else l.tail = a;
    v->prev = nullptr;
    v->next = nullptr;
    --l.count;
}

void PushHead(TVoice_S* v, TVocList& l) {
    v->prev = nullptr;
    v->next = l.head;
    if (l.head) l.head->prev = v; else l.tail = v;
    l.head = v;
    ++l.count;
}

void PushTail(TVoice_S* v, TVocList& l) {
    v->next = nullptr;
    v->prev = l.tail;
    if (l.tail) l.tail->next = v; else l.head = v;
    l.tail = v;
    ++l.count;
}

// A list number outside 0..2, such as the -1 of an idle voice, selects the free list.
TVocList& ListOf(TVoice_S* v) { return v->list >= 0 && v->list < 3 ? gVoCores.lists[v->list] : gVoCores.freeList; }

// Reason 1 means the voice was stolen, 0 that Voc_Cycle found it finished.
void CallEnd(TVoice_S* v, int32_t reason) {
    const uint32_t cb = v->endCallback;
    if (cb) reinterpret_cast<TVocEndCB>(static_cast<uintptr_t>(cb))(v, reason);
}

void SetEnd(TVoice_S* v, TVocEndCB cb) {
    v->endCallback = cb ? AddrOf(reinterpret_cast<const void*>(cb)) : 0u;
}

void Critical(bool in) {
    if (in)
        SNDSYS_entercritical();
    else
        SNDSYS_leavecritical();
}

// The stream slot still belongs to the voice's performance.
bool OwnsSlot(const TVoice_S* v) {
    if (v->streamSlot < 0 || v->streamSlot > 2) return false;
    const sStreamData& s = gStreamSlots[v->streamSlot];
    const TPerf_S* p = v->user.get();
    // The tag joins performance index and stream number, e.g. index 3 and unique 5 give 0x305. A
    // slot since taken by another stream carries a different tag, so a stale voice cannot stop or
    // change it.
    return p && s.callback == &SNDStatusCallback && s.user == ((p->index << 8) | p->stm.unique);
}

}  // namespace

void ResetModule() {
    std::memset(static_cast<void*>(&gVoCores), 0, sizeof gVoCores);
    for (int i = 0; i < kAudVoices; ++i) {
        TVoice_S* v = &gVoCores.voices[i];
        v->channel = static_cast<uint16_t>(i);
        v->list = -1;
        v->streamSlot = -1;
        v->bankSlot = -1;
        // Appending keeps channel order, so voice 0 is the first one handed out.
        PushTail(v, gVoCores.freeList);
    }
    for (TVocList& l : gVoCores.lists) l.capacity = kAudVoices;
    gVoCores.freeList.capacity = kAudVoices;
}

// The voice stays on its priority list with its callback and user intact until Voc_Cycle collects
// it.
void Voc_Stop(TVoice_S* v, eTrkStopMode mode) {
    if (v->flags & kVocStream) {
        if (OwnsSlot(v)) SND_WRAPPER_StopStream(v->streamSlot, mode == kTrkRelease ? 500 : 0);
        // Set even if the slot has passed to another owner, because this flag alone makes
        // Voc_Cycle treat a stream voice as over.
        v->flags = static_cast<uint16_t>((v->flags & ~kVocStartPending) | kVocReleased);
        return;
    }
    if (v->flags & kVocStartPending) {
        // Nothing has reached the driver yet, so dropping the pending start is enough.
        v->flags &= static_cast<uint16_t>(~kVocStartPending);
    } else {
        sSpuChannels& rec = gSpuChannels[v->channel];
        if (rec.handle >= 0 && rec.state == kSpuPlaying) {
            Critical(true);
            if (mode == kTrkRelease)
                SNDrelease(rec.handle);
            else
                SNDstop(rec.handle);
            Critical(false);
            rec.state = kSpuReleased;
        }
    }
    v->flags |= kVocReleased;
}

TVoice_S* Voc_Alloc(const TVocAlloc_S* r) {
    if (r->volume == 0) return nullptr;
    const int list = r->list < 0 ? 0 : r->list > 2 ? 2 : r->list;
    // Stealing begins while up to four voices are still free. The victim can then fade out through
    // a release while the request takes a free voice.
    if (gVoCores.freeList.count < 5) {
        TVoice_S* victim = nullptr;
        // Searches from list 0 up to the request's own list, so a request for list 1 never takes a
        // voice from list 2. The first quieter sample voice wins, not the quietest; streams are
        // exempt.
        for (int l = 0; l <= list && !victim; ++l)
            for (TVoice_S* v = gVoCores.lists[l].head; v; v = v->next.get())
                if (!(v->flags & kVocStream) && gSpuChannels[v->channel].volume < static_cast<uint16_t>(r->volume)) {
                    victim = v;
                    break;
                }
        if (victim) {
            // The callback runs while the user is still set, and is then cleared so that Voc_Cycle
            // does not report the same end again.
            CallEnd(victim, 1);
            SetEnd(victim, nullptr);
            victim->user = nullptr;
            if (gVoCores.freeList.count == 0) {
                // Reused at once: its sample stops, and it skips one render.
                sSpuChannels& rec = gSpuChannels[victim->channel];
                if (rec.handle >= 0) {
                    Critical(true);
                    SNDstop(rec.handle);
                    Critical(false);
                }
                SND_WRAPPER_ResetSpuChannel(victim->channel);
                Unlink(victim, ListOf(victim));
                // The channel number ties the voice to its record for good, so it has to survive
                // the clearing.
                const uint16_t ch = victim->channel;
                std::memset(static_cast<void*>(victim), 0, sizeof *victim);
                victim->channel = ch;
                victim->list = static_cast<int8_t>(list);
                // Voc_Cycle decrements this before testing it, so a sample voice can be found over
                // on the fourth cycle at the earliest. That leaves time for the start to get a
                // driver handle.
                victim->hold = 4;
                victim->streamSlot = static_cast<int8_t>(r->slot);
                victim->bankSlot = -1;
                victim->userSlot = r->slot;
                victim->user = r->user;
                SetEnd(victim, r->endCallback);
                victim->flags = static_cast<uint16_t>(r->flags | kVocJustStolen);
                PushHead(victim, gVoCores.lists[list]);
                return victim;
            }
            Voc_Stop(victim, kTrkRelease);
        }
    }
    TVoice_S* v = gVoCores.freeList.head;
    if (!v) {
        if (sAllocReports && sAllocReports--)
            Diag_Printf("Voc_Alloc: failed to allocate voice, none available. InitState = %d.", 1);
        return nullptr;
    }
    Unlink(v, gVoCores.freeList);
    const uint16_t ch = v->channel;
    std::memset(static_cast<void*>(v), 0, sizeof *v);
    v->channel = ch;
    v->list = static_cast<int8_t>(list);
    v->pitch = 0;
    v->velocity = 0;
    v->hold = 4;
    v->streamSlot = static_cast<int8_t>(r->slot);
    v->bankSlot = -1;
    v->userSlot = r->slot;
    v->user = r->user;
    SetEnd(v, r->endCallback);
    v->flags = r->flags;
    PushHead(v, gVoCores.lists[list]);
    return v;
}

void Voc_Cycle() {
    for (TVocList& l : gVoCores.lists) {
        TVoice_S* next = nullptr;
        for (TVoice_S* v = l.head; v; v = next) {
            // Read before the voice moves, since PushTail overwrites its links.
            next = v->next.get();
            if (v->hold) --v->hold;
            sSpuChannels& rec = gSpuChannels[v->channel];
            bool over;
            if (v->flags & kVocStream) {
                over = (v->flags & kVocReleased) != 0;
            } else {
                Critical(true);
                // Once the hold has run out, a voice without a handle counts as over too, which
                // collects those stopped before they started.
                over = v->hold == 0 && (rec.handle < 0 || SNDover(rec.handle));
                Critical(false);
            }
            if (!over) continue;
            Unlink(v, l);
            PushTail(v, gVoCores.freeList);
            if (!(v->flags & kVocStream)) {
                if (rec.handle >= 0 && (rec.state == kSpuPlaying || rec.state == kSpuReleased)) {
                    Critical(true);
                    SNDstop(rec.handle);
                    Critical(false);
                }
                SND_WRAPPER_ResetSpuChannel(v->channel);
            }
            // The voice is already on the free list here, but its user is still set for the
            // callback to read.
            CallEnd(v, 0);
            SetEnd(v, nullptr);
            v->user = nullptr;
            v->list = -1;
            v->flags = 0;
        }
    }
}

void Voc_Render(TVoice_S* v, const TVocMod_S* mod) {
    if (v->flags & kVocJustStolen) {
        v->flags &= static_cast<uint16_t>(~kVocJustStolen);
        return;
    }
    if (v->flags & kVocReleased) return;
    sSpuChannels& rec = gSpuChannels[v->channel];
    const bool stream = v->flags & kVocStream;
    if (mod->flags & 0x80) {
        if (stream) {
            // 16256 is 127 × 128, so that volume gives a gain of 1.0.
            if (OwnsSlot(v)) SND_WRAPPER_SetStreamVolume(v->streamSlot, static_cast<float>(mod->volume) / 16256.0f);
        } else {
            const uint16_t vol = static_cast<uint16_t>(mod->volume < 0 ? 0 : mod->volume);
            // The record keeps the new volume even when nothing is playing; Voc_Alloc compares
            // against it when looking for a victim.
            if (vol != rec.volume) {
                rec.volume = vol;
                if (rec.handle >= 0 && rec.state == kSpuPlaying) {
                    // Brings the volume to the driver's 0..127: at master volume 1.0, 8192 gives
                    // 64 and 16256 gives 127. Masked values can still reach 255, hence the cap.
                    int32_t b = (F2I32(static_cast<float>(vol) * gfMasterVolume) & 0x7FFF) >> 7;
                    if (b > 127) b = 127;
                    Critical(true);
                    SNDvol(rec.handle, b);
                    Critical(false);
                }
            }
            if (mod->azimuth != rec.azimuth) {
                rec.azimuth = mod->azimuth;
                if (rec.handle >= 0 && rec.state == kSpuPlaying) {
                    Critical(true);
                    SND3dpos(rec.handle, rec.azimuth, 0);
                    Critical(false);
                }
            }
        }
    }
    if ((mod->flags & 0x40) && !stream) {
        // The voice's base pitch scaled by the modulation; the driver is called only when the
        // rounded result changes.
        const uint16_t pitch = F2U16(static_cast<float>(v->pitch) * mod->pitch);
        if (pitch != rec.pitch) {
            rec.pitch = pitch;
            if (rec.handle >= 0 && rec.state == kSpuPlaying) {
                Critical(true);
                SNDpitchmult(rec.handle, pitch);
                Critical(false);
            }
        }
    }
    // Comes after the updates above, so the record already holds this render's values when the
    // sample starts.
    if (v->flags & kVocStartPending) {
        // Cleared before the attempt, so a stream that fails to start is not retried.
        v->flags &= static_cast<uint16_t>(~kVocStartPending);
        if (stream) {
            TPerf_S* p = v->user.get();
            if (OwnsSlot(v) &&
                SND_WRAPPER_PlayPrimedStream(v->streamSlot, v->looping, static_cast<uint16_t>(mod->volume < 0 ? 0 : mod->volume), 1.0f) &&
                p) {
                AudReport r{};
                r.kind = AudReport::kStream;
                TEmitInst* inst = Trk_Instance(p);
                r.emitter = inst ? Trk_EmitterOf(inst) : kAudNoEmitter;
                r.track = p->trackNo;
                r.slot = v->streamSlot;
                const TInstr_S* pl = PtrOf<TInstr_S>(p->track->instrument);
                r.playlist = pl ? pl->number : -1;
                r.item = p->stm.item;
                Aud_Report(r);
            }
        } else {
            if (!(v->flags & kVocExclusive)) rec.flags |= 1;
            SND_WRAPPER_Spu_SwitchChan(v->channel, 1);
        }
    }
}

void Voc_Pause(TVoice_S* v, uint8_t pause) {
    if ((v->flags & kVocStream) && !(v->flags & kVocHeld) && OwnsSlot(v)) SND_WRAPPER_PauseStream(v->streamSlot, pause);
}

// keepStreams matters only when resuming: stream voices are then marked held instead of being
// resumed, and Voc_Pause leaves held voices alone.
void Voc_PauseAll(uint8_t pause, uint8_t keepStreams) {
    for (TVocList& l : gVoCores.lists) {
        for (TVoice_S* v = l.head; v; v = v->next.get()) {
            sSpuChannels& rec = gSpuChannels[v->channel];
            if (v->flags & kVocStream) {
                if (pause) {
                    Voc_Pause(v, 1);
                } else if (keepStreams) {
                    v->flags |= kVocHeld;
                } else {
                    Voc_Pause(v, 0);
                }
            } else if (rec.handle >= 0 && rec.state == kSpuPlaying) {
                Critical(true);
                // A sample is paused by setting its pitch to zero and resumed from the pitch kept
                // in its record.
                SNDpitchmult(rec.handle, pause ? 0 : rec.pitch);
                Critical(false);
            }
        }
    }
    // Held streams stay paused until the streamer sees the drive ready again.
    if (pause || !keepStreams) SND_WRAPPER_PauseStream(-1, pause);
}
