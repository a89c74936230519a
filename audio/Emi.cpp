// The emitter pool and the per-frame update of one emitter: distance, direction, Doppler, the
// distance attenuation of each track and the start and stop of its tracks.
#include <bit>
#include <cmath>
#include <cstring>

#include "audio/Aud.h"
#include "core/GLOBALS.h"
#include "graphics/Camera.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"

// Emitters and instances are parallel arrays: slot i of one belongs to slot i of the other, and
// the handle given to callers is that index.
TAudEmitter_S* gAudEmitters = nullptr;
TEmitInst* gAudInstances = nullptr;
TAudEmitPool gAudEmitPool;

namespace {

constexpr int32_t kFERun = 3;
constexpr int kMaxActive = 255;  // handle 255 means none, so at most 255 emitters live at once

// The emitter must be in the very list whose head and tail are passed. If it was the only member,
// both become null.
void Unlink(TAudEmitter_S* e, TAudEmitter_S*& head, TAudEmitter_S*& tail) {
    TAudEmitter_S* p = e->prev.get();
    TAudEmitter_S* n = e->next.get();
    if (p) p->next = n; else head = n;
    if (n) n->prev = p; else tail = p;
    e->prev = nullptr;
    e->next = nullptr;
}

// Deleted emitters join the free list at its tail while new ones are taken from the head, so a
// freed handle is reused as late as possible.
void Append(TAudEmitter_S* e, TAudEmitter_S*& head, TAudEmitter_S*& tail) {
    e->prev = tail;
    e->next = nullptr;
    if (tail) tail->next = e; else head = e;
    tail = e;
}

// These bits are about 0.049988, the loss per unit of scaled distance beyond 5. Given as bits, the
// value is exact.
float Attn3DBend() {
    return std::bit_cast<float>(0x3D4CC000u);
}

}  // namespace

// The gate for handles coming from outside: 255, a pool not yet set up and a slot not in use all
// give null. A handle is a bare index, so one kept after Aud_EmiDel can later find a different
// emitter.
TAudEmitter_S* Aud_Emitter(uint8_t emitter) {
    if (emitter == kAudNoEmitter || !gAudEmitters || !(gAudEmitPool.flags & 1)) return nullptr;
    TAudEmitter_S* e = &gAudEmitters[emitter];
    return e->active ? e : nullptr;
}

// Both arrays must be allocated before this. The link from emitter to instance is made here, and
// Aud_EmiAdd relies on it when it clears and refills the instance.
void Aud_EmiInitOnce() {
    if (!gAudEmitters) return;
    std::memset(&gAudEmitPool, 0, sizeof gAudEmitPool);
    for (int i = 0; i < kAudEmitters; ++i) {
        TAudEmitter_S* e = &gAudEmitters[i];
        std::memset(static_cast<void*>(e), 0, sizeof *e);
        e->index = static_cast<uint8_t>(i);
        e->kind = -1;
        e->instance = &gAudInstances[i];
        // Handle 255 means none: its emitter is never handed out.
        if (i < kMaxActive) Append(e, gAudEmitPool.freeHead, gAudEmitPool.freeTail);
    }
    gAudEmitPool.flags = 1;
}

void Aud_EmiExitSession() {
    if (!(gAudEmitPool.flags & 1)) return;
    TAudEmitter_S* next = nullptr;
    for (TAudEmitter_S* e = gAudEmitPool.activeHead; e; e = next) {
        // The successor is taken first because Aud_EmiDel moves the emitter to the tail of the
        // free list, which nulls its next; read afterwards, it would end the walk after one
        // emitter.
        next = e->next.get();
        Aud_EmiDel(e->index);
    }
    for (int k = 0; k < 32; ++k) {
        gAudEmitPool.kindHead[k] = nullptr;
        gAudEmitPool.kindId[k] = 0;
    }
}

