/*
 * Bends a golfer's swing by blending the shapes stored at the key positions of the custom-swing
 * record. Applies decides whether the record counts for a player's shot, and Context adds the
 * golfer, its IK record and the swing's times. The frame functions turn the clip time into two
 * keys and a fraction, and ApplyPair writes the blended rotations into the IK record, while the
 * knee flex is returned as a number. CrAS_ApplyAdjustPercentage is where percentages become those
 * stored shapes. Context also sets CrAS_gpInfo, which the back and forward swing read right after
 * a successful search.
 */
#include "shot/CustomSwing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "anim/CharacterState.h"
#include "anim/Skeleton.h"
#include "anim/SkeletonIK.h"
#include "career/UserInfo.h"
#include "character/Character.h"
#include "createplayer/FECharRenderMgr.h"
#include "core/Quat.h"
#include "core/GLOBALS.h"
#include "game/GamePlayer.h"
#include "game/GameState.h"
#include "golferstate/GolferState.h"
#include "platform/base/Diag.h"
#include "shot/CustomSwingFE.h"
#include "shot/SwingData.h"

CrAS_Tuner_tS CrAS_Tuner = {1000.0f, -0.0508f, 0.3f, 40.0f, 20.06f, 0.85f};
CrASInfo_tS* CrAS_gpInfo = nullptr;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kKeyTolerance = 0.00001f;
// Subtracted from each blended knee flex, and returned alone (negated) when the golfer is in none
// of the swing states.
constexpr float kKneeFlexBase = 0.02f;
constexpr int32_t kFullShot = 1;
constexpr int32_t kFirstCreatedGolfer = 61;
// Key times count swing phases, not seconds: 0 to 1 runs from swing start to top, 1 to 2 from top
// to impact, 2 to 3 from impact to the end. The callers' offsets 0, 1 and 2 rely on this.
constexpr float kKeyTimes[kCrASNumKeyPositions] = {0.0f, 0.5f, 1.0f, 1.75f, 2.0f, 3.0f};
const float kIdentity[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// A rotation by x, y and z angles.
void Euler(float x, float y, float z, float* q) {
    Quat_EulerAngles(z, y, x, q);
}

float Clamp(float v, float lo, float hi) {
    return std::max(lo, std::min(v, hi));
}

// What the adjustments work on: the record, the golfer and its IK record, the clip time and the
// swing's tag times.
struct Ctx {
    UserInfo* profile = nullptr;
    CrASInfo_tS* info = nullptr;
    TCharacter* golfer = nullptr;
    TIKSkeletonS* ik = nullptr;
    float t = 0.0f, start = 0.0f, top = 0.0f, impact = 0.0f, end = 0.0f;
};

bool FrontEnd() {
    return gg.mode == GS_FE_RUN;
}

// In the editor the player number is ignored, because the golfer shown there belongs to the front
// end's render manager and not to a GamePlayer.
TCharacter* GolferOf(PlayerNumber_t p) {
    if (FrontEnd() && CrAS_FE_InCrAS()) return FE_gCharRenderMgr ? FE_gCharRenderMgr->slot.character : nullptr;
    GamePlayer* gp = GetGamePlayer(p);
    return gp ? gp->character : nullptr;
}

TIKSkeletonS* IkOf(TCharacter* c) {
    return c && c->skeleton ? c->skeleton->ik : nullptr;
}

void ClearCounters(TIKSkeletonS* ik) {
    if (!ik) return;
    ik->spineArmCount = 0;
    ik->handCount = 0;
}

// The profile's record when the custom swing applies to the player's shot; null otherwise. The front
// end skips the profile checks (its golfer is the editor's, its record the current user's).
CrASInfo_tS* Applies(PlayerNumber_t p, UserInfo** profileOut) {
    if (p < 0 || p > 3) return nullptr;
    GamePlayer* gp = GetGamePlayer(p);
    if (!gp) return nullptr;
    UserInfo* profile = nullptr;
    if (FrontEnd()) {
        profile = GetCurrentUserInfo();
    } else {
        profile = GetUserInfo(static_cast<unsigned char>(gp->playerNumber & 0xFF));
        if (!profile || !profile->mPresent || gp->golfer.golferIndex < kFirstCreatedGolfer) return nullptr;
    }
    CrASInfo_tS* info = profile ? profile->GetCrASInfo() : nullptr;
    if (!info || info->mode != 2) return nullptr;
    // Asking about a shot that is not a full one also zeroes the golfer's IK counts, so even the
    // plain queries built on this function can change the IK record.
    if (gp->shot.shotType != kFullShot) {
        ClearCounters(IkOf(GolferOf(p)));
        return nullptr;
    }
    if (profileOut) *profileOut = profile;
    return info;
}

// Fails without a golfer, but a golfer without an IK record still passes with ik null, so callers
// must test ik themselves. CrAS_gpInfo changes only on success.
bool Context(PlayerNumber_t p, Ctx* ctx) {
    ctx->info = Applies(p, &ctx->profile);
    if (!ctx->info) return false;
    ctx->golfer = GolferOf(p);
    ctx->ik = IkOf(ctx->golfer);
    if (!ctx->golfer) return false;
    ctx->t = ctx->golfer->bodyTime.current;
    if (FrontEnd() && CrAS_FE_InCrAS()) {
        ctx->start = FE_CrAS_time_swingStart;
        ctx->top = FE_CrAS_time_swingTop;
        ctx->impact = FE_CrAS_time_ballHit;
        ctx->end = FE_CrAS_time_followEnd;
    } else {
        const SW_sSwingData& sw = GetGamePlayer(p)->swing;
        ctx->start = sw.swingStart;
        ctx->top = sw.swingTop;
        ctx->impact = sw.impactTime;
        ctx->end = sw.endTime;
    }
    CrAS_gpInfo = ctx->info;
    return true;
}

// The interpolation fraction of time t between two key clip times; 1 for one key or equal times.
float Fraction(float t, float a, float b, bool same) {
    // The negated comparison catches equal times before they divide by zero. With a = 1.0 and b =
    // 1.4, t = 1.2 gives 0.5; times outside the pair are clamped to 0 or 1.
    if (same || !(b != a)) return 1.0f;
    const float f = (t - a) / (b - a);
    return std::isfinite(f) ? Clamp(f, 0.0f, 1.0f) : 1.0f;
}

// Slerps the two keys' corrections into the IK record, toward identity while the IK weight is below 1.
void ApplyPair(TIKSkeletonS* ik, const CrASInfo_tS& info, const CrAS_KeyPair& pair) {
    if (!ik) return;
    const CrASKeyPos_tS& a = info.keys[pair.first];
    const CrASKeyPos_tS& b = info.keys[pair.second];
    struct {
        const float* from;
        const float* to;
        float* out;
    } parts[3] = {{a.armCorrection, b.armCorrection, ik->armCorrection},
                  {a.spineCorrection, b.spineCorrection, ik->spineCorrection},
                  {a.handCorrection, b.handCorrection, ik->handCorrection}};
    for (auto& part : parts) {
        // Quat_Slerp leaves its result in its second quaternion, so both keys are copied to locals
        // and the profile's record stays unchanged.
        float from[4], q[4];
        std::memcpy(from, part.from, sizeof from);
        std::memcpy(q, part.to, sizeof q);
        Quat_Slerp(from, q, pair.f);
        // At weight 0.25 a quarter of the correction remains, and at 0 the result is the identity,
        // so the bend comes and goes with the IK instead of jumping.
        if (ik->ikWeight < 1.0f) {
            float id[4];
            std::memcpy(id, kIdentity, sizeof id);
            Quat_Slerp(id, q, ik->ikWeight);
        }
        std::memcpy(part.out, q, sizeof q);
    }
    ik->spineArmCount = 4;
    ik->handCount = 4;
}

}  // namespace

