// The face-graph controls: on the head-shape and body-shape screens each graph row shows one group of
// four sliders as two points in a small graph (the left point's and the right point's half). The pointer
// drags a point, the graph list steps between groups with its up and down areas, and the toggle menu
// asks the editor for each graph row's labels, percentages and markers, for the slider help and for the
// group counter while its rows change.
#include <algorithm>
#include <cstdio>

#include "career/UserInfo.h"
#include "core/Locale.h"
#include "createplayer/CrAPInfo.h"
#include "customise/UIFaceMold.h"
#include "frontend/FrontEndMovie.h"
#include "platform/base/Diag.h"
#include "ui/UIHelpers.h"
#include "ui/UIMenuVert.h"

// Turns pointer positions into changes of a golfer's face and body sliders, and fills the graph
// rows that show them. HighlightFMGraphingItem decides whether the pointer steps the list or holds
// a point, and leaves the chosen half in mGraphStickSide. UpdateGraphingControlsFromMouse needs
// that half: it scales the pointer into it, hands the result to the active group in mGraphGroups,
// and has UpdateGraphingToggle refill the active row from the group's values. Percentage texts
// live in one static buffer per axis, so a text lasts until the same axis is asked for again.
float UIFaceMold::count_down = 0.0f;
// The group seen by the last UpdateGraphingControlsFromMouse call; starting at kNoGroup makes the
// first real group count as a change.
int32_t UIFaceMold::last_feature = UIFaceMold::kNoGroup;
// The longest text, "100%", takes five bytes with its terminator, so six are enough as long as
// GetStickPct clamps the number.
char UIFaceMold::s_stick_pct[4][6] = {};

namespace {

constexpr int32_t kGraphRowKind = 13;
constexpr int32_t kSliderRowKind = 8;
constexpr int32_t kFaceGroups = 11;  // groups 0-10 on the head-shape screen
constexpr int32_t kUp = 8, kDown = 4;
constexpr float kHalfWidth = 0.5f * (UIFaceMold::FMGR_X2 - UIFaceMold::FMGR_X1);
static_assert(kHalfWidth >= 1.0f, "the graph's halves must be wide enough to divide by");

// r holds left, top, right, bottom with the edges included, so a point on an edge shared by two
// areas goes to the one tested first.
bool Inside(const float (&r)[4], float x, float y) { return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]; }

void ShowHelp(const char* id) { gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", id); }
void ClearHelp(const char* id) { gFrontEndMovie->Call("ClearHelpText", "_root.iTbox", id); }

// The toggle menu's current row while it shows one (its index through `index`), else null.
UIMenuToggleItem* CurrentToggleRow(int32_t* index) {
    UIMenuToggle& t = gUIMenuToggle;
    if (t.mDepth == 0 || t.mItems.data == nullptr) return nullptr;
    return t.ActiveItem(index);
}

// The axis's value as the slider holds it (an inverted axis stores 100 minus the slider).
int32_t AxisSliderValue(const AnalogStickGroup& g, int32_t axis) {
    // Axes 0 and 1 belong to stick 0, axes 2 and 3 to stick 1: axis 3 reads value[1][1], and an
    // inverted 70 there comes back as 30.
    const int32_t s = axis / 2, a = axis % 2;
    return g.invert[s][a] != 0 ? 100 - g.value[s][a] : g.value[s][a];
}

}  // namespace

// Head-shape rows are group numbers already; body rows count from FirstBodyAdjustmentGroup, so
// with a first group of 11, row 2 would be group 13. Test the result for kNoGroup before indexing
// with it.
int32_t UIFaceMold::GraphGroupOfRow(int32_t row) const {
    if (row < 0) return kNoGroup;
    if (mCurrentFlowScreen == 5) return row < kFaceGroups ? row : kNoGroup;
    if (mCurrentFlowScreen == 6) {
        const int32_t g = row + FirstBodyAdjustmentGroup();
        return g <= kLastBodyGroup ? g : kNoGroup;
    }
    return kNoGroup;
}

// The outputs are written only when the result is true. The clip's name ends in the slot the
// cursor gives the row, not in the row number itself.
bool UIFaceMold::ToggleRowClipPosition(int32_t row, float* x, float* y) {
    const UIMenuToggle& t = gUIMenuToggle;
    const char* prefix = t.mCursor.mClipPrefix;
    if (prefix == nullptr || prefix[0] == '\0') {
        Diag_Printf("editor: the toggle menu has no row clips laid out; the graph row %d has no position", row);
        return false;
    }
    char path[80];
    std::snprintf(path, sizeof path, "%s%d", prefix, static_cast<int>(t.mCursor.SlotOf(row)));
    *x = 0.0f;
    *y = 0.0f;
    UIGetXYWidthHeight(path, x, y, nullptr, nullptr, 1);
    return true;
}

