/*
 * Runs a panel of three tabs (shot setup, confidence and shot history) by writing texts, sizes and
 * frame labels to movie clips. TabManager decides which tab is current, and each tab fills its own
 * items and acts on the chosen one. Opening a tab pushes GSTATE_TABS on the golfer's state stack
 * and closing the panel pops it, so mCurrTab and that stack have to change together. The mouse
 * picks a tab while none is expanded, and an item of the current tab once one is. The confidence
 * dialog is shared, and changing tab or item hides it.
 */
#include "hud/TabManager.h"

#include <cstdio>

#include "ai/Confidence.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "golferstate/GolferState.h"
#include "hud/UIHudInternal.h"
#include "ui/ZifControllerListener.h"

using namespace hud_internal;

// One flag for all tabs: set when a confidence item is activated and cleared by
// HideConfidenceDialog.
uint8_t TabManager::m_popup_is_showing = 0;

namespace {

constexpr const char* kConfidenceBox = "iHud.fullScreenLayerClip.confidenceBox";

// "%s.m%d<suffix>" of a tab's item.
const char* ItemPath(char* out, size_t size, const char* tab, int32_t item, const char* suffix) {
    // Returns the caller's buffer so that the path can be built inside another call; the next use
    // of that buffer overwrites it.
    std::snprintf(out, size, "%s.m%d%s", tab, item, suffix);
    return out;
}

int32_t ReadInt(const char* path) { return F2I32(Movie().GetFloat(path)); }

void PopTabsState() {
    const PlayerNumber_t p = Golfer();
    // Pops until another state is on top, as GSTATE_TABS may be stacked more than once. The limit
    // of 16 ends the loop if popping does not change the state.
    for (int guard = 0; guard < 16 && GOLFERSTATE_GetCurrentState(p) == GSTATE_TABS; ++guard) GOLFERSTATE_Pop(p);
}

Confidence* GolferConfidence() { return GetUserConfidence(Golfer()); }

}  // namespace

void TabManager::HideConfidenceDialog() {
    Goto(kConfidenceBox, "hide");
    Movie().SetInt("iHud.fullScreenLayerClip.confidenceBox._visible", 0);
    m_popup_is_showing = 0;
}

// ---- one tab ---------------------------------------------------------------------------------------------

void TabManager::Tab::Show(uint8_t show) {
    char path[128];
    std::snprintf(path, sizeof path, "%s._visible", mPath);
    UIHud::SetVisible(path, show != 0);
    // Remembered for HandleMouseItem, which gives a hidden tab no hover.
    mVisible = show;
}

void TabManager::Tab::SetCurrItem(int32_t n) {
    char path[128];
    HideConfidenceDialog();
    // The old item is set inactive before mCurrItem changes, because the path is built from it.
    Goto(ItemPath(path, sizeof path, mPath, mCurrItem, ""), "ia");
    // Steps past either end wrap round: with four items, 4 becomes 0 and -1 becomes 3.
    if (n >= mItemCount) n = 0;
    if (n < 0) n = mItemCount - 1;
    mCurrItem = n;
    HideConfidenceDialog();
    Goto(ItemPath(path, sizeof path, mPath, mCurrItem, ""), "a");
}

void TabManager::Tab::ShowAndSetupItems() {
    char path[128];
    Setup();
    for (int32_t i = 0; i < mItemCount; ++i) {
        UIHud::SetVisible(ItemPath(path, sizeof path, mPath, i, "._visible"), true);
        SetupItem(i);
    }
    // Leaves every item inactive, the current one too, so the caller has to highlight that one
    // again, as SetCurrTab and ExpandTab do.
    for (int32_t i = 0; i < mItemCount; ++i) Goto(ItemPath(path, sizeof path, mPath, i, ""), "ia");
}

// Only the height of the pointer decides. The first item also takes everything above it and the
// last everything below it, while a gap between two items gives -1. Two items 15 high at y 0 and
// 20 with offset 51 span 51 to 66 and 71 to 86: y 10 gives item 0, y 68 gives -1 and y 200 gives
// item 1.
int32_t TabManager::Tab::MouseOverItem(float, float y, float, float offsetY) {
    char path[128];
    for (int32_t i = 0; i < mItemCount; ++i) {
        ReadInt(ItemPath(path, sizeof path, mPath, i, "._x"));
        const float top = static_cast<float>(ReadInt(ItemPath(path, sizeof path, mPath, i, "._y"))) + offsetY;
        ReadInt(ItemPath(path, sizeof path, mPath, i, "._width"));
        const float bottom = top + static_cast<float>(ReadInt(ItemPath(path, sizeof path, mPath, i, "._height")));
        if (i == 0 && y <= bottom) return i;
        if (i == mItemCount - 1 && y >= top) return i;
        if (y >= top && y <= bottom) return i;
    }
    return -1;
}

