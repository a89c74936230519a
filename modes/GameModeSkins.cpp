/*
 * Plays each hole for a skin and moves the stake through m_CarryValue and m_CarryCount. EndHole
 * either adds an unwon hole to them or pays them to the winner and zeroes them, so it has to run
 * before GameFinished and GoToPlayoff, which judge from its results whether the game ends, goes on
 * or enters a playoff. In a playoff HoleFinished marks beaten players in m_PlayoffOut, and
 * GetHonors leaves those out of the playing order. EndGame turns m_MoneyTotal into wager places
 * and payouts.
 */
#include "modes/GameModeSkins.h"

#include "career/EarningsInfo.h"
#include "career/GameEarnings.h"
#include "career/UserInfo.h"
#include "core/sfstring.h"
#include "createplayer/CrAPDB.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "modes/MatchRules.h"
#include "ui/UIModule.h"
#include "modes/StrokeRules.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/sc/SC.h"

using namespace modes;

namespace {

// The skins rows of the earnings table: one per computer golfer level, the hole values of round holes
// 0-5, 6-11, 12-16 and 17.
constexpr int32_t kSkinsLevels = 37;
// Starting value of the lowest-strokes searches; BestHoled returns it unchanged while nobody has
// holed out, and HoleFinished tests for exactly that.
constexpr int32_t kNoStrokes = 999;
// Where a player's skins money of each round hole is kept: a per-round-hole counter row.
constexpr int32_t kMoneyRow = 3;

// The search starts at 0, so a game without computer golfers also gives level 0 and BandValue
// reads the first skins row.
int32_t StrongestComputerLevel() {
    const int32_t n = NumPlayers();
    int32_t level = 0;
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (PLR_IsAIPlayer(p) && GolferLevel(p) > level) level = GolferLevel(p);
    return level;
}

// Round holes count from 0 and the bounds are inclusive: 11 is still band 1, 12 is band 2.
int32_t Band(int32_t roundHole) {
    if (roundHole <= 5) return 0;
    if (roundHole <= 11) return 1;
    if (roundHole <= 16) return 2;
    return 3;
}

}  // namespace

int32_t GameModeSkins::BandValue(int32_t roundHole) {
    const int32_t level = StrongestComputerLevel();
    if (level < 0 || level >= kSkinsLevels) {
        Diag_Printf("skins: computer golfer level %d has no skins row (0-%d); the hole is worth nothing", level,
                    kSkinsLevels - 1);
        return 0;
    }
    // A negative round hole is read as hole 0. Level 12 on round hole 13 reads skins[12].value[2].
    return EarningsInfo::mEarnings.skins[level].value[Band(roundHole < 0 ? 0 : roundHole)];
}

void GameModeSkins::Init() {
    IGameData& g = *m_gameData;
    g.maxGolfers = 4;
    g.minGolfers = 2;
    m_aiConcede = 1;
    g.scoreType = 3;
    g.mulliganType = 0;
    g.currentRound = 0;
    g.playoffMode = 0;
    g.teamPlay = 0;
    m_CarryValue = 0;
    m_CarryCount = 0;
    for (uint8_t& out : m_PlayoffOut) out = 0;
    for (int32_t& money : m_MoneyTotal) money = 0;
}

// Clears the carry and the totals again before play; the drop-out marks and the settings are left
// as Init set them.
void GameModeSkins::StartGamePreData() {
    m_CarryValue = 0;
    m_CarryCount = 0;
    for (int32_t& money : m_MoneyTotal) money = 0;
}

bool GameModeSkins::QueryInterface(GM_ModeType_t type, void*& out) {
    if (type != 2) return false;
    out = this;
    return true;
}

// After two holes without a winner m_CarryCount is 2, so the third is worth 3 skins. A playoff
// hole adds none of its own and is played for the 2 carried.
int32_t GameModeSkins::CurrentHoleNumberSkins() {
    return m_gameData->playoffMode ? m_CarryCount : m_CarryCount + 1;
}

