/*
 * Scores a solo game played against a clock, where ring shots earn time as well as money. The
 * clock is kept per player and round hole as a count of 60 per second, and it alone decides who
 * may play and when the hole ends. CheckShotAwards looks up money and seconds for the surface,
 * reduces them for repeated hits on the same target, and pays the money. Earned time is added to
 * m_SZCounterB and does not change the clock there; SetTimer is the method that writes one
 * player's clock and keeps m_TimeUp in step.
 */
#include "modes/GameModeSkillZoneTimed.h"

#include "career/EarningsInfo.h"
#include "career/GameEarnings.h"
#include "core/GLOBALS.h"
#include "course/TerrainGameData.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "golferstate/GolferState.h"
#include "hud/UIHud.h"
#include "audio/Gaud.h"
#include "modes/StrokeRules.h"
#include "platform/base/Endian.h"
#include "platform/base/FloatConv.h"

using modes::NumPlayers;

namespace {
// The clock count below which the ticking runs (ten seconds).
constexpr int32_t kTickingClock = 600;
}  // namespace

bool GameModeSkillZoneTimed::SurfaceEarnings(int32_t material, int32_t* money, int32_t* seconds) {
    bool found = false;
    // The loop does not stop at a match, so if a key appeared in two rows the later one would win.
    // Without a match both results are set to zero, so the caller never reads old values.
    for (int32_t r = 0; r < 26; ++r) {
        const EarnTimedRow_t& row = EarningsInfo::mEarnings.timed[r];
        if (row.key != material) continue;
        *money = row.money;
        *seconds = row.seconds;
        found = true;
    }
    if (!found) *money = *seconds = 0;
    return found;
}

// Outside a round hole, or for an invalid player, the answer is 0, which GetHonors and
// HoleFinished take as no time left.
int32_t GameModeSkillZoneTimed::Clock(PlayerNumber_t player) const {
    const int32_t hole = RoundHole();
    if (hole < 0 || !ValidPlayer(player)) return 0;
    return SZ(player).m_SZClock[hole];
}

void GameModeSkillZoneTimed::SetAllClocks(int32_t value) {
    const int32_t hole = RoundHole();
    if (hole < 0) return;
    for (PlayerNumber_t p = 0; p < 4; ++p) SZ(p).m_SZClock[hole] = value;
}

void GameModeSkillZoneTimed::Init() {
    InitSkillZone(1, false);
    for (uint8_t& t : m_TimeUp) t = 0;
}

bool GameModeSkillZoneTimed::QueryInterface(GM_ModeType_t type, void*& out) {
    if (type == 14) {
        out = this;
        return true;
    }
    return GameModeSkillZone::QueryInterface(type, out);
}

// The clocks are written after the base call, so its clearing cannot undo the full time.
void GameModeSkillZoneTimed::ClearPerHoleData() {
    GameModeSkillZone::ClearPerHoleData();
    SetAllClocks(kHoleClock);
}

// Fills the clocks once more, so play starts with the whole time whatever happened to them since
// the hole was cleared.
bool GameModeSkillZoneTimed::InitialFlyByDone(PlayerNumber_t) {
    SetAllClocks(kHoleClock);
    return true;
}

void GameModeSkillZoneTimed::SetTimer(PlayerNumber_t player, int32_t value) {
    const int32_t hole = RoundHole();
    if (hole < 0 || !ValidPlayer(player)) return;
    SZ(player).m_SZClock[hole] = value;
    // Time earned back after the clock ran out gives the player time again.
    m_TimeUp[player] = value <= 0 ? 1 : 0;
}

void GameModeSkillZoneTimed::SetupNextGolfer() {
    ClearPerShotData();
    const PlayerNumber_t p = SetGolferStates();
    if (p != kNobody) {
        SetupBonusBall(p);
        // The count runs upwards in this game, so zero marks the first shot, the only one for
        // which the golfer is turned to the target.
        if (SZ(p).m_SZShotCount == 0) {
            PointAtCurrentTarget(p);
            TurnGolferToTarget(p);
        }
    }
    // Limits a raised drive multiplier to the shot in which it was gained.
    m_DriveMultiplier = 1;
}

PlayerNumber_t GameModeSkillZoneTimed::GetHonors(PlayerNumber_t skip, uint8_t) {
    if (!AnyStrokeOnHole()) return 0;
    return NextEligible(skip, [this](PlayerNumber_t p) { return Clock(p) != 0; });
}

