/*
 * Carries out leaving a round and answers the numbered questions that screens ask about its
 * results. Both exits reset or settle the hole flow, release the round's movies, show the loading
 * picture and restore the profile pointers. Most of the rest are lookups by a numeric key into the
 * player's bonus record, the skill-zone counters, the record book or the profile, giving 0 or an
 * untouched buffer when the player, mode or key does not apply. The sponsorship popup also writes:
 * it signs a sponsor and pays the profile.
 */
#include "frontend/GameExits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/Gaud.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "frontend/UICalendar.h"
#include "hud/GUI.h"
#include "savegame/AutoSaveInfo.h"
#include "career/EarningsInfo.h"
#include "career/GameEarnings.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverRTE.h"
#include "career/GolferBonus.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Misc.h"
#include "core/sfstring.h"
#include "course/CrACSliderMgr.h"
#include "course/HoleLoader.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/FEManager.h"
#include "hud/GUI.h"
#include "career/VkaTourFlat.h"
#include "career/VkaTourSim.h"
#include "game/CourseTable.h"
#include "game/GOentry.h"
#include "game/GameFlow.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "game/GameState.h"
#include "golferstate/GolferState.h"
#include "modes/GameModeSkillZone.h"
#include "modes/GameModeSkillZoneCapture.h"
#include "modes/GameModeSkillZoneHorse.h"
#include "modes/GameModeSkillZoneTimed.h"
#include "platform/base/Diag.h"
#include "savegame/SaveImages.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifStreamSupport.h"
#include "ui/UI_ComponentManager.h"

// Sponsor ids that the random draw may give out; 6, 15, 16, 22 and 25 are left out. The draw takes
// its random number modulo 25, the length of this table, so the two must change together.
const int16_t FE_AllowedSponsors[25] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13,
                                        14, 17, 18, 19, 20, 23, 24, 26, 21, 27, 28, 29};

