/*
 * Runs a round in which the players take turns at one shared ball. A shot ends in EndGolferTurn,
 * which charges lost turns against the circle of the previous lie, copies the ball to the other
 * players, draws the new circle and passes the honour on; SetupNextGolfer then puts the new honour
 * holder in play. Once a ball is in the cup the honour stays where it is until EndHole has scored
 * the hole and picked the next starter. GameFinished, GoToPlayoff and GetWinner work from the
 * results that EndHole records.
 */
#include "modes/GameModeOneBall.h"

#include "career/GameEarnings.h"
#include "career/GameModeDriver.h"
#include "career/GolferBonus.h"
#include "core/Locale.h"
#include "core/sfstring.h"
#include "frontend/UIMainMenu.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "golferstate/GolferState.h"
#include "hud/GUI.h"
#include "modes/MatchRules.h"
#include "modes/StrokeRules.h"
#include "platform/base/Diag.h"
#include "ui/UICheckedFormat.h"

using namespace modes;

namespace {

constexpr uint32_t kBallNotInPlay = 0x4000;
// The course and round hole whose circle is held wide open.
constexpr int32_t kWideCourse = 16;
constexpr int32_t kWideHole = 5;
// A turn search gives up after this many steps (every player out of play).
constexpr int32_t kMaxTurnSteps = 64;

}  // namespace

// The pairs are fixed, so player & 2 gives a team's first member; GetHoleWinner and
// GetCurrentScoreString depend on that.
PlayerNumber_t GameModeOneBall::GetTeamMember(PlayerNumber_t player) const {
    if (!m_bTeams) return player;
    switch (player) {
        case 0: return 1;
        case 1: return 0;
        case 2: return 3;
        case 3: return 2;
        default: return kNobody;
    }
}

int32_t GameModeOneBall::Points(PlayerNumber_t player, int32_t lastHole) {
    int32_t total = 0;
    // A lastHole of -1 skips the loop and gives 0, which is what the score string gets on the
    // first hole.
    for (int32_t i = 0; i <= lastHole && i < kRoundHoles; ++i) total += GetGamePlayer(player)->hole.points[i];
    return total;
}

void GameModeOneBall::Init() {
    IGameData& g = *m_gameData;
    m_strokeLimit = 0;
    m_bTeams = gUIMainMenu.mTo == 1 ? 1 : 0;
    m_bUseOneBallAI = 0;
    g.maxGolfers = 4;
    g.minGolfers = m_bTeams ? 4 : 2;
    g.mulliganType = 0;
    // Teams and two single players are scored as a match, three or four single players by points.
    // GetScoreDisplayMode and GetCurrentScoreString make the same split.
    g.scoreType = m_bTeams || GamePlayerMgr()->mNumPlayers == 2 ? 1 : 8;
    g.currentRound = 0;
    g.teamPlay = m_bTeams;
    g.playoffMode = 0;
    m_tapIns = 0;
    m_holeShotStats = 0;
    m_Honors = m_HoleStarter = 0;
    m_LastHitter[0] = m_TeeStarter[0] = 0;
    // One entry per team: players 0-1, then players 2-3. An entry is swapped to the partner before
    // it is used, so with 0 and 3 stored player 0 opens the round, player 2 hits second and player
    // 1 third.
    m_LastHitter[1] = m_TeeStarter[1] = 3;
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        m_LostTurns[p] = 0;
        // 4 is kNobody and means still in play; GoToPlayoff writes the player's own number here to
        // take him out.
        m_InPlay[p] = 4;
        for (int32_t i = 0; i < kRoundHoles; ++i) {
            GetGamePlayer(p)->hole.strokes[i] = 0;
            GetGamePlayer(p)->hole.points[i] = 0;
        }
    }
    m_bCircleDrawn = 0;
    m_bCircleValid = 1;
}

int32_t GameModeOneBall::GetScoreDisplayMode(uint8_t flag) {
    if (flag) return 0;
    return m_bTeams || NumPlayers() == 2 ? 2 : 3;
}