void CrAS_InitCrASInfo(CrASInfo_tS& info) {
    // Clearing the record also sets mode to 0. Applies asks for mode 2, so a freshly reset record
    // bends no swing.
    std::memset(&info, 0, sizeof info);
    info.topFraction = 0.85f;
    for (int32_t k = 0; k < kCrASNumKeyPositions; ++k) {
        CrASKeyPos_tS& key = info.keys[k];
        for (int32_t j = 0; j < kCrASNumAdjTypes; ++j) key.percentages[j] = j == 0 ? 0 : 50;
        std::memcpy(key.armCorrection, kIdentity, 16);
        std::memcpy(key.spineCorrection, kIdentity, 16);
        std::memcpy(key.handCorrection, kIdentity, 16);
        key.kneeFlex = 0.0f;
        key.keyTime = kKeyTimes[k];
    }
}

void CrAS_InitCrASVars() {
    CrAS_Tuner = {1000.0f, -0.0508f, 0.3f, 40.0f, 20.06f, 0.85f};
    CrAS_gpInfo = nullptr;
}

bool CrAS_IsInfoFinite(const CrASInfo_tS& info) {
    if (!std::isfinite(info.topFraction)) return false;
    for (const CrASKeyPos_tS& key : info.keys) {
        for (int32_t i = 0; i < 4; ++i)
            if (!std::isfinite(key.armCorrection[i]) || !std::isfinite(key.spineCorrection[i]) ||
                !std::isfinite(key.handCorrection[i]))
                return false;
        if (!std::isfinite(key.kneeFlex) || !std::isfinite(key.keyTime)) return false;
    }
    return true;
}

