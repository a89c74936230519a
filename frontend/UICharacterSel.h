// "char": the golfer selection of game set-up. One to four panels, one per player, share one list of
// golfers (the roster golfers with their ratings, a load-user entry that opens profile select, the
// golfers of the four profile slots and a hidden entry). Controller 0 drives the screen and fills the
// panels one after another: in each it picks a golfer and shirt, the controller that will play it (or
// the computer) and the swing and putt styles, then confirms. When every panel is ready the players are
// written into the game set-up and the round's profile binding, and the screen goes on to course select,
// the loading screen, or the caller's done-callback.
#pragma once

#include <cstdint>

#include "core/Input.h"
#include "ui/UIExternArray.h"
#include "ui/UIExternIterator.h"
#include "frontend/CharSelectShared.h"
#include "ui/UIMenuItems.h"
#include "ui/ZifScreenSubscriber.h"

class UserInfo;


// One panel: its list cursor and its stage flags (each set only after the one before it).
struct CharSelPanel_t {
    UIExternScrollMenuIterator* mIterator;
    uint8_t mJoined;
    uint8_t mPanelChosen;
    uint8_t mGolferChosen;
    uint8_t mControllerChosen;
    uint8_t mReady;
    int32_t mOwnerController;  // the controller that took the panel
    int32_t mPlayController;   // the controller that will play the golfer; -1 the computer
    int32_t mOptionRow;        // 0 controller, 1 swing style, 2 putt style
    int32_t mShirt;            // 0-3
};

class UICharacterSel : public ZifScreenSubscriber {
public:
    static constexpr int32_t kPanels = 4;
    static constexpr int32_t kVariables = 38;
    static constexpr int32_t kRosterGolfers = 55;  // ids 0-60 without 34-39

    // Button codes.
    static constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kUp = 8, kTriangle = 16, kCross = 256,
                             kSquare = 512, kCircle = 1024, kAllFocus = 2048, kStart = 4096;

    UICharacterSel();
    uint32_t GetSignature() override { return ZifSignature("char"); }
    void Init();
    // Releases the screen; the all-golfers quick-play flag is cleared with it.
    void Close();
    void Show() override;
    void ShowOutOfFlow(int32_t players, int32_t fixedPlayers, void (*doneCallback)(), const char* profileName,
                       uint8_t golferFilter);
    void OnShow() override {}
    void BuildCustomOpenScreenSequence() override;
    void BuildCustomCloseScreenSequence() override {}
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;
    int32_t LocalCurrentMenuItemHandleMouseInput(float x, float y) override;
    void RegainFocus(uint32_t signature) override;
    void LooseFocus(uint32_t signature) override;

    static TZifSequenceStatus ShowCharSelSequence_func(IZifSubscriberBase* handle, bool, void*);
    static void CharMenu0_StartUpdate_func(IZifSubscriber*);
    static void CharMenu1_StartUpdate_func(IZifSubscriber*);
    static void CharMenu2_StartUpdate_func(IZifSubscriber*);
    static void CharMenu3_StartUpdate_func(IZifSubscriber*);
    static void CharMenu0_UpdateNextElement_func(IZifSubscriber*);
    static void CharMenu1_UpdateNextElement_func(IZifSubscriber*);
    static void CharMenu2_UpdateNextElement_func(IZifSubscriber*);
    static void CharMenu3_UpdateNextElement_func(IZifSubscriber*);

    // ---- internal operations ----
    void ResetPanel(int32_t panel);
    // 0 placed, 1 already placed, 2 no room.
    int32_t AddControllerToPanel(int32_t controller, uint8_t takeOver);
    int32_t SelectPanel(int32_t newPanel, int32_t oldPanel, int32_t controller);
    void UpdatePanel(int32_t panel, int32_t controller, uint8_t flag = 0);
    void RefreshCharSelArray();
    void InitTeamPlayersCharSelArray();
    void UpdatePlayerInfo();
    // Whether a list position may be confirmed by a panel (-1: by none in particular). A profile entry is
    // refused when another player's record already holds the slot's profile.
    bool IsTeamPlayerAvailable(int32_t listIndex, int32_t panel);
    bool IsDisplayablePlayer(const UICharItem* entry, int32_t listIndex);
    void SelectNextPlayer(int32_t panel);
    void SelectPrevPlayer(int32_t panel);
    int32_t GetAnAvailableShirt(int32_t panel, int32_t startShirt);
    int32_t NextAvailableController(int32_t controller);
    int32_t PreviousAvailableController(int32_t controller);
    void SetCharacterHelpText();
    void UpdateListOptions(int32_t panel);
    void SetCharacterSettingsAndContinue();
    void ContinueToNextScreen();