namespace {

// Default target of gGameExitReleaseMovie; it does nothing while the stream support does not
// exist.
void ReleaseByName(const char* name) {
    if (ZIF::gZifStreamSupport != nullptr) ZIF::gZifStreamSupport->ReleaseSwfName(name);
}

constexpr int32_t kModeTypePractice = 9;
constexpr int32_t kModeTypeTutorialFree = 3;
constexpr int32_t kStateHoled = 12;
constexpr PlayerCtrl_t kComputer = 9;

GameModeBase* Mode() { return GameMgr()->GetGameMode(); }
int32_t ModeType() { return GameMgr()->DEPRECATED_GetGameModeID(); }
// Relies on the in-round states lying next to each other in the enum, from set-up to shutdown with
// both ends included.
bool RoundMode() { return gg.mode >= GS_IG_SETUP && gg.mode <= GS_IG_SHUTDOWN; }

bool ValidPlayer(int32_t player) { return player >= 0 && player < 4; }

// The player's profile when it is bound and in use, else null.
UserInfo* ProfileInUse(int32_t player) {
    UserInfo* u = GetUserInfo(static_cast<uint8_t>(player));
    return u != nullptr && u->mPresent ? u : nullptr;
}

const GolferBonus_t* Bonus(int32_t player) { return ValidPlayer(player) ? GM_GetGolferBonus(player) : nullptr; }
// k counts from 1 while the array counts from 0, so word 10 is money[9].
int32_t MoneyWord(const GolferBonus_t* b, int32_t k) { return b->money[k - 1]; }

// Steps shared by both exits: the round's movies go, then the loading screen shows.
void ReleaseRoundMoviesAndShowLoading() {
    // A round left while paused (the pause menu's quit or mid-round save, a controller popup) ends its
    // pause first: a pause kept into the front end stops the game clock and the sound, and lets the front
    // end read only the golfer's controller, so its menus take no buttons.
    if (RoundMode() && gg.pauseWord != kGuiPauseNone) GUI_PauseMenuClosed();
    if (RoundMode())
        for (const char* name : {"HUD", "highimpactmessages", "confidencemeter", "switchsticks", "scorecard", "ring"})
            gGameExitReleaseMovie(name);
    // The round's movie answers the loading picture with the main menu's "st" 0, which raises the exit
    // fade; the play loop ends when the fade reaches black.
    UI_ComponentManager::ShowLoadingScreen(0);
}

// Asks the running game mode for an interface by id. The pointer comes back untyped and is cast
// without a check, so the id and T must belong together. Null means that no mode is running or
// that the mode does not offer the interface, and callers have to handle it.
template <typename T>
T* ModeInterface(int32_t id) {
    GameModeBase* mode = Mode();
    void* out = nullptr;
    if (mode == nullptr || !mode->QueryInterface(id, out)) return nullptr;
    return static_cast<T*>(out);
}

// The counter words of the player's skill-zone record, A to L in record order.
int32_t Counter(int32_t player, char which) {
    // The letter is an offset from 'A': 'F' gives index 5, m_SZRingsHit. Nothing is range-checked
    // here, so the player must already be 0 to 3 and the letter 'A' to 'L'.
    const GamePlayerSkillZone& z = GetGamePlayer(player)->skillZone;
    const int32_t words[12] = {z.m_SZShotCount, z.m_SZCounterA, z.m_SZCounterB, z.m_SZCounterC,
                               z.m_SZCounterD,  z.m_SZRingsHit, z.m_SZMoney,    z.m_SZBestDrive,
                               z.m_SZBullsEyes, z.m_SZLetters,  z.m_SZBestStreak, z.m_SZStreak};
    return words[which - 'A'];
}

// Only the first byte decides whether an award counts as won.
bool AwardSet(const uint8_t* bytes) { return bytes != nullptr && bytes[0] != 0; }

// The record-book entry a reader names, or null when the book has no such entry.
const HSR_Entry_t* RecordEntry(const GAME_RECORDS_t& book, int32_t table, int32_t type, int32_t rank, bool* perCourse) {
    *perCourse = false;
    if (rank < 0 || rank >= kHSREntries) return nullptr;
    // Table 0 reads the last course slot. The per-course lookup at the end refuses that same
    // index, so the two never share entries.
    if (table == 0) return type >= 0 && type < kHSRTypes ? &book.courses[kHSRCourses - 1][type][rank] : nullptr;
    // Outside the running front end, mode types 22, 26 and 14 read the skill-zone lists of the
    // current hole, and the type argument plays no part. Other modes fall through to the
    // per-course tables.
    if (gg.mode != GS_FE_RUN) {
        const int32_t modeType = ModeType();
        const int32_t kind = modeType == 22 ? 0 : modeType == 26 ? 1 : modeType == 14 ? 2 : -1;
        if (kind >= 0) {
            const int32_t hole = GameMgr()->GetGameData()->GetCurrentHoleIndex();
            return hole >= 0 && hole < kHSRSkillZoneHoles ? &book.skillZone[hole][kind][rank] : nullptr;
        }
    }
    const int32_t course = GameMgr()->GetGameData()->GetCurrentCourse();
    if (course < 0 || course >= kHSRCourses - 1 || type < 0 || type >= kHSRTypes) return nullptr;
    *perCourse = true;
    return &book.courses[course][type][rank];
}

}  // namespace

void (*gGameExitReleaseMovie)(const char* name) = &ReleaseByName;

// ---- exits ----------------------------------------------------------------------------------------------
void GM_vExitGame() {
    UserInfo* profile = GetUserInfo(0);
    GameModeDriver* driver = GMDriverMgr()->GetGameModeDriver();
    // The driver hears of the quit before the tour, play-now or real-time code below marks it.
    if (driver != nullptr) driver->QuitGame();
    gg.replaying = 0;
    if (ModeType() == kModeTypePractice)
        GUI_ForcePracticeEOH();
    else
        HoleLoader_ResetQueueNextHole();
    // The branches exclude each other: a tour driver takes precedence, then play-now, then
    // real-time. In other modes no user quit is marked.
    void* out = nullptr;
    if (driver != nullptr && driver->QueryInterface(GM_DRIVER_TOUR, out)) {
        GM_VkaTourSim_SetUserQuit(0, 1);
        // Guests are reset only while the season's round is still 0; quitting in a later round
        // leaves them as they are.
        if (profile != nullptr && profile->GetSeasonInfo() != nullptr && profile->GetSeasonInfo()->GetRound() == 0)
            GM_VkaTourSim_ResetGuests(0);
    } else if (GM_Currently_PlayNowMode()) {
        GM_PlayNow_SetUserQuit();
    } else if (GM_Currently_RealtimeMode()) {
        GM_Realtime_SetUserQuit();
    }
    GLOBALS_SetExpertMode(0);
    ReleaseRoundMoviesAndShowLoading();
    USERMgr()->RestoreUserInfoPointersForRound(1);
}

