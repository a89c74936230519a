// The tour-season driver (type 0): the tour data's look-ups (events by date, start and end days, rounds,
// courses by season and round, names, bracket positions, purses and development points). The season
// and the tour level are those of player 0's profile unless an operation names a player.
#pragma once

#include "career/GameModeDriver.h"
#include "career/VkaTourData.h"

class SeasonInfo;

class GameModeDriverVKATour : public GameModeDriver {
public:
    // Clears the just-won flag and the level-advance shown flag as well as the base fields.
    GameModeDriverVKATour();
    bool QueryInterface(GM_DriverType_t type, void*& out) override;
    // INTERIM: the tour season's own flow, points-race and flat-interface overrides are not built; the
    // driver answers those slots with the base behaviour until they are.

    // ---- the data look-ups that override the base's slots ----
    int32_t GetNextEvent() override;
    int32_t GetVkaTourTournament(int32_t event) override;
    int32_t GetAnyRoundLowScore(int32_t tournament) override;
    float GetRankPoints(int32_t event, int32_t rank) override;
    float GetHistoricStatsData(int32_t row, int32_t column) override;
    const char* GetHistoricStatsGolferName(int32_t row) override;
    const char* GetInitialChampName(int32_t event) override;
    int32_t GetInitialChampScore(int32_t event) override;
    int32_t GetCurrentBracket(PlayerNumber_t player) override;
    int32_t GetFinalEventOfSeason() override;
    GM_VkaTour_EventSlot_t* GetEventInfo(int32_t event) override;
    int32_t GetCourses(GM_VkaTour_EventSlot_t* event, GM_CourseType_t* out) override;
    int32_t GetPurseForBracket(int32_t event, int32_t bracket) override;
    int32_t GetFirstPrizeForBracket(int32_t event, int32_t bracket) override;
    int32_t GetDevPointsPurseForBracket(PlayerNumber_t player) override;
    int32_t GetDevPointsFirstPrizeForBracket(int32_t event, int32_t bracket) override;
    CalDate GetEndDate(int32_t event, int32_t season) override;
    int32_t GetCurrentSeason() override;

    // ---- the driver's own look-ups ----
    // The event's tournament record; null for no tournament or an index outside 1-65.
    const VkaTournament_t* GetTournament(int32_t event);
    // Rounds of the event under the current settings; a tournament counts at most 4.
    int32_t GetRounds(int32_t event);
    CalDate GetStartDate(int32_t event, int32_t season);
    bool GetEventByDate(CalDate date, int32_t* event, int32_t* day);
    int32_t GetEventOnOrAfter(int32_t event);
    uint32_t GetCourseByEventSeasonRound(const GM_VkaTour_EventSlot_t* event, int32_t season, int32_t round);
    const char* GetName(int32_t event);
    // The name in a given season (GetName uses player 0's).
    const char* GetNameInSeason(int32_t event, int32_t season);
    const char* GetEntryString(int32_t event);
    void GetChamp(int32_t event, char* buffer, int32_t size);
    int32_t ComputeBracket(PlayerNumber_t player, int32_t margin);
    int32_t GetGolferTierPosition(int32_t event, int32_t round, int32_t golfer);
    const VkaSponsorship_t* GetSponsorship(int32_t sponsor);
    // The entry-criteria record of an event (event -1 has its own); null outside 1-67.
    const VkaEntryCriteria_t* GetEntryCriteria(int32_t event);

    // ---- appended operations ----
    // INTERIM: starting a fresh season and the tour rankings are not built; both do nothing.
    virtual void StartingFresh() {}
    virtual void InitVKARankings() {}
    virtual bool GiveExperience() { return true; }
    virtual bool IsCurrentlyVkaSeasonMode() { return true; }

    static VkaData m_VkaData;
    // Event -1: a record of its own beside the table, all zero, without a name.
    static GM_VkaTour_EventSlot_t m_SpecialEvent;
    uint8_t m_guestsCached = 0;
    uint8_t m_fantasyPointsRace = 0;
    uint8_t m_levelAdvanceShown = 0;
};

extern GameModeDriverVKATour vkaModeDriver;

// The season record of a player's profile; null when no profile carries the player number.
SeasonInfo* VkaTour_Season(PlayerNumber_t player);

// The tour's flat interface: the driver's answers while the tour driver is current, else 0.
int32_t GM_VkaTourMode_GetNextEvent();
int32_t GM_VkaTourMode_GetRounds(int32_t event);
// INTERIM: the tour data's event game modes are not built: 0 (stroke play) for every event.
int32_t GM_VkaTourMode_GetEventGameMode(int32_t event);
// INTERIM: the driver's round counters of the user are not built: gInterimUserRoundStatCounts (null).
struct GM_Vka_StatCounts;
GM_Vka_StatCounts* GM_VkaTour_GetUserRoundStatCounts();
extern GM_Vka_StatCounts* gInterimUserRoundStatCounts;
