// Per-shot set-up requests and clubs: the club and shot-type tables, choosing the game club and shot
// type, fitting the skeleton's club bones to the chosen club and parenting the club to the hand or the
// root.
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>

#include "ai/SitDev.h"
#include "anim/CharacterState.h"
#include "anim/SKA.h"
#include "anim/SKALib.h"
#include "audio/GaudMusic.h"
#include "anim/Skeleton.h"
#include "anim/SkeletonIK.h"
#include "character/Character.h"
#include "character/CharacterMotion.h"
#include "character/Skin.h"
#include "career/UserInfo.h"
#include "shot/CustomSwing.h"
#include "core/Quat.h"
#include "game/GamePlayer.h"
#include "core/mat44flt.h"
#include "platform/base/Diag.h"

// Club_t (0 to 25) to club slot: drivers, fairway clubs, long irons, short irons, wedges, the putter.
const int32_t clubStyle[26] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 2};
// ShotType_t (0 to 7) to the animation library's shot type.
const int32_t giAiToCharShotType[8] = {8, 0, 6, 3, 2, 1, 10, 4};
// Per club slot: sideways, height and forward offsets of the IK ball target (yards).
const float gsIKClubInfo[6][3] = {
    {0.058f, 0.0f, 0.025f}, {0.058f, 0.0f, 0.025f}, {0.045f, -0.024f, 0.05f},
    {0.04f, 0.0f, 0.075f},  {0.04f, 0.0f, 0.075f},  {0.045f, -0.0f, 0.075f},
};

namespace {
constexpr uint32_t kClipHoldsClub = 0x10;
}  // namespace

void Character_AllignShotWithTarget(PlayerNumber_t player, int32_t refreshFeet, int32_t withIK, TCharacter* c) {
    if (!c && player >= 0 && player < 5) c = gsCharacterSelection[player].character;
    if (!c) return;
    c->flags |= kCharacterSetupForShot;
    if (withIK) c->flags |= kCharacterSetupIK;
    else c->flags &= ~kCharacterSetupIK;
    if (refreshFeet) c->flags |= kCharacterRefreshFeet;
}

void Character_SelectGameShotType(TCharacter* c, int32_t shotType) {
    if (!c) return;
    // A shot type outside 0 to 7 reads as a full shot.
    if (shotType < 0 || shotType > 7) {
        Diag_Printf("character: shot type %d outside 0 to 7 reads as 1", shotType);
        shotType = 1;
    }
    c->animShotType = giAiToCharShotType[shotType];
    c->gameShotType = shotType;
}

void Character_SelectGameClub(TCharacter* c, int32_t club) {
    if (!c) return;
    if (club < 0 || club > 25) {
        Diag_Printf("character: club %d outside 0 to 25 is clamped", club);
        club = std::clamp(club, 0, 25);
    }
    // The reactions' state vector keeps the club in hand (slot 5).
    SitDev_gScriptMgr.state[5] = static_cast<uint16_t>(club);
    c->gameClub = club;
    Character_SelectClub(c, clubStyle[club]);
}

void Character_SelectClub(TCharacter* c, int32_t slot) {
    if (!c || !c->skeleton || c->gender < 0 || c->gender > 2 || !c->clubSet || slot < 0 || slot >= kClubSlots) return;
    c->club = slot;
    TSkin* club = c->clubSet->skins[slot];
    if (!club || !club->header) return;
    TSkeleton* s = c->skeleton;
    TSkin* target = c->skins[1] ? c->skins[1] : c->skins[0];
    const int32_t clubBones = static_cast<int32_t>(club->header->numBones);
    for (ReferencedBoneID id : {IG_driver, IG_driver_Break, IG_driver_head}) {
        const int32_t b = SKEL_BoneIndex(s, id);
        // A bone the skeleton or the club lacks is left alone.
        if (b < 0 || b >= clubBones || b >= kModifierBones) continue;
        const float len = s->boneLengthScale[b];
        if (club->invPose && target && target->invPose && target->header &&
            b < static_cast<int32_t>(target->header->numBones)) {
            // The skin's inverse-bind matrix of the bone becomes scale x the club's bind matrix.
            float bind[4][4];
            mat44flt_InvertNormalized(club->invPose[b], bind);
            for (int32_t r = 0; r < 3; ++r)
                for (int32_t k = 0; k < 4; ++k) target->invPose[b][r][k] = len * bind[r][k];
            for (int32_t k = 0; k < 4; ++k) target->invPose[b][3][k] = bind[3][k];
        }
        std::memcpy(s->bones[b].localRot, club->pose[b].rot, 16);
        for (int32_t k = 0; k < 3; ++k) s->bones[b].localTrans[k] = club->pose[b].trans[k] * len;
        s->bones[b].localTrans[3] = club->pose[b].trans[3];
    }
}