int32_t GameModeSkins::CurrentHoleValue() {
    const IGameData& g = *m_gameData;
    if (g.playoffMode) return m_CarryValue;
    int32_t hole = g.currentHoleIndex;
    if (g_GuiIsEndGameUiShowing || g_GuiIsHoleLoadingUiShowing) {
        // The screens between holes show the coming hole's value.
        for (int32_t i = hole < 0 ? 0 : hole; i < kRoundHoles; ++i)
            if (g.holeSelected[i]) {
                hole = i;
                break;
            }
    }
    // Added in 64 bits so the sum cannot wrap before ClampAmount limits it.
    return ClampAmount(int64_t{BandValue(hole)} + m_CarryValue);
}

void GameModeSkins::GetCurrentScoreString(char* buffer, int32_t size) {
    const PlayerNumber_t g = GM_vGetCurrentGolferIndex();
    if (!buffer || size <= 0 || g < 0 || g >= 4) return;
    char text[32];
    UI_GetMoneyString(m_MoneyTotal[g], text, 32, 0);
    // Languages 1 to 3 put the currency sign after the amount, the others before it.
    const uint8_t language = SCGetLanguage();
    sfsnprintf(buffer, static_cast<uint32_t>(size), language >= 1 && language <= 3 ? "%s_$" : "$%s", text);
}

int32_t GameModeSkins::BestHoled() const {
    const int32_t i = HoleIndex(*m_gameData);
    const int32_t n = NumPlayers();
    int32_t best = kNoStrokes;
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (InCup(p) && Strokes(p, i) < best) best = Strokes(p, i);
    return best;
}

// A tie sets the winner back to kNobody but keeps best, so only a strictly lower score can win
// afterwards. Strokes of 4, 4, 3 give the third player; 4, 4, 5 give nobody.
int32_t GameModeSkins::GetHoleWinner() {
    const int32_t i = HoleIndex(*m_gameData);
    const int32_t n = NumPlayers();
    int32_t best = kNoStrokes;
    int32_t winner = kNobody;
    for (PlayerNumber_t p = 0; p < n; ++p) {
        if (!InCup(p)) continue;
        const int32_t s = Strokes(p, i);
        if (s < best) {
            best = s;
            winner = p;
        } else if (s == best) {
            winner = kNobody;
        }
    }
    return winner;
}

bool GameModeSkins::HoleFinished(PlayerNumber_t, uint8_t keepScores) {
    const int32_t best = BestHoled();
    if (best == kNoStrokes) return false;
    const int32_t i = HoleIndex(*m_gameData);
    const int32_t n = NumPlayers();
    // A player still out needs at least one more stroke, so the hole stays open only while
    // somebody can match best. With best at 4, a player on 3 keeps it open and one on 4 does not.
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (!m_PlayoffOut[p] && !InCup(p) && Strokes(p, i) + 1 <= best) return false;
    // Players are dropped only in a playoff and only when keepScores is 0, so a call with
    // keepScores set leaves the marks as they are.
    if (m_gameData->playoffMode && !keepScores) {
        for (PlayerNumber_t p = 0; p < n; ++p) {
            if (m_PlayoffOut[p] || (InCup(p) && Strokes(p, i) <= best)) continue;
            m_PlayoffOut[p] = 1;
            GetGamePlayer(p)->flagBytes[kFlagTournament] = 1;
        }
    }
    return true;
}

