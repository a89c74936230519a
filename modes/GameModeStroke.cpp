/*
 * Runs games decided by total strokes. The strokes already stand in the players' hole records, so
 * EndHole only passes them on to the confidence records, and the hole ends when nobody is still
 * playing. EndGame settles the wager first and then, after a full round, has AwardWinnings pay
 * human players for the computer golfers they beat. The two derived modes replace the setup, and
 * three-hole play also the end test; the rest they inherit. The functions in namespace modes hold
 * the rules that need no mode object.
 */
#include "modes/GameModeStroke.h"

#include "career/GameEarnings.h"
#include "career/GameModeDriver.h"
#include "career/MetaGameKorvoChallenge.h"
#include "career/UserInfo.h"
#include "core/Misc.h"
#include "createplayer/CrAPDB.h"
#include "game/CourseTable.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GamePlayer.h"
#include "modes/StrokeRules.h"
#include "platform/base/Diag.h"

using namespace modes;

namespace {

// A hole of this many strokes or more is never won.
constexpr int32_t kNoWinStrokes = 11;
// Three-hole stroke plays round holes 0 to 2.
constexpr int32_t kThreeHoles = 3;

// Strokes set no limit here: a player stops only by holing out or by going out of play.
bool StillPlaying(PlayerNumber_t p) {
    return !InCup(p) && !OutOfPlay(p);
}

}  // namespace

namespace modes {

bool EveryPlayerHoledOrOut() {
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (StillPlaying(p)) return false;
    return true;
}

// Does not test whether a ball is in the cup, so the result is meaningful once the hole is
// finished. Strokes of 4, 4, 3 give the third player, 4, 4, 5 give nobody, and 11 or more cannot
// win even when alone.
int32_t StrokeHoleWinner(const IGameData& data) {
    const int32_t i = HoleIndex(data);
    if (i < 0) return kNobody;
    int32_t best = kNoWinStrokes;
    int32_t winner = kNobody;
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p) {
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

}  // namespace modes

// ---- stroke play ---------------------------------------------------------------------------------------

void GameModeStroke::InitStrokeSettings(int32_t maxGolfers, int32_t minGolfers) {
    // The limits come in as arguments so that a derived mode can pass its own in place of the
    // m_maxGolfers and m_minGolfers members.
    IGameData& g = *m_gameData;
    g.maxGolfers = maxGolfers;
    g.minGolfers = minGolfers;
    g.SetCurrentHole(0);
    g.currentRound = 0;
    g.scoreType = 0;
    g.mulliganType = 0;
    g.playoffMode = 0;
}

void GameModeStroke::Init() {
    InitStrokeSettings(m_maxGolfers, m_minGolfers);
    m_gameData->teamPlay = 0;
    m_scorecardAtEnd = 1;
}

// The derived modes do not override this, so they too answer to type 0 and hand out their
// stroke-play part.
bool GameModeStroke::QueryInterface(GM_ModeType_t type, void*& out) {
    if (type != 0) return false;
    out = this;
    return true;
}

void GameModeStroke::GetCurrentScoreString(char* buffer, int32_t size) {
    ScoreAgainstParString(buffer, size, GM_GetGolferRelativeCurrentScore(GM_vGetCurrentGolferIndex(), 0));
}

void GameModeStroke::EndHole() {
    const int32_t i = HoleIndex(*m_gameData);
    if (i < 0) {
        Diag_Printf("stroke play: round hole %d is outside 0-17; no hole is committed",
                    m_gameData->currentHoleIndex);
        return;
    }
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (GM_bIsIndexOfCrapGolfer(p))
            GetUserConfidence(p)->CommitScoreConfidenceBuffer(m_gameData->currentCourse, i, Strokes(p, i), p);
}

void GameModeStroke::SetupNextGolfer() {
    // Any nonzero split-screen setting counts here.
    modes::SetupNextGolfer(*this, m_gameData->usingSplitScreen != 0);
}

PlayerNumber_t GameModeStroke::GetHonors(PlayerNumber_t skip, uint8_t) {
    const int32_t n = NumPlayers();
    PlayerNumber_t order[4];
    StrokeTeeOrder(*m_gameData, n, order);
    return Honors(*this, order, n, skip, StillPlaying);
}

bool GameModeStroke::HoleFinished(PlayerNumber_t, uint8_t) {
    return EveryPlayerHoledOrOut();
}

// The last round hole has index 17, hence the minus one.
bool GameModeStroke::GameFinished(uint8_t) {
    return NoSelectedHoleAfterCurrent(*m_gameData, kRoundHoles - 1);
}

int32_t GameModeStroke::GetHoleWinner() {
    return StrokeHoleWinner(*m_gameData);
}

void GameModeStroke::EndGame() {
    const IGameData& g = *m_gameData;
    const int32_t selected = SelectedHoles(g);
    // A playoff settles the wager even when fewer holes than the minimum are selected; otherwise a
    // short game gives the stakes back.
    if (selected >= kWagerMinHoles || g.playoffMode) {
        int32_t places[4];
        DensePlaces(places);
        GM_Earnings_ProcessGameWager(0, places[0], places[1], places[2], places[3]);
    } else {
        ReturnStakes(*this);
    }
    // After a playoff the flag stored before it began tells whether a full round was played;
    // without one the selected holes are counted directly.
    if (g.playoffMode) {
        if (g.fullRoundBeforePlayoff) AwardWinnings();
    } else if (selected == kRoundHoles) {
        AwardWinnings();
    }
}

void GameModeStroke::AwardWinnings() {
    GameModeDriver* driver = GMDriverMgr()->GetGameModeDriver();
    void* out = nullptr;
    // Winnings are paid only under the quick-play driver; under another driver, or with none, the
    // method ends without effect.
    if (!driver || !driver->QueryInterface(GM_DRIVER_QUICKPLAY, out)) return;
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p) {
        if (PLR_IsAIPlayer(p)) continue;
        const int32_t mine = GM_GetPlayerRoundScoreThroughHole(p, kRoundHoles);
        // The strongest computer golfer the player beat; the first in player order on equal levels.
        PlayerNumber_t beaten = kNobody;
        int32_t beatenScore = 0;
        // Looks for the highest-level computer golfer with a strictly worse total. For a player on
        // 70 against level 10 on 72, level 20 on 75 and level 30 on 69, it picks level 20 with a
        // margin of 5; a level 30 golfer on 70 would not count either.
        for (PlayerNumber_t q = 0; q < n; ++q) {
            if (!PLR_IsAIPlayer(q)) continue;
            const int32_t theirs = GM_GetPlayerRoundScoreThroughHole(q, kRoundHoles);
            if (theirs <= mine) continue;
            if (beaten == kNobody || GolferLevel(q) > GolferLevel(beaten)) {
                beaten = q;
                beatenScore = theirs;
            }
        }
        if (beaten == kNobody) continue;
        int32_t margin = beatenScore - mine;
        if (margin > kMaxWinningsMargin) margin = kMaxWinningsMargin;
        int32_t base = 0;
        int32_t perStroke = 0;
        if (!StrokeWinningsPair(GolferLevel(beaten), &base, &perStroke)) continue;
        // A base of 1000 and 200 per stroke with a margin of 5 pay 2000. The 64-bit sum cannot
        // wrap before it is clamped.
        const int32_t amount = ClampAmount(int64_t{base} + int64_t{margin} * perStroke);
        const UserInfo* profile = GetUserInfo(static_cast<uint8_t>(p));
        if (profile && profile->mValid) {
            GM_Earnings_AwardWinnings(p, amount, nullptr, 0);
            GolferBonus_AddGameWinnings(p, amount);
        }
    }
}

