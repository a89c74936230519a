// A character's placement (position, heading), the attachment of its skins and skeleton, the rest pose
// of a fresh bone state, and picking a clip from its clip bank.
#include <cmath>
#include <cstring>
#include <limits>

#include "anim/SKALib.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "character/CharacterMotion.h"
#include "character/Skin.h"
#include "core/GLOBALS.h"
#include "core/Quat.h"
#include "core/mat44flt.h"
#include "platform/base/Diag.h"

namespace {
// Places a character by writing the local transform of root bone 0, and binds skins, skeleton and
// clips to it. Position and heading change only that bone's local values; the bone matrices follow
// when the skeleton is transformed, which happens here just for a position set with the update
// flag. Attaching a body skin also derives the foot points kept on that skin, so the skeleton has
// to be in place first. The rest pose comes from the skin's stored pose, or from the skeleton when
// there is no skin.
constexpr float kPi = 3.1415927f;

void TransformAll(TSkeleton* s) {
    // Every bit of the mask is set, so a changed root reaches all bones and not just the root
    // itself.
    uint32_t dirty[kMaskWords];
    std::memset(dirty, 0xFF, sizeof dirty);
    SKEL_TransformBones(s, dirty, nullptr, 0);
}

// Angle is in radians and replaces the root's whole local rotation, so any earlier pitch or roll
// is lost. Callers must have checked the skeleton and that bone 0 exists.
void SetHeading(TCharacter* c, float angle) {
    if (gg.mode == 3 && c->skeleton->leftHanded) angle += kPi;
    Quat_EulerAngles(0.0f, angle, 0.0f, c->skeleton->bones[0].localRot);
}

// The point of a bind-pose bone matrix plus an offset, taken into the bone's own space.
void FootPoint(const float (*bind)[4][4], int32_t bone, const float offset[3], float out[4]) {
    // The offset is added along model axes, then the point is multiplied as a row vector by the
    // inverse bind matrix. For an unrotated bone at (0, 1, 0) and offset (0, -0.09, -0.05), p is
    // (0, 0.91, -0.05) and the result is the offset again; a rotated bone gets it turned into its
    // own axes.
    float inv[4][4];
    mat44flt_InvertNormalized(bind[bone], inv);
    const float p[4] = {bind[bone][3][0] + offset[0], bind[bone][3][1] + offset[1], bind[bone][3][2] + offset[2], 1.0f};
    for (int32_t k = 0; k < 4; ++k) out[k] = p[0] * inv[0][k] + p[1] * inv[1][k] + p[2] * inv[2][k] + p[3] * inv[3][k];
}
}  // namespace

void Character_SetPosition(TCharacter* c, const float* p, uint8_t update) {
    if (!c || !c->skeleton || c->skeleton->numBones < 1 || !p) return;
    // Sixteen bytes are copied, so p must point at four floats, not three.
    std::memcpy(c->skeleton->bones[0].localTrans, p, 16);
    // Without update the bone matrices keep the old position until something else transforms the
    // skeleton.
    if (!update) return;
    TransformAll(c->skeleton);
    if (Character_IsHumanGender(c->gender)) {
        Character_UpdateTestPoints(c);
        c->feetTerrain = -1;
        Character_UpdateFeetTerrainInfo(c, 1);
    }
    Character_PlaceFeetOnGround(c);
}

void Character_SetOrientation(TCharacter* c, float angle) {
    if (!c || !c->skeleton || c->skeleton->numBones < 1) return;
    SetHeading(c, angle);
}

void Character_SetOrientationVec(TCharacter* c, const float* d, float offset) {
    if (!c || !c->skeleton || c->skeleton->numBones < 1 || !d) return;
    // If the squares overflow to infinity, the sum is held at the largest float. The length then
    // stays finite, about 1.8e19, and the division below does not collapse the direction to zero.
    const float len2 = std::fmin(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], std::numeric_limits<float>::max());
    const float len = std::sqrt(len2);
    // A vector this short has no usable direction, so the old heading is kept.
    if (len < 0.01f) return;
    const float u[3] = {d[0] / len, d[1] / len, d[2] / len};
    // Rows u, up and u x up.
    const float m[4][4] = {{u[0], u[1], u[2], 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {-u[2], 0.0f, u[0], 0.0f}, {0, 0, 0, 1}};
    float heading = 0.0f, pitch = 0.0f, bank = 0.0f;
    mat44flt_ExtractEulerAngles(m, &heading, &pitch, &bank);
    // Pitch and bank are dropped: a direction that points up or down still leaves the character
    // upright.
    SetHeading(c, heading + offset);
}

void Character_SetSkeleton(TCharacter* c, TSkeleton* s) {
    if (!c) return;
    c->skeleton = s;
    // These indices belong to this one skeleton, so they are looked up again whenever it is
    // swapped.
    c->clubBones[0] = SKEL_BoneIndex(s, IG_driver_head);
    c->clubBones[1] = SKEL_BoneIndex(s, IG_driver);
    c->clubBones[2] = SKEL_MirroredBoneIndex(s, IG_RHand);
}