    // The current list position of a panel (-1 when it has none) and its entry (null when none).
    int32_t CurrentPosition(int32_t panel);
    UICharItem* CurrentEntry(int32_t panel);
    bool IsProfileEntry(int32_t listIndex) const {
        return listIndex >= mFirstProfileEntry && listIndex <= mLastProfileEntry && mFirstProfileEntry >= 0;
    }

    UIExternScrollMenuIterator mIterators[kPanels];
    CharSelPanel_t mPanels[kPanels] = {};
    TExternArray<UICharItem> mList;
    int32_t mControllerPanel[kPanels] = {-1, -1, -1, -1};
    int32_t mLoadUserEntry = 0;
    int32_t mFirstProfileEntry = 0;
    int32_t mLastProfileEntry = 0;
    int32_t mReservedEntry = 0;
    int32_t mProfileRangeFirst = -1;
    int32_t mProfileRangeLast = -1;
    uint8_t mQuickPlayAllGolfers = 0;
    uint8_t mRestrictToProfile = 0;
    uint8_t mHideLoadUser = 0;
    uint8_t mProfileGolferFilter = 0;
    char mProfileName[33] = {};
    void (*mDoneCallback)() = nullptr;
    int32_t mTotalPlayers = 0;
    uint8_t mCommitted = 0;
    uint8_t mShirtsDirty = 0;
    uint8_t mStatsShown = 0;

    // Movie variables.
    int32_t mCr = 0;    // "cr"
    int32_t mPc = 0;    // "pc"
    int32_t mNp = 4;    // "np"
    int32_t mAp = 0;    // "ap"
    int32_t mAs = 0;    // "as"
    int32_t mCt = 1;    // "ct"
    int32_t mMt = 0;    // "mt"
    int32_t mOf = 0;    // "of"
    int32_t mSlo = 0;   // "slo"
    int32_t mLico = 0;  // "lico"
    ValueType gCharSelVars[kVariables];

    // The controller queries: whether a controller is connected and its type (1 with the stick
    // attachment). Tests put in their own controllers.
    bool (*mPadExists)(int32_t channel) = &Input_bDoesPadExist;
    uint32_t (*mControllerType)(int32_t channel) = &Input_GetControllerType;

private:
    void StartUpdate(int32_t panel);
    void UpdateNextElement(int32_t panel);
    // Keeps np and of inside the four players.
    void ClampCounts();
    void CloseStatsView();
    void MovePanel(int32_t panel, int32_t step);
    void WriteRecord(int32_t panel, int32_t position);
    // Marks valid (taking part in the game being set up) exactly the profiles the hand-over records name.
    void MarkSelectedProfilesValid();
    void ChooseGolfer(int32_t panel, int32_t position, const UICharItem* entry);
    void FillRosterEntry(UICharItem& entry, int32_t golfer);
    void FillProfileRatings(UICharItem& entry, const UserInfo* profile);
    void RecomputeRosterLocks();
    bool ComputerAllowed();
    int32_t StepController(int32_t controller, int32_t direction);
    void ActivatePosition(int32_t panel, int32_t position);
};

extern UICharacterSel gUICharacterSel;

// The panel lists' movie functions: {panel iterator, 0, one-item function, all-items function}, copied into
// the iterators when the screen is bound.
struct CharSelUpdateRow {
    UIExternScrollMenuIterator* iterator;
    int32_t unused;
    const char* itemFunction;
    const char* allItemsFunction;
};
extern const CharSelUpdateRow gUICharSelUpdateList[UICharacterSel::kPanels];