// Bad input still gives a readable string: an axis outside 0-3 falls back to axis 0, and a group
// outside the table empties that axis's buffer.
const char* UIFaceMold::GetStickPct(int group, int axis) {
    if (axis < 0 || axis > 3) axis = 0;
    char* text = s_stick_pct[axis];
    if (group < 0 || group >= kGraphGroups) {
        Diag_Printf("editor: graph group %d is outside 0-14; its percentage is empty", group);
        text[0] = '\0';
        return text;
    }
    const int v = std::clamp(static_cast<int>(AxisSliderValue(mGraphGroups[group], axis)), 0, 100);
    std::snprintf(text, sizeof s_stick_pct[axis], "%d%%", v);
    return text;
}

// Fills the row's data only; the caller redraws it through mCursor.UpdateItem.
void UIFaceMold::UpdateGraphingToggle(UIMenuToggleItem* item) {
    if (item == nullptr || item->kind != kGraphRowKind) return;
    const int32_t g = GraphGroupOfRow(item->index);
    if (g == kNoGroup) return;
    const auto& labels = CurrentGolferGender() != 0 ? ag_labels_female : ag_labels_male;
    item->graphTexts[0] = Locale_GetString(labels[g][1]);
    item->graphTexts[1] = Locale_GetString(labels[g][2]);
    const AnalogStickGroup& group = mGraphGroups[g];
    for (int32_t k = 0; k < 4; ++k) {
        item->graphTexts[2 + k] = GetStickPct(g, k);
        const int32_t v = AxisSliderValue(group, k);
        // The first three axes are marked from the opposite end: a slider at 30 gives marker 70 on
        // axes 0 to 2 but 30 on axis 3.
        int32_t marker = k < 3 ? 100 - v : v;
        if (group.slider[k / 2][k % 2] == kNoSlider) marker = -1;
        item->graphValues[k] = marker;
    }
    item->graphValues[4] = static_cast<int32_t>(FMGR_X1);
    item->graphValues[5] = static_cast<int32_t>(FMGR_Y1);
    item->graphValues[6] = static_cast<int32_t>(FMGR_X2);
    item->graphValues[7] = static_cast<int32_t>(FMGR_Y2);
}

void UIFaceMold::UpdateCurrentGraphingToggle() {
    UIMenuToggleItem* item = CurrentToggleRow(nullptr);
    if (item == nullptr || item->kind != kGraphRowKind) return;
    UpdateGraphingToggle(item);
    gUIMenuToggle.mCursor.UpdateItem(gUIMenuToggle.mCursor.mActiveIndex, 0);
}

void UIFaceMold::SetSliderHelpText() {
    const eFMFlow_t flow = mCurrentFlowScreen;
    if (flow == 0) return;
    const bool fresh = mNewUser != 0;
    // New-user flows are compared 13 lower, so flow 14 counts as 1 and flow 15 as 2. The graph
    // screens are tested on flow itself, because 5 would become -8 here.
    const int32_t f = fresh ? flow - 13 : flow;
    if (mMode != 0 && mMode != 4) {
        UpdateAdjustmentGroupCountDisplay();
        return;
    }
    ClearHelp("");
    const UIMenuToggleItem* row = CurrentToggleRow(nullptr);
    // With no current row, -1 matches neither the graph kind nor the slider kind.
    const int32_t kind = row != nullptr ? row->kind : -1;
    const char* id = nullptr;
    if (mMode == 0 && f == 10) id = "vtsp";
    else if (flow == 5 || flow == 6) id = kind == kGraphRowKind ? (fresh ? "fmgraph2" : "fmgraph") : (fresh ? "CrAS2na" : "CrAS");
    else if (kind == kSliderRowKind) {
        if (mMode == 4) id = "CrAS2a";
        else if (f == 1 || f == 2) id = fresh ? "CrAS2na" : "CrAS2";
        else id = fresh ? "fmnew" : "fmac";
    } else if (mMode == 4) {
        id = f == 1 ? "sel_adj_bck" : f == 2 ? "tBck" : "CrAS2";
    } else if (f == 1) {
        id = fresh ? "next_adj_bck" : "sel_adj_bck";
    } else if (f == 2) {
        id = fresh ? "tBck" : "sel_adj_bck";
    } else {
        id = fresh ? "fmba" : "fmsrb";
    }
    ShowHelp(id);
    UpdateAdjustmentGroupCountDisplay();
}