void GM_vEndOfGameExit() {
    // The ordinary finish: unlike GM_vExitGame it tells the driver nothing and marks no user quit.
    // The profile pointers are restored first here, but last in that function.
    USERMgr()->RestoreUserInfoPointersForRound(1);
    HoleLoader_ResetQueueNextHole();
    ReleaseRoundMoviesAndShowLoading();
}

// ---- wrap-up --------------------------------------------------------------------------------------------
int32_t GM_vGetWrapupData(int32_t player, int32_t id) {
    // A null bonus record, which an out-of-range player also gives, answers 0 for each id. Past
    // this check the player is known to be 0 to 3, so the cases below can index by it.
    const GolferBonus_t* b = Bonus(player);
    if (b == nullptr) return 0;
    switch (id) {
    case 0: {
        int32_t v = MoneyWord(b, 10);
        // Word 10 less nine parts, each of which has its own id below. With word 10 at 5000, word
        // 11 at 1000, word 2 at 500 and the others 0, the answer is 3500.
        for (int32_t k : {11, 12, 13, 2, 3, 4, 6, 7, 8}) v -= MoneyWord(b, k);
        return v;
    }
    case 1: return MoneyWord(b, 10);
    case 2: return MoneyWord(b, 11);
    case 3: return MoneyWord(b, 12);
    case 4: return MoneyWord(b, 13);
    case 5: return MoneyWord(b, 14);
    case 8: return MoneyWord(b, 1);
    case 9: return MoneyWord(b, 2);
    case 10: return MoneyWord(b, 3);
    case 11: return MoneyWord(b, 4);
    case 13: return MoneyWord(b, 6);
    case 14: return MoneyWord(b, 7);
    case 16: {
        UserInfo* u = ProfileInUse(GetGamePlayer(player)->playerNumber);
        // Takes word 10 back off the profile's present money: 12000 with word 10 at 5000 shows
        // 7000. The profile is found through the record's playerNumber, while ids 103 and 104 use
        // the player argument directly.
        return u ? static_cast<int32_t>(u->GetUserMoney()) - MoneyWord(b, 10) : 0;
    }
    case 17: return MoneyWord(b, 18);
    case 18: return MoneyWord(b, 19);
    case 19: return MoneyWord(b, 8);
    case 100: return static_cast<int32_t>(GM_Earnings_GetCourseModifier()) - 1;
    case 101: {
        const int32_t flag = GameMgr()->GetGameData()->GetFlagPositionIndex(GameMgr()->GetGameData()->GetCurrentHoleIndex());
        // A flag index outside 0 to 3 is shown as the first one.
        return flag >= 0 && flag <= 3 ? flag : 0;
    }
    case 102: {
        // The same mapping as LookUpIndexFromTee: colours 2 and 0 trade places, so colour 2 is row
        // 0 and colour 0 is row 2.
        switch (gg.teeColour[player]) {
        case 2: return 0;
        case 1: return 1;
        case 0: return 2;
        case 3: return 3;
        default: return 0;
        }
    }
    case 103: {
        UserInfo* u = ProfileInUse(player);
        if (u == nullptr || u->GetExtended() == nullptr) return 0;
        const int32_t card = u->GetExtended()->mTourCardLevel;
        // Levels 0 and 1 share the first tour-card modifier, and level 4 reads the one three
        // places after it. A level outside 0 to 6 falls back to the first course modifier.
        if (card >= 0 && card <= 6) return EarningsInfo::GetModifierPercent(kModTourCardFirst + std::max(card - 1, 0));
        return EarningsInfo::GetModifierPercent(kModCourseFirst);
    }
    case 104: {
        UserInfo* u = ProfileInUse(player);
        if (u == nullptr || u->GetExtended() == nullptr) return 0;
        const int32_t card = u->GetExtended()->mTourCardLevel;
        // Level 0 shows as 1, levels 1 to 6 show as themselves, and other values give 0.
        return card == 0 || card == 1 ? 1 : card >= 2 && card <= 6 ? card : 0;
    }
    // 105: the earnings rules hold no wrap-up bonus, and no screen asks for it.
    case 200: {
        // One entry in any list, an award count or a tour card is enough for 7; the money words
        // have no say.
        const bool any = b->awards0Count || b->recordCount || b->awards2Count || b->awards3Count || b->awards4Count ||
                         static_cast<uint16_t>(b->awardCount) != 0 || b->tourCardAwarded;
        return any ? 7 : 5;
    }
    default: return 0;
    }
}

