// The golfer as the golfer states and the swing see it: the character's own animation state, clock and
// tags, or the fixed timeline of a golfer without a character.
#include "golferstate/GolferBody.h"

#include <cmath>
#include <cstring>
#include <new>

#include "anim/CharacterState.h"
#include "anim/SKA.h"
#include "anim/Skeleton.h"
#include "game/GamePlayer.h"
#include "platform/base/Diag.h"

namespace {

bool Ok(PlayerNumber_t p) {
    return p >= 0 && p < 4;
}

TSKATime StartClock() {
    TSKATime c{};
    c.loops = 1;
    c.speed = 1.0f;
    c.end = 1.0f;
    return c;
}
GolferOwnBody FreshBody() {
    GolferOwnBody b;
    b.clock = StartClock();
    for (TCharacterTag& t : b.tags) t = TCharacterTag{0, kCharacterFar, {0, 0}};
    return b;
}

GolferOwnBody sOwn[4] = {FreshBody(), FreshBody(), FreshBody(), FreshBody()};
float sBackswingAmount[4];
float sProgressRef[4];
int32_t sHoldCounter[4];
// A character's swing waits on its clip: the last state asked for and how long ago, and how long the
// strike has waited for its impact tag.
int32_t sAsked[4];
float sAskedAge[4];
float sStrikeWait[4];
TIKSkeletonS* sNoIK[4];
alignas(GolferBody) unsigned char sViews[4][sizeof(GolferBody)];

TCharacter* CharacterOf(PlayerNumber_t p) {
    GamePlayer* gp = Ok(p) ? GetGamePlayer(p) : nullptr;
    return gp ? gp->character : nullptr;
}

bool HasSwingTags(const TCharacterTag* tags) {
    return tags[0].active && tags[1].active && tags[2].active;
}

// Starts the own body's clip for its current state: the swing states play the swing timeline with its
// impact tag, the tap-in has an impact tag halfway; the follow-through keeps the swing clip's time.
void StartOwnClip(GolferOwnBody& g) {
    const bool swing = g.current == gsi::kAnimSwing || g.current == gsi::kAnimFollowThrough ||
                       g.current == gsi::kAnimSwingDone;
    g.clock.start = 0.0f;
    g.clock.end = swing ? gsi::kSwingClipEnd : 1.0f;
    for (TCharacterTag& t : g.tags) t = TCharacterTag{0, kCharacterFar, {0, 0}};
    if (swing) {
        g.tags[0] = TCharacterTag{1, gsi::kSwingTagStart, {0, 0}};
        g.tags[1] = TCharacterTag{1, gsi::kSwingTagTop, {0, 0}};
        g.tags[2] = TCharacterTag{1, gsi::kSwingTagImpact, {0, 0}};
    } else if (g.current == gsi::kAnimTapIn) {
        g.tags[2] = TCharacterTag{1, 0.5f, {0, 0}};
    }
    g.clock.flags &= ~(kSKATimePaused | kSKATimePaused2 | kSKATimeReachedEnd);
    if (g.current != gsi::kAnimFollowThrough && g.current != gsi::kAnimSwingDone) {
        g.clock.current = g.clock.start;
        g.clock.flags &= ~kSKATimeBackwards;
    }
}

}  // namespace

GolferBody* GSI_Golfer(PlayerNumber_t p) {
    if (!Ok(p)) return nullptr;
    if (TCharacter* c = CharacterOf(p)) {
        sNoIK[p] = nullptr;
        TIKSkeletonS*& ik = c->skeleton ? c->skeleton->ik : sNoIK[p];
        return new (sViews[p]) GolferBody{c, c->animStateWords[2], c->animStateWords[1], c->bodyTime,
                                          c->channelMarker, c->tags, c->flags, c->gameClub, c->gameShotType,
                                          ik, static_cast<uint8_t>(HasSwingTags(c->tags) ? 1 : 0),
                                          sProgressRef[p], sHoldCounter[p]};
    }
    GolferOwnBody& b = sOwn[p];
    return new (sViews[p]) GolferBody{nullptr, b.current, b.target, b.clock, b.tagMarker, b.tags,
                                      b.characterFlags, b.club, b.shotType, b.ik,
                                      static_cast<uint8_t>(HasSwingTags(b.tags) ? 1 : 0), sProgressRef[p],
                                      sHoldCounter[p]};
}

