// Lies and course conditions: the lie a ball gets where it comes to rest (with its random quality), the
// lie the aiming aids anticipate, the lie power percentage, the course-condition setters and the module
// start-up of the physics.
#include <cstring>

#include "core/GLOBALS.h"
#include "createplayer/FECrAPLoader.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "platform/base/FourCC.h"
#include "ai/Expert.h"
#include "shot/PhysicsInternal.h"

using namespace phys;

// GreenSpeedType in the launch code compares the current speed with these values exactly, so they
// also select the column of the putt table.
const float gGreenSpeeds[4] = {1.0f, 1.1f, 1.2f, 1.3f};
const float gGreenHardness[4] = {1.0f, 1.1f, 1.2f, 1.3f};
const float gGreenBounceOffsets[4] = {0.0f, 10.0f, 25.0f, 50.0f};
const float gFairwaySpeeds[4] = {0.8f, 1.0f, 1.2f, 1.3f};
const float gFairwayBounceOffsets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// The scale falls as the type index rises, and the percentage setter runs the same way: 0 gives
// 1.3 and 1 gives 0.7.
const float gRoughLengths[3] = {1.3f, 1.0f, 0.7f};
const float gSandSpeeds[3] = {0.7f, 1.0f, 1.3f};
const float gTreeDensities[3] = {-0.1f, 0.15f, 0.4f};
const float gWetScales[5] = {0.6f, 0.8f, 1.0f, 1.2f, 1.4f};

// gCurGreenHardness and gCurTreeDensity are static objects of the game core (built before main).
float gCurGreenSpeed = 1.0f;
float gCurGreenBounceOffset = 0.0f;
float gCurFairwaySpeed = 0.8f;
float gCurFairwayBounceOffset = 0.0f;
float gCurRoughLength = 1.0f;
float gCurSandSpeed = 1.0f;
float gCurWetScale = 1.0f;

namespace {
// Does not clamp p, so a percentage outside 0..1 runs past the ends.
float Lerp(float lo, float hi, float p) { return lo + p * (hi - lo); }
}  // namespace

// ---- course conditions -------------------------------------------------------------------------------------

void Physics_SetGreenSpeedPercent(float p) { gCurGreenSpeed = Lerp(0.8f, 1.375f, p); }
void Physics_SetGreenSpeed(float speed) { gCurGreenSpeed = speed; }
// An out-of-range type falls back to entry 0. The rough and sand setters fall back to entry 1, the
// middle one.
void Physics_SetGreenSpeedByType(int32_t type) { gCurGreenSpeed = gGreenSpeeds[type >= 0 && type <= 3 ? type : 0]; }
// Hardness and bounce offset are set together so that they describe the same green: p = 0.5 gives
// 1.0875 and 32.5.
void Physics_SetGreenHardnessPercent(float p) {
    gCurGreenHardness = Lerp(0.8f, 1.375f, p);
    gCurGreenBounceOffset = Lerp(0.0f, 65.0f, p);
}
void Physics_SetGreenHardness(float hardness, float bounceOffset) {
    gCurGreenHardness = hardness;
    gCurGreenBounceOffset = bounceOffset;
}
void Physics_SetGreenHardnessByType(int32_t type) {
    const int32_t i = type >= 0 && type <= 3 ? type : 0;
    gCurGreenHardness = gGreenHardness[i];
    gCurGreenBounceOffset = gGreenBounceOffsets[i];
}
void Physics_SetFairwaySpeedPercent(float p) {
    gCurFairwaySpeed = Lerp(0.35f, 1.75f, p);
    gCurFairwayBounceOffset = Lerp(0.0f, 0.0f, p);
}
void Physics_SetFairwaySpeed(float speed, float bounceOffset) {
    gCurFairwaySpeed = speed;
    gCurFairwayBounceOffset = bounceOffset;
}
void Physics_SetFairwaySpeedByType(int32_t type) {
    const int32_t i = type >= 0 && type <= 3 ? type : 0;
    gCurFairwaySpeed = gFairwaySpeeds[i];
    gCurFairwayBounceOffset = gFairwayBounceOffsets[i];
}
void Physics_SetRoughLengthPercent(float p) { gCurRoughLength = Lerp(1.3f, 0.7f, p); }
void Physics_SetRoughLength(float length) { gCurRoughLength = length; }
void Physics_SetRoughLengthByType(int32_t type) { gCurRoughLength = gRoughLengths[type >= 0 && type <= 2 ? type : 1]; }
void Physics_GetRoughLengthPercent(float* out) {
    if (!out) return;
    if (gCurRoughLength <= gRoughLengths[2])
        *out = 1.0f;
    else if (gCurRoughLength >= gRoughLengths[0])
        *out = 0.0f;
    else
        *out = (gCurRoughLength - gRoughLengths[0]) / (gRoughLengths[2] - gRoughLengths[0]);
}
void Physics_SetSandSpeedPercent(float p) { gCurSandSpeed = Lerp(0.7f, 1.3f, p); }
void Physics_SetSandSpeedByType(int32_t type) { gCurSandSpeed = gSandSpeeds[type >= 0 && type <= 2 ? type : 1]; }
void Physics_SetTreeDensityPercent(float p) { gCurTreeDensity = Lerp(gTreeDensities[0], gTreeDensities[2], p); }
void Physics_SetTreeDensity(float density) { gCurTreeDensity = density; }