void GameModeSkins::EndHole() {
    const int32_t i = HoleIndex(*m_gameData);
    if (i < 0) {
        Diag_Printf("skins: round hole %d is outside 0-17; no skin is scored", m_gameData->currentHoleIndex);
        return;
    }
    const int32_t n = NumPlayers();
    // A player who did not hole out is committed with one stroke more than played: 4 strokes go in
    // as 5.
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (GM_bIsIndexOfCrapGolfer(p))
            GetUserConfidence(p)->CommitScoreConfidenceBuffer(m_gameData->currentCourse, i,
                                                               Strokes(p, i) + (InCup(p) ? 0 : 1), p);
    // The current game mode decides the winner, which lets a mode other than this object apply its
    // own rule; this one's rule is the fallback.
    GameModeBase* current = GameMgr()->GetGameMode();
    const int32_t w = current ? current->GetHoleWinner() : GetHoleWinner();
    // Without a single winner, a hole of the round adds its money and one skin to the carry. A
    // playoff hole has no value of its own, so there the carry stays as it is.
    if (w < 0 || w >= 4) {
        if (!m_gameData->playoffMode) {
            m_CarryValue = ClampAmount(int64_t{m_CarryValue} + BandValue(i));
            ++m_CarryCount;
        }
        return;
    }
    // Both values include the carry, so they are read before it is cleared below. With 200 carried
    // from one hole and a band value of 300, the winner gets 500 and 2 skins.
    const int32_t value = CurrentHoleValue();
    const int32_t skinsWon = CurrentHoleNumberSkins();
    PlayerHoleData_t& hole = GetGamePlayer(w)->hole;
    // A nonzero entry also marks the hole as won: GetHonors and GoToPlayoff look for it.
    hole.counters[kMoneyRow][i] = value;
    m_MoneyTotal[w] = ClampAmount(int64_t{m_MoneyTotal[w]} + value);
    hole.points[i] = skinsWon;
    hole.gameScore += skinsWon;
    m_CarryValue = 0;
    m_CarryCount = 0;
}

PlayerNumber_t GameModeSkins::GetHonors(PlayerNumber_t skip, uint8_t flag) {
    const IGameData& g = *m_gameData;
    const int32_t i = HoleIndex(g);
    const int32_t n = NumPlayers();
    const int32_t b = BestHoled();
    auto considered = [&](PlayerNumber_t p) { return p != skip && !m_PlayoffOut[p]; };
    auto canTee = [&](PlayerNumber_t p) {
        return considered(p) && Lie(p) == modes::kLieNotPlayed && Strokes(p, i) < b;
    };
    // Walks back to the latest selected hole that paid one of the considered players. That player
    // tees first if still able to; if not, the search stops and the tee goes in player order.
    for (int32_t h = (i < 0 ? 0 : i) - 1; h >= 0; --h) {
        if (!g.holeSelected[h]) continue;
        PlayerNumber_t moneyWinner = kNobody;
        for (PlayerNumber_t p = 0; p < n && moneyWinner == kNobody; ++p)
            if (considered(p) && GetGamePlayer(p)->hole.counters[kMoneyRow][h] != 0) moneyWinner = p;
        if (moneyWinner == kNobody) continue;
        if (canTee(moneyWinner)) return moneyWinner;
        break;
    }
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (canTee(p)) return p;
    auto stillPlays = [&](PlayerNumber_t p) {
        return considered(p) && Strokes(p, i) < b && (flag != 0 || !InCup(p));
    };
    if (skip == kNobody) {
        bool any = false;
        for (PlayerNumber_t p = 0; p < n; ++p) any = any || stillPlays(p);
        if (!any) return kNobody;
    }
    // The ball farthest from the pin plays next. The first pass leaves out balls on the green, so
    // one 10 away in the rough goes before a putt of 15; the second pass counts those too.
    for (int32_t pass = 0; pass < 2; ++pass) {
        PlayerNumber_t away = kNobody;
        float farthest = 0.0f;
        for (PlayerNumber_t p = 0; p < n; ++p) {
            if (!stillPlays(p) || (pass == 0 && Lie(p) == modes::kLieGreen)) continue;
            const float d = DistanceToPin(*this, p);
            if (d > farthest) {
                farthest = d;
                away = p;
            }
        }
        if (away != kNobody) return away == skip ? kNobody : away;
    }
    return kNobody;
}

void GameModeSkins::SetupNextGolfer() {
    const PlayerNumber_t next = GetHonors(kNobody, 0);
    const int32_t n = NumPlayers();
    if (next == kNobody) {
        for (PlayerNumber_t p = 0; p < n; ++p) GOLFERSTATE_Set(GSTATE_WAIT, p);
        return;
    }
    m_gameData->currentGolfer = next;
    for (PlayerNumber_t p = 0; p < n; ++p) GOLFERSTATE_Set(p == next ? GSTATE_PRE_SHOT : GSTATE_WAIT, p);
}

