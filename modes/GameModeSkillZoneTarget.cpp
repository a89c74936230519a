/*
 * Scores a solo game in which a fixed stock of balls is hit at ring targets. SetupNextGolfer
 * prepares the turn and resets the drive multiplier, CollisionActor passes actor hits on during
 * flight, CheckShotAwards turns the resting place into money, and EndGolferTurn uses up one ball.
 * m_SZShotCount counts down and decides both whose turn can come and when the hole is over.
 * m_SZTargetHits carries the hits per cup between shots, which closes a target and feeds the
 * all-targets bonus.
 */
#include "modes/GameModeSkillZoneTarget.h"

#include <cstdio>

#include "ai/AICore.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "game/GameFlowNeighbours.h"
#include "audio/Gaud.h"
#include "modes/StrokeRules.h"
#include "platform/base/FloatConv.h"

using modes::NumPlayers;

namespace {
// Drive lengths are kept in yards and converted for display only: a best drive of 300 is shown as
// 274 metres.
constexpr float kYardsToMetres = 0.9144f;
bool Metric() {
    return gg.options.metric != 0;
}
}  // namespace

void GameModeSkillZoneTarget::Init() {
    InitSkillZone(1, true);
}

void GameModeSkillZoneTarget::StartGamePreData() {
    gg.courseSetting = 4;
}

bool GameModeSkillZoneTarget::QueryInterface(GM_ModeType_t type, void*& out) {
    if (type == 22) {
        out = this;
        return true;
    }
    return GameModeSkillZone::QueryInterface(type, out);
}

void GameModeSkillZoneTarget::ClearPerHoleData() {
    GameModeSkillZone::ClearPerHoleData();
    // Set after the base call so that nothing cleared there can undo the full stock. All four
    // slots are filled, though the mode is set up for one player.
    for (PlayerNumber_t p = 0; p < 4; ++p) SZ(p).m_SZShotCount = kBalls;
}

void GameModeSkillZoneTarget::SetupNextGolfer() {
    ClearPerShotData();
    const PlayerNumber_t p = SetGolferStates();
    if (p != kNobody) {
        SetupBonusBall(p);
        // A full count means no ball has been used yet, so the golfer is turned to the target for
        // the first ball and keeps their own aim afterwards.
        if (SZ(p).m_SZShotCount == kBalls) {
            PointAtCurrentTarget(p);
            TurnGolferToTarget(p);
        }
    }
    // A multiplier raised during one shot must not carry into the next; the reset runs even when
    // no golfer was found.
    m_DriveMultiplier = 1;
}

PlayerNumber_t GameModeSkillZoneTarget::GetHonors(PlayerNumber_t skip, uint8_t) {
    if (!AnyStrokeOnHole()) return 0;
    return NextEligible(skip, HasBallsLeft);
}

bool GameModeSkillZoneTarget::HoleFinished(PlayerNumber_t, uint8_t) {
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (HasBallsLeft(p)) return false;
    return true;
}

void GameModeSkillZoneTarget::EndGolferTurn(PlayerNumber_t player) {
    GameModeBase::EndGolferTurn(player);
    if (!ValidPlayer(player)) return;
    BallBackOnTee(player);
    SZ(player).m_SZShotCount -= 1;
}

void GameModeSkillZoneTarget::RestartHole() {
    ClearPerHoleData();
    AICore_TargetPin(0);
    SetStreamingContext();
}

bool GameModeSkillZoneTarget::PickTarget(PlayerNumber_t player) {
    return StepTarget(player, 1);
}

bool GameModeSkillZoneTarget::PickPrevTarget(PlayerNumber_t player) {
    return StepTarget(player, -1);
}

// Answers 1 from the third hit on, the same limit at which CheckShotAwards closes the target. The
// range check protects the hit table.
int32_t GameModeSkillZoneTarget::GreenType(PlayerNumber_t player, int32_t cup) {
    if (!ValidPlayer(player) || cup < 0 || cup >= kMaxCups) return 0;
    return SZ(player).m_SZTargetHits[cup] >= 3 ? 1 : 0;
}

void GameModeSkillZoneTarget::CollisionActor(PlayerNumber_t player, int32_t actor) {
    ActorTargetHit(player, actor);
}