int32_t GM_vGetWrapupAwardData(int32_t player, int32_t index, int32_t kind) {
    const GolferBonus_t* b = Bonus(player);
    if (b == nullptr) return 0;
    struct List {
        const uint8_t* entries;
        uint8_t count;
        int32_t capacity;
    };
    // The order matters, because kinds 0 to 9 address these lists in pairs: an even kind asks for
    // the count of list kind / 2, an odd one for its entry at index. Kind 2 is the number of
    // record ids, and kind 3 with index 1 is the second record id.
    const List lists[5] = {{b->awards0, b->awards0Count, 20},
                           {b->recordIds, b->recordCount, 8},
                           {b->awards2, b->awards2Count, 5},
                           {b->awards3, b->awards3Count, 5},
                           {b->awards4, b->awards4Count, 3}};
    if (kind >= 0 && kind <= 9) {
        const List& l = lists[kind / 2];
        // Counts and entries are read as signed bytes, so a stored 255 comes back as -1.
        if (kind % 2 == 0) return static_cast<int8_t>(l.count);
        // An index past the list's capacity would read the next list's bytes.
        return index >= 0 && index < l.capacity ? static_cast<int8_t>(l.entries[index]) : 0;
    }
    switch (kind) {
    case 10: return static_cast<uint16_t>(b->awardCount);
    case 11: return static_cast<int8_t>(b->tourCardAwarded);
    case 12: return static_cast<int8_t>(b->tourCard);
    default: return 0;
    }
}

int32_t IG_vGetHandicapWrapupInfo(int32_t player, int32_t kind) {
    if (!ValidPlayer(player)) return 0;
    if (kind == 0) return GM_GetPlayerRoundStrokes(player);
    if (kind == 1) {
        const float h = CRAC_CalculateKorvoProofedHandicap(GameMgr()->GetGameData()->GetCurrentCourse(), gg.teeColour[player]);
        // Rounds to the nearest whole number, halves away from zero: 12.5 gives 13, -2.4 gives -2
        // and -2.5 gives -3. The negative side is handled separately because the cast cuts towards
        // zero.
        return h > 0.0f ? static_cast<int32_t>(h + 0.5f) : -static_cast<int32_t>(0.5f - h);
    }
    UserInfo* u = GetUserInfo(static_cast<uint8_t>(player));
    if (u == nullptr) return 0;
    // Kind 2 is slot 0 as stored, while kinds 3 to 7 come from the sorted copy below.
    if (kind == 2) return u->GetLast10HandicapDifferentials(0);
    if (kind >= 3 && kind <= 7) {
        int16_t d[10];
        for (uint32_t i = 0; i < 10; ++i) d[i] = u->GetLast10HandicapDifferentials(i);
        // Sorted ascending, so kind 3 is the lowest of the ten differentials and kind 7 the fifth
        // lowest. Only the local copy is reordered.
        std::stable_sort(d, d + 10);
        return d[kind - 3];
    }
    if (kind == 8) return u->mHandicap;
    return 0;
}

