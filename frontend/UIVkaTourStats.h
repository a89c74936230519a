// The tour statistics: "vtsp" lists 30 season statistics of the player's own golfer with their values and
// the player's rank in each; CROSS ranks the whole season's 175 golfers in the chosen statistic ("vtsc"),
// and TRIANGLE there comes back to the statistic that was ranked. The row texts are the statistics rows'
// (frontend/StatsRows.h).
#pragma once

#include <cstdint>

#include "ui/UIMenuVert.h"

// The headers of each statistic row's count and value columns.
extern const int32_t gColumn2HeaderTypes[30];
extern const char* const gColumn2HeaderStrings[3];
extern const char* const gColumn3HeaderStrings[30];

class UIVkaTourStats_Player : public UIMenuVertBase {
public:
    static constexpr int32_t kRows = 30;
    static constexpr int32_t kFirstRow = 5;  // the list opens here
    static constexpr int32_t kVariables = 9;

    struct VkaFlashItem {
        int32_t row;
        const char* stateLabel;  // "ml"
        const char* name;        // "c0"
        const char* value;       // "c1"
        const char* rank;        // "c2"
        const char* fourth;      // "c3"
        char valueText[16];
        char rankText[4];
        char fourthText[4];
        static constexpr const char* VkaFlashItem::*kStateLabel = &VkaFlashItem::stateLabel;
    };

    UIVkaTourStats_Player();
    uint32_t GetSignature() override { return ZifSignature("vtsp"); }
    void Init() override;
    void Show() override;
    void Hide() override;
    void OnShow() override {}
    void OnHide() override {}
    int32_t HandleInput(int32_t button) override { return PlayerStatsHandleInput(button); }
    int32_t PlayerStatsHandleInput(int32_t button);
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return sizeof(UIMenuItemBaseSrc); }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;
    // Opens the list on row `first` for gActiveGolferID, without the top text (the way back from a ranking).
    void Reopen(int32_t first);

    TExternArray<VkaFlashItem> mItems;
    const char* mPlayerName = "";  // "pn"
    uint8_t mTopTextShown = 0;
};

class UIVkaTourStats_Category : public UIMenuVertBase {
public:
    static constexpr int32_t kRows = 175;  // the season's golfers
    static constexpr int32_t kVariables = 15;

    struct VkaFlashItem {
        int32_t row;
        const char* stateLabel;  // "ml"
        const char* rank;        // "c0"
        const char* name;        // "c1"
        const char* count;       // "c2"
        const char* value;       // "c3"
        char rankText[4];
        char countText[4];
        char valueText[16];
        static constexpr const char* VkaFlashItem::*kStateLabel = &VkaFlashItem::stateLabel;
    };

    UIVkaTourStats_Category();
    uint32_t GetSignature() override { return ZifSignature("vtsc"); }
    void Init() override;
    void Close() override;
    void Show() override;
    void Hide() override;
    void OnShow() override {}
    void OnHide() override {}
    int32_t HandleInput(int32_t button) override { return CategoryRankingHandleInput(button); }
    int32_t CategoryRankingHandleInput(int32_t button);
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return sizeof(UIMenuItemBaseSrc); }
    void SetMenuItems(const UIMenuItemBaseSrc* src, int32_t count) override;
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;

    TExternArray<VkaFlashItem> mItems;
    const char* mColumnHeaders[4] = {"", "", "", ""};  // "c0t"-"c3t"
    const char* mTitle = "";                           // "mt"
    const char* mCountHeader = "";                     // "uv1"
    const char* mValueHeader = "";                     // "uv2"
};

extern UIVkaTourStats_Player gUIVkaTourStats_Player;
extern UIVkaTourStats_Category gUIVkaTourStats_Category;
extern ValueType gFlashAccessibleVariables_UIVkaTourStats_Player[UIVkaTourStats_Player::kVariables];
extern ValueType gFlashAccessibleVariables_UIVkaTourStats_Category[UIVkaTourStats_Category::kVariables];
