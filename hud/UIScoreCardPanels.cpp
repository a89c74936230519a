// The scorecard's panels that replace the hole grid: the tour event leaderboard, the two season
// leaderboards shown at the end of a tour round, the skills challenge's shot results and the skill-zone
// games' statistics.
#include <cstdio>
#include <cstring>

#include "career/GameModeDriverRTE.h"
#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourSim.h"
#include "core/Locale.h"
#include "core/sfstring.h"
#include "frontend/FE_Options.h"
#include "game/GolferStats.h"
#include "hud/UIHudInternal.h"
#include "hud/UIScoreCard.h"
#include "modes/GameModeSkillZone.h"
#include "modes/GameModeSkillZoneCapture.h"
#include "modes/GameSkillsChallenge.h"
#include "platform/base/FloatConv.h"
#include "ui/UIHelpers.h"
#include "ui/UIModule.h"

using namespace hud_internal;

// Tries three sources in turn: the golfer's last name, a valid nickname, then the game mode's own
// name for the player. The buffer is emptied before the range check, so a player outside 0-3
// yields an empty string and not leftover text. With a null buffer or no size, nothing is written.
void UI_PlayerDisplayName(PlayerNumber_t player, char* out, int32_t size) {
    if (out == nullptr || size <= 0) return;
    out[0] = 0;
    if (player < 0 || player >= 4) return;
    const int32_t golfer = gg.golfer[player];
    // Golfer numbers from 61 up show their last name from the statistics. If there is no record
    // for the number, control drops through to the nickname and then to the mode's name.
    if (golfer >= 61) {
        if (const GolferData_t* g = GolferStats::GetGolferStats(golfer)) {
            std::snprintf(out, static_cast<size_t>(size), "%s", g->lastName);
            return;
        }
    }
    const GamePlayer* p = GetGamePlayer(player);
    if (p != nullptr && GolferStats::IsGolferNickNameValid(p->golfer.nickname)) {
        std::snprintf(out, static_cast<size_t>(size), "%s", p->golfer.nickname);
        return;
    }
    GM_vGetPlayerName(player, out, size);
}

