// INTERIM: the asset application is not built (see CrAPApply.h): every call is recorded and nothing
// changes.
#include "createplayer/CrAPApply.h"
#include "createplayer/CrAPApplyInterim.h"

#include "createplayer/CrAPDB.h"

// Stands in for the asset application so that callers run and tests can see what they asked for.
// The turn-on, turn-off, unequip, restore and logo entry points append one entry to
// gCrAPApplyInterimCalls per call, in call order. Nothing here empties that list, so a test that
// counts calls has to clear it first. The skin operations and the club and ball queries leave no
// entry and give neutral answers. The three asset ids are defined here but not changed.
std::vector<CrAPApplyInterimCall> gCrAPApplyInterimCalls;
int32_t gSavedAssetID = -1;
int32_t gPreviewAssetID = -1;
int32_t sForcedAssetID = -1;
const char gFE_UserLogoLocations[kFE_NumUserLogoLocations][32] = {
    "ushirtlogofl", "ushirtlogoh", "ushirtlogoal", "uhatlogof", "uhatlogoh", "uglovelogol",
    "uglovelogor", "uarmtattool", "uarmtattoor", "ulegtattool", "ulegtattoor"};

namespace {
// Arguments an entry point does not have are passed as -1, the same value the struct uses for an
// unset field.
void Record(const char* function, long category, long subIndex, long entry, int flag) {
    CrAPApplyInterimCall c;
    c.function = function;
    c.category = static_cast<int32_t>(category);
    c.subIndex = static_cast<int32_t>(subIndex);
    c.entry = static_cast<int32_t>(entry);
    c.flag = flag;
    gCrAPApplyInterimCalls.push_back(c);
}
void RecordAsset(const char* function, FE_CrAP_Asset_t* record) {
    Record(function, -1, -1, -1, 0);
    // Patches the entry Record has just pushed, so no other push may come between the two. A null
    // record, or a call while no table is loaded, is noted as -1.
    gCrAPApplyInterimCalls.back().asset = static_cast<int32_t>(FE_CrAPDB::IndexOf(record));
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
void FE_CrAP_TurnOnAsset(FE_CrAP_Asset_t* record) { RecordAsset("TurnOnAsset", record); }
void FE_CrAP_TurnOffAsset(FE_CrAP_Asset_t* record) { RecordAsset("TurnOffAsset", record); }
void FE_CrAP_TurnOnFacialFeature(short category, const char* name) {
    Record("TurnOnFacialFeature", category, -1, -1, 0);
    // A std::string must not be built from a null pointer, so a null name is stored as an empty
    // one.
    gCrAPApplyInterimCalls.back().name = name ? name : "";
}
// The slot travels in flag, because the triple fields stay -1 for this call.
void FE_CrAP_UnequipSlot(short slot) { Record("UnequipSlot", -1, -1, -1, slot); }
void FE_CrAP_RestoreLastRemovedAsset() { Record("RestoreLastRemovedAsset", -1, -1, -1, 0); }
void FE_CrAP_ApplyGeomChangesToSkin(FE_CrAP_Asset_t*, TSkin*, TSkin*) {}
void FE_CrAP_ApplyTextureChangesToSkin(FE_CrAP_Asset_t*, TSkin*, TSkin*, unsigned char) {}
void FE_CrAP_ApplyTextureChangesToClubSkin(FE_CrAP_Asset_t*, TSkin*, unsigned char) {}
void FE_CrAP_ResetAssetGeomChangesToSkin(FE_CrAP_Asset_t*, TSkin*, TSkin*) {}
void FE_CrAP_ResetAssetTextureChangesToSkin(FE_CrAP_Asset_t*, TSkin*, TSkin*) {}
bool FE_CrAP_TryClubSwappingAsset(FE_CrAP_Asset_t*) { return false; }
bool FE_CrAP_TryBallSwappingAsset(FE_CrAP_Asset_t*) { return false; }
int32_t FE_CrAP_GetClubSkinsForAsset(FE_CrAP_Asset_t*, TSkin**) { return 0; }
void FE_CheckSpecialCaseConnections(FE_CrAP_Asset_t*) {}
// The location is stored as subIndex and the logo as entry.
void sTurnOnLogo(short category, long location, long logo) { Record("TurnOnLogo", category, location, logo, 0); }
