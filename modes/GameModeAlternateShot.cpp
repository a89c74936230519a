/*
 * Plays a team match of partners 0 and 1 against 2 and 3, with one ball a team passed between the
 * partners. A team is named by its first player, so p & 2 gives a player's team and ^ 2 the other
 * one. GetHonors picks the hitter from m_NextHitter and the ball positions; EndGolferTurn then
 * copies the ball to the partner and moves the turn. In greensome and bloodsome the copy waits
 * until both partners have teed off and one ball is chosen. EndHole scores the hole and resets the
 * turn state for the next.
 */
#include "modes/GameModeAlternateShot.h"

#include <utility>

#include "frontend/FE_Options.h"
#include "hud/UIShotSelect.h"
#include "career/GameEarnings.h"
#include "career/GameModeDriver.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "hud/GUI.h"
#include "modes/MatchRules.h"
#include "modes/StrokeRules.h"
#include "platform/base/Diag.h"

using namespace modes;

uint8_t BloodGreenSome::m_ModeActive = 0;
uint8_t BloodGreenSome::m_GreensomeMode = 1;
// Indexed by lie: a ball 50 from the pin counts as 70 with factor 1.4 and as 25 with factor 0.5.
const float BloodGreenSome::m_LieModifiers[18] = {1.0f, 1.0f, 1.0f, 1.2f, 1.3f, 1.4f, 1.3f, 1.4f, 1.5f,
                                                  0.5f, 1.1f, 1.1f, 1.0f, 100.0f, 1.0f, 1.0f, 200.0f, 1.0f};

namespace {

constexpr int32_t kMaxMark = 11;

int32_t Cur() {
    return HoleIndex(*GameMgr()->GetGameData());
}

// m_GreensomeMode is 1 from the start, so it counts only together with m_ModeActive.
bool Greensome() {
    return BloodGreenSome::m_ModeActive && BloodGreenSome::m_GreensomeMode;
}

bool Bloodsome() {
    return BloodGreenSome::m_ModeActive && !BloodGreenSome::m_GreensomeMode;
}

bool PickedUp(PlayerNumber_t p) {
    return GetGamePlayer(p)->flagBytes[kFlagPickedUp] != 0;
}

}  // namespace

GameModeAlternateShot::GameModeAlternateShot() {
    ResetVars();
    for (uint8_t& pass : m_PassTurnAfterShot) pass = 1;
    m_NumShotSelections = 0;
    m_SelectingShot = 0;
}

PlayerNumber_t GameModeAlternateShot::GetPartnerIndex(int32_t player) {
    switch (player) {
        case 0: return 1;
        case 1: return 0;
        case 2: return 3;
        case 3: return 2;
        default: return kNobody;
    }
}

bool GameModeAlternateShot::IsAITeam(PlayerNumber_t player) {
    if (player < 0 || player >= 4) return false;
    return PLR_IsAIPlayer(player) && PLR_IsAIPlayer(GetPartnerIndex(player));
}

int32_t GameModeAlternateShot::InGreenBloodsome() {
    if (!BloodGreenSome::m_ModeActive) return 0;
    return BloodGreenSome::m_GreensomeMode ? 1 : 2;
}

// Pass 0 or 2. One picked-up ball ends the hole for both partners, but holing out needs both in
// the cup, since in the variants a partner may still have a tee shot to come.
bool GameModeAlternateShot::TeamFinished(PlayerNumber_t first) {
    const PlayerNumber_t a = first;
    const PlayerNumber_t b = first + 1;
    return PickedUp(a) || PickedUp(b) || (InCup(a) && InCup(b));
}

int32_t GameModeAlternateShot::TeamMark(PlayerNumber_t first) {
    const int32_t i = Cur();
    const int32_t sa = Strokes(first, i);
    const int32_t sb = Strokes(first + 1, i);
    // A partner who has not teed off could still hole the tee shot, so 1 is the best score left.
    if (Greensome() && (sa == 0 || sb == 0)) return 1;
    const int32_t s = sa > sb ? sa : sb;
    // A ball not yet in the cup needs at least one more stroke: counts of 4 and 3 give 5. Marks
    // above 11 are cut to 11.
    const int32_t mark = InCup(first) ? s : s + 1;
    return mark < kMaxMark ? mark : kMaxMark;
}

int32_t GameModeAlternateShot::TeamHolesWon(PlayerNumber_t first) {
    return HolesWon(first) + HolesWon(first + 1);
}

