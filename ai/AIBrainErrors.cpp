// The computer golfer's controlled fallibility: the random direction and distance error of a decided
// shot, golfer-typical mishits, and the per-shot attribute tweaks by how the hole is going.
#include <cmath>

#include "ai/AIBrain.h"
#include "ai/AIBrainInternal.h"
#include "ai/AICore.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"

using namespace ai_detail;

void AIBrain::ScrewItUp() {
    if (m_player >= 0 && m_player < 4)
        if (GamePlayer* player = GetGamePlayer(m_player)) player->screwItUpErrors[0] = player->screwItUpErrors[1] = 0.0f;
    CoreShotInfo_t* rec = m_shotInfo;
    AICore* core = AICore::ms_Singleton;
    if (!rec || !core) return;
    const float dist = rec->distanceToTarget;
    if (dist < 1.0f) return;                                // less than a yard away
    if (rec->perfect || rec->perfectViaConfidence) return;  // perfect shots are not spoiled
    const STAT_e a = AccuracyType(rec->club);
    int32_t v = PLR_GetStat(rec, a, 2);
    // A negative attribute would read as a huge unsigned value and get the smallest error.
    if (v < 0) v = 0;
    float maxAngle = 0.0f, maxFraction = 0.0f;
    uint32_t samples = 1;
    core->GetScrewItUpValues(a, static_cast<uint32_t>(v), maxAngle, maxFraction, samples);
    if (a == 6) {
        if (dist < 1.5f) return;
        if (dist < 5.0f) maxAngle *= 0.5f;
    }
    bool wide = false;
    if (a == 9) {
        float cup[4];
        CurrentCup(cup);
        const float d = HDist(rec->ball.position, cup);
        if (d > 50.0f && d < 225.0f) {
            const uint32_t r = Misc_RandFunc(RANDOM_GAME);
            wide = v > 89 ? r % 10 == 0 : v > 79 ? r % 100 < 13 : v > 69 ? r % 100 < 15 : r % 5 == 0;
        }
    }
    float angle = 0.0f;
    for (uint32_t i = 0; i < samples; ++i) angle += maxAngle / float(samples) * (1.0f - 2.0f * RandUnit());
    rec->aimAngle = WrapOnce(rec->aimAngle + angle * kDegToRad);
    if (wide) {
        // A wide miss subtends 20 yards at the target; it draws its number so the stream keeps its place
        // and leaves the aim as it is.
        (void)std::atan(20.0f / dist);
        (void)Misc_RandFunc(RANDOM_GAME);
    }
    float e = 0.0f;
    for (uint32_t i = 0; i < samples; ++i) e += maxFraction / float(samples) * (1.0f - 2.0f * RandUnit());
    if (rec->shotType == kShotPutt) {
        rec->strength *= 1.0f + e;
        return;
    }
    const float s = rec->strength;
    const float* row = nullptr;
    float d = 1.0f;
    if (Physics_GetShotTableAndSurfaceID(rec->shotType, rec->club, 0, &row, nullptr) && row) {
        int32_t i = static_cast<int32_t>(10.0f * s);
        i = i < 1 ? 1 : i > 14 ? 14 : i;
        d = row[i - 1] + (row[i] - row[i - 1]) * 10.0f * (s - std::trunc(10.0f * s) / 10.0f) +
            TrajectoryCorrection(rec->club, rec->ballInStance);
    }
    rec->strength = Physics_EstimateShotPower(nullptr, d * (1.0f + e), rec->shotType, rec->club);
}

AIMishitType AIBrain::ChooseMishit(ShotType_t type, Club_t club) {
    if (!m_shotInfo) return 0;
    const GolferData_t& g = Golfer(m_player);
    if ((m_shotInfo->perfect && g.mishitChance != 100) || m_shotInfo->perfectViaConfidence) return 0;
    AIMishitType candidate = 0;
    const bool fullOrPunch = type == kShotFull || type == kShotPunch;
    switch (g.mishitKind) {
        case 1:
            candidate = type == kShotChip || type == kShotPitch || type == kShotFlop ? 1 : 0;
            break;
        case 2:
            candidate = type == kShotFull && club <= 8 ? 2 : 0;
            break;
        case 3:
            candidate = fullOrPunch && club >= 9 ? 3 : 0;
            break;
        case 5:
            candidate = type == kShotFull && club <= 5 ? 5 : 0;
            break;
        case 6:
            candidate = fullOrPunch ? 6 : 0;
            break;
        case 7:
            candidate = fullOrPunch ? 7 : 0;
            break;
        default:
            break;
    }
    if (!candidate) return 0;
    const int32_t c = IsComputer() ? g.mishitChance : static_cast<int32_t>(0.25f * float(g.mishitChance));
    if (c == 100) return candidate;
    if (float(c) <= 100.0f * RandUnit()) return 0;
    return candidate;
}

