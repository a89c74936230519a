// "elts": the team set-up of an elimination game. Two lineups of up to eight teammates; for each teammate
// the player picks a golfer from the shared golfer list (roster golfers, the profile slots' golfers, or a
// new profile through profile select), a shirt, the controller that plays it (or the computer) and the
// swing and putt styles. When both teams are accepted the lineups go to the elimination lineup manager,
// course select opens and the opener's done function runs.
//
// The movie keeps the cursor over the two lineups and writes its row back into "sp0": 0-7 team 0's rows,
// 8-15 team 1's, -1 team 0's Done item and -2 team 1's.
#pragma once

#include <cstdint>

#include "frontend/CharSelectShared.h"
#include "ui/UIExternArray.h"
#include "ui/UIExternIterator.h"
#include "ui/ZifScreenSubscriber.h"

// One lineup row: rows 0-7 team 0, rows 8-15 team 1.
struct ElimTeammate_t {
    UIExternScrollMenuIterator* mIterator;  // the iterator of the row's team
    uint8_t mIsProfile;
    uint8_t mEditing;
    uint8_t mGolferChosen;
    uint8_t mControllerChosen;
    uint8_t mReady;
    int32_t mPlayController;  // -1 the computer
    int32_t mOptionRow;       // 0 controller, 1 swing style, 2 putt style
    int32_t mShirt;
    int32_t mGolfer;  // 65: none, or a profile's created golfer
    int32_t mTeamMemberIndex;
    char mProfileName[32];
    uint8_t mAwaitingProfile;  // profile select is open to create this teammate's profile
    int32_t mSwingStyle;
    int32_t mPuttStyle;
};

class UIEliminationTeamSelect : public ZifScreenSubscriber {
public:
    static constexpr int32_t kRows = 16;
    static constexpr int32_t kRowsPerTeam = 8;
    static constexpr int32_t kNoGolfer = 65;
    static constexpr int32_t kTeam0Done = -1;
    static constexpr int32_t kTeam1Done = -2;
    static constexpr int32_t kVariableCount = 33;
    // Buttons and interface sounds.
    enum : int32_t {
        kLeft = 1,
        kRight = 2,
        kDown = 4,
        kUp = 8,
        kTriangle = 16,
        kR1 = 32,
        kL1 = 64,
        kCross = 256,
        kSquare = 512,
        kCircle = 1024,
        kAllFocus = 2048,
        kStart = 4096,
    };
    enum : int32_t { kSoundAccepted = 1, kSoundRefused = 2, kSoundMoved = 4 };

    UIEliminationTeamSelect();
    uint32_t GetSignature() override { return ZifSignature("elts"); }
    void Init();
    void Close();
    void Show() override { Show(nullptr); }
    void Show(void (*doneCallback)());
    void BuildCustomOpenScreenSequence() override;
    void BuildCustomCloseScreenSequence() override {}
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;
    int32_t LocalCurrentMenuItemHandleMouseInput(float x, float y) override;
    void RegainFocus(uint32_t signature) override;
    void LooseFocus(uint32_t signature) override;

    static TZifSequenceStatus ShowCharSelSequence_func(IZifSubscriberBase* handle, bool firstCall,
                                                       void* data);
    static void charMenuTeam0_StartUpdate_func(IZifSubscriber* subscriber);
    static void charMenuTeam0_UpdateNextElement_func(IZifSubscriber* subscriber);
    static void charMenuTeam1_StartUpdate_func(IZifSubscriber* subscriber);
    static void charMenuTeam1_UpdateNextElement_func(IZifSubscriber* subscriber);

    void RefreshCharSelArray();
    void InitTeamPlayersCharSelArray();
    bool IsTeamPlayerAvailable(int32_t position) const;
    void SetupTeamLists();
    void RefreshCharacter(int32_t cursor);
    // The shown name of a row's teammate; null for an empty row.
    const char* GetTeammateName(int32_t row);
    void UpdatePlayerInfo(int32_t cursor);
    bool IsTeamReady(int32_t team) const;
    void ContinueToNextScreen();
    void SelectPrevPlayer(int32_t row);
    void SelectNextPlayer(int32_t row);
    bool IsDisplayablePlayer(const UICharItem& entry, int32_t position) const;
    void UpdateListOptions(int32_t row);
    void DropTeammateAction(int32_t row, int32_t team, int32_t flag, int32_t controllerStage, int32_t force);
    void RefreshButtonHints(bool clear);

    // A row's shirt from a start shirt: 0 unless its current entry is a free roster golfer; else one pass
    // over the rows in order 0-15, each other row with the same golfer in the candidate shirt moving the
    // candidate on by one.
    int32_t ShirtPass(int32_t row, int32_t start) const;
    // The row's team list's current position and entry (null when there is none).
    int32_t CurrentPosition(int32_t row) const;
    UICharItem* CurrentEntry(int32_t row);
    const UICharItem* CurrentEntry(int32_t row) const;
    bool IsProfilePosition(int32_t position) const {
        return position >= mFirstProfileEntry && position <= mLastProfileEntry;
    }
    // The team iterator of a cursor row (Done items included).
    UIExternScrollMenuIterator* TeamIterator(int32_t row) {
        return row >= kRowsPerTeam || row == kTeam1Done ? &mTeamIterator[1] : &mTeamIterator[0];
    }
    void ResetRow(int32_t row);

    TExternArray<UICharItem> mList;
    UIExternScrollMenuIterator mTeamIterator[2];
    ElimTeammate_t mRows[kRows] = {};
    SelectedPlayer_t mHandOver[kRows] = {};
    int32_t mHandOverCount = kRows;
    int32_t mLoadUserEntry = -1;
    int32_t mFirstProfileEntry = -1;
    int32_t mLastProfileEntry = -1;
    int32_t mReservedEntry = -1;
    int32_t mActiveTeam = 0;
    uint8_t mHidden = 0;
    uint8_t mRefreshShirts = 0;
    void (*mDoneCallback)() = nullptr;
    int32_t mSliderStep = 50;

    // Movie variables.
    int32_t ap = 0;
    int32_t apl = 0;
    int32_t sp0 = 0;
    int32_t sp1 = 8;
    int32_t mt = 0;
    int32_t cr = 0;
    int32_t hsc = 0;
    int32_t as = 0;
    int32_t slo = 0;
    int32_t dt0 = 0;
    int32_t dt1 = 0;

    // The texts the list entries point at: each entry's two lines, and the localised texts.
    char mEntryText[61][2][40] = {};
    char mLoadUserText[64] = {};

private:
    void HandleLineup(int32_t button, int32_t r);
    void HandleGolferStage(int32_t button, int32_t r);
    void HandleControllerStage(int32_t button, int32_t r);
    void HandleConfirmStage(int32_t button, int32_t r);
    void MoveTeammate(int32_t r, int32_t to, const char* step);
    void AcceptTeam(int32_t team, bool accept);
    void Leave();
    void StartEditing(int32_t r);
    void EndEditingEmpty(int32_t r);
    void RecomputeRosterLocks();
    void ToggleControllers();
    // Shows a row's controller (the computer for -1) on its panel.
    void ShowController(const ElimTeammate_t& t);
    void SetTeammateName(int32_t row, const char* name);
    void SetEntryTexts(int32_t position, const char* first, const char* second);
    int32_t RosterPositionOf(int32_t golfer) const;
    int32_t ProfileSlotOf(int32_t row) const;
};

extern UIEliminationTeamSelect gUIEliminationTeamSelect;
extern ValueType gUIEliminationTeamSelectVars[UIEliminationTeamSelect::kVariableCount];