bool GameModeSkillZoneTimed::HoleFinished(PlayerNumber_t, uint8_t) {
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (Clock(p) != 0) return false;
    return true;
}

void GameModeSkillZoneTimed::EndGolferTurn(PlayerNumber_t player) {
    GameModeBase::EndGolferTurn(player);
    if (!ValidPlayer(player)) return;
    BallBackOnTee(player);
    GamePlayerSkillZone& z = SZ(player);
    z.m_SZShotCount += 1;
    // Counts the turns played with a multiplied ball.
    if (z.m_SZBallMultiplier > 1) z.m_SZCounterA += 1;
}

void GameModeSkillZoneTimed::RestartHole() {
    ClearPerHoleData();
    SetStreamingContext();
    Gaud_TimeTickingStop();
}

void GameModeSkillZoneTimed::Mulligan(PlayerNumber_t player) {
    const PlayerNumber_t current = m_gameData->currentGolfer;
    // With the current golfer's time up there is no ball to replay: the lie is set to in the cup
    // and the golfer changes state instead. The test looks at the current golfer, who need not be
    // the player passed in.
    if (ValidPlayer(current) && m_TimeUp[current]) {
        GetGamePlayer(current)->shot.ball.lie = kLieInCup;
        GOLFERSTATE_Switch(14, current);
        return;
    }
    if (!ValidPlayer(player)) return;
    // A retaken shot gives up the ball multiplier and the streak.
    SZ(player).m_SZBallMultiplier = 1;
    SZ(player).m_SZStreak = 0;
}

void GameModeSkillZoneTimed::CollisionActor(PlayerNumber_t player, int32_t actor) {
    ActorTargetHit(player, actor);
}

// Answers 1 from four hits on, matching the limit in CheckShotAwards.
int32_t GameModeSkillZoneTimed::GreenType(PlayerNumber_t player, int32_t cup) {
    if (!ValidPlayer(player) || cup < 0 || cup >= kMaxCups) return 0;
    return SZ(player).m_SZTargetHits[cup] >= 4 ? 1 : 0;
}

void GameModeSkillZoneTimed::TenSecWarning() {
    Gaud_TimeTicking();
}

void GameModeSkillZoneTimed::EndGame() {
    SendHintToZifScreen("mhud", 232, HintValue(1), nullptr, nullptr, nullptr, nullptr);
    fullVisible = 0;
    guiLastUIToggleFull = GM_FrameCounter();
}

