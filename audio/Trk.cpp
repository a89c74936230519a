// Track performances: the pool of 32, the two lists (non-3-D newest first; 3-D by priority, highest
// first), the per-frame decision to start, restart or stop a track, and the per-frame cycle that ticks
// and renders every performance.
#include <cstring>

#include "audio/Aud.h"
#include "audio/SndWrapper.h"
#include "core/Misc.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"

// Keeps each live performance in exactly one of two lists, picked by its kPerf3D flag, and the
// rest on a free list. Trk_InitModule must run first. Trk_UpdatePerf turns an emitter's on, off
// and attenuation into a start, a stop or a new priority, while the emitter calls can create a
// performance ahead of its start. Trk_Cycle then ticks each one through Stm_Tick or Seq_Tick,
// sends volume and pitch to its voices, and returns finished ones through Trk_FreePerf.
TPerfList gPerfList[2];
TPerf_S* gPerfPool = nullptr;
float gSubmixAttns[32];
// Bit n silences submix n without touching its gain in gSubmixAttns, so clearing the bit brings
// the old level back.
uint32_t gSubMixMutes = 0;

namespace {

TPerf_S* sFreePerfs = nullptr;

bool IsStream(const TTrack_S* t) { return (static_cast<uint16_t>(t->flags) & kTrkStream) != 0; }

// The list is found from kPerf3D, so that flag must not change while the performance is linked, or
// the head, tail and count of the wrong list would be altered.
void ListUnlink(TPerf_S* p) {
    TPerfList& l = gPerfList[(p->flags & kPerf3D) ? 1 : 0];
    TPerf_S* a = p->prev.get();
    TPerf_S* b = p->next.get();
    if (a) a->next = b; else l.head = b;
    if (b) b->prev = a; else l.tail = a;
    p->prev = nullptr;
    p->next = nullptr;
    --l.count;
}

void ListInsert(TPerf_S* p) {
    if (!(p->flags & kPerf3D)) {
        TPerfList& l = gPerfList[0];
        p->prev = nullptr;
        p->next = l.head;
        if (l.head) l.head->prev = p; else l.tail = p;
        l.head = p;
        ++l.count;
        return;
    }
    TPerfList& l = gPerfList[1];
    TPerf_S* at = l.head;
    while (at && at->priority >= p->priority) at = at->next.get();
    if (!at) {
        p->prev = l.tail;
        p->next = nullptr;
        if (l.tail) l.tail->next = p; else l.head = p;
        l.tail = p;
    } else {
        TPerf_S* before = at->prev.get();
        p->prev = before;
        p->next = at;
        at->prev = p;
        if (before) before->next = p; else l.head = p;
    }
    ++l.count;
}

float SubmixGain(const TTrack_S* t) {
    // Only the low five bits count, which keeps the index within the 32 gains; a subMix of 33 uses
    // entry 1.
    const uint8_t s = t->subMix & 31;
    return (gSubMixMutes >> s) & 1 ? 0.0f : gSubmixAttns[s];
}

}  // namespace

// A detached performance still holds its instance pointer, but its place in the instance may
// already belong to a successor, so callers here get null.
TEmitInst* Trk_Instance(TPerf_S* perf) {
    return (perf->flags & kPerfDetached) ? nullptr : perf->instance.get();
}

// The number is the position in gAudInstances, so the pointer must come from that array.
uint8_t Trk_EmitterOf(const TEmitInst* instance) {
    return static_cast<uint8_t>(instance - gAudInstances);
}

void Trk_InitModule() {
    gPerfPool = static_cast<TPerf_S*>(AudMemStack_AllocTop(kAudPerfs * sizeof(TPerf_S)));
    sFreePerfs = nullptr;
    gPerfList[0] = gPerfList[1] = TPerfList{nullptr, nullptr, kAudPerfs, 0};
    if (gPerfPool) {
        std::memset(static_cast<void*>(gPerfPool), 0, kAudPerfs * sizeof(TPerf_S));
        // Running downwards leaves record 0 at the head of the free list. If the pool could not be
        // had, the free list stays empty and Trk_AllocPerf returns null.
        for (int i = kAudPerfs - 1; i >= 0; --i) {
            gPerfPool[i].index = static_cast<uint8_t>(i);
            gPerfPool[i].next = sFreePerfs;
            sFreePerfs = &gPerfPool[i];
        }
    }
    Seq_InitModule();
}

