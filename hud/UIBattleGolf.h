// The battle game's club screens between holes. The hole winner first chooses on "bgar" whether to add a
// club to his own bag or to take one out of the loser's; "bgcc" then shows the clubs that can be added or
// removed as a grid of 7 x 2 cells and applies the choice. Closing the grid after a choice ends the club
// exchange and tells the HUD (hint 248), which goes on to the between-holes scorecard. Only the winner's
// controller drives either screen.
#pragma once

#include <cstdint>

#include "ui/UIMenuCirc.h"
#include "ui/UIMenuVert.h"

using PlayerNumber_t = int32_t;
using Club_t = int32_t;
class GameModeBattle;

struct UIBattleGolfDstMenuItem {
    const char* stateLabel;  // "pl"
    const char* text;        // "pn"
    static constexpr const char* UIBattleGolfDstMenuItem::*kStateLabel = &UIBattleGolfDstMenuItem::stateLabel;
};

struct BattleGolf_ChooseClub_DstMenuItem {
    const char* stateLabel;  // "cl"
    int32_t club;            // "ct": a club, or -1 for an empty cell
    const char* clubName;    // "cn"
    static constexpr const char* BattleGolf_ChooseClub_DstMenuItem::*kStateLabel =
        &BattleGolf_ChooseClub_DstMenuItem::stateLabel;
};

class UIBattleGolf_ChooseAddRemove : public UIMenuVertBase {
public:
    // Only adding, only removing, both, neither.
    enum Mode : int32_t { kOnlyAdd = 0, kOnlyRemove = 1, kBoth = 2, kNeither = 3 };

    UIBattleGolf_ChooseAddRemove();
    ~UIBattleGolf_ChooseAddRemove() override;

    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;
    void Show() override;
    void Hide() override;
    uint32_t GetSignature() override { return ZifSignature("bgar"); }
    void Init() override;
    void InitMenuParams() override;
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return 0; }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;

    static void GenerateWinnerText_func(IZifSubscriber* subscriber);
    static TZifSequenceStatus Show_BattleGolfChooseClubScreen_Sequence_func(IZifSubscriberBase* handle, bool, void*);

    int32_t mMode = kNeither;
    int32_t mChoice = 0;
    const char* mWinnerText = "";  // "tt"
    const char* mInfoText = "";    // "it"
    TExternArray<UIBattleGolfDstMenuItem> mItems;
};

class UIBattleGolf_ChooseClub : public UIMenuCircBase {
public:
    static constexpr int32_t kSlots = 15;
    static constexpr int32_t kMaxListed = 14;
    static constexpr int32_t kColumns = 7;

    UIBattleGolf_ChooseClub();
    ~UIBattleGolf_ChooseClub() override;

    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;
    void Show() override;
    void Hide() override;
    void OnHide() override;
    uint32_t GetSignature() override { return ZifSignature("bgcc"); }
    void Init() override;
    void InitMenuParams() override;
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return sizeof(int32_t); }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;

    void SetupSourceMenuItems();
    static void GenerateBagOwnerText_func(IZifSubscriber* subscriber);
    static void UpdateMenuItems_func(IZifSubscriber* subscriber);
    static ZifThreadReturnValue UpdateMenuItemsThread_func(IZifSubscriberBase* handle);

    Club_t mSourceClubs[kSlots] = {};
    int32_t mAddFlag = 1;
    uint8_t mChosen = 0;
    int32_t mClubCount = 0;
    TExternArray<BattleGolf_ChooseClub_DstMenuItem> mItems;
    int32_t mCi = 0;                  // "ci"
    const char* mBagOwnerText = "";   // "bo"
    const char* mHelpText = "";       // "ht"
    int32_t mUpdateRequest = 0;       // "update"

private:
    int32_t Position();
    void MoveTo(int32_t target);
};

extern UIBattleGolf_ChooseAddRemove gUIBattleGolf_ChooseAddRemove;
extern UIBattleGolf_ChooseClub gUIBattleGolf_ChooseClub;
extern const ValueType gFlashAccessibleVariables_UIBattleGolf_ChooseAddRemove[7];
extern const ValueType gFlashAccessibleVariables_UIBattleGolf_ChooseClub[10];

// The battle rules of the current game (null outside battle golf).
GameModeBattle* UIBattleGolf_Rules();
// Hides both screens (the hole loader gives up waiting for the winner's choice).
void BattleGolf_HideChoiceScreens();
