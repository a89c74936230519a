// Runs of the shot replay's reader of saved moments over arbitrary bytes: shared by the libFuzzer
// target and the corpus replay in the normal test suite.
//
//   replay_moment: the bytes, cut or zero-padded to 8,488, are a moment loaded from storage; it is
//   checked and the user of player 0 chosen for it, as loading a replay save does. A moment that fails
//   the check must end up marked invalid.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "career/UserManager.h"
#include "golferstate/Replay.h"
#include "tests/core/CoreSetup.h"
#include "tests/support/ProfileSetup.h"

namespace replay_fuzz {

inline void Moment(const uint8_t* in, size_t size) {
    CoreSetUpOnce();
    OpenProfilesOnce();
    std::memset(&currentReplayMoment, 0, sizeof currentReplayMoment);
    std::memcpy(&currentReplayMoment, in,
                size < sizeof currentReplayMoment ? size : sizeof currentReplayMoment);
    const bool ok = REPLAY_CheckMoment(currentReplayMoment);
    REPLAY_ChooseUser();
    if (!ok && currentReplayMoment.valid) std::abort();
    // Back to every player number in its own slot for the next input.
    UserManager* users = USERMgr();
    users->RestoreUserInfoPointersForRound(1);
    for (int32_t s = 0; s < UserManager::kNumSlots; ++s) users->mSlotPlayerNumber[s] = s;
}

}  // namespace replay_fuzz
