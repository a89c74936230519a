// The auto-save bookkeeping shared by the save flow, the front end, the face editor and the user manager:
// where each profile slot was last loaded or saved, and the flags by which a profile the game saves by
// itself skips the questions.
#pragma once

#include <cstdint>

struct AutoSaveEntry_t {
    int32_t nChannel;
    int32_t nSlot;
    char szName[29];
    uint8_t nDevice;  // nSlot + 4 x nChannel
};
struct AutoSaveInfo_t {
    bool bDeviceRemovedDuringAutoSave;  // an auto-save profile's device disappeared
    bool bAutoSaveProfile;              // the profile being saved is saved without questions
    int32_t nIdenticalNameState;        // 0 normal, 1 two loaded profiles share a name, 2 warned
    AutoSaveEntry_t entries[4];         // one per profile slot
    uint8_t bAutoSavePending;  // set by the circular menu before its save on back, cleared by its completion
};
extern AutoSaveInfo_t gAutoSaveInfo;
