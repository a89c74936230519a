// "shts": the alternate-shot game's ball choice. After both partners of a side have driven, one of the
// two balls is chosen on this two-item menu (item 0 the partner's ball, item 1 the current golfer's),
// by the side itself in one variant and by the opposing side in the other; the camera looks at the ball
// of the highlighted item. Accepting tells the rules and the HUD, which then hides the screen.
#pragma once

#include <cstdint>

#include "ui/UIMenuVert.h"

using PlayerNumber_t = int32_t;
using PlayerCtrl_t = int32_t;

struct DstMenuItem_shts {
    const char* stateLabel;
    const char* name;
    const char* distance;
    const char* lie;
    const char* help;
    static constexpr const char* DstMenuItem_shts::*kStateLabel = &DstMenuItem_shts::stateLabel;
};

class UIShotSelect : public UIMenuVertBase {
public:
    static constexpr int32_t kShotSelectCamera = 31;
    static constexpr int32_t kGolferCamera = 18;
    static constexpr int32_t kInactivityState = 28;

    UIShotSelect();
    ~UIShotSelect() override;

    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;
    void Show() override;
    uint32_t GetSignature() override { return ZifSignature("shts"); }
    void Init() override;
    IExternArray* GetExternArray() override { return &mItems; }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;

    void SetDistanceAndLieStrings();
    // The screen is opening or open.
    bool IsOpen() const { return (mState & (kOpening | kOpen)) != 0; }
    // Whether the controller belongs to one of the two players who choose.
    bool IsBloodsomeShotSelectController(PlayerCtrl_t controller) const;
    int32_t HandleInputCore(int32_t button);
    // The two players who choose (the side itself in the variant that says so, else the other side).
    void ChoosingPlayers(PlayerNumber_t* first, PlayerNumber_t* second) const;

    uint8_t mDone = 0;
    char mFirstName[30] = {};
    char mSecondName[30] = {};
    char mFirstDistance[32] = {};
    char mSecondDistance[32] = {};
    char mFirstLie[32] = {};
    char mSecondLie[32] = {};
    char mHelp[65] = {};
    PlayerNumber_t mShownPlayer = 0;
    uint8_t mSkipInactivityExit = 0;
    TExternArray<DstMenuItem_shts> mItems;

private:
    int32_t Position();
    void FollowPosition();
    void DistanceAndLie(PlayerNumber_t player, char* distance, char* lie);
};

extern UIShotSelect gUIShotSelect;
extern const ValueType gFlashAccessibleVariables_UIShotSelect[8];