float GameModeAlternateShot::WeightedDistance(PlayerNumber_t player) const {
    const int32_t lie = Lie(player);
    const float factor = lie >= 0 && lie < 18 ? BloodGreenSome::m_LieModifiers[lie] : 1.0f;
    return DistanceToPin(*this, player) * factor;
}

void GameModeAlternateShot::Init() {
    IGameData& g = *m_gameData;
    g.maxGolfers = 4;
    g.minGolfers = 4;
    g.mulliganType = 0;
    g.scoreType = 1;
    g.currentRound = 0;
    g.teamPlay = 1;
    g.playoffMode = 0;
    m_tapIns = 0;
    Reset();
    for (uint8_t& pass : m_PassTurnAfterShot) pass = 1;
    m_NumShotSelections = 0;
}

void GameModeAlternateShot::Reset() {
    m_NextHitter[0] = m_NextHitter[1] = 0;
}

void GameModeAlternateShot::GetCurrentScoreString(char* buffer, int32_t size) {
    const PlayerNumber_t g = GM_vGetCurrentGolferIndex();
    if (g < 0 || g >= 4) return;
    const PlayerNumber_t mine = g & 2;
    StandingString(buffer, size, TeamHolesWon(mine), TeamHolesWon(mine ^ 2));
}

void GameModeAlternateShot::SetupNextGolfer() {
    const PlayerNumber_t next = GetHonors(kNobody, 0);
    m_gameData->currentGolfer = next;
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p) GOLFERSTATE_Set(p == next ? GSTATE_PRE_SHOT : GSTATE_WAIT, p);
}

PlayerNumber_t GameModeAlternateShot::GetTeeHonors(PlayerNumber_t skip) const {
    const IGameData& g = *m_gameData;
    const int32_t cur = Cur();
    PlayerNumber_t order[4] = {0, 1, 2, 3};
    // Later wins overwrite earlier ones and a halved hole changes nothing, so the winner of the
    // latest decided hole leads: if 2 and 3 won hole 5 and hole 6 was halved, they still tee off
    // first on hole 7.
    for (int32_t h = 0; h < (cur < 0 ? 0 : cur); ++h) {
        if (!g.holeSelected[h]) continue;
        const int32_t won0 = WonMark(0, h) + WonMark(1, h);
        const int32_t won1 = WonMark(2, h) + WonMark(3, h);
        if (won0 > 0) {
            order[0] = 0, order[1] = 1, order[2] = 2, order[3] = 3;
        } else if (won1 > 0) {
            order[0] = 2, order[1] = 3, order[2] = 0, order[3] = 1;
        }
    }
    const int32_t n = NumPlayers();
    int32_t least = 99999;
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (Strokes(p, cur) < least) least = Strokes(p, cur);
    for (PlayerNumber_t p : order) {
        if (p >= n || p == skip || Lie(p) != modes::kLieNotPlayed || !NextHitter(p) || TeamFinished(p & 2)) continue;
        if (Strokes(p, cur) == least) return p;
    }
    return kNobody;
}

PlayerNumber_t GameModeAlternateShot::GetHonors(PlayerNumber_t skip, uint8_t) {
    const PlayerNumber_t tee = GetTeeHonors(skip);
    if (tee != kNobody) return tee;
    const int32_t n = NumPlayers();
    // The first pass leaves out balls on the green, so a shot from 5 away off the green comes
    // before a putt from 10. The second pass lets them in. Equal distances go to the lower player
    // number.
    for (int32_t pass = 0; pass < 2; ++pass) {
        PlayerNumber_t away = kNobody;
        float farthest = 0.0f;
        for (PlayerNumber_t p = 0; p < n; ++p) {
            if (p == skip || InCup(p) || !NextHitter(p) || TeamFinished(p & 2)) continue;
            if (pass == 0 && Lie(p) == modes::kLieGreen) continue;
            const float d = DistanceToPin(*this, p);
            if (d > farthest) {
                farthest = d;
                away = p;
            }
        }
        if (away != kNobody) return away;
    }
    // SetupNextGolfer passes kNobody and stores the result as the current golfer, so it gets
    // player 0 when no one qualifies. A caller that skips a player gets kNobody.
    return skip == kNobody ? 0 : kNobody;
}

bool GameModeAlternateShot::ShouldSelectShot(PlayerNumber_t player) {
    if (player < 0 || player >= 4) return false;
    const int32_t i = Cur();
    const int32_t sp = Strokes(player, i);
    const int32_t sq = Strokes(GetPartnerIndex(player), i);
    // Due once both partners have a stroke: counts of 1 and 0 give no, 1 and 1 give yes.
    // m_NumShotSelections, raised in EndGolferTurn and cleared in EndHole, allows two choices a
    // hole, one for each team, so later shots ask for none.
    m_SelectingShot = BloodGreenSome::m_ModeActive && sp >= 1 && sq >= 1 && m_NumShotSelections < 2 ? 1 : 0;
    return m_SelectingShot != 0;
}