bool Characer_SetClubParenting(TCharacter* c, const TSkeletonAnimation* clip) {
    if (!c || !clip || !c->skeleton) return false;
    TSkeleton* s = c->skeleton;
    const int32_t driver = c->clubBones[1];
    if (driver < 0 || driver >= s->numBones) return false;  // a skeleton without the club bone: nothing to do
    if (clip->flags & kClipHoldsClub) {
        if (!(c->flags & kCharacterClubBlendBack)) return false;
        c->flags &= ~kCharacterClubBlendBack;
        const int32_t hand = c->clubBones[2];
        if (hand >= 0 && hand < driver) s->bones[driver].parent = static_cast<int16_t>(hand);
        return true;
    }
    if (c->flags & kCharacterClubBlendBack) return false;
    c->flags |= kCharacterClubBlendBack;
    s->bones[driver].parent = 0;
    // Keep the club where it is: its grip relative to the root.
    if (!s->world) return true;
    float rootInv[4] = {-s->world[0].rot[0], -s->world[0].rot[1], -s->world[0].rot[2], s->world[0].rot[3]};
    float clubRot[4];
    std::memcpy(clubRot, s->world[driver].rot, 16);
    if (s->leftHanded && s->matrices) {
        float m[4][4];
        std::memcpy(m, s->matrices[driver], sizeof m);
        for (int32_t r = 0; r < 3; ++r) m[r][0] = -m[r][0];
        Quat_BuildFromMatrix(m, clubRot);
    }
    Quat_Multiply(rootInv, clubRot, c->clubGripRot);
    float d[4] = {s->world[driver].pos[0] - s->world[0].pos[0], s->world[driver].pos[1] - s->world[0].pos[1],
                  s->world[driver].pos[2] - s->world[0].pos[2], 0.0f};
    Quat_RotateVector(rootInv, d, c->clubGripOffset);
    c->clubGripOffset[3] = 0.0f;
    if (s->leftHanded) {
        c->clubGripOffset[2] = -c->clubGripOffset[2];
        const float scale = driver < kModifierBones ? s->boneScale[driver][0] : 1.0f;
        if (scale != 0.0f)
            for (int32_t k = 0; k < 3; ++k) c->clubGripOffset[k] /= scale;
    }
    return true;
}

// ---- the shot's set-up

namespace {
constexpr uint32_t kCharacterAddressLate = 0x10000;
constexpr int32_t kAnimStateNone = 0, kAnimStateFidget = 6, kAnimStateFollowThrough = 8, kAnimStateSwingDone = 9;
constexpr float kBallInStanceStep = 0.27f;
}  // namespace