// ---- module ------------------------------------------------------------------------------------------------

namespace {
// Scales in place, so a second call on the same row would compound the factor.
void ScaleTable(PhysicsDistanceTable& table, int32_t club, float scale) {
    for (float& v : table[club]) v *= scale;
}
}  // namespace

void Physics_ResetMishitVars();

// The four conditions are reset on each call, but the tables are scaled only the first time, since
// scaling them again would change the distances once more.
void Physics_InitOnce() {
    gCurGreenSpeed = gGreenSpeeds[0];
    gCurFairwaySpeed = gFairwaySpeeds[0];
    gCurRoughLength = gRoughLengths[1];
    gCurSandSpeed = gSandSpeeds[1];
    // The chip and pitch tables are scaled once per run.
    static bool scaled = false;
    if (scaled) return;
    scaled = true;
    for (int32_t c = 0; c < kNumLaunchClubs; ++c) {
        // Clubs 21 and 23 have their own chip scale. The power and bounce tables take the same
        // factor so that they stay matched.
        const float chip = c == 21 ? kChipTableScaleSWedge : c == 23 ? kChipTableScaleLWedge : kChipTableScale;
        ScaleTable(gChipPowerTable, c, chip);
        ScaleTable(gChipBounceTable, c, chip);
        ScaleTable(gPitchPowerTable, c, kPitchTableScale);
        ScaleTable(gPitchBounceTable, c, kPitchTableScale);
    }
}

// Loads the mishit tuning, which is all zero before this, so it has to run before a mishit or a
// pitch is launched.
void Physics_InitModule() {
    gCurWetScale = gWetScales[2];
    gGotEnclosingGroundInfoThisFrame = 0;
    Physics_ResetMishitVars();
}

void Physics_CloseModule() {}

// ---- lies --------------------------------------------------------------------------------------------------

namespace {

// Takes seven bits of a draw, 0..127. Chained tests shift the draw by 8 first, so each looks at
// fresh bits without another draw.
uint32_t Low(uint32_t r) { return r & 127u; }

struct LieChoice {
    Lie_t lie;
    int32_t material;  // -1 keeps the current material
};

// The lowest bit decides evenly between good and poor, and luck turns some poor results good. With
// a stat of 100 and a threshold of 0, the odd values 1..49 become good, so poor falls from 64 to
// 39 of 128.
LieChoice RoughTest(uint32_t r, int32_t stat, int32_t threshold) {
    if (int32_t(Low(r)) < stat / 2 && threshold < int32_t(Low(r))) r = 0;
    return (r & 1u) == 0 ? LieChoice{kLieRoughGood, kMatRoughGood} : LieChoice{kLieRoughPoor, kMatRoughPoor};
}

// With a stat of 100 and a threshold of 0, the values 1..24 give a clean lie and the other 104 a
// poor one.
LieChoice SandTestC(uint32_t r, int32_t stat, int32_t threshold) {
    if (int32_t(Low(r)) < stat / 4 && threshold < int32_t(Low(r))) return {kLieSandClean, kMatSandClean};
    return {kLieSandPoor, kMatSandPoor};
}

// With a stat of 100 and a threshold of 0, the values 1..40 go on to SandTestC and the other 88
// give the worst lie.
LieChoice SandTestB(uint32_t r, int32_t stat, int32_t threshold) {
    if (int32_t(Low(r)) < stat / 4 + 16 && threshold < int32_t(Low(r))) return SandTestC(r >> 8, stat, threshold);
    return {kLieSandWorst, kMatSandWorst};
}

// With a stat of 100 the limit is 16 - 6 = 10, so at a threshold of 0 the values 10..127 are
// clean. A draw of 0, as used for balls without randomness, falls through to the worst lie.
LieChoice SandTestA(uint32_t r, int32_t stat, int32_t threshold) {
    if (int32_t(Low(r)) >= 16 - stat / 16 && int32_t(Low(r)) >= threshold) return {kLieSandClean, kMatSandClean};
    return SandTestB(r >> 8, stat, threshold);
}

bool IsExpert(const PhysicsBall_t* ball) { return OwnerIndex(ball) >= 0 && GLOBALS_IsExpertMode(ball->owner); }

}  // namespace