// EndGolferTurn judges a shot against m_fCircleRadius, so the new circle may be set only after
// that shot has been judged.
void GameModeOneBall::DrawCircleofTrust(PlayerNumber_t player) {
    if (player < 0 || player >= 4) return;
    const float r = DistanceToPin(*this, player) * 0.5f;
    m_bCircleValid = 1;
    m_bCircleDrawn = r > 0.1f;
    // The weight follows the plain half distance, before the radius is widened below.
    m_fCircleWeight = r > 100.0f ? 1.0f : r > 30.0f ? 0.8f : r > 3.0f ? 0.5f : r > 0.8f ? 0.1f : 0.03f;
    // From 200 upwards the radius grows twice as fast, after a step: a ball 400 from the hole has
    // r = 200 and a radius of 225, a ball 480 away has 240 and 305.
    m_fCircleRadius = r >= 200.0f ? 2.0f * r - 175.0f : r;
    // On this hole a radius above 170 becomes 280 from either side: 180 is widened, 305 is cut
    // back.
    if (m_gameData->currentCourse == kWideCourse && m_gameData->currentHoleIndex == kWideHole &&
        m_fCircleRadius > 170.0f)
        m_fCircleRadius = 280.0f;
}

void GameModeOneBall::SetupNextGolfer() {
    const PlayerNumber_t next = GetHonors(kNobody, 0);
    m_gameData->currentGolfer = next;
    const int32_t n = NumPlayers();
    // EndGolferTurn copies whole balls, flags included, so the in-play flag has to be set afresh
    // for each player before every shot.
    for (PlayerNumber_t p = 0; p < n; ++p) {
        PhysicsBall_t& ball = GetGamePlayer(p)->shot.ball;
        if (p == next) {
            ball.flags &= ~kBallNotInPlay;
            GOLFERSTATE_Set(GSTATE_PRE_SHOT, p);
        } else {
            ball.flags |= kBallNotInPlay;
            GOLFERSTATE_Set(GSTATE_WAIT, p);
        }
    }
    // EndHole clears m_bCircleDrawn, so the first golfer of a hole gets his circle here; later the
    // one from EndGolferTurn stands.
    if (!m_bCircleDrawn) DrawCircleofTrust(next);
}

// Changes nothing but the caller's Turn, so NextHonors can look ahead with the same rules that
// EndGolferTurn then commits.
void GameModeOneBall::ChooseNext(Turn& turn) const {
    const int32_t n = NumPlayers();
    if (n <= 0) return;
    if (!m_bTeams) {
        for (int32_t step = 0; step < kMaxTurnSteps; ++step) {
            turn.honors = (turn.honors + 1) % n;
            const PlayerNumber_t p = turn.honors;
            if (m_InPlay[p] != kNobody) continue;
            // A lost turn is served by being passed over. With two players and one lost turn for
            // player 0, player 1 hits, the search passes 0 and lowers his count to 0, and player 1
            // hits again.
            if (turn.lostTurns[p] > 0) {
                --turn.lostTurns[p];
                continue;
            }
            return;
        }
        Diag_Printf("one ball: no player can take the next turn; the honour stays with player %d", turn.honors);
        return;
    }
    // The team that did not hit last is asked first.
    int32_t team = turn.honors >= 2 ? 0 : 1;
    for (int32_t step = 0; step < kMaxTurnSteps; ++step) {
        const int32_t previous = turn.lastHitter[team];
        const PlayerNumber_t member = GetTeamMember(previous);
        if (member < 0 || member >= 4) return;
        turn.lastHitter[team] = member;
        turn.honors = member;
        if (turn.lostTurns[member] <= 0) return;
        // Partners carry the same debt, so a served turn comes off both. Putting lastHitter back
        // keeps the same member next in line for when his team is asked again, and the loop goes
        // on to the other team.
        --turn.lostTurns[member];
        --turn.lostTurns[GetTeamMember(member)];
        turn.lastHitter[team] = previous;
        team ^= 1;
    }
    Diag_Printf("one ball: no team can take the next turn; the honour stays with player %d", turn.honors);
}

PlayerNumber_t GameModeOneBall::NextHonors() const {
    Turn turn{m_Honors, {m_LostTurns[0], m_LostTurns[1], m_LostTurns[2], m_LostTurns[3]},
              {m_LastHitter[0], m_LastHitter[1]}};
    ChooseNext(turn);
    return turn.honors;
}

