// INTERIM: see the header.
#include "frontend/FrontEndInterim.h"

#include <cstdio>

FE_InterimStream_t FE_gInterimStream;
std::vector<std::string> gInterimFrontEndCalls;

void FE_gStreamState_Interrupt() { ++FE_gInterimStream.interrupts; }

int32_t FE_GetActiveController() { return 0; }

void FrontEndInterim_Reset() {
    FE_GlobalData = {};
    FE_manager = nullptr;
    FE_gInterimStream = {};
    gInterimFrontEndCalls.clear();
}
