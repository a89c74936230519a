// Blend trees: channels, blender nodes, the linear blend, the clock and the idle loop.
#include "anim/SKABlender.h"

#include <cmath>
#include <cstring>
#include <new>

#include "anim/MTA.h"
#include "anim/SKA.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "core/GolfAllocator.h"
#include "core/UMemPool.h"
#include "game/GamePlayer.h"
#include "platform/base/Diag.h"

// Plays animation by sampling clips through a binary tree whose leaves map tree time to clip time
// and whose inner nodes mix two children into their own state. Update runs top down: a node
// refreshes its window, updates or drops its children, then calls its blend function, so the
// children's states are fresh when mixed. Adding a clip to a full node pushes the old pair one
// level down. The clock takes its start and end from the root's window, then advances with delay,
// ramps, loops and ping-pong. A node owns its children and its state, and Shutdown must run before
// a node is deleted.
float SWING_IDLE_LOOP_TIME = 0.05f;
float PUTT_IDLE_LOOP_TIME = 0.03f;
float TAPIN_IDLE_LOOP_TIME = 0.033f;

namespace {
bool IsPose(const TSKABlendState* s) {
    const int32_t t = BlendState_Type(s);
    return t == kAnimType_Skeleton || t == kAnimType_Talky;
}

// Linear map from the channel's window to its clip range, without clamping. With window 1 to 3 and
// clip range 0 to 4, t = 1.5 gives 0.5 * 4 / 2 = 1.0. A window of zero width gives clipStart
// instead of dividing by zero.
float MapClipTime(const TSKAChannel* c, float t) {
    const float w = c->end - c->start;
    if (w == 0.0f) return c->clipStart;
    return c->clipStart + (t - c->start) * (c->clipEnd - c->clipStart) / w;
}
}  // namespace

// ---- base ----------------------------------------------------------------------------------------

void TSKABlendData::Shutdown(unsigned char) {
    delete state;
    state = nullptr;
}

// Returns the weight of a; b gets one minus it. The node that starts first fades out and the other
// fades in, across the overlap or, with inGap, across the gap. For a = 0 to 1 and b = 0.8 to 1.8,
// the overlap is 0.8 to 1, so t = 0.85 gives 1 - 0.05 / 0.2 = 0.75.
float TSKABlendData::CalcBlendRatio(const TSKABlendData* a, const TSKABlendData* b, float t, unsigned char inGap) {
    const float s = a->start > b->start ? a->start : b->start;
    const float k = b->start >= a->start ? 1.0f : 0.0f;
    const float K = k == 1.0f ? 1.0f : -1.0f;
    const float e = a->end < b->end ? a->end : b->end;
    float r;
    if (!inGap) {
        const float d = e - s;
        // A span too short to divide by gives all the weight to the node that starts first.
        r = d < 1.0e-5f ? k : k - K * (t - s) / d;
    } else {
        // In a gap the roles swap: e, the earlier end, opens the span and s, the later start,
        // closes it. With a ending at 1 and b starting at 2, t = 1.25 gives 0.75.
        const float d = s - e;
        r = d < 1.0e-5f ? k : k - K * (t - e) / d;
    }
    const bool contained = k == 1.0f ? b->end < a->end : a->end < b->end;
    // When b lies inside a, a plain fade would leave a at zero while it still has time to run.
    // Folding the ratio brings it down to 0 at the middle of b and back to 1. For a = 0 to 3 and b
    // = 1 to 2, t = 1.25 gives |2 * 0.75 - 1| = 0.5.
    if (contained) r = std::fabs(2.0f * r - 1.0f);
    return r;
}

// ---- channel -------------------------------------------------------------------------------------

TSKAChannel* TSKAChannel::Create() {
    // Nodes live in a pool, so creation returns null when the pool does not exist or has no memory
    // to give, and callers must check.
    void* p = gAnimMemPool_SKAChannel ? AllocPoolMem(gAnimMemPool_SKAChannel) : nullptr;
    return p ? new (p) TSKAChannel() : nullptr;
}

void TSKAChannel::operator delete(void* p) {
    if (p && gAnimMemPool_SKAChannel) ReturnPoolMem(gAnimMemPool_SKAChannel, p);
}