namespace {
constexpr int32_t kSeasonGolfers = 178;
constexpr int32_t kStatMoneyWon = 24;

void Text(const char* path, const char* text) { Movie().SetText(path, text); }
void Int(const char* path, int32_t value) { Movie().SetInt(path, value); }
// A variable of the screen's own clip (the path the screen's formatted texts go to).
void Own(const char* variable, const char* text) {
    char path[96];
    std::snprintf(path, sizeof path, "/scor/scor/%s", variable);
    Text(path, text);
}
// Writes the number as text through SetText, whereas Int above hands the movie an integer through
// SetInt. The leaderboard lines use this form and the skill-zone cells and points column use the
// other.
void Number(const char* path, int32_t value) {
    char t[16];
    std::snprintf(t, sizeof t, "%d", static_cast<int>(value));
    Text(path, t);
}
// Works in two stages: the amount becomes a digit string first, then the locale call builds the
// final money text from those digits.
void MoneyText(int32_t amount, char* out, uint32_t size) {
    char digits[16];
    UI_GetMoneyString(amount, digits, sizeof digits, 0);
    Locale_SetMoneyString(out, size, digits);
}
// The season is that of user 0 and is null when that user is missing, so callers have to test the
// result before using it.
SeasonInfo* Season() {
    UserInfo* u = USERMgr()->GetUserInfo(0);
    return u != nullptr ? u->GetSeasonInfo() : nullptr;
}
// Asks the active driver for its tour interface. The result is null when no driver is active or
// the active one does not answer to that interface.
GameModeDriverVKATour* TourDriver() {
    GameModeDriver* d = GMDriverMgr()->GetGameModeDriver();
    void* out = nullptr;
    return d != nullptr && d->QueryInterface(GM_DRIVER_TOUR, out) ? static_cast<GameModeDriverVKATour*>(out) : nullptr;
}
// Returns the running mode as T, or null when there is no mode or it does not answer to the
// interface number. The pointer arrives as void* and is cast unchecked, so T must be the class
// that belongs to that number; a mismatched pair would compile and misread the object.
template <typename T>
T* ModeAs(int32_t type) {
    GameModeBase* m = GameMgr()->GetGameMode();
    void* out = nullptr;
    return m != nullptr && m->QueryInterface(type, out) ? static_cast<T*>(out) : nullptr;
}

// An entrant's rank: "<NUM>" in the tied form when tied.
void RankText(int32_t entrant, char* out, int32_t size) {
    // A tied rank goes through a localized template whose token is replaced by the number; an
    // untied rank is printed bare.
    const int32_t rank = GM_VkaTourSim_GetScoreRankFromEntrantID(0, entrant);
    if (GM_VkaTourSim_IsEntrantTied(0, entrant)) {
        std::snprintf(out, static_cast<size_t>(size), "%s", Locale_GetString("UI_LdrPos"));
        Locale_SubstToken(out, size, "<NUM>", "%d", static_cast<int>(rank));
    } else {
        std::snprintf(out, static_cast<size_t>(size), "%d", static_cast<int>(rank));
    }
}

// One leaderboard line under the prefix ("iScoreCard.leaderClip.line1", "...linePlayer").
void LeaderLine(const char* prefix, int32_t entrant, uint8_t syncFlag) {
    // The path buffer is rebuilt before each field, and the text buffer is shared by rank and
    // name, so each value has to be sent to the movie before the next one is formatted.
    char path[96], text[32];
    RankText(entrant, text, sizeof text);
    std::snprintf(path, sizeof path, "%s.txtRank", prefix);
    Text(path, text);
    const char* name = GM_VkaTourSim_GetNameFromGolferID(0, GM_VkaTourSim_GetGolferIDFromEntrantID(0, entrant));
    // The name is cut to the 32-byte buffer, and an unknown golfer gives a blank cell, not a null
    // pointer passed to the movie.
    sfsnprintf(text, sizeof text, "%s", name != nullptr ? name : "");
    std::snprintf(path, sizeof path, "%s.txtName", prefix);
    Text(path, text);
    std::snprintf(path, sizeof path, "%s.txtPar", prefix);
    Number(path, GM_VkaTourSim_GetRelativeScoreFromEntrantID(0, entrant, syncFlag));
    std::snprintf(path, sizeof path, "%s.txtThru", prefix);
    Number(path, GM_VkaTourSim_GetCurrentHoleFromEntrantID(0, entrant));
    int32_t total = 0;
    // Clip names count rounds from 1 while the simulation counts from 0, so txtScore1 shows round
    // 0. The total is the plain sum of the four returned values: 70, 68, 0 and 0 would show 138.
    for (int32_t round = 1; round <= 4; ++round) {
        const int32_t s = GM_VkaTourSim_GetRoundScoreFromEntrantID(0, entrant, round - 1);
        total += s;
        std::snprintf(path, sizeof path, "%s.txtScore%d", prefix, static_cast<int>(round));
        Number(path, s);
    }
    std::snprintf(path, sizeof path, "%s.txtScoreTot", prefix);
    Number(path, total);
}

// The rank counts from 1, matching the clip's leaderTxt1 to leaderTxt10. An unknown golfer clears
// the cell.
void LeaderName(int32_t rank, int32_t golfer) {
    char path[64];
    std::snprintf(path, sizeof path, "iScoreCard.leaderClip.leaderTxt%d", static_cast<int>(rank));
    const char* name = GM_VkaTourSim_GetNameFromGolferID(0, golfer);
    Text(path, name != nullptr ? name : "");
}
}  // namespace