TPerf_S* Trk_AllocPerf(TEmitInst* instance, TTrack_S* track, float priority, uint8_t number) {
    if (!instance || !track || number >= 8) return nullptr;
    if (IsStream(track) && !gpStmFileHdr) return nullptr;
    const TEmitterTmpl_S* tmpl = instance->tmpl.get();
    const bool is3D = tmpl && (tmpl->flags & kTmpl3D);
    if (!sFreePerfs) {
        TPerf_S* victim = nullptr;
        if (is3D) {
            // Searches from the quietest end for a victim strictly below the new priority. Streams
            // and performances not yet started are passed over.
            for (TPerf_S* p = gPerfList[1].tail; p; p = p->prev.get())
                if (p->state != kPerfAllocated && !IsStream(p->track.get()) && p->priority < priority) {
                    victim = p;
                    break;
                }
        } else {
            // A track that is not 3-D displaces the lowest 3-D performance whatever its priority;
            // performances in the other list are not taken.
            victim = gPerfList[1].tail;
        }
        if (!victim) return nullptr;
        Trk_FreePerf(victim);
        if (!sFreePerfs) return nullptr;
    }
    TPerf_S* p = sFreePerfs;
    // The next pointer doubles as the free-list link, so it must be read before the record is
    // wiped below.
    sFreePerfs = p->next.get();
    const uint8_t index = p->index;
    std::memset(static_cast<void*>(p), 0, sizeof *p);
    p->index = index;
    p->track = track;
    p->instance = instance;
    instance->perfs[number] = p;
    std::memcpy(&p->trackWord, &track->number, 4);
    p->attn = 1.0f;
    p->priority = priority;
    p->pitch = 1.0f;
    p->ramp = 0.0f;
    p->trackNo = number;
    // Not yet playing: Trk_UpdatePerf has to start it before Trk_Cycle meets it a second time, or
    // it is freed.
    p->state = kPerfAllocated;
    p->flags = is3D ? kPerf3D : 0;
    ListInsert(p);
    if (IsStream(track)) {
        p->stm.item = 0xFFFF;
        p->stm.pendingItem = 0xFFFF;
        p->stm.pendingPlaylist = 255;
    } else {
        p->seq.clock = 0.0f;
        p->seq.position = (static_cast<uint16_t>(track->flags) & kTrkStepped) ? 255 : 0;
        p->seq.pendingStep = 255;
    }
    return p;
}

void Trk_StopAllVoices(TPerf_S* perf, eTrkStopMode mode) {
    if (!perf) return;
    for (auto& slot : perf->voices)
        if (TVoice_S* v = slot.get()) Voc_Stop(v, mode);
}

void Trk_FreePerf(TPerf_S* perf) {
    if (!perf || perf->state == kPerfFree) return;
    TEmitInst* inst = perf->instance.get();
    const uint8_t t = perf->trackNo;
    // A detached performance may have been replaced in this slot, and the newer one must keep its
    // entry.
    if (inst && inst->perfs[t].get() == perf) inst->perfs[t] = nullptr;
    // Its voices stop and no longer report to it.
    for (auto& slot : perf->voices) {
        if (TVoice_S* v = slot.get()) {
            Voc_Stop(v, kTrkStopNow);
            v->user = nullptr;
            v->endCallback = 0;
        }
        slot = nullptr;
    }
    perf->liveVoices = 0;
    TTrack_S* track = perf->track.get();
    if (inst && track && (static_cast<uint16_t>(track->flags) & kTrkReportEnd)) {
        const uint8_t e = Trk_EmitterOf(inst);
        TAudEmitter_S& em = gAudEmitters[e];
        em.tracksOn &= static_cast<uint8_t>(~(1u << t));
        if (em.callback) em.callback(e, t, kTrkCBEnd);
    }
    if (inst) {
        AudReport r{};
        r.kind = AudReport::kEnd;
        r.emitter = Trk_EmitterOf(inst);
        r.track = t;
        Aud_Report(r);
    }
    // Must come before the wipe, since unlinking reads the flags and both neighbours.
    ListUnlink(perf);
    const uint8_t index = perf->index;
    std::memset(static_cast<void*>(perf), 0, sizeof *perf);
    perf->index = index;
    perf->next = sFreePerfs;
    sFreePerfs = perf;
}

void Trk_FreeAll() {
    for (int l = 0; l < 2; ++l)
        while (gPerfList[l].head) Trk_FreePerf(gPerfList[l].head);
}

