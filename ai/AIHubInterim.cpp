// INTERIM: the stand-ins of ai/AIHubInterim.h.
#include "ai/AIHubInterim.h"

#include <cmath>
#include <initializer_list>

#include "course/TerrainGameData.h"
#include "game/GameManager.h"

AIHubInterimState gAIHubInterim;

void AIHubInterim_Reset() {
    gAIHubInterim = AIHubInterimState{};
}

const float gBISTargetBackClubDistances[kNumClubs] = {-2, -2, -2, -2, -2, -2, 0, 0, 0, 2, 2, 2, 3,
                                                      3,  3,  4,  4,  4,  5,  5, 5, 5, 5, 5, 5, 0};
const float gBISTargetFwdClubDistances[kNumClubs] = {-10, -10, -10, -10, -10, -10, -8, -8, -8, -7, -7, -7, -7,
                                                     -7,  -6,  -6,  -6,  -6,  -5,  -5, -5, -5, -5, -5, -5, 0};

namespace {

constexpr float kMinClubDistances[kNumClubs] = {250, 249, 248, 247, 246, 245, 225, 210, 200,
                                                192, 187, 179, 171, 164, 158, 148, 138, 128,
                                                118, 98,  93,  88,  84,  79,  75,  10};
constexpr float kDriverRamp[12] = {-0.1f,      -0.03773585f, 0.0245283f, 0.1075472f, 0.190566f, 0.2943396f,
                                   0.3981132f, 0.5226415f,   0.6471698f, 0.7924528f, 1.0f,      0.78f};

float Overdrive(Club_t c) {
    if (c <= 5) return 2.5f;
    if (c == 6) return 2.0f;
    if (c <= 12) return 1.5f;
    if (c <= 24) return 1.0f;
    return 0.0f;
}

bool TableAllows(ShotType_t type, Club_t c) {
    switch (type) {
        case 0:
            return c >= 18 && c <= 25;
        case 1:
        case 4:
            return c >= 0 && c <= 24;
        case 2:
            return c == 18 || c == 21 || c == 23;
        case 3:
        case 5:
            return c >= 18 && c <= 24;
        default:
            return false;
    }
}

float TrajectoryCorrection(Club_t c, float t) {
    if (c < 0 || c >= kNumClubs) return 0.0f;
    return t >= 0.0f ? std::fabs(t) * gBISTargetBackClubDistances[c]
                     : std::fabs(t) * gBISTargetFwdClubDistances[c];
}

float TableEntry9(ShotType_t type, Club_t club, float t) {
    const float* row = nullptr;
    if (!Physics_GetShotTableAndSurfaceID(type, club, 0, &row, nullptr) || !row) return 1.0f;
    return row[9] + TrajectoryCorrection(club, t);
}

}  // namespace

bool EXPERT_ClubAvailable(CoreShotInfo_t* shot, Club_t club, ShotType_t type, AIBrain* brain) {
    if (club < 0 || club >= kNumClubs || type < 0 || type > 5) return false;
    if (GameMgr()->DEPRECATED_GetGameModeID() == 36) return club == kClubPutter;
    if (!TableAllows(type, club)) return false;
    if (!shot) return true;
    if (club <= 5 && shot->ball.lie != 0 && GameMgr()->DEPRECATED_GetGameModeID() != 38) return false;
    if (club < 9 && shot->ball.lie >= 6 && shot->ball.lie <= 8 &&
        (shot->controller == kCtrlComputer || brain))
        return false;
    return shot->clubBag == 0 || (shot->clubBag & (1u << club)) != 0;
}

void EXPERT_ClubDown(CoreShotInfo_t* shot, ShotType_t type, Club_t* club, int32_t steps, AIBrain* brain) {
    if (steps == 0 || (*club == kClubPutter && shot && (shot->clubBag & (1u << 25)))) return;
    if (*club > 24 - steps) return;
    Club_t c = *club + steps;
    while (c < 24 && !EXPERT_ClubAvailable(shot, c, type, brain)) ++c;
    if (EXPERT_ClubAvailable(shot, c, type, brain)) *club = c;
}

void EXPERT_ClubUp(CoreShotInfo_t* shot, ShotType_t type, Club_t* club, int32_t steps, AIBrain* brain) {
    if (steps == 0 || (*club == kClubPutter && shot && (shot->clubBag & (1u << 25)))) return;
    if (*club < steps) return;
    Club_t c = *club - steps;
    while (c > 0 && !EXPERT_ClubAvailable(shot, c, type, brain)) --c;
    if (EXPERT_ClubAvailable(shot, c, type, brain)) *club = c;
}