// Fills up to five lines from the top of the standings and then the player's own line. The event
// name comes from the tour driver, while the field size comes from the season's current
// tournament, so both objects are needed before anything else is drawn.
void UIScoreCard::UpdateVKATour() {
    GameModeDriverVKATour* tour = TourDriver();
    SeasonInfo* season = Season();
    // Without a driver or a season only the event name is replaced; the leader lines keep whatever
    // they showed before.
    if (tour == nullptr || season == nullptr) {
        Text("iScoreCard.leaderClip.txtEventName", "!!  NOT YET AVAILABLE  !!");
        return;
    }
    const char* event = tour->GetName(season->GetEventID());
    Text("iScoreCard.leaderClip.txtEventName", event != nullptr ? event : "");
    int32_t rows = 0;
    if (const uint8_t* t = season->GetCurrentTournament())
        rows = reinterpret_cast<const VkaTourSim_CurrentTournament_t*>(t)->entrantCount.get();
    // The clip has five lines. A field of three entrants fills line1 to line3 and leaves line4 and
    // line5 untouched, and without a current tournament no leader line is written at all.
    if (rows > 5) rows = 5;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t entrant = GM_VkaTourSim_GetEntrantIDFromScoreRow(0, r);
        char prefix[48];
        std::snprintf(prefix, sizeof prefix, "iScoreCard.leaderClip.line%d", static_cast<int>(r + 1));
        // The last argument is passed on to the relative score lookup: 0 for the user or a guest,
        // 1 for the other entrants.
        LeaderLine(prefix, entrant, GM_VkaTourSim_IsEntrantUserOrGuest(0, entrant) ? 0 : 1);
    }
    // Entrant 0 is written here whatever their rank, so they appear twice when they are also among
    // the first five.
    LeaderLine("iScoreCard.leaderClip.linePlayer", 0, 0);
}

// Ranks all 178 golfers by the money statistic and shows ten. Values and golfer numbers sit in
// parallel arrays that are sorted together, so after the sort the same index still joins an amount
// to its golfer.
void UIScoreCard::UpdateMoneyLeaderboard() {
    Text("iScoreCard.leaderClip.txtSkills", Locale_GetString("UI_MoneyLeaderboard"));
    int32_t values[kSeasonGolfers];
    int32_t ids[kSeasonGolfers];
    for (int32_t id = 0; id < kSeasonGolfers; ++id) {
        // Winnings become whole numbers before the sort, so amounts that differ only by a fraction
        // may compare as equal.
        values[id] = F2I32(GM_VkaTourSim_GetStatValueFromGolferID(0, id, kStatMoneyWon));
        ids[id] = id;
    }
    UIScoreCard_ExchangeSort(values, ids, kSeasonGolfers);
    // The ranks read the front of the arrays, which relies on the sort having put the largest
    // amount first. Rank 1 takes index 0 and rank 10 takes index 9.
    for (int32_t rank = 1; rank <= 10; ++rank) {
        LeaderName(rank, ids[rank - 1]);
        char path[64], money[16];
        MoneyText(values[rank - 1], money, sizeof money);
        std::snprintf(path, sizeof path, "iScoreCard.leaderClip.valueTxt%d", static_cast<int>(rank));
        Text(path, money);
    }
}

// Same layout as the money board, but the loop runs over entrants and not golfers. Each entrant
// number must therefore be turned into a golfer number, once to read the points and again to look
// up the name.
void UIScoreCard::UpdateVantuLeaderboard() {
    Text("iScoreCard.leaderClip.txtSkills", Locale_GetString("UI_VantuCupLeaderboard"));
    GM_VkaTourSim_SetStatsDirty(1);
    float points[kSeasonGolfers];
    int32_t entrants[kSeasonGolfers];
    for (int32_t e = 0; e < kSeasonGolfers; ++e) {
        points[e] = GM_VkaTourSim_GetVantuCupPoints(0, GM_VkaTourSim_GetGolferIDFromEntrantID(0, e));
        entrants[e] = e;
    }
    // Points stay floating point through the sort and are converted only for display, so two
    // golfers showing the same whole number can still be ordered by the fraction.
    UIScoreCard_ExchangeSort(points, entrants, kSeasonGolfers);
    for (int32_t rank = 1; rank <= 10; ++rank) {
        LeaderName(rank, GM_VkaTourSim_GetGolferIDFromEntrantID(0, entrants[rank - 1]));
        char path[64];
        std::snprintf(path, sizeof path, "iScoreCard.leaderClip.valueTxt%d", static_cast<int>(rank));
        Int(path, F2I32(points[rank - 1]));
    }
}

