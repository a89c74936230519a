// Face graphing: while a face adjustment group is selected on the head-shape screen, the face blend's guide
// layers for the regions that group changes are switched fully on, and switched off again when the group or
// the screen changes. The groups step within the face range (0-10) or the body range (11 or 12 to 14).
#include <algorithm>

#include "career/UserInfo.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPLocks.h"
#include "customise/UIFaceMold.h"
#include "platform/base/Diag.h"

const char* const UIFaceMold::s_graph_blend_names[UIFaceMold::kGraphLayers] = {
    "blendmrhFcBrowG", "blendmrhFcMouthG", "blendmrhFcNosG", "blendmrhFcCheekG",
    "blendmrhFcEarG",  "blendmrhFcNeckG",  "blendmrhFcHeadG"};

// Eyes and brow: brow; head: head; face: brow, mouth, nose, cheek, neck; the two nose groups: nose; lips and
// mouth: mouth; cheeks: cheek, ear; chin and neck: cheek, neck; jaw: cheek. Body groups and none: nothing.
const uint32_t UIFaceMold::s_graph_group_flags[UIFaceMold::kNoGroup + 1] = {1,  1,  64, 47, 4, 4, 2, 2,
                                                                            24, 40, 8,  0,  0, 0, 0, 0};

UIFaceMold::GraphLayerWriter* UIFaceMold::sGraphLayerWriter = &GM_SetFeatureSlider;

int32_t UIFaceMold::FirstBodyAdjustmentGroup() const {
    UserInfo* profile = GetCurrentUserInfo();
    const CrAPInfo_t* info = profile != nullptr ? profile->GetCrAPInfo() : nullptr;
    return info != nullptr && info->gender != 0 ? 11 : 12;
}

void UIFaceMold::UpdateFaceGraphing(AdjustmentGroup group) {
    const uint32_t old = mGraphFlags;
    const bool known = group >= kFirstFaceGroup && group <= kNoGroup;
    if (!known)
        Diag_Printf("face editor: adjustment group %d is outside 0-15; no graph layer is on", int32_t{group});
    mGraphFlags = mFaceGraphingEnabled != 0 && known ? s_graph_group_flags[group] : 0;
    if (mGraphFlags != old) UpdateAllFaceGraphSlidersFromGraphFlags();
    if (!known || group == kNoGroup) return;
    InitGraphingControlValues();
    if (mCurrentFlowScreen == 5) FE_CrAP_TurnOnFacialFeature(25, "blendmrhFcNosG");
}

void UIFaceMold::SetAdjustmentGroup(int group) {
    mAdjustmentGroup = group;
    UpdateFaceGraphing(static_cast<AdjustmentGroup>(group));
}

void UIFaceMold::PrevAdjustmentGroup() {
    int32_t g = mAdjustmentGroup;
    if (g != kFirstFaceGroup && g != FirstBodyAdjustmentGroup()) --g;
    mAdjustmentGroup = g;
    UpdateFaceGraphing(static_cast<AdjustmentGroup>(g));
}

void UIFaceMold::NextAdjustmentGroup() {
    int32_t g = mAdjustmentGroup;
    if (g != kLastFaceGroup && g != kLastBodyGroup) ++g;
    mAdjustmentGroup = g;
    UpdateFaceGraphing(static_cast<AdjustmentGroup>(g));
}

void UIFaceMold::EnableFaceGraphing(unsigned char on) {
    mFaceGraphingEnabled = on;
    UpdateFaceGraphing(static_cast<AdjustmentGroup>(mAdjustmentGroup));
}

void UIFaceMold::UpdateAllFaceGraphSlidersFromGraphFlags() {
    for (int32_t i = 0; i < kGraphLayers; ++i)
        UpdateFaceGraphSliderValue(s_graph_blend_names[i], (mGraphFlags >> i) & 1u ? 100.0f : 0.0f);
}

void UIFaceMold::UpdateFaceGraphSliderValue(const char* name, float value) {
    if (value > 100.0f) value = 100.0f;
    if (!(value >= 0.0f)) value = 0.0f;  // below 0, or not a number
    sGraphLayerWriter(name, value);
}

// Every group takes its sliders, inverted flags and values from the profile, by the golfer's gender.
void UIFaceMold::InitGraphingControlValues() {
    const uint8_t female = CurrentGolferGender();
    UserInfo* profile = GetCurrentUserInfo();
    const CrAPInfo_t* info = profile != nullptr ? profile->GetCrAPInfo() : nullptr;
    const auto& table = female != 0 ? ag_sliders_female : ag_sliders_male;
    for (int32_t g = 0; g < kGraphGroups; ++g)
        for (int32_t k = 0; k < 4; ++k) {
            const GraphSlider& gs = table[g][k];
            AnalogStickGroup& group = mGraphGroups[g];
            const int32_t s = k / 2, a = k % 2;
            group.invert[s][a] = gs.invert;
            group.slider[s][a] = gs.slider;
            // An axis without a slider reads 0: there is no slider byte behind it.
            int32_t v = 0;
            if (info != nullptr && gs.slider >= 0 && gs.slider < kNoSlider) {
                v = info->sliders[gs.slider];
                if (v < 0 || v > 100) {
                    Diag_Printf("editor: the profile's slider %d holds %d (0-100); the graph reads it as %d",
                                gs.slider, v, std::clamp(v, 0, 100));
                    v = std::clamp(v, 0, 100);
                }
            }
            group.value[s][a] = static_cast<uint8_t>(gs.invert != 0 ? 100 - v : v);
        }
}