void Trk_UpdatePerf(TEmitInst* instance, TPerf_S* perf, TTrack_S* track, uint8_t number, uint8_t on,
                    uint8_t off, float attenuation) {
    if (perf && perf->state == kPerfStopped) return;
    const uint16_t flags = track->flags;
    const bool stepped = flags & kTrkStepped;
    const bool R = (flags & kTrkRetriggered) && !stepped;
    const bool A = !(flags & kTrkOnRequest);
    // A performance that exists but has not started does not count as running, so it can still be
    // started with the settings it was given beforehand.
    const bool running = perf && perf->state >= kPerfFinished;
    const bool audible = attenuation > 0.0f;
    // Start and stop can both be true. A running retriggered track that is not on request, given
    // on, releases the old performance and starts a fresh one in the same call. The on-request
    // kind ignores on while running and stops only on off without on.
    const bool start = audible && ((!running && ((A && (!R || on)) || (!A && (!R || (on && !off))))) ||
                                   (running && A && R && on));
    const bool stop = running && (!audible || (R && ((A && (on || off)) || (!A && off && !on))));

    bool carried = false;
    uint8_t row = 0, group = 0;
    float attn = 1.0f;
    if (stop) {
        if (perf->state < kPerfPriming)
            perf->state = kPerfStopped;
        else
            Trk_StopAllVoices(perf, kTrkRelease);
        // The slot is cleared and the old performance detached, so it can fade out in its list
        // while a successor takes the slot.
        if (instance->perfs[number].get() == perf) instance->perfs[number] = nullptr;
        perf->flags |= kPerfDetached;
        if (IsStream(track)) {
            // Dropping the pending requests stops the detached stream from starting its next item
            // once it has faded.
            perf->stm.pendingPlaylist = 255;
            perf->stm.pendingItem = 0xFFFF;
        } else {
            carried = true;
            row = perf->seq.row;
            group = perf->seq.group;
            attn = perf->attn;
            perf->seq.position = track->cmdsPerRow;
        }
        perf = nullptr;
    }
    if (start) {
        if (!perf) perf = Trk_AllocPerf(instance, track, attenuation, number);
        if (!perf) return;
        if (IsStream(track)) {
            Stm_Start(perf);
        } else {
            // A new record comes back zeroed, so row, group and attenuation are copied over. This
            // must precede AutoSelectVariation, which may compare its draw with the previous row.
            if (carried) {
                perf->seq.row = row;
                perf->seq.group = group;
                perf->attn = attn;
            }
            perf->seq.clock = 0.0f;
            perf->seq.position = stepped ? 255 : 0;  // a step the game already fired stays pending
            perf->state = kPerfPlaying;
            if (track->rowChoice) AutoSelectVariation(perf);
        }
        return;
    }
    // For a 3-D track the attenuation is also the sort key, so a change means taking it out and
    // inserting it again to keep the order.
    if (perf && (perf->flags & kPerf3D) && perf->priority != attenuation) {
        ListUnlink(perf);
        perf->priority = attenuation;
        ListInsert(perf);
    }
}

// Chooses the row within the group; a track with one row or none gets row 0. The choice is also
// stored in the track, so it outlives the performance.
void AutoSelectVariation(TPerf_S* perf) {
    TTrack_S* t = perf->track.get();
    if (!t || IsStream(t)) return;
    uint8_t row = 0;
    if (static_cast<uint16_t>(t->rowCount) > 1) {
        if (t->forcedGroup != 255) perf->seq.group = t->forcedGroup;
        const uint32_t rows = t->rowsPerGroup;
        if (rows > 0) {
            uint32_t r;
            // From 4 up the rows are played in turn. Below that the draw is random, where 2 avoids
            // this performance's row and 3 the track's last one. With 4 rows, a repeated 3 becomes
            // 4 and wraps to 0.
            if (t->rowChoice >= 4) {
                r = t->lastRow + 1u;
            } else {
                r = Misc_RandFunc(RANDOM_COSMETIC) % rows;
                if ((t->rowChoice == 2 && r == perf->seq.row) || (t->rowChoice == 3 && r == t->lastRow)) ++r;
            }
            if (r >= rows) r = 0;
            row = static_cast<uint8_t>(r);
        }
    }
    perf->seq.row = row;
    t->lastRow = row;
}

namespace {

// Lets a caller set up a track before it starts. A null result may leave trackOut unset, so test
// the performance first.
TPerf_S* FindOrMake(uint8_t emitter, uint8_t track, float priority, TTrack_S** trackOut) {
    TAudEmitter_S* e = Aud_Emitter(emitter);
    if (!e) return nullptr;
    TEmitInst* inst = e->instance.get();
    TEmitterTmpl_S* tmpl = inst->tmpl.get();
    if (!tmpl || track >= tmpl->trackCount) return nullptr;
    *trackOut = &tmpl->Track(track);
    if (TPerf_S* p = inst->perfs[track].get()) return p;
    return Trk_AllocPerf(inst, *trackOut, priority, track);
}

}  // namespace

void Aud_EmiSetTrackVariation(uint8_t emitter, uint8_t track, uint8_t variation) {
    TTrack_S* t = nullptr;
    TPerf_S* p = FindOrMake(emitter, track, 0.0f, &t);
    if (!p || IsStream(t)) return;
    p->seq.group = variation;
    if (t->rowChoice) {
        AutoSelectVariation(p);
        p->seq.clock = 0.0f;
        p->seq.position = (static_cast<uint16_t>(t->flags) & kTrkStepped) ? 255 : 0;
        p->seq.pendingStep = 255;
    }
}

