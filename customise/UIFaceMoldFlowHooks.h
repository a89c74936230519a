// What the editor's sub-screen flows ask of their neighbours: the pro-shop list and its icons, the search
// filter and active-state refreshes, face graphing, the pose-tracking callback, the pro-shop menu and the
// skills screen. Each is one small function here that calls the real operation and notes the call in
// gFMFlowHooks, where tests read which flow asked for what (and the pro-shop menu's last behaviour).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class UIFaceMold;

// Which behaviour the pro-shop menu runs with.
enum FMProShopBehaviour : int32_t { kPsmProShopDef = 0, kPsmMySkillsDef = 1, kPsmHeadStartDef = 2 };

struct FMFlowHookState {
    std::vector<std::string> calls;  // "Name arg ..." per call
    FMProShopBehaviour proShopBehaviour = kPsmProShopDef;
    int32_t proShopCount = 0;
    int32_t proShopFlow = 0;
    uint8_t proShopArrows = 0;       // the pro-shop menu owns the scroll arrows
    int32_t faceGraphGroup = -1;     // the last adjustment group face graphing was set to (15 none)
};
extern FMFlowHookState gFMFlowHooks;
void FMFlowHooks_Reset();
bool FMFlowHooks_Called(const char* line);

// The pro-shop list builders, the icon pages and the first entry's help; each also records its call.
int32_t FMHook_SetupListCacheForCatAndSubCat(UIFaceMold& e, int16_t cat, int32_t sub);
int32_t FMHook_SetupListCacheForNewUserItems(UIFaceMold& e, int16_t cat, int32_t sub);
int32_t FMHook_SetupListCacheForSkills(UIFaceMold& e, int16_t cat, int32_t sub);
int32_t FMHook_SetupListCacheForWardrobeItems(UIFaceMold& e, uint8_t refresh);
int32_t FMHook_SetupListCacheForFeaturedItems(UIFaceMold& e);
void FMHook_ReleaseProShopIconSlots(UIFaceMold& e);
void FMHook_DoProShopIconsStreamingPerMenuPos(UIFaceMold& e, int32_t pos);
// The controller help of the list's first entry.
void FMHook_SetupHelpTextOfFirstEntry(UIFaceMold& e);

// The search filter reset, the active-state refreshes, the shop-screen category table and the
// adjustment-group labels (the refreshes also record their calls).
void FMHook_ResetSearchFilter(UIFaceMold& e);
void FMHook_ManageProShopActiveState(UIFaceMold& e);
void FMHook_ManageToggleActiveState(UIFaceMold& e);
void FMHook_ProShopScreenToCategory(UIFaceMold& e, int32_t flow, int16_t* cat, int32_t* sub);
const char* FMHook_AdjustmentGroupLabel(int32_t group, uint8_t female);

// Face graphing for a flow's adjustment group (15 none) and the custom-swing pose callback; both also
// record themselves.
void FMHook_UpdateFaceGraphing(UIFaceMold& e, int32_t group);
void FMHook_StartPoseTracking(UIFaceMold& e);

// The pro-shop menu shown with a behaviour, a list count and a flow (its no-results check queued; it owns
// the scroll arrows) and hidden; the behaviour, count, flow and arrows are recorded too.
void FMHook_ShowProShopMenu(FMProShopBehaviour behaviour, int32_t count, int32_t flow);
void FMHook_HideProShopMenu();
// The skills screen: shown and hidden, its highlighted row, and its flag that keeps the visit's records.
void FMHook_ShowSkills();
void FMHook_HideSkills();
int32_t FMHook_SkillsSelectedEntry();
void FMHook_SetSkillsResume(uint8_t on);
