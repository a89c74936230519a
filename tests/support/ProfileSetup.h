// Opens the user manager's eight profiles once per test program (their blocks stay for the run, like
// the game's), and puts a slot's profile back to its defaults.
#pragma once

#include <cstdint>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "tests/core/CoreSetup.h"

inline void OpenProfilesOnce() {
    static bool done = [] {
        CoreSetUpOnce();
        USERMgr()->OpenOnce();
        return true;
    }();
    (void)done;
}

// Player numbers back to slots 0-3, every active profile its own, and the slot's profile fully reset;
// the game core's extra profile bytes cleared.
inline void ResetProfile(uint8_t slot) {
    OpenProfilesOnce();
    UserManager* mgr = USERMgr();
    mgr->RestoreUserInfoPointersForRound(1);
    for (int32_t s = 0; s < 4; ++s) mgr->mSlotPlayerNumber[s] = s;
    UserInfo* user = GetUserInfo(slot);
    user->ResetUserInfo(slot, 1);
    user->characterChanged = 0;
}
