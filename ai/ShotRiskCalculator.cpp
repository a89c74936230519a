/*
 * Rates the current golfer's next shot by sampling the ground around the aim point, the club
 * against the ball's lie, and the lie itself, and folds the three into one number. Each part is
 * clamped to 0-1 before Value weights them, and a high terrain risk takes weight away from the
 * other two. The parts read the live shot record at call time, so nothing is cached between calls.
 * The static tables must be filled before they are read, which is why the parts that use them call
 * InitWeights first; ClubRisk uses no table.
 */
#include "ai/ShotRiskCalculator.h"

#include <cmath>

#include "core/UVecFltGC.h"
#include "course/TerrainGameData.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "shot/MaterialTypes.h"

ShotRiskCalculator sShotRiskCalculator;
float ShotRiskCalculator::s_targetScalars[6][4];
float ShotRiskCalculator::s_terrainDensities[10];
float ShotRiskCalculator::s_lieRisks[7];
bool ShotRiskCalculator::HAS_INITTED = false;

namespace {

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// A golfer index outside 0-3 falls back to player 0, so callers always ask for a valid player's
// record.
CoreShotInfo_t* CurrentShot() {
    PlayerNumber_t p = GameMgr()->GetGameData()->GetCurrentGolfer();
    if (p < 0 || p >= 4) p = 0;
    return GetGamePlayerCoreShotInfo(p);
}

}  // namespace

void ShotRiskCalculator::InitWeights() {
    if (HAS_INITTED) return;
    HAS_INITTED = true;
    static constexpr float kScalars[6][2] = {{1.0f, 1.0f},     {0.566f, 0.211f}, {0.737f, 0.849f},
                                             {0.632f, 0.605f}, {0.599f, 0.592f}, {0.447f, 0.493f}};
    for (int i = 0; i < 6; ++i) {
        s_targetScalars[i][0] = kScalars[i][0];
        s_targetScalars[i][1] = kScalars[i][1];
        s_targetScalars[i][2] = 0.0f;
        s_targetScalars[i][3] = 0.0f;
    }
    static constexpr float kDensities[10] = {0.145f, 0.441f, 0.849f, 0.046f, 1.803f,
                                             0.222f, 0.999f, 0.654f, 0.088f, 1.0f};
    for (int i = 0; i < 10; ++i) s_terrainDensities[i] = kDensities[i];
    static constexpr float kLies[7] = {0.289f, 0.309f, 0.803f, 0.691f, 0.099f, 0.151f, 0.5f};
    for (int i = 0; i < 7; ++i) s_lieRisks[i] = kLies[i];
}

int32_t ShotRiskCalculator::TerrainGroup(uint32_t lieClass) {
    switch (lieClass) {
        case kMatClassTeebox:
        case kMatClassFairway:
            return 0;
        case kMatClassRough:
            return 1;
        case kMatClassSand:
        case kMatClassWaste:
        case kMatClassBeach:
            return 2;
        case kMatClassGreen:
        case kMatClassCup:
        case kMatClassCupBevel:
            return 3;
        case kMatClassWater:
        case kMatClassOcean:
            return 4;
        case kMatClassPath:
            return 5;
        case kMatClassObject:
            return 6;
        case kMatClassOtherPoor:
        case kMatClassHeavyRough:
        case kMatClassPineStraw:
            return 7;
        case kMatClassFringe:
            return 8;
        default:
            return 9;
    }
}

