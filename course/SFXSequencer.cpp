// The time line of running sequences, the containers that start them where they come into view, and the
// visual entities of the hole data.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UKernel.h"
#include "core/mat44flt.h"
#include "platform/base/FloatConv.h"
#include "course/SFX.h"
#include "course/SFXInternal.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"

// Null stands for "no table"; the functions below that use the table test for it before they touch
// an entry.
VisualEntityTableS* gVisualEntities = nullptr;

namespace {

// The bit number is taken modulo 64, and bits 32 to 63 count as not set: bit 33 is false instead
// of wrapping to bit 1. The b < 32 test must stay before the shift, which is undefined from 32 on.
bool MaskHas(uint32_t mask, int32_t bit) {
    const uint32_t b = uint32_t(bit) % 64u;
    return b < 32 && (mask >> b) & 1u;
}

TSFXEventS* EventsOf(TSFXSequencer* s) { return s->Events; }

// The iType test has to come before the table row is taken, since a negative type would index in
// front of the list. The effect is placed first, so its own step works from the placement of this
// update.
void Simulate(TSFXEventS* e, float dt) {
    TEffectS* fx = e->spEffect.get();
    if (!fx || dt == 0.0f || e->iType < 0) return;
    const TSFXEffectTypeS& row = gsSFXEffectList[e->iType];
    if (!row.SimulateEffect || (fx->uiFlags & SFXFX_RETIRED)) return;
    SFX_PlaceInstance(fx);
    row.SimulateEffect(fx, dt);
}

// Lets go of the followed actor: the sequence stays where the actor's matrix last put it.
void ReleaseAttachment(TSFXSequencer* s) {
    // Kinds 1 and 3 take a last copy of the actor's matrix into Local and point the live effects
    // at it. Kind 2 needs no copy, because SFXSequencer_Update already writes the combined matrix
    // there.
    if (s->iAttachKind == 1 || s->iAttachKind == 3) {
        if (TBasicActorS* a = s->spFollowActor.get()) std::memcpy(s->Local, a->Object.WorldMtx, sizeof s->Local);
        for (int32_t i = 0; i < s->sNumEvents; ++i)
            if (TEffectS* fx = s->Events[i].spEffect.get()) fx->pParent = s->Local;
    }
    if (s->iAttachKind != 0 && s->pParent) s->pParent = s->Local;
    s->spActor = nullptr;
    s->iAttachKind = 0;
}

}  // namespace

// ---- creation -------------------------------------------------------------------------------------------