// Each call shows at most one board and returns true, or returns false when none are left. The
// step is kept in the tour driver between calls. At level 2 with the cup enabled it runs 0, 2, 1,
// 0, giving points, money, then false. At other nonzero levels it runs 0, 1, 0, giving money, then
// false. At level 0 the first call returns false.
bool UIScoreCard::EndOfRoundLeaderboardStep() {
    GameModeDriverVKATour* tour = TourDriver();
    // Answering to the tour interface is not enough here: the active driver must be the very
    // object that the interface query returned.
    if (tour == nullptr || GMDriverMgr()->GetGameModeDriver() != tour) return false;
    SeasonInfo* season = Season();
    const int32_t level = season != nullptr ? season->GetCurrentVKALevel() : 0;
    // This is a reference into the driver, so the assignments below are what carries the sequence
    // over to the next call.
    int32_t& step = tour->m_leaderboardStep;
    if (step == 0 && season != nullptr && season->GetVantuCupEnabled() && level == 2) {
        mMovieDispMode = kScoreDispPointsRace;
        GM_VkaTourSim_SetStatsDirty(1);
        Movie().Call("NewDispMode", "iScoreCard");
        UpdateVantuLeaderboard();
        step = 2;
        Show(0);
        return true;
    }
    // Reached either after the points board or directly from the start when that board does not
    // apply. Step 2 needs no level test, because the earlier call already made it.
    if (step == 2 || (step == 0 && level != 0)) {
        mMovieDispMode = kScoreDispMoneyLeaderboard;
        Movie().Call("NewDispMode", "iScoreCard");
        UpdateMoneyLeaderboard();
        step = 1;
        Show(0);
        return true;
    }
    // Resetting here lets the sequence start again from the first board at the end of the next
    // round.
    step = 0;
    return false;
}

