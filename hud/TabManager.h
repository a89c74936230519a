// The shot-setup tab panel of the golfer-idle layer ("iHud.fullScreenLayerClip.tabs"): three tabs, the
// course tab (which golfer text the HUD shows), the confidence tab (four confidence dialogs with sliders)
// and the history tab (a hole fly-by of earlier play). The HUD's buttons open, cycle, expand and activate
// tabs; the pointer opens tabs by hovering their headers and highlights items. While a tab is open the
// current golfer stays in golfer state 24 (Tabs).
#pragma once

#include <cstdint>

class TabManager {
public:
    static constexpr int32_t kNoTab = 4;

    // What the course tab offers: its item count follows the game.
    enum ShotSetupOptions : int32_t {
        kShotSetupNormal = 0,       // 3 items
        kShotSetupElimination = 1,  // 4 items
        kShotSetupSkillZone = 2,    // 1 item
        kShotSetupMiniGame = 3,     // 2 items
    };

    class Tab {
    public:
        Tab(const char* path, int32_t count) : mPath(path), mItemCount(count) {}
        virtual ~Tab() = default;
        Tab(const Tab&) = delete;
        Tab& operator=(const Tab&) = delete;
        virtual bool DoCloseOnActivate() { return false; }
        virtual void Show(uint8_t show);
        virtual void ActivateCurrItem() {}
        virtual void SetupItem(int32_t) {}
        virtual void Setup() {}

        // The item whose row holds y (item 0 also above it, the last item also below it), or -1. The rows
        // come from the movie's item clips, moved down by offsetY; x is not tested.
        int32_t MouseOverItem(float x, float y, float offsetX, float offsetY);
        // Makes item n current (n past the end wraps to 0, below 0 to the last): the old item plays "ia",
        // the new one "a"; the confidence dialog is hidden around it.
        void SetCurrItem(int32_t n);
        // Every item visible and set up, then all inactive.
        void ShowAndSetupItems();

        const char* mPath;
        int32_t mItemCount;
        int32_t mCurrItem = 0;
        uint8_t mVisible = 0;
    };

    class ShotSetupTab : public Tab {
    public:
        ShotSetupTab();
        bool DoCloseOnActivate() override { return true; }
        void ActivateCurrItem() override;
        void SetupItem(int32_t i) override;
    };

    class ConfidenceTab : public Tab {
    public:
        enum ConfidenceType : int32_t { kHole = 0, kShot = 1, kSkill = 2, kRisk = 3 };
        static const char* const s_dialogs[4];

        ConfidenceTab();
        void ActivateCurrItem() override;
        void SetupItem(int32_t i) override;
        static void SetupDialogSliders(ConfidenceType type);
    };

    class HistoryTab : public Tab {
    public:
        HistoryTab();
        void ActivateCurrItem() override;
        void SetupItem(int32_t i) override;
    };

    TabManager();
    TabManager(const TabManager&) = delete;
    TabManager& operator=(const TabManager&) = delete;

    // Closes the open tab (redrawn as "normal") and opens tab `index` ("highlight", golfer state 24);
    // index 4 closes the panel and leaves state 24.
    void SetCurrTab(int32_t index);
    void ShowConfidenceRelatedTabs(uint8_t shown, uint8_t hideAll);
    void SetShotSetupOptions(ShotSetupOptions option);
    // The pointer over the headers and the expanded tab's items; 1 while the panel is disabled.
    int32_t HandleMouseItem(float x, float y);
    // Shows tab t's items ("expanded") with its current item active.
    void ExpandTab(int32_t t);
    bool TabIsOpen() const { return mCurrTab >= 0 && mCurrTab < 3; }
    // Hides the confidence dialog box.
    static void HideConfidenceDialog();

    int32_t mCurrTab = kNoTab;
    int32_t mExpandedTab = kNoTab;
    Tab* mTabs[3];
    ShotSetupTab mShotSetupTab;
    ConfidenceTab mConfidenceTab;
    HistoryTab mHistoryTab;
    uint8_t mConfidenceTabsShown = 1;
    int32_t mHoverTab = kNoTab;
    uint8_t mEnabled = 0;

    static uint8_t m_popup_is_showing;
};