TSFXSequencer* SFXSequencer_Create(TSFXSequencerParamS* definition, TUnion128*, uint64_t id, const float* position,
                                   SFXMatrix* parent, void* userData, int32_t userSize, TSFXSequencer* record) {
    // Builds the sequence in one block: the record with its events, then the optional extra
    // matrix, then the user data. The result is not yet in the running list; SFXContainer_Start
    // links the ones it creates.
    if (!gsbSFXInitFinalized || !definition) return nullptr;
    const int32_t n = int32_t(definition->numChannels.get());
    if (n < 0) return nullptr;
    const uint32_t flags = definition->flags.get() | SFX_MATRIX_FRESH;
    // The 248 bytes already hold one 48-byte event, so n - 1 more are added: three channels give
    // 248 + 96 = 344, and zero channels still give 248.
    uint32_t size = 248u + 48u * uint32_t(n > 0 ? n - 1 : 0);
    uint32_t extraAt = 0;
    if (flags & SFX_EXTRA_MATRIX) {
        // Rounds up so that the matrix starts on a 16-byte boundary: 344 becomes 352, the matrix
        // sits there and the size grows to 416.
        size = (size + 15u) & ~15u;
        extraAt = size;
        size += 64;
    }
    const uint32_t userAt = size;
    if (userData && userSize > 0) size += uint32_t(userSize);
    // A caller's own record replaces the allocation. It must have room for the whole computed
    // size, because the matrix and the user data are written into the same block.
    TSFXSequencer* s = record;
    if (!s) {
        s = static_cast<TSFXSequencer*>(SFX_HeapAlloc(size, 16));
        if (!s) return nullptr;
    }
    std::memset(s, 0, 248u + 48u * uint32_t(n > 0 ? n - 1 : 0));
    s->uiFlags = flags;
    s->spInit = definition;
    s->sUpdates = 0;
    // 50 is the count from which SFXSequencer_Update treats a sequence as unseen, so a new one
    // counts as unseen until its starter lowers it.
    s->iUnseen = 50;
    s->uiMemory = size;
    SFX_Identity(s->Local);
    s->fDuration = definition->duration.get();
    s->fRadius = definition->radius.get();
    s->iGroup = (flags & SFX_CAMERA_SPACE) ? 14 : int32_t(definition->group.get());
    s->ucDetail = 0;
    s->ucFF = 0xFF;
    s->fTime = 0.0f;
    s->fDistance = 1.0f;
    s->ulOwner = id;
    if ((flags & SFX_CAMERA_SPACE) && (flags & SFX_FOLLOW_CAMERA))
        if (SFXMatrix* cam = SFX_CameraMatrix(0)) parent = cam;
    if (flags & SFX_EXTRA_MATRIX) {
        auto* extra = reinterpret_cast<float(*)[4]>(reinterpret_cast<uint8_t*>(s) + extraAt);
        SFX_Identity(extra);
        s->pExtra = extra;
    }
    float pos[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (position) std::memcpy(pos, position, sizeof pos);
    // Without a parent the sequence is its own parent: the position lives in Local and Offset
    // stays at the origin. With a parent, Offset holds the position too.
    if (!parent) {
        s->pParent = s->Local;
        std::memcpy(s->Local[3], pos, sizeof pos);
        const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        std::memcpy(s->Offset, origin, sizeof origin);
    } else {
        s->pParent = parent;
        std::memcpy(s->Local[3], pos, sizeof pos);
        std::memcpy(s->Offset, pos, sizeof pos);
    }
    if (userData && userSize > 0) {
        uint8_t* u = reinterpret_cast<uint8_t*>(s) + userAt;
        std::memcpy(u, userData, uint32_t(userSize));
        s->pUserData = u;
        s->iUserSize = userSize;
    }
    const int32_t variant = gg.ballFxSurfaceVariant;
    const int32_t season = GLOBALS_GetSeason();
    const int32_t hour = gg.timeOfDayHour;
    int32_t kept = 0;
    // Channels excluded by a mask are dropped and the rest are packed together, so an event's
    // index can differ from its channel number: if channel 1 is dropped, channel 2 becomes event
    // 1. The masks are read here once; a later change of hour leaves a running sequence as it is.
    for (int32_t c = 0; c < n; ++c) {
        const TSFXChannelS& ch = definition->channels[c];
        if (!MaskHas(ch.variantMask.get(), variant) || !MaskHas(ch.seasonMask.get(), season) ||
            !MaskHas(ch.hourMask.get(), hour))
            continue;
        TSFXEventS& e = s->Events[kept++];
        e.fStart = ch.start.get();
        e.uiFlags = ch.flags.get();
        for (int w = 0; w < 4; ++w) e.auiWords[w] = ch.words[w].get();
        e.uiWord5 = ch.word5.get();
        e.iType = SFX_ChannelType(definition, c);
        e.pParams = e.iType >= 0 ? SFX_ChannelParams(definition, c) : nullptr;
        if (e.iType < 0) e.pParams = nullptr;
        e.spEffect = nullptr;
        e.usSize = 0;
        const float limit = ch.detailLimit.get();
        // Zero means no limit: both tests in the update ask for a nonzero value first.
        e.ucDetailLimit = uint8_t(FloatToInt<int32_t>(limit));
        e.fLinger = 0.0f;
    }
    s->sNumEvents = int16_t(kept);
    SFXHub_PrePrecessMasterSlaveChannels(s);
    return s;
}

// ---- update ---------------------------------------------------------------------------------------------

void SFXSequencer_Update(TSFXSequencer* s, float dt) {
    // Counted before the early returns, so that updates in which the sequence stands still are
    // included.
    s->sUpdates = int16_t(s->sUpdates + 1);
    if (s->iGroup == 14 && (s->uiFlags & SFX_FOLLOW_CAMERA))
        if (SFXMatrix* cam = SFX_CameraMatrix(0)) s->pParent = cam;
    // iUnseen rises by one per update unless something sets it back. From the 0 of
    // SFXContainer_Start it reaches 50 in the fiftieth update, and the next one ends the sequence
    // here. The test must precede the following one, which would merely freeze it.
    if ((s->uiFlags & SFX_FINISH_UNSEEN) && s->iUnseen >= 50) {
        s->uiFlags |= SFX_FINISHED | SFX_ALL_DONE;
        return;
    }
    // A container's sequence out of sight stands still: neither its time nor its unseen count
    // advances, so it resumes at the same point. A stopped one is exempt and can run out.
    if (!(s->uiFlags & (SFX_STOPPED | SFX_NO_VIS_TEST)) && (s->uiFlags & SFX_CONTAINER_EFFECT) && s->iUnseen >= 50)
        return;
    const float oldTime = s->fTime;
    const float newTime = oldTime + dt;
    s->iUnseen += 1;
    if (s->iAttachKind == 2) {
        if (TBasicActorS* a = s->spFollowActor.get()) {
            float extra[4][4];
            if (s->pExtra)
                std::memcpy(extra, s->pExtra.get(), sizeof extra);
            else
                SFX_Identity(extra);
            SFX_Multiply(extra, a->Object.WorldMtx, s->Local);
        }
        s->uiFlags |= SFX_MATRIX_FRESH;
    }
    if (!(s->uiFlags & SFX_ALL_DONE)) {
        bool allDone = true;
        TSFXEventS* events = EventsOf(s);
        for (int32_t i = 0; i < s->sNumEvents; ++i) {
            gsiCurrSimulatedChannel = i;
            TSFXEventS* e = &events[i];
            if (!e->pParams) {
                e->fLinger = 0.0f;
                e->uiFlags |= SFXCH_HIDDEN | SFXCH_DONE;
                continue;
            }
            bool due;
            // A channel falls due when its start lies in the half-open span from old to new time.
            // In a step from 0.9 to 1.0 a start of 1.0 waits; the next step, beginning at 1.0,
            // takes it, so it is not hit twice. A retrigger channel is due again on each update
            // after its start.
            if (e->uiFlags & SFXCH_STOPPED)
                due = false;
            else if (e->uiFlags & SFXCH_RETRIGGER)
                due = newTime > e->fStart;
            else
                due = oldTime <= e->fStart && e->fStart < newTime;
            if (due) {
                if (TEffectS* fx = e->spEffect.get()) {
                    if (gsSFXEffectList[e->iType].ResetEffect) gsSFXEffectList[e->iType].ResetEffect(fx);
                } else if (s->ucDetail <= SFX_TypeMaxDetail(e->iType)) {
                    e->spEffect = SFX_CreateInstance(s, e);
                }
                // Set even when the detail level prevented an effect, so that the test further
                // down may still create it later.
                e->uiFlags |= SFXCH_STARTED;
                e->uiFlags &= ~SFXCH_DONE;
                e->fLinger = 0.0f;
                if (e->spEffect) {
                    Simulate(e, dt);
                    allDone = false;
                }
                continue;
            }
            if (TEffectS* fx = e->spEffect.get()) {
                // The instance is given up but the channel is not marked done: with a limit of 2,
                // level 2 retires it, and a return to level 1 lets the test below create it again.
                if (e->ucDetailLimit && s->ucDetail >= e->ucDetailLimit) {
                    e->fLinger = 0.0f;
                    SFX_RetireInstance(s, e);
                    allDone = false;
                    continue;
                }
                if (fx->uiFlags & SFXFX_FINISHED) {
                    // A finished master takes its slaves along. They stand directly behind it in
                    // the array, so the scan ends at the first channel without the slave flag, and
                    // this same pass still reaches them.
                    if (fx->uiFlags & SFXFX_MASTER) {
                        for (int32_t j = i + 1; j < s->sNumEvents && (events[j].uiFlags & SFXCH_SLAVE); ++j) {
                            if (TEffectS* slave = events[j].spEffect.get()) slave->uiFlags |= SFXFX_FINISHED;
                            if (events[j].iType >= 0) SFXEffect_ReceiveMessage(events[j].iType, &events[j], 9, 0, 0);
                        }
                    }
                    // The effect lingers for 0.1 before it is retired, and the test for zero keeps
                    // the countdown from restarting. With steps of 0.04 it goes 0.06, 0.02, then
                    // below zero, so the third update retires it.
                    if (e->fLinger == 0.0f) e->fLinger = 0.1f;
                }
                if (e->fLinger > 0.0f) {
                    e->fLinger -= dt;
                    if (e->fLinger <= 0.0f) {
                        e->fLinger = 0.0f;
                        e->uiFlags |= SFXCH_HIDDEN | SFXCH_DONE;
                        SFX_RetireInstance(s, e);
                    }
                }
                if (e->spEffect) {
                    Simulate(e, dt);
                    allDone = false;
                } else if (!(e->uiFlags & SFXCH_DONE)) {
                    allDone = false;
                }
                continue;
            }
            if ((e->uiFlags & SFXCH_STARTED) && e->ucDetailLimit && s->ucDetail < e->ucDetailLimit &&
                !(e->uiFlags & SFXCH_DONE)) {
                e->spEffect = SFX_CreateInstance(s, e);
                e->uiFlags &= ~(SFXCH_DONE | SFXCH_HIDDEN);
            }
            // A channel still waiting for its start time is not done either, and so holds the
            // sequence open.
            if (!(e->uiFlags & SFXCH_DONE)) allDone = false;
        }
        if (allDone) {
            s->uiFlags |= SFX_ALL_DONE;
            if (s->fDuration <= 0.0f) s->uiFlags |= SFX_FINISHED;
        }
    }
    s->fTime = newTime;
    // Past the duration, open channels are stopped, not cut off. Their effects wind down, and a
    // later update finds ALL_DONE and sets FINISHED; calls of the stop in between return at its
    // STOPPED test.
    if (s->fDuration > 0.0f && newTime > s->fDuration) {
        if (s->uiFlags & SFX_ALL_DONE)
            s->uiFlags |= SFX_FINISHED;
        else
            SFXSequencer_Stop(s, 0);
    }
}

// ---- stop and destruction -------------------------------------------------------------------------------

void SFXSequencer_Stop(TSFXSequencer* s, uint8_t detach) {
    if (!s) return;
    // Must come before the STOPPED test, so that a sequence already stopped can still be detached.
    if (detach && s->iAttachKind != 0) ReleaseAttachment(s);
    if (s->uiFlags & SFX_STOPPED) return;
    // The container is let go at the start of the stop, so it can start a new sequence while these
    // effects wind down, unless it is marked for removal. This reads CONTAINER_EFFECT, which is
    // cleared right after.
    if (TSFXContainerS* c = s->spContainer.get()) {
        c->spSequencer = nullptr;
        if ((s->uiFlags & SFX_CONTAINER_EFFECT) && !(s->uiFlags & SFX_REMOVED) && (c->uiFlags & SFXC_REMOVE_WHEN_STOPPED))
            c->uiFlags |= SFXC_DEAD;
        s->spContainer = nullptr;
    }
    s->uiFlags &= ~SFX_CONTAINER_EFFECT;
    s->uiFlags |= SFX_STOPPED;
    if (detach || !(s->uiFlags & SFX_FOLLOW_CAMERA))
        if (s->iAttachKind != 0) ReleaseAttachment(s);
    for (int32_t i = 0; i < s->sNumEvents; ++i) {
        TSFXEventS* e = &s->Events[i];
        if (e->uiFlags & SFXCH_STOPPED) continue;
        // A live effect is asked to stop and ends through its finished flag and the linger in the
        // update. A channel without one has no such end and is marked done here.
        if (TEffectS* fx = e->spEffect.get()) {
            if (e->iType >= 0 && gsSFXEffectList[e->iType].StopEffect) gsSFXEffectList[e->iType].StopEffect(fx);
        } else {
            e->uiFlags |= SFXCH_DONE;
        }
        e->uiFlags |= SFXCH_STOPPED;
    }
}

// Does not go through SFXSequencer_Stop, so effects are retired without winding down. The
// attachment and the effects need the events, so the free has to come last.
void SFXSequencer_Destroy(TSFXSequencer* s) {
    if (gspFirstSequencer == s) {
        gspFirstSequencer = s->spNext.get();
    } else {
        for (TSFXSequencer* p = gspFirstSequencer; p; p = p->spNext.get())
            if (p->spNext.get() == s) {
                p->spNext = s->spNext.get();
                break;
            }
    }
    TSFXContainerS* c = s->spContainer.get();
    if (c && c->spSequencer.get() == s) c->spSequencer = nullptr;
    if (s->iAttachKind != 0) ReleaseAttachment(s);
    if (c) {
        c->uiFlags |= SFXC_NOT_STARTED;
        if ((s->uiFlags & SFX_STOPPED) && (s->uiFlags & SFX_CONTAINER_EFFECT) && !(s->uiFlags & SFX_REMOVED) &&
            (c->uiFlags & SFXC_REMOVE_WHEN_STOPPED))
            c->uiFlags |= SFXC_DEAD;
    }
    // SFXContainer_Start sets SHARED_PARAMS because the block belongs to the container; freeing it
    // here as well would free it twice.
    if (!(s->uiFlags & SFX_SHARED_PARAMS)) SFX_HeapFree(s->pParamBlock.get());
    for (int32_t i = 0; i < s->sNumEvents; ++i)
        if (s->Events[i].spEffect) SFX_RetireInstance(s, &s->Events[i]);
    if (ptr32<TSFXSequencer>* slot = s->pSlot.get(); slot && slot->get() == s) *slot = nullptr;
    SFX_HeapFree(s);
}

void SFXSequencer_DestroyAll(uint64_t id, uint8_t now) {
    for (TSFXSequencer* s = gspFirstSequencer; s; s = s->spNext.get()) {
        if (id != SFX_EVERY_OWNER && s->ulOwner != id) continue;
        s->uiFlags |= SFX_FINISHED;
        if (TSFXContainerS* c = s->spContainer.get()) c->uiFlags |= SFXC_DEAD;
    }
    if (!now) return;
    // This pass is not limited to id: sequences of other owners that were already finished or
    // removed go as well. The next pointer is read first because the destroy frees s.
    for (TSFXSequencer* s = gspFirstSequencer; s;) {
        TSFXSequencer* next = s->spNext.get();
        if (s->uiFlags & (SFX_FINISHED | SFX_REMOVED)) SFXSequencer_Destroy(s);
        s = next;
    }
    SFXContainer_KillAllDead();
}

// ---- containers -----------------------------------------------------------------------------------------

namespace {

// The index flips between 0 and 1, so a new entry replaces the one written before last.
void CacheContainer(TSFXContainerS* c) {
    gspContainerCache[iCurrContainerCacheIndex] = c;
    iCurrContainerCacheIndex ^= 1;
}

bool ContainerMatches(TSFXContainerS* c, TUnion128* name, uint64_t id) {
    if (!c || !c->spInit) return false;
    if (SH_iCompareHashedStrings(&c->spInit->name, name) != 0) return false;
    return id == SFX_EVERY_OWNER || c->ulOwner == id;
}

}  // namespace

// Puts a container at the head of the list without starting anything. SFXContainer_Update starts
// its sequence when the place comes into view, or SFXContainer_Reset does on request.
TSFXContainerS* SFXContainer_Add(TSFXSequencerParamS* definition, TUnion128* name, uint64_t id, const float* position,
                                 SFXMatrix* parent, TBasicActorS* actor, void* userData, int32_t userSize,
                                 int16_t userKind, uint8_t keepExisting) {
    if (!definition) return nullptr;
    const uint32_t dflags = definition->flags.get();
    if ((dflags & SFX_CAMERA_SPACE) && (dflags & SFX_FOLLOW_CAMERA))
        if (SFXMatrix* cam = SFX_CameraMatrix(0)) parent = cam;
    // A second container of the same name and owner is refused; the same name under another owner
    // is allowed.
    if (!keepExisting && SFXContainer_FindContainer(name ? name : &definition->name, id)) return nullptr;
    const bool hasUser = userData && userSize > 0 && userSize <= 0xFFFF;
    // The user data follows the 72-byte container behind an 8-byte header: 20 bytes give 72 + 8 +
    // 20 = 100, with the data at offset 80.
    const uint32_t size = 72u + (hasUser ? uint32_t(userSize) + 8u : 0u);
    auto* c = static_cast<TSFXContainerS*>(SFX_HeapAlloc(size, 16));
    if (!c) return nullptr;
    std::memset(c, 0, sizeof *c);
    if (position) std::memcpy(c->Position, position, sizeof c->Position);
    c->ulOwner = id;
    c->spActor = actor;
    c->spActor2 = actor;
    c->pParent = parent;
    c->spInit = definition;
    // A radius-gated container outlives its sequence and can start again; the other kind can be
    // marked dead when its sequence stops.
    c->uiFlags = SFXC_ACTIVE | SFXC_NOT_STARTED |
                 ((dflags & SFX_CONTAINER_RADIUS) ? SFXC_RADIUS_GATED : SFXC_REMOVE_WHEN_STOPPED);
    if (hasUser) {
        auto* patch = reinterpret_cast<TSFXPatchListS*>(reinterpret_cast<uint8_t*>(c) + 72);
        uint8_t* data = reinterpret_cast<uint8_t*>(patch) + 8;
        std::memcpy(data, userData, uint32_t(userSize));
        patch->sKind = userKind;
        patch->usSize = uint16_t(userSize);
        patch->pData = data;
        c->pPatchList = reinterpret_cast<uint8_t*>(patch);
    }
    c->spNext = gspFirstSFXContainer;
    gspFirstSFXContainer = c;
    CacheContainer(c);
    return c;
}

// Tries the two cached containers before walking the list. SFX_RemoveContainer clears their cache
// entries, so a cached pointer does not outlive its container.
TSFXContainerS* SFXContainer_FindContainer(TUnion128* name, uint64_t id) {
    if (!name) return nullptr;
    for (TSFXContainerS* c : gspContainerCache)
        if (ContainerMatches(c, name, id)) return c;
    for (TSFXContainerS* c = gspFirstSFXContainer; c; c = c->spNext.get())
        if (ContainerMatches(c, name, id)) {
            CacheContainer(c);
            return c;
        }
    return nullptr;
}

// If the creation fails, the container is left unchanged and can be tried again. Callers therefore
// read spSequencer afterwards instead of assuming success.
void SFXContainer_Start(TSFXContainerS* c, float distance) {
    const float pos[4] = {c->Position[0], c->Position[1], c->Position[2], 1.0f};
    TSFXSequencer* s = SFXSequencer_Create(c->spInit.get(), nullptr, c->ulOwner, pos, c->pParent.get(), nullptr, 0, nullptr);
    if (!s) return;
    s->pParamBlock = c->pParamBlock.get();
    s->uiFlags |= SFX_SHARED_PARAMS;
    float rot[4][4];
    mat44flt_EulerAngles(float(c->sRotB) / 4096.0f, float(c->sRotA) / 4096.0f, float(c->sRotC) / 4096.0f, rot);
    // Three rows only: the fourth holds the position that SFXSequencer_Create has just written.
    for (int r = 0; r < 3; ++r) std::memcpy(s->Local[r], rot[r], sizeof s->Local[r]);
    c->uiFlags &= ~SFXC_NOT_STARTED;
    SFXHub_FinalizeAttachement(s, c->spActor.get(), int32_t(uint32_t(c->ulOwner)));
    s->fDistance = distance;
    s->spNext = gspFirstSequencer;
    gspFirstSequencer = s;
    s->spContainer = c;
    c->spSequencer = s;
    if (!(c->spInit->flags.get() & SFX_KEEP_UNSEEN)) s->uiFlags |= SFX_FINISH_UNSEEN;
    // Replaces the 50 from SFXSequencer_Create, with which the first update could end or freeze
    // the sequence before it had run.
    s->iUnseen = 0;
}

// Leaves alone containers whose definition lacks CONTAINER_EFFECT, those with a sequence and those
// tied to an actor. The time step is not used.
void SFXContainer_Update(TSFXContainerS* c, float) {
    if (!(c->uiFlags & SFXC_ACTIVE) || !c->spInit) return;
    const uint32_t dflags = c->spInit->flags.get();
    if (!(dflags & SFX_CONTAINER_EFFECT)) return;
    if ((dflags & SFX_CAMERA_SPACE) && (dflags & SFX_FOLLOW_CAMERA))
        if (SFXMatrix* cam = SFX_CameraMatrix(0)) c->pParent = cam;
    if (c->spSequencer || c->spActor) return;
    const float pos[4] = {c->Position[0], c->Position[1], c->Position[2], 1.0f};
    float distance = 0.0f, world[4];
    uint8_t level = 0;
    if (!SFXHub_IsInitVisible(c->spInit.get(), ViewController_GetRenderContext(0), 1.0f, pos, c->spActor.get(),
                              c->pParent.get(), &distance, &level, world))
        return;
    SFXContainer_Start(c, distance);
    if (TSFXSequencer* s = c->spSequencer.get()) s->ucDetail = level;
}

// A live sequence is rewound, not replaced: with the time at 0 the start times are crossed again,
// and the update resets effects that still exist. Without one, a new sequence starts if the place
// is visible.
void SFXContainer_Reset(TSFXContainerS* c) {
    if (TSFXSequencer* s = c->spSequencer.get()) {
        s->fTime = 0.0f;
        s->uiFlags &= ~(SFX_ALL_DONE | SFX_STOPPED);
        for (int32_t i = 0; i < s->sNumEvents; ++i) s->Events[i].uiFlags &= ~SFXCH_HIDDEN;
        return;
    }
    if (!c->spInit) return;
    float pos[4] = {c->Position[0], c->Position[1], c->Position[2], 1.0f};
    const uint32_t dflags = c->spInit->flags.get();
    if (TBasicActorS* a = c->spActor.get(); a && !(dflags & (SFX_OWN_POSITION | SFX_FOLLOW_CAMERA)))
        for (int j = 0; j < 3; ++j) pos[j] = a->Object.WorldMtx[3][j];
    float distance = 0.0f, world[4];
    uint8_t level = 0;
    if (!SFXHub_IsInitVisible(c->spInit.get(), ViewController_GetRenderContext(0), 1.0f, pos, c->spActor.get(),
                              c->pParent.get(), &distance, &level, world))
        return;
    SFXContainer_Start(c, distance);
    if (TSFXSequencer* s = c->spSequencer.get()) {
        // A sequence started on request is not ended for being out of sight, unlike one from
        // SFXContainer_Update.
        s->uiFlags &= ~SFX_FINISH_UNSEEN;
        s->ucDetail = level;
    }
}

// Removes the pointers to c from list, cache, sequence, slot and entity table before the memory
// goes. A caller walking the list must read the next pointer first.
void SFX_RemoveContainer(TSFXContainerS* c) {
    if (gspFirstSFXContainer == c) {
        gspFirstSFXContainer = c->spNext.get();
    } else {
        for (TSFXContainerS* p = gspFirstSFXContainer; p; p = p->spNext.get())
            if (p->spNext.get() == c) {
                p->spNext = c->spNext.get();
                break;
            }
    }
    for (auto& entry : gspContainerCache)
        if (entry == c) entry = nullptr;
    // The sequence is flagged as finished, not destroyed; without its container pointer,
    // SFXSequencer_Destroy will not reach into freed memory.
    if (TSFXSequencer* s = c->spSequencer.get()) {
        s->uiFlags |= SFX_FINISHED;
        s->spContainer = nullptr;
    }
    if (!(c->uiFlags & SFXC_PARAMS_NOT_OWNED)) SFX_HeapFree(c->pParamBlock.get());
    if (ptr32<TSFXContainerS>* slot = c->pSlot.get(); slot && slot->get() == c) *slot = nullptr;
    // A visual entity that owned the container forgets it.
    if (gVisualEntities)
        for (int32_t i = 0; i < gVisualEntities->iCount; ++i)
            if (gVisualEntities->asEntities[i].spContainer.get() == c) gVisualEntities->asEntities[i].spContainer = nullptr;
    SFX_HeapFree(c);
}

void SFXContainer_UpdateAll(float dt) {
    for (TSFXContainerS* c = gspFirstSFXContainer; c;) {
        TSFXContainerS* next = c->spNext.get();
        if (c->uiFlags & SFXC_DEAD)
            SFX_RemoveContainer(c);
        else
            SFXContainer_Update(c, dt);
        c = next;
    }
}

void SFXContainer_KillAllDead() {
    for (TSFXContainerS* c = gspFirstSFXContainer; c;) {
        TSFXContainerS* next = c->spNext.get();
        if (c->uiFlags & SFXC_DEAD) SFX_RemoveContainer(c);
        c = next;
    }
}

void SFXContainer_DestroyAll() {
    while (TSFXContainerS* c = gspFirstSFXContainer) SFX_RemoveContainer(c);
}

// ---- visual entities ------------------------------------------------------------------------------------

int32_t VisualEntity_DownloadInstanceSized(const uint8_t* rec, uint32_t size) {
    // The record's numbers are big-endian. The answer is 1 in every case, also when the record is
    // ignored, so it does not tell whether an entity was made.
    if (!gVisualEntities || !gbSystemInitialized) {
        Diag_Printf("effects: a visual entity arrived before the effect module started; it is ignored");
        return 1;
    }
    if (!rec || size < kVisualEntityRecordSize) {
        Diag_Printf("effects: a visual-entity record of %u bytes is too short for its fields; it is ignored",
                    unsigned(size));
        return 1;
    }
    VisualEntityTableS& t = *gVisualEntities;
    const uint32_t flags = LoadBig<uint32_t>(rec + 36);
    if (t.iCount >= kMaxVisualEntities || (t.bInGame && (flags & 0x4))) return 1;
    // The entry is taken before the name is looked up, so an entity with an unknown effect stays
    // in the table without a container and still answers by id or group.
    VisualEntityS& e = t.asEntities[t.iCount++];
    e.uiFlags = flags;
    e.iID = LoadBig<int32_t>(rec + 0);
    e.sGroup = LoadBig<int16_t>(rec + 64);
    e.spContainer = nullptr;
    // One byte more than the 24 copied, so a name that fills its field still ends in zero.
    char text[25] = {};
    std::memcpy(text, rec + 40, 24);
    if (!text[0]) return 1;
    TUnion128 name;
    if (!SH_boComputeHashedStringFromString(&name, text)) return 1;
    TSFXSequencerParamS* def = SFXHub_FindDefinition(&name);
    if (!def) return 1;
    const float pos[4] = {LoadBig<float>(rec + 8), LoadBig<float>(rec + 12), LoadBig<float>(rec + 16), 1.0f};
    // Joins the entry's address and its id. Two entities with the same effect and even the same id
    // get different owners, so SFXContainer_Add does not refuse the second as a duplicate.
    const uint64_t owner = (uint64_t(AddrOf(&e)) << 32) | uint32_t(e.iID);
    TSFXContainerS* c = SFXContainer_Add(def, &def->name, owner, pos, nullptr, nullptr, nullptr, 0, 0, 0);
    if (!c) return 1;
    e.spContainer = c;
    int16_t rot[3];
    for (int i = 0; i < 3; ++i) {
        float deg = LoadBig<float>(rec + 24 + 4 * i);
        // The negated comparison also catches NaN, which becomes 0. The clamp keeps the result in
        // 16 bits: 360 degrees give about 25736, while 720 would give 51472 and overflow.
        if (!(deg >= -360.0f)) deg = deg != deg ? 0.0f : -360.0f;
        if (deg > 360.0f) deg = 360.0f;
        const float rad = deg * 3.14159265f / 180.0f;
        rot[i] = int16_t(FloatToInt<int32_t>(rad * 4096.0f));
    }
    c->sRotA = rot[0];
    c->sRotB = rot[1];
    c->sRotC = rot[2];
    // Placed entities must outlast a stop, so that a later message can start them again.
    c->uiFlags &= ~SFXC_REMOVE_WHEN_STOPPED;
    if (flags & (0x2 | 0x4)) {
        c->uiFlags &= ~SFXC_ACTIVE;
        if (TSFXSequencer* s = c->spSequencer.get()) SFXSequencer_Stop(s, 0);
    }
    return 1;
}

int32_t VisualEntity_DownloadInstance(const uint8_t* record, uint8_t) {
    // Without a length the record is taken to hold every field.
    return VisualEntity_DownloadInstanceSized(record, kVisualEntityRecordSize);
}

// A missing argument counts as 0. Known commands answer 1 even if the entity has no container;
// unknown ones answer 0.
int32_t VisualEntity_AcceptMessage(VisualEntityS* entity, MessageS* m) {
    TSFXContainerS* c = entity->spContainer.get();
    const float arg = m->pArg ? *m->pArg : 0.0f;
    switch (m->iCommand) {
        case 0:
            if (arg != 0.0f) {
                if (entity->uiFlags & 0x4) {
                    entity->uiFlags &= ~0x4u;
                    if (c) c->uiFlags |= SFXC_ACTIVE;
                }
            } else if (!(entity->uiFlags & 0x4)) {
                entity->uiFlags |= 0x4;
                if (c) {
                    c->uiFlags &= ~SFXC_ACTIVE;
                    if (TSFXSequencer* s = c->spSequencer.get()) s->uiFlags |= SFX_FINISHED;
                }
            }
            return 1;
        case 1: {
            if (!c) return 1;
            const int32_t action = FloatToInt<int32_t>(arg);
            TSFXSequencer* s = c->spSequencer.get();
            switch (action) {
                case 2: SFXContainer_Reset(c); break;
                case 3:
                    // A container effect is merely activated and waits for SFXContainer_Update to
                    // find it in view; others have no automatic start and go through the reset.
                    if (c->spInit && (c->spInit->flags.get() & SFX_CONTAINER_EFFECT))
                        c->uiFlags |= SFXC_ACTIVE;
                    else
                        SFXContainer_Reset(c);
                    break;
                case 4:
                    c->uiFlags &= ~SFXC_ACTIVE;
                    if (s)
                        SFXSequencer_Stop(s, 0);
                    else if (c->uiFlags & SFXC_REMOVE_WHEN_STOPPED)
                        c->uiFlags |= SFXC_DEAD;
                    break;
                case 5:
                    c->uiFlags &= ~SFXC_ACTIVE;
                    if (s) s->uiFlags |= SFX_FINISHED;
                    break;
                default: break;
            }
            return 1;
        }
        case 2:
            if (c && c->spSequencer && c->spInit) {
                // std::clamp lets NaN through, hence the second test. The message carries the
                // address of the local v, which is valid only during the call.
                float v = std::clamp(arg, 0.0f, 1.0f);
                if (v != v) v = 0.0f;
                SFXSequencerInit_ProcessMessage(c->spInit.get(), 0xf, reinterpret_cast<uintptr_t>(&v), 0, -1);
            }
            return 1;
        default: return 0;
    }
}

// An id match ends the search at the first entity, while group and name reach all that match. The
// answer is that of the last one reached, or 0 without a match.
int32_t VisualEntity_MessageRouter(MessageS* m) {
    if (!gVisualEntities || !m) return 0;
    int32_t answer = 0;
    for (int32_t i = 0; i < gVisualEntities->iCount; ++i) {
        VisualEntityS& e = gVisualEntities->asEntities[i];
        bool match = false;
        switch (m->iMatch) {
            case 1: match = e.iID == int32_t(m->key); break;
            case 2: match = e.sGroup == int16_t(m->key); break;
            case 3: {
                TSFXContainerS* c = e.spContainer.get();
                auto* name = reinterpret_cast<TUnion128*>(m->key);
                match = c && c->spInit && name && SH_iCompareHashedStrings(&c->spInit->name, name) == 0;
                break;
            }
            default: break;
        }
        if (!match) continue;
        answer = VisualEntity_AcceptMessage(&e, m);
        if (m->iMatch == 1) break;
    }
    return answer;
}

// Takes a hashed name, not an entity's iID, and returns the first container whose definition has
// exactly the same bytes.
TSFXContainerS* VisualEntity_GetHandleFromID(const TUnion128* name) {
    if (!gVisualEntities || !name) return nullptr;
    for (int32_t i = 0; i < gVisualEntities->iCount; ++i) {
        TSFXContainerS* c = gVisualEntities->asEntities[i].spContainer.get();
        if (c && c->spInit && std::memcmp(&c->spInit->name, name, sizeof *name) == 0) return c;
    }
    return nullptr;
}