void GSI_RequestAnim(PlayerNumber_t p, int32_t state) {
    if (!GSI_Golfer(p)) return;
    if (TCharacter* c = CharacterOf(p)) {
        if (CharacterState_GetTargetSKAState(c) == state) return;
        sAsked[p] = state;
        sAskedAge[p] = 0.0f;
        // The downswing: the follow-through plays the swing clip on from the clip time reached, which
        // the golfer keeps as its swing time.
        const TSkeletonAnimation* clip = c->swingClip;
        if (state == gsi::kAnimFollowThrough && CharacterState_GetCurrentSKAState(c) == gsi::kAnimSwing && clip &&
            (clip->flags & kSKAFlagSwingProfile) && clip->profile) {
            float profileStart;
            std::memcpy(&profileStart, clip->profile.get() + 8, sizeof profileStart);
            c->swingTime = profileStart + (c->bodyTime.current - c->bodyTime.start);
        }
        CharacterState_SetSKAState(c, state);
        CharacterState_UpdateSKAState(c);
        return;
    }
    GolferOwnBody& g = sOwn[p];
    if (g.target == state) return;
    if (g.current == gsi::kAnimFollowThrough || g.current == gsi::kAnimSwingDone) g.clock.speed = 1.0f;
    g.target = g.current = state;
    StartOwnClip(g);
}

void GSI_ResetAnim(PlayerNumber_t p) {
    if (!GSI_Golfer(p)) return;
    if (TCharacter* c = CharacterOf(p)) {
        CharacterState_ResetSKAState(c);
        sAsked[p] = 0;
        return;
    }
    GolferOwnBody& g = sOwn[p];
    g.clock.speed = 1.0f;
    g.current = g.target = 0;
    StartOwnClip(g);
}

void GSI_SetClipTime(PlayerNumber_t p, float t) {
    GolferBody* g = GSI_Golfer(p);
    if (!g) return;
    TSKATime& k = g->clock;
    if (t == -10000.0f)
        k.current = k.end;
    else if (t == -30000.0f)
        k.current = k.start;
    else if (t != -20000.0f && std::isfinite(t))
        k.current = std::fmin(std::fmax(t, k.start), k.end);
}