int32_t GM_vGetSkillzoneScore(int32_t player, int32_t kind) {
    // Counter does not check its player, so this test has to come before the switch.
    if (!ValidPlayer(player)) return 0;
    switch (kind) {
    case 0:
    case 5: return Counter(player, 'F');
    case 3: return Counter(player, 'L');
    case 6: return Counter(player, 'E');
    case 7: return Counter(player, 'B');
    case 8: return Counter(player, 'A');
    case 9: {
        auto* z = ModeInterface<GameModeSkillZone>(GameModeSkillZone::kCupListInterface);
        return z ? z->CountGreensHit(player) : 0;
    }
    case 10: return Counter(player, 'G');
    case 11: return Counter(player, 'D');
    case 12: return Counter(player, 'H');
    case 13:
        // This kind is an action rather than a question: it sets off the timed mode's warning and
        // answers 0 whether or not that mode is running.
        if (auto* t = ModeInterface<GameModeSkillZoneTimed>(14)) t->TenSecWarning();
        return 0;
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19: {
        // Six kinds share this one lookup, and the inner switch then picks the question. Each
        // answers 0 when the running mode is not the capture one.
        auto* c = ModeInterface<GameModeSkillZoneCapture>(15);
        if (c == nullptr) return 0;
        // For kinds 17 to 19 the player argument is handed on as an index rather than as a player.
        switch (kind) {
        case 14: return c->GetTargetOwner(player);
        case 15: return c->GetBestRingOwned(player);
        case 16: return c->GetTotalTargetsHit(player);
        case 17: return c->GetRingOwnerFromIndex(player);
        case 18: return c->GetCapturedRingFromIndex(player);
        default: return c->GetMadeMoneyFromIndex(player);
        }
    }
    case 20: return Counter(player, 'I');
    case 21: {
        auto* h = ModeInterface<GameModeSkillZoneHorse>(16);
        return h ? static_cast<int8_t>(h->GetCurrentLeaderRing()) : 0;
    }
    case 22: return Counter(player, 'J');
    case 23: return Counter(player, 'K');
    case 24: return Counter(player, 'C');
    case 25: return Counter(player, 'C') + 5;
    case 26: {
        auto* h = ModeInterface<GameModeSkillZoneHorse>(16);
        return h && h->GetLastShotExceeded() ? 1 : 0;
    }
    case 27: {
        auto* z = ModeInterface<GameModeSkillZone>(GameModeSkillZone::kCupListInterface);
        return z ? z->GetCupCount() : 0;
    }
    default: return 0;
    }
}

// ---- the record book ------------------------------------------------------------------------------------
int32_t GM_vGetRecordScore(int32_t table, int32_t type, int32_t rank) {
    if (table == 3) return 0;
    GAME_RECORDS_t book;
    // The book is copied out whole, so the entry found below points into this local copy and must
    // not be kept after the function returns.
    std::memcpy(&book, gg.records, sizeof book);
    bool perCourse = false;
    const HSR_Entry_t* e = RecordEntry(book, table, type, rank, &perCourse);
    if (e == nullptr) return 0;
    const int32_t score = e->value;
    // Only entries from the per-course tables are converted; table 0 and the skill-zone lists come
    // back as stored whatever the unit setting. The fraction is cut, so 300 yards becomes 274
    // metres.
    if (perCourse && gg.options.metric) {
        // Distances are stored in yards (type 1) and feet (type 2).
        if (type == 1) return static_cast<int32_t>(static_cast<float>(score) * 0.9144f);
        // Goes from feet to yards and then to metres: 30 feet is 10 yards, about 9.14 metres,
        // answered as 9.
        if (type == 2) return static_cast<int32_t>((static_cast<float>(score) / 3.0f) * 0.9144f);
    }
    return score;
}

void GM_vGetRecordName(int32_t table, int32_t type, int32_t rank, char* buffer, int32_t size) {
    if (table == 3 || buffer == nullptr || size <= 0) return;
    GAME_RECORDS_t book;
    std::memcpy(&book, gg.records, sizeof book);
    bool perCourse = false;
    const HSR_Entry_t* e = RecordEntry(book, table, type, rank, &perCourse);
    // The caller's buffer keeps its old text when there is no such entry.
    if (e == nullptr) return;
    char name[17];
    std::memcpy(name, e->name, 16);
    // The field holds 16 bytes and nothing here relies on it ending in a zero, so the 17th byte
    // closes the text.
    name[16] = 0;
    sfsnprintf(buffer, static_cast<uint32_t>(size), "%s", name);
}

// ---- per-shot questions ---------------------------------------------------------------------------------
bool GM_vAllowConcede() {
    // Each test below is a veto, and conceding is allowed only when none applies. The player check
    // comes first because the index is used for the later lookups.
    const PlayerNumber_t g = GM_vGetCurrentGolferIndex();
    if (!ValidPlayer(g)) return false;
    if (GUI_IsPostShotUIAnimating(g)) return false;
    // With no mode running this test is passed over instead of refusing.
    if (GameModeBase* mode = Mode(); mode != nullptr && mode->HoleFinished(g, 1)) return false;
    if (static_cast<int32_t>(GOLFERSTATE_GetCurrentState(g)) == kStateHoled) return false;
    if (ModeType() == kModeTypeTutorialFree) return false;
    return GetGamePlayer(g)->shot.controller != kComputer;
}