void GameModeSkillZoneTimed::CheckShotAwards(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return;
    GamePlayerSkillZone& z = SZ(player);
    const PhysicsBall_t& ball = GetGamePlayer(player)->shot.ball;
    const int32_t m = BallMaterial(player);
    // Fills money and seconds from the same table row; both are zero for a surface without one.
    SurfaceEarnings(m, &m_ShotEarned, &m_ShotTime);
    const float d = ShotDistance(player);
    float decay = 1.0f;
    const int32_t hole = RoundHole();

    const bool ring = IsRingShot(player);
    int32_t c = -1;
    if (ring) {
        c = NearestCup(ball.position);
        z.m_SZStreak += 1;
        if (z.m_SZStreak > z.m_SZBestStreak) z.m_SZBestStreak = z.m_SZStreak;
        // A hole without cups has no cup to hit, close or complete.
        if (c >= 0) {
            // Each earlier hit on this cup takes a quarter off: the second hit is worth 0.75, the
            // third 0.5625 and the fourth about 0.42 of the surface's values.
            for (int32_t i = 0; i < z.m_SZTargetHits[c]; ++i) decay *= 0.75f;
            if (z.m_SZTargetHits[c] == 0) {
                // This cup is not counted yet, so one less than the cup count means that this ball
                // hits the last missing target. The all-targets bonus then takes the place of the
                // first-hit reward.
                if (CountGreensHit(player) == m_CupCount - 1) {
                    PayAllTargetsBonus(player);
                } else {
                    // A first hit adds 100 to the money before the ball multiplier and 5 seconds
                    // to the time. A ring worth 200 and 10 seconds gives 300 times the multiplier
                    // and 15 * 60 = 900 counts.
                    int32_t amount = modes::ClampAmount(int64_t{m_ShotEarned + 100} * z.m_SZBallMultiplier);
                    amount = ModifiedMoney(amount, c);
                    amount = GM_Earnings_ComputeBonusModifiers(amount, player, 1, 1, 1, nullptr);
                    amount = GM_Earnings_ComputeTOURCardModifiers(amount, player, nullptr);
                    GM_Earnings_AwardWinnings(player, amount, nullptr, 0);
                    AppendShotRing(player, m);
                    if (hole >= 0) z.m_SZAwardsCount[hole] += 1;
                    z.m_SZMoney += amount;
                    z.m_SZCounterB += (m_ShotTime + 5) * 60;
                }
                // The first hit has been settled above, so money and time are cleared to keep the
                // general steps below from granting them a second time.
                m_ShotEarned = 0;
                m_ShotTime = 0;
                decay = 1.0f;
            }
            // The count stops at 4. A fifth ball in the rings finds the target closed and earns
            // neither money nor time.
            if (z.m_SZTargetHits[c] < 4) {
                z.m_SZTargetHits[c] += 1;
                z.m_SZRingsHit += 1;
                RingEffects(player, GetBullsEyeColor(m), true);
            } else {
                m_ShotEarned = 0;
                m_ShotTime = 0;
                decay = 0.0f;
                Gaud_TargetClosedOut();
            }
        }
    } else {
        z.m_SZStreak = 0;
    }

    // Unlike a ring shot, a long drive earns its surface's values only if it beats the best drive
    // so far.
    if (IsLongDrive(player)) {
        if (d > static_cast<float>(z.m_SZBestDrive)) {
            z.m_SZBestDrive = F2I32(d);
        } else {
            m_ShotEarned = 0;
            m_ShotTime = 0;
        }
    }

    if (m_ShotTime != 0) {
        // Eight seconds on a second hit become 8 * 0.75 = 6, which adds 360 counts.
        m_ShotTime = F2I32(static_cast<float>(m_ShotTime) * decay);
        z.m_SZCounterB += m_ShotTime * 60;
    }

    if (m_ShotEarned != 0) {
        int32_t amount = m_ShotEarned;
        if (amount > 0) {
            // The 64-bit product is clamped before the reduction: 400 with multiplier 2 on a
            // second hit gives 800, then 600. A penalty skips both steps.
            amount = modes::ClampAmount(int64_t{amount} * z.m_SZBallMultiplier);
            amount = F2I32(static_cast<float>(amount) * decay);
        }
        if (ring && amount >= 0) amount = ModifiedMoney(amount, c);
        amount = modes::ClampAmount(int64_t{amount} * m_DriveMultiplier);
        amount = GM_Earnings_ComputeBonusModifiers(amount, player, 1, 1, 1, nullptr);
        amount = GM_Earnings_ComputeTOURCardModifiers(amount, player, nullptr);
        m_ShotEarned = amount;
        AppendShotRing(player, m);
        if (hole >= 0) z.m_SZAwardsCount[hole] += 1;
        if (PayShot(player, amount) && !gg.replaying && amount > 0 && GetBullsEyeColor(m) == kNoRing)
            Gaud_MoneyAward();
    }

    // Time was gained, so the warning flag is cleared.
    if (z.m_SZTimeWarned && m_ShotTime > 0) z.m_SZTimeWarned = 0;

    // Other shots can set the best drive too, provided the ball is neither lost nor out of bounds.
    // Where the course has OOB networks the ball must also lie in one; without them that test is
    // passed over.
    if (d > static_cast<float>(z.m_SZBestDrive) &&
        (Ter_NumOOBNetworks == 0 || Ter_PointInOOBNetwork(ball.position)) && ball.motionState != kBallLost &&
        ball.lie != kLieOutOfBounds)
        z.m_SZBestDrive = F2I32(d);

    const int32_t clock = Clock(player);
    // The ticking stops only if the gain lifts the clock over the limit: 480 plus 6 seconds is
    // 840, above 600, while 120 plus 6 seconds is 480 and it keeps running.
    if (clock + m_ShotTime * 60 > kTickingClock && clock <= kTickingClock) Gaud_TimeTickingStop();
    // With the clock run out, a gain of 1 to 10 seconds lands inside the ticking range, so the
    // sound is started; a larger gain needs none.
    if (clock <= 0 && m_ShotTime > 0 && m_ShotTime <= 10) Gaud_TimeTicking();
}