// ---- the course tab --------------------------------------------------------------------------------------

TabManager::ShotSetupTab::ShotSetupTab() : Tab("iHud.fullScreenLayerClip.tabs.courseTab", 4) {}

void TabManager::ShotSetupTab::SetupItem(int32_t i) {
    // The item number doubles as the kind of shot information; a number outside 0 to 3 falls back
    // to kind 0.
    const int32_t type = i >= 0 && i <= 3 ? i : 0;
    char line1[128] = "", line2[128] = "";
    gUIHud.GetGolferShotInfoText(static_cast<UIHud::GolferInfoSetType>(type), line1, line2, 128);
    char path[128];
    Movie().SetText(ItemPath(path, sizeof path, mPath, i, ".txt1"), line1);
    Movie().SetText(ItemPath(path, sizeof path, mPath, i, ".txt2"), line2);
}

void TabManager::ShotSetupTab::ActivateCurrItem() {
    gUIHud.SetDefaultShotSetupDisplay(static_cast<UIHud::GolferInfoSetType>(mCurrItem >= 0 && mCurrItem <= 3 ? mCurrItem : 0), Golfer());
}

// ---- the confidence tab ----------------------------------------------------------------------------------

const char* const TabManager::ConfidenceTab::s_dialogs[4] = {"holeState", "shotState", "skillState", "riskState"};

TabManager::ConfidenceTab::ConfidenceTab() : Tab("iHud.fullScreenLayerClip.tabs.confidenceTab", 4) {}

void TabManager::ConfidenceTab::SetupItem(int32_t i) {
    static const char* const kTitles[4] = {"UI_HoleConf", "UI_ShotConf", "UI_SkillConf", "UI_RiskConf"};
    if (i < 0 || i > 3) return;
    Confidence* c = GolferConfidence();
    int32_t value = 0;
    // Without a confidence record the value stays 0, so the slider is drawn empty and not left at
    // an old width.
    if (c != nullptr) {
        switch (i) {
        case 0: value = c->holeConfidence; break;
        case 1: value = c->shotConfidence; break;
        case 2: value = c->skillConfidence; break;
        default: value = c->GetTotalRisk(); break;
        }
    }
    char path[128];
    Movie().SetText(ItemPath(path, sizeof path, mPath, i, ".sliderTitle"), Locale_GetString(kTitles[i]));
    Movie().SetInt(ItemPath(path, sizeof path, mPath, i, ".slider._xscale"), value);
}

void TabManager::ConfidenceTab::ActivateCurrItem() {
    m_popup_is_showing = 1;
    UIHud::SetVisible("iHud.fullScreenLayerClip.confidenceBox._visible", true);
    if (mCurrItem >= 0 && mCurrItem < 4) Goto(kConfidenceBox, s_dialogs[mCurrItem]);
    // The item number is cast straight to the dialog type, so the items, s_dialogs and
    // ConfidenceType must keep the same order: hole, shot, skill, risk.
    SetupDialogSliders(static_cast<ConfidenceType>(mCurrItem));
}