int32_t GameModeStroke::GetKorvoChallengeTrophy(PlayerNumber_t player, const Dimple::Data& event) {
    if (player < 0 || player >= 4) return -1;
    const int32_t score = GM_GetPlayerRoundScoreThroughHole(player, kRoundHoles);
    int32_t par = 0;
    for (int32_t i = 0; i < kRoundHoles; ++i)
        if (m_gameData->holeSelected[i]) par += GM_GetHolePar(m_gameData->currentCourse, i);
    int32_t trophy = -1;
    // Thresholds are strokes under the par of the selected holes, tried from the highest level
    // down. With par 72 and thresholds 2, 4 and 6, a 67 misses 66 but meets 68 and returns 1.
    for (int32_t level = 2; level >= 0 && trophy < 0; --level)
        if (score <= par - event.m_medalThreshold[level]) trophy = level;
    // In a two-player game a worse total than player 1's loses the trophy whatever the score
    // against par; an equal total keeps it.
    if (GetNumPlayers() == 2 && score > GM_GetPlayerRoundScoreThroughHole(1, kRoundHoles)) return -1;
    return trophy;
}

// ---- three-hole stroke -------------------------------------------------------------------------------

void GameModeThreeHoleStroke::Init() {
    IGameData& g = *m_gameData;
    g.maxGolfers = m_maxGolfers;
    g.minGolfers = m_minGolfers;
    // The old selection is cleared first, so exactly round holes 0 to 2 are selected after the
    // loop below.
    for (uint8_t& s : g.holeSelected) s = 0;
    // The eligible rows: the course table less the special courses.
    const int32_t rows = gCourseTable ? gNumTableRows : 0;
    auto eligible = [](int32_t r) { return !CourseTable::IsSpecialCourseID(gCourseTable[r].id.get()); };
    int32_t n = 0;
    for (int32_t r = 0; r < rows; ++r)
        if (eligible(r)) ++n;
    if (n == 0)
        Diag_Printf("three-hole stroke: the course table has no eligible course; the holes stay on course %d",
                    g.currentCourse);
    for (int32_t i = 0; i < kThreeHoles; ++i) {
        // Both numbers are drawn even when no course is eligible, so the random stream advances by
        // the same amount for each hole. The draws are independent, so two round holes may turn
        // out the same.
        const uint32_t courseDraw = Misc_RandFunc(RANDOM_CORE);
        const uint32_t holeDraw = Misc_RandFunc(RANDOM_CORE);
        GM_CourseType_t course = g.currentCourse;
        if (n > 0) {
            // The (draw mod n)-th eligible row in table order.
            int32_t k = static_cast<int32_t>(courseDraw % static_cast<uint32_t>(n));
            for (int32_t r = 0; r < rows; ++r)
                if (eligible(r) && k-- == 0) {
                    const int32_t index = CourseTable::getCourseIndex(gCourseTable[r].id.get());
                    // A row without a course index leaves the current course in place.
                    if (index >= 0) course = index;
                    break;
                }
        }
        g.roundCourse[i] = course;
        g.roundHole[i] = static_cast<int32_t>(holeDraw % 18);
        g.holeSelected[i] = 1;
    }
    g.SetCustomCourse(1);
    g.SetCurrentHole(0);
    g.scoreType = 2;
    g.mulliganType = 0;
    g.playoffMode = 0;
}

bool GameModeThreeHoleStroke::GameFinished(uint8_t) {
    return NoSelectedHoleAfterCurrent(*m_gameData, kThreeHoles - 1);
}

// ---- online tour ---------------------------------------------------------------------------------------

void GameModeOnlineTour::Init() {
    // Calls the shared settings directly rather than GameModeStroke::Init, with both golfer limits
    // at 1.
    InitStrokeSettings(1, 1);
    m_specialMeterMoments = 0;
}
