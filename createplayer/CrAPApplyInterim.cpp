// INTERIM: the asset application and the part loader are not built (see CrAPApply.h): every call is
// recorded and nothing changes.
#include "createplayer/CrAPApply.h"

#include "createplayer/CrAPDB.h"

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

void FE_CrAP_TurnOnPart(short category, long subIndex, long entry, unsigned char force) {
    Record("TurnOnPart", category, subIndex, entry, force);
}
void FE_CrAP_LoadTurnOnPart(short category, long subIndex, long entry, unsigned char force) {
    Record("LoadTurnOnPart", category, subIndex, entry, force);
}
void FE_CrAP_TurnOffPart(short category, long subIndex, long entry) {
    Record("TurnOffPart", category, subIndex, entry, 0);
}
void FE_CrAP_TurnOnAsset(FE_CrAP_Asset_t* record) {
    Record("TurnOnAsset", -1, -1, -1, 0);
    gCrAPApplyInterimCalls.back().asset = static_cast<int32_t>(FE_CrAPDB::IndexOf(record));
}
void FE_CrAP_TurnOnFacialFeature(short category, const char* name) {
    Record("TurnOnFacialFeature", category, -1, -1, 0);
    gCrAPApplyInterimCalls.back().name = name ? name : "";
}
void FE_CrAP_RestoreLastRemovedAsset() { Record("RestoreLastRemovedAsset", -1, -1, -1, 0); }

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
    if (groupCount >= kMaxGroup) return 9;
    const long index = FE_CrAP_GetLinkedAssetID(category, subIndex, entry);
    if (index < 0) return 6;
    group[groupCount] = static_cast<int16_t>(index);
    groupOn[groupCount] = 1;
    ++groupCount;
    return 0;
}
