// The season calendar ('cldr'): a month of days as a grid of six weeks with the events of the current
// career driver (the tour season or the real-time events) marked on their days, a cursor day described
// beside the grid and in an event panel, and the commands that move through the months, play the event
// under the cursor and step into the next tour season. Every question about events goes to the current
// driver; with no calendar driver (kind 0) no day has an event and nothing is asked of a driver.
#pragma once

#include <cstdint>

#include "career/CalDate.h"
#include "ui/ZifScreenSubscriber.h"

class GameModeDriver;

// The last day the cursor may reach: 1 January 2038.
extern CalDate gLastAvailableDate;

class UICalendar : public ZifScreenSubscriber {
public:
    // The calendar kinds of this screen.
    enum : int32_t { kNone = 0, kTour = 1, kRealTime = 2, kOnline = 3 };
    // Pointer rectangles {left, top, right, bottom}, inside meaning left <= x <= right, top <= y <= bottom.
    struct Rect {
        float left, top, right, bottom;
        bool Contains(float x, float y) const { return left <= x && x <= right && top <= y && y <= bottom; }
    };
    static constexpr Rect NEXT_MONTH_RECT = {450, 60, 490, 100};
    static constexpr Rect PREV_MONTH_RECT = {185, 60, 225, 100};
    static constexpr Rect GRID_RECT = {185, 105, 485, 345};

    UICalendar();
    uint32_t GetSignature() override { return ZifSignature("cldr"); }
    void Init();
    void Show() override;
    void Hide() override;
    void BuildCustomOpenScreenSequence() override;
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;
    int32_t HandleMouseOffScreen() override;
    void RegainFocus(uint32_t signature) override;
    void LooseFocus(uint32_t signature) override;

    static void NotifyRefresh_func(IZifSubscriber* subscriber);
    static TZifSequenceStatus ShowVantu_func(IZifSubscriberBase* handle, bool firstCall, void* data);
    // The whole display: the cursor back on the driver's initial date, texts, grid and panel.
    void Refresh();
    void MoveDate(int32_t days);
    void LaunchIntoGame();
    void VKATourLaunchDay();
    static void ExternLaunchGame();
    static void LaunchCachedSetup();
    static void sSeasonAdvance();
    static int32_t AdvanceCalendarThread_func(IZifSubscriberBase* handle);
    // One line of the event panel, from the drivers: with a text (line 6 shows no label) or a number.
    static void SetEventInfoPopupText(int32_t line, const char* label, const char* text);
    static void SetEventInfoPopupText(int32_t line, const char* label, int32_t number);

    // The grid: the date of a cell, and the cell of a date in its own month.
    static CalDate CellDate(uint32_t month, uint32_t year, int32_t column, int32_t row);
    static void CellOf(CalDate date, int32_t* column, int32_t* row);

    int32_t m_refresh = 0;               // "rf"
    uint8_t m_vantuFantasy = 0;          // "fvantu"
    uint8_t m_openedFromMainMenu = 0;
    uint8_t m_returnToHub = 0;
    int32_t m_calendarKind = kNone;
    GameModeDriver* m_driver = nullptr;
    CalDate m_cursorDate = 0;
    CalDate m_todayDate = 0;
    int32_t m_pendingMove = 0;
    uint8_t m_canPlay = 0;
    uint8_t m_launching = 0;
    int32_t m_pointerTarget = 2;  // 0 next-month arrow, 1 previous-month arrow, 2 neither
    ValueType gCalendarVariables[2];

private:
    // The event on a day for the current kind: its index and the day within it; false for none.
    bool EventOn(CalDate date, int32_t* event, int32_t* day) const;
    // A course value resolved to an index: an index below numCourses, else an id; -1 when neither.
    static int32_t ResolveCourse(int32_t value);
    int32_t CourseOfEventDay(int32_t event, int32_t day) const;
    CalDate FantasyClamp(CalDate date) const;
    void ChooseKind();
    void MonthTexts();
    void SeasonLine();
    void RefreshGrid(uint32_t month, uint32_t year);
    bool TourGhost(CalDate date) const;
    void OnDateChange();
    void UpdateCriteriaStatus();
    void ClearPanel();
    void PlayCell(CalDate date, const char* label);
    void CursorOffLabel(CalDate date);
    void HandleBack();
};

extern UICalendar gUICalendar;