void TabManager::ConfidenceTab::SetupDialogSliders(ConfidenceType type) {
    Confidence* c = GolferConfidence();
    // Without a record the dialog's sliders keep the widths they had.
    if (c == nullptr) return;
    char path[128];
    auto main = [&](const char* clip, int32_t value) {
        std::snprintf(path, sizeof path, "%s.%s._xscale", kConfidenceBox, clip);
        Movie().SetInt(path, value);
    };
    // The smaller bars are stretched by 3.3 and cut to a whole number, so 25 gives 82; the main
    // slider takes its value unscaled.
    auto bar = [&](const char* clip, int32_t value) {
        std::snprintf(path, sizeof path, "%s.%s._xscale", kConfidenceBox, clip);
        Movie().SetInt(path, F2I32(3.3f * static_cast<float>(value)));
    };
    switch (type) {
    case kHole:
        main("holeDialogSlider.slider", c->holeConfidence);
        bar("hs0", c->GetHoleBestScore(-3, 5, 1));
        bar("hs1", c->GetHoleWorstScore(-3, 5, 1));
        bar("hs2", c->GetCurrHoleHistoryScore(0, -3, 5, 1));
        bar("hs3", c->GetCurrHoleHistoryScore(1, -3, 5, 1));
        bar("hs4", c->GetCurrHoleHistoryScore(2, -3, 5, 1));
        break;
    case kShot:
        main("shotDialogSlider.slider", c->shotConfidence);
        bar("shs0", c->GetCurrShotTypeHistoryScore(0));
        bar("shs1", c->GetCurrShotTypeHistoryScore(1));
        bar("shs2", c->GetCurrShotTypeHistoryScore(2));
        break;
    case kSkill: {
        main("skillDialogSlider.slider", c->skillConfidence);
        // Maps bar i to its slot in mStatDisplay: bar 2 shows slot 4, for example. The order here
        // is the order of the bars on screen.
        static const int32_t kAttributes[9] = {0, 1, 4, 3, 9, 10, 6, 7, 11};
        const UserInfo* profile = USERMgr()->GetUserInfo(Golfer());
        for (int32_t i = 0; i < 9; ++i) {
            char clip[8];
            std::snprintf(clip, sizeof clip, "sks%d", i);
            const int32_t attribute = profile != nullptr ? profile->mStatDisplay[kAttributes[i]] : 0;
            // The factor 10 comes on top of the bar's 3.3, so an attribute of 7 gives a width of
            // 231. Without a profile all nine bars are 0.
            bar(clip, 10 * attribute);
        }
        break;
    }
    case kRisk:
        main("riskDialogSlider.slider", c->GetTotalRisk());
        bar("rs0", c->GetRiskLie());
        bar("r1", c->GetRiskClub());
        bar("r2", c->GetRiskShotType());
        break;
    default:
        break;
    }
}

// ---- the history tab -------------------------------------------------------------------------------------

TabManager::HistoryTab::HistoryTab() : Tab("iHud.fullScreenLayerClip.tabs.historyTab", 1) {}

void TabManager::HistoryTab::SetupItem(int32_t i) {
    Confidence* c = GolferConfidence();
    // The same test as in ActivateCurrItem, so the text offers a history just when activating the
    // item opens one.
    const bool history = c != nullptr && c->GetHoleStatNumStrokes(0) > 0;
    char path[128];
    Movie().SetText(ItemPath(path, sizeof path, mPath, i, ".txt1"),
                    Locale_GetString(history ? "UI_ViewHoleHistory" : "UI_NoHistoryAvailable"));
}

void TabManager::HistoryTab::ActivateCurrItem() {
    // The tabs state goes first, so that the fly-by is not pushed on top of it. Without a history,
    // activating the item only leaves the tabs state.
    PopTabsState();
    Confidence* c = GolferConfidence();
    if (c != nullptr && c->GetHoleStatNumStrokes(0) > 0) GOLFERSTATE_Push(GSTATE_HOLE_HISTORY_FLY_BY, Golfer());
}

// ---- the panel -------------------------------------------------------------------------------------------

TabManager::TabManager() : mTabs{&mShotSetupTab, &mConfidenceTab, &mHistoryTab} {}

void TabManager::SetCurrTab(int32_t index) {
    HideConfidenceDialog();
    mExpandedTab = kNoTab;
    // Asked while mCurrTab still names the old tab, which is put back to its normal look; the
    // second test below is about the new one.
    if (TabIsOpen()) {
        Tab* t = mTabs[mCurrTab];
        Goto(t->mPath, "normal");
        t->ShowAndSetupItems();
        // Setting up the items made them all inactive, so the current one is marked again.
        t->SetCurrItem(t->mCurrItem);
        Goto(t->mPath, "normal");
    }
    mCurrTab = index;
    const PlayerNumber_t p = Golfer();
    // Any index that is not a tab closes the panel. kNoTab is the regular way to do that; other
    // values also leave a diagnostic.
    if (!TabIsOpen()) {
        if (index != kNoTab) Diag_Printf("hud: tab %d does not exist; the tab panel is closed", index);
        mCurrTab = kNoTab;
        PopTabsState();
        return;
    }
    Goto(mTabs[index]->mPath, "highlight");
    // Pushed only when not already on top, so going from tab to tab does not pile up states.
    if (GOLFERSTATE_GetCurrentState(p) != GSTATE_TABS) GOLFERSTATE_Push(GSTATE_TABS, p);
}

