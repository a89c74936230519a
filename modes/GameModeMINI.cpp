/*
 * Runs contests of a few single shots in which the players take turns and each shot is scored by
 * itself. PreShotInit places the ball, UpdateAfterShotTaken stores a distance in m_Results and
 * moves m_ShotIndex on once everyone has played, and GetHonors passes the turn. The score, the
 * shot winner, the trophy and the scorecard text are worked out from the completed shots. Init
 * clears the event, so SetKorvoChallengeData has to follow it.
 */
#include "modes/GameModeMINI.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "ai/Expert.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverKorvoChallenge.h"
#include "career/MetaGameKorvoChallenge.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "course/TerrainGameData.h"
#include "game/GamePlayer.h"
#include "hud/GUI.h"
#include "modes/GameModeSkillZone.h"
#include "audio/Gaud.h"
#include "modes/StrokeRules.h"
#include "platform/base/Diag.h"
#include "shot/Physics.h"
#include "ui/UICheckedFormat.h"

using modes::NumPlayers;

namespace {
// Messages queued on the in-round message queue.
constexpr int32_t kMessageNextShot = 22;
constexpr int32_t kMessageTrophyWon = 18;
constexpr int32_t kMessageNoTrophy = 19;
// The contest ball is dropped from this far above the highest playable ground at the event's spot.
constexpr float kDropHeight = 10.0f;

const char* PlayerName(PlayerNumber_t player) {
    if (player < 0 || player >= 4) return "";
    return GetGamePlayer(player)->golfer.firstName;
}
}  // namespace

// ---- the base ------------------------------------------------------------------------------------------

void GameModeBase_MINI::SetNumberOfShots(int32_t count) {
    // A count outside the range is reported and limited, because it governs indexing into arrays
    // of kMaxShots entries: -1 becomes 0, and one too many becomes kMaxShots.
    if (count < 0 || count > kMaxShots) {
        Diag_Printf("shot contest: %d shots is outside 0-%d; %d are played", count, kMaxShots,
                    count < 0 ? 0 : kMaxShots);
        count = count < 0 ? 0 : kMaxShots;
    }
    m_NumberOfShots = count;
}

void GameModeBase_MINI::Init() {
    m_strokeLimit = 0;
    m_scorecardAtEnd = 0;
    m_tapIns = 0;
    m_specialMeterMoments = 0;
    m_holeShotStats = 0;
    m_roundStats = 0;
    m_initialFlyBy = 1;
    m_caddieTips = 1;
    IGameData& g = *m_gameData;
    g.SetCurrentHole(0);
    g.currentRound = 0;
    g.scoreType = 1;
    g.mulliganType = 0;
    g.playoffMode = 0;
    // The results start at the largest float, but m_Played is what tells whether a shot was taken.
    // Scoring reads only shots below m_ShotIndex, for which every player has a result.
    for (auto& row : m_Results)
        for (float& r : row) r = FLT_MAX;
    for (auto& row : m_Played)
        for (uint8_t& p : row) p = 0;
    m_ShotIndex = 0;
    m_ChallengeData = nullptr;
    m_ShowEndUIWithoutScorecard = 1;
}

// Returns a reference, so the empty event stands in when none is set and callers need no null
// test.
const Dimple::Data& GameModeBase_MINI::Event() const {
    if (m_ChallengeData) return *m_ChallengeData;
    Diag_Printf("shot contest: no star-challenge event is set; the empty event is read");
    return MetaGame_KorvoChallenge_Data_base::emptyDimple;
}

void GameModeBase_MINI::SetKorvoChallengeData(int32_t eventId) {
    MetaGame_KorvoChallenge_Data_base* map = MG_KorvoChallengeDB();
    m_ChallengeData = map ? map->GetDimple(eventId) : &MetaGame_KorvoChallenge_Data_base::emptyDimple;
}

PlayerNumber_t GameModeBase_MINI::GetHonors(PlayerNumber_t, uint8_t) {
    const PlayerNumber_t current = m_gameData->currentGolfer;
    if (current < 0 || current >= 4) return 0;
    const int32_t shot = m_ShotIndex < kMaxShots ? m_ShotIndex : kMaxShots - 1;
    // When the last player has shot, m_ShotIndex has already moved on and his mark lies in the
    // previous column, hence the second test. With two players, player 0's shot hands the turn to
    // 1, and player 1's hands it back to 0.
    const bool played = (shot >= 0 && m_Played[current][shot]) ||
                        (m_ShotIndex > 0 && m_ShotIndex <= kMaxShots && m_Played[current][m_ShotIndex - 1]);
    if (played && current + 1 < NumPlayers()) return current + 1;
    return 0;
}