float GSI_SwingProgress(PlayerNumber_t p) {
    GolferBody* g = GSI_Golfer(p);
    if (!g || g->current != gsi::kAnimSwing) return 0.0f;
    if (g->character) {
        const TSkeletonAnimation* clip = g->character->swingClip;
        return clip ? clip->swingProgress : 0.0f;
    }
    const float v = (g->clock.current - gsi::kSwingTagStart) / (gsi::kSwingTagTop - gsi::kSwingTagStart);
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

float GSI_SwingTagTime(PlayerNumber_t p, int32_t which) {
    GolferBody* g = GSI_Golfer(p);
    if (which < 0 || which > 2) return 0.0f;
    if (!g) return which == 0 ? gsi::kSwingTagStart : which == 1 ? gsi::kSwingTagTop : gsi::kSwingTagImpact;
    if (!g->character && !g->tags[which].active)
        return which == 0 ? gsi::kSwingTagStart : which == 1 ? gsi::kSwingTagTop : gsi::kSwingTagImpact;
    return g->tags[which].active ? g->tags[which].time : 0.0f;
}

void GSI_SetBackwards(PlayerNumber_t p, bool backwards) {
    if (GolferBody* g = GSI_Golfer(p)) {
        if (backwards)
            g->clock.flags |= kSKATimeBackwards;
        else
            g->clock.flags &= ~kSKATimeBackwards;
    }
}
bool GSI_PlayingBackwards(PlayerNumber_t p) {
    GolferBody* g = GSI_Golfer(p);
    return g && (g->clock.flags & kSKATimeBackwards);
}

int32_t GSI_FaceState(PlayerNumber_t p) {
    if (!GSI_Golfer(p)) return -1;
    if (TCharacter* c = CharacterOf(p)) return c->morphAnimState[2];
    return sOwn[p].faceState;
}
void GSI_SetFaceState(PlayerNumber_t p, int32_t state) {
    if (!GSI_Golfer(p)) return;
    if (TCharacter* c = CharacterOf(p))
        CharacterState_SetMTAState(c, state);
    else
        sOwn[p].faceState = state;
}

float GSI_BackswingAmount(PlayerNumber_t p) {
    return Ok(p) ? sBackswingAmount[p] : 0.0f;
}
void GSI_SetBackswingAmount(PlayerNumber_t p, float amount) {
    if (Ok(p)) sBackswingAmount[p] = amount;
}
void GSI_ResetBackswingAmount(PlayerNumber_t p) {
    if (!Ok(p)) return;
    sBackswingAmount[p] = 0.0f;
    sProgressRef[p] = 0.0f;
    sHoldCounter[p] = 0;
}
void GSI_RequestFidget(PlayerNumber_t p) {
    GSI_RequestAnim(p, gsi::kAnimFidget);
}
void GSI_SetClipRate(PlayerNumber_t p, float rate) {
    if (GolferBody* g = GSI_Golfer(p)) g->clock.speed = rate;
}

bool GSI_BlendingIntoAddress(PlayerNumber_t p) {
    GolferBody* g = GSI_Golfer(p);
    if (!g || g->current != kCharAnimState_NeutralToAddress) return false;
    // A character's move into address hands over to the fidget (its follow-up) when its clip ends; the
    // own body has no follow-up, so its move is over when its clip reaches the end.
    return g->character != nullptr || !(g->clock.flags & kSKATimeReachedEnd);
}

void GSI_BodiesFrame(float dt) {
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        if (TCharacter* c = CharacterOf(p)) {
            sAskedAge[p] += dt;
            // A follow-through whose clip lacks the tag the marker waits for would never strike: the
            // marker is passed at once. One whose clip does not reach the tag in time (a clip that
            // stopped or never started) strikes when the wait runs out.
            const TSkeletonAnimation* clip = c->swingClip;
            if (c->channelMarker < 0) {
                sStrikeWait[p] = 0.0f;
            } else if (CharacterState_GetCurrentSKAState(c) == gsi::kAnimFollowThrough &&
                       (!clip || !clip->tags || c->channelMarker >= clip->numTags)) {
                Diag_Printf("golfer %d: the swing clip has no tag %d to strike at; striking now", p,
                            c->channelMarker);
                c->channelMarker = -1;
            } else if ((sStrikeWait[p] += dt) > gsi::kSwingOverdue) {
                Diag_Printf("golfer %d: the swing clip has not reached its impact tag in %.1f s; striking now", p,
                            double(gsi::kSwingOverdue));
                c->channelMarker = -1;
                sStrikeWait[p] = 0.0f;
            }
            continue;
        }
        GolferOwnBody& g = sOwn[p];
        const float step = g.clock.speed * dt * ((g.clock.flags & kSKATimeBackwards) ? -1.0f : 1.0f);
        g.clock.current += step;
        if (g.clock.current <= g.clock.start) g.clock.current = g.clock.start;
        if (g.clock.current >= g.clock.end) {
            g.clock.current = g.clock.end;
            g.clock.flags |= kSKATimePaused | kSKATimeReachedEnd;
            if (g.current == gsi::kAnimFollowThrough) g.current = g.target = gsi::kAnimSwingDone;
        }
        if (g.current == gsi::kAnimFollowThrough && g.tagMarker == 2 && g.clock.current >= gsi::kSwingTagImpact)
            g.tagMarker = -1;
    }
}

bool GSI_BackswingOverdue(PlayerNumber_t p) {
    if (!Ok(p) || !GSI_Golfer(p) || !CharacterOf(p)) return false;
    return sAsked[p] == gsi::kAnimSwing && sAskedAge[p] > gsi::kSwingOverdue;
}

void GSI_ResetBodies() {
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        sOwn[p] = FreshBody();
        sBackswingAmount[p] = 0.0f;
        sProgressRef[p] = 0.0f;
        sHoldCounter[p] = 0;
        sAsked[p] = 0;
        sAskedAge[p] = sStrikeWait[p] = 0.0f;
    }
}