bool GameModeSkins::GoToPlayoff(uint8_t checkOnly) {
    IGameData& g = *m_gameData;
    const int32_t i = HoleIndex(g);
    if (SelectedFrom(g, g.currentHoleIndex + 1) > 0) return false;
    const int32_t n = NumPlayers();
    // Money on the hole just played means its winner took the whole carry, so nothing is left to
    // play off.
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (i >= 0 && GetGamePlayer(p)->hole.counters[kMoneyRow][i] != 0) return false;
    if (checkOnly) return true;
    // A full round is played off over round holes 8 and 17, a shorter one over its first and last
    // selected holes: 3, 5 and 9 give 3 and 9.
    const bool full = SelectedHoles(g) == kRoundHoles;
    g.fullRoundBeforePlayoff = full ? 1 : 0;
    if (full) {
        m_playoffHoles[0] = 8;
        m_playoffHoles[1] = 17;
    } else {
        m_playoffHoles[0] = m_playoffHoles[1] = -1;
        for (int32_t h = 0; h < kRoundHoles; ++h)
            if (g.holeSelected[h]) {
                if (m_playoffHoles[0] < 0) m_playoffHoles[0] = h;
                m_playoffHoles[1] = h;
            }
    }
    if (m_playoffHoles[1] >= 0) g.SetCurrentHole(static_cast<uint32_t>(m_playoffHoles[1]));
    SetupForNextPlayoffHole();
    g.playoffMode = 1;
    ++g.playoffHoleCount;
    tiedQue = kTiedSkins;
    return true;
}

bool GameModeSkins::GameFinished(uint8_t checkOnly) {
    IGameData& g = *m_gameData;
    if (g.playoffMode) {
        // EndHole zeroes the count when the skin is won, which decides the playoff.
        if (m_CarryCount == 0) return true;
        if (!checkOnly) {
            ++g.playoffHoleCount;
            SetupForNextPlayoffHole();
            tiedQue = kTiedSkins;
        }
        return false;
    }
    if (SelectedFrom(g, g.currentHoleIndex + 1) > 0) return false;
    // With checkOnly at 0 this call also starts the playoff, so asking whether the game is
    // finished can change the game state.
    return !GoToPlayoff(checkOnly);
}

void GameModeSkins::EndGame() {
    const IGameData& g = *m_gameData;
    const int32_t n = NumPlayers();
    if (SelectedHoles(g) >= kWagerMinHoles || g.playoffMode) {
        // Dense places by money, the highest first.
        int32_t places[4] = {};
        // A place is 1 plus the number of different higher totals: 500, 300, 300, 100 give places
        // 1, 2, 2, 3. The inner loop over r keeps a repeated total from counting twice.
        for (PlayerNumber_t p = 0; p < n; ++p) {
            const int32_t mine = m_MoneyTotal[p];
            int32_t place = 1;
            for (PlayerNumber_t q = 0; q < n; ++q) {
                const int32_t theirs = m_MoneyTotal[q];
                if (theirs <= mine) continue;
                bool seen = false;
                for (PlayerNumber_t r = 0; r < q; ++r) seen = seen || m_MoneyTotal[r] == theirs;
                if (!seen) ++place;
            }
            places[p] = place;
        }
        GM_Earnings_ProcessGameWager(0, places[0], places[1], places[2], places[3]);
    } else {
        ReturnStakes(*this);
    }
    for (PlayerNumber_t p = 0; p < n; ++p) {
        if (PLR_IsAIPlayer(p)) continue;
        const UserInfo* profile = GetUserInfo(static_cast<uint8_t>(p));
        if (!profile || !profile->mValid) continue;
        const int32_t total = m_MoneyTotal[p];
        GM_Earnings_AwardWinnings(p, total, nullptr, 0);
        GolferBonus_AddGameWinnings(p, total);
    }
}

int32_t GameModeSkins::GetKorvoChallengeTrophy(PlayerNumber_t player, const Dimple::Data& event) {
    if (player < 0 || player >= 4) return -1;
    // Player 0 is measured against player 1, and the other players against player 0.
    return GradeMargin(HolesWon(player) - HolesWon(player == 0 ? 1 : 0), event);
}