// Changes only what the clip shows; mCurrTab and mExpandedTab stay as they are.
void TabManager::ExpandTab(int32_t t) {
    if (t < 0 || t >= 3) return;
    Tab* tab = mTabs[t];
    Goto(tab->mPath, "expanded");
    tab->ShowAndSetupItems();
    HideConfidenceDialog();
    char path[128];
    Goto(ItemPath(path, sizeof path, tab->mPath, tab->mCurrItem, ""), "a");
}

void TabManager::ShowConfidenceRelatedTabs(uint8_t shown, uint8_t hideAll) {
    // Returns before mConfidenceTabsShown is written, so hiding everything does not disturb the
    // remembered choice.
    if (hideAll) {
        for (Tab* t : mTabs) t->Show(0);
        return;
    }
    if (shown) {
        for (Tab* t : mTabs) t->Show(1);
    } else {
        mTabs[0]->Show(1);
        mTabs[1]->Show(0);
        mTabs[2]->Show(0);
        // The current tab must not be one that was just hidden, so the panel moves to the shot
        // setup tab.
        if (mCurrTab == 1 || mCurrTab == 2) SetCurrTab(0);
    }
    mConfidenceTabsShown = shown;
}

void TabManager::SetShotSetupOptions(ShotSetupOptions option) {
    static const int32_t kCounts[4] = {3, 4, 1, 2};
    if (option < 0 || option > 3) return;
    Tab& t = mShotSetupTab;
    char path[128];
    // Hides by the old item count, before it changes. Going from four items to one would otherwise
    // leave three old ones on screen.
    for (int32_t i = 0; i < t.mItemCount; ++i) Movie().SetInt(ItemPath(path, sizeof path, t.mPath, i, "._visible"), 0);
    t.mItemCount = kCounts[option];
    t.Setup();
    for (int32_t i = 0; i < t.mItemCount; ++i) {
        UIHud::SetVisible(ItemPath(path, sizeof path, t.mPath, i, "._visible"), true);
        t.SetupItem(i);
    }
    // The current item may lie beyond the new count, so the selection goes back to the first item.
    if (t.mCurrItem != 0) {
        t.SetCurrItem(0);
        t.SetCurrItem(0);
    }
}

int32_t TabManager::HandleMouseItem(float x, float y) {
    // 1 tells the caller that the panel is disabled and did nothing; every other path returns 0.
    if (!mEnabled) return 1;
    auto within = [&](float x0, float x1, float y0, float y1) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
    mHoverTab = kNoTab;
    // The tab areas overlap at their corners and the first match wins: the point (65, 50) lies in
    // the first two areas and picks tab 0 while that one is visible.
    if (mTabs[0]->mVisible && within(27, 67, 24, 64))
        mHoverTab = 0;
    else if (mTabs[1]->mVisible && within(63, 103, 47, 87))
        mHoverTab = 1;
    else if (mTabs[2]->mVisible && within(27, 67, 69, 109))
        mHoverTab = 2;
    // Leaving all the areas passes kNoTab on, which closes the panel without a rumble. While a tab
    // is expanded, hovering does not switch tabs.
    if (mHoverTab != mCurrTab && mExpandedTab == kNoTab) {
        SetCurrTab(mHoverTab);
        if (mHoverTab != kNoTab) ZifControllerListener::DoRollOverRumble();
    } else if (mExpandedTab >= 0 && mExpandedTab < 3 && TabIsOpen()) {
        // Item positions are relative to their clip, and the second number of each pair shifts
        // them to the pointer's coordinates.
        static const float kOffsets[3][2] = {{18, 51}, {40, 72}, {18, 93}};
        Tab* t = mTabs[mCurrTab];
        const int32_t item = t->MouseOverItem(x, y, kOffsets[mExpandedTab][0], kOffsets[mExpandedTab][1]);
        // Acts only on a change of item, so a resting pointer does not rumble again, and a gap
        // between items keeps the current one.
        if (item != -1 && item != t->mCurrItem) {
            ZifControllerListener::DoRollOverRumble();
            t->SetCurrItem(item);
        }
    }
    return 0;
}