void GameModeSkillZoneTarget::CheckShotAwards(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return;
    GamePlayerSkillZone& z = SZ(player);
    const int32_t m = BallMaterial(player);
    const float d = ShotDistance(player);
    const int32_t c = NearestCup(GetGamePlayer(player)->shot.ball.position);
    m_ShotEarned = ModifiedMoney(GetSurfaceIDScore(m), c);

    bool closing = false;
    if (IsRingShot(player)) {
        z.m_SZStreak += 1;
        if (z.m_SZStreak > z.m_SZBestStreak) z.m_SZBestStreak = z.m_SZStreak;
        // A hole without cups has no cup to hit, close or complete.
        if (c >= 0) z.m_SZTargetHits[c] += 1;
        // The hit is counted before the test, so hits 1 to 3 go to the paying branch and the
        // fourth finds 4 > 3 and earns nothing.
        if (c >= 0 && z.m_SZTargetHits[c] > 3) {
            m_ShotEarned = 0;
            closing = true;
        } else {
            z.m_SZRingsHit += 1;
            // The hit count already includes this ball, so the last missing cup makes the two
            // numbers equal. The ring's own money is replaced by the bonus, and m_ShotEarned is
            // cleared so that the payment step below does not add it again.
            if (c >= 0 && CountGreensHit(player) == m_CupCount) {
                m_ShotEarned = PayAllTargetsBonus(player);
                if (m_ShotEarned != 0) SetSkillZoneUIText(m, m_ShotEarned);
                m_ShotEarned = 0;
            }
            RingEffects(player, GetBullsEyeColor(m), true);
            if (c >= 0 && z.m_SZTargetHits[c] >= 3) closing = true;
        }
        if (closing) {
            Gaud_TargetClosedOut();
            // A ball on an already closed target leaves through the zero check below, so this is
            // the text it gets. A paid third hit is shown again at the end with its final amount.
            SetSkillZoneUIText(kTargetClosedMaterial, m_ShotEarned);
        }
    } else {
        z.m_SZStreak = 0;
    }

    const bool longDrive = IsLongDrive(player);
    if (longDrive) {
        // A long drive overrides whatever the surface earned: 1000 for beating the player's best,
        // nothing otherwise. With a best of 280, a drive of 290 pays and moves the mark to 290,
        // and a later 285 only brings up the pop-up.
        if (d > static_cast<float>(z.m_SZBestDrive)) {
            m_ShotEarned = 1000;
            z.m_SZBestDrive = F2I32(d);
        } else {
            m_ShotEarned = 0;
            const int32_t shown =
                Metric() ? F2I32(static_cast<float>(z.m_SZBestDrive) * kYardsToMetres) : z.m_SZBestDrive;
            char text[64];
            skillzone::Text(text, sizeof text, "%s\n%s = %d_%s", Locale_GetString("UI_NotFarEnough"),
                            Locale_GetString("UI_LongestDrive"), shown,
                            Locale_GetString(Metric() ? "UI_Meterss" : "UI_Yards"));
            ShowPopUp(text);
        }
    }

    if (m_ShotEarned == 0) return;
    int32_t amount = m_ShotEarned;
    // Penalties skip both multipliers. A gain of 500 with ball multiplier 2 and drive multiplier 3
    // becomes 1000, then 3000; the second product is formed in 64 bits and clamped so it cannot
    // overflow the 32-bit amount.
    if (amount > 0)
        amount = modes::ClampAmount(
            int64_t{F2I32(static_cast<float>(amount) * static_cast<float>(z.m_SZBallMultiplier))} *
            m_DriveMultiplier);
    m_ShotEarned = amount;
    // The payment call comes before the replay test, so a replay drops only the sound and the
    // pop-ups that follow.
    if (!PayShot(player, amount) || gg.replaying) return;
    if (amount > 0 && GetBullsEyeColor(m) == kNoRing) Gaud_MoneyAward();
    if (longDrive) {
        const int32_t shown =
            Metric() ? F2I32(static_cast<float>(z.m_SZBestDrive) * kYardsToMetres) : z.m_SZBestDrive;
        char text[64];
        skillzone::Text(text, sizeof text, currentLanguage == 1 ? "%s\n%d_%s%d_$" : "%s\n%d_%s_$%d",
                        Locale_GetString("UI_LongDriveBonus"), shown,
                        Locale_GetString(Metric() ? "UI_MetersFor" : "UI_YardsFor"), amount);
        ShowPopUp(text);
    } else if (closing) {
        SetSkillZoneUIText(kTargetClosedMaterial, amount);
    } else {
        SetSkillZoneUIText(m, amount);
    }
}
