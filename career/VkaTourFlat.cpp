// The tour's flat interface and the calendar's event-information popup.
#include "career/VkaTourFlat.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "frontend/UICalendar.h"
#include "hud/GUI.h"
#include "savegame/AutoSaveInfo.h"
#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "core/Locale.h"
#include "core/sfstring.h"
#include "frontend/StatsRows.h"
#include "game/CourseTable.h"
#include "platform/base/Diag.h"
#include "ui/UIModule.h"

namespace {

// These free functions test whether the tour driver is the current one, then read the tour driver
// or a season record and answer a default otherwise; the game mode and bracket golfer lookups skip
// that test. Functions that fill a caller's buffer mostly leave it untouched when they have
// nothing to say. The live score functions also need the simulation block, and the leader
// functions bring the rankings up to date before reading score rows. The popup method at the end
// draws on the same driver data and season record to fill the calendar's rows for one date.
GameModeDriverVKATour& Tour() { return vkaModeDriver; }
SeasonInfo* Season0() { return VkaTour_Season(0); }

// The size is tested while still signed, because callers cast it to uint32_t afterwards and a
// negative size would turn into a huge capacity.
bool Writable(char* buffer, int32_t size) { return buffer && size > 0; }

// The bracket of an event: the one stored with it for events before the current one, else player 0's.
int32_t BracketFor(int32_t event) {
    // With current event 5, event 4 answers its stored bracket, while events 5 and 6 answer player
    // 0's bracket. A past event without a record also falls through to player 0's bracket.
    SeasonInfo* season = Season0();
    if (season && event < season->GetEventID())
        if (const VKATourSeason_EventData* d = VkaTour_EventData(season, event)) return d->entryBracket.get();
    return Tour().GetCurrentBracket(0);
}

// The driver test comes before the range test, so an odd sponsor id is only logged while the tour
// is running. The three sponsorship getters below turn the null into 0.
const VkaSponsorship_t* Sponsorship(int32_t sponsor) {
    if (!GM_Currently_VkaTourMode()) return nullptr;
    if (sponsor < 0 || sponsor >= VkaData::kNumSponsors) {
        Diag_Printf("tour: sponsor %d is outside 0-24; no sponsorship values", sponsor);
        return nullptr;
    }
    return Tour().GetSponsorship(sponsor);
}

}  // namespace

bool GM_Currently_VkaTourMode() {
    GameModeDriverManager* m = GMDriverMgr();
    GameModeDriver* d = m ? m->GetGameModeDriver() : nullptr;
    // The query needs somewhere to put the interface pointer; only its yes or no is used. A null
    // manager or driver gives false, so the test can be made before any mode is set up.
    void* out = nullptr;
    return d && d->QueryInterface(GM_DRIVER_TOUR, out);
}

int32_t GM_VkaTourMode_GetCurrentSeason() { return GM_Currently_VkaTourMode() ? Tour().GetCurrentSeason() : 0; }

bool GM_VkaTourMode_AdvanceSeason() {
    if (GM_Currently_VkaTourMode()) Tour().AdvanceSeason();
    return true;
}

void GM_VkaTourMode_SelectEvent(int32_t event) {
    if (GM_Currently_VkaTourMode()) Tour().SelectEvent(event);
}

int32_t GM_VkaTourMode_GetSelectedEvent(int32_t* round) {
    SeasonInfo* season = Season0();
    if (!GM_Currently_VkaTourMode() || !season) return 0;
    if (round) *round = season->GetRound();
    return season->GetEventID();
}

int32_t GM_VkaTour_GetCurrentEventID() {
    SeasonInfo* season = Season0();
    return GM_Currently_VkaTourMode() && season ? season->GetEventID() : 0;
}

int32_t GM_VkaTour_GetUsersCurrentEventID(PlayerNumber_t player) {
    // This reads the season of the given player, unlike GM_VkaTour_GetCurrentEventID, which reads
    // player 0's.
    SeasonInfo* season = VkaTour_Season(player);
    return GM_Currently_VkaTourMode() && season ? season->GetEventID() : 0;
}

