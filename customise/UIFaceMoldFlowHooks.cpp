/*
 * Forwards requests from the editor's flows to the editor object, the pro-shop menu and the skills
 * screen, leaving a trace in one shared global state. Most wrappers add a text line before they
 * forward, so the trace keeps request order even when the real operation does nothing. The
 * pro-shop menu wrappers write state fields instead of lines, and the category, label and skills
 * wrappers leave no trace. The state builds up until it is reset.
 */
#include "customise/UIFaceMoldFlowHooks.h"

#include <algorithm>
#include <cstdio>

#include "core/GLOBALS.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldShop.h"
#include "customise/UISkills.h"

FMFlowHookState gFMFlowHooks;

namespace {
// Both numbers are passed to every format, and those without a placeholder ignore them. Text
// beyond 95 characters is cut off.
void Note(const char* format, int32_t a = 0, int32_t b = 0) {
    char line[96];
    std::snprintf(line, sizeof line, format, static_cast<int>(a), static_cast<int>(b));
    gFMFlowHooks.calls.emplace_back(line);
}
}  // namespace

// Replaces the whole state, so the recorded face group goes back to -1, which differs from 15 for
// none.
void FMFlowHooks_Reset() { gFMFlowHooks = FMFlowHookState{}; }

// Matches the whole line, arguments included: "UpdateFaceGraphing 15" is found,
// "UpdateFaceGraphing" alone is not.
bool FMFlowHooks_Called(const char* line) {
    return std::find(gFMFlowHooks.calls.begin(), gFMFlowHooks.calls.end(), line) != gFMFlowHooks.calls.end();
}

int32_t FMHook_SetupListCacheForCatAndSubCat(UIFaceMold& e, int16_t cat, int32_t sub) {
    Note("SetupListCacheForCatAndSubCat %d %d", cat, sub);
    return static_cast<int32_t>(e.SetupListCacheForCatAndSubCat(cat, sub));
}
int32_t FMHook_SetupListCacheForNewUserItems(UIFaceMold& e, int16_t cat, int32_t sub) {
    Note("SetupListCacheForNewUserItems %d %d", cat, sub);
    return static_cast<int32_t>(e.SetupListCacheForNewUserItems(cat, sub));
}
int32_t FMHook_SetupListCacheForSkills(UIFaceMold& e, int16_t cat, int32_t sub) {
    Note("SetupListCacheForSkills %d %d", cat, sub);
    return static_cast<int32_t>(e.SetupListCacheForSkills(cat, sub));
}
int32_t FMHook_SetupListCacheForWardrobeItems(UIFaceMold& e, uint8_t refresh) {
    Note("SetupListCacheForWardrobeItems %d", refresh);
    return static_cast<int32_t>(e.SetupListCacheForWardrobeItems(refresh));
}
int32_t FMHook_SetupListCacheForFeaturedItems(UIFaceMold& e) {
    Note("SetupListCacheForFeaturedItems");
    return static_cast<int32_t>(e.SetupListCacheForFeaturedItems());
}
void FMHook_ReleaseProShopIconSlots(UIFaceMold& e) {
    Note("ReleaseProShopIconSlots");
    e.ReleaseProShopIconSlots();
}
void FMHook_DoProShopIconsStreamingPerMenuPos(UIFaceMold& e, int32_t pos) {
    Note("DoProShopIconsStreamingPerMenuPos %d", pos);
    e.DoProShopIconsStreamingPerMenuPos(pos);
}
void FMHook_SetupHelpTextOfFirstEntry(UIFaceMold& e) {
    Note("SetupHelpText first");
    // An empty list has no entry 0 to read; the request is already noted by then.
    if (e.GetProShopMenuAssetListCount() > 0)
        psmProShopDef.SetupHelpText(e.GetProShopMenuAssetList()[0], e.GetCurrentFlowScreen());
}

void FMHook_ResetSearchFilter(UIFaceMold& e) {
    Note("ResetSearchFilter");
    e.ResetSearchFilter();
}
void FMHook_ManageProShopActiveState(UIFaceMold& e) {
    Note("ManageProShopActiveState");
    e.ManageProShopActiveState();
}
void FMHook_ManageToggleActiveState(UIFaceMold& e) {
    Note("ManageToggleActiveState");
    e.ManageToggleActiveState();
}

void FMHook_ProShopScreenToCategory(UIFaceMold& e, int32_t flow, int16_t* cat, int32_t* sub) {
    e.ProShopScreenToCategory(static_cast<eFMFlow_t>(flow), cat, sub);
}

const char* FMHook_AdjustmentGroupLabel(int32_t group, uint8_t female) {
    // Out-of-range groups get an empty string, so they never index the label tables.
    if (group < 0 || group >= UIFaceMold::kGraphGroups) return "";
    return (female != 0 ? UIFaceMold::ag_labels_female : UIFaceMold::ag_labels_male)[group][0];
}

void FMHook_UpdateFaceGraphing(UIFaceMold& e, int32_t group) {
    gFMFlowHooks.faceGraphGroup = group;
    Note("UpdateFaceGraphing %d", group);
    // Going straight to the graphing update leaves the editor's selected group alone. After group
    // 3 and then 15, the layers are off but the selection is still 3, which EnableFaceGraphing
    // would apply again.
    if (group == UIFaceMold::kNoGroup)
        e.UpdateFaceGraphing(UIFaceMold::kNoGroup);
    else
        e.SetAdjustmentGroup(group);
}
void FMHook_StartPoseTracking(UIFaceMold& e) {
    Note("CrASUpdatePose");
    ZifSubscriberVariable::AddThread(e.Handle(), &UIFaceMold::CrASUpdatePose_func, true);
}

void FMHook_ShowProShopMenu(FMProShopBehaviour behaviour, int32_t count, int32_t flow) {
    gFMFlowHooks.proShopBehaviour = behaviour;
    gFMFlowHooks.proShopCount = count;
    gFMFlowHooks.proShopFlow = flow;
    gFMFlowHooks.proShopArrows = 1;
    // The order must follow the enum values 0, 1 and 2, because the behaviour indexes this array
    // unchecked.
    IProShopMenuBehavior* const kBehaviours[3] = {&psmProShopDef, &psmMySkillsDef, &psmHeadStartDef};
    gUIProShopMenu.ShowForEditor(kBehaviours[behaviour], count, flow);
}
void FMHook_HideProShopMenu() {
    // Only the arrows flag is cleared; behaviour, count and flow still describe the last showing.
    gFMFlowHooks.proShopArrows = 0;
    gUIProShopMenu.Hide();
}
void FMHook_ShowSkills() { gUISkills.Show(); }
void FMHook_HideSkills() { gUISkills.Hide(); }
int32_t FMHook_SkillsSelectedEntry() { return gUISkills.mRow; }
void FMHook_SetSkillsResume(uint8_t on) { gUISkills.mResume = on; }