// The state's type decides how the clip is freed, so the base Shutdown, which deletes the state,
// has to come last. A pose clip is freed through its source pointer because its header may sit
// past the start of the allocation.
void TSKAChannel::Shutdown(unsigned char freeClips) {
    if (freeClips && clip) {
        if (IsPose(state))
            gGolfAllocator.Free(static_cast<TSkeletonAnimation*>(clip)->source.get(), 0);
        else if (BlendState_Type(state) == kAnimType_Morph)
            gGolfAllocator.Free(clip, 0);
    }
    clip = nullptr;
    TSKABlendData::Shutdown(freeClips);
}

bool TSKAChannel::IsSKAInBlender(const TSkeletonAnimation* c) const { return IsPose(state) && clip == c; }

bool TSKAChannel::IsMTAInBlender(const TMTAnimation* c) const {
    return BlendState_Type(state) == kAnimType_Morph && clip == c;
}

void TSKAChannel::FindNewestSKA(TSkeletonAnimation** out, float) const {
    if (IsPose(state) && out) *out = static_cast<TSkeletonAnimation*>(clip);
}

void TSKAChannel::ClearChangedFlagForAllCurrentMTAs(int32_t bit) {
    if (BlendState_Type(state) != kAnimType_Morph) return;
    // The mask keeps the shift below 32, so bit 33 clears bit 1.
    for (TMorphState::Group& g : static_cast<TMorphState*>(state)->groups) g.changed &= ~(1u << (bit & 31));
}

// Gives the time stored in the clip, not a tree time. Zero also means "no such tag", so a tag at
// exactly 0 cannot be told apart from a missing one.
float TSKAChannel::GetTagTime(unsigned long long tag) const {
    if (!IsPose(state) || !clip) return 0.0f;
    const auto* c = static_cast<const TSkeletonAnimation*>(clip);
    const SKATag* tags = c->tags;
    for (int32_t i = 0; tags && i < c->numTags; ++i)
        if (tags[i].type == tag) return tags[i].time;
    return 0.0f;
}

// Maps tree time into the clip and samples it into this channel's state. Clamping to the clip
// range applies to forward play and to calls without a character; backwards play passes the mapped
// time on as it is.
void TSKAChannel::Update(TCharacter* character, TSkeleton*, float t) {
    float c = MapClipTime(this, t);
    bool finished = false;
    if (!(character && (character->bodyTime.flags & kSKATimeBackwards))) {
        if (c >= clipEnd) {
            c = clipEnd;
            finished = true;
        } else if (c < clipStart) {
            c = clipStart;
        }
    }
    clipTime = c;
    if (!clip || !state) return;
    const int32_t type = state->GetAnimType();
    if (type == kAnimType_Skeleton) {
        // A skeleton clip past its end is not sampled again, so its state keeps the pose it
        // already holds and the parent can still blend from it.
        if (!finished)
            SKA_Update(character, static_cast<TSkeletonAnimation*>(clip), static_cast<TSkeletonState*>(state), c,
                       nullptr);
    } else if (type == kAnimType_Talky) {
        SKA_Update(character, static_cast<TSkeletonAnimation*>(clip), static_cast<TSkeletonState*>(state), c, nullptr);
    } else if (type == kAnimType_Morph) {
        auto* m = static_cast<TMTAnimation*>(clip);
        auto* ms = static_cast<TMorphState*>(state);
        const TMTATargetS* targets = m->targets;
        // Both the clip's counts and the fixed array sizes bound the loops, so extra targets or
        // channels in a clip are ignored rather than written past the state.
        for (uint32_t g = 0; targets && g < m->numTargets && g < uint32_t(kMorphGroups); ++g) {
            const TMTATargetInfoS* ch = targets[g].channels;
            for (uint32_t k = 0; ch && k < targets[g].numChannels && k < uint32_t(kMorphWeights); ++k) {
                float a, b;
                const float f = MTA_GetInterpolatedFrameInfo(&ch[k], &a, &b, c);
                // Interpolates between the two keys: a = 0.2, b = 0.6 and f = 0.25 give 0.3. The
                // changed bit for weight k is set even if the value is the same.
                ms->groups[g].weights[k] = a + f * (b - a);
                ms->groups[g].changed |= 1u << k;
            }
        }
    }
}

// ---- blender -------------------------------------------------------------------------------------

TSKABlender* TSKABlender::Create() {
    void* p = gAnimMemPool_SKABlender ? AllocPoolMem(gAnimMemPool_SKABlender) : nullptr;
    return p ? new (p) TSKABlender() : nullptr;
}

void TSKABlender::operator delete(void* p) {
    if (p && gAnimMemPool_SKABlender) ReturnPoolMem(gAnimMemPool_SKABlender, p);
}