int32_t GM_VkaTourMode_GetNextEvent() { return GM_Currently_VkaTourMode() ? Tour().GetNextEvent() : 0; }

bool GM_VkaTourMode_GetEventByDate(CalDate date, int32_t* event, int32_t* day) {
    // Null outputs are refused here, so the driver always receives two valid places to write to.
    if (!GM_Currently_VkaTourMode() || !event || !day) return false;
    return Tour().GetEventByDate(date, event, day);
}

GM_VkaTour_EventSlot_t* GM_VkaTourMode_GetEventInfoByDate(CalDate date) {
    // Only the event is wanted; the day is there because the lookup refuses a null pointer for it.
    int32_t event = -1, day = 0;
    if (!GM_VkaTourMode_GetEventByDate(date, &event, &day)) return nullptr;
    return Tour().GetEventInfo(event);
}

GM_VkaTour_EventSlot_t* GM_VkaTourMode_GetEventInfo(int32_t event) {
    return GM_Currently_VkaTourMode() ? Tour().GetEventInfo(event) : nullptr;
}

int32_t GM_VkaTourMode_GetRounds(int32_t event) { return GM_Currently_VkaTourMode() ? Tour().GetRounds(event) : 0; }

int32_t GM_VkaTourMode_GetEventGameMode(int32_t event) {
    const VkaTournament_t* t = Tour().GetTournament(event);
    return t ? t->mode.get() : 0;
}

int32_t GM_VkaTourMode_GetCurrentGameMode() {
    SeasonInfo* season = Season0();
    // Without a season record, the tournament of event 0 is looked up instead.
    return GM_VkaTourMode_GetEventGameMode(season ? season->GetEventID() : 0);
}

const char* GM_VkaTourMode_GetEntryString(int32_t event) {
    return GM_Currently_VkaTourMode() ? Tour().GetEntryString(event) : nullptr;
}

GM_VkaTour_WinInfo_t* GM_VkaTourMode_GetWinInfo() { return GM_Currently_VkaTourMode() ? &Tour().m_winInfo : nullptr; }

const char* GM_VkaTour_GetName(int32_t event) { return GM_Currently_VkaTourMode() ? Tour().GetName(event) : nullptr; }

CalDate GM_VkaTour_GetStartDate(int32_t event, int32_t season) {
    return GM_Currently_VkaTourMode() ? Tour().GetStartDate(event, season) : 0;
}

CalDate GM_VkaTour_GetEndDate(int32_t event, int32_t season) {
    return GM_Currently_VkaTourMode() ? Tour().GetEndDate(event, season) : 0;
}

int32_t GM_VkaTour_GetCourses(GM_VkaTour_EventSlot_t* event, GM_CourseType_t* out) {
    return GM_Currently_VkaTourMode() && out ? Tour().GetCourses(event, out) : 0;
}

int32_t GM_VkaTour_GetTextureID(int32_t event) {
    if (!GM_Currently_VkaTourMode()) return 0;
    const GM_VkaTour_EventSlot_t* e = Tour().GetEventInfo(event);
    return e ? e->logoTexture.get() : 0;
}

void GM_VkaTour_GetChamp(int32_t event, char* buffer, int32_t size) {
    if (GM_Currently_VkaTourMode()) Tour().GetChamp(event, buffer, size);
}

int32_t GM_VkaTour_GetChampScore(int32_t event) {
    if (!GM_Currently_VkaTourMode()) return 0;
    const VKATourSeason_EventData* d = VkaTour_EventData(Season0(), event);
    return d ? d->champScore.get() : 0;
}