// Chooses the lie from the class of the surface, possibly replaces the material, then sets the
// random quality through Physics_ComputeBallLieModifier.
void Physics_SetLie(PhysicsBall_t* ball, TGD_MaterialInfo* material) {
    if (!ball) return;
    ball->currentMaterial = Material_IndexOf(material);
    const bool preview = IsPreview(ball);
    const int32_t stat = preview ? 0 : LuckStat(ball, true);
    const int32_t threshold = IsExpert(ball) ? gExpertMgr.m_expertLieLuckFloor : 0;
    // Drawn before the surface class is looked at, so the number of draws does not depend on where
    // the ball lies.
    const uint32_t r = NoBallRandom(ball) ? 0u : Draw();

    const uint32_t cls = material ? ClassOf(material) : 0u;
    LieChoice c{kLieOther, -1};
    switch (cls) {
        case kMatClassTeebox:
        case kMatClassFairway: c.lie = kLieFairway; break;
        case kMatClassGreen:
        case kMatClassCupBevel: c.lie = kLieGreen; break;
        case kMatClassFringe: c.lie = kLieFringe; break;
        case kMatClassPath: c.lie = kLiePath; break;
        case kMatClassWater:
        case kMatClassOcean: c.lie = kLieWater; break;
        case kMatClassPineStraw: c.lie = kLieRoughPoor; break;
        case kMatClassCup:
            ball->flags |= kBallHeld;
            // Setting the lie again for a ball already in the cup does not repeat the event.
            if (ball->lie != kLieInCup) {
                if (!preview) Event(ball, 34, 1);  // InHole
            }
            c.lie = kLieInCup;
            break;
        case kMatClassRough:
            c = ball->currentMaterial == kMatRoughAlwaysPoor ? LieChoice{kLieRoughPoor, -1} : RoughTest(r, stat, threshold);
            break;
        case kMatClassHeavyRough:
            // With a stat of 100 and a threshold of 0, 40 of 128 values escape to the lighter
            // rough lies, which are then decided by the next bits.
            if (int32_t(Low(r)) < stat / 4 + 16 && threshold < int32_t(Low(r)))
                c = RoughTest(r >> 8, stat, threshold);
            else
                c = {kLieHeavyRough, kMatHeavyRough};
            break;
        case kMatClassSand:
        case kMatClassWaste:
        case kMatClassBeach: {
            const uint32_t course = CourseTable::getCourseID(GameMgr()->GetGameData()->GetCurrentCourse());
            // On this course sand always gives a clean lie, whatever the draw or the landing.
            if (course == FourCC("CARI")) {
                c = {kLieSandClean, kMatSandClean};
            } else if ((ball->flags & kBallSandLanding) &&
                       std::fabs(ball->position[0] - ball->sandLandingPoint[0]) <= 1.0f / 6.0f &&
                       std::fabs(ball->position[1] - ball->sandLandingPoint[1]) <= 1.0f / 6.0f &&
                       std::fabs(ball->position[2] - ball->sandLandingPoint[2]) <= 1.0f / 6.0f &&
                       ball->sandLandingSpeed >= 5.0f) {
                c = ball->sandLandingSpeed < 6.0f ? SandTestC(r, stat, threshold) : SandTestB(r, stat, threshold);
            } else {
                c = SandTestA(r, stat, threshold);
            }
            // Waste areas keep the lie chosen above but use their own material.
            if (cls == kMatClassWaste) c.material = kMatWaste;
            break;
        }
        default: c.lie = kLieOther; break;
    }
    ball->lie = c.lie;
    if (c.material >= 0) ball->currentMaterial = c.material;
    ball->lieDetail = 0;
    Physics_ComputeBallLieModifier(ball);
}