float ShotRiskCalculator::ShotRisk() {
    InitWeights();
    CoreShotInfo_t* shot = CurrentShot();
    const float* target = shot->target;
    ShotType_t type = shot->shotType;
    // An unknown shot type is rated as type 1, which keeps the table index within 0-5.
    if (type < 0 || type > 5) type = 1;
    float ball[4] = {shot->ball.position[0], shot->ball.position[1], shot->ball.position[2], 0.0f};
    float aim[4] = {target[0], target[1], target[2], 0.0f};
    const float d = UVecFltGC_DistanceBetween3(ball, aim) * s_targetScalars[type][0];
    // The sampled circle grows with the scaled distance but is at least 5 across its radius. Type
    // 1 at distance 100 gives d = 56.6 and R = 0.5 + 56.6 * 0.211 = 12.44, so 62 samples.
    float R = 0.5f + d * s_targetScalars[type][1];
    if (R < 5.0f) R = 5.0f;
    const int32_t n = int32_t(R / 0.2f);
    TGD_TerrainInfo* tgd = shot->ball.terrain.get();
    float sum = 0.0f;
    int32_t group = 9;
    // The samples spiral inwards: each is 0.2 closer to the aim point and one radian further
    // round. Since n is R / 0.2 rounded down, the last one lies about 0.2 to 0.4 from the centre.
    for (int32_t i = 0; i < n; ++i) {
        const float r = R - 0.2f * float(i);
        const float angle = float(i);
        const float p[4] = {target[0] + r * std::sin(angle), target[1] + 100.0f,
                            target[2] + r * std::cos(angle), 0.0f};
        // Where no material is found the sample reuses the group of the one before; until a first
        // hit that is group 9, with density 1.
        if (const TGD_MaterialInfo* m = tgd ? Ter_GetSupportingWorldMaterial(tgd, p) : nullptr)
            group = TerrainGroup(m->uiLieID.get());
        sum += s_terrainDensities[group] / float(n);
    }
    // The mean can pass 1 because group 4 has a density of 1.803.
    return Clamp01(sum);
}

float ShotRiskCalculator::ClubRisk() {
    const CoreShotInfo_t* shot = CurrentShot();
    const Club_t c = shot->club;
    const int32_t lie = shot->ball.lie;
    // The base falls from 0.5 for club 0 to about 0.02 for club 25, and the factors below
    // multiply. Club 7 on lie 4 gives 0.365 * 2 = 0.73; club 3 there gives 0.442 * 2 * 5, clamped
    // to 1.
    float r = 0.5f * (1.0f - float(c) / 26.0f);
    if (c < 9 && lie >= 6 && lie <= 8) r *= 4.0f;
    if (c < 9 && lie >= 3 && lie <= 5) r *= 2.0f;
    if (c <= 5 && lie != 0) r *= 5.0f;
    if (c != 25 && lie == kLieGreen) r *= 5.0f;
    return Clamp01(r);
}

float ShotRiskCalculator::LieRisk() {
    InitWeights();
    const CoreShotInfo_t* shot = CurrentShot();
    TGD_TerrainInfo* tgd = shot->ball.terrain.get();
    const TGD_MaterialInfo* m = tgd ? Ter_GetSupportingWorldMaterial(tgd, shot->ball.position) : nullptr;
    // No material under the ball, or one without flag bit 0, counts as full risk whatever the lie
    // says.
    if (!m || !(m->uiFlags.get() & 1)) return 1.0f;
    const int32_t lie = shot->ball.lie;
    int32_t g = 6;
    if (lie == 0)
        g = 0;
    else if (lie == 1 || lie == 2)
        g = 1;
    else if (lie >= 3 && lie <= 5)
        g = 2;
    else if (lie >= 6 && lie <= 8)
        g = 3;
    else if (lie == kLieGreen)
        g = 4;
    else if (lie == kLieFringe)
        g = 5;
    return Clamp01(s_lieRisks[g]);
}

float ShotRiskCalculator::Value() {
    const float s = ShotRisk(), c = ClubRisk(), l = LieRisk();
    float ws = 0.33f, wc = 0.33f;
    // Above 0.5 the terrain weight climbs from 0.33 to 1 and the rest is split evenly. For s =
    // 0.75, ws = 0.665 and wc = 0.1675; at s = 1 club and lie no longer count.
    if (s > 0.5f) {
        ws = 0.33f + (1.0f - 0.33f) * (s - 0.5f) / 0.5f;
        wc = (1.0f - ws) * 0.5f;
    }
    const float v = s * ws + (c + l) * wc;
    return v > 1.0f ? 1.0f : v;
}

ShotRiskCalculator* RISK_GetInstancePtr() {
    return &sShotRiskCalculator;
}
void RISK_InitModule() {
    ShotRiskCalculator::InitWeights();
}