// The event argument is ignored: the score is that of entrant 0 in the current tournament.
int32_t GM_VkaTour_GetUserScore(int32_t) {
    if (!GM_Currently_VkaTourMode() || !gVKA_Simulation) return 0;
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(Season0());
    // The flag is 0 when entrant 0 is the user and 1 when another golfer holds that place,
    // matching the choice in GM_VkaTour_GetCurrentLeaderScore. With no tournament it stays 0.
    const uint8_t f = t && t->entrants[0].GetGolferID() != kVkaGolferUser ? 1 : 0;
    return GM_VkaTourSim_GetRelativeScoreFromEntrantID(0, 0, f);
}

int32_t GM_VkaTour_GetCurrentLeaderScore() {
    if (!GM_Currently_VkaTourMode() || !gVKA_Simulation) return 0;
    // Row 0 is the leader only once the rankings reflect the latest scores, so this must run
    // before the row is read.
    CalcScoreRankingsIfDirty(0);
    const int32_t e = GM_VkaTourSim_GetEntrantIDFromScoreRow(0, 0);
    if (e < 0 || e >= kVkaMaxEntrants) return 0;
    // The last argument is 0 for the user or a guest and 1 for any other entrant.
    return GM_VkaTourSim_GetRelativeScoreFromEntrantID(0, e, GM_VkaTourSim_IsEntrantUserOrGuest(0, e) ? 0 : 1);
}

// Writes the surname or display name of a sole leader, or a tied text when two or more entrants
// share rank 1. Outside the tour, without a simulation or without entrants, the buffer is left as
// it was.
void GM_VkaTour_GetCurrentEventLeader(char* buffer, int32_t size) {
    if (!GM_Currently_VkaTourMode() || !gVKA_Simulation || !Writable(buffer, size)) return;
    CalcScoreRankingsIfDirty(0);
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(Season0());
    const int32_t n = GM_VkaTourSim_GetNumEntrants(0);
    if (!t || n == 0) return;
    int32_t leaders = 0;
    // Counts the unbroken run of rank 1 entrants from the top row. Ranks 1, 1, 1, 4 give 3
    // leaders; a cut entrant or an entrant index outside the array also ends the run.
    for (int32_t row = 0; row < n; ++row) {
        const int32_t e = GM_VkaTourSim_GetEntrantIDFromScoreRow(0, row);
        if (e < 0 || e >= kVkaMaxEntrants || t->entrants[e].IsCut() || GM_VkaTourSim_GetScoreRankFromEntrantID(0, e) != 1)
            break;
        ++leaders;
    }
    if (leaders >= 2) {
        std::string format = Locale_GetString("LOC_FE_TIED");
        // The tied text takes one number; any other conversion is shown as it stands.
        if (format.find('%') != std::string::npos && format.find("%d") == std::string::npos) {
            _sfstrcpy(nullptr, 0, buffer, format.c_str(), static_cast<uint32_t>(size));
            return;
        }
        char line[128];
        std::snprintf(line, sizeof line, "%s", format.c_str());
        // The number is spliced in at the first %d, so the localized text is never used as a
        // format itself: "A %d B" with 3 leaders becomes "A 3 B". Any later %d is shown as it
        // stands, and a text without one keeps the plain copy made above. The line is cut at 127
        // characters.
        const size_t at = format.find("%d");
        if (at != std::string::npos)
            std::snprintf(line, sizeof line, "%s%d%s", format.substr(0, at).c_str(), leaders, format.substr(at + 2).c_str());
        _sfstrcpy(nullptr, 0, buffer, line, static_cast<uint32_t>(size));
        return;
    }
    // The row is checked again because the loop may have stopped at row 0 on an invalid entrant,
    // which would index outside the entrants.
    const int32_t e = GM_VkaTourSim_GetEntrantIDFromScoreRow(0, 0);
    if (e < 0 || e >= kVkaMaxEntrants) return;
    const char* name = GM_VkaTourSim_GetNameFromGolferID(0, t->entrants[e].GetGolferID());
    _sfstrcpy(nullptr, 0, buffer, name ? name : "", static_cast<uint32_t>(size));
}

