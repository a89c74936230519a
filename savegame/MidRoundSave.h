// A round in progress captured into the stored-round record, and the three game-flow hooks that put it
// back when the resumed round starts.
#pragma once

#include <cstdint>

#include "career/MidRoundSave.h"

using PlayerNumber_t = int32_t;

// Fills the round fields of the record (the caller zeroes it, sets the user slot and then the store byte).
void MC_MidRoundSaveCaptureState(PlayerNumber_t player, MIDROUND_SAVE_t* record);
// While the game flow sets up a round: true when the round was made to start at the saved hole.
bool MC_MidRoundSaveOverrideStartingHole();
// Once every player waits for the first shot.
void MC_MidRoundSaveApplyPreShotOverrides_1();
// When a player's pre-shot state begins: the rest of the state, then the record is used up.
void MC_MidRoundSaveApplyPreShotOverrides_2();
