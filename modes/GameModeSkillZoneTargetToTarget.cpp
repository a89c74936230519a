/*
 * Leads one player through the cups in a fixed order, with good shots extending the supply of
 * balls. m_SZSequenceIndex is the thread through the code: CupDueNext derives the cup from it,
 * SetupNextGolfer aims there, and CheckShotAwards moves it on when that cup is hit. m_SZShotCount
 * falls by one in EndGolferTurn and rises by the extra balls in CheckShotAwards. HoleFinished
 * watches both the cups hit and the balls left.
 */
#include "modes/GameModeSkillZoneTargetToTarget.h"

#include <cstdio>
#include <cstring>

#include "ai/AICore.h"
#include "career/GameEarnings.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "audio/Gaud.h"
#include "modes/StrokeRules.h"
#include "ui/UICheckedFormat.h"

namespace {
constexpr const char* kRingNames[5] = {"UI_Bullseye", "UI_RedRing", "UI_BlueRing", "UI_BlackRing",
                                       "UI_WhiteRing"};
constexpr int32_t kPartSize = 64;  // each part of the pop-up text at most 63 characters
}  // namespace

// The better the ring, the more balls: 5 for the bull's-eye, 1 for white, 0 for colour 5 or a
// value outside the table. As each turn uses one ball, a bull's-eye is a net gain of 4 and a white
// ring breaks even.
int32_t GameModeSkillZoneTargetToTarget::ExtraBalls(int32_t colour) {
    static constexpr int32_t kExtra[6] = {5, 4, 3, 2, 1, 0};
    return colour >= 0 && colour <= 5 ? kExtra[colour] : 0;
}

void GameModeSkillZoneTargetToTarget::Init() {
    InitSkillZone(1, true);
}

// A caller asking for 26 receives this object as a void pointer and has to cast it to this class;
// other types are left to the base.
bool GameModeSkillZoneTargetToTarget::QueryInterface(GM_ModeType_t type, void*& out) {
    if (type == 26) {
        out = this;
        return true;
    }
    return GameModeSkillZone::QueryInterface(type, out);
}

void GameModeSkillZoneTargetToTarget::ClearPerHoleData() {
    GameModeSkillZone::ClearPerHoleData();
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        GamePlayerSkillZone& z = SZ(p);
        z.m_SZSequenceIndex = 0;
        // Follows the base call so that its clearing cannot overwrite the starting values.
        z.m_SZShotCount = kBalls;
        // Differs from the sequence, so the first turn turns the golfer to cup 0.
        z.m_SZTargetIndex = 1;
    }
}

int32_t GameModeSkillZoneTargetToTarget::CupDueNext(PlayerNumber_t player) const {
    // The check on the cup count also keeps the modulo below from dividing by zero.
    if (m_CupCount <= 0 || !ValidPlayer(player)) return -1;
    return SZ(player).m_SZSequenceIndex % m_CupCount;
}

void GameModeSkillZoneTargetToTarget::SetupNextGolfer() {
    ClearPerShotData();
    const PlayerNumber_t p = SetGolferStates();
    if (p == kNobody) return;
    GamePlayerSkillZone& z = SZ(p);
    // The aim is moved only when the picked target differs from the sequence, that is at the start
    // or after a hit. After a miss the golfer keeps the direction they had.
    if (m_CupCount > 0 && z.m_SZTargetIndex != z.m_SZSequenceIndex) {
        PointAtCup(p, CupDueNext(p));
        TurnGolferToTarget(p);
    }
    skillzone::CopyShotPoint(p);
}

PlayerNumber_t GameModeSkillZoneTargetToTarget::GetHonors(PlayerNumber_t skip, uint8_t) {
    if (!AnyStrokeOnHole()) return 0;
    return NextEligible(skip, HasBallsLeft);
}

bool GameModeSkillZoneTargetToTarget::HoleFinished(PlayerNumber_t, uint8_t) {
    // The count must be checked for being above zero, or a hole without cups would finish at once
    // on 0 >= 0. Player 0 is the one asked because the mode is set up for a single player.
    if (m_CupCount > 0 && CountGreensHit(0) >= m_CupCount) return true;
    const int32_t n = PlayersOfGame();
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (HasBallsLeft(p)) return false;
    return true;
}

void GameModeSkillZoneTargetToTarget::EndGolferTurn(PlayerNumber_t player) {
    GameModeBase::EndGolferTurn(player);
    if (!ValidPlayer(player)) return;
    BallBackOnTee(player);
    SZ(player).m_SZShotCount -= 1;
}

void GameModeSkillZoneTargetToTarget::RestartHole() {
    ClearPerHoleData();
    SetStreamingContext();
}

// There is no free choice of target here: picking forward or backward both return the aim to the
// cup due next, and a hole without cups answers false.
bool GameModeSkillZoneTargetToTarget::PickTarget(PlayerNumber_t player) {
    const int32_t cup = CupDueNext(player);
    if (cup < 0) return false;
    PointAtCup(player, cup);
    return true;
}

bool GameModeSkillZoneTargetToTarget::PickPrevTarget(PlayerNumber_t player) {
    return PickTarget(player);
}