// The window is the union of the children's, including any gap between them: 2 to 3 and 5 to 6
// give 2 to 6. The first child sets the start outright, since comparing with the initial 0 would
// pin it there. The end is never below 0.
void TSKABlender::RecomputeWindow() {
    if (!child[0] && !child[1]) {
        start = end = 0.0f;
        return;
    }
    bool first = true;
    float s = 0.0f, e = 0.0f;
    for (TSKABlendData* c : child) {
        if (!c) continue;
        if (first || c->start < s) s = c->start;
        if (c->end > e) e = c->end;
        first = false;
    }
    start = s;
    end = e;
}

// Bit i is set when child i's window holds t, both ends included. So 0 means a gap or a time
// outside both, 1 or 2 a single child, and 3 an overlap; windows 0 to 1 and 1 to 2 give 3 at t =
// 1.
int32_t TSKABlender::Covering(float t) const {
    int32_t m = 0;
    for (int32_t i = 0; i < 2; ++i)
        if (child[i] && child[i]->start <= t && t <= child[i]->end) m |= 1 << i;
    return m;
}

void TSKABlender::Shutdown(unsigned char freeClips) {
    for (TSKABlendData*& c : child) {
        if (!c) continue;
        c->Shutdown(freeClips);
        delete c;
        c = nullptr;
    }
    TSKABlendData::Shutdown(freeClips);
}

// Drops the whole subtree but leaves the clips' memory alone, then starts with a new state of the
// given type.
void TSKABlender::ResetBlender(int32_t type, SKABlendFunc fn, unsigned char rem) {
    Shutdown(0);
    removable = rem;
    start = end = 0.0f;
    ratio = 0.5f;
    state = BlendState_New(type);
    blend = fn;
    child[0] = child[1] = nullptr;
}

// The type is read as an argument, before the other overload deletes the state it comes from.
void TSKABlender::ResetBlender(SKABlendFunc fn, unsigned char rem) { ResetBlender(BlendState_Type(state), fn, rem); }

void TSKABlender::ResetBlenderIfFull(SKABlendFunc fn, unsigned char rem) {
    if (NumSKAsInBlender() <= 2) return;
    ResetBlender(fn, rem);
    blend = fn;
    ratio = 0.5f;
}

// Takes over the node: it ends up in a slot here and is deleted with the tree. fn and rem go to
// the inner node made when the tree grows; this node keeps its own blend function.
void TSKABlender::AddBlenderData(TSKABlendData* node, TCharacter* character, TSKABlendInfo* info, SKABlendFunc fn,
                                 unsigned char rem) {
    if (!node) return;
    if (info) {
        node->start = info->windowStart;
        node->end = info->windowEnd;
        if (node->GetBlendType() == kBlendType_Channel) {
            static_cast<TSKAChannel*>(node)->clipStart = info->clipStart;
            static_cast<TSKAChannel*>(node)->clipEnd = info->clipEnd;
        }
    } else {
        // Without timing info the node keeps its length and is moved behind the latest child end:
        // a node of 0 to 2 added after a child ending at 1.5 becomes 1.5 to 3.5.
        const float len = node->end - node->start;
        float s = 0.0f;
        for (TSKABlendData* c : child)
            if (c && c->end > s) s = c->end;
        node->start = s;
        node->end = s + len;
    }
    if (character && node->GetBlendType() == kBlendType_Channel && node->state) {
        if (IsPose(node->state))
            Character_InitBoneState(character, static_cast<TSkeletonState*>(node->state));
        else
            node->state->Init();
    }
    // A tree that already holds three clips is emptied first, which bounds its growth.
    if (NumSKAsInBlender() >= 3) ResetBlender(blend, 0);
    for (TSKABlendData*& c : child) {
        if (c) continue;
        c = node;
        // A parent may not be dropped while it holds a child that must stay.
        if (!node->removable) removable = 0;
        RecomputeWindow();
        return;
    }
    // Both slots taken: grow to ((old0, old1), node).
    TSKABlender* n = TSKABlender::Create();
    TSKABlendState* s = n ? BlendState_New(BlendState_Type(state)) : nullptr;
    // Growing needs both a node and, if this one has a state, a second state. If either is
    // lacking, the old children are given up so that the new clip still plays.
    if (!n || (state && !s)) {
        Diag_Printf("blender: no node left to grow the tree; it starts over with the new clip");
        delete s;
        delete n;
        ResetBlender(blend, 0);
        child[0] = node;
        if (!node->removable) removable = 0;
        RecomputeWindow();
        return;
    }
    // The inner node inherits the current blended result and the old pair. The children have to be
    // copied across before the slots are overwritten below.
    if (s) s->CopyBlendState(state);
    n->state = s;
    n->start = start;
    n->end = end;
    n->ratio = ratio;
    n->blend = fn;
    n->removable = rem;
    n->child[0] = child[0];
    n->child[1] = child[1];
    n->RecomputeWindow();
    child[0] = n;
    child[1] = node;
    if (!n->removable || !node->removable) removable = 0;
    RecomputeWindow();
}

