// INTERIM: see the header.
#include "frontend/FrontEndInterim.h"

#include <cstdio>

std::vector<std::string> gInterimFrontEndCalls;

int32_t FE_GetActiveController() { return 0; }

void FrontEndInterim_Reset() {
    FE_GlobalData = {};
    // Only the pointer is dropped; whatever it pointed at is not freed here.
    FE_manager = nullptr;
    gInterimFrontEndCalls.clear();
}
