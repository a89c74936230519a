/*
 * Runs a two-player contest for the cups of a hole, where a cup belongs to whoever holds its best
 * ring. One record per cup, a ring colour and an owner, is the state nearly everything here reads:
 * CheckShotAwards changes it when a ball rests on a better ring, money is rebuilt from it, and
 * HoleFinished and EndGame count owners in it. Lower colour numbers are better, and a bull's-eye
 * locks the cup. ClearPerHoleData must empty the records before play, and SetupNextGolfer must
 * clear the shot-clock flag before each turn.
 */
#include "modes/GameModeSkillZoneCapture.h"

#include "career/GameEarnings.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "golferstate/GolferState.h"
#include "hud/UIHud.h"
#include "audio/Gaud.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"

// Indexed by ring colour, bull's-eye first and white last, so the order must follow the colour
// constants. Amounts are before the cup's green modifier.
const int32_t GameModeSkillZoneCapture::m_greenBonusMoney[5] = {500, 400, 300, 200, 100};

namespace skillzone {

// The turn's shot record: the ball's current position becomes its previous one, so the HUD measures the
// coming shot from where the ball lies.
void CopyShotPoint(PlayerNumber_t player) {
    PhysicsBall_t& ball = GetGamePlayer(player)->shot.ball;
    for (int i = 0; i < 4; ++i) ball.prevPosition[i] = ball.position[i];
}

// The end of a turn under the shot clock: the turn is closed and the HUD told.
void ShotClockRunOut(PlayerNumber_t current) {
    // An index outside 0-3 skips only the state switch; the HUD message and the end of the ticking
    // still follow.
    if (current >= 0 && current < 4) GOLFERSTATE_Switch(13, current);
    SendHintToZifScreen("mhud", 232, HintValue(1), nullptr, nullptr, nullptr, nullptr);
    fullVisible = 0;
    guiLastUIToggleFull = GM_FrameCounter();
    Gaud_TimeTickingStop();
}

}  // namespace skillzone

void GameModeSkillZoneCapture::Init() {
    InitSkillZone(2, false);
}

// The pointer handed out for type 15 is this class's own, so a caller must cast it back to exactly
// this type. Other types, the cup list among them, go to the base.
bool GameModeSkillZoneCapture::QueryInterface(GM_ModeType_t type, void*& out) {
    if (type == 15) {
        out = this;
        return true;
    }
    return GameModeSkillZone::QueryInterface(type, out);
}

void GameModeSkillZoneCapture::StartGamePreData() {
    // The low bit of the random number gives player 0 or 1; GetHonors uses it until someone has a
    // stroke on the hole.
    m_StartPlayer = static_cast<int32_t>(Misc_RandFunc(RANDOM_GAME) & 1u);
}

void GameModeSkillZoneCapture::ClearPerHoleData() {
    GameModeSkillZone::ClearPerHoleData();
    // An empty record holds colour 5, worse than the ring colours 0-4, so the first ring hit on a
    // cup beats it without a special case.
    for (Ring& r : m_Rings) r = {kNoRing, kNobody};
    ForceShotClockOn();
}

void GameModeSkillZoneCapture::SetupNextGolfer() {
    m_ShotClockRanOut = 0;
    ClearPerShotData();
    const PlayerNumber_t p = SetGolferStates();
    if (p == kNobody) return;
    // EndGolferTurn lowers this count every turn, so a count of zero becomes -1 and the next turn
    // leaves the player's chosen target alone.
    if (SZ(p).m_SZShotCount == 0) {
        PointAtCurrentTarget(p);
        TurnGolferToTarget(p);
    }
    skillzone::CopyShotPoint(p);
}

PlayerNumber_t GameModeSkillZoneCapture::GetHonors(PlayerNumber_t skip, uint8_t) {
    if (!AnyStrokeOnHole()) return m_StartPlayer;
    // Everyone is eligible, so turns alternate: after golfer 0 comes 1, or 0 again when 1 is the
    // one to skip.
    return NextEligible(skip, [](PlayerNumber_t) { return true; });
}

// Holding five cups at once ends the hole. Cups stolen since no longer count, because the current
// owners are counted.
bool GameModeSkillZoneCapture::HoleFinished(PlayerNumber_t, uint8_t) {
    const int32_t n = PlayersOfGame();
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (GetTotalTargetsHit(p) > 4) return true;
    return false;
}

void GameModeSkillZoneCapture::EndGolferTurn(PlayerNumber_t player) {
    GameModeBase::EndGolferTurn(player);
    if (!ValidPlayer(player)) return;
    // Every turn starts from the tee; the next SetupNextGolfer then copies that position as the
    // shot's starting point.
    BallBackOnTee(player);
    SZ(player).m_SZShotCount -= 1;
}

void GameModeSkillZoneCapture::RestartHole() {
    // The saved shot-clock option is the player's own; the hole has forced the option on since.
    m_keepSavedShotClock = true;
    ClearPerHoleData();
    m_keepSavedShotClock = false;
    SetStreamingContext();
}

bool GameModeSkillZoneCapture::PickTarget(PlayerNumber_t player) {
    return StepTarget(player, 1);
}

bool GameModeSkillZoneCapture::PickPrevTarget(PlayerNumber_t player) {
    return StepTarget(player, -1);
}

int32_t GameModeSkillZoneCapture::GreenType(PlayerNumber_t, int32_t cup) {
    if (cup < 0 || cup >= kMaxCups) return 0;
    const Ring& r = m_Rings[cup];
    // Tested before the owner, so a locked cup reports 1 whoever holds it.
    if (r.colour == kBullsEye) return 1;
    if (r.owner == 0) return 2;
    if (r.owner == 1) return 3;
    return 0;
}

