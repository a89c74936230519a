/*
 * Plays a match-or-take-a-letter contest on top of the shared skill-zone mode. SetupNextGolfer
 * settles whether the coming shot is free or must match, CheckShotAwards judges the ball at rest
 * and moves the lead or hands out a letter, and HoleFinished and GetHonors read the letters. The
 * turns are linked by m_Leader, m_LeaderRing and m_LeaderCup; while m_Leader is kNobody the other
 * two hold old values and must not be used. Ring money gathers in m_SZMoney and is awarded in
 * EndGame.
 */
#include "modes/GameModeSkillZoneHorse.h"

#include "career/GameEarnings.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "game/GameFlowNeighbours.h"
#include "hud/UIHud.h"
#include "audio/Gaud.h"

namespace {
// Both tables are indexed by the colour GetBullsEyeColor returns, 0 for the bull's-eye to 4 for
// white, so their order must follow that numbering.
constexpr const char* kLeadTexts[5] = {"UI_MpBullseye", "UI_MpRedRing", "UI_MpGreenRing", "UI_MpBlackRing",
                                       "UI_MpWhiteRing"};
constexpr const char* kExceedTexts[5] = {"UI_RempBullseye", "UI_RempRedRing", "UI_RempGreenRing",
                                         "UI_RempBlackRing", "UI_RempWhiteRing"};
}  // namespace

void GameModeSkillZoneHorse::Init() {
    InitSkillZone(2, false);
}

// The void pointer is made from this class, so a caller asking for 16 has to cast it back to this
// class and not to a base.
bool GameModeSkillZoneHorse::QueryInterface(GM_ModeType_t type, void*& out) {
    if (type == 16) {
        out = this;
        return true;
    }
    return GameModeSkillZone::QueryInterface(type, out);
}

void GameModeSkillZoneHorse::StartGamePreData() {
    gg.courseSetting = 4;
}

void GameModeSkillZoneHorse::ClearPerHoleData() {
    GameModeSkillZone::ClearPerHoleData();
    m_Leader = kNobody;
    m_LeaderRing = kNoRing;
    m_LeaderCup = 0;
    m_LastShotExceeded = 0;
    ForceShotClockOn();
}

void GameModeSkillZoneHorse::SetupNextGolfer() {
    // A run-out belongs to the turn it happened in.
    m_ShotClockRanOut = 0;
    ClearPerShotData();
    const PlayerNumber_t p = SetGolferStates();
    if (p == kNobody) return;
    // The turn comes back to a standing leader after the opponent tied the ring or let the clock
    // run out. Dropping the lead here makes this shot free; if player 0 leads and player 1 ties,
    // player 0 starts afresh.
    if (p == m_Leader) m_Leader = kNobody;
    const bool matching = m_Leader != kNobody;
    // A matching player is aimed at the leader's cup whatever target they had picked before; on
    // later free shots their aim is left alone.
    if (matching) SZ(p).m_SZTargetIndex = m_LeaderCup;
    if (matching || SZ(p).m_SZShotCount == 0) {
        PointAtCurrentTarget(p);
        TurnGolferToTarget(p);
    }
    skillzone::CopyShotPoint(p);
}

PlayerNumber_t GameModeSkillZoneHorse::GetHonors(PlayerNumber_t skip, uint8_t) {
    if (!AnyStrokeOnHole()) return 0;
    return NextEligible(skip, [](PlayerNumber_t p) { return SZ(p).m_SZLetters < kLettersOut; });
}

// Ends the hole once fewer than two players have under five letters, so with letters at 5 and 3 it
// is over.
bool GameModeSkillZoneHorse::HoleFinished(PlayerNumber_t, uint8_t) {
    const int32_t n = PlayersOfGame();
    int32_t in = 0;
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (SZ(p).m_SZLetters < kLettersOut) ++in;
    return in < 2;
}

void GameModeSkillZoneHorse::EndGolferTurn(PlayerNumber_t player) {
    GameModeBase::EndGolferTurn(player);
    if (!ValidPlayer(player)) return;
    BallBackOnTee(player);
    SZ(player).m_SZShotCount -= 1;
}

void GameModeSkillZoneHorse::RestartHole() {
    // The saved shot-clock option is the player's own; the hole has forced the option on since.
    m_keepSavedShotClock = true;
    ClearPerHoleData();
    m_keepSavedShotClock = false;
    SetStreamingContext();
}

bool GameModeSkillZoneHorse::PickTarget(PlayerNumber_t player) {
    // Stepping through the cups is open on a free shot alone. While a ring has to be matched, the
    // call just turns the aim back to the current target and reports whether the hole has cups.
    if (m_Leader == kNobody) return StepTarget(player, 1);
    PointAtCurrentTarget(player);
    return m_CupCount > 0;
}

bool GameModeSkillZoneHorse::PickPrevTarget(PlayerNumber_t player) {
    if (m_Leader == kNobody) return StepTarget(player, -1);
    PointAtCurrentTarget(player);
    return m_CupCount > 0;
}

void GameModeSkillZoneHorse::HitBall(PlayerNumber_t) {
    Gaud_TimeTickingStop();
    m_LastShotExceeded = 0;
}

