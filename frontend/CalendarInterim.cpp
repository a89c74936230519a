// INTERIM: see the header.
#include "frontend/CalendarInterim.h"

// Answers 0 for every call and leaves the passed buffers as they were.
int32_t FE_CrAP_GetFirstThreeItemsWithLockModeAndVal(int32_t, int32_t, char*, uint32_t, char*, uint32_t, char*,
                                                     uint32_t) {
    return 0;
}
