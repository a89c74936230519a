// INTERIM: see the header.
#include "frontend/FrontEndInterim.h"

#include <cstdio>

FE_GlobalData_t FE_GlobalData;
FE_Manager_t* FE_manager = nullptr;
int32_t gInterimFEExitUICalls = 0;
FE_InterimStream_t FE_gInterimStream;
std::vector<std::string> gInterimFrontEndCalls;

void FE_vExitUI() { ++gInterimFEExitUICalls; }

int32_t FE_CurrentScreenNumber() { return FE_GlobalData.returnTarget; }
void FE_SetMainMenuState(int32_t state) { FE_GlobalData.returnTarget = state; }

void FE_gStreamState_Interrupt() { ++FE_gInterimStream.interrupts; }

int32_t FE_GetActiveController() { return 0; }

void FrontEndInterim_Reset() {
    FE_GlobalData = {};
    FE_manager = nullptr;
    gInterimFEExitUICalls = 0;
    FE_gInterimStream = {};
    gInterimFrontEndCalls.clear();
}