bool GameModeAlternateShot::HighlightSecond(PlayerNumber_t player) const {
    if (player < 0 || player >= 4) return false;
    const float own = WeightedDistance(player);
    const float partner = WeightedDistance(GetPartnerIndex(player));
    // In greensome the team wants its better ball; in bloodsome the opponents want to leave it the
    // worse one. With weighted distances of 120 own and 90 partner, greensome gives true and
    // bloodsome false.
    if (Greensome()) return partner < own;
    if (Bloodsome()) return own < partner;
    return false;
}

void GameModeAlternateShot::GetGolferNames(char* first, char* second) const {
    const PlayerNumber_t g = GM_vGetCurrentGolferIndex();
    if (first) GM_vGetGolferName(g, first, 30);
    if (second) GM_vGetGolferName(GetPartnerIndex(g), second, 30);
}

void GameModeAlternateShot::EndGolferTurn(PlayerNumber_t p) {
    GameModeBase::EndGolferTurn(p);
    if (p < 0 || p >= 4) return;
    const PlayerNumber_t q = GetPartnerIndex(p);
    const int32_t i = Cur();
    const int32_t sp = Strokes(p, i);
    const int32_t sq = Strokes(q, i);
    PlayerNumber_t source = p;
    PlayerNumber_t destination = q;
    // While a partner in a variant has not teed off, the two balls must stay separate, so nothing
    // is copied and only the turn moves on.
    if (!(BloodGreenSome::m_ModeActive && (sp == 0 || sq == 0))) {
        ShouldSelectShot(p);
        if (m_SelectingShot) {
            // In bloodsome the first player of the other team stands for the choosers. A team with
            // even one human uses the choice stored by SetShotSelected.
            const PlayerNumber_t chooser = Bloodsome() ? (p < 2 ? 2 : 0) : p;
            bool partnersBall;
            if (IsAITeam(chooser))
                partnersBall = Greensome() ? WeightedDistance(q) < WeightedDistance(p)
                                           : WeightedDistance(p) < WeightedDistance(q);
            else
                partnersBall = m_SecondShotSelected != 0;
            ++m_NumShotSelections;
            if (partnersBall) {
                // The partner whose ball is dropped hits next. If 1 tees off after 0 and 0's ball
                // is taken, the turn must stay with 1, so this flag stops the flip below; if 1's
                // own ball is taken, the flip gives the turn to 0.
                m_PassTurnAfterShot[q] = 0;
                std::swap(source, destination);
            }
        }
        GM_BumpBallForObstructions(p);
        GamePlayer* from = GetGamePlayer(source);
        GamePlayer* to = GetGamePlayer(destination);
        to->shot.ball = from->shot.ball;
        // Copying the ball copies its owner too, so the owner has to be set again afterwards, here
        // and for the predicted ball.
        to->shot.ball.owner = destination;
        to->shot.inPlay = from->shot.inPlay;
        to->predictedBall = from->predictedBall;
        to->predictedBall.owner = destination;
        if (i >= 0) to->hole.strokes[i] = from->hole.strokes[i];
    }
    if (m_PassTurnAfterShot[source]) m_NextHitter[p >> 1] ^= 1;
    m_PassTurnAfterShot[source] = 1;
    gUIShotSelect.mDone = 0;
}

// The round analysis's what-if hole-out would keep the asking team's finish out of these tests; nothing
// sets it, so each team's finish counts.
bool GameModeAlternateShot::HoleFinished(PlayerNumber_t, uint8_t) {
    const IGameData& g = *m_gameData;
    if (TeamFinished(0) && TeamFinished(2)) return true;
    if (g.specials) return false;
    auto finished = [&](PlayerNumber_t first) { return TeamFinished(first); };
    if (finished(0) && TeamMark(0) < TeamMark(2)) return true;
    if (finished(2) && TeamMark(2) < TeamMark(0)) return true;
    // Counts the selected holes from this one on. A team ahead by exactly that number needs only a
    // half: 3 up with 3 to play becomes 3 up with 2 left, which cannot be caught.
    const int32_t r = SelectedFrom(g, Cur());
    if (finished(0) && TeamHolesWon(2) + r == TeamHolesWon(0) && TeamMark(0) <= TeamMark(2)) return true;
    if (finished(2) && TeamHolesWon(0) + r == TeamHolesWon(2) && TeamMark(2) <= TeamMark(0)) return true;
    return false;
}