bool CrAS_ApplyAdjustPercentage(CrASInfo_tS& info, uint32_t position, int32_t kind, int32_t value) {
    if (position > 4) {
        Diag_Printf("custom swing: position %u is outside 0-4; refused", position);
        return false;
    }
    if (kind < 0 || kind >= kCrASNumAdjTypes) {
        Diag_Printf("custom swing: adjustment kind %d is outside 0-4; refused", kind);
        return false;
    }
    const int32_t v = std::clamp(value, 0, 100);
    // Key position 4, the impact, cannot be set directly: editor position 4 is stored at key 5,
    // and key 4 is derived from its neighbours below.
    const int32_t k = position == 4 ? 5 : static_cast<int32_t>(position);
    // Knee flex is taken at each position, posture only at address (0), arm-spine and hand from
    // position 1 on, and the swing top only at position 2.
    const bool allowed = kind == CrAS_AdjKneeFlex || (kind == CrAS_AdjPosture && k == 0) ||
                         ((kind == CrAS_AdjArmSpine || kind == CrAS_AdjHand) && k >= 1) ||
                         (kind == CrAS_AdjSwingTop && k == 2);
    if (!allowed) return true;
    CrASKeyPos_tS& key = info.keys[k];
    key.percentages[kind] = v;
    const float p = static_cast<float>(v);
    switch (kind) {
        case CrAS_AdjKneeFlex:
            // With the scale of 1000, 100 % gives a flex of -0.1.
            key.kneeFlex = -(p / CrAS_Tuner.scale);
            break;
        case CrAS_AdjPosture:
            break;  // the posture is applied to the golfer, not kept in the record
        case CrAS_AdjArmSpine: {
            // 50 % is neutral and the ends turn opposite ways: 0 % gives +40 degrees, 100 % gives
            // -40. The spine takes the whole angle and the arm half of it, so 20 % gives f = 0.6,
            // 24 degrees for the spine and 12 for the arm.
            const float f = Clamp((50.0f - p) / 50.0f, -1.0f, 1.0f);
            const float a = f * kPi * CrAS_Tuner.armAngle / 180.0f;
            Euler(0.0f, a / 2.0f, 0.0f, key.armCorrection);
            Euler(0.0f, 0.0f, a, key.spineCorrection);
            break;
        }
        case CrAS_AdjHand: {
            // At key 5 the range 0-100 is squeezed into 40-100, which limits the turn to one side.
            // There 50 % becomes 70, so f is -0.4 and the angle about -8 degrees; at the other
            // keys 50 % gives no turn.
            const float q = k == 5 ? std::max(40.0f + 60.0f * p / 100.0f, 40.0f) : p;
            const float f = Clamp((50.0f - q) / 50.0f, -1.0f, 1.0f);
            const float a = f * kPi * CrAS_Tuner.handAngle / 180.0f;
            Euler(a, a, 0.0f, key.handCorrection);
            break;
        }
        case CrAS_AdjSwingTop:
            // With the default top of 0.85, 0 % gives 0.70, 50 % gives 0.85 and 100 % gives 1.0.
            // The cap keeps the top from passing the clip's own.
            info.topFraction =
                std::min(CrAS_Tuner.defaultTop + 0.15f * Clamp((p - 50.0f) / 50.0f, -1.0f, 1.0f), 1.0f);
            break;
    }
    // The impact position follows the downswing and follow-through positions' knee flex.
    if (kind == CrAS_AdjKneeFlex && (k == 3 || k == 5)) {
        // The average is a whole number: 30 and 45 give 37, hence a flex of -0.037.
        const int32_t avg = (info.keys[3].percentages[kind] + info.keys[5].percentages[kind]) / 2;
        info.keys[4].percentages[kind] = avg;
        info.keys[4].kneeFlex = -(static_cast<float>(avg) / CrAS_Tuner.scale);
    }
    return true;
}