void GameModeSkillZoneCapture::ShotClockOut() {
    // Set before the turn is closed, so that CheckShotAwards gives nothing for the ball of a
    // timed-out turn.
    m_ShotClockRanOut = 1;
    skillzone::ShotClockRunOut(m_gameData->currentGolfer);
}

namespace {
bool CupRecord(int32_t cup) {
    if (cup >= 0 && cup < GameModeSkillZone::kMaxCups) return true;
    Diag_Printf("ring capture: cup %d is outside the 40 records; an empty record is answered", cup);
    return false;
}
}  // namespace

int32_t GameModeSkillZoneCapture::GetCapturedRingFromIndex(int32_t cup) const {
    return CupRecord(cup) ? m_Rings[cup].colour : kNoRing;
}

int32_t GameModeSkillZoneCapture::GetRingOwnerFromIndex(int32_t cup) const {
    return CupRecord(cup) ? m_Rings[cup].owner : kNobody;
}

// The plain table amount, without the green modifier, so it can differ from what RecomputeMoney
// credits for the same cup.
int32_t GameModeSkillZoneCapture::GetMadeMoneyFromIndex(int32_t cup) const {
    if (!CupRecord(cup) || m_Rings[cup].owner == kNobody) return 0;
    const int32_t colour = m_Rings[cup].colour;
    return colour >= 0 && colour < 5 ? m_greenBonusMoney[colour] : 0;
}

int32_t GameModeSkillZoneCapture::GetTotalTargetsHit(PlayerNumber_t player) const {
    int32_t n = 0;
    for (const Ring& r : m_Rings)
        if (r.owner == player) ++n;
    return n;
}

// The cup whose record describes the player's ball: the nearest one, provided the ball lies on
// ring material. Otherwise -1, which the two getters below pass on; an unowned cup instead gives
// owner 4 and colour 5.
int32_t GameModeSkillZoneCapture::ShownCup(PlayerNumber_t player) const {
    if (!ValidPlayer(player)) return -1;
    const PhysicsBall_t& ball = GetGamePlayer(player)->shot.ball;
    if (GetBullsEyeColor(ball.currentMaterial) == kNoRing) return -1;
    return NearestCup(ball.position);
}

int32_t GameModeSkillZoneCapture::GetTargetOwner(PlayerNumber_t player) const {
    const int32_t c = ShownCup(player);
    return c < 0 ? -1 : m_Rings[c].owner;
}

int32_t GameModeSkillZoneCapture::GetBestRingOwned(PlayerNumber_t player) const {
    const int32_t c = ShownCup(player);
    return c < 0 ? -1 : m_Rings[c].colour;
}

void GameModeSkillZoneCapture::RecomputeMoney() {
    for (PlayerNumber_t p = 0; p < 4; ++p) SZ(p).m_SZMoney = 0;
    for (int32_t i = 0; i < kMaxCups; ++i) {
        const Ring& r = m_Rings[i];
        if (!ValidPlayer(r.owner) || r.colour < 0 || r.colour >= 5) continue;
        SZ(r.owner).m_SZMoney += ModifiedMoney(m_greenBonusMoney[r.colour], i);
    }
}

void GameModeSkillZoneCapture::CheckShotAwards(PlayerNumber_t player) {
    if (m_ShotClockRanOut || !ValidPlayer(player) || !IsRingShot(player)) return;
    GamePlayerSkillZone& z = SZ(player);
    const int32_t m = BallMaterial(player);
    const int32_t c = NearestCup(GetGamePlayer(player)->shot.ball.position);
    const int32_t k = GetBullsEyeColor(m);
    // This is the surface's value for the pop-up, shown even when the cup does not change hands;
    // the player's money comes from the records alone.
    m_ShotEarned = ModifiedMoney(GetSurfaceIDScore(m), c);
    RecomputeMoney();
    // A hole without cups has nothing to capture.
    if (c < 0) return;

    Ring& ring = m_Rings[c];
    const char* key;
    if (ring.colour == kBullsEye) {
        Gaud_TargetClosedOut();
        key = "UI_TargetClosed";
    } else if (k >= ring.colour) {
        key = "UI_BestRingNotExceeded";
    } else {
        if (ring.owner == kNobody) {
            key = "UI_TargetCaptured";
        } else if (ring.owner == player) {
            key = "UI_RingImproved";
        } else {
            key = "UI_TargetStolen";
            z.m_SZCounterE += 1;
        }
        // The locked message replaces the captured, improved or stolen one, but a steal has
        // already been counted.
        if (k == kBullsEye) {
            z.m_SZBullsEyes += 1;
            key = "UI_TargetLocked";
        }
        ring = {k, player};
        AppendShotRing(player, m);
        const int32_t hole = RoundHole();
        if (hole >= 0) z.m_SZAwardsCount[hole] += 1;
        if (!gg.replaying) RingEffects(player, k, false);
        // The owners' values follow the capture at once, so the capture that ends the game is paid.
        RecomputeMoney();
    }
    SetSkillZoneUITextAndMessage(m, m_ShotEarned, Locale_GetString(key));
}

void GameModeSkillZoneCapture::EndGame() {
    const int32_t n = PlayersOfGame();
    for (PlayerNumber_t p = 0; p < n; ++p) {
        // Only a player holding at least five cups is paid; anyone else's total is wiped, whatever
        // their cups were worth.
        if (GetTotalTargetsHit(p) > 4)
            GM_Earnings_AwardWinnings(p, SZ(p).m_SZMoney, nullptr, 0);
        else
            SZ(p).m_SZMoney = 0;
    }
    RestoreShotClock();
}

void GameModeSkillZoneCapture::Shutdown() {
    // Covers a game shut down without reaching EndGame, which would otherwise leave the shot-clock
    // option forced on.
    RestoreShotClock();
}