bool GM_vGetPlayerShotSetup(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return false;
    const GamePlayer* record = GetGamePlayer(player);
    // A nonzero word answers false before the golfer's state is looked at.
    if (record == nullptr || record->inShotSetupWord != 0) return false;
    // State 5 is also the one GM_vGetPlayerUIZoomedIn tests for, so a zoomed-in player can satisfy
    // both questions.
    switch (static_cast<int32_t>(GOLFERSTATE_GetCurrentState(player))) {
    case 4:
    case 5:
    case 6:
    case 11:
    case 27: return true;
    default: return false;
    }
}

bool GM_vGetPlayerUIZoomedIn(PlayerNumber_t player) {
    return ValidPlayer(player) && static_cast<int32_t>(GOLFERSTATE_GetCurrentState(player)) == 5;
}

PlayerNumber_t GM_vGetCurrentGolferIndex() { return GameMgr()->GetGameData()->GetCurrentGolfer(); }

// ---- commentary ------------------------------------------------------------------------------------------
void IG_vPlayIngGameCommentaryRewardSound(int32_t kind, int32_t value) {
    // Ordinary comments get only the low 16 bits, so 70000 would arrive as 4464; the trophy-ball
    // comment gets the full value. Kinds that are not listed stay silent.
    const uint16_t v = static_cast<uint16_t>(value);
    switch (kind) {
    case 1:
    case 2: Gaud_StartTrophyBallComment(value); break;
    case 6:
    case 12: Gaud_StartComment(18, v, static_cast<TCommentPlayMode>(0)); break;
    case 7: Gaud_StartComment(20, v, static_cast<TCommentPlayMode>(0)); break;
    case 8: Gaud_StartComment(15, v, static_cast<TCommentPlayMode>(0)); break;
    case 10: Gaud_StartComment(17, v, static_cast<TCommentPlayMode>(0)); break;
    default: break;
    }
}

// ---- career ------------------------------------------------------------------------------------------------
int32_t GM_vVKATour_DisplaySponsorshipsPopup(int* sponsor, int* startBonus, int* bonusPerRound) {
    // Signs the current profile to one new sponsor if a slot is free and the game progress reaches
    // a sponsorship level. It returns 1 after storing the deal and paying the start bonus, or 0
    // with the profile unchanged. Each of the three out pointers may be null.
    UserInfo* u = USERMgr()->GetCurrentUserInfo();
    if (u == nullptr) return 0;
    constexpr int32_t kSlots = UserInfoSponsorships::kNumSponsorships;
    int32_t slot = -1;
    // Stops at the first slot not held, so the slots before it are all taken; heldEarlier needs to
    // look only at those.
    for (int32_t i = 0; i < kSlots && slot < 0; ++i) {
        const SponsorshipInfo_t* s = u->GetSponsorshipInfo(static_cast<unsigned long>(i));
        if (s == nullptr) return 0;
        if (s->held == 0) slot = i;
    }
    if (slot < 0) return 0;

    // Any fraction is dropped before the comparison, so 39.9 counts as 39 and misses a threshold
    // of 40.
    const int32_t progress = static_cast<int32_t>(GM_GetGameProgress(u));
    int32_t level = -1;
    // Searches upwards from the profile's own level, with a negative one taken as 0, to 24 and
    // keeps the first whose threshold the progress meets. If none is met, no deal is offered.
    for (int32_t l = std::max(u->GetSponsorshipLevel(), 0); l <= 24 && level < 0; ++l)
        if (!(GM_VkaTour_GetSponsorshipGameCompletion(l) > static_cast<float>(progress))) level = l;
    if (level < 0) return 0;
    const int32_t start = static_cast<int32_t>(GM_VkaTour_GetSponsorshipStartCashBonus(level));
    const int32_t perRound = GM_VkaTour_GetSponsorshipCashBonusPerRound(level);

    auto heldEarlier = [&](int16_t id) {
        for (int32_t i = 0; i < slot; ++i) {
            const SponsorshipInfo_t* s = u->GetSponsorshipInfo(static_cast<unsigned long>(i));
            if (s->held && s->sponsor == id) return true;
        }
        return false;
    };
    int16_t id;
    // Draws again until the id is not already held. The table has 25 different ids, so one is left
    // to find as long as the free slot is at most 24.
    do id = FE_AllowedSponsors[Misc_RandFunc(RANDOM_GAME) % 25];
    while (heldEarlier(id));
    // The ninth and tenth slots replace the drawn id with 5 and 17 respectively, unless that
    // sponsor already holds an earlier slot.
    if (slot == 8 && !heldEarlier(5)) id = 5;
    if (slot == 9 && !heldEarlier(17)) id = 17;

    SponsorshipInfo_t* s = u->GetSponsorshipInfo(static_cast<unsigned long>(slot));
    // Written only after every refusal above has been passed, so a deal is never left half stored.
    s->sponsor = id;
    s->held = 1;
    u->IncSponsorshipLevel(1);
    if (sponsor) *sponsor = id;
    if (startBonus) *startBonus = start;
    if (bonusPerRound) *bonusPerRound = perRound;
    u->AddUserMoney(static_cast<unsigned long>(start));
    return 1;
}