float CrAS_GetPostureDelta(float percentage) {
    const float p = percentage / 100.0f;
    // Written as a negated range test so that a NaN also returns 0. Inside the range, 25 % gives
    // -0.0254 and 75 % gives 0.15.
    if (!(p >= 0.0f && p <= 1.0f)) return 0.0f;
    if (p <= 0.5f) return CrAS_Tuner.postureDeltaLow * (1.0f - 2.0f * p);
    return CrAS_Tuner.postureDeltaHigh * 2.0f * (p - 0.5f);
}

const char* CrAS_AnimNameFor(int32_t bodyKind) {
    return bodyKind == 0 ? "gdlcswng100" : "fdlcswng100";
}

bool CrAS_UsingCrAS(PlayerNumber_t player) {
    return Applies(player, nullptr) != nullptr;
}

bool CrAS_KneeFlexOn(PlayerNumber_t player) {
    if (!Applies(player, nullptr)) return false;
    const TCharacter* c = GolferOf(player);
    if (!c) return false;
    const int32_t s = c->animStateWords[2];
    return s == kCharAnimState_Fidget || s == kCharAnimState_Swing || s == kCharAnimState_FollowThrough;
}

// With start 0.2, top 1.2 and a top fraction of 0.85 the result is 1.05.
float CrAS_AdjustSwingTop(float top, float start, PlayerNumber_t player) {
    const CrASInfo_tS* info = Applies(player, nullptr);
    if (!info) return top;
    return start + (top - start) * info->topFraction;
}

// For base 1.0, span 2.0, offset 0 and key times 0, 0.5 and 1, the keys fall at 1.0, 2.0 and 3.0;
// t = 2.5 then gives keys 1 and 2 with f = 0.5.
bool CrAS_FindKeyPair(const CrASInfo_tS& info, int32_t from, int32_t to, float offset, float base, float span,
                      float t, bool noneWhenPast, CrAS_KeyPair* pair) {
    auto keyTime = [&](int32_t k) { return base + (info.keys[k].keyTime - offset) * span; };
    for (int32_t k = from; k <= to; ++k) {
        const float kt = keyTime(k);
        const bool reached = k == from ? t >= kt : t >= kt - kKeyTolerance;
        if (reached) continue;
        // Before the first key there is no earlier one in the range, so that key is paired with
        // itself and f is 1.
        const int32_t first = k == from ? k : k - 1;
        pair->first = first;
        pair->second = k;
        pair->f = Fraction(t, keyTime(first), kt, first == k);
        return true;
    }
    if (noneWhenPast) return false;
    *pair = {to, to, 1.0f};
    return true;
}