void GameModeOneBall::EndGolferTurn(PlayerNumber_t player) {
    GameModeBase::EndGolferTurn(player);
    if (player < 0 || player >= 4) return;
    GamePlayer* gp = GetGamePlayer(player);
    if (!InCup(player)) {
        const float d = DistanceToPin(*this, player);
        int32_t lost = 0;
        // The radius is still that of the circle the shot was played from. With a radius of 50, a
        // ball stopping 60 from the hole costs one turn and one more than 200 away costs two; out
        // of bounds costs two at any distance.
        if (GM_GetGolferBonus(player)->outOfBounds || d > 100.0f + 2.0f * m_fCircleRadius)
            lost = 2;
        else if (d > m_fCircleRadius)
            lost = 1;
        m_LostTurns[player] += lost;
        const PlayerNumber_t partner = GetTeamMember(player);
        // The partner is charged too, which keeps the pair's counts equal as ChooseNext expects.
        if (m_bTeams && partner >= 0 && partner < 4) m_LostTurns[partner] += lost;
        // The bump comes before the copying, so that the others receive the ball where it finally
        // lies.
        GM_BumpBallForObstructions(player);
        const int32_t n = NumPlayers();
        for (PlayerNumber_t p = 0; p < n; ++p) {
            if (p == player) continue;
            GetGamePlayer(p)->shot.ball = gp->shot.ball;
            // The copy brings the shooter's number along, so the owner has to be written again.
            GetGamePlayer(p)->shot.ball.owner = p;
        }
    }
    DrawCircleofTrust(player);
    // On a finished hole the honour and the lost turns stay as they are, because EndHole needs
    // both to find the runners-up.
    if (HoleFinished(player, 0)) return;
    Turn turn{m_Honors, {m_LostTurns[0], m_LostTurns[1], m_LostTurns[2], m_LostTurns[3]},
              {m_LastHitter[0], m_LastHitter[1]}};
    ChooseNext(turn);
    m_Honors = turn.honors;
    for (int32_t k = 0; k < 4; ++k) m_LostTurns[k] = turn.lostTurns[k];
    m_LastHitter[0] = turn.lastHitter[0];
    m_LastHitter[1] = turn.lastHitter[1];
}

void GameModeOneBall::ShowPreSwingLowImpactMessages() {
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (m_LostTurns[p] > 0) GUI_QueUIMessageMessage(kMsgLostTurns, p, 0, 0);
}

bool GameModeOneBall::HoleFinished(PlayerNumber_t, uint8_t) {
    // The ball is shared, so one player in the cup ends the hole for everybody.
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (InCup(p)) return true;
    return false;
}

int32_t GameModeOneBall::GetHoleWinner() {
    for (PlayerNumber_t p = NumPlayers() - 1; p >= 0; --p) {
        if (!InCup(p)) continue;
        // A team is named by its first member: player 3 gives 3 & 2 = 2.
        if (m_bTeams) return p & 2;
        return p;
    }
    return kNobody;
}

// Single players start the holes in number order. Teams alternate, and each swaps its starter from
// one of its holes to the next, so the starts run 0, 2, 1, 3 and then 0 again.
void GameModeOneBall::NextHoleStarter() {
    const int32_t n = NumPlayers();
    if (!m_bTeams) {
        m_HoleStarter = n > 0 ? (m_HoleStarter + 1) % n : 0;
        return;
    }
    const int32_t team = m_HoleStarter >= 2 ? 0 : 1;
    const PlayerNumber_t next = GetTeamMember(m_TeeStarter[team]);
    if (next >= 0 && next < 4) m_TeeStarter[team] = next;
    m_HoleStarter = m_TeeStarter[team];
    // The starter counts as his team's last hitter, so his partner plays the team's next shot.
    m_LastHitter[team] = m_HoleStarter;
}

void GameModeOneBall::EndHole() {
    const int32_t i = HoleIndex(*m_gameData);
    if (i < 0) {
        Diag_Printf("one ball: round hole %d is outside 0-17; no hole is scored", m_gameData->currentHoleIndex);
        return;
    }
    // Called before this hole's points are written, so the standings it copies do not include
    // them.
    CopyStandings(i);
    GameModeBase* current = GameMgr()->GetGameMode();
    const int32_t w = current ? current->GetHoleWinner() : GetHoleWinner();
    if (w < 0 || w >= 4) return;
    const int32_t n = NumPlayers();
    const PlayerNumber_t h = m_Honors;
    auto score = [&](PlayerNumber_t p, int32_t points, bool won) {
        if (p < 0 || p >= 4) return;
        GetGamePlayer(p)->hole.points[i] = points;
        if (won) GetGamePlayer(p)->hole.gameScore += 1;
    };
    // Runners-up are the players due to hit after the one who holed out. One who still owes lost
    // turns gets nothing, and his points go to no one else. With four players and player 2 holing
    // out, player 3 can get 2 points and player 0 can get 1.
    auto runnerUp = [&](PlayerNumber_t p, int32_t points) {
        if (m_LostTurns[p] == 0 && !m_gameData->playoffMode) score(p, points, false);
    };
    if (n == 2) {
        score(w, 1, true);
    } else if (n == 3) {
        score(w, 4, true);
        runnerUp((h + 1) % 3, 2);
    } else if (n == 4 && !m_bTeams) {
        score(w, 4, true);
        runnerUp((h + 1) % 4, 2);
        runnerUp((h + 2) % 4, 1);
    } else if (n == 4) {
        score(w, 1, true);
        score(GetTeamMember(w), 1, true);
    }
    GUI_QueUIMessageMessage(kMsgHoleWon, w, 0, 0);
    NextHoleStarter();
    m_Honors = m_HoleStarter;
    // The lost turns are cleared only after the scoring, since the runner-up rule reads them.
    for (int32_t& lost : m_LostTurns) lost = 0;
    m_bCircleDrawn = 0;
}

