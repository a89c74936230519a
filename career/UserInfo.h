// User profiles of the career subsystem: the fields the core services read.
#pragma once

#include <cstdint>

#include "core/HashString.h"

class SeasonInfo {
public:
    // The event id of the season's current entry, 0 when the entry has none.
    int32_t GetEventID() const { return m_eventId; }
    // INTERIM: stands in for the season calendar, which is not built.
    void InterimSetEventID(int32_t id) { m_eventId = id; }

private:
    int32_t m_eventId = 0;
};

// INTERIM: only the profile fields that the core services read; the record book builds the rest.
struct UserInfo {
    uint8_t slotId;
    uint8_t createdGolfer;
    HashString equipment[6];
    uint8_t ballKind;
    uint8_t equipmentLevel;
    uint8_t ballStripeColours[4][3];
    SeasonInfo season;
    // INTERIM: the profile fields that the game core's player records read.
    uint32_t idWords[2];          // the profile identifier's two words
    int8_t skills[12];            // the profile's skill bytes
    uint8_t bonusSwitch;          // the golfer-bonus switch
    uint8_t bonusNumber;          // selected golfer bonus 0-3
    uint8_t leftSwingStick;
    uint8_t rightSliceSwingStick;
    uint8_t ownStatsFlag;         // set: the profile's attributes are not given to roster golfers
    uint8_t rosterStatsOption;    // the settings' option that gives roster golfers the profile attributes
    int8_t attributes[3][12];     // display, playing, levels
    uint8_t createdGolferRecord[496];  // the created golfer, in the roster record's layout
    int32_t baseGolfer;           // the roster golfer the created golfer is based on
    char createdGolferName[32];
    uint8_t characterChanged;
    // INTERIM: the profile fields that the save code reads and writes.
    int32_t mTeamMemberIndex;
    uint8_t mValid;
    uint8_t mPresent;
    int32_t mOwnSlotIndex;
    char mUserName[32];
    char* GetUserName() { return mUserName; }
    char* GetPersonaNamePtr(unsigned char) { return createdGolferName; }
    void ClampStats() {}
};

// The profile whose slot id equals id (four slots), else the fifth, default profile.
// INTERIM: profiles are not loaded; the five records are zero apart from the slot ids 0-3 and 0xFF.
UserInfo* GetUserInfo(uint8_t id);