bool CrAS_GetBackSwingFrames(PlayerNumber_t player, UserInfo*, CrAS_KeyPair* pair) {
    Ctx c;
    if (!pair || !Context(player, &c)) return false;
    // Past the top the search holds key 2 alone, so the shape stays until the downswing takes
    // over.
    return CrAS_FindKeyPair(*c.info, 0, 2, 0.0f, c.start, c.top - c.start, c.t, false, pair);
}

bool CrAS_GetForwardSwingFrames(PlayerNumber_t player, UserInfo*, CrAS_KeyPair* pair) {
    Ctx c;
    if (!pair || !Context(player, &c)) return false;
    // The search starts at key 3, and once key 5 is reached it reports no pair instead of holding
    // the last key.
    if (!CrAS_FindKeyPair(*c.info, 3, 5, 1.0f, c.top, c.impact - c.top, c.t, true, pair)) return false;
    // The pair starts at the key before the one found (the top for the first downswing frames).
    if (pair->first == 3 && pair->second == 3) {
        pair->first = 2;
        // With top 1.0, impact 1.4 and the default key times, key 2 falls at 1.0 and key 3 at 1.3,
        // so t = 1.15 gives 0.5.
        const float a = c.top + (c.info->keys[2].keyTime - 1.0f) * (c.impact - c.top);
        const float b = c.top + (c.info->keys[3].keyTime - 1.0f) * (c.impact - c.top);
        pair->f = Fraction(c.t, a, b, false);
    }
    const float frame = 1.0f / (gg.framesPerSec > 0.0f ? gg.framesPerSec : 60.0f);
    // Less than one frame ahead of impact the second key is taken in full, so its shape is not
    // skipped between two frames. For an impact at 1.4 and 60 frames a second this starts at about
    // 1.383.
    if (c.impact - c.t <= frame) pair->f = 1.0f;
    return true;
}

bool CrAS_GetKneeFlexFrames(PlayerNumber_t player, UserInfo*, CrAS_KeyPair* pair) {
    Ctx c;
    if (!pair || !Context(player, &c)) return false;
    int32_t sub = GetGamePlayer(player)->swing.subState;
    // In a replay the phase comes from the golfer state instead of the swing's sub-state: the
    // replay swing counts as downswing, any other state as finished.
    if (gg.replaying) sub = GOLFERSTATE_GetCurrentState(player) == GSTATE_REPLAY_SWING ? SW_STATE_DOWNSWING
                                                                                      : SW_STATE_POSTSWING;
    switch (sub) {
        case SW_STATE_IDLE: *pair = {0, 0, 1.0f}; return true;
        case SW_STATE_BACKSWING:
        case SW_STATE_BACKSWING_FIGIT:
            return CrAS_FindKeyPair(*c.info, 0, 2, 0.0f, c.start, c.top - c.start, c.t, false, pair);
        case SW_STATE_DOWNSWING:
            // Starting at key 2 makes the top part of the search, so the extra step of the forward
            // swing is not needed here. Past key 5 that key is held.
            return CrAS_FindKeyPair(*c.info, 2, 5, 1.0f, c.top, c.impact - c.top, c.t, false, pair);
        case SW_STATE_POSTSWING: *pair = {5, 5, 1.0f}; return true;
        default: return false;
    }
}

void CrAS_AdjustBackSwing(PlayerNumber_t player) {
    TIKSkeletonS* ik = IkOf(GolferOf(player));
    // The counts are cleared before the search, so in play a frame that finds no pair leaves them
    // at 0 rather than at the 4 of an earlier frame.
    if (!FrontEnd()) ClearCounters(ik);
    CrAS_KeyPair pair;
    if (!CrAS_GetBackSwingFrames(player, nullptr, &pair)) return;
    // CrAS_gpInfo was set by the successful search just above; using it without that call could
    // meet a null or another player's record.
    ApplyPair(ik, *CrAS_gpInfo, pair);
}

