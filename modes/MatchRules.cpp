/*
 * These helpers keep the holes-won bookkeeping of match-like games in the players' hole records
 * and answer questions about the career driver and the money at stake. A mode records a win with
 * WinHole and then copies the standings, so the copy includes that win. StarMatch gates
 * StarMatchExtra, and MatchWinnings works out an amount that PayPlayer then credits. Player
 * indices are not checked except in PayPlayer, so callers pass players of the game.
 */
#include "modes/MatchRules.h"

#include <cmath>

#include "career/GameEarnings.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverKorvoChallenge.h"
#include "career/MetaGameKorvoChallenge.h"
#include "career/UserManager.h"
#include "career/UserInfo.h"
#include "core/Locale.h"
#include "core/sfstring.h"
#include "course/TerrainGameData.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "modes/StrokeRules.h"
#include "ui/UICheckedFormat.h"

namespace modes {

int32_t HolesWon(PlayerNumber_t player) {
    return GetGamePlayer(player)->hole.gameScore;
}

int32_t WonMark(PlayerNumber_t player, int32_t roundHole) {
    if (roundHole < 0 || roundHole >= kRoundHoles) return 0;
    return GetGamePlayer(player)->hole.points[roundHole];
}

// The total rises even when the round hole is outside 0-17; only the mark is skipped then. A
// second call for the same hole leaves the mark at 1 but counts another win.
void WinHole(PlayerNumber_t player, int32_t roundHole) {
    GamePlayer* gp = GetGamePlayer(player);
    if (roundHole >= 0 && roundHole < kRoundHoles) gp->hole.points[roundHole] = 1;
    gp->hole.gameScore += 1;
}

void CopyStandings(int32_t roundHole) {
    if (roundHole < 0 || roundHole >= kRoundHoles) return;
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p) {
        GamePlayer* gp = GetGamePlayer(p);
        gp->hole.scoreAfterHole[roundHole] = gp->hole.gameScore;
    }
}

// A negative start counts from hole 0, and a start of 18 or more gives 0. With holes 0-8 selected,
// a start of 5 gives 4.
int32_t SelectedFrom(const IGameData& data, int32_t from) {
    int32_t n = 0;
    for (int32_t i = from < 0 ? 0 : from; i < kRoundHoles; ++i)
        if (data.holeSelected[i]) ++n;
    return n;
}

void ClearEveryPlayersHoles() {
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p) GetGamePlayer(p)->ClearHoleData();
}

void StartPlayoffHole(GameModeBase& mode, bool startPlayoff) {
    IGameData& g = *mode.GetGameData();
    // The flag is taken before the mode picks its playoff hole, so it describes the selection as
    // it stood at the end of the regular round.
    if (startPlayoff) g.fullRoundBeforePlayoff = SelectedHoles(g) == kRoundHoles ? 1 : 0;
    mode.PickPlayOffHole();
    ClearEveryPlayersHoles();
    if (startPlayoff) g.playoffMode = 1;
    // The counter rises after the pick, so PickPlayOffHole still sees the number of playoff holes
    // started before this one.
    ++g.playoffHoleCount;
}

bool DriverIs(int32_t driverType) {
    GameModeDriver* driver = GMDriverMgr()->GetGameModeDriver();
    void* out = nullptr;
    return driver && driver->QueryInterface(static_cast<GM_DriverType_t>(driverType), out);
}

int32_t PlayingGolfers() {
    GameModeDriver* driver = GMDriverMgr()->GetGameModeDriver();
    const int32_t n = driver ? driver->NumActualPlayingGolfers() : NumPlayers();
    // Held to 0-4 whichever source answered, matching the four player slots.
    return n < 0 ? 0 : n > 4 ? 4 : n;
}

namespace {
// The star-challenge driver when it is the current driver, else null.
GameModeDriverKorvoChallenge* ChallengeDriver() {
    GameModeDriver* driver = GMDriverMgr()->GetGameModeDriver();
    void* out = nullptr;
    // The type query has to succeed before the downcast below, which itself checks nothing.
    if (!driver || !driver->QueryInterface(GM_DRIVER_CHALLENGE, out)) return nullptr;
    return static_cast<GameModeDriverKorvoChallenge*>(driver);
}
}  // namespace

