// "prof": the profile select screen. Before a career mode, the records, the create-a-golfer editor, golfer
// selection or team set-up the player picks a profile on a circular menu of three entries: a new profile
// (a new created golfer), a profile loaded from storage, and the profile of one of the four slots, paged
// with left and right. When the chosen profile owns the stored round in progress the screen asks whether
// to resume it; when all four slots are full a new profile first needs one of them deleted.
#pragma once

#include <cstdint>

#include "platform/base/Ptr32.h"
#include "ui/UIMenuCirc.h"

using PlayerNumber_t = int32_t;
struct MIDROUND_SAVE_t;
class UserInfo;

enum eProfileItem : int32_t {
    kProfileItemNew = 0,
    kProfileItemLoad = 1,
    kProfileItemCurrent = 2,
    kProfileItemPersona = 3,  // no menu table holds it: the screen never offers it
};

// One row of the screen's menu tables (8 bytes).
struct UIProfileArrayRow {
    int32_t item;  // eProfileItem
    ptr32<const char> labelKey;
};
static_assert(sizeof(UIProfileArrayRow) == 8);

// One entry as the movie reads it: state label, entry id and the text shown.
struct UIProfileItem {
    ptr32<const char> stateLabel;
    int32_t item;
    ptr32<const char> shown;

    static constexpr ptr32<const char> UIProfileItem::*kStateLabel = &UIProfileItem::stateLabel;
    static constexpr int32_t UIProfileItem::*kValue = &UIProfileItem::item;
};
static_assert(sizeof(UIProfileItem) == 12);

extern const UIProfileArrayRow gProfileArray[3];
extern const UIProfileArrayRow gProfileNoNewArray[3];
extern ValueType gFlashAccessibleVariables_UILoadProfile[5];

// The delete list: the user names of the deletable profiles and "UI_Cancel", with the player number behind
// each row (4 for "UI_Cancel"), and the player number picked for deletion.
extern const char* gMyDeleteUserArray[5];
extern int32_t gLPplayerToEraseMap[5];
extern int32_t gLPplayerToErase;
extern int32_t gLPDeleteCount;  // rows in the list

class UILoadProfile : public UIMenuCircBase {
public:
    // Opening options.
    static constexpr uint32_t kResetValid = 1, kCheckMidRoundSave = 2, kMidRoundSaveFlag = 4, kAllowValid = 8,
                              kNoBind = 16, kNoNew = 128;
    static constexpr int32_t kLoadProfileAction = 0x20001;
    static constexpr int32_t kAskMidRoundSaveAction = 0x40004;

    UILoadProfile();
    uint32_t GetSignature() override { return ZifSignature("prof"); }
    void Init() override;
    // Opened only through ShowLoadProfile.
    void Show() override {}
    void OnShow() override {}
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;
    int32_t LocalCurrentMenuItemHandleMouseInput(float x, float y) override;
    void RegainFocus(uint32_t fromSignature) override;
    void LooseFocus(uint32_t signature) override;
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return sizeof(UIProfileArrayRow); }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;

    void ShowLoadProfile(void (*callback)(), PlayerNumber_t player, unsigned long options);
    void SelectProfileItemInMenu(int32_t entry);
    void SelectCurrentConfigAndHide();
    void CheckForMidRoundSave();
    void CheckMRSaveCompletion(int32_t result);
    // Help texts for the current entry; true for the persona entry (SQUARE opens the keyboard).
    bool UpdateHelpTextAndCheckForKeyboard();
    void RenameEgo();
    static TZifSequenceStatus SetCurrentItemSequence_func(IZifSubscriberBase* handle, bool, void*);

    // The current entry's id, -1 when the menu has none.
    int32_t CurrentEntry();
    // The slot's active profile is present and either not in the game yet or the allow-valid option is on.
    bool IsSlotSelectable(int32_t slot);
    // The stored round is held, belongs to the slot and the save system is idle.
    bool SlotHoldsMidRoundSave(int32_t slot);
    // The above for the current slot, when the opener asked for the check.
    bool OwnsMidRoundSave();

    TExternArray<UIProfileItem> mItems;
    void (*m_doneCallback)() = nullptr;
    int32_t m_currentSlot = 0;
    uint8_t m_checkMidRoundSave = 0;
    uint8_t m_midRoundSaveFlag = 0;
    int32_t m_loadResult = 0;
    PlayerNumber_t m_playerNumber = 0;
    char m_oldPersonaName[32] = {};
    uint8_t m_allowValid = 0;
    uint8_t m_noBind = 0;
    uint8_t m_noNew = 0;
    uint8_t m_active = 0;
    const char* m_plText = "";  // "pl"
    const char* m_pnText = "";  // "pn"
};
extern UILoadProfile gUILoadProfile;

// Answers of the storage actions, dialogs and the keyboard.
void UILoadProfile_SetMemCardLoadRslt(int32_t result);
void UILoadProfile_CheckMRSaveCompletionCB(int32_t result);
void UILoadProfile_WatchForSavedGameIdle();
void UILoadProfile_DeleteThisUserCB(int32_t choice);
void UILoadProfile_DeleteUserAndStartNewFMCB();
void UIloadProfile_StartNewFMUserCB();
void UILoadProfie_StartNewFMCB();
void RenameEgoCB();
void RenameEgoSaveCB(int32_t result);

// Clears the stored round (hole 0, no mode) and, when it made its profile for itself, resets that profile
// in full; true when the profile was reset.
bool UILoadProfile_ClearMidRoundSave(MIDROUND_SAVE_t* save);

