// INTERIM: the part loader is not built (see FECrAPLoader.h): every call is recorded and nothing
// streams.
#include "createplayer/FECrAPLoader.h"

#include "createplayer/CrAPDB.h"

// Loader calls append an entry to one global vector and start no stream. RequestPart does nothing
// beyond that, while AddToRequestGroup also turns its arguments into an asset index and stores it
// in a fixed-size group, which Reset empties by setting the count to zero.
std::vector<CrAPApplyInterimCall> gCrAPApplyInterimCalls;

namespace {
void Record(const char* function, long category, long subIndex, long entry, int flag) {
    CrAPApplyInterimCall c;
    c.function = function;
    c.category = static_cast<int32_t>(category);
    c.subIndex = static_cast<int32_t>(subIndex);
    c.entry = static_cast<int32_t>(entry);
    c.flag = flag;
    gCrAPApplyInterimCalls.push_back(c);
}
}  // namespace

FECrAPLoader* FECrAPLoader::GetInstance() {
    static FECrAPLoader loader;
    return &loader;
}

void FECrAPLoader::Cleanup() {
    Record("Cleanup", -1, -1, -1, 0);
    Reset();
}

void FECrAPLoader::Reset() {
    state = kIdle;
    groupCount = 0;
}

int32_t FECrAPLoader::RequestPart(short category, long subIndex, long entry, unsigned char on, unsigned char) {
    Record("RequestPart", category, subIndex, entry, on);
    return 1;  // the viewer's golfer is never ready
}

int32_t FECrAPLoader::AddToRequestGroup(short category, long subIndex, long entry) {
    Record("AddToRequestGroup", category, subIndex, entry, 1);
    // The full check comes before the lookup, so a full group answers 9 even for an entry without
    // a linked asset, which would otherwise answer 6. The call is already recorded by then, so
    // refused additions show up in the vector too.
    if (groupCount >= kMaxGroup) return 9;
    const long index = FE_CrAP_GetLinkedAssetID(category, subIndex, entry);
    if (index < 0) return 6;
    group[groupCount] = static_cast<int16_t>(index);
    groupOn[groupCount] = 1;
    ++groupCount;
    return 0;
}