// Returns the new handle, or 255 when the pool is full or not set up. With id 0 the emitter is
// still made, but it has no template and Emi_UpdInstance does nothing for it.
uint8_t Aud_EmiAdd(uint32_t id, int16_t kind, eAudPosType type, eAudPosMode mode, TAudTrkCallback callback) {
    TAudEmitPool& pool = gAudEmitPool;
    if (!(pool.flags & 1)) return kAudNoEmitter;
    if (pool.activeCount >= kMaxActive || !pool.freeHead) {
        Diag_Printf("Aud_EmiAdd(guid 0x%08x ): pool overflow, max %d", id, kMaxActive);
        return kAudNoEmitter;
    }
    TAudEmitter_S* e = pool.freeHead;
    Unlink(e, pool.freeHead, pool.freeTail);
    TEmitterTmpl_S* tmpl = id ? Ses_FindTemplate(id) : nullptr;
    TEmitInst* inst = e->instance.get();
    std::memset(inst, 0, sizeof *inst);
    inst->tmpl = tmpl;
    inst->pitchFactor = 1.0f;
    e->tracksOn = 0;
    e->spare = 0;
    e->posType = type;
    e->posMode = mode;
    e->callback = callback;
    e->position[0] = e->position[1] = e->position[2] = 0.0f;
    e->scale = 1.0f;
    e->nextOfKind = nullptr;
    if (kind < -1 || kind > 31) {
        Diag_Printf("audio: emitter 0x%08x of kind %d (outside -1..31) joins no kind chain", id, kind);
        kind = -1;
    }
    e->kind = static_cast<int8_t>(kind);
    e->active = 1;
    Append(e, pool.activeHead, pool.activeTail);
    ++pool.activeCount;
    if (kind >= 0) {
        if (!pool.kindHead[kind]) {
            pool.kindHead[kind] = e;
            pool.kindId[kind] = id;
        } else {
            // Joining at the end keeps the chain in order of creation; kindId is written only by
            // the emitter that opens the chain.
            TAudEmitter_S* last = pool.kindHead[kind];
            while (last->nextOfKind) last = last->nextOfKind.get();
            last->nextOfKind = e;
        }
    }
    // The listener positions are still zero here, so a 3D emitter measures distance 0 and counts
    // as inaudible; other templates have their tracks updated at once.
    Emi_UpdInstance(e->index, 0, 0, inst->requests, &inst->listenerPos[0][0], 0);
    return e->index;
}

// Performances are released while the template is still set; the null template then turns later
// updates of this slot into no-ops.
void Emi_DelInstance(uint8_t emitter) {
    TEmitInst* inst = &gAudInstances[emitter];
    for (int t = 0; t < 8; ++t)
        if (TPerf_S* p = inst->perfs[t].get()) Trk_FreePerf(p);
    inst->tmpl = nullptr;
}

void Aud_EmiDel(uint8_t emitter) {
    TAudEmitter_S* e = Aud_Emitter(emitter);
    if (!e) return;
    TAudEmitPool& pool = gAudEmitPool;
    Emi_DelInstance(emitter);
    Unlink(e, pool.activeHead, pool.activeTail);
    Append(e, pool.freeHead, pool.freeTail);
    --pool.activeCount;
    e->active = 0;
    if (e->kind >= 0) {
        TAudEmitter_S*& head = pool.kindHead[e->kind];
        if (head == e) {
            // The kind chain is linked one way only, so any emitter but the head needs a walk to
            // its predecessor.
            head = e->nextOfKind.get();
        } else {
            for (TAudEmitter_S* k = head; k; k = k->nextOfKind.get())
                if (k->nextOfKind.get() == e) {
                    k->nextOfKind = e->nextOfKind.get();
                    break;
                }
        }
        if (!head) pool.kindId[e->kind] = 0;
    }
    e->nextOfKind = nullptr;
    e->kind = -1;
}

