// "cred": the credits. Pages of credit lines come from the texts "UI_Credits_<page>" of the current
// language; each page turns by itself after 5 seconds unless the player turns it, the movie reports the new
// page through "cp", pages 17 to 29 show only their titles beside the legal panel and page 30 closes the
// screen.
#pragma once

#include <cstdint>

#include "ui/UIMenuVert.h"

class UICredits : public UIMenuVertBase {
public:
    static constexpr int32_t kRows = 17;
    static constexpr int32_t kPageSeconds = 5;
    static constexpr int32_t kFirstTitlePage = 17;
    static constexpr int32_t kLastPage = 30;

    struct DstMenuItem_cred {
        const char* label;  // "pl"
        int32_t index;
        const char* text;   // "pn"
        static constexpr const char* DstMenuItem_cred::*kStateLabel = &DstMenuItem_cred::label;
    };

    UICredits();
    uint32_t GetSignature() override { return ZifSignature("cred"); }
    void Init() override;
    void Show() override;
    void Hide() override;
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 2; }
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return sizeof(UIMenuItemBaseSrc); }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;

    // Fills line dst->index of the current page (leaves it as it was when the page has no text).
    void GetItemOnPage(DstMenuItem_cred* dst);
    void RestartPageTime();
    // The page-turning steps the movie's "cp" write and the per-frame timer run.
    void ChangePage();
    int32_t TimerUpdate();
    static void NotifyChangePage_func(IZifSubscriber* subscriber);
    static int32_t TimerUpdateThread_func(IZifSubscriberBase* handle);

    uint64_t mPageStart = 0;
    int32_t mPageTime = kPageSeconds;
    const char* mPageText = nullptr;
    const char* mPageTitle = "";   // "lt"
    int32_t mLegalShown = 0;       // "lo"
    int32_t mPageReady = 1;        // "fd"
    int32_t mStyle = 0;            // "ly"
    int32_t mPage = 0;             // "cp"
    uint8_t mReturnToMainMenu = 0;
    TExternArray<DstMenuItem_cred> mItems;
    char mPageKey[32] = {};

private:
    const char* mLineLabel = "L0";
};
extern UICredits gUICredits;
extern ValueType gFlashAccessibleVariables_UICredits[10];