void Character_SetShotPosition(TCharacter* c) {
    if (!c || c->playerNumber < 0 || c->playerNumber > 3) return;
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(c->playerNumber);
    if (!shot) return;
    const float* ball = shot->ball.position;
    float d[4] = {shot->target[0] - ball[0], 0.0f, shot->target[2] - ball[2], 0.0f};
    const float len2 = std::min(d[0] * d[0] + d[2] * d[2], std::numeric_limits<float>::max());
    if (!(len2 > 0.0f)) return;
    const float len = std::sqrt(len2);
    d[0] /= len;
    d[2] /= len;
    // side = -(d x up)
    const float side[3] = {d[2], 0.0f, -d[0]};
    // A custom swing's posture moves the golfer sideways from the ball (mirrored for left-handers); the
    // stance offset is the skeleton's third body measure.
    if (c->skeleton && CrAS_UsingCrAS(c->playerNumber))
        if (UserInfo* profile = GetUserInfo(static_cast<unsigned char>(c->playerNumber)))
            if (const CrASInfo_tS* info = profile->GetCrASInfo()) {
                const float delta = CrAS_GetPostureDelta(static_cast<float>(info->keys[0].percentages[1]));
                if (delta != 0.0f) c->skeleton->chainSettings[2] = c->skeleton->leftHanded ? -delta : delta;
            }
    const float stance = c->skeleton ? c->skeleton->chainSettings[2] : 0.0f;
    const float back = kBallInStanceStep * c->ballInStance[1];
    const float position[4] = {ball[0] + side[0] * stance - d[0] * back, ball[1] + side[1] * stance,
                               ball[2] + side[2] * stance - d[2] * back, 1.0f};
    Character_SetPosition(c, position, 0);
    Character_SetOrientationVec(c, d, 0.0f);
}

void Character_ClearIKTargets(TIKSkeletonS* ik) {
    if (!ik) return;
    std::memset(ik->ikBones, 0, sizeof ik->ikBones);
    static const float kIdentity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int32_t i = 0; i < ik->numChains && ik->chains; ++i) {
        TIKChainS& chain = ik->chains[i];
        for (int32_t l = 0; l < chain.numLinks && chain.links; ++l) {
            TIKLinkS& link = chain.links[l];
            std::memset(link.accum, 0, sizeof link.accum);
            if (ik->ikRot && link.bone >= 0) std::memcpy(ik->ikRot[link.bone], kIdentity, 16);
        }
    }
}

void Character_PoseClubHeadFromClub(TCharacter* c, TSkeletonState* state) {
    if (!c || !state || !c->skeleton || !c->clubSet || !Character_IsHumanGender(c->gender)) return;
    if (c->club < 0 || c->club >= kClubSlots) return;
    const int32_t head = SKEL_BoneIndex(c->skeleton, IG_driver_head);
    if (head < 0 || head >= kStateBones || head >= kSkinMaxBones) return;
    TSkeletonAnimation* newest = nullptr;
    c->bodyBlender.FindNewestSKA(&newest, -1.0f);
    // A clip that animates the club head poses it itself.
    if (newest && newest->channels && head < static_cast<int32_t>(newest->numChannels) &&
        (newest->channels.get()[head].flags & (kSKAChannelAnimated | kSKAChannelTrans)))
        return;
    const TSkin* club = c->clubSet->skins[c->club];
    if (!club || !club->header || head >= static_cast<int32_t>(club->header->numBones)) return;
    std::memcpy(state->bones[head].rot, club->pose[head].rot, 16);
    std::memcpy(state->bones[head].trans, club->pose[head].trans, 16);
}

namespace {
bool HasSwingProfile(const TSkeletonAnimation* clip) { return clip && (clip->flags & kSKAFlagSwingProfile) && clip->profile; }

// The swing profile's start and end times (its third and fourth words).
void ProfileTimes(const TSkeletonAnimation* clip, float* start, float* end) {
    std::memcpy(start, clip->profile.get() + 8, 4);
    std::memcpy(end, clip->profile.get() + 12, 4);
}
}  // namespace

