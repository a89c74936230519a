// INTERIM: the asset application is not built (see CrAPApply.h). Its stand-ins record every call here,
// for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// INTERIM: one recorded call of the asset application's stand-ins.
struct CrAPApplyInterimCall {
    std::string function;  // "TurnOnPart", "LoadTurnOnPart", "TurnOffPart", "TurnOnAsset", "TurnOffAsset",
                           // "TurnOnFacialFeature", "UnequipSlot", "RestoreLastRemovedAsset", "TurnOnLogo"
    int32_t category = -1;
    int32_t subIndex = -1;
    int32_t entry = -1;
    int32_t flag = 0;     // force, or the slot
    int32_t asset = -1;   // a record entry point's record index
    std::string name;     // TurnOnFacialFeature's name
};
extern std::vector<CrAPApplyInterimCall> gCrAPApplyInterimCalls;
