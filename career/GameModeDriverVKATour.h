// The tour-season driver (type 0). Its own operations are built with the tour; until then it keeps the
// base behaviour.
#pragma once

#include "career/GameModeDriver.h"

// INTERIM: only the parts of the tour record that the text layer fills.
struct VkaData {
    static constexpr uint32_t kCoursesSize = 10720;  // 'VKAc'
    static constexpr uint32_t kEventsSize = 1608;    // 'VKAe'
    static constexpr uint32_t kNamesListSize = 536;  // 'VKnl'
    uint8_t courses[kCoursesSize];
    uint8_t* names;  // 'VKAn' block
    uint32_t namesSize;
    uint8_t events[kEventsSize];
    uint8_t* strings;  // 'VKAs' block
    uint32_t stringsSize;
    uint8_t namesList[kNamesListSize];
    uint8_t* names2;  // 'VKn2' block
    uint32_t names2Size;
};

class GameModeDriverVKATour : public GameModeDriver {
public:
    // Clears the just-won flag and the level-advance shown flag as well as the base fields.
    GameModeDriverVKATour();
    bool QueryInterface(GM_DriverType_t type, void*& out) override;
    // INTERIM: the tour season's own overrides (flow, points race, flat interface) are not built; the
    // driver answers with the base behaviour until they are.

    // ---- appended operations ----
    // INTERIM: starting a fresh season and the tour rankings are not built; both do nothing.
    virtual void StartingFresh() {}
    virtual void InitVKARankings() {}
    virtual bool GiveExperience() { return true; }
    virtual bool IsCurrentlyVkaSeasonMode() { return true; }

    static VkaData m_VkaData;
    uint8_t m_guestsCached = 0;
    uint8_t m_fantasyPointsRace = 0;
    uint8_t m_levelAdvanceShown = 0;
};

extern GameModeDriverVKATour vkaModeDriver;