int32_t GameModeAlternateShot::GetHoleWinner() {
    if (TeamFinished(0) && TeamMark(0) < TeamMark(2)) return 0;
    if (TeamFinished(2) && TeamMark(2) < TeamMark(0)) return 2;
    return kNobody;
}

void GameModeAlternateShot::EndHole() {
    const int32_t i = Cur();
    if (i < 0) {
        Diag_Printf("alternate shot: round hole %d is outside 0-17; no hole is scored",
                    m_gameData->currentHoleIndex);
        return;
    }
    CopyStandings(i);
    const int32_t w = GetHoleWinner();
    if (w == 0 || w == 2) {
        WinHole(w, i);
        GUI_QueUIMessageMessage(kMsgHoleWon, w, 0, 0);
    } else {
        GUI_QueUIMessageMessage(kMsgHoleHalved, 0, 0, 0);
    }
    int32_t played = 0;
    for (int32_t h = 0; h <= i; ++h)
        if (m_gameData->holeSelected[h]) ++played;
    // Partners take turns at teeing off: 0 and 2 on the first hole played, 1 and 3 on the second.
    // Counting selected holes, not hole numbers, keeps this order when holes are left out of the
    // round.
    m_NextHitter[0] = m_NextHitter[1] = played % 2;
    for (uint8_t& pass : m_PassTurnAfterShot) pass = 1;
    m_NumShotSelections = 0;
}

// A nonzero flag only asks; 0 also sets up another playoff hole while the teams are level. Before
// a playoff, 3 wins to 0 with 2 holes left is finished, but 2 to 0 with 2 left is not.
bool GameModeAlternateShot::GameFinished(uint8_t flag) {
    IGameData& g = *m_gameData;
    if (g.playoffMode) {
        if (TeamHolesWon(0) != TeamHolesWon(2)) return true;
        if (!flag) {
            ++g.playoffHoleCount;
            GM_Pick_PlayOffHole();
            ClearEveryPlayersHoles();
            tiedQue = kTiedPlayoff;
        }
        return false;
    }
    const int32_t after = SelectedFrom(g, g.currentHoleIndex + 1);
    if (after == 0) return !GoToPlayoff(flag);
    return TeamHolesWon(0) + after < TeamHolesWon(2) || TeamHolesWon(2) + after < TeamHolesWon(0);
}

bool GameModeAlternateShot::GoToPlayoff(uint8_t flag) {
    IGameData& g = *m_gameData;
    if (SelectedFrom(g, g.currentHoleIndex + 1) > 0 || TeamHolesWon(0) != TeamHolesWon(2)) return false;
    if (flag) return true;
    StartPlayoffHole(*this, true);
    tiedQue = kTiedPlayoff;
    return true;
}

void GameModeAlternateShot::EndGame() {
    const IGameData& g = *m_gameData;
    const PlayerNumber_t w = TeamHolesWon(0) > TeamHolesWon(2) ? 0 : 2;
    const PlayerNumber_t l = w ^ 2;
    const int32_t margin = TeamHolesWon(w) - TeamHolesWon(l);
    const int32_t selected = SelectedHoles(g);
    if (selected >= kWagerMinHoles || g.playoffMode) {
        if (w == 0)
            GM_Earnings_ProcessGameWager(1, 1, 1, 3, 3);
        else
            GM_Earnings_ProcessGameWager(1, 3, 3, 1, 1);
    } else {
        ReturnStakes(*this);
    }
    if (!DriverIs(GM_DRIVER_QUICKPLAY)) return;
    GUI_QueUIMessageMessage(kMsgGameWinner, w, 0, 0);
    const bool fullRound = g.playoffMode ? g.fullRoundBeforePlayoff != 0 : selected == kRoundHoles;
    if (!fullRound) return;
    const int32_t amount = GM_Earnings_GetStrokeWinningsTeam(w, l, margin, nullptr);
    if (amount == 0 || !PLR_IsHumanTeam(w)) return;
    // Each partner is paid the whole amount, not half of it.
    for (PlayerNumber_t p : {w, w + 1}) PayPlayer(p, amount);
}

bool GameModeAlternateShot::IsMidRoundSaveAllowedNow(PlayerNumber_t p) {
    // Both partners are checked, so one ball in the cup is enough to bar a save.
    for (PlayerNumber_t player : {p, GetPartnerIndex(p)}) {
        if (player < 0 || player >= 4 || !GetGamePlayerCoreShotInfo(player)) return false;
        if (InCup(player) || HoleFinished(player, 0)) return false;
    }
    return true;
}