void GM_GetNumVKAAwardsForResume(int32_t* count, int32_t* total) {
    int32_t n = 0;
    // Without a current profile the count stays 0, but the total is still reported.
    if (UserInfo* u = USERMgr()->GetCurrentUserInfo()) {
        for (unsigned long i = 0; i < 61; ++i)
            if (const VKAEventAwardInfo_t* a = u->GetVKAEventAwardInfo(i); a && AwardSet(a->bytes)) ++n;
        for (unsigned long i = 0; i < 12; ++i)
            if (const AwardInfo_t* a = u->GetVKAGolferOfTheMonthAwardInfo(i); a && AwardSet(a->bytes)) ++n;
        for (unsigned long i = 0; i < 5; ++i)
            if (const AwardInfo_t* a = u->GetVKAMajorAwardInfo(i); a && AwardSet(a->bytes)) ++n;
    }
    if (count) *count = n;
    // The sum of the three loop limits, 61 + 12 + 5; it has to follow if one of them changes.
    if (total) *total = 78;
}

void GM_vGetResumeInfo(UserInfo& u, int32_t* eventAwards, int32_t* ownedItems, int32_t* realTimeAwards,
                       int32_t* sponsorships) {
    // Tallies are kept in locals and stored at the end, so a caller can pass null for a figure it
    // does not want.
    int32_t events = 0, items = 0, realTime = 0, held = 0;
    for (unsigned long i = 0; i < 61; ++i)
        if (const VKAEventAwardInfo_t* a = u.GetVKAEventAwardInfo(i); a && AwardSet(a->bytes)) ++events;
    // The owned items form a bit set in 32-bit words: item 70 is bit 6 of word 2. Without this
    // record the item count stays 0.
    if (const CrAPInfo_t* crap = u.GetCrAPInfo())
        for (int32_t bit = 0; bit < 4100; ++bit)
            if ((static_cast<uint32_t>(crap->ownedBits[bit / 32]) >> (bit % 32)) & 1u) ++items;
    for (unsigned long i = 0; i < 365; ++i)
        if (const AwardInfo_t* a = u.GetRealTimeEventAwardInfo(i); a && AwardSet(a->bytes)) ++realTime;
    for (unsigned long i = 0; i < 25; ++i)
        if (const SponsorshipInfo_t* s = u.GetSponsorshipInfo(i); s && s->held) ++held;
    if (eventAwards) *eventAwards = events;
    if (ownedItems) *ownedItems = items;
    if (realTimeAwards) *realTimeAwards = realTime;
    if (sponsorships) *sponsorships = held;
}

int32_t GM_vGetTotalPar5CourseAwards(UserInfo& u) {
    int32_t n = 0;
    for (int32_t c = 0; c < CourseTable::numRealCourses(); ++c) {
        // The profile is looked up again by its user name, and both the eagle test and the in-use
        // flag are asked of the record found, not of u. A name that finds no record adds nothing
        // to the count.
        UserInfo* again = USERMgr()->GetTeamUserInfoByProfileName(u.GetUserName(), 0);
        if (again != nullptr && GM_EagledAllPar5OnCourse(CourseTable::getCourseID(c), again) && again->mPresent) ++n;
    }
    return n;
}
