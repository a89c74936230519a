// A golfer against the ground: the five test points (toes, heels, club head), the terrain under the four
// foot points, standing the character on the lowest of them and bending each leg so its foot reaches
// a ground that lies above the animated foot.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "anim/Skeleton.h"
#include "anim/SkeletonIK.h"
#include "character/Character.h"
#include "character/CharacterMotion.h"
#include "shot/CustomSwing.h"
#include "character/Skin.h"
#include "core/GLOBALS.h"
#include "core/Quat.h"
#include "course/TerrainGameData.h"
#include "shot/MaterialTypes.h"

namespace {
constexpr float kProbeRaise = 0.055f;
constexpr float kNoGround = -60000.0f;
constexpr float kNoGroundValue = -65536.125f;
constexpr float kObjectHeightLimit = 131072.25f;
constexpr float kLegMargin = 0.01375f;
constexpr float kFullWeightDepth = 0.0275f;
constexpr float kDeepestHeel = 1.0f;
constexpr float kLeastAngle = 0.0001f;

float Length3(const float* v) {
    return std::sqrt(std::min(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], std::numeric_limits<float>::max()));
}

uint32_t LieClassOf(const TGD_MaterialInfo* m) { return m ? static_cast<uint32_t>(m->uiLieID) : 0u; }

// The row vector p (w = 1) times a bone matrix.
void PointTimes(const float* p, const float (*m)[4], float* out) {
    for (int32_t k = 0; k < 3; ++k) out[k] = p[0] * m[0][k] + p[1] * m[1][k] + p[2] * m[2][k] + m[3][k];
    out[3] = 1.0f;
}

}  // namespace

TGD_TerrainInfo* Character_TerrainData() { return Ter_gTerrainGameDataMgr.GetTGD(); }

int32_t Character_CurrentTeeSetting() {
    // The tee choice (GM_vSetTee) is stored for every player of the game record; the first player's is the
    // game's current setting.
    return gg.teeColour[0];
}

void Character_UpdateTestPoints(TCharacter* c) {
    if (!c || !Character_IsHumanGender(c->gender) || !c->skeleton || !c->skeleton->matrices) return;
    TSkeleton* s = c->skeleton;
    const int32_t rToe = Character_Bone(c, IG_RToe), lToe = Character_Bone(c, IG_LToe);
    const int32_t rFoot = Character_Bone(c, IG_RFoot), lFoot = Character_Bone(c, IG_LFoot);
    if (rToe < 0 || lToe < 0 || rFoot < 0 || lFoot < 0) return;  // a skeleton without feet has no points
    const TSkin* body = c->skins[0];
    if (body && body->footFlag) {
        const int32_t bones[4] = {rToe, lToe, rFoot, lFoot};
        for (int32_t i = 0; i < 4; ++i) PointTimes(body->footPoints[i], s->matrices[bones[i]], c->testPoints[i]);
    } else {
        // No foot points: from the toe's axes and the foot reaches.
        const float rR = s->rightFootReach, rL = s->leftFootReach;
        const float(*rt)[4] = s->matrices[rToe];
        const float(*lt)[4] = s->matrices[lToe];
        const float(*rf)[4] = s->matrices[rFoot];
        const float(*lf)[4] = s->matrices[lFoot];
        for (int32_t k = 0; k < 3; ++k) {
            c->testPoints[0][k] = rt[3][k] + rt[1][k] * rR + rt[2][k] * (0.25f * 0.8f * rR);
            c->testPoints[1][k] = lt[3][k] + lt[1][k] * rL + lt[2][k] * (0.25f * 0.8f * rL);
            c->testPoints[2][k] = rf[3][k] + rt[2][k] * (0.8f * rR);
            c->testPoints[3][k] = lf[3][k] + lt[2][k] * (0.8f * rL);
        }
        for (int32_t i = 0; i < 4; ++i) c->testPoints[i][3] = 1.0f;
    }
    if (c->clubSet) SKEL_SetClubTestPoint(c);
}