// Writes the challenge name, both golfers' names, three shot results for each and a closing line
// on who leads or has won. Under the realtime driver the challenge name comes from that driver's
// current entry and not from the skills mode.
void UIScoreCard::UpdateChallenge() {
    auto* sc = ModeAs<GameSkillsChallenge>(4);
    if (GameModeDriverRTE* rte = RTEDPtr(); rte != nullptr && GMDriverMgr()->GetGameModeDriver() == rte) {
        const char* name = GM_RealtimeMode_GetCurrentName();
        Own("challengeClip.txtMini", name != nullptr ? name : "");
    } else {
        const char* name = sc != nullptr ? sc->GetModeName() : "";
        Own("challengeClip.txtMini", name != nullptr ? name : "");
    }
    char names[2][32] = {};
    for (PlayerNumber_t p = 0; p < 2; ++p) GM_vGetGolferName(p, names[p], sizeof names[p]);
    Own("challengeClip.txtP1", names[0]);
    Own("challengeClip.txtP2", names[1]);
    // The names above do not need the skills mode, so they are still written without it; the
    // results and the lead line are not.
    if (sc == nullptr) return;

    const int32_t round = sc->GetCurrentRound();
    const PlayerNumber_t golfer = Golfer();
    for (PlayerNumber_t p = 0; p < 2; ++p)
        for (int32_t s = 0; s < 3; ++s) {
            // Shots of earlier rounds have results for both players. In the current round only
            // player 0's shot counts, and only while player 1 is up with neither game nor hole
            // finished. With round 1 and player 1 to play, player 0 shows shots 0 and 1, and
            // player 1 shows shot 0.
            const bool has = s < round || (s == round && p == 0 && golfer == 1 && !sc->GameFinished(1) &&
                                           !sc->HoleFinished(1, 1));
            const char* label = Locale_GetStringIndexed("UI_ShotNum0", s);
            char variable[32];
            std::snprintf(variable, sizeof variable, "challengeClip.dist%d%d", static_cast<int>(p), static_cast<int>(s));
            // A shot without a result keeps its label and a colon, which also overwrites any
            // distance left from an earlier game.
            if (!has) {
                char text[64];
                sfsnprintf(text, sizeof text, "%s:", label);
                Own(variable, text);
                continue;
            }
            const float score = sc->GetPlayerScore(p, s);
            char text[256];
            // The score doubles as a status: negative means a foul, exactly zero means the ball is
            // in the cup, and a positive value is a distance. Both special cases must be tested
            // before the value is formatted as a length.
            if (score < 0.0f) {
                sfsnprintf(text, sizeof text, "%s", Locale_GetString("UI_HdFoul"));
            } else if (score == 0.0f) {
                sfsnprintf(text, sizeof text, "%s", Locale_GetString("UI_HdInCup"));
            } else if (ModeId() == 4) {
                UIFormat_GenericDistanceString(score, text, sizeof text, 0, 6);
            } else {
                char distance[32];
                UIFormat_GenericDistanceString(score, distance, sizeof distance, 1, 6);
                sfsnprintf(text, sizeof text, "%s", Locale_GetString("UI_FormatToPin"));
                Locale_SubstToken(text, sizeof text, "<distance>", "%s", distance);
            }
            char line[256];
            sfsnprintf(line, sizeof line, "%s: %s", label, text);
            Own(variable, line);
        }

    // Stays empty while the first three rounds are in progress, and writing it anyway clears a
    // line left from before.
    char lead[256] = "";
    const int32_t t0 = GetGamePlayer(0)->hole.gameScore, t1 = GetGamePlayer(1)->hole.gameScore;
    if (sc->GameFinished(1)) {
        const PlayerNumber_t winner = t1 >= t0 ? 1 : 0;
        char name[32];
        UI_PlayerDisplayName(winner, name, sizeof name);
        std::snprintf(lead, sizeof lead, "%s", Locale_GetString("UI_1PlayerWinsTheEvent"));
        // Three shots have been played but the event is not over, so the line reports either a tie
        // or the leader's total followed by the other's. Totals of 5 and 3 make player 0 the
        // leader with 5 against 3.
        Locale_SubstToken(lead, sizeof lead, "<Player>", "%s", name);
    } else if (round >= 3) {
        if (t0 == t1) {
            std::snprintf(lead, sizeof lead, "%s", Locale_GetString("UI_SCTied"));
            Locale_SubstToken(lead, sizeof lead, "<score1>", "%d", static_cast<int>(t0));
            Locale_SubstToken(lead, sizeof lead, "<score2>", "%d", static_cast<int>(t1));
        } else {
            const int32_t leader = t0 > t1 ? 0 : 1;
            std::snprintf(lead, sizeof lead, "%s", Locale_GetString("UI_SCLeader"));
            Locale_SubstToken(lead, sizeof lead, "<leaderName>", "%s", names[leader]);
            Locale_SubstToken(lead, sizeof lead, "<leaderScore>", "%d", static_cast<int>(leader == 0 ? t0 : t1));
            Locale_SubstToken(lead, sizeof lead, "<loserScore>", "%d", static_cast<int>(leader == 0 ? t1 : t0));
        }
    }
    Own("challengeClip.txtLead", lead);
}