void Character_PoseSkins(TCharacter* c);

void Character_SetSkin(TCharacter* c, TSkin* skin, int32_t slot) {
    if (!c || slot < 0 || slot >= kCharacterSkins) return;
    // A null skin is accepted and empties the slot.
    c->skins[slot] = skin;
    Character_PoseSkins(c);
    TSkin* body = c->skins[0];
    TSkeleton* s = c->skeleton;
    // Foot points are derived from slot 0 whichever slot was set, and only for human characters
    // with a skeleton attached.
    if (!Character_IsHumanGender(c->gender) || !body || !s || !body->invPose) return;
    // Foot points of the body skin from its bind-pose matrices: toes and heels, each in its bone's space.
    const int32_t lToe = SKEL_BoneIndex(s, IG_LToe), rToe = SKEL_BoneIndex(s, IG_RToe);
    const int32_t lFoot = SKEL_BoneIndex(s, IG_LFoot), rFoot = SKEL_BoneIndex(s, IG_RFoot);
    // A skin without a header counts as having no bones, so the range check below rejects it
    // before any matrix is read.
    const int32_t n = body->header ? static_cast<int32_t>(body->header->numBones) : 0;
    for (int32_t b : {lToe, rToe, lFoot, rFoot})
        if (b < 0 || b >= n) return;
    // The bind-pose matrices are the inverses of the skin's inverse-bind matrices.
    float(*bind)[4][4] = static_cast<float(*)[4][4]>(SKN_Alloc(static_cast<uint32_t>(n) * 64, 16, 1, 0));
    if (!bind) return;
    for (int32_t b = 0; b < n; ++b) mat44flt_InvertNormalized(body->invPose[b], bind[b]);
    const float toe[3] = {0.02f, -0.022f, 0.0f}, heel[3] = {0.0f, -0.09f, -0.05f};
    // The order is fixed: right toe, left toe, right heel, left heel.
    FootPoint(bind, rToe, toe, body->footPoints[0]);
    FootPoint(bind, lToe, toe, body->footPoints[1]);
    FootPoint(bind, rFoot, heel, body->footPoints[2]);
    FootPoint(bind, lFoot, heel, body->footPoints[3]);
    body->footFlag = 1;
    SKN_Free(bind);
}

void Character_InitBoneState(TCharacter* c, TSkeletonState* state) {
    if (!c || !state) return;
    TSkin* skin = c->skins[0] ? c->skins[0] : c->skins[1];
    if (!skin) {
        // A character without skins (the stand-in golfers of a disc without character files) rests in
        // its skeleton's own pose.
        state->Init();
        const TSkeleton* s = c->skeleton;
        if (!s) return;
        for (int32_t i = 0; i < s->numBones && i < kStateBones; ++i) {
            std::memcpy(state->bones[i].rot, s->bones[i].localRot, 16);
            std::memcpy(state->bones[i].trans, s->bones[i].localTrans, 16);
        }
        return;
    }
    // The written and forced masks start empty and the present masks full, so every bone counts as
    // present but none as written yet.
    std::memset(state->rotWritten, 0, sizeof state->rotWritten);
    std::memset(state->transWritten, 0, sizeof state->transWritten);
    std::memset(state->forcedTrans, 0, sizeof state->forcedTrans);
    std::memset(state->transPresent, 0xFF, sizeof state->transPresent);
    std::memset(state->rotPresent, 0xFF, sizeof state->rotPresent);
    const int32_t bones = c->skeleton ? c->skeleton->numBones : 0;
    // The skeleton's bone count is cut to both the state's and the skin pose's capacity; entries
    // past that are not touched.
    for (int32_t i = 0; i < bones && i < kStateBones && i < kSkinMaxBones; ++i) {
        std::memcpy(state->bones[i].rot, skin->pose[i].rot, 16);
        std::memcpy(state->bones[i].trans, skin->pose[i].trans, 16);
    }
}

TSkeletonAnimation* Character_GetAnimation(TCharacter* c, int32_t state, int32_t emotion, const char* name,
                                           uint8_t* streamed) {
    if (!c) return nullptr;
    auto* bank = static_cast<TSKALibrary*>(c->animLibrary);
    TSkeletonAnimation* clip = nullptr;
    uint32_t fallback = 0;
    if (bank) {
        // Club 1 shares the clips of club 0.
        const int32_t club = c->club == 1 ? 0 : c->club;
        clip = bank->GetAnimation(c->playerNumber, state, emotion, club, c->animShotType, &fallback, name, streamed);
    }
    if (!clip) return nullptr;  // "<Warning:  Character_GetAnimation: No SKA Found!>" is a debug line
    // Both fallback bits are cleared before the new ones go in, so an earlier pick leaves no
    // trace: fallback 1 sets 0x200, 2 sets 0x400 and 3 sets both. When no clip is found, neither
    // the flags nor the current clip change.
    c->bodyTime.flags = (c->bodyTime.flags & ~0x600u) | ((fallback & 1u) ? 0x200u : 0u) | ((fallback & 2u) ? 0x400u : 0u);
    c->currentClips[0] = clip;
    return clip;
}