// A null pos keeps the stored position but works out the listener positions again, as is needed
// after the camera has moved. Views that are skipped keep their former values.
void Aud_EmiSet3DPos(uint8_t emitter, const float* pos, float* oldOut, uint8_t view) {
    TAudEmitter_S* e = Aud_Emitter(emitter);
    if (!e) return;
    TEmitInst* inst = e->instance.get();
    const float p[3] = {pos ? pos[0] : e->position[0], pos ? pos[1] : e->position[1], pos ? pos[2] : e->position[2]};
    for (int v = 0; v < 2; ++v) {
        if (!(ViewController_IsActive(v) || gg.mode == kFERun)) continue;
        RC_SRenderCtx* ctx = ViewController_GetRenderContext(v);
        if (!ctx) continue;
        float* out = inst->listenerPos[v];
        if (e->posMode == kAudPosWorld) {
            if (!ctx->spCamera) continue;
            const float(*m)[4] = ctx->spCamera->ViewMtx;
            // The point is a row vector times the matrix, so the translation sits in row 3.
            for (int i = 0; i < 3; ++i) out[i] = p[0] * m[0][i] + p[1] * m[1][i] + p[2] * m[2][i] + m[3][i];
        } else if (v == view) {
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
        } else {
            // A listener-relative sound belongs to one view. For the other it is put 10,000 units
            // off, so that the nearest-distance choice in Emi_UpdInstance does not fall on it.
            out[0] = 0.0f;
            out[1] = 10000.0f;
            out[2] = 0.0f;
        }
    }
    // The old position is copied out before it is overwritten. The new one is already in p, so pos
    // and oldOut may be the same array.
    if (oldOut) std::memcpy(oldOut, e->position, sizeof e->position);
    std::memcpy(e->position, p, sizeof p);
    e->spare = view;
    inst->changes |= kInstPosChanged;
}

// Only records the wish as a bit, track 2 being 0x04; starting and stopping happen in an instance
// update. Any value of on other than 1 means stop.
void Aud_EmiSetTrackStatus(uint8_t emitter, uint8_t track, uint8_t on) {
    TAudEmitter_S* e = Aud_Emitter(emitter);
    if (!e || track >= 8) return;
    TEmitInst* inst = e->instance.get();
    const uint8_t bit = static_cast<uint8_t>(1u << track);
    if (on == 1) {
        inst->ons |= bit;
        e->tracksOn |= bit;
    } else if (inst->ons & bit) {
        inst->ons &= static_cast<uint8_t>(~bit);  // a start not yet made is withdrawn
    } else {
        inst->offs |= bit;
    }
    inst->changes |= kInstStatusChanged;
}

void Aud_EmiSetTrackRequest(uint8_t emitter, uint8_t track, int32_t request) {
    TAudEmitter_S* e = Aud_Emitter(emitter);
    if (!e || track >= 8) return;
    TEmitInst* inst = e->instance.get();
    inst->requests[track] = request;
    // Bits 0 to 7 mark tracks with a new request, below the status and position bits. A second
    // request before the update replaces the first.
    inst->changes |= static_cast<uint16_t>(1u << track);
}

// Estimates the length of (a, b) without a square root; both must be non-negative. For 4 and 3 it
// gives 649 / 128, about 5.07 instead of 5. The two formulas meet where small is half of big, both
// giving 1.1211 times big, so there is no jump.
float Emi_ApproxLength(float a, float b) {
    const float big = a > b ? a : b;
    const float small = a > b ? b : a;
    if (small <= big / 2.0f) return big + (31.0f / 128.0f) * small;
    return (106.0f * big + 75.0f * small) / 128.0f;
}

// Full volume up to 2, then a straight fall to 0.25 at 5, then a gentler one that reaches 0 just
// past 10: 3 gives 0.75, 7 about 0.15.
float Emi_DistanceAttenuation(float r) {
    if (r <= 2.0f) return 1.0f;
    if (r <= 5.0f) return 1.0f - 0.25f * (r - 2.0f);
    const float a = 0.25f - Attn3DBend() * (r - 5.0f);
    return a < 0.0f ? 0.0f : a;
}