namespace {
// One row of a skill-zone table: its label and how its value is written.
// kRowRatio is "hit/cups", kRowOfFive "hit/5".
enum SkillRowKind { kRowInt, kRowRatio, kRowOfFive, kRowMoney, kRowDrive, kRowLetters };
// The value is a plain function pointer, so a row's lambda may not capture anything; it reaches
// the player's data through the number it is given.
struct SkillRow {
    const char* label;
    SkillRowKind kind;
    int32_t (*value)(PlayerNumber_t p);
};
// Returns a reference into the live player record without a null check, so the player must exist.
const GamePlayerSkillZone& Z(PlayerNumber_t p) { return GetGamePlayer(p)->skillZone; }
GameModeSkillZone* Zone() { return ModeAs<GameModeSkillZone>(GameModeSkillZone::kCupListInterface); }
// Both this and Cups fall back to 0 when the mode has no cup list, which makes a ratio cell read
// 0/0 instead of failing.
int32_t GreensHit(PlayerNumber_t p) { return Zone() != nullptr ? Zone()->CountGreensHit(p) : 0; }
int32_t Cups(PlayerNumber_t) { return Zone() != nullptr ? Zone()->GetCupCount() : 0; }

// Describes the whole panel for one game. The rows array has a fixed size of seven, so rowCount
// must match the number of rows really filled in; a larger count would call a null value function.
struct SkillTable {
    int32_t type;
    const char* title;
    int32_t players;
    SkillRow rows[7];
    int32_t rowCount;
};
// The type is the interface number the running mode is asked for, and players is the number of
// columns. Adding an eighth row to a table needs a larger rows array as well as a new rowCount.
const SkillTable kSkillTables[4] = {
    {22, "UI_Target", 1,
     {{"UI_BonusBalls", kRowInt, [](PlayerNumber_t p) { return Z(p).m_SZCounterA; }},
      {"UI_Targets", kRowRatio, GreensHit},
      {"UI_TotalTargets", kRowInt, [](PlayerNumber_t p) { return Z(p).m_SZRingsHit; }},
      {"UI_Consecutive", kRowInt, [](PlayerNumber_t p) { return Z(p).m_SZBestStreak; }},
      {"UI_Bullseyes", kRowInt, [](PlayerNumber_t p) { return Z(p).m_SZBullsEyes; }},
      {"UI_LongestDrive", kRowDrive, [](PlayerNumber_t p) { return Z(p).m_SZBestDrive; }},
      {"UI_TotalCash", kRowMoney, [](PlayerNumber_t p) { return Z(p).m_SZMoney; }}},
     7},
    {26, "UI_Target2Target", 1,
     {{"UI_BallsEarned", kRowInt, [](PlayerNumber_t p) { return Z(p).m_SZCounterC; }},
      {"UI_TotalBalls", kRowInt, [](PlayerNumber_t p) { return Z(p).m_SZCounterC + 5; }},
      {"UI_Targets", kRowRatio, GreensHit},
      {"UI_Bullseyes", kRowInt, [](PlayerNumber_t p) { return Z(p).m_SZBullsEyes; }},
      {"UI_TotalCash", kRowMoney, [](PlayerNumber_t p) { return Z(p).m_SZMoney; }}},
     5},
    {15, "UI_Capture", 2,
     {{"UI_Captured", kRowOfFive,
       [](PlayerNumber_t p) {
           auto* c = ModeAs<GameModeSkillZoneCapture>(15);
           return c != nullptr ? c->GetTotalTargetsHit(p) : 0;
       }},
      {"UI_Stolen", kRowInt, [](PlayerNumber_t p) { return Z(p).m_SZCounterE; }},
      {"UI_Locked", kRowInt, [](PlayerNumber_t p) { return Z(p).m_SZBullsEyes; }},
      {"UI_TotalCash", kRowMoney, [](PlayerNumber_t p) { return Z(p).m_SZMoney; }}},
     4},
    {16, "UI_KORVO", 2,
     {{"UI_Letters", kRowLetters, [](PlayerNumber_t p) { return Z(p).m_SZLetters; }},
      {"UI_Targets", kRowRatio, GreensHit},
      {"UI_TotalTargets", kRowInt, [](PlayerNumber_t p) { return Z(p).m_SZRingsHit; }},
      {"UI_TotalCash", kRowMoney, [](PlayerNumber_t p) { return Z(p).m_SZMoney; }}},
     4},
};
}  // namespace