bool StarMatch() {
    GameModeDriverKorvoChallenge* driver = ChallengeDriver();
    MetaGame_KorvoChallenge_Data_base* map = MG_KorvoChallengeDB();
    if (!driver || !map) return false;
    // The byte after the event id marks a standard match (a boss event): then the match is not a star match.
    return !map->GetDimple(driver->GetSelectedEventID())->m_isBoss;
}

int32_t StarMatchExtra() {
    if (!StarMatch()) return 0;
    // The margin a star match asks beyond winning: one less than the bronze threshold of the profile's
    // current event.
    UserInfo* profile = USERMgr() ? USERMgr()->GetCurrentUserInfo() : nullptr;
    const int32_t id = profile ? *profile->GetKorvoChallengeData() : -1;
    // StarMatch has already established that the event database exists, so it is used here without
    // another test. A threshold of 3 gives 2 extra holes.
    return MG_KorvoChallengeDB()->GetDimple(id)->m_medalThreshold[0] - 1;
}

void StandingString(char* buffer, int32_t size, int32_t mine, int32_t theirs) {
    if (!buffer || size <= 0) return;
    const uint32_t n = static_cast<uint32_t>(size);
    if (mine == theirs) {
        _sfstrcpy(nullptr, 0, buffer, Locale_GetString("UI_AS"), n);
    } else if (mine > theirs) {
        // The larger count always comes first in the subtraction, so the text gets a positive
        // number: 3 against 5 selects the "DN" text with 2.
        UICheckedFormatLocalised(buffer, size, "UI_UP_HUD", "i", static_cast<int>(mine - theirs));
    } else {
        UICheckedFormatLocalised(buffer, size, "UI_DN_HUD", "i", static_cast<int>(theirs - mine));
    }
}

float DistanceToPin(const GameModeBase& mode, PlayerNumber_t player) {
    const float* cup = Ter_GetCupLocation(mode.GetGameData() ? mode.CurrentHoleFlagIndex() : 0);
    const float* ball = GetGamePlayer(player)->shot.ball.position;
    // Only the x and z components are used, so a height difference between ball and cup does not
    // count.
    const float dx = ball[0] - cup[0];
    const float dz = ball[2] - cup[2];
    return std::sqrt(dx * dx + dz * dz);
}

int32_t MatchWinnings(PlayerNumber_t winner, PlayerNumber_t loser, int32_t margin) {
    const IGameData* g = GameMgr()->GetGameData();
    if (g->mulliganType != 0 && GameMgr()->DEPRECATED_GetGameModeID() != 14) return 0;
    if (g->handicapped) return 0;
    if (PLR_IsAIPlayer(winner) || !PLR_IsAIPlayer(loser)) return 0;
    if (margin > kMaxWinningsMargin) margin = kMaxWinningsMargin;
    int32_t base = 0;
    int32_t perStroke = 0;
    if (!StrokeWinningsPair(GolferLevel(loser), &base, &perStroke)) return 0;
    // The sum is formed in 64 bits and only then narrowed. With a base of 1000 and 100 per stroke,
    // a margin of 7 is first cut to 5 and pays 1500.
    return ClampAmount(int64_t{base} + int64_t{margin} * perStroke);
}

void PayPlayer(PlayerNumber_t player, int32_t amount) {
    // The range test comes before the profile lookup, which narrows the player number to a byte.
    if (amount == 0 || player < 0 || player >= 4 || PLR_IsAIPlayer(player)) return;
    const UserInfo* profile = GetUserInfo(static_cast<uint8_t>(player));
    if (!profile || !profile->mValid) return;
    GM_Earnings_AwardWinnings(player, amount, nullptr, 0);
    GolferBonus_AddGameWinnings(player, amount);
}

int32_t GradeMargin(int32_t margin, const Dimple::Data& event) {
    // Tried from the highest level down, so the best level reached wins. With thresholds 1, 3 and
    // 5, a margin of 4 misses level 2 and returns 1; a margin of 0 returns -1.
    for (int32_t level = 2; level >= 0; --level)
        if (margin >= event.m_medalThreshold[level]) return level;
    return -1;
}

}  // namespace modes