PhysicsMishitType AIBrain::GetPhysicsMishitType(AIMishitType kind) {
    switch (kind) {
        case 1:
            return (Misc_RandFunc(RANDOM_GAME) & 1) ? 1 : 2;
        case 2:
            return 4;
        case 3:
            return 3;
        case 5:
            return 5;
        default:
            return 0;
    }
}

void AIBrain::ApplyMishit(AIMishitType kind, uint8_t flag) {
    if (!m_shotInfo) return;
    const GolferData_t& g = Golfer(m_player);
    if ((m_shotInfo->perfect && g.mishitChance != 100) || m_shotInfo->perfectViaConfidence) return;
    if (kind == 5) m_shotInfo->driverMishitCount = static_cast<uint8_t>(m_shotInfo->driverMishitCount + 1);
    if (kind == 6) m_shotInfo->strength = Clamp(m_shotInfo->strength + 0.1f, 0.01f, 1.5f);
    if (kind == 7) m_shotInfo->ballInStance = 0.75f + 0.25f * m_shotInfo->ballInStance;
    m_shotInfo->mishitType = GetPhysicsMishitType(kind);
    m_shotInfo->shotModelFlag = flag;
}

void AIBrain::TweekStats() {
    if (!m_shotInfo) return;
    int8_t* adj = m_shotInfo->attrBonus;
    static constexpr STAT_e kSix[6] = {0, 3, 6, 7, 9, 11};
    auto setAll = [&](int32_t up) {
        const int32_t v = up > 127 ? 127 : up < -127 ? -127 : up;
        for (STAT_e s : kSix) adj[s] = static_cast<int8_t>(v);
        adj[2] = static_cast<int8_t>(-v);
    };
    if (GameMgr()->DEPRECATED_GetGameModeID() == 11) {
        setAll(0);
        return;
    }
    const int32_t par = GM_GetCurrentHolePar();
    int32_t n = 0;
    if (m_player >= 0 && m_player < 4) {
        const int32_t hole = GameMgr()->GetGameData()->GetCurrentHoleIndex();
        if (hole >= 0 && hole < 18) n = GetGamePlayer(m_player)->hole.strokes[hole];
    }
    // A stat-boost level would lift the six by 25 a level first; nothing in the game raises a player's
    // level, so it is always 0 and the strokes on the hole decide.
    if (n >= par + 2) {
        setAll(20 * (n - par - 1));
    } else if (n >= par + 1) {
        setAll(10);
    } else {
        for (STAT_e s : {0, 2, 3, 9, 6, 7, 11})
            adj[s] = static_cast<int8_t>(int32_t(Misc_RandFunc(RANDOM_GAME) % 10) - 5);
    }
    CheckStats();
}

void AIBrain::CheckStats() {
    if (!m_shotInfo) return;
    static constexpr struct {
        STAT_e stat;
        int32_t ceiling;
    } kLimits[6] = {{0, 110}, {2, 110}, {3, 100}, {9, 100}, {6, 100}, {7, 100}};
    for (const auto& l : kLimits) {
        const int32_t base = PLR_GetStat(m_shotInfo, l.stat, 0);
        // The effective value in full width, so a large adjustment cannot wrap round a signed byte.
        const int32_t eff = base + m_shotInfo->attrBonus[l.stat];
        if (eff > l.ceiling)
            m_shotInfo->attrBonus[l.stat] = static_cast<int8_t>(l.ceiling - base);
        else if (eff < 10)
            m_shotInfo->attrBonus[l.stat] = static_cast<int8_t>(10 - base);
    }
}