// Picks the table that fits the running mode, then writes the title, one name per player, and one
// label with its values per row.
void UIScoreCard::UpdateSkillZone() {
    const SkillTable* table = nullptr;
    // The first type the mode answers to wins, so the order of the tables matters if a mode
    // answers to more than one.
    for (const SkillTable& t : kSkillTables) {
        void* out = nullptr;
        GameModeBase* m = GameMgr()->GetGameMode();
        if (m != nullptr && m->QueryInterface(t.type, out)) {
            table = &t;
            break;
        }
    }
    if (table == nullptr) return;  // the timed game has no table
    Text("iScoreCard.skillsClip.txtSkills", Locale_GetString(table->title));
    char path[64], text[64];
    for (PlayerNumber_t p = 0; p < table->players; ++p) {
        GM_vGetGolferName(p, text, sizeof text);
        std::snprintf(path, sizeof path, "iScoreCard.skillsClip.player%d", static_cast<int>(p + 1));
        Text(path, text);
    }
    for (int32_t r = 0; r < table->rowCount; ++r) {
        const SkillRow& row = table->rows[r];
        std::snprintf(path, sizeof path, "iScoreCard.skillsClip.skillsTxt%d", static_cast<int>(r + 1));
        Text(path, Locale_GetString(row.label));
        for (PlayerNumber_t p = 0; p < table->players; ++p) {
            // Cells are named by player from 1 and row from A: player index 1 in row index 2 goes
            // to player2C.
            std::snprintf(path, sizeof path, "iScoreCard.skillsClip.player%d%c", static_cast<int>(p + 1),
                          static_cast<char>('A' + r));
            const int32_t v = row.value(p);
            switch (row.kind) {
            case kRowInt: Int(path, v); break;
            case kRowRatio:
            case kRowOfFive:
                // Only the divisor differs between the two kinds: a fixed 5, or the number of cups
                // in play. Two hits give 2/5 in the first case and 2/9 with nine cups in the
                // second.
                sfsnprintf(text, sizeof text, "%d/%d", static_cast<int>(v),
                              static_cast<int>(row.kind == kRowOfFive ? 5 : Cups(p)));
                Text(path, text);
                break;
            case kRowMoney: {
                char digits[16];
                UI_GetMoneyString(v, digits, sizeof digits, 0);
                Locale_SetMoneyString(text, sizeof text, digits);
                Text(path, text);
                break;
            }
            case kRowDrive:
                // Drives are held in yards, so metres need the factor: 300 yards times 0.9144 is
                // 274.32 and shows as 274.
                if (GM_vGetMetricOption())
                    sfsnprintf(text, sizeof text, "%d %s", static_cast<int>(F2I32(static_cast<float>(v) * 0.9144f)),
                                  Locale_GetString("UI_DistAbrvMtrs"));
                else
                    sfsnprintf(text, sizeof text, "%d %s", static_cast<int>(v), Locale_GetString("UI_DistAbrvYards"));
                Text(path, text);
                break;
            case kRowLetters: {
                // A count outside 0-5 leaves the previous text on screen.
                static const char* const kLetters[6] = {nullptr, "K", "K-O", "K-O-R", "K-O-R-V", "K-O-R-V-O"};
                // Zero is handled first because the table's entry 0 is null. A count of 3 picks
                // K-O-R.
                if (v == 0)
                    Text(path, Locale_GetString("UI_NOLETTERS"));
                else if (v > 0 && v <= 5)
                    Text(path, kLetters[v]);
                break;
            }
            }
        }
    }
}
