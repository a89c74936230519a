// The part loader: streams an item's geometry first, then puts the item on the viewer's golfer.
//
// INTERIM: the part loader is not built. This stand-in records its calls (gCrAPApplyInterimCalls, for
// tests) and changes nothing; it stays idle and only keeps its request group.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// INTERIM: one recorded call of the part loader's stand-in (and, until they are replaced, of the asset
// application's).
struct CrAPApplyInterimCall {
    std::string function;  // "TurnOnPart", "LoadTurnOnPart", "TurnOffPart", "TurnOnAsset",
                           // "TurnOnFacialFeature", "RestoreLastRemovedAsset", "RequestPart",
                           // "AddToRequestGroup"
    int32_t category = -1;
    int32_t subIndex = -1;
    int32_t entry = -1;
    int32_t flag = 0;     // force, or the request's on byte
    int32_t asset = -1;   // TurnOnAsset's record index
    std::string name;     // TurnOnFacialFeature's name
};
extern std::vector<CrAPApplyInterimCall> gCrAPApplyInterimCalls;

// INTERIM: the part loader, idle: requests are recorded and the group kept, nothing is streamed.
class FECrAPLoader {
public:
    static constexpr int32_t kIdle = 1;
    static constexpr int32_t kMaxGroup = 16;

    static FECrAPLoader* GetInstance();

    int32_t RequestPart(short category, long subIndex, long entry, unsigned char on, unsigned char prefetchOnly);
    // Appends the triple's linked record with on = 1: 9 when the group is full, 6 with no such item,
    // else 0.
    int32_t AddToRequestGroup(short category, long subIndex, long entry);
    int32_t Update() { return state; }
    bool IsIdle() const { return state == kIdle; }
    void Reset();
    // Leaving the front end: recorded ("Cleanup"), and the loader is idle again.
    void Cleanup();

    int32_t state = kIdle;
    int16_t group[kMaxGroup] = {};
    uint8_t groupOn[kMaxGroup] = {};
    int32_t groupCount = 0;
};