// Cuts the tree off at t1 and lets its nodes be dropped once played. If the clock is before the
// window or in no child's window, nothing is playing, so clock and tree are reset instead.
void TSKABlender::ClampT1(TSKATime* clock, float t1) {
    RecomputeWindow();
    if (clock->current < start || Covering(clock->current) == 0) {
        clock->current = clock->start = clock->end = 0.0f;
        ResetBlender(blend, 1);
        return;
    }
    if (end <= t1) {
        removable = 1;
        return;
    }
    end = t1;
    clock->end = t1;
    for (TSKABlendData* c : child) {
        if (!c) continue;
        if (c->end > t1) {
            if (c->GetBlendType() == kBlendType_Channel) {
                auto* ch = static_cast<TSKAChannel*>(c);
                // The clip end must be mapped while c->end still has its old value. For window 0
                // to 2, clip range 0 to 4 and t1 = 0.5, the new clipEnd is 1, so playback speed is
                // unchanged.
                ch->clipEnd = MapClipTime(ch, t1);
            }
            c->end = t1;
        }
        c->removable = 1;
    }
    removable = 1;
}

int32_t TSKABlender::NumSKAsInBlender() const {
    int32_t n = 0;
    for (const TSKABlendData* c : child)
        if (c) n += c->NumSKAsInBlender();
    return n;
}

bool TSKABlender::IsSKAInBlender(const TSkeletonAnimation* clip) const {
    if (!clip) return false;
    for (const TSKABlendData* c : child)
        if (c && c->IsSKAInBlender(clip)) return true;
    return false;
}

bool TSKABlender::IsMTAInBlender(const TMTAnimation* clip) const {
    if (!clip) return false;
    for (const TSKABlendData* c : child)
        if (c && c->IsMTAInBlender(clip)) return true;
    return false;
}

// A child counts if it starts strictly after t and after the children already taken, so slot 0
// wins a tie. When none qualifies, out is left untouched, and the caller should set it beforehand.
void TSKABlender::FindNewestSKA(TSkeletonAnimation** out, float t) const {
    float latest = t;
    for (const TSKABlendData* c : child) {
        if (!c || !(c->start > latest)) continue;
        c->FindNewestSKA(out, c->start);
        latest = c->start;
    }
}

void TSKABlender::ClearChangedFlagForAllCurrentMTAs(int32_t bit) {
    if (BlendState_Type(state) == kAnimType_Morph)
        for (TMorphState::Group& g : static_cast<TMorphState*>(state)->groups) g.changed &= ~(1u << (bit & 31));
    for (TSKABlendData* c : child)
        if (c) c->ClearChangedFlagForAllCurrentMTAs(bit);
}

float TSKABlender::GetTagTime(unsigned long long tag) const {
    for (const TSKABlendData* c : child) {
        if (!c) continue;
        const float v = c->GetTagTime(tag);
        if (v != 0.0f) return v;
    }
    return 0.0f;
}