// On a free shot each cup answers 0; with a leader, only the leader's cup does.
int32_t GameModeSkillZoneHorse::GreenType(PlayerNumber_t, int32_t cup) {
    if (m_Leader == kNobody || cup == m_LeaderCup) return 0;
    return 1;
}

void GameModeSkillZoneHorse::TakeLetter(PlayerNumber_t player) {
    if (ValidPlayer(player)) SZ(player).m_SZLetters += 1;
}

void GameModeSkillZoneHorse::ShotClockOut() {
    m_ShotClockRanOut = 1;
    skillzone::ShotClockRunOut(m_gameData->currentGolfer);
    // A run-out on a free shot costs no letter.
    if (m_Leader == kNobody) return;
    // SetupNextGolfer has already dropped the lead if the golfer on the tee held it, so a leader
    // still standing is the opponent, and the letter goes to the other of players 0 and 1.
    TakeLetter(m_Leader == 0 ? 1 : 0);
    gg.letterGained = 1;
    Gaud_EndBuzzer();
}

void GameModeSkillZoneHorse::CheckShotAwards(PlayerNumber_t player) {
    // After a run-out ShotClockOut has already settled the turn; judging the ball as well could
    // cost a second letter.
    if (m_ShotClockRanOut || !ValidPlayer(player)) return;
    GamePlayerSkillZone& z = SZ(player);
    // Set first as the default and replaced below when a ring is set or exceeded. A tie or a miss
    // leaves it standing, since the next shot is then free.
    UIHud::SetSkillZoneHorseInformation(Locale_GetString("UI_FreeShot"));
    const int32_t m = BallMaterial(player);
    const int32_t c = NearestCup(GetGamePlayer(player)->shot.ball.position);
    m_ShotEarned = ModifiedMoney(GetSurfaceIDScore(m), c);

    // A ring shot needs a cup to lead or match with; a hole without cups has none.
    if (!IsRingShot(player) || c < 0) {
        // Missing a free shot costs nothing; with a ring to match it clears the lead and costs a
        // letter.
        if (m_Leader == kNobody) return;
        m_Leader = kNobody;
        TakeLetter(player);
        Gaud_LetterGained();
        ShowPopUp(Locale_GetString("UI_ShotNotMatched"));
        return;
    }

    const int32_t k = GetBullsEyeColor(m);
    z.m_SZTargetHits[c] += 1;
    z.m_SZRingsHit += 1;
    // The money counts for a ring shot even if it then fails to match. Bonus and card modifiers
    // are applied to gains only, and the running total is held at zero or above.
    if (m_ShotEarned != 0) {
        int32_t amount = m_ShotEarned;
        if (amount > 0) {
            amount = GM_Earnings_ComputeBonusModifiers(amount, player, 1, 1, 1, nullptr);
            amount = GM_Earnings_ComputeTOURCardModifiers(amount, player, nullptr);
        }
        m_ShotEarned = amount;
        z.m_SZMoney += amount;
        if (z.m_SZMoney < 0) z.m_SZMoney = 0;
        if (!gg.replaying) SetSkillZoneUIText(m, amount);
    }

    // A lower colour is the better ring. With cup 7 and ring 2 to match, ring 2 in cup 7 ties,
    // ring 1 there takes the lead, and ring 3 there or a ring in another cup costs a letter.
    if (m_Leader == kNobody) {
        m_Leader = player;
        m_LeaderRing = k;
        m_LeaderCup = static_cast<int8_t>(c);
        RingEffects(player, k, true);
        UIHud::SetSkillZoneHorseInformation(Locale_GetString(kLeadTexts[k]));
    } else if (c == m_LeaderCup && k == m_LeaderRing) {
        SetSkillZoneUITextAndMessage(m, m_ShotEarned, Locale_GetString("UI_RingTied"));
        RingEffects(player, k, true);
    } else if (c == m_LeaderCup && k < m_LeaderRing) {
        // The opponent now has to match this better ring, so the lead passes on without a letter
        // for either player.
        m_Leader = player;
        m_LeaderRing = k;
        m_LeaderCup = static_cast<int8_t>(c);
        SetSkillZoneUITextAndMessage(m, m_ShotEarned, Locale_GetString("UI_RingExceeded"));
        m_LastShotExceeded = 1;
        RingEffects(player, k, true);
        UIHud::SetSkillZoneHorseInformation(Locale_GetString(kExceedTexts[k]));
    } else {
        m_Leader = kNobody;
        TakeLetter(player);
        SetSkillZoneUITextAndMessage(m, m_ShotEarned, Locale_GetString("UI_ShotNotMatched"));
        Gaud_LetterGained();
        gg.letterGained = 1;
    }
}

void GameModeSkillZoneHorse::EndGame() {
    const int32_t n = PlayersOfGame();
    for (PlayerNumber_t p = 0; p < n; ++p) {
        if (SZ(p).m_SZLetters > 4)
            SZ(p).m_SZMoney = 0;
        else
            GM_Earnings_AwardWinnings(p, SZ(p).m_SZMoney, nullptr, 0);
    }
    RestoreShotClock();
}

// Restores the option here too, so leaving the mode without passing through EndGame does not keep
// the forced shot clock.
void GameModeSkillZoneHorse::Shutdown() {
    RestoreShotClock();
}