Club_t EXPERT_ChooseClub(CoreShotInfo_t* shot, ShotType_t type, float d, bool fitBelow, AIBrain* brain) {
    if (type == 0) {
        if (EXPERT_ClubAvailable(shot, kClubPutter, 0, brain)) return kClubPutter;
        for (Club_t c = 0; c < kNumClubs; ++c)
            if (EXPERT_ClubAvailable(shot, c, 0, brain)) return c;
        return kClubPutter;
    }
    Club_t best = kClubPutter;
    for (Club_t c = 0; c < kNumClubs; ++c)
        if (EXPERT_ClubAvailable(shot, c, type, brain)) {
            best = c;
            break;
        }
    if (best == kClubPutter && shot)
        for (Club_t c = 0; c < kNumClubs; ++c)
            if (shot->clubBag & (1u << c)) {
                best = c;
                break;
            }
    float bestScore = fitBelow ? -1.0f : 10000.0f;
    for (Club_t c = 0; c < kClubPutter; ++c) {
        if (!EXPERT_ClubAvailable(shot, c, type, brain)) continue;
        const float D = EXPERT_PlrClubDistance(shot, type, c, 0.0f, true);
        if (fitBelow) {
            if (D == 0.0f || d / D > 1.0f) continue;
            const float r = d / D;
            if (r == 1.0f) return c;
            if (r > bestScore) bestScore = r, best = c;
        } else {
            const float r = d != 0.0f ? D / d : 10000.0f;
            if (r == 1.0f) return c;
            const float score = std::fabs(r - 1.0f);
            if (score < bestScore) bestScore = score, best = c;
        }
    }
    return best;
}

float EXPERT_PlrClubDistance(CoreShotInfo_t* shot, ShotType_t type, Club_t club, float t, bool inYards) {
    if (club < 0 || club >= kNumClubs) return 0.0f;
    float D;
    if (type == 0) {
        const int32_t putter =
            shot && shot->putterClass >= 0 && shot->putterClass < kNumPutters ? shot->putterClass : 8;
        D = gPutterDistance[putter] / 3.0f;
        return inYards ? D : D * 3.0f;
    }
    D = TableEntry9(type, club, t);
    if (shot && shot->setupByte == 0 && (type == 1 || type == 4) && club < kClubPutter) {
        const float F = TableEntry9(1, club, t);
        const float lo = kMinClubDistances[club] * D / F;
        const float hi = D + 10.0f * Overdrive(club);
        const float mid = lo + kDriverRamp[11] * (hi - lo);
        const int32_t p = PLR_GetStat(shot, 0, 2);
        if (p <= 100) {
            const int32_t k = p < 0 ? 0 : p / 10;
            const float r =
                kDriverRamp[k] + (kDriverRamp[k + 1] - kDriverRamp[k]) * float(p - 10 * k) / 10.0f;
            D = lo + (mid - lo) * r;
        } else {
            D = mid + float(p - 100) * (hi - mid) / 10.0f;
        }
        if (type == 4) {
            static constexpr float kPunch[kNumClubs] = {268, 270, 272, 272, 271, 270, 256, 241, 227,
                                                        206, 190, 172, 156, 139, 123, 108, 95,  85,
                                                        82,  80,  75,  70,  65,  60,  55,  -1};
            D = D * kPunch[club] / TableEntry9(4, club, t);
        }
    }
    return inYards ? D : D * 3.0f;
}

float EXPERT_PlrClubMaxDistance(CoreShotInfo_t* shot, ShotType_t type, Club_t club, float t, bool inYards) {
    if (!shot) return 0.0f;
    TGD_MaterialInfo* material = nullptr;
    Ter_GetSupportingGroundData(shot->ball.terrain.get(), shot->ball.position, &material, nullptr);
    if (!material) return 0.0f;
    float s = 1.0f, other = 1.0f;
    Physics_CalcAdjImpactScale(&shot->ball, material, club, type, t, s, other);
    if (type == 0) return EXPERT_PlrClubDistance(shot, 0, club, t, inYards);
    const float e = type == 2 ? s : EXPERT_StrengthMultiplier(shot, type, club, t) * s;
    const float* row = nullptr;
    float D;
    if (!Physics_GetShotTableAndSurfaceID(type, club, 0, &row, nullptr) || !row) {
        D = 1.0f;
    } else {
        const float x = 10.0f * e;
        int32_t i = static_cast<int32_t>(x);
        i = i < 1 ? 1 : i > 14 ? 14 : i;
        D = row[i - 1] + (row[i] - row[i - 1]) * (x - std::trunc(x)) + TrajectoryCorrection(club, t);
    }
    return inYards ? D : D * 3.0f;
}