float Character_FeetGroundChoice(float y, float sup, uint32_t supClass, const float* supNormal, float cov,
                                 uint32_t covClass, const float* covNormal, int32_t tee, float* normalOut) {
    bool covering = false, supporting = false;
    if (cov < kNoGround) supporting = sup >= kNoGround;
    else if (sup < kNoGround) covering = true;
    else if (supClass == 7 || supClass == 19 || cov - sup < 0.05f || cov < y + 1.0f) covering = true;
    else if ((covClass == 1 || covClass == 19) && tee == 3 && cov - sup < 3.0f) covering = true;
    else supporting = true;
    const uint32_t chosen = covering ? covClass : supClass;
    // A cup or its bevel is no ground for a foot.
    if ((covering || supporting) && (chosen == 12 || chosen == 18)) covering = supporting = false;
    if (!covering && !supporting) {
        const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        if (normalOut) std::memcpy(normalOut, up, sizeof up);
        return kNoGroundValue;
    }
    if (normalOut) std::memcpy(normalOut, covering ? covNormal : supNormal, 16);
    return covering ? cov : sup;
}

void Character_UpdateFeetTerrainInfo(TCharacter* c, int32_t refreshNormals) {
    TGD_TerrainInfo* tgd = Character_TerrainData();
    if (!c || !tgd) return;
    const int32_t tee = Character_CurrentTeeSetting();
    for (int32_t i = 0; i < 4; ++i) {
        const float* point = c->testPoints[i];
        const float probe[4] = {point[0], point[1] + kProbeRaise, point[2], 1.0f};
        float sup = kNoGroundValue, cov = kNoGroundValue, supN[4] = {0, 1, 0, 0}, covN[4] = {0, 1, 0, 0};
        TGD_MaterialInfo *supM = nullptr, *covM = nullptr;
        Ter_GetEnclosingGroundData(tgd, probe, &sup, &supM, supN, &cov, &covM, covN);
        float normal[4];
        const float h =
            Character_FeetGroundChoice(point[1], sup, LieClassOf(supM), supN, cov, LieClassOf(covM), covN, tee, normal);
        // A point without ground keeps its old height.
        if (h != kNoGroundValue) c->testHeights[i] = h;
        if (refreshNormals) std::memcpy(c->testPoints[5 + i], normal, sizeof normal);
    }
}

void Character_PlaceFeetOnGround(TCharacter* c) {
    TGD_TerrainInfo* tgd = Character_TerrainData();
    if (!c || !tgd || !c->skeleton || c->skeleton->numBones < 1) return;
    float* root = c->skeleton->bones[0].localTrans;
    if (!Character_IsHumanGender(c->gender)) {
        float sup = kNoGroundValue, cov = kNoGroundValue, supN[4], covN[4];
        TGD_MaterialInfo *supM = nullptr, *covM = nullptr;
        Ter_GetEnclosingGroundData(tgd, root, &sup, &supM, supN, &cov, &covM, covN);
        float y = root[1];
        if (cov >= kNoGround && cov <= root[1] + 1.0f) y = cov;
        else if (sup >= kNoGround) y = sup;
        if (y >= -kObjectHeightLimit && y <= kObjectHeightLimit) root[1] = y;
        return;
    }
    float n[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t k = 0; k < 3; ++k) n[k] += c->testPoints[5 + i][k];
    const float len = Length3(n);
    if (len > std::numeric_limits<float>::epsilon()) {
        for (int32_t k = 0; k < 3; ++k) c->feetGroundNormal[k] = n[k] / len;
        c->feetGroundNormal[3] = 0.0f;
    } else {
        const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        std::memcpy(c->feetGroundNormal, up, sizeof up);
    }
    float h = kCharacterFar;
    for (float t : c->testHeights) h = std::min(h, t);
    if (h < kNoGround) return;
    const float old = root[1];
    const float k = CrAS_AdjustKneeFlex(c->playerNumber);
    root[1] = h + k;
    for (int32_t i = 0; i < 5; ++i) c->testPoints[i][1] += (h - old) + k;
}