bool GameModeOneBall::GameFinished(uint8_t checkOnly) {
    const IGameData& g = *m_gameData;
    if (g.playoffMode) return true;
    const int32_t left = SelectedFrom(g, g.currentHoleIndex + 1);
    if (left == 0) return !GoToPlayoff(checkOnly);
    const int32_t n = NumPlayers();
    if (n == 2) {
        const int32_t extra = StarMatchExtra();
        // The lead must be greater than the holes left plus the extra. With no extra and two holes
        // left, 4 to 1 is decided (4 > 3) but 3 to 1 is not.
        return HolesWon(0) > HolesWon(1) + extra + left || HolesWon(1) > HolesWon(0) + extra + left;
    }
    if (!m_bTeams) {
        int32_t highest = 0;
        int32_t second = 0;
        for (PlayerNumber_t p = 0; p < n; ++p) {
            const int32_t t = Points(p, g.currentHoleIndex);
            if (t > highest) {
                second = highest;
                highest = t;
            } else if (t > second) {
                second = t;
            }
        }
        // A hole pays at most 4 points. With two holes left, 20 against 11 ends the game (19 < 20)
        // and 20 against 12 plays on. A tie for the lead makes both values equal, so it plays on
        // too.
        return second + 4 * left < highest;
    }
    return HolesWon(0) > HolesWon(2) + left || HolesWon(2) > HolesWon(0) + left;
}

// Returns true when first place is tied after the last selected hole. checkOnly holds back just
// the start of the playoff hole and tiedQue; the players taken out, the starter and the honour are
// set either way.
bool GameModeOneBall::GoToPlayoff(uint8_t checkOnly) {
    IGameData& g = *m_gameData;
    if (SelectedFrom(g, g.currentHoleIndex + 1) > 0) return false;
    const int32_t n = NumPlayers();
    if (!m_bTeams) {
        int32_t top = 0;
        int32_t atTop = 0;
        for (PlayerNumber_t p = 0; p < n; ++p) top = Points(p) > top ? Points(p) : top;
        // A tie at zero points does not count. With 12, 12 and 7 points atTop is 2, and the loop
        // below takes player 2 out.
        for (PlayerNumber_t p = 0; p < n; ++p) atTop += top > 0 && Points(p) == top ? 1 : 0;
        if (atTop < 2) return false;
        for (PlayerNumber_t p = 0; p < n; ++p) {
            if (Points(p) >= top) continue;
            m_InPlay[p] = p;
            GetGamePlayer(p)->flagBytes[kFlagTournament] = 1;
        }
        // The starter must be someone still in play; n steps are enough to try everybody once.
        for (int32_t step = 0; step < n && m_InPlay[m_HoleStarter] != kNobody; ++step)
            m_HoleStarter = (m_HoleStarter + 1) % n;
    } else {
        // EndHole gives both partners the same points, so players 0 and 2 stand for their teams.
        if (Points(0) != Points(2)) return false;
        NextHoleStarter();
    }
    m_Honors = m_HoleStarter;
    if (checkOnly) return true;
    StartPlayoffHole(*this, true);
    tiedQue = kTiedPlayoff;
    return true;
}