void TSKABlender::Update(TCharacter* character, TSkeleton* skel, float t) {
    RecomputeWindow();
    const int32_t cov = Covering(t);
    if (cov == 0 && character && BlendState_Type(state) == kAnimType_Skeleton && child[0] && child[1] &&
        child[0]->GetBlendType() == kBlendType_Channel && child[1]->GetBlendType() == kBlendType_Channel) {
        auto* a = static_cast<TSKAChannel*>(child[0]->start <= child[1]->start ? child[0] : child[1]);
        auto* b = static_cast<TSKAChannel*>(a == child[0] ? child[1] : child[0]);
        auto* ca = static_cast<TSkeletonAnimation*>(a->clip);
        auto* cb = static_cast<TSkeletonAnimation*>(b->clip);
        const int32_t clubBone = gBoneIDMap2SkelIndex[IG_driver];
        // When the clip with the earlier start has the club parent flag and the other lacks it,
        // the club bone in the earlier state is replaced by the character's grip before blending
        // across the gap. In forward play a finished skeleton channel is not resampled, so the
        // values survive the child update below.
        if (ca && cb && (ca->flags & kSKAFlagClubParent) && !(cb->flags & kSKAFlagClubParent) && clubBone >= 0 &&
            clubBone < kStateBones && IsPose(a->state)) {
            auto* s = static_cast<TSkeletonState*>(a->state);
            std::memcpy(s->bones[clubBone].rot, character->clubGripRot, 16);
            std::memcpy(s->bones[clubBone].trans, character->clubGripOffset, 16);
        }
    }
    const bool backwards = character && (character->bodyTime.flags & kSKATimeBackwards);
    for (TSKABlendData*& c : child) {
        if (!c) continue;
        // A child has passed when its whole window lies behind t in the direction of play.
        const bool passed = backwards ? (c->start > t && c->end > t) : (c->start < t && c->end < t);
        // In a gap a passed child is kept, because the blend across the gap still needs its state.
        if (c->removable && cov != 0 && passed) {
            c->Shutdown(0);
            delete c;
            c = nullptr;
            continue;
        }
        c->Update(character, skel, t);
    }
    if (blend) blend(this, skel, t);
}

void SKABlend_Linear(TSKABlendData* node, TSkeleton* skel, float t) {
    if (!node || node->GetBlendType() != kBlendType_Blender) return;
    auto* b = static_cast<TSKABlender*>(node);
    TSKABlendData* c0 = b->child[0];
    TSKABlendData* c1 = b->child[1];
    const int32_t cov = b->Covering(t);
    if (cov == 1 || cov == 2) {
        TSKABlendData* only = cov == 1 ? c0 : c1;
        // With one child covering t, its state is the result. Morph changed bits are cleared after
        // the copy; the channel sets them again when it next samples.
        if (b->state) b->state->CopyBlendState(only->state);
        if (BlendState_Type(only->state) == kAnimType_Morph)
            for (TMorphState::Group& g : static_cast<TMorphState*>(only->state)->groups) g.changed = 0;
        return;
    }
    if (!c0 || !c1) return;
    const unsigned char inGap = cov == 0;
    // Outside both windows there is nothing to blend between, so the node's state stays as it was.
    if ((t >= c0->end && t >= c1->end) || (t <= c0->start && t <= c1->start)) return;
    // r is the weight of c0, while the blend calls below are given 1 - r, the share of c1.
    const float r = TSKABlendData::CalcBlendRatio(c0, c1, t, inGap);
    c0->ratio = r;
    c1->ratio = 1.0f - r;
    const int32_t type = BlendState_Type(b->state);
    if (type == kAnimType_Skeleton || type == kAnimType_Talky) {
        if (!IsPose(c0->state) || !IsPose(c1->state)) return;
        const int32_t bones = skel ? skel->numBones : kStateBones;
        SKEL_BlendStates(1.0f - r, 1, bones - 1, static_cast<TSkeletonState*>(c0->state),
                         static_cast<TSkeletonState*>(c1->state), static_cast<TSkeletonState*>(b->state));
    } else if (type == kAnimType_Morph) {
        if (BlendState_Type(c0->state) != kAnimType_Morph || BlendState_Type(c1->state) != kAnimType_Morph) return;
        SKN_BlendMTAStates(1.0f - r, static_cast<TMorphState*>(c0->state), static_cast<TMorphState*>(c1->state),
                           static_cast<TMorphState*>(b->state));
    }
}

// ---- clock ---------------------------------------------------------------------------------------

void SKATime_Init(TSKATime* c) {
    // Clearing must come first, since it also wipes the event links that the loop then builds into
    // one doubly linked list.
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    c->speed = 1.0f;
    for (int32_t i = 0; i < 10; ++i) {
        c->events[i].next = i < 9 ? &c->events[i + 1] : nullptr;
        c->events[i].prev = i > 0 ? &c->events[i - 1] : nullptr;
    }
    c->eventHead = &c->events[0];
}

void SKATime_UnPause(TSKATime* c) { c->flags &= ~(kSKATimePaused | kSKATimePaused2); }

