// Career drivers: the layer between the game flow and the current game mode that knows what a round is
// part of (a tour season, a real-time event, a star-challenge event, an elimination ladder, a training
// event or a plain quick-play game).
//
// GameModeDriverManager holds the current driver and its type and switches between the seven static
// driver objects; GameModeDriver is the base with 57 virtual operations and their default answers. The
// base also carries difficulty proofing: before each hole five course sliders are set from the proofing
// level, and with reactive proofing on the field's scoring against par proposes a new level every third
// hole. KorvoProofDB keeps the per-hole slider records of the 'KPDB' chunk.
#pragma once

#include <cstdint>

#include "career/CalDate.h"
#include "game/IGameData.h"
#include "game/Singleton.h"

enum GM_DriverType_t : int32_t {
    GM_DRIVER_TOUR = 0,
    GM_DRIVER_GRUDGE = 1,
    GM_DRIVER_RTE = 2,
    GM_DRIVER_QUICKPLAY = 3,
    GM_DRIVER_CHALLENGE = 5,
    GM_DRIVER_ELIMINATION = 6,
    GM_DRIVER_TRAINING = 7,
    GM_DRIVER_NONE = 8,
};

using EVENTID_e = int32_t;
struct GM_VkaTour_EventSlot_t;  // the tour's event record
struct TStreamData;

class GameModeDriver {
public:
    GameModeDriver();

    // ---- virtual operations, in slot order ----
    virtual ~GameModeDriver() = default;
    // Clears the out pointer and answers false; a concrete driver answers true for its own type.
    virtual bool QueryInterface(GM_DriverType_t type, void*& out);
    virtual void PreHoleLoadInit();
    virtual void PostHoleLoadInit() {}
    // The operations below that "forward" call the current game mode's operation of the same name; with
    // no game mode they answer false, 0 or nothing.
    virtual bool GameFinished(uint8_t flag);
    virtual bool GoToPlayoff(uint8_t flag);
    virtual void StartGamePreData();
    // Forwards, then runs reactive proofing.
    virtual void EndHole();
    virtual void EndGame();
    virtual void QuitGame() {}
    virtual int32_t NumActualPlayingGolfers() const;
    virtual int32_t GetScoreDisplayMode(uint8_t flag);
    // Writes an empty string.
    virtual void GetCurrentScoreString(char* buffer, int32_t size);
    virtual bool IsPuttForLead(PlayerNumber_t player);
    virtual bool IsPuttForWin(PlayerNumber_t player);
    virtual int32_t GetCurrentLead(PlayerNumber_t player);
    virtual int32_t GetPotentialLead(PlayerNumber_t player);
    virtual int32_t GetPotentialHoleResult(PlayerNumber_t player);
    virtual int32_t GetNextEvent() { return 0; }
    virtual void SelectEvent(int32_t event) { m_selectedEvent = event; }
    virtual void StartEvent() { m_currentEvent = m_selectedEvent; }
    virtual void ClearEvent() {}
    virtual bool CanPlayEvent(int32_t) { return false; }
    virtual void HandleEvent(PlayerNumber_t, EVENTID_e) {}
    virtual bool CheckCharNodeFlag(uint16_t) { return false; }
    // 30 November 1981.
    virtual CalDate UI_GetCalendarInitialDate() { return 29920; }
    virtual void UI_SetEventInfoText(CalDate) {}
    virtual int32_t UI_GetEventIconIndexOnCal(int32_t) { return 0; }
    virtual int32_t UI_GetEventIconIndexInDetails(CalDate) { return 0; }
    virtual bool UI_CanPlayEventOnDate(CalDate) { return true; }
    virtual void EndCurrentEvent() {}
    // The event's number in the tour's schedule.
    virtual int32_t GetVkaTourTournament(int32_t) { return 0; }
    virtual int32_t GetAnyRoundLowScore(int32_t) { return 0; }
    virtual float GetRankPoints(int32_t, int32_t) { return 0.0f; }
    virtual float GetHistoricStatsData(int32_t, int32_t) { return 0.0f; }
    virtual const char* GetHistoricStatsGolferName(int32_t) { return nullptr; }
    virtual const char* GetInitialChampName(int32_t) { return nullptr; }
    virtual int32_t GetInitialChampScore(int32_t) { return 0; }
    virtual int32_t GetCurrentBracket(PlayerNumber_t) { return 0; }
    virtual int32_t GetFinalEventOfSeason() { return 0; }
    virtual GM_VkaTour_EventSlot_t* GetEventInfo(int32_t) { return nullptr; }
    virtual int32_t GetCourses(GM_VkaTour_EventSlot_t*, GM_CourseType_t*) { return 0; }
    virtual int32_t GetPurseForBracket(int32_t, int32_t) { return 0; }
    virtual int32_t GetFirstPrizeForBracket(int32_t, int32_t) { return 0; }
    virtual int32_t GetDevPointsPurseForBracket(PlayerNumber_t) { return 0; }
    virtual int32_t GetDevPointAssignment(PlayerNumber_t) { return 0; }
    virtual int32_t GetDevPointsFirstPrizeForBracket(int32_t, int32_t) { return 0; }
    virtual CalDate GetEndDate(int32_t, int32_t) { return 0; }
    virtual int32_t GetCurrentSeason() { return 0; }
    virtual void AwardMoney(PlayerNumber_t, int32_t) {}
    virtual bool ShouldAwardMatchMoney() { return false; }
    virtual bool IsSpudLeaderBoardShownCommonly() { return false; }
    virtual bool IsSpudHudUsed();
    virtual void SetEndOfTournament(uint8_t on) { m_endOfTournament = on; }
    virtual uint8_t IsEndOfTournament() { return m_endOfTournament; }
    virtual bool IsCurrentEventScoreFake() { return false; }
    virtual bool AIUseDisplayStats() { return true; }

