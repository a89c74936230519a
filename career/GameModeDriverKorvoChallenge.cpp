// The star-challenge driver: see the header.
#include "career/GameModeDriverKorvoChallenge.h"

#include <cstdio>

#include "career/EventProfile.h"
#include "career/GameEarnings.h"
#include "career/GolferBonus.h"
#include "career/MetaGameKorvoChallenge.h"
#include "career/UserInfo.h"
#include "career/UnlockInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/sfstring.h"
#include "frontend/FE_Options.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GameState.h"
#include "hud/GUI.h"
#include "modes/ElimLineupManager.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"

namespace {

constexpr int32_t kModeMatch = 1;
constexpr int32_t kModeElimination = 12;
constexpr int32_t kModeLongestDrive = 38;
constexpr int32_t kModeClosestToPin = 39;
constexpr int32_t kModeSkillZoneFirst = 14;
constexpr int32_t kLastEvent = kNumDimples - 1;
constexpr int32_t kAllMedalsAward = 13;
constexpr int32_t kCreatedGolfer = 61;
// Two different numbers serve created golfers here: 61 seats player 0 and is the lowest id
// UnlockGolfer skips, while 65 is what a team member's profile is compared with and what the
// elimination lineup takes.
constexpr int32_t kCreatedGolferType = 65;
constexpr int32_t kNoController = 9;
constexpr int32_t kMovieAllMedals = 7;
constexpr int32_t kMovieLastEventWon = 10;
constexpr int32_t kMovieLastEventLost = 11;
// Splits a record's hole selection in two: values below 16 name a hole set, and from bit 4 upward
// each bit stands for one hole. A mask with at least one hole is therefore at least 16, so the two
// forms can't be confused.
constexpr int32_t kFirstHoleBit = 4;
constexpr int32_t kHoleSetTypes = 16;

// Null without a game manager or a current mode, so callers test the result before using it.
GameModeBase* Mode() {
    GameManager* gm = GameMgr();
    return gm ? gm->GetGameMode() : nullptr;
}

UserInfo* CurrentProfile() {
    UserManager* users = USERMgr();
    return users ? users->GetCurrentUserInfo() : nullptr;
}

bool ValidEventId(int32_t id) { return id >= 0 && id < kNumDimples; }

// The profile's and the bonus record's counters stop at their largest values instead of wrapping.
uint16_t ClampU16(int64_t v) { return static_cast<uint16_t>(v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v)); }
int16_t ClampS16(int64_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

// The sum is taken in 64 bits and then held to the 16-bit range: 32760 plus 20 stores 32767. A
// null record is skipped.
void AddBonusDevPoints(GolferBonus_t* bonus, int32_t index, int32_t amount) {
    if (bonus) bonus->devPoints[index] = ClampS16(int64_t{bonus->devPoints[index].get()} + amount);
}

void AddEventWinnings(GolferBonus_t* bonus, int32_t amount) {
    if (!bonus) return;
    const int64_t v = int64_t{bonus->money[kMoneyEventWinnings].get()} + amount;
    bonus->money[kMoneyEventWinnings] = static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

// Scales by the medal's factor: money 1000 gives 1000, 1500 or 2000 for medals 0, 1 and 2, and
// nothing for -1.
int32_t Prize(int32_t money, int32_t medal) {
    return F2I32(static_cast<float>(money) * GameModeDriverKorvoChallenge::MedalFactor(medal));
}

}  // namespace

// On a mismatch the out pointer keeps its old value, so a caller must go by the answer and not by
// the pointer.
bool GameModeDriverKorvoChallenge::QueryInterface(GM_DriverType_t type, void*& out) {
    if (type != GM_DRIVER_CHALLENGE) return false;
    out = this;
    return true;
}

float GameModeDriverKorvoChallenge::MedalFactor(int32_t medal) {
    switch (medal) {
        case 2: return 2.0f;
        case 1: return 1.5f;
        case 0: return 1.0f;
        default: return 0.0f;
    }
}

// Returns a reference into the event map, or the shared empty record when there is no map, so the
// look-ups below need no null test. The id isn't checked here; EndGame checks the stored one
// itself before it relies on the record.
const Dimple::Data& GameModeDriverKorvoChallenge::Event(int32_t id) {
    MetaGame_KorvoChallenge_Data_base* map = MG_KorvoChallengeDB();
    return map ? *map->GetDimple(id) : MetaGame_KorvoChallenge_Data_base::emptyDimple;
}

// The selection lives in the profile, not in the base's m_selectedEvent. Without a profile the
// answer is 0, which is also a valid event, so code that awards something must test the profile
// separately.
int32_t GameModeDriverKorvoChallenge::GetSelectedEventID() {
    const UserInfo* u = CurrentProfile();
    return u ? u->mKorvoChallengeData : 0;
}

void GameModeDriverKorvoChallenge::SelectEvent(int32_t event) {
    if (UserInfo* u = CurrentProfile()) u->mKorvoChallengeData = event;
}

bool GameModeDriverKorvoChallenge::CanPlayEvent(int32_t event) { return Event(event).m_locked == 0; }

void GameModeDriverKorvoChallenge::StartEvent() {
    m_justWon = 0;
    // The board's profile plays the event: its medal's prize, the boss and first-win awards and the
    // records need it in the game.
    GM_PutLoadedProfileInGame();
    SetupEvent(GetSelectedEventID());
}

void GameModeDriverKorvoChallenge::EndHole() { GameModeDriver::EndHole(); }

void GameModeDriverKorvoChallenge::GetCurrentScoreString(char* buffer, int32_t size) {
    if (GameModeBase* m = Mode()) m->GetCurrentScoreString(buffer, size);
}

// ---- setting up an event ---------------------------------------------------------------------------------

void GameModeDriverKorvoChallenge::SetupEvent(int32_t event) {
    // The game mode must exist before the rest runs: the hole set, the match setting and the event
    // data are all handed to Mode(), and those steps are skipped when it is null.
    const Dimple::Data& e = Event(event);
    GameManager* gm = GameMgr();
    gm->CreateGameMode(e.m_gameMode);
    // A match event plays without the torrex moments.
    if (e.m_gameMode == kModeMatch)
        if (GameModeBase* m = Mode()) m->m_specialMeterMoments = 0;
    IGameData* g = gm->GetGameData();
    g->eventStartPending = 1;
    SetupCourseAndHoleSelection(event);
    g->SetReactiveKorvoProofing(0);
    g->SetSpecials(0);
    g->SetHandicapped(0);
    m_flag = 1;
    PrepareForTeeOff(event);
}

void GameModeDriverKorvoChallenge::SetupCourseAndHoleSelection(int32_t event) {
    const Dimple::Data& e = Event(event);
    IGameData* g = GameMgr()->GetGameData();
    const int32_t course = CourseTable::getCourseIndex(static_cast<uint32_t>(e.m_course));
    // A course the disc's course table lacks leaves the current course as it is.
    if (course >= 0) g->SetCurrentCourse(course);
    // All holes are cleared first, so a selection left from an earlier game can't add to this
    // event's.
    for (int32_t h = 0; h < kRoundHoles; ++h) g->SetHoleAsSelected(h, 0);
    if (e.m_holeSelect < kHoleSetTypes) {
        if (GameModeBase* m = Mode()) m->SelectHoleSet(e.m_holeSelect);
        return;
    }
    // Walks the mask from the first hole's bit and remembers the lowest hole chosen as the
    // starting one. For example 0x50 has bits 4 and 6 set, which selects holes 0 and 2 and starts
    // on hole 0. An empty mask leaves the current hole alone.
    int32_t first = -1;
    for (int32_t b = kFirstHoleBit; b < kFirstHoleBit + kRoundHoles; ++b) {
        if (!((static_cast<uint32_t>(e.m_holeSelect) >> b) & 1u)) continue;
        g->SetHoleAsSelected(b - kFirstHoleBit, 1);
        if (first < 0) first = b - kFirstHoleBit;
    }
    if (first >= 0) g->SetCurrentHole(static_cast<uint32_t>(first));
}

void GameModeDriverKorvoChallenge::PrepareForTeeOff(int32_t event) {
    const Dimple::Data& e = Event(event);
    IGameData* g = GameMgr()->GetGameData();
    // Clearing comes before the tee, pin and player settings below, since a later clearing could
    // undo them.
    GM_ClearDataForNewGame();
    g->SetMulliganType(0);
    for (int32_t p = 0; p < 4; ++p) gg.teeColour[p] = e.m_tee;
    // The record counts pins from 1 and keeps 0 for no fixed pin. A value of 3 gives index 2 on
    // every hole; 0 stores -1 in gg.pin but still resets each hole's index to 0.
    if (e.m_pin != 0) {
        gg.pin = static_cast<int8_t>(e.m_pin - 1);
        for (int32_t h = 0; h < kRoundHoles; ++h) g->SetFlagPositionIndex(h, e.m_pin - 1);
    } else {
        gg.pin = -1;
        for (int32_t h = 0; h < kRoundHoles; ++h) g->SetFlagPositionIndex(h, 0);
    }
    // Player 0 is the profile's golfer, so at most three opponents fit the four player slots. Two
    // opponents make three players, with computer golfers in slots 1 and 2.
    const int32_t opponents = e.m_numOpponents < 0 ? 0 : (e.m_numOpponents > 3 ? 3 : e.m_numOpponents);
    FE_SetNumPlayers(opponents + 1);
    FE_SetPlayer(0, kCreatedGolfer);
    FE_SetCPUPlayer(0, 0);
    if (const UserInfo* u = CurrentProfile()) {
        gg.options.playerSwingStyle[0] = static_cast<SWING_STYLE_e>(u->mSwingMechanic);
        gg.options.playerPuttStyle[0] = static_cast<PUTT_STYLE_e>(u->mPuttMechanic);
    }
    for (int32_t k = 0; k < opponents; ++k) {
        FE_SetPlayer(k + 1, e.m_opponents[k]);
        FE_SetCPUPlayer(k + 1, 1);
        gg.controller[k + 1] = kNoController;
    }
    if (GameModeBase* m = Mode()) m->SetKorvoChallengeData(event);
    if (e.m_gameMode == kModeElimination) SetupEliminationGame(event);
}

void GameModeDriverKorvoChallenge::SetupEliminationGame(int32_t event) {
    const Dimple::Data& e = Event(event);
    ElimLineupManager* lineups = ElimLineupManager::GetSingletonPtr();
    if (!lineups) return;
    lineups->ResetLineup();
    // The limit is the size of the opponent list, not the three of a normal game, because the
    // golfers go into lineups instead of player slots. Each pass adds one golfer to either team,
    // so the teams stay equal in number.
    const int32_t opponents = e.m_numOpponents < 0 ? 0 : (e.m_numOpponents > kMaxOpponents ? kMaxOpponents : e.m_numOpponents);
    for (int32_t k = 0; k < opponents; ++k) {
        UserInfo* member = GetTeamUserInfo(0, m_teamMembers[k]);
        // A created golfer needs a descriptor with the name and member index, and plays with the
        // styles of its own profile. Other golfers get no descriptor and take the global styles.
        if (member && member->GetGolferType() == kCreatedGolferType) {
            CrapGolferDescriptor d{};
            // A name longer than the field is cut, and the result still ends in a null character.
            std::snprintf(d.name, sizeof d.name, "%s", member->GetUserName());
            d.index = m_teamMembers[k];
            lineups->AddGolferToLineup(0, kCreatedGolferType, 0, gg.controller[0], &d,
                                       static_cast<SWING_STYLE_e>(member->mSwingMechanic),
                                       static_cast<PUTT_STYLE_e>(member->mPuttMechanic));
        } else {
            // A seat without a profile still gets a golfer, of the created type, so team 0 isn't
            // left one short.
            const Golfer_t golfer = member ? member->GetGolferType() : kCreatedGolferType;
            lineups->AddGolferToLineup(0, golfer, 0, gg.controller[0], nullptr, GLOBALS_GetGlobalSwingStyle(),
                                       GLOBALS_GetGlobalPuttStyle());
        }
        lineups->AddGolferToLineup(1, e.m_opponents[k], 0, kNoController, nullptr, static_cast<SWING_STYLE_e>(1),
                                   static_cast<PUTT_STYLE_e>(1));
    }
    m_lineupReady = 1;
    // Every occupied entry must be marked as still in before the lineup manager prepares the first
    // match; empty slots stay untouched.
    for (auto& team : lineups->m_Lineup)
        for (ElimLineupEntry& entry : team)
            if (entry.golfer != ElimLineupManager::kEmptySlot) entry.knockedOutHole = ElimLineupManager::kStillIn;
    lineups->PrepareForTeeOff(0);
}

// ---- the end of the game ---------------------------------------------------------------------------------

bool GameModeDriverKorvoChallenge::AwardCheck(uint8_t& flag) {
    // Passes an award once only. Mulligans (except in mode 14), handicaps, the fantasy points
    // race, a computer-controlled player 0 or a missing or invalid profile refuse it. A refusal
    // leaves the flag as it was, so the award can still be earned later; success sets the flag,
    // and later calls answer false.
    GameModeDriverManager* mgr = GMDriverMgr();
    if (mgr && mgr->IsInFantasyVantuMode()) return false;
    const IGameData* g = GameMgr()->GetGameData();
    if (g->GetMulliganType() != 0 && GameMgr()->DEPRECATED_GetGameModeID() != kModeSkillZoneFirst) return false;
    if (g->IsHandicapped()) return false;
    if (gg.controller[0] == kPlayerCtrlComputer) return false;
    const UserInfo* player0 = GetUserInfo(0);
    if (!player0 || !player0->mValid) return false;
    if (flag != 0) return false;
    flag = 1;
    return true;
}

void GameModeDriverKorvoChallenge::UnlockGolfer(UserInfo& profile, int32_t golfer) {
    // Created golfers (61 and above) are always open; the profile's bits hold the professionals.
    if (golfer >= kCreatedGolfer || golfer < 0 || profile.TestUnlockBit(golfer)) return;
    // The message is queued only when the bit was clear before, so beating the same golfer again
    // announces nothing.
    profile.SetUnlockBit(golfer, true);
    GUI_QueUIMessageMessage(kGuiMsgUnlockGolfer, golfer, 0, 0);
}

void GameModeDriverKorvoChallenge::EndGame() {
    // Both flags are reset before anything can skip the medal branch, because the
    // development-point step at the end reads them even after a loss or an invalid event.
    m_medalImproved = 0;
    m_medalHeldBefore = 0;
    GameModeBase* mode = Mode();
    // The mode closes its game first; the trophy is asked for afterwards.
    if (mode) mode->EndGame();
    UserInfo* u = CurrentProfile();
    const int32_t id = GetSelectedEventID();
    // A stored event id outside the map (damaged data) earns no medal, money or trophy.
    if (!ValidEventId(id) || !u) {
        if (!ValidEventId(id))
            Diag_Printf("star challenge: selected event %d is outside 0-%d; no medal, prize or trophy", id, kLastEvent);
    } else {
        const Dimple::Data& rec = Event(id);
        // A result below 0 means no medal; 0 to 2 rise in value, as the comparison with the stored
        // trophy requires.
        int32_t medal = mode ? mode->GetKorvoChallengeTrophy(0, rec) : -1;
        if (medal < 0) {
            GUI_QueUIMessageMessage(kGuiMsgWonAward, kAwardLost, 0, 0);
            if (id == kLastEvent) GUI_QueUIMessageMessage(kGuiMsgMovie, kMovieLastEventLost, 0, 0);
        } else {
            // A boss event has no lesser medals: any win counts as the top one, with its doubled
            // prize.
            if (rec.m_isBoss) medal = 2;
            // Must be read before the new medal is stored, or a first win would look like a repeat
            // and lose its unlocks and awards.
            m_medalHeldBefore = u->mKorvoTrophies[id] != -1 ? 1 : 0;
            if (medal > u->mKorvoTrophies[id]) {
                u->mKorvoTrophies[id] = medal;
                m_medalImproved = 1;
            }
            m_justWon = 1;
            // An improvement pays the new medal's full prize, not the difference. With money 1000,
            // winning medal 0 pays 1000 and a later medal 2 pays 2000 more; an equal or lower
            // medal pays nothing.
            if (m_medalImproved) GM_Earnings_AwardWinnings(0, Prize(rec.m_money, medal), nullptr, 0);
            if (!m_medalHeldBefore) {
                bool all = true;
                // This event's trophy is already stored, so the win that fills the last gap is
                // counted.
                for (int32_t i = 0; i < kNumDimples && all; ++i) all = u->mKorvoTrophies[i] != -1;
                if (all) {
                    // AwardCheck guards only the award message; the movie plays even when the
                    // award is refused.
                    if (AwardCheck(u->mBossTrophies[kAllMedalsAward][0]))
                        GUI_QueUIMessageMessage(kGuiMsgWonAward, kAwardBoss, kAllMedalsAward, 0);
                    GUI_QueUIMessageMessage(kGuiMsgMovie, kMovieAllMedals, 0, 0);
                }
                // The last event's own movie is left out when the all-medals movie has just been
                // queued.
                if (id == 0)
                    GUI_QueUIMessageMessage(kGuiMsgWonAward, kAwardFirstEvent, 0, 0);
                else if (id == 25)
                    GUI_QueUIMessageMessage(kGuiMsgWonAward, kAwardEvent25, 0, 0);
                else if (id == kLastEvent && !all)
                    GUI_QueUIMessageMessage(kGuiMsgMovie, kMovieLastEventWon, 0, 0);
                if (rec.m_isBoss) {
                    // The last boss unlocks golfer 1 whoever the opponents were; other bosses
                    // unlock the golfers in their own list.
                    if (id == kLastEvent) {
                        UnlockGolfer(*u, 1);
                    } else {
                        const int32_t n = rec.m_numOpponents < 0 ? 0 : (rec.m_numOpponents > 4 ? 4 : rec.m_numOpponents);
                        for (int32_t k = 0; k < n; ++k) UnlockGolfer(*u, static_cast<int16_t>(rec.m_opponents[k]));
                    }
                    const GM_CourseType_t course = GameMgr()->GetGameData()->GetCurrentCourse();
                    if (!u->TestUnlockBit(static_cast<int>(kUnlockFirstCourseBit) + course) && u->UnlockCourse(course))
                        GUI_QueUIMessageMessage(kGuiMsgUnlockCourse, course, 0, 0);
                    // The award's row is the number of boss events before this one. If events 4
                    // and 9 were the first bosses, winning event 9 would give row 1. The bound
                    // keeps the index inside the trophy array.
                    int32_t b = 0;
                    for (int32_t i = 0; i < id; ++i) b += Event(i).m_isBoss ? 1 : 0;
                    if (b < UserInfo::kNumBossTrophies && AwardCheck(u->mBossTrophies[b][0]))
                        GUI_QueUIMessageMessage(kGuiMsgWonAward, kAwardBoss, b, 0);
                }
            }
            GUI_QueUIMessageMessage(kGuiMsgWonAward, kAwardMedal, medal, 0);
        }
    }
    if (mode && mode->IsEliminationGame())
        AwardEliminationDevPts();
    else
        AwardDevPts();
    gg.resetRequest = kExitRequestNone;
}

// ---- development points ----------------------------------------------------------------------------------

int32_t GameModeDriverKorvoChallenge::GetDevPointAmounts(int32_t index, PlayerNumber_t player) {
    if (index < 0 || index >= UserInfo::kNumDevPoints) {
        Diag_Printf("star challenge: development-point index %d is outside 0-5; none", index);
        return 0;
    }
    const Dimple::Data& e = Event(GetSelectedEventID());
    GolferBonus_t* bonus = GM_GetGolferBonus(player);
    const bool firstWin = m_justWon && !m_medalHeldBefore;
    // On a first win this call also adds the event's points to the golfer's bonus record, and the
    // scaling below then includes them. Calling it twice for one index after such a win would add
    // them twice.
    if (firstWin) AddBonusDevPoints(bonus, index, e.m_devPoints[index]);
    const int32_t mode = GameMgr()->DEPRECATED_GetGameModeID();
    if (mode == kModeClosestToPin || mode == kModeLongestDrive) return firstWin ? e.m_devPoints[index] : 0;
    if (!bonus) return 0;
    UserInfo* profile = (player >= 0 && player < 4) ? GetUserInfo(static_cast<unsigned char>(player)) : nullptr;
    // Game progress sets a multiplier from 1 to 5: progress 45 gives tier 3, and 100 would give 6
    // but is held at 5.
    int32_t tier = F2I32(GM_GetGameProgress(profile) / 20.0f) + 1;
    if (tier > 5) tier = 5;
    // The ante's experience goes to the one attribute it was staked on; other indexes add 0.
    const int32_t base = bonus->upTheAnteAttribute.get() == index ? bonus->upTheAnteExperience.get() : 0;
    // The product is cut down to a multiple of 5 before the ante is added. Tier 3, multiplier 2
    // and 7 points make 42, cut to 40; an ante of 25 gives 65. The 64-bit sum is then held to the
    // 32-bit range.
    const int64_t scaled = int64_t{tier} * bonus->upTheAnteMultiplier.get() * bonus->devPoints[index].get();
    const int64_t v = 5 * (scaled / 5) + base;
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

void GameModeDriverKorvoChallenge::AwardDevPts() {
    UserInfo* u = CurrentProfile();
    for (int32_t i = 0; i < UserInfo::kNumDevPoints; ++i) {
        // Called even without a profile, because it also updates the bonus record.
        const int32_t amount = GetDevPointAmounts(i, 0);
        // The profile gains a fifth of the amount, with any remainder dropped: 10 held and an
        // amount of 65 give (50 + 65) / 5 = 23.
        if (u) u->mDevPoints[i] = ClampU16((5 * int64_t{u->mDevPoints[i]} + amount) / 5);
    }
    if (m_justWon && m_medalImproved) {
        GameModeBase* mode = Mode();
        const int32_t id = GetSelectedEventID();
        const Dimple::Data& e = Event(id);
        const int32_t medal = mode ? mode->GetKorvoChallengeTrophy(0, e) : -1;
        AddEventWinnings(GM_GetGolferBonus(0), Prize(e.m_money, medal));
    }
}

void GameModeDriverKorvoChallenge::AwardEliminationDevPts() {
    UserInfo* u = CurrentProfile();
    const Dimple::Data& e = Event(GetSelectedEventID());
    GolferBonus_t* bonus = GM_GetGolferBonus(0);
    for (int32_t i = 0; i < UserInfo::kNumDevPoints; ++i) {
        // Elimination takes the record's points directly, without tier or ante. The profile gains
        // a fifth of them while the bonus record gets the full number: 20 points add 4 and 20.
        if (u) u->mDevPoints[i] = ClampU16((5 * int64_t{u->mDevPoints[i]} + e.m_devPoints[i]) / 5);
        AddBonusDevPoints(bonus, i, e.m_devPoints[i]);
    }
    AddEventWinnings(bonus, e.m_money);
}

// ---- look-ups --------------------------------------------------------------------------------------------

int32_t GameModeDriverKorvoChallenge::GetGameMode(int32_t event) { return Event(event).m_gameMode; }
int32_t GameModeDriverKorvoChallenge::GetNumOpponents(int32_t event) { return Event(event).m_numOpponents; }
int32_t GameModeDriverKorvoChallenge::GetHoleSelectType(int32_t event) { return Event(event).m_holeSelect; }
int32_t GameModeDriverKorvoChallenge::GetEventMoney(int32_t event) { return Event(event).m_money; }
int32_t GameModeDriverKorvoChallenge::GetEventCourse(int32_t event) { return Event(event).m_course; }

int32_t GameModeDriverKorvoChallenge::GetOpponent(int32_t event, int32_t index) {
    // The index is checked before the array is read; a bad one gives the empty-slot value, which
    // callers must not treat as a golfer.
    if (index < 0 || index >= kMaxOpponents) {
        Diag_Printf("star challenge: opponent %d is outside 0-%d; none", index, kMaxOpponents - 1);
        return ElimLineupManager::kEmptySlot;
    }
    return Event(event).m_opponents[index];
}

const char* GameModeDriverKorvoChallenge::UI_GetEventDescription(int32_t event) {
    return Event(event).m_description;
}

void GameModeDriverKorvoChallenge::UI_GetGameModeString(GM_ModeType_t mode, char* buffer, int32_t size) {
    static constexpr struct {
        GM_ModeType_t mode;
        const char* key;
    } kNames[] = {
        {0, "UI_stroke"},       {1, "UI_match"},      {2, "UI_Skn"},      {12, "UI_elimination"},
        {13, "UI_Skillz"},      {17, "UI_oneBall"},   {19, "UI_bestBall"}, {20, "UI_fourBall"},
        {21, "UI_AltSht"},      {22, "UI_skillZoneTarget"}, {25, "UI_BattleG"}, {27, "UI_Mini"},
        {30, "UI_greensome"},   {31, "UI_bloodsome"},
    };
    if (!buffer || size <= 0) return;
    // A mode that isn't in the table leaves the buffer untouched, so the caller should fill it
    // beforehand if it will be shown.
    for (const auto& n : kNames)
        if (n.mode == mode) {
            _sfstrcpy(nullptr, 0, buffer, Locale_GetString(n.key), static_cast<uint32_t>(size));
            return;
        }
}
