#include "platform/card/CARD.h"

#include <atomic>

namespace {
std::atomic<int32_t> gResult[2] = {CARD_RESULT_NOCARD, CARD_RESULT_NOCARD};
std::atomic<bool> gInitialised{false};
}  // namespace

void CARDInit() { gInitialised.store(true); }

int32_t CARDGetResultCode(int32_t chan) {
    if (chan < 0 || chan > 1) return CARD_RESULT_READY;
    return gResult[chan].load();
}

void CARDHostSetResultCode(int32_t chan, int32_t result) {
    if (chan >= 0 && chan <= 1) gResult[chan].store(result);
}

void CARDHostReset() {
    gResult[0].store(CARD_RESULT_NOCARD);
    gResult[1].store(CARD_RESULT_NOCARD);
}
