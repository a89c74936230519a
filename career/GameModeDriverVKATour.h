// The tour-season driver (type 0): the tour data's look-ups (events by date, start and end days, rounds,
// courses by season and round, names, bracket positions, purses and development points). The season
// and the tour level are those of player 0's profile unless an operation names a player.
#pragma once

#include "career/GameModeDriver.h"
#include "career/VkaTourData.h"
#include "career/VkaTourFlat.h"
#include "career/VkaTourSim.h"

class SeasonInfo;

class GameModeDriverVKATour : public GameModeDriver {
public:
    // Clears the just-won flag and the level-advance shown flag as well as the base fields.
    GameModeDriverVKATour();
    bool QueryInterface(GM_DriverType_t type, void*& out) override;

    // ---- the season flow: overrides of the driver's slots ----
    // Selecting an event simulates every event before it.
    void SelectEvent(int32_t event) override;
    void StartEvent() override;
    void StartGamePreData() override;
    void PostHoleLoadInit() override;
    void EndHole() override;
    bool GameFinished(uint8_t flag) override;
    bool GoToPlayoff(uint8_t flag) override;
    void EndGame() override;
    void AwardMoney(PlayerNumber_t player, int32_t amount) override;
    int32_t GetScoreDisplayMode(uint8_t flag) override;
    bool IsSpudHudUsed() override;
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    int32_t GetCurrentLead(PlayerNumber_t player) override;
    int32_t GetPotentialLead(PlayerNumber_t player) override;
    bool IsPuttForLead(PlayerNumber_t player) override;
    bool IsPuttForWin(PlayerNumber_t player) override;
    bool UI_CanPlayEventOnDate(CalDate date) override;
    CalDate UI_GetCalendarInitialDate() override;
    void UI_SetEventInfoText(CalDate date) override;
    bool IsSpudLeaderBoardShownCommonly() override { return true; }

    // ---- the season flow: the driver's own operations ----
    void PrepareForTeeOff();
    void SetTournament(int32_t tournamentIndex);
    void EndTournament(PlayerNumber_t player);
    void AdvanceEvent(PlayerNumber_t player);
    void CheckAdvanceTournament(PlayerNumber_t player);
    void SimCurrentTournament(PlayerNumber_t player, uint8_t simUser);
    // Simulates every event up to the target (and the target itself with finishLast). Stops when the
    // season's event stops moving forward, so a target that is not held later cannot loop.
    void SkipToEvent(int32_t target, uint8_t simUser, uint8_t finishLast);
    void AdvanceSeason();
    void SetupGuestAndAIPlayers();
    void UpdateUserOrGuestStats(PlayerNumber_t player, int32_t which);
    void CommitUserOrGuestRoundStatCounts(PlayerNumber_t player, int32_t which);
    void PlayEndOfGameMovies();
    bool IsFinishedCurrentSeason();
    void SetUpCachedGuests();
    bool AreGuestsCached() const { return m_guestsCached != 0; }
    // The user's finish in the current event: the bracket result in match play, else the leaderboard rank.
    int32_t UserFinish(PlayerNumber_t player);
    bool IsMatchPlayEvent(int32_t event);

    // ---- points race, objectives and tour levels ----
    float GetVantuCupPointsFromRankAndEventType(int32_t rank, int32_t type);
    static bool IsEventInVantuCupPlayoffs(int32_t event);
    static int32_t NumberOfPlayersForVantuCupEvent(int32_t event);
    static int32_t GetNumVantuCupPlayoffSeasonPlayers() { return 144; }
    void SetFantasyVantuMode(uint8_t on) { m_fantasyPointsRace = on; }
    void UpdateVantuCupPointsForAllPlayers(PlayerNumber_t player, uint8_t simulated);
    void ReAssignVantuCupPointsForPlayoffs(PlayerNumber_t player);
    bool CheckVantuCupEventCriteria(int32_t event);
    bool CheckCriteria(int32_t event);
    bool CriteriaSatisfied(int32_t criterion, int32_t value, int32_t event);
    void CheckForLevelObjectives(PlayerNumber_t player);
    void CheckForLevelAdvancement();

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
    // Player 0's season is 0 and the user has entered no event yet.
    virtual bool StartingFresh();
    // The initial world ranking: a shuffled order of the tour golfers given falling ranking points.
    virtual void InitVKARankings();
    virtual bool GiveExperience() { return true; }
    virtual bool IsCurrentlyVkaSeasonMode() { return true; }

    static VkaData m_VkaData;
    // Event -1: a record of its own beside the table, all zero, without a name.
    static GM_VkaTour_EventSlot_t m_SpecialEvent;
    GM_VkaTour_WinInfo_t m_winInfo = {};
    GM_Vka_StatCounts m_guestRoundCounts[3] = {};
    uint8_t m_unused64[64] = {};
    GM_Vka_StatCounts m_userRoundCounts = {};
    uint8_t m_levelAdvanceShown = 0;
    uint8_t m_guestsCached = 0;
    int32_t m_playoffHole = 0;
    int16_t m_wornSponsors[54] = {};
    uint8_t m_fantasyPointsRace = 0;
    // The advance flag and its event: when the flag is up as the front end opens, the main menu moves the
    // season past that event instead of checking the tournament advance. No step of the game raises it.
    uint8_t m_advanceFlag = 0;
    int32_t m_advanceEventID = 0;
    // Which season leaderboard the end-of-round scorecard shows next: 0 none yet, 2 the points race
    // shown, 1 the money leaderboard shown.
    int32_t m_leaderboardStep = 0;

    // Told of each event the season advances past (its records written, before the season moves on)
    // and, with -1, of a season's end before its counters are cleared. For the season tool and tests.
    using SeasonObserver = void (*)(int32_t event);
    static SeasonObserver s_seasonObserver;
};

extern GameModeDriverVKATour vkaModeDriver;

// The season record of a player's profile; null when no profile carries the player number.
SeasonInfo* VkaTour_Season(PlayerNumber_t player);