PlayerNumber_t GameModeOneBall::GetWinner(int32_t place) const {
    if (m_bTeams) {
        const bool twoBehind = Points(2) < Points(0);
        if (place == 1) return twoBehind ? 0 : 2;
        if (place == 2) return twoBehind ? 2 : 0;
        return kNobody;
    }
    const int32_t n = NumPlayers();
    // A rank is the number of players with at least as many points, the player included. Scores of
    // 10, 10 and 5 give ranks 2, 2 and 3; nobody holds rank 1, so a search for place 1 moves on to
    // rank 2 and finds player 0.
    int32_t rank[4] = {};
    for (PlayerNumber_t p = 0; p < n; ++p)
        for (PlayerNumber_t q = 0; q < n; ++q)
            if (Points(q) >= Points(p)) ++rank[p];
    for (int32_t r = place < 1 ? 1 : place; r <= n; ++r)
        for (PlayerNumber_t p = 0; p < n; ++p)
            if (rank[p] == r) return p;
    return kNobody;
}

void GameModeOneBall::EndGame() {
    const IGameData& g = *m_gameData;
    if (DriverIs(GM_DRIVER_QUICKPLAY)) GUI_QueUIMessageMessage(kMsgGameWinner, GetWinner(1), 0, 0);
    const int32_t selected = SelectedHoles(g);
    // Stakes are settled after enough holes or after a playoff of any length; otherwise they go
    // back.
    if (selected >= kWagerMinHoles || g.playoffMode) {
        if (m_bTeams) {
            if (GetWinner(1) == 0)
                GM_Earnings_ProcessGameWager(1, 1, 1, 3, 3);
            else
                GM_Earnings_ProcessGameWager(1, 3, 3, 1, 1);
        } else {
            // Dense places by points, the highest first: tied players share a place.
            const int32_t n = NumPlayers();
            int32_t places[4] = {};
            for (PlayerNumber_t p = 0; p < n; ++p) {
                int32_t place = 1;
                for (PlayerNumber_t q = 0; q < n; ++q) {
                    if (Points(q) <= Points(p)) continue;
                    bool seen = false;
                    // A score held by several players counts once, at its first holder, so 10, 10,
                    // 7 and 4 points give places 1, 1, 2 and 3. Seats without a player keep place
                    // 0.
                    for (PlayerNumber_t r = 0; r < q; ++r) seen = seen || Points(r) == Points(q);
                    if (!seen) ++place;
                }
                places[p] = place;
            }
            GM_Earnings_ProcessGameWager(0, places[0], places[1], places[2], places[3]);
        }
    } else {
        ReturnStakes(*this);
    }
    // Winnings need a full round. In a playoff fullRoundBeforePlayoff answers that instead of the
    // number of selected holes.
    if (g.playoffMode ? g.fullRoundBeforePlayoff != 0 : selected == kRoundHoles) AwardWinnings();
}

void GameModeOneBall::AwardWinnings() {
    if (!DriverIs(GM_DRIVER_QUICKPLAY)) return;
    const PlayerNumber_t first = GetWinner(1);
    const PlayerNumber_t second = GetWinner(2);
    if (first == kNobody || second == kNobody) return;
    const int32_t amount = MatchWinnings(first, second, HolesWon(first) - HolesWon(second));
    PayPlayer(first, amount);
    // With teams on GetWinner gives 0 or 2, so first + 1 is the partner.
    if (m_bTeams) PayPlayer(first + 1, amount);
}

void GameModeOneBall::GetCurrentScoreString(char* buffer, int32_t size) {
    const PlayerNumber_t g = GM_vGetCurrentGolferIndex();
    if (!buffer || size <= 0 || g < 0 || g >= 4) return;
    const int32_t n = NumPlayers();
    if (!m_bTeams && n > 2) {
        // The format gets at most 4 bytes of the buffer, and the points stop at the hole before
        // the current one.
        UICheckedFormatLocalised(buffer, size < 4 ? size : 4, "UI_Pts", "i",
                                 static_cast<int>(Points(g, m_gameData->currentHoleIndex - 1)));
        return;
    }
    if (m_bTeams) {
        // Flipping bit 1 gives the other team's first member; flipping bit 0 below gives the other
        // of two players.
        const PlayerNumber_t mine = g & 2;
        StandingString(buffer, size, HolesWon(mine), HolesWon(mine ^ 2));
    } else {
        StandingString(buffer, size, HolesWon(g), HolesWon(g ^ 1));
    }
}

int32_t GameModeOneBall::GetKorvoChallengeTrophy(PlayerNumber_t player, const Dimple::Data& event) {
    if (player < 0 || player >= 4) return -1;
    // Player 0 is measured against player 1, anyone else against player 0.
    return GradeMargin(HolesWon(player) - HolesWon(player == 0 ? 1 : 0), event);
}
