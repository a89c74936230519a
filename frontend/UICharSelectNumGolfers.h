// "numG": the number-of-golfers menu. A circular menu of counts, four to a row, opened as a pushed menu
// level by the game-mode entry when a mode allows more than one count of golfers; an item's value is its
// index plus the mode's minimum, and the chosen item goes to the level's response handler.
#pragma once

#include <cstdint>

#include "ui/UIMenuCirc.h"

// One item as the movie reads it: state label ("ml"), index (what an accepted item answers) and the
// count it stands for ("m1").
struct UINumGolfersItem {
    const char* stateLabel;
    int32_t index;
    int32_t value;

    static constexpr const char* UINumGolfersItem::*kStateLabel = &UINumGolfersItem::stateLabel;
    static constexpr int32_t UINumGolfersItem::*kValue = &UINumGolfersItem::index;
};

class UICharSelectNumGolfers : public UIMenuCircBase {
public:
    static constexpr int32_t kColumns = 4;

    UICharSelectNumGolfers();
    uint32_t GetSignature() override { return ZifSignature("numG"); }
    void Init() override;
    // Opened only as a pushed menu level (OpenMenu).
    void Show() override {}
    void InitMenuParams() override;
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return 0; }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;
    UIMenuItemBaseDst* UpdateElementAndLabel(int32_t index, const char* label) override;

    // Sets the minimum and pushes a level of `choices` counts answered by handler.
    void OpenMenu(int32_t minimum, int32_t choices, UIResponseHandler* handler);

    TExternArray<UINumGolfersItem> mItems;
    int32_t mMin = 1;  // "min"
};
extern UICharSelectNumGolfers gUICharSelectNumGolfers;
extern ValueType gCharSelNumGolfersVars[6];
extern const UIMenuFlashUpdateList gUICharSelectNumGolfersFlashUpdateList;
