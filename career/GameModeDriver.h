// Career drivers: the current driver and the queries the core services make of it.
#pragma once

#include <cstdint>

enum GM_DriverType_t : int32_t {
    GM_DRIVER_TOUR = 0,
    GM_DRIVER_RTE = 2,
    GM_DRIVER_QUICKPLAY = 3,
    GM_DRIVER_CHALLENGE = 5,
};

// INTERIM: the career drivers are not built. This is the least interface that the text layer asks:
// whether the driver runs a tour event, and an event's number in the driver's schedule.
class GameModeDriver {
public:
    virtual ~GameModeDriver() = default;
    virtual bool QueryInterface(GM_DriverType_t type, void*& out) = 0;
    virtual bool IsRunningTourEvent() const = 0;
    // The number of the event in the driver's schedule.
    virtual int32_t GetEventScheduleNumber(int32_t eventId) const = 0;
    // Whether computer golfers play with the roster's display attributes.
    // INTERIM: answers false until the drivers are built.
    virtual bool AIUseDisplayStats() const { return false; }
};

class GameModeDriverManager {
public:
    static GameModeDriverManager& Instance();
    // The current career driver, or null.
    GameModeDriver* GetGameModeDriver() const { return m_driver; }
    // INTERIM: stands in for CreateGameModeDriver, which is not built.
    void InterimSetGameModeDriver(GameModeDriver* driver) { m_driver = driver; }

private:
    GameModeDriver* m_driver = nullptr;
};

// INTERIM: only the parts of the tour record that the text layer fills.
struct VkaData {
    static constexpr uint32_t kCoursesSize = 10720;  // 'VKAc'
    static constexpr uint32_t kEventsSize = 1608;    // 'VKAe'
    static constexpr uint32_t kNamesListSize = 536;  // 'VKnl'
    uint8_t courses[kCoursesSize];
    uint8_t* names;       // 'VKAn' block
    uint32_t namesSize;
    uint8_t events[kEventsSize];
    uint8_t* strings;     // 'VKAs' block
    uint32_t stringsSize;
    uint8_t namesList[kNamesListSize];
    uint8_t* names2;      // 'VKn2' block
    uint32_t names2Size;
};

class GameModeDriverVKATour {
public:
    static VkaData m_VkaData;
};

struct TStreamData;

// INTERIM: only the block of the real-time event table that the text layer fills ('RTEn').
struct RTETable {
    uint8_t* names;
    uint32_t namesSize;
};

class GameModeDriverRTE {
public:
    static RTETable m_RTEs;
    // Appends (the actor record's number minus 1, its position) to the driver's scenario markers; does
    // not free the chunk.
    // INTERIM: the dated-events driver is not built; the marker is only counted.
    void ScenarioMarkerActor(TStreamData* chunk);
    int32_t m_interimMarkers = 0;
};

// Earnings and bonus texts.
class EarningsInfo {
public:
    static constexpr uint32_t kEarningsSize = 10688;
    // Copies up to 10,688 bytes of the 'ERN ' chunk into the earnings table.
    static void Locale_Earnings_LoadERNFromStream(TStreamData* chunk);
    // Copy the bonus text chunk into a block of its own and keep it.
    static void Locale_Earnings_LoadEBSnFromStream(TStreamData* chunk);
    static void Locale_Earnings_LoadEBHnFromStream(TStreamData* chunk);
    static void Locale_Earnings_LoadEBGnFromStream(TStreamData* chunk);

    // INTERIM: the earnings table and the three text blocks, held as bytes until their layouts exist.
    static uint8_t mEarnings[kEarningsSize];
    static uint8_t* mBonusText[3];  // special, hole, game
    static uint32_t mBonusTextSize[3];
};