// Render uses this value only for tracks that are not 3-D; the others take their gain from the
// priority.
void Aud_EmiSetTrackAttenuation(uint8_t emitter, uint8_t track, float attenuation) {
    if (emitter == kAudNoEmitter) return;
    if (attenuation > 1.0f) {
        Diag_Printf("ERROR: Aud_EmiSetTrackAttenuation: invalid attn %.3f.", attenuation);
        attenuation = 1.0f;
    }
    TTrack_S* t = nullptr;
    TPerf_S* p = FindOrMake(emitter, track, 1.0f, &t);
    if (p) p->attn = attenuation;
}

// Reached when a voice ends or the wrapper reports a stop. The voice is cut loose so it cannot
// report again, and the stopped state lets the next tick start a pending stream or give the
// performance up.
void Trk_VoiceEndCB(TPerf_S* perf, int32_t) {
    if (!perf || perf->state == kPerfFree) return;
    if (perf->liveVoices) --perf->liveVoices;
    perf->state = kPerfStopped;
    if (TVoice_S* v = perf->voices[0].get()) {
        v->flags |= kVocReleased;
        v->user = nullptr;
        v->endCallback = 0;
    }
    perf->voices[0] = nullptr;
}

namespace {

void Render(TPerf_S* p, TTrack_S* t) {
    const bool stream = IsStream(t);
    TVocMod_S mod{};
    float gain;
    if (p->flags & kPerf3D) {
        // Read directly rather than through Trk_Instance, so a detached performance keeps its
        // emitter's pitch and direction while it fades.
        TEmitInst* inst = p->instance.get();
        mod.pitch = (inst ? inst->pitchFactor : 1.0f) * p->pitch;
        gain = p->priority * SubmixGain(t);
        mod.azimuth = inst ? inst->azimuth : 0;
        mod.flags = 0xC0;
    } else {
        mod.pitch = p->pitch;
        gain = p->attn * SubmixGain(t);
        mod.azimuth = 0;
        mod.flags = stream ? 0x80 : 0xC0;
    }
    for (auto& slot : p->voices) {
        TVoice_S* v = slot.get();
        if (!v) continue;
        // Full velocity at gain 1 gives 127 × 128 = 16256; a gain of 0.5 gives 8128.
        const float vol = static_cast<float>(v->velocity) * 128.0f * gain;
        mod.volume = F2I16(vol);
        Voc_Render(v, &mod);
    }
}

}  // namespace

void Trk_Cycle() {
    const uint32_t need = kSesInitialised | kSesGlobalTmpl | kSesGlobalBank;
    if ((gSesStates & need) != need) return;
    ++gSeqFrame;
    const bool paused = gSesStates & kSesPaused;
    for (int l = 0; l < 2; ++l) {
        // A command may free or take other performances, so the list is walked from a copy and a
        // performance freed meanwhile is skipped.
        TPerf_S* order[kAudPerfs];
        int n = 0;
        for (TPerf_S* p = gPerfList[l].head; p && n < kAudPerfs; p = p->next.get()) order[n++] = p;
        for (int i = 0; i < n; ++i) {
            TPerf_S* p = order[i];
            if (p->state == kPerfFree) continue;
            TTrack_S* t = p->track.get();
            if (p->state == kPerfAllocated) {
                // The first pass only marks an unstarted performance and the second frees it,
                // which leaves the game one cycle to start it.
                if (!(p->flags & kPerfSeen))
                    p->flags |= kPerfSeen;
                else
                    Trk_FreePerf(p);
                continue;
            }
            if (paused && IsStream(t) && p->state == kPerfStopped) {
                // The pending request stays for the tick after the pause; with nothing pending the
                // performance is over.
                if (p->stm.pendingItem == 0xFFFF && p->stm.pendingPlaylist == 255) Trk_FreePerf(p);
                continue;
            }
            // During a pause only submix 0 goes on; the others skip the tick, so their pitch ramp
            // stands still too.
            if (paused && t->subMix != 0) continue;
            p->pitch += p->ramp;
            const bool keep = IsStream(t) ? Stm_Tick(p) : Seq_Tick(p);
            // False from either tick means the performance is over, and it must not be rendered
            // after it is freed.
            if (!keep) {
                Trk_FreePerf(p);
                continue;
            }
            const bool hasInstrument = IsStream(t) ? static_cast<uint32_t>(t->instrument) != 0
                                                   : (static_cast<uint16_t>(t->flags) & kTrkResolved) != 0;
            if (hasInstrument) Render(p, t);
        }
    }
}