void GameModeBase_MINI::PreShotInit(PlayerNumber_t player) {
    if (player < 0 || player >= 4) return;
    PhysicsBall_t& ball = GetGamePlayer(player)->shot.ball;
    if (m_longestDrive) {
        Physics_DropBall(&ball, Ter_GetTeeLocation(gg.teeColour[player]));
        return;
    }
    const Dimple::Data& event = Event();
    // Opponent words 2 to 4 of a shot contest's event hold the ball's starting spot.
    float point[4] = {static_cast<float>(event.m_opponents[1]), static_cast<float>(event.m_opponents[2]),
                      static_cast<float>(event.m_opponents[3]), 1.0f};
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    // Without terrain data the height is set to Ter_kNoGround, so the one test below covers both
    // missing terrain and a spot with no ground under it.
    const float ground =
        tgd ? Ter_GetHighestPlayableGroundTriangle(tgd, point, nullptr, nullptr, nullptr, nullptr)
            : Ter_kNoGround;
    if (ground <= Ter_kNoGround) {
        Diag_Printf("shot contest: no playable ground at the event's ball position (%g, %g); the ball stays",
                    point[0], point[2]);
        return;
    }
    // The event's own height serves only for the ground search and is replaced here: ground at
    // 52.5 drops the ball from 62.5.
    point[1] = ground + kDropHeight;
    Physics_DropBall(&ball, point);
}

void GameModeBase_MINI::UpdateAfterShotTaken(PlayerNumber_t player) {
    if (player < 0 || player >= 4 || m_ShotIndex < 0 || m_ShotIndex >= kMaxShots ||
        m_ShotIndex >= m_NumberOfShots) {
        Diag_Printf("shot contest: shot %d of player %d is outside the game; not recorded", m_ShotIndex,
                    player);
        return;
    }
    CoreShotInfo_t& shot = GetGamePlayer(player)->shot;
    float result;
    if (m_longestDrive) {
        const float* a = shot.ball.launchPoint;
        const float* b = shot.ball.position;
        const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
        // A drive counts only when it lies on the fairway; anywhere else it scores 0. The length
        // is the straight line from the launch point, height included: differences of 200, 0 and
        // 150 give 250.
        result = shot.ball.lie == kLieFairway ? std::sqrt(dx * dx + dy * dy + dz * dz) : 0.0f;
    } else {
        // A holed ball gets exactly 0 rather than a measured distance, so two holed balls compare
        // as equal.
        result = shot.ball.lie == kLieInCup ? 0.0f : EXPERT_GetDistanceToPin(&shot);
    }
    m_Results[player][m_ShotIndex] = result;
    m_Played[player][m_ShotIndex] = 1;

    const int32_t n = NumPlayers();
    // The index moves on only when every player has a mark for this shot, which keeps half-played
    // shots out of the scores.
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (!m_Played[p][m_ShotIndex]) return;
    m_ShotIndex += 1;
    const int32_t limit = ShotLimit();
    if (m_ShotIndex < limit) {
        GUI_QueUIMessageMessage(kMessageNextShot, 0, 0, 0);
        return;
    }
    if (m_ShotIndex != limit) return;
    GameModeDriver* driver = GMDriverMgr()->GetGameModeDriver();
    void* out = nullptr;
    // The driver's answer is what permits the static_cast below; with another driver no trophy
    // message is queued.
    if (!driver || !driver->QueryInterface(GM_DRIVER_CHALLENGE, out)) return;
    MetaGame_KorvoChallenge_Data_base* map = MG_KorvoChallengeDB();
    const int32_t selected = static_cast<GameModeDriverKorvoChallenge*>(driver)->GetSelectedEventID();
    const int32_t bronze = map ? map->GetDimple(selected)->m_medalThreshold[0] : 0;
    // The message follows player 0's score alone. A score equal to the bronze threshold wins;
    // without a database the threshold is 0, so a level score is enough.
    GUI_QueUIMessageMessage(CalculateScore(0) < bronze ? kMessageNoTrophy : kMessageTrophyWon, 0, 0, 0);
}

// A shot is worth 1 to the sole best player, 0 to those tied for best and -1 to the rest. One win,
// one loss and one tie add up to 0. A player on his own has nobody better or equal and gains 1 for
// each completed shot.
int32_t GameModeBase_MINI::CalculateScore(PlayerNumber_t player) {
    if (player < 0 || player >= 4) return 0;
    const int32_t n = NumPlayers();
    const int32_t shots = m_ShotIndex < kMaxShots ? m_ShotIndex : kMaxShots;
    int32_t score = 0;
    for (int32_t s = 0; s < shots; ++s) {
        const float mine = m_Results[player][s];
        bool better = false, equal = false;
        for (PlayerNumber_t q = 0; q < n; ++q) {
            if (q == player) continue;
            if (Better(m_Results[q][s], mine))
                better = true;
            else if (m_Results[q][s] == mine)
                equal = true;
        }
        if (better)
            score -= 1;
        else if (!equal)
            score += 1;
    }
    return score;
}

int32_t GameModeBase_MINI::GetShotWinner(int32_t shot) {
    if (shot < 0 || shot >= m_ShotIndex || shot >= kMaxShots) {
        Diag_Printf("shot contest: shot %d is not completed; nobody has won it", shot);
        return kNobody;
    }
    // With one player there is nobody to beat.
    if (NumPlayers() < 2) return 0;
    // Only players 0 and 1 are compared. The tie is tested first because the line after it names
    // player 1 whenever 0 is not better.
    const float a = m_Results[0][shot], b = m_Results[1][shot];
    if (a == b) return kNobody;
    return Better(a, b) ? 0 : 1;
}

