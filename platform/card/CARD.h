// The memory-card library. The game calls CARDInit once and asks whether a card operation is still
// running on a slot before it lets a reset go ahead; its save code uses the console's internal storage
// instead, so on the host no card is ever inserted: both slots answer CARD_RESULT_NOCARD.
#pragma once

#include <cstdint>

enum : int32_t {
    CARD_RESULT_READY = 0,
    CARD_RESULT_BUSY = -1,
    CARD_RESULT_NOCARD = -3,
};

void CARDInit();
// The result of the last operation on slot `chan` (0 or 1): CARD_RESULT_NOCARD unless a test set
// otherwise; CARD_RESULT_READY for any other channel.
int32_t CARDGetResultCode(int32_t chan);

// ---- Host side: test control ------------------------------------------------------------------------

// Makes slot `chan` answer `result` (such as CARD_RESULT_BUSY, a card operation running).
void CARDHostSetResultCode(int32_t chan, int32_t result);
// Both slots answer CARD_RESULT_NOCARD again.
void CARDHostReset();