// ---- the legs

namespace {
void Sub3(const float* a, const float* b, float* out) {
    for (int32_t k = 0; k < 3; ++k) out[k] = a[k] - b[k];
    out[3] = 0.0f;
}

float AcosClamped(float x) { return std::acos(std::clamp(x, -1.0f, 1.0f)); }

// Turns a bone's local rotation by the world-space rotation vector v, taken into the frame of `frame`
// (a world rotation).
void TurnLocal(float* local, const float* v, const float* frame) {
    float vec[4] = {v[0], v[1], v[2], 0.0f}, q[4], inv[4], moved[4], out[4];
    Quat_BuildFromVector(vec, q);
    Quat_Invert(frame, inv);
    Quat_RotateVector(inv, q, moved);
    Quat_Multiply(moved, local, out);
    std::memcpy(local, out, 16);
}
}  // namespace

void Character_IKLegToGround(TCharacter* c, TGD_TerrainInfo*, int32_t side, int32_t leg, int32_t knee, int32_t foot,
                             int32_t toe, int32_t heelPoint, int32_t toePoint) {
    if (!c || !c->skeleton || !c->skeleton->world || heelPoint < 0 || heelPoint > 3 || toePoint < 0 || toePoint > 3)
        return;
    TSkeleton* s = c->skeleton;
    const int32_t L = Character_Bone(c, leg), K = Character_Bone(c, knee), F = Character_Bone(c, foot), T = Character_Bone(c, toe);
    // A leg the skeleton lacks, or a knee without a bone before it, is left alone.
    if (L < 0 || K < 1 || F < 0 || T < 0 || s->bones[L].parent < 0) return;
    // 1. How far the ground lies above the heel and the toe.
    const float dh = c->testHeights[heelPoint] - c->testPoints[heelPoint][1] + kLegMargin;
    const float dt = c->testHeights[toePoint] - c->testPoints[toePoint][1] + kLegMargin;
    if ((dh < 0.0f && dt < 0.0f) || dh > kDeepestHeel) return;
    const float depth = std::max(dh, dt);
    // 2. The ground's normal and how much of the tilt to take.
    float n[3] = {0.0f, 1.0f, 0.0f};
    if (gg.mode != 3) {
        float sum[3];
        for (int32_t k = 0; k < 3; ++k) sum[k] = c->testPoints[5 + heelPoint][k] + c->testPoints[5 + toePoint][k];
        const float l = Length3(sum);
        if (l > 0.0f)
            for (int32_t k = 0; k < 3; ++k) n[k] = sum[k] / l;
    }
    const float weight = depth > kFullWeightDepth ? 1.0f : depth / kFullWeightDepth;
    // 3. Where the foot should be.
    const float* hip = s->world[L].pos;
    const float* kn = s->world[K].pos;
    const float* ft = s->world[F].pos;
    float target[4] = {ft[0], ft[1] + std::max(0.0f, dh - kLegMargin), ft[2], 1.0f};
    // 4. The knee angle now and for the target (law of cosines).
    float v[4];
    Sub3(hip, ft, v);
    const float d0 = Length3(v);
    Sub3(kn, hip, v);
    const float a = Length3(v);
    Sub3(kn, ft, v);
    const float b = Length3(v);
    Sub3(hip, target, v);
    const float d1 = std::min(Length3(v), a + b);
    float sAB = 2.0f * a * b;
    if (sAB == 0.0f) sAB = 1.0f;
    const float theta0 = AcosClamped((a * a + b * b - d0 * d0) / sAB);
    const float theta1 = AcosClamped((a * a + b * b - d1 * d1) / sAB);
    // 5. The bend axis; a straight leg keeps the last good one.
    float kf[4], kh[4], axis[3];
    Sub3(kn, ft, kf);
    Sub3(kn, hip, kh);
    axis[0] = kf[1] * kh[2] - kf[2] * kh[1];
    axis[1] = kf[2] * kh[0] - kf[0] * kh[2];
    axis[2] = kf[0] * kh[1] - kf[1] * kh[0];
    const float axisLen = Length3(axis);
    if (axisLen > 0.0f)
        for (float& x : axis) x /= axisLen;
    if (TIKSkeletonS* ik = s->ik) {
        if (axisLen > kLeastAngle) {
            std::memcpy(ik->legToGround[side & 1], axis, 12);
            ik->legToGround[side & 1][3] = 0.0f;
        } else {
            std::memcpy(axis, ik->legToGround[side & 1], 12);
        }
    }
    // 6. The knee.
    if (std::fabs(theta0 - theta1) > kLeastAngle) {
        const float r[3] = {axis[0] * (theta0 - theta1), axis[1] * (theta0 - theta1), axis[2] * (theta0 - theta1)};
        TurnLocal(s->bones[K].localRot, r, s->world[K].rot);
    }
    // 7. The hip; a leg of length 0 to the foot or the target takes no hip turn.
    if (d0 > 0.0f && d1 > 0.0f) {
        const float alpha0 = std::asin(std::clamp(b * std::sin(theta0) / d0, -1.0f, 1.0f));
        const float alpha1 = std::asin(std::clamp(b * std::sin(theta1) / d1, -1.0f, 1.0f));
        if (std::fabs(alpha0 - alpha1) > kLeastAngle) {
            const float r[3] = {axis[0] * (alpha0 - alpha1), axis[1] * (alpha0 - alpha1), axis[2] * (alpha0 - alpha1)};
            TurnLocal(s->bones[L].localRot, r, s->world[L].rot);
        }
    }
    // 8. The foot keeps its world rotation under the turned leg and knee.
    float legWorld[4], between[4], kneeWorld[4], kneeInv[4];
    Quat_Multiply(s->bones[L].localRot, s->world[s->bones[L].parent].rot, legWorld);
    Quat_Multiply(s->bones[K - 1].localRot, legWorld, between);
    Quat_Multiply(s->bones[K].localRot, between, kneeWorld);
    Quat_Invert(kneeWorld, kneeInv);
    Quat_Multiply(s->world[F].rot, kneeInv, s->bones[F].localRot);
    // 9. The foot tilted to the ground.
    float tilt[3] = {n[2], 0.0f, -n[0]};
    const float tl = std::sqrt(tilt[0] * tilt[0] + tilt[2] * tilt[2]);
    if (tl >= 0.01f) tilt[0] /= tl, tilt[2] /= tl;
    const float angle = AcosClamped(n[1]) * weight;
    const float r[3] = {tilt[0] * angle, 0.0f, tilt[2] * angle};
    float footWorld[4];
    Quat_Multiply(s->bones[F].localRot, kneeWorld, footWorld);
    TurnLocal(s->bones[F].localRot, r, footWorld);
}

void Character_IKCharacterToGround(TCharacter* c, uint8_t right, uint8_t left) {
    if (!c || !Character_IsHumanGender(c->gender) || !c->skeleton) return;
    TGD_TerrainInfo* tgd = Character_TerrainData();
    uint32_t dirty[kMaskWords] = {};
    auto mark = [&](std::initializer_list<int32_t> ids) {
        for (int32_t id : ids)
            if (const int32_t b = Character_Bone(c, id); b >= 0) Bit_Set(dirty, b);
    };
    if (right) {
        Character_IKLegToGround(c, tgd, 0, IG_RLeg, IG_RKnee, IG_RFoot, IG_RToe, 2, 0);
        mark({IG_RKnee, IG_RLeg, IG_RFoot});
    }
    if (left) {
        Character_IKLegToGround(c, tgd, 1, IG_LLeg, IG_LKnee, IG_LFoot, IG_LToe, 3, 1);
        mark({IG_LKnee, IG_LLeg, IG_LFoot});
    }
    if (right || left) SKEL_TransformBones(c->skeleton, dirty, nullptr, 0);
}