// The order counts: requests go first so that a track's playlist is in place before Trk_UpdatePerf
// sees it, and the distance is needed for every track's attenuation.
void Emi_UpdInstance(uint8_t emitter, uint8_t ons, uint8_t offs, int32_t* requests, float* positions,
                     uint16_t changes) {
    TEmitInst* inst = &gAudInstances[emitter];
    TEmitterTmpl_S* tmpl = inst->tmpl.get();
    if (!tmpl) return;
    const int tracks = tmpl->trackCount;

    // 1. Play requests.
    if (changes & 0x7) {
        for (int t = 0; t < 8; ++t) {
            if (!(changes & (1u << t)) || t >= tracks) continue;
            TTrack_S* track = &tmpl->Track(t);
            TPerf_S* perf = inst->perfs[t].get();
            if (!perf) perf = Trk_AllocPerf(inst, track, 0.0f, static_cast<uint8_t>(t));
            // No performance could be had, so the remaining requests of this call are given up
            // too.
            if (!perf) break;
            // A performance's stm part shares its memory with seq, so a sample track must not
            // reach the lines below.
            if (!(static_cast<uint16_t>(track->flags) & kTrkStream)) continue;
            const uint32_t req = static_cast<uint32_t>(requests[t]);
            uint32_t p = (req >> 16) & 0xFF;
            // Below kPerfFinished the new playlist can replace the track's at once; from that
            // state on it is only noted as pending. The request 0x01020003 means mode 1, playlist
            // 2, item 3.
            if (perf->state < kPerfFinished) {
                if (TInstr_S* pl = Ses_Playlist(p)) {
                    if (static_cast<uint32_t>(track->instrument) != AddrOf(pl)) {
                        track->instrument = AddrOf(pl);
                        track->slots = pl->slot;
                    }
                }
            } else {
                perf->stm.pendingPlaylist = static_cast<uint8_t>(p);
            }
            Stm_SetStream(perf, static_cast<uint16_t>(req & 0xFFFF), static_cast<int32_t>(req >> 24));
        }
    }

    // 2 to 4. Distance, direction and Doppler.
    bool audible = true;
    float m = 32768.0f;
    const bool is3D = (tmpl->flags & kTmpl3D) != 0;
    if (is3D) {
        const int listeners = gnMics == 2 ? 2 : 1;
        for (int l = 0; l < listeners; ++l) {
            const float* p = positions + 3 * l;
            const float d1 = Emi_ApproxLength(std::fabs(p[0]), std::fabs(p[1]));
            // The length is built in two steps, x with y and then the result with z. The nearest
            // listener's distance ends up in m.
            const float d = Emi_ApproxLength(std::fabs(p[2]), d1);
            inst->distance[l] = d;
            if (d < m) m = d;
        }
        audible = m < static_cast<float>(tmpl->maxDistance) && m != 0.0f;
        if (audible) {
            inst->azimuth = 0;
            if (listeners == 1 && inst->distance[0] > 0.1f) {
                float a = std::atan2(-positions[0], positions[2]);
                if (a < 0.0f) a += 6.2831855f;
                // Maps a full turn onto 65,536 steps: straight along +z is 0, along -x 16384,
                // along +x 49152. The mask brings a full turn back to 0. With two listeners the
                // azimuth stays 0.
                inst->azimuth = static_cast<uint16_t>(F2U32(a * (32768.0f / 3.14159265f)) & 0xFFFF);
            }
            if ((tmpl->flags & kTmpl3D) && !(tmpl->flags & kTmplNoDoppler)) {
                // The change in distance since the last audible update, times 32, acts as a speed
                // against 345. Approach is capped at 1, so pitch rises to at most 345 / 344;
                // moving away at 10 gives 345 / 355, about 0.97.
                float v = 32.0f * (inst->lastDistance - m);
                if (v > 1.0f) v = 1.0f;
                inst->pitchFactor = 345.0f / (345.0f - v);
            } else {
                inst->pitchFactor = 1.0f;
            }
            inst->lastDistance = m;
        }
    }

    // 5 and 6. Each track's attenuation, then its start or stop.
    if (audible) {
        for (int t = 0; t < tracks; ++t) {
            TTrack_S* track = &tmpl->Track(t);
            float a = 1.0f;
            // Each track scales the distance its own way: at 30 units a distScale of 0.1 gives 3,
            // hence 0.75.
            if (is3D) a = Emi_DistanceAttenuation(m * static_cast<float>(track->distScale));
            Trk_UpdatePerf(inst, inst->perfs[t].get(), track, static_cast<uint8_t>(t), (ons >> t) & 1, (offs >> t) & 1, a);
        }
    } else {
        // Out of range, every performance is freed instead of being played at zero volume, and the
        // start bits passed in this call are not acted on.
        for (int t = 0; t < 8; ++t)
            if (TPerf_S* p = inst->perfs[t].get()) Trk_FreePerf(p);
    }
}
