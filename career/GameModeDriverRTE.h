// The real-time events driver (type 2): events tied to calendar dates, with the calendar clock as the
// current day. No real-time calendar is ever loaded, so every date query answers that no event falls on
// the date and no real-time event can be started; the per-event operations stay behind that empty
// calendar.
#pragma once

#include "career/GameModeDriver.h"

// One calendar entry: the start date of the event in each year 2003 to 2012 (0 = none that year).
struct RTECalendarEntry {
    static constexpr uint32_t kFirstYear = 2003;
    static constexpr uint32_t kYears = 10;
    CalDate startDate[kYears];
};
struct RTEScenario;

// The class data shared by every instance.
struct RTETable {
    RTECalendarEntry* calendar;
    RTEScenario* scenarios;
    uint8_t* names;  // the current language's 'RTEn' block, installed by the localisation module
    int32_t m_numCalendarEntries;
    int32_t m_numScenarios;
    uint32_t namesSize;
};

struct RTEScenarioMarker {
    int32_t id;
    float position[3];
};

class GameModeDriverRTE : public GameModeDriver {
public:
    static constexpr int32_t kMaxMarkers = 8;

    // True and the driver for type 2 only; otherwise false and a null result.
    bool QueryInterface(GM_DriverType_t type, void*& out) override;
    void PostHoleLoadInit() override {}
    void EndGame() override { EndCurrentEvent(); }
    int32_t GetScoreDisplayMode(uint8_t flag) override;
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    // The next calendar entry from today; -1 (none) outside 2003-2012 or with no entry ahead.
    int32_t GetNextEvent() override;
    // Makes the selected event current and puts player 0's loaded profile in the game.
    void StartEvent() override;
    bool CanPlayEvent(int32_t) override { return true; }
    // Today moved into 1 September 2006 ... 30 September 2007.
    CalDate UI_GetCalendarInitialDate() override;
    void UI_SetEventInfoText(CalDate) override {}
    int32_t UI_GetEventIconIndexOnCal(int32_t) override { return 0; }
    int32_t UI_GetEventIconIndexInDetails(CalDate) override { return 0; }
    // True for today and earlier.
    bool UI_CanPlayEventOnDate(CalDate date) override;
    void EndCurrentEvent() override {}
    int32_t GetDevPointsPurseForBracket(PlayerNumber_t) override { return 0; }
    int32_t GetDevPointAssignment(PlayerNumber_t) override { return -1; }
    bool AIUseDisplayStats() override { return false; }

    // The entry whose start date in the date's year equals the date: index and day 1, true; else -1,
    // 0, false. A year outside 2003-2012 matches nothing.
    bool GetEventByDate(CalDate date, int32_t* index, int32_t* day) const;
    // The calendar entry of an index, null outside the calendar.
    const RTECalendarEntry* GetEventData(int32_t index) const;
    // The completed flag of the event's award record in the player's profile; false without a profile
    // or a record.
    bool IsEventComplete(PlayerNumber_t player, int32_t index) const;
    // Whether the current event is a skills challenge, and whether it starts away from the tee: no event of
    // the empty calendar is ever current, so neither.
    bool IsSkillsChallenge() const { return false; }
    bool CheckCurrentEventActorPosition() const { return false; }
    // Appends (the actor record's number minus 1, its position) to the hole's markers; refuses a ninth
    // marker and a record too short to read. Does not free the chunk.
    void ScenarioMarkerActor(TStreamData* chunk);
    void ClearScenarioMarkers() { m_numMarkers = 0; }
    int32_t GetNumScenarioMarkers() const { return m_numMarkers; }
    const RTEScenarioMarker& GetScenarioMarker(int32_t i) const { return m_markers[i]; }

    // 'RTEc' and 'RTEn' go to the localisation module as language files 11 and 12; 'RTEs' is freed
    // unread.
    static void RegisterStreamClients();
    static void UnregisterStreamClients();
    static void StreamCallbackRTEs(TStreamData* chunk);

    static RTETable m_RTEs;

private:
    RTEScenarioMarker m_markers[kMaxMarkers] = {};
    int32_t m_numMarkers = 0;
};

extern GameModeDriverRTE rteModeDriver;

// The current driver when it is the real-time driver, else null.
GameModeDriverRTE* RTEDPtr();
bool GM_Currently_RealtimeMode();
bool GM_RealtimeMode_GetEventByDate(CalDate date, int32_t* index, int32_t* day);
bool GM_RealtimeMode_SelectEventToday();
void GM_RealtimeMode_SelectEvent(int32_t index);
// The same look-up without a driver.
bool GM_RealtimeMode_IsEventComplete(PlayerNumber_t player, int32_t index);
int32_t GM_RealtimeMode_GetTrophyID();
CalDate GM_RealtimeMode_GetStartDate();
bool GM_RealtimeMode_TodaysEventCompleted();
int32_t GM_RealtimeMode_GetTextureID();
int32_t GM_RealtimeMode_GetSelectedEvent();
void GM_Realtime_SetUserQuit();
const RTECalendarEntry* GM_RealtimeMode_GetEventInfoByDate(CalDate date);
// Per-index getters: read the calendar entry of the index; with no entry they answer 0, null or an
// empty text.
int32_t GM_RealtimeMode_GetPurse(int32_t index);
GM_CourseType_t GM_RealtimeMode_GetCurrentCourse();
const char* GM_RealtimeMode_GetHandicapEntryString(int32_t index);
const char* GM_RealtimeMode_GetName(int32_t index);
const char* GM_RealtimeMode_GetCurrentName();
const RTECalendarEntry* GM_RealtimeMode_GetEventInfo(int32_t index);