void GM_VkaTour_GetUserFinishString(int32_t event, char* buffer, int32_t size) {
    if (!GM_Currently_VkaTourMode() || !Writable(buffer, size)) return;
    const VKATourSeason_EventData* d = VkaTour_EventData(Season0(), event);
    if (!d) return;
    // The finishing number is read only in state 2. A state other than 0, 1 or 2 writes nothing,
    // so the caller should set the buffer beforehand.
    switch (d->resultState.get()) {
    case 0: _sfstrcpy(nullptr, 0, buffer, Locale_GetString("LOC_VKA_DID_NOT_PLAY"), static_cast<uint32_t>(size)); break;
    case 1: _sfstrcpy(nullptr, 0, buffer, Locale_GetString("LOC_VKA_CUT"), static_cast<uint32_t>(size)); break;
    case 2: sfsnprintf(buffer, static_cast<uint32_t>(size), "%d", d->userFinish.get()); break;
    default: break;
    }
}

void GM_VkaTour_GetPurseString(int32_t event, char* buffer, int32_t size) {
    if (!GM_Currently_VkaTourMode() || !Writable(buffer, size)) return;
    // BracketFor keeps a past event on the bracket stored with it, so its purse does not change
    // when player 0 later moves to another bracket.
    UI_GetMoneyString(Tour().GetPurseForBracket(event, BracketFor(event)), buffer, static_cast<uint32_t>(size), '$');
}

void GM_VkaTour_GetWinnerEarningsString(int32_t event, char* buffer, int32_t size) {
    if (!GM_Currently_VkaTourMode() || !Writable(buffer, size)) return;
    UI_GetMoneyString(Tour().GetFirstPrizeForBracket(event, BracketFor(event)), buffer, static_cast<uint32_t>(size), 0);
}

int32_t GM_VkaTour_GetSponsorshipGameCompletion(int32_t sponsor) {
    const VkaSponsorship_t* s = Sponsorship(sponsor);
    return s ? s->completionBonus.get() : 0;
}

uint32_t GM_VkaTour_GetSponsorshipStartCashBonus(int32_t sponsor) {
    const VkaSponsorship_t* s = Sponsorship(sponsor);
    return s ? static_cast<uint32_t>(s->startCashBonus.get()) : 0;
}

int32_t GM_VkaTour_GetSponsorshipCashBonusPerRound(int32_t sponsor) {
    const VkaSponsorship_t* s = Sponsorship(sponsor);
    return s ? s->roundBonus.get() : 0;
}

GM_Vka_StatCounts* GM_VkaTour_GetUserRoundStatCounts() {
    return GM_Currently_VkaTourMode() ? &Tour().m_userRoundCounts : nullptr;
}

const char* GM_VkaTour_GetGolferNameFromTierPosition(int32_t event, int32_t position) {
    const VKATourSeason_EventData* d = VkaTour_EventData(Season0(), event);
    if (!d) return "";
    // The event's bracket bits settle who holds a position, so the path runs from position to
    // seed, from seed to roster golfer, and from there to the surname. Missing data gives an empty
    // string rather than null.
    const int32_t seed = GM_VkaTour_GetSeedFromTierPosition(position, d->bracketBits.get());
    const GolferData_t* g = FE_spGetGolfer(static_cast<Golfer_t>(d->bracketGolfers[seed]));
    return g ? g->lastName : "";
}

// ---- the calendar's event popup ----------------------------------------------------------------------------