int32_t GameModeSkillZoneTargetToTarget::GreenType(PlayerNumber_t player, int32_t cup) {
    return cup == CupDueNext(player) ? 0 : 1;
}

void GameModeSkillZoneTargetToTarget::SetSkillZoneT2TUIText(int32_t material, int32_t amount,
                                                            int32_t extraBalls) {
    // Language 1 puts the currency sign after the amount, the others before it.
    const bool language1 = currentLanguage == 1;
    char text[kPartSize];
    char money[kPartSize];
    if (material == kWaterMaterial) {
        skillzone::Text(money, sizeof money, language1 ? " : -%d_$" : ": -$%d", -amount);
        skillzone::Text(text, sizeof text, "%s%s", Locale_GetString("UI_Water"), money);
    } else {
        const int32_t colour = GetBullsEyeColor(material);
        char name[kPartSize];
        // A colour of 5 or more lies outside kRingNames, so it gives an empty name instead of an
        // index past the table.
        skillzone::Text(name, sizeof name, "%s", colour < 5 ? Locale_GetString(kRingNames[colour]) : "");
        skillzone::Text(money, sizeof money, language1 ? " : %d_$\n" : ": $%d\n", amount);
        char balls[kPartSize];
        skillzone::Text(balls, sizeof balls, "%d_%s", extraBalls, Locale_GetString("UI_BonusBalls"));
        skillzone::Text(text, sizeof text, "%s%s%s", name, money, balls);
    }
    ShowPopUp(text);
}

void GameModeSkillZoneTargetToTarget::CheckShotAwards(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return;
    GamePlayerSkillZone& z = SZ(player);
    const int32_t m = BallMaterial(player);
    const int32_t colour = GetBullsEyeColor(m);
    const int32_t c = NearestCup(GetGamePlayer(player)->shot.ball.position);
    m_ShotEarned = ModifiedMoney(GetSurfaceIDScore(m), c);
    // Set for each ball before it is judged; the branches below take the extra balls back where
    // the shot does not count.
    m_ShotExtraBalls = ExtraBalls(colour);

    if (IsRingShot(player)) {
        // A hole without cups has no cup due next.
        if (c >= 0 && c == CupDueNext(player)) {
            // Wraps to the first cup after the last: with 5 cups, index 3 goes to 4 and index 4
            // goes to 0. CupDueNext answers for the new cup from here on, so the comparison above
            // has to come first.
            z.m_SZSequenceIndex =
                static_cast<uint8_t>(z.m_SZSequenceIndex + 1 >= m_CupCount ? 0 : z.m_SZSequenceIndex + 1);
            AICore_TargetPin(player);
            z.m_SZStreak += 1;
            if (z.m_SZStreak > z.m_SZBestStreak) z.m_SZBestStreak = z.m_SZStreak;
            z.m_SZTargetHits[c] += 1;
            z.m_SZRingsHit += 1;
            // Includes the hit just added, so equality means that the last missing cup has been
            // hit.
            if (CountGreensHit(player) == m_CupCount) {
                const int32_t bonus = PayAllTargetsBonus(player, false);
                char text[kPartSize];
                UICheckedFormatLocalised(text, sizeof text, "UI_AllTargetsHitBonus", "i", static_cast<int>(bonus));
                ShowPopUp(text);
                // With no ring money left the payment block below is skipped, which keeps the
                // bonus pop-up from being replaced there. The extra balls of the ring are still
                // granted.
                m_ShotEarned = 0;
            }
            RingEffects(player, colour, true);
        } else {
            // A ring of the wrong cup counts as a miss: no money, no extra balls, and the streak
            // starts over.
            z.m_SZStreak = 0;
            m_ShotEarned = 0;
            m_ShotExtraBalls = 0;
        }
    } else {
        // The surface money is kept on this path, so a ball off the rings can still cost or earn
        // what its surface says.
        z.m_SZStreak = 0;
    }

    // Long drives have no reward in this game, so whatever the surface gave is withdrawn.
    if (IsLongDrive(player)) {
        m_ShotEarned = 0;
        m_ShotExtraBalls = 0;
    }

    if (m_ShotEarned != 0) {
        int32_t amount = m_ShotEarned;
        // Only gains go through the bonus and card modifiers; a penalty is passed to PayShot
        // unchanged.
        if (amount > 0) {
            amount = GM_Earnings_ComputeBonusModifiers(amount, player, 1, 1, 1, nullptr);
            amount = GM_Earnings_ComputeTOURCardModifiers(amount, player, nullptr);
        }
        m_ShotEarned = amount;
        if (PayShot(player, amount) && !gg.replaying) {
            if (amount > 0 && colour == kNoRing) Gaud_MoneyAward();
            if (m_ShotExtraBalls != 0)
                SetSkillZoneT2TUIText(m, amount, m_ShotExtraBalls);
            else
                SetSkillZoneUIText(m, amount);
        }
    }

    // Stands outside the payment block because the ball that completes the targets has no money
    // left but keeps its extra balls. m_SZCounterC sums up the balls gained this way.
    if (m_ShotExtraBalls != 0) {
        z.m_SZShotCount += m_ShotExtraBalls;
        z.m_SZCounterC += m_ShotExtraBalls;
    }
}