void SKATime_Update(TSKATime* c, TSKABlender* tree, float dt) {
    c->flags &= ~kSKATimeWrapped;
    if (tree) {
        tree->RecomputeWindow();
        c->start = tree->start;
        c->end = tree->end;
    }
    // The delay itself does not hold the clock; the paused flag does, and it is lifted when the
    // delay runs out. That same step then moves the clock by its full dt.
    if (c->flags & kSKATimeDelay) {
        c->delay -= dt;
        if (c->delay <= 0.0f) {
            c->delay = 0.0f;
            c->flags &= ~(kSKATimeDelay | kSKATimeWrapped | kSKATimePaused);
        }
    }
    float x = dt * c->speed;
    c->flags &= ~kSKATimeReachedEnd;
    if (c->flags & kSKATimeRampUp) {
        // Scales the step by how far the ramp has come. With rampLength 0.5 and steps of 0.125,
        // the clock moves 0.03125, 0.0625, 0.09375, then the full 0.125. A zero length ends the
        // ramp before the division.
        c->rampPos += x;
        if (c->rampLength <= c->rampPos) {
            c->flags &= ~(kSKATimeRampUp | kSKATimeReachedEnd);
            c->rampPos = 0.0f;
        } else {
            x = x * c->rampPos / c->rampLength;
        }
    } else if (c->flags & kSKATimeRampDown) {
        c->rampPos -= x;
        // A floor above zero keeps the clock creeping on; without one the ramp reaches zero and
        // pauses it.
        if (c->rampPos < c->rampFloor) c->rampPos = c->rampFloor;
        if (c->rampPos <= 0.0f || !(c->rampLength > 0.0f)) {
            c->rampPos = 0.0f;
            c->flags &= ~kSKATimeRampDown;
            c->flags |= kSKATimePaused;
        } else {
            x = x * c->rampPos / c->rampLength;
        }
    }
    // Tested after the delay and ramps, so those keep counting while the clock is paused.
    if (c->flags & kSKATimePaused) return;
    if (!(c->flags & kSKATimeBackwards)) {
        c->current += x;
        if (c->current <= c->end) return;
        // A count of 0 or 1 plays once, 2 plays twice, and a negative count repeats forever
        // because it is not decremented. In ping-pong each direction uses up one count.
        if (c->loops > 0) --c->loops;
        if (c->loops == 0) {
            if (c->flags & kSKATimeRewind) {
                c->current = 0.0f;
                c->flags &= ~(kSKATimePaused | kSKATimeReachedEnd | kSKATimeRewind);
                c->phase = 0;
                c->loops = 1;
            } else {
                c->current = c->end;
                c->flags |= kSKATimeReachedEnd;
            }
        } else if (c->flags & kSKATimePingPong) {
            c->current = c->end;
            c->flags ^= kSKATimeBackwards;
            c->flags |= kSKATimeReachedEnd;
        } else {
            // Time beyond the end is discarded, not carried into the next loop.
            c->current = c->start;
            c->flags |= kSKATimeWrapped;
        }
        return;
    }
    c->current -= x;
    if (!(c->start > c->current)) return;
    if (c->loops > 0) --c->loops;
    if (c->loops != 0) {
        if (c->flags & kSKATimePingPong) {
            c->flags ^= kSKATimeBackwards;
            c->flags |= kSKATimeReachedEnd;
            c->current = c->start;
        } else {
            c->current = c->end;
            c->flags |= kSKATimeWrapped;
        }
    } else {
        c->flags |= kSKATimeReachedEnd;
        c->current = c->start;
    }
}

// Makes the clock drift instead of play: it computes a target time and steps the clock towards it,
// forwards or backwards.
void SKATime_Idle(TCharacter* character, int32_t player, TSKATime* c, TSKABlender* tree, float dt) {
    c->idleClock += dt;
    const float a = c->idleClock;
    // The cosines sum to between -3 and 3, so s stays within 0 to 1 and is 0 when idleClock is 0.
    // Their unequal rates make the motion repeat only after 30 pi, about 94 units of idleClock.
    const float s = 1.0f - (3.0f + std::cos(7.0f * a / 3.0f) + std::cos(5.0f * a) + std::cos(a / 5.0f)) / 6.0f;
    float amp = SWING_IDLE_LOOP_TIME;
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    if (shot && shot->club == 25)
        amp = (character && character->animStateWords[2] == 9) ? TAPIN_IDLE_LOOP_TIME : PUTT_IDLE_LOOP_TIME;
    // The target lies between idleCentre - amp and idleCentre.
    const float target = c->idleCentre - s * amp;
    float d = target - c->current;
    if (d < 0.0f) {
        c->flags |= kSKATimeBackwards;
        d = -d;
    } else {
        c->flags &= ~kSKATimeBackwards;
    }
    // The distance is passed as the time step, so the target is met exactly only at speed 1, with
    // no ramp or pause and with the target inside the tree's window.
    SKATime_Update(c, tree, d);
}