float EXPERT_StrengthMultiplier(CoreShotInfo_t* shot, ShotType_t type, Club_t club, float t) {
    if (type != 1 && type != 4) return 1.0f;
    return Physics_EstimateShotPower(nullptr, EXPERT_PlrClubDistance(shot, type, club, t, true), type, club);
}

float EXPERT_ChooseStrength(CoreShotInfo_t* shot, ShotType_t type, Club_t club, Putter_t putter, float t,
                            float d) {
    if (type == 0) {
        const int32_t k = putter >= 0 && putter < kNumPutters ? putter : 8;
        const float reach = gPutterDistance[k] / 3.0f * gCurWetScale;
        return d <= reach ? d / reach : 1.1f;
    }
    const float m = EXPERT_StrengthMultiplier(shot, type, club, t);
    const float p = Physics_EstimateShotPower(shot ? &shot->ball : nullptr, d > 0.1f ? d : 0.1f, type, club);
    return m != 0.0f ? p / m : p;
}

Putter_t EXPERT_ChoosePutter(PlayerNumber_t player, float yards, uint8_t) {
    if (!PLR_IsUsingAnalogController(player)) return 8;
    const float x = 3.0f * yards;
    Putter_t k = 0;
    for (int32_t i = 0; i < 8; ++i)
        if (gPutterDistance[i] <= x) ++k;
    return k;
}

ShotType_t EXPERT_ChooseShotType(CoreShotInfo_t* shot, float d) {
    if (GameMgr()->DEPRECATED_GetGameModeID() == 36) return 0;
    const float power = Physics_GetLiePowerPercentage(&shot->ball);
    const float x = power > 0.0f ? d / power : d;
    if (shot->ball.lie == kLieGreen && EXPERT_ClubAvailable(shot, kClubPutter, 0, nullptr)) return 0;
    const float* cup = Ter_GetCupLocation(
        GameMgr()->GetGameData()->GetFlagPositionIndex(GameMgr()->GetGameData()->GetCurrentHoleIndex()));
    const float dx = cup[0] - shot->ball.position[0], dz = cup[2] - shot->ball.position[2];
    if (!Ter_gTerrainGameDataMgr.GetTGD() || std::sqrt(dx * dx + dz * dz) < 25.0f) return 2;
    for (Club_t c : {23, 21, 19, 18})
        if ((shot->clubBag & (1u << c)) && x < TableEntry9(3, c, 0.0f)) return 3;
    return 1;
}

bool EXPERT_Perfect(PlayerNumber_t, ShotType_t, int32_t) {
    return false;
}

PlayerNumber_t GameModeOneBall_NextHonors() {
    return gAIHubInterim.oneBallHonours;
}
PlayerNumber_t GameModeOneBall_GetTeamMember(PlayerNumber_t p) {
    return p >= 0 && p < 4 ? gAIHubInterim.oneBallTeamMate[p] : p;
}
void GameModeOneBall_SetUseOneBallAI(uint8_t on) {
    gAIHubInterim.oneBallAI = on;
}
bool GameModeOneBall_UseOneBallAI() {
    return gAIHubInterim.oneBallAI && GameMgr()->DEPRECATED_GetGameModeID() == 17;
}
bool GameModeDriver_CheckCharNodeFlag(uint32_t) {
    return false;
}
void Character_SelectGameClub(PlayerNumber_t, Club_t, int32_t, ShotType_t) {}

float AI_InterimGuessBestPlayableHeight(const float* pos, TGD_MaterialInfo** material) {
    *material = nullptr;
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!tgd) return Ter_kNoGround;
    return Ter_GetHighestPlayableGroundData(tgd, pos, material, nullptr);
}

int32_t AI_InterimTerrainSecondHoleIndex() {
    return GameMgr()->GetGameData()->GetCurrentHoleIndex();
}
