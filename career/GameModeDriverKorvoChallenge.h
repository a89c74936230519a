// The star-challenge driver (type 5).
#pragma once

#include "career/GameModeDriver.h"

class GameModeDriverKorvoChallenge : public GameModeDriver {
public:
    bool QueryInterface(GM_DriverType_t type, void*& out) override;
    // INTERIM: the star challenge's own overrides are not built; the driver answers with the base
    // behaviour until they are.

    // ---- appended operation ----
    // INTERIM: the driver's own selection (the profile's current event) is not built; the base's selected
    // event index stands for the event id.
    virtual int32_t GetSelectedEventID() { return m_selectedEvent; }
};

extern GameModeDriverKorvoChallenge korvoChallengeModeDriver;