namespace {

// Fills the localized date pattern token by token, so the language's text decides the order and
// the separators.
void FormatDay(CalDate date, char* out, size_t size) {
    uint32_t month = 0, day = 0, year = 0;
    CalDate_GetMDY(&date, &month, &day, &year);
    // For language 0 the two values trade places, so <DD> receives the month. In a pattern that
    // has <DD> first, 3 April is then shown as 04 followed by 03.
    if (currentLanguage == 0) std::swap(month, day);
    // The tokens are replaced in a larger scratch buffer because the pattern can be longer than
    // its result: "<DD>/<MM>/<YYYY>" has 16 characters and the finished date 10.
    char text[64];
    _sfstrcpy(nullptr, 0, text, Locale_GetString("UI_DateFormat"), sizeof text);
    Locale_SubstToken(text, sizeof text, "<DD>", "%02d", static_cast<int>(day));
    Locale_SubstToken(text, sizeof text, "<MM>", "%02d", static_cast<int>(month));
    Locale_SubstToken(text, sizeof text, "<YYYY>", "%04d", static_cast<int>(year));
    _sfstrcpy(nullptr, 0, out, text, size);
}

}  // namespace

// Fills popup rows 0 to 6 for the event on the given date: name, dates, previous champion,
// champion's score, purse, course and entry text. A date without an event leaves the popup as it
// is.
void GameModeDriverVKATour::UI_SetEventInfoText(CalDate date) {
    int32_t event = -1, day = 0;
    if (!GetEventByDate(date, &event, &day)) return;
    SeasonInfo* season = Season0();
    const int32_t s = GetCurrentSeason();
    const int32_t level = season ? season->GetCurrentVKALevel() : 0;
    UICalendar::SetEventInfoPopupText(0, "", GetName(event));

    char a[32], b[32], dates[32];
    FormatDay(GetStartDate(event, s), a, sizeof a);
    FormatDay(GetEndDate(event, s), b, sizeof b);
    // At most 31 characters.
    const std::string joined = std::string(a) + " - " + b;
    // The copy is bounded by the 32-byte buffer; two dates of 10 characters and the separator take
    // 23.
    _sfstrcpy(nullptr, 0, dates, joined.c_str(), sizeof dates);
    UICalendar::SetEventInfoPopupText(1, Locale_GetString("UI_CAL_VKA_DATE"), dates);

    const VKATourSeason_EventData* d = VkaTour_EventData(season, event);
    // The stored name takes up to 16 bytes and may fill them all, so the zeroed 17th byte
    // guarantees a terminator.
    char champ[17] = {};
    if (d) std::memcpy(champ, d->champName, 16);
    if (level == 0) {
        // At level 0, which is also the answer without a season, both champion rows are set to
        // empty text instead of being skipped, so text from an earlier date cannot remain.
        UICalendar::SetEventInfoPopupText(2, "", "");
        UICalendar::SetEventInfoPopupText(3, "", "");
    } else {
        const char* initial = GetInitialChampName(event);
        UICalendar::SetEventInfoPopupText(2, Locale_GetString("UI_CAL_VKA_PREV"), champ[0] ? champ : (initial ? initial : ""));
        char score[16];
        // The score follows the same test as the name above: both come from the season record once
        // a champion is stored there, and both from the initial tables before that. Changing one
        // test alone would pair a name with another golfer's score.
        std::snprintf(score, sizeof score, "%d", champ[0] && d ? d->champScore.get() : GetInitialChampScore(event));
        UICalendar::SetEventInfoPopupText(3, Locale_GetString("UI_CAL_VKA_SCOR"), score);
    }
    char purse[32] = {};
    UI_GetMoneyString(GetPurseForBracket(event, BracketFor(event)), purse, sizeof purse, '$');
    UICalendar::SetEventInfoPopupText(4, Locale_GetString("UI_CAL_VKA_PURS"), purse);

    // The day found by the date lookup is passed as the round, so an event that changes course
    // shows the one played on the chosen date.
    const GM_CourseType_t course = CourseTable::getCourseIndex(GetCourseByEventSeasonRound(GetEventInfo(event), s, day));
    const char* courseName = CourseTable::getCourseLongName(course);
    UICalendar::SetEventInfoPopupText(5, Locale_GetString("UI_CAL_VKA_COUR"), courseName ? courseName : "");
    UICalendar::SetEventInfoPopupText(6, "", GetEntryString(event));
}