void UIFaceMold::UpdateAdjustmentGroupCountDisplay() {
    static char text[32];
    // Starting from an empty text blanks the counter on every screen that sets none.
    text[0] = '\0';
    // The counter belongs to the graph screens of the appearance mode; the same flow numbers of the other
    // modes (the shop's sort list shows the toggle menu) show no count.
    if (mMode == 0 && mCurrentFlowScreen == 5) {
        std::snprintf(text, sizeof text, "%d / %d", static_cast<int>(mAdjustmentGroup + 1), static_cast<int>(kFaceGroups));
    } else if (mMode == 0 && mCurrentFlowScreen == 6) {
        const int32_t first = FirstBodyAdjustmentGroup();
        int32_t row = -1;
        const UIMenuToggleItem* item = CurrentToggleRow(&row);
        int32_t n = mAdjustmentGroup - first + 1;
        // A row past the first that is not a graph row counts one further: a group two above the
        // first shows 3 on a graph row and 4 here.
        if (item != nullptr && row > 0 && item->kind != kGraphRowKind) ++n;
        std::snprintf(text, sizeof text, "%d / %d", static_cast<int>(n), static_cast<int>(kLastBodyGroup - first + 1));
    }
    gFrontEndMovie->SetText("/mtgl/mtgl/scrnum", text);
}

void UIFaceMold::HighlightFMGraphingItem(float x, float y) {
    mGraphControlState = 2;
    // Side 2 is neither half, so a drag is ignored. It is set before the countdown test, which
    // means no point is held while the repeat delay runs.
    mGraphStickSide = 2;
    if (count_down > 0.0f) {
        // This counts calls, not seconds: a REPEAT_DELAY of 10 would let ten calls pass between
        // two steps.
        count_down -= 1.0f;
        return;
    }
    if (Inside(up_rect, x, y)) {
        ControlAppearanceScreen(kUp);
        count_down = REPEAT_DELAY;
    } else if (Inside(down_rect, x, y)) {
        ControlAppearanceScreen(kDown);
        count_down = REPEAT_DELAY;
    } else if (Inside(item_rect, x, y)) {
        mGraphControlState = 0;
        int32_t row = -1;
        float clipX = 0.0f, clipY = 0.0f;
        if (CurrentToggleRow(&row) == nullptr || !ToggleRowClipPosition(row, &clipX, &clipY)) return;
        // Measured from the graph's left edge; a pointer exactly on the middle belongs to the left
        // half.
        mGraphStickSide = x - (clipX + FMGR_X1) <= kHalfWidth ? 0 : 1;
    }
}

// Returns what UpdateValuesFromMouse reports, or 0 when nothing was dragged. The row argument only
// locates the clip; the row refreshed afterwards is the menu's active one.
int32_t UIFaceMold::UpdateGraphingControlsFromMouse(int row, float x, float y) {
    int32_t group = kNoGroup;
    if (mCurrentFlowScreen == 5 || mCurrentFlowScreen == 6) group = mAdjustmentGroup;
    if (group < 0 || group > kLastBodyGroup) group = kNoGroup;
    int32_t result = 0;
    float clipX = 0.0f, clipY = 0.0f;
    if (group != kNoGroup && (mGraphStickSide == 0 || mGraphStickSide == 1) && ToggleRowClipPosition(row, &clipX, &clipY)) {
        const float origin = clipX + FMGR_X1 + (mGraphStickSide == 1 ? kHalfWidth : 0.0f);
        // A pointer beyond the half is pinned to its edge: in a half 50 wide, 25 past the origin
        // gives 0.5 and 70 gives 1.
        const float u = std::clamp((x - origin) / kHalfWidth, 0.0f, 1.0f);
        const float v = std::clamp((y - (clipY + FMGR_Y1)) / (FMGR_Y2 - FMGR_Y1), 0.0f, 1.0f);
        const auto stick = mGraphStickSide == 1 ? AnalogStickGroup::kRight : AnalogStickGroup::kLeft;
        result = mGraphGroups[group].UpdateValuesFromMouse(stick, u, v, group != last_feature ? 1 : 0);
        int32_t active = -1;
        if (mMode == 0) {
            if (UIMenuToggleItem* item = CurrentToggleRow(&active); item != nullptr && item->kind == kGraphRowKind) {
                UpdateGraphingToggle(item);
                gUIMenuToggle.mCursor.UpdateItem(gUIMenuToggle.mCursor.mActiveIndex, 0);
            }
        }
    }
    // Stored even when nothing was dragged, so a call made off the graph screens leaves kNoGroup
    // and the next group counts as new.
    last_feature = group;
    return result;
}