void CrAS_AdjustForwardSwing(PlayerNumber_t player) {
    TIKSkeletonS* ik = IkOf(GolferOf(player));
    if (!FrontEnd()) ClearCounters(ik);
    CrAS_KeyPair pair;
    if (!CrAS_GetForwardSwingFrames(player, nullptr, &pair)) return;
    ApplyPair(ik, *CrAS_gpInfo, pair);
}

void CrAS_AdjustFollowThrough(PlayerNumber_t player) {
    TIKSkeletonS* ik = IkOf(GolferOf(player));
    if (!FrontEnd()) ClearCounters(ik);
    Ctx c;
    if (!Context(player, &c)) return;
    // With the default key times, key 4 falls on the impact and key 5 on the end of the swing:
    // impact 1.4, end 2.4 and t = 1.9 give f = 0.5.
    const float a = c.impact + (c.info->keys[4].keyTime - 2.0f) * (c.end - c.impact);
    const float b = c.impact + (c.info->keys[5].keyTime - 2.0f) * (c.end - c.impact);
    ApplyPair(ik, *c.info, {4, 5, Fraction(c.t, a, b, false)});
}

// Returns 0 when the custom swing does not apply, so a standard swing does not get the base offset
// either.
float CrAS_AdjustKneeFlex(PlayerNumber_t player) {
    Ctx c;
    if (!Context(player, &c)) return 0.0f;
    if (!FrontEnd()) {
        const GolferState s = GOLFERSTATE_GetCurrentState(player);
        if (s != GSTATE_SWING && s != GSTATE_REPLAY_SWING && s != GSTATE_SIMULATE) return -kKneeFlexBase;
    }
    if (!c.ik) return 0.0f;
    CrAS_KeyPair pair;
    if (!CrAS_GetKneeFlexFrames(player, nullptr, &pair)) return 0.0f;
    const float a = c.info->keys[pair.first].kneeFlex;
    if (pair.first == pair.second) return a - kKneeFlexBase;
    const float b = c.info->keys[pair.second].kneeFlex;
    // Flexes of -0.03 and -0.05 with f = 0.5 blend to -0.04, and the base makes it -0.06.
    return a + (b - a) * pair.f - kKneeFlexBase;
}

// Clears what the previous posture left in the hip offsets, IK rotations, chain links and root
// bone before posing again. A skeleton without an IK record skips the IK part but still gets its
// root reset and the new pose.
void CrAS_AdjustPosture(TCharacter* c, float delta) {
    if (!c || !c->skeleton) return;
    TSkeleton* s = c->skeleton;
    if (TIKSkeletonS* ik = s->ik) {
        ik->fadeTimer = 0.0f;
        std::memset(ik->targetHipOffset, 0, sizeof ik->targetHipOffset);
        std::memset(ik->appliedHipOffset, 0, sizeof ik->appliedHipOffset);
        ik->hipSwitch = 1.0f;
        if (ik->ikRot)
            for (int32_t b = 0; b < s->numBones && b < kMaxBones; ++b) std::memcpy(ik->ikRot[b], kIdentity, 16);
        for (int32_t i = 0; i < ik->numChains && ik->chains; ++i)
            for (int32_t l = 0; l < ik->chains[i].numLinks && ik->chains[i].links; ++l)
                std::memcpy(ik->chains[i].links[l].rot, kIdentity, 16);
    }
    if (s->bones && s->numBones > 0) {
        std::memcpy(s->bones[0].localRot, kIdentity, 16);
        s->bones[0].localTrans[0] = s->bones[0].localTrans[1] = s->bones[0].localTrans[2] = 0.0f;
    }
    // The editor's golfer stands at the origin.
    float ball[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Character_SetupFor_CrAS(c, ball, delta);
}