namespace {

// Steps shared by the shot set-up and the custom swing's: the address clip sampled into the IK record,
// the club's offsets, the golfer in its address pose on the ground and the main chain solved for the club
// head at the ball. The custom swing takes its own clip at time 0, adds a forward offset to the target's
// depth and always blends the IK in fully.
void PoseAtAddress(TCharacter* c, uint32_t requested, const float* ballPoint, float forwardOffset, bool custom) {
    TSkeleton* s = c->skeleton;
    if (!s) return;
    uint32_t dirty[kMaskWords];
    for (uint32_t& w : dirty) w = 0xFFFFFFFFu;
    SKEL_TransformBones(s, dirty, nullptr, 0);
    TIKSkeletonS* ik = s->ik;
    if (!(requested & kCharacterSetupIK) || !ik) {
        if (ik) ik->fadeTimer = 0.0f;
        return;
    }
    const int32_t state = custom ? kSKAState_SuperSwing : kSKAState_Swing;
    const char* name = custom ? CrAS_AnimNameFor(c->gender) : nullptr;
    // The address clip: the swing clip of the golfer's situation.
    TSkeletonAnimation* clip = Character_GetAnimation(c, state, c->tapIn, name, nullptr);
    if (!clip) return;
    if (!HasSwingProfile(clip)) {
        // Not a swing: start over from the library with fresh streamed clips.
        c->bodyBlender.ResetBlender(SKABlend_Linear, 0);
        TalkyManager_AbortTalky();
        if (SKALibAnimationManager* m = SKALibMgr())
            for (int32_t gender : {0, 1}) m->ClearStreamedSkaCache(gender);
        clip = Character_GetAnimation(c, state, c->tapIn, name, nullptr);
        if (!HasSwingProfile(clip)) {
            // The golfer swings without IK.
            Character_ClearIKTargets(ik);
            if (gsIKEnabled) ik->ikWeight = 0.0f;
            ik->fadeTimer = 0.0f;
            return;
        }
    }
    // The address pose and the swing's start pose, sampled once per clip.
    if (clip != ik->addressClip || custom) {
        ik->addressClip = clip;
        float start = 0.0f, end = 0.0f;
        ProfileTimes(clip, &start, &end);
        const int32_t saved = gInvertYZSKAData;
        gInvertYZSKAData = s->leftHanded ? 1 : 0;
        SKA_Update(c, clip, &ik->refPose, (!custom && (requested & kCharacterAddressLate)) ? end : 0.0f, nullptr);
        SKA_Update(c, clip, &ik->bindPose, custom ? 0.0f : start, nullptr);
        gInvertYZSKAData = saved;
    }
    Characer_SetClubParenting(c, clip);
    // The club's offsets of the ball target, along the root's x and z axes; the golfer steps by them too.
    const int32_t slot = c->club >= 0 && c->club < kClubSlots ? c->club : 0;
    const float* info = gsIKClubInfo[slot];
    float side[3] = {0.0f, 0.0f, 0.0f}, forward[3] = {0.0f, 0.0f, 0.0f};
    if (s->matrices) {
        for (int32_t k = 0; k < 3; ++k) {
            side[k] = -info[0] * s->matrices[0][0][k];
            forward[k] = -info[2] * s->matrices[0][2][k];
        }
        if (s->leftHanded) forward[0] = -forward[0], forward[2] = -forward[2];
    }
    for (int32_t k = 0; k < 3; ++k) s->bones[0].localTrans[k] += side[k] + forward[k];
    SKEL_TransformBones(s, dirty, nullptr, 0);
    Character_ClearIKTargets(ik);
    if (auto* blend = static_cast<TSkeletonState*>(c->bodyBlender.state);
        blend && BlendState_Type(blend) == kAnimType_Skeleton)
        Character_PoseClubHeadFromClub(c, blend);
    // The golfer in its address pose, standing on the ground.
    SKEL_UpdateState(s, &ik->refPose, 1, 1, -1, -1, 1.0f, nullptr);
    Character_UpdateTestPoints(c);
    if (requested & kCharacterRefreshFeet) {
        c->feetTerrain = -1;
        Character_UpdateFeetTerrainInfo(c, 1);
    }
    const float rootY = s->bones[0].localTrans[1];
    Character_PlaceFeetOnGround(c);
    const float dy = s->bones[0].localTrans[1] - rootY;
    if (s->world)
        for (int32_t i = 0; i < ik->numChains && i < 2 && ik->chains; ++i)
            for (int32_t l = 0; l < ik->chains[i].numLinks && ik->chains[i].links; ++l) {
                const int32_t b = ik->chains[i].links[l].bone;
                if (b >= 0 && b < s->numBones) s->world[b].pos[1] += dy;
            }
    // The main chain solved for the club head at the ball.
    float target[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (ballPoint) {
        for (int32_t k = 0; k < 3; ++k) target[k] = ballPoint[k];
    } else if (c->playerNumber >= 0 && c->playerNumber <= 3) {
        if (const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(c->playerNumber))
            for (int32_t k = 0; k < 3; ++k) target[k] = shot->ball.position[k];
    }
    for (int32_t k = 0; k < 3; ++k) target[k] += side[k] + forward[k];
    target[1] += info[1];
    target[2] += forwardOffset;
    SKEL_InitIKSkeleton(c, target, (requested & kCharacterRefreshFeet) ? 1 : 0);
    ik->shotType = c->animShotType;
    ik->clubSlot = c->club;
    if (gsIKEnabled) {
        const int32_t current = c->animStateWords[2], wanted = c->animStateWords[1];
        const bool fidget = (current == kAnimStateFidget || wanted == kAnimStateFidget) && c->fidgetBytes[1] != 1;
        ik->ikWeight = custom || fidget || current == kAnimStateFollowThrough ? 1.0f : 0.0f;
    }
    if (custom) {
        TSkeletonAnimation* newest = nullptr;
        c->bodyBlender.FindNewestSKA(&newest, -1.0f);
        if (newest) Characer_SetClubParenting(c, newest);
        return;
    }
    c->currentClips[0] = nullptr;
    ik->fadeTimer = 0.0f;
}

}  // namespace

void Character_SetupForShot(TCharacter* c) {
    if (!c) return;
    const uint32_t requested = c->flags & (kCharacterRefreshFeet | kCharacterSetupIK | kCharacterAddressLate);
    Character_SetShotPosition(c);
    if (!c->bodyBlender.state || !c->faceBlender.state) Character_ResetBlenders(c);
    c->flags &= ~(kCharacterAddressLate | kCharacterRefreshFeet | kCharacterSetupIK | kCharacterSetupForShot);
    PoseAtAddress(c, requested, nullptr, 0.0f, false);
}

void Character_SetupFor_CrAS(TCharacter* c, float* ballPoint, float forwardOffset) {
    if (!c) return;
    c->flags &= ~(kCharacterAddressLate | kCharacterRefreshFeet | kCharacterSetupIK | kCharacterSetupForShot);
    PoseAtAddress(c, kCharacterSetupIK, ballPoint, forwardOffset, true);
}

void Character_InitNewClubAndShotType(PlayerNumber_t player) {
    if (player < 0 || player > 3) return;
    TCharacter* c = gsCharacterSelection[player].character;
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    if (!c || !shot) return;
    const int32_t club = c->gameClub, shotType = c->gameShotType;
    Character_SelectGameShotType(c, shot->shotType);
    Character_SelectGameClub(c, shot->club);
    if (c->gameClub == club && c->gameShotType == shotType) return;
    c->animStateWords[1] = kAnimStateNone;
    c->flags |= kCharacterClubChanged;
    if (c->animStateWords[2] == kAnimStateFollowThrough || c->animStateWords[2] == kAnimStateSwingDone)
        c->bodyTime.speed = 1.0f;
    c->animStateWords[1] = kAnimStateFidget;
    c->animStateWords[0] |= 1;
    c->bodyTime.loops &= ~3;
    c->flags |= kCharacterSetupForShot | kCharacterSetupIK | kCharacterRefreshFeet;
}

// ---- handedness and position queries

void Character_ResetIKForHandedness(TCharacter* c) {
    if (!c || !c->skeleton) return;
    TSkeleton* s = c->skeleton;
    SKEL_CreateIKSkeletonSwapHandedness(s, &gsIKInit);
    uint32_t dirty[kMaskWords];
    for (uint32_t& w : dirty) w = 0xFFFFFFFFu;
    SKEL_TransformBones(s, dirty, nullptr, 0);
    // The club bones again (the hand bone follows the mirror table), then the skins re-attached and posed.
    Character_SetSkeleton(c, s);
    for (int32_t slot : {2, 1, 0}) Character_SetSkin(c, c->skins[slot], slot);
    const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Character_SetPosition(c, origin, 1);
}

namespace {
// The hips for the human genders, bone 1 for the others; -1 without a usable bone.
int32_t HipsBone(const TCharacter* c) {
    const TSkeleton* s = c->skeleton;
    if (!s || !s->matrices) return -1;
    const int32_t b = Character_IsHumanGender(c->gender) ? SKEL_BoneIndex(s, IG_Hips) : 1;
    return b >= 0 && b < s->numBones ? b : -1;
}
}  // namespace

void Character_GetEndOfAnimationPosition(TCharacter* c, float* out) {
    if (!c || !out) return;
    const int32_t b = HipsBone(c);
    if (b < 0) return;
    const float(*m)[4] = c->skeleton->matrices[b];
    const auto* clip = static_cast<const TSkeletonAnimation*>(c->currentClips[0]);
    if (!clip) {
        for (int32_t k = 0; k < 3; ++k) out[k] = m[3][k];
        out[3] = 1.0f;
        return;
    }
    // The clip's end offset: three floats of its header (w = 1).
    float e[3];
    std::memcpy(e, clip->unused148, sizeof e);
    for (int32_t k = 0; k < 3; ++k) out[k] = e[0] * m[0][k] + e[1] * m[1][k] + e[2] * m[2][k] + m[3][k];
    out[3] = 1.0f;
}

void Character_GetTeeInHandPositionAndRot(TCharacter* c, float pos[4], float rot[3]) {
    if (!c || !c->skeleton || !c->skeleton->matrices || c->playerNumber < 0 || c->playerNumber > 3) return;
    const TSkeleton* s = c->skeleton;
    int32_t hand = Character_IsHumanGender(c->gender) ? c->clubBones[2] : 1;
    if (hand < 0 || hand >= s->numBones) return;
    const float(*m)[4] = s->matrices[hand];
    mat44flt_ExtractEulerAngles(m, &rot[0], &rot[1], &rot[2]);
    rot[2] += 1.5707964f;
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(c->playerNumber);
    if (!shot) return;
    // One ball diameter (1.68 inches) along the hand's x axis from the ball.
    constexpr float kBallDiameter = 0.046666667f;
    for (int32_t k = 0; k < 3; ++k) pos[k] = shot->ball.position[k] + m[0][k] * kBallDiameter;
    pos[3] = 1.0f;
}

float Character_GetCrASReplaySwingStartTime(TCharacter* c) {
    if (!c) return 0.0f;
    // A custom swing keeps its replay start as the swing time stored on the character.
    if (c->playerNumber >= 0 && c->playerNumber <= 3 && CrAS_UsingCrAS(c->playerNumber)) return Character_SwingTime(c);
    const TSkeletonAnimation* clip = c->newestBodyClip;
    if (!clip) return 0.0f;
    float t = 0.0f;
    if (clip->tags)
        for (int32_t i = 0; i < clip->numTags; ++i)
            if (clip->tags.get()[i].type == 2) {
                t = clip->tags.get()[i].time;
                break;
            }
    // The swing profile's start time (its third word).
    float s = 0.0f;
    if ((clip->flags & kSKAFlagSwingProfile) && clip->profile) std::memcpy(&s, clip->profile.get() + 8, 4);
    return s + (t - s) * 0.5f;
}