    // ---- non-virtual ----
    CalDate GetSelectedEventDate() const { return m_selectedEventDate; }
    void SetEventDate(CalDate date) { m_selectedEventDate = date; }
    // Reactive proofing: after every third hole, proposes a new proofing level through a HUD message.
    void UpdateKorvoProofingLevel();
    // Sets the five course sliders from the proofing level (7: a random level drawn for this hole).
    void ApplyKorvoProofSettings();

    uint32_t m_word0;  // for the derived drivers' own use
    int32_t m_currentEvent;
    int32_t m_selectedEvent;
    uint8_t m_flag;    // for the derived drivers' own use
    uint32_t m_word1;  // for the derived drivers' own use
    CalDate m_selectedEventDate;
    uint8_t m_endOfTournament;
    uint8_t m_justWon;
};

// Slider values (0-100) by proofing level 0-6 for sliders 6, 5, 4, 3 and 0, in that order.
constexpr int32_t kKorvoProofSliders[5] = {6, 5, 4, 3, 0};
extern const uint8_t kKorvoProofSliderTable[5][7];

class GameModeDriverManager : public Singleton<GameModeDriverManager> {
public:
    GameModeDriverManager() = default;
    // Makes the static driver of the type current. A type without a driver (4, negative, above 7)
    // leaves none and type 8, with a diagnostic for a value outside the enumeration. Always true.
    bool CreateGameModeDriver(GM_DriverType_t type);
    // Back to quick play, and the game manager's Init.
    void Init();
    GameModeDriver* GetGameModeDriver() const { return m_driver; }
    // Installs a driver object directly, keeping the type: for tests that watch the driver's calls.
    void SetGameModeDriverForTest(GameModeDriver* driver) { m_driver = driver; }
    GM_DriverType_t GetGameModeDriverType() const { return m_type; }
    // True only under the tour driver with its fantasy points-race flag set.
    bool IsInFantasyVantuMode() const;

private:
    GameModeDriver* m_driver = nullptr;
    GM_DriverType_t m_type = GM_DRIVER_NONE;
};

GameModeDriverManager* GMDriverMgr();
extern GameModeDriverManager s_GameModeDriverManager;

// The course-toughening records of the 'KPDB' chunk: 10 bytes each, slider values for sliders 6, 5, 7,
// 8, 3, 2, 4, 0 and 1, then a reserved byte.
class KorvoProofDB : public Singleton<KorvoProofDB> {
public:
    static constexpr uint32_t kRecordSize = 10;
    static constexpr int32_t kRecordSliders[9] = {6, 5, 7, 8, 3, 2, 4, 0, 1};

    KorvoProofDB() = default;
    static void RegisterStreamClients();
    // Keeps a copy of the chunk (freeing the previous one) and frees the chunk.
    static void StreamCallback(TStreamData* chunk);
    // The record of an index below the count, else null (the caller keeps its sliders), with a
    // diagnostic for an index outside.
    const uint8_t* GetRecord(int32_t index) const;
    uint32_t GetNumRecords() const { return m_numRecords; }

    uint8_t* m_records = nullptr;
    uint32_t m_numRecords = 0;
    // Set by the game core's once-only start-up and cleared when its closing frees the records.
    uint8_t m_initialised = 0;
};

extern KorvoProofDB s_KPDB;

// The start-up's and phases' entry points: the driver of a type made current, the difficulty records
// freed at a close (and marked not initialised) or marked initialised at the once-only start-up, and the
// stream clients of the records and of the real-time events.
void GameModeDriverManager_CreateGameModeDriver(int32_t type);
void KorvoProofDB_FreeData();
void KorvoProofDB_InitIfNeeded();
void KorvoProofDB_RegisterStreamClients();
void GameModeDriverRTE_RegisterStreamClients();
void GameModeDriverRTE_UnregisterStreamClients();