void GameModeBase_MINI::ScoreText(char* out, int32_t size, int32_t score) const {
    if (score == 0) {
        skillzone::Text(out, size, "%s", Locale_GetString("UI_AS"));
        return;
    }
    const char* key = score > 0 ? "UI_UP_HUD" : "UI_DN_HUD";
    UICheckedFormatLocalised(out, size, key, "i", static_cast<int>(score));
}

void GameModeBase_MINI::GetCurrentScoreString(char* buffer, int32_t size) {
    if (!buffer || size <= 0) return;
    ScoreText(buffer, size, CalculateScore(m_gameData->currentGolfer));
}

// Thresholds are tried from the highest down, so with 1, 2 and 3 a score of 2 returns 1. The event
// comes from Event(), not from the argument.
int32_t GameModeBase_MINI::GetKorvoChallengeTrophy(PlayerNumber_t player, const Dimple::Data&) {
    const int32_t s = CalculateScore(player);
    const Dimple::Data& event = Event();
    if (s >= event.m_medalThreshold[2]) return 2;
    if (s >= event.m_medalThreshold[1]) return 1;
    if (s >= event.m_medalThreshold[0]) return 0;
    // Missing every threshold changes state as well: outside the longest drive it clears the flag
    // Init set, so this call is not a pure query.
    if (!m_longestDrive) m_ShowEndUIWithoutScorecard = 0;
    return -1;
}

const char* GameModeBase_MINI::GetMiniScorecardString() {
    char header[128];
    // The index already points past the last completed shot, hence the - 1. Before the first one
    // is complete this gives nobody, and the tie text is used.
    const int32_t w = GetShotWinner(m_ShotIndex - 1);
    if (w == kNobody) {
        skillzone::Text(header, sizeof header, "%s", Locale_GetString("UI_MINI_Tie"));
    } else {
        skillzone::Text(header, sizeof header, "%s", Locale_GetString("UI_MINI_GameScore"));
        Locale_SubstToken(header, sizeof header, "<name>", "%s", PlayerName(w));
    }
    const int32_t s0 = CalculateScore(0), s1 = CalculateScore(1);
    char t0[64], t1[64];
    auto format = [](char* out, int32_t size, const char* key, int32_t value) {
        UICheckedFormatLocalised(out, size, key, "i", static_cast<int>(value));
    };
    if (s0 == s1) {
        skillzone::Text(t0, sizeof t0, "%s", Locale_GetString("UI_AS"));
        skillzone::Text(t1, sizeof t1, "%s", Locale_GetString("UI_AS"));
    } else if (s0 > s1) {
        format(t0, sizeof t0, "UI_UP_HUD", s0);
        // The key already says that the player is down, so the sign is dropped. With two players
        // the scores mirror each other: 2 and -2 both pass 2.
        format(t1, sizeof t1, "UI_DN_HUD", s1 < 0 ? -s1 : s1);
    } else {
        format(t0, sizeof t0, "UI_DN_HUD", s0 < 0 ? -s0 : s0);
        format(t1, sizeof t1, "UI_UP_HUD", s1);
    }
    skillzone::Text(m_ScorecardText, sizeof m_ScorecardText, "%s\n%s%s%s\n%s%s%s", header, PlayerName(0),
                    "   ", t0, PlayerName(1), "   ", t1);
    // The text lives in a member, so the pointer outlasts the call, but the next call overwrites
    // it.
    return m_ScorecardText;
}

// ---- the three contests --------------------------------------------------------------------------------

void GameModeMINI_ClosestToPin::Init() {
    GameModeBase_MINI::Init();
    // The base's Init leaves m_NumberOfShots alone, so each contest has to set its own count.
    SetNumberOfShots(3);
}

bool GameModeMINI_ClosestToPin::QueryInterface(GM_ModeType_t type, void*& out) {
    if (type != 39) return false;
    // The pointer is stored as this exact class, so the caller must cast it back to the same
    // class.
    out = this;
    return true;
}

void GameModeMINI_PuttingChallenge::Init() {
    GameModeBase_MINI::Init();
    SetNumberOfShots(5);
}

bool GameModeMINI_PuttingChallenge::QueryInterface(GM_ModeType_t type, void*& out) {
    if (type != 40) return false;
    out = this;
    return true;
}

void GameModeMINI_LongestDrive::Init() {
    GameModeBase_MINI::Init();
    // Shots are counted per player: with two players, six drives are recorded before
    // UpdateAfterShotTaken refuses more.
    SetNumberOfShots(3);
}

bool GameModeMINI_LongestDrive::QueryInterface(GM_ModeType_t type, void*& out) {
    // For another type out keeps its old value, so the result must be checked before the pointer
    // is used.
    if (type != 38) return false;
    out = this;
    return true;
}
