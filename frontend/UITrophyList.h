// "trfy": the trophy room. Five categories of awards in a ring (tour awards, trophy balls, star-tracking
// balls, star-challenge boss trophies, par-5 eagle balls), each a list of trophies with name,
// description and won flag, and one large icon for the highlighted trophy. The category button at the
// top and the list below share the focus; LEFT and RIGHT change the category or walk the list.
#pragma once

#include <cstdint>

#include "ui/UIMenuVert.h"

// The icon of the highlighted trophy; every row's icon points here.
extern char gIconName[64];

class UITrophyList : public UIMenuVertBase {
public:
    static constexpr int32_t kCategories = 5;
    static constexpr int32_t kFocusCategory = 0, kFocusList = 1, kFocusNone = 2;
    // The pointer divide between the category button (above) and the list, in movie units.
    static constexpr float kButtonDivideY = 130.0f;
    // The game mode that opens the room on the trophy balls.
    static constexpr int32_t kTrophyBallMode = 28;

    struct UITrophyItem {
        int32_t id;               // "id"
        int32_t won;              // "wn"
        const char* name;         // "nm"
        const char* description;  // "ds"
        const char* label;        // "ml"
        const char* icon;         // "ic"
        static constexpr const char* UITrophyItem::*kStateLabel = &UITrophyItem::label;
    };
    struct Category {
        int32_t right;
        int32_t left;
        int32_t items;
        const char* headerKey;
    };
    static const Category kCategoryRing[kCategories];

    UITrophyList();
    uint32_t GetSignature() override { return ZifSignature("trfy"); }
    void Init() override;
    void Show() override;
    void InitMenuParams() override;
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;
    int32_t LocalCurrentMenuItemHandleMouseInput(float x, float y) override;
    IExternArray* GetExternArray() override { return &mItems; }
    // Rows are made from the category alone: the level has no source items.
    UIMenuItemBaseDst* UpdateElementAndLabel(int32_t index, const char* label) override;
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;

    void RefreshUITrophyMenu();
    void DisplayTrophyIcon();
    void FocusCategoryButton();
    void FocusTrophyList();
    // The rows shown for a category: the trophy balls hide two.
    static int32_t DisplayedCount(int32_t category);

    TExternArray<UITrophyItem> mItems;
    const char* mHeader = "";   // "hdr"
    int32_t mCategory = 0;      // "tn"
    int32_t mDisplayed = 0;     // "nt"
    int32_t mPosition = 0;      // rows moved from the start of the list
    int32_t mFocus = kFocusNone;

private:
    void MoveFocus(int32_t focus);
    // The award's won flag: the first byte of its record, 0 without one.
    static int32_t Won(const uint8_t* record) { return record != nullptr && record[0] != 0 ? 1 : 0; }
};
extern UITrophyList gUITrophyList;
extern ValueType gTrophyListVars[12];
extern const UIMenuFlashUpdateList gUITrophyListFlashUpdateList;