// Predicts from the surface alone, without a draw, luck or landing. It assumes the poor lie in
// rough and the clean one in sand, so the real lie may differ.
Lie_t Physics_GetAnticipatedLieFromSurface(const TGD_MaterialInfo* material) {
    switch (ClassOf(material)) {
        case kMatClassTeebox:
        case kMatClassFairway: return kLieFairway;
        case kMatClassGreen:
        case kMatClassCupBevel: return kLieGreen;
        case kMatClassFringe: return kLieFringe;
        case kMatClassRough:
        case kMatClassPineStraw: return kLieRoughPoor;
        case kMatClassHeavyRough: return kLieHeavyRough;
        case kMatClassSand:
        case kMatClassWaste:
        case kMatClassBeach: return kLieSandClean;
        case kMatClassWater:
        case kMatClassOcean: return kLieWater;
        case kMatClassPath: return kLiePath;
        case kMatClassCup: return kLieInCup;
        default: return kLieOther;
    }
}

// Sets a signed quality that Physics_CalcAdjImpactScale multiplies by the surface's spread. Balls
// without randomness get 0 and keep their old lieRandom; the others use three draws in a fixed
// order.
void Physics_ComputeBallLieModifier(PhysicsBall_t* ball) {
    if (!ball) return;
    ball->lieModifier = 0.0f;
    if (NoBallRandom(ball)) return;
    const uint32_t sign = Draw();
    const int32_t stat = LuckStat(ball, true);
    const float u = DrawUniform();
    // Luck shrinks the deviation in both directions. With a stat of 100, u = 0.8 leaves 0.3, and a
    // u of 0.5 or less leaves 0.
    float m = u - 0.005f * float(stat);
    if (m < 0.0f) m = 0.0f;
    ball->lieModifier = (sign & 1u) ? -m : m;
    ball->lieRandom = DrawUniform();
}

// Returns the power share of the current lie, or 1 without a ball or material. A ball without a
// valid owner is treated as using club 0.
float Physics_GetLiePowerPercentage(PhysicsBall_t* ball) {
    if (!ball || ball->currentMaterial < 0) return 1.0f;
    const int32_t p = OwnerIndex(ball);
    const Club_t club = p >= 0 ? GetGamePlayerCoreShotInfo(p)->club : 0;
    float base = 1.0f, spread = 0.0f;
    bool expert = false;
    if (IsExpert(ball)) {
        const int32_t lr = EXPERT_GetExpertLieRangeLieID(ball->lie);
        const int32_t cr = EXPERT_GetExpertLieRangeClubID(club);
        // When the lie or club has no expert range, the values come from the surface record below,
        // as they do for other players.
        if (lr >= 0 && lr < 8 && cr >= 0 && cr < 12) {
            base = expertmode_lieread_ranges[lr][cr][0];
            spread = expertmode_lieread_ranges[lr][cr][1];
            expert = true;
        }
    }
    if (!expert) {
        if (const TGD_MaterialInfo* m = MaterialTypes::getMaterial(ball->currentMaterial)) {
            base = m->fLiePowerBase.get();
            spread = m->fLiePowerSpread.get();
        }
    }
    float result = base + ball->lieModifier * spread;
    // Each equipment mod closes a quarter of the gap to full power: 0.8 with two mods becomes 0.8
    // + 0.2 * 0.5 = 0.9. The lie test relies on the rough and sand lies being contiguous in the
    // enumeration.
    if (p >= 0 && GetGamePlayer(p)->golfer.golferIndex == 26 && ball->lie >= kLieRoughGood &&
        ball->lie <= kLieSandWorst && club >= 9 && club <= 24)
        result += (1.0f - result) * 0.25f * float(FE_CrAP_GetNumSpecialEquipmentMods(p));
    return result;
}
