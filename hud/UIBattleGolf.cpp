/*
 * Drives the two menus that let a battle-golf hole winner change a bag, both as global objects
 * whose fields the movie reaches through the variable tables below. Showing a menu asks the battle
 * rules what is possible and stores the result before the menu level is pushed, because the item
 * and label callbacks read that stored state. Confirming the first menu saves the cursor position,
 * hides the menu and queues a sequence step, which turns the position into the grid's add flag and
 * shows the grid. Confirming a grid cell changes the bag first and hides the grid second, since
 * hiding it is what ends the club exchange.
 */
#include "hud/UIBattleGolf.h"

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/sfstring.h"
#include "game/GameManager.h"
#include "hud/UIHud.h"
#include "hud/UIScoreCard.h"
#include "modes/GameModeBattle.h"
#include "ui/UICheckedFormat.h"
#include "ui/UIHelpers.h"
#include "ui/UI_ComponentManager.h"
#include "ui/ZifControllerListener.h"

// The entries hold addresses inside the global menu object, so that object has to keep its place
// and its field types must match the kinds given here. Init passes the length as a literal 7, to
// be changed together with this table.
const ValueType gFlashAccessibleVariables_UIBattleGolf_ChooseAddRemove[7] = {
    {"mai", &gUIBattleGolf_ChooseAddRemove.mCursor.mCurrentItem, kZifVarInt32, {}, {}, 1},
    {"mi", &gUIBattleGolf_ChooseAddRemove.mCursor.mUpdateTrigger, kZifVarInt32, &UIMenuBase::mMenu_StartUpdate_func,
     {}, 1},
    {"mn", &gUIBattleGolf_ChooseAddRemove.mCursor.mMoreItems, kZifVarInt32, {},
     &UIMenuBase::mMenu_UpdateNextElement_func, 1},
    {"pn", &gUIBattleGolf_ChooseAddRemove.mItems.current.text, kZifVarTextPointer, {}, {}, 1},
    {"pl", &gUIBattleGolf_ChooseAddRemove.mItems.current.stateLabel, kZifVarTextPointer, {}, {}, 1},
    {"tt", &gUIBattleGolf_ChooseAddRemove.mWinnerText, kZifVarTextPointer, {},
     &UIBattleGolf_ChooseAddRemove::GenerateWinnerText_func, 1},
    {"it", &gUIBattleGolf_ChooseAddRemove.mInfoText, kZifVarTextPointer, {}, {}, 1},
};

// Init repeats the length as a literal 10. Unlike the first menu, this one has an "update" entry,
// whose hook starts a redraw spread over several thread runs.
const ValueType gFlashAccessibleVariables_UIBattleGolf_ChooseClub[10] = {
    {"mai", &gUIBattleGolf_ChooseClub.mCursor.mCurrentItem, kZifVarInt32, {}, {}, 1},
    {"mi", &gUIBattleGolf_ChooseClub.mCursor.mUpdateTrigger, kZifVarInt32, &UIMenuBase::mMenu_StartUpdate_func, {},
     1},
    {"mn", &gUIBattleGolf_ChooseClub.mCursor.mMoreItems, kZifVarInt32, {}, &UIMenuBase::mMenu_UpdateNextElement_func,
     1},
    {"cl", &gUIBattleGolf_ChooseClub.mItems.current.stateLabel, kZifVarTextPointer, {}, {}, 1},
    {"cn", &gUIBattleGolf_ChooseClub.mItems.current.clubName, kZifVarTextPointer, {}, {}, 1},
    {"ct", &gUIBattleGolf_ChooseClub.mItems.current.club, kZifVarInt32, {}, {}, 1},
    {"ci", &gUIBattleGolf_ChooseClub.mCi, kZifVarInt32, {}, {}, 1},
    {"bo", &gUIBattleGolf_ChooseClub.mBagOwnerText, kZifVarTextPointer, {},
     &UIBattleGolf_ChooseClub::GenerateBagOwnerText_func, 1},
    {"ht", &gUIBattleGolf_ChooseClub.mHelpText, kZifVarTextPointer, {}, {}, 1},
    {"update", &gUIBattleGolf_ChooseClub.mUpdateRequest, kZifVarInt32, &UIBattleGolf_ChooseClub::UpdateMenuItems_func,
     {}, 1},
};

namespace {

// HandleInput compares the whole button value with these, so two bits set at once match no case.
constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kUp = 8, kCross = 256, kStart = 4096;
// One past the last player index; ControllerOf accepts 0 to 3.
constexpr PlayerNumber_t kNoWinner = 4;
constexpr int32_t kBattleHint = 248;
// Gives PushLevel a non-null source for the add/remove menu. Its content is not used: the two row
// texts follow from the row index and mMode.
const UIMenuItemBaseSrc kNoSource[1] = {};

// A player outside 0 to 3, kNoWinner included, gives 9 instead of reading past the controller
// array.
PlayerCtrl_t ControllerOf(PlayerNumber_t p) { return p >= 0 && p < 4 ? gg.controller[p] : 9; }

// The winner's display name, cut to 31 characters.
void DisplayName(PlayerNumber_t player, char* out) { UI_PlayerDisplayName(player, out, 32); }

// The item position the cursor rests on: -1 before any item was activated.
int32_t CursorPosition(UIExternCircleMenuIterator& cursor) {
    const int32_t count = cursor.Count();
    // The count test also protects the modulo below from dividing by zero.
    if (cursor.mNoActivation != 0 || count <= 0) return -1;
    // The active index can lie outside the item range, and % keeps the sign in C++, hence the
    // second step. With 14 items, index -1 gives -1 + 14 = 13, and index 15 gives 1 + 14 = 15,
    // then 1.
    return ((cursor.mActiveIndex % count) + count) % count;
}

}  // namespace

// Null when there is no game manager, no mode, or a mode that does not answer interface 25, so
// callers test the result. It is fetched again on each use and not kept, as the mode can change
// between calls.
GameModeBattle* UIBattleGolf_Rules() {
    GameManager* manager = GameMgr();
    GameModeBase* mode = manager != nullptr ? manager->GetGameMode() : nullptr;
    void* battle = nullptr;
    if (mode == nullptr || !mode->QueryInterface(25, battle)) return nullptr;
    return static_cast<GameModeBattle*>(battle);
}

// If the grid is open and no club was picked, mChosen is still 0 and the grid's OnHide does not
// end the club exchange.
void BattleGolf_HideChoiceScreens() {
    gUIBattleGolf_ChooseAddRemove.Hide();
    gUIBattleGolf_ChooseClub.Hide();
}

// ---- add or remove -----------------------------------------------------------------------------------------

UIBattleGolf_ChooseAddRemove::UIBattleGolf_ChooseAddRemove() { mVisibleRows = 8; }
UIBattleGolf_ChooseAddRemove::~UIBattleGolf_ChooseAddRemove() = default;

// The cursor's movie functions and the variable table are set before the base Init runs. The two
// visible rows, add and remove, replace the constructor's 8 afterwards.
void UIBattleGolf_ChooseAddRemove::Init() {
    mCursor.mTarget = gFlashUpdateList_UIBattleGolf_ChooseAddRemove.target;
    mCursor.mItemFunction = gFlashUpdateList_UIBattleGolf_ChooseAddRemove.itemFunction;
    mCursor.mAllItemsFunction = gFlashUpdateList_UIBattleGolf_ChooseAddRemove.allItemsFunction;
    mStaticTable = gFlashAccessibleVariables_UIBattleGolf_ChooseAddRemove;
    mStaticCount = 7;
    UIMenuBase::Init();
    mVisibleRows = 2;
}

// Works out mMode from the clubs that can still move: 3 addable and 0 removable gives kOnlyAdd.
// Without rules or a winner it stays kNeither. This must come before PushLevel, since the labels
// and the starting row depend on mMode.
void UIBattleGolf_ChooseAddRemove::Show() {
    mMode = kNeither;
    if (GameModeBattle* rules = UIBattleGolf_Rules()) {
        PlayerNumber_t winner = 0, loser = 1;
        const bool hasWinner = rules->GetWinner(&winner);
        rules->GetLoser(&loser);
        // Without a winner the cursor goes to player 0's controller.
        ZifControllerListener::ForceActiveCursor(true, ControllerOf(hasWinner ? winner : 0));
        if (hasWinner) {
            // Adding is counted on the winner's bag, removing on the loser's.
            const int32_t add = rules->NumAddableClubsLeft(winner);
            const int32_t remove = rules->NumRemovableClubsLeft(loser);
            if (add != 0 && remove != 0)
                mMode = kBoth;
            else if (add != 0)
                mMode = kOnlyAdd;
            else if (remove != 0)
                mMode = kOnlyRemove;
        }
    }
    switch (mMode) {
    case kNeither: mInfoText = Locale_GetString("UI_NoClubChange"); break;
    case kOnlyAdd: mInfoText = Locale_GetString("UI_OnlyAddClub"); break;
    case kOnlyRemove: mInfoText = Locale_GetString("UI_OnlyRemoveClub"); break;
    default: mInfoText = ""; break;
    }
    // A Show with neither state bit set refreshes the mode and info text but pushes no second
    // level.
    if ((mState & (kClosed | kAnyState)) != 0) {
        mCursor.mItems = ComputedArray();
        PushLevel(nullptr, kNoSource, 2, true);
    }
}

// Row 0 is "add", the other row "remove". Both stay listed in every mode and differ in text: with
// kOnlyRemove, row 0 reads "UI_AdClbDsabld" and row 1 "UI_RmvClbEnabld".
void UIBattleGolf_ChooseAddRemove::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t index,
                                                      const char* label) {
    auto* item = reinterpret_cast<UIBattleGolfDstMenuItem*>(dst);
    if (item == nullptr) return;
    item->stateLabel = label;
    if (index == 0)
        item->text = Locale_GetString(mMode == kOnlyAdd || mMode == kBoth ? "UI_AdClbEnabld" : "UI_AdClbDsabld");
    else
        item->text = Locale_GetString(mMode == kOnlyRemove || mMode == kBoth ? "UI_RmvClbEnabld" : "UI_RmvClbDsabld");
}

// Starts on the usable row. This matters because buttons and pointer can change the row only in
// kBoth, so with one option the starting row is the one that gets confirmed.
void UIBattleGolf_ChooseAddRemove::InitMenuParams() { mCursor.ActivateItem(mMode == kOnlyRemove ? 1 : 0, 1); }

// Gives back the cursor that Show forced to one controller, and stops the control thread before
// the assets are hidden.
void UIBattleGolf_ChooseAddRemove::Hide() {
    ZifControllerListener::ForceActiveCursor(false, 0);
    ZifSubscriberVariable::RemoveThread(Handle(), &MenuControlThread_func, true);
    HideMenuAssets();
}

int32_t UIBattleGolf_ChooseAddRemove::HandleMouseInput(float x, float y) {
    if (mMode != kBoth) return 0;
    if (mCursor.ActivateItemFromCursorPosition(x, y) != 0) return 0;
    return (mState & kOpening) != 0 ? 0 : 1;
}

int32_t UIBattleGolf_ChooseAddRemove::HandleInput(int32_t button) {
    GameModeBattle* rules = UIBattleGolf_Rules();
    if (rules == nullptr) return 0;
    const PlayerNumber_t winner = rules->GetHoleWinner();
    // Input counts only from the hole winner's controller; with no winner the press is dropped.
    if (winner == kNoWinner || ZifControllerListener::GetActiveController() != ControllerOf(winner)) return 0;
    switch (button) {
    case kDown:
    case kUp:
        if (mMode != kBoth) {
            Gaud_PlayUISound(2);
            break;
        }
        Gaud_PlayUISound(0);
        // The new index is passed on without wrapping; CursorPosition folds it into range when the
        // choice is read.
        if (mCursor.ActivateItem(mCursor.mActiveIndex + (button == kDown ? 1 : -1), 1) == kMenuNoiseMoved) {
            Gaud_PlayUISound(0);
            ZifControllerListener::DoRollOverRumble();
        } else {
            Gaud_PlayUISound(2);
        }
        break;
    case kCross:
    case kStart:
        Gaud_PlayUISound(1);
        // Kept in a member because the grid is opened later, by the queued step. A position of -1
        // matches neither choice there, and no grid opens.
        mChoice = CursorPosition(mCursor);
        Hide();
        AppendStep(&Show_BattleGolfChooseClubScreen_Sequence_func);
        break;
    default: break;
    }
    return 0;
}

void UIBattleGolf_ChooseAddRemove::GenerateWinnerText_func(IZifSubscriber*) {
    UIBattleGolf_ChooseAddRemove& s = gUIBattleGolf_ChooseAddRemove;
    GameModeBattle* rules = UIBattleGolf_Rules();
    PlayerNumber_t winner = 0;
    if (rules == nullptr || !rules->GetWinner(&winner)) return;
    char name[32];
    DisplayName(winner, name);
    sfsnprintf(gTemporaryStringBuffer_UIHelpers, kUITemporaryStringBufferSize, "%s",
               Locale_GetString("UI_1PlayerWinsTheHole"));
    // The token is replaced in place, which is why the localized sentence was first copied into
    // the buffer. mWinnerText then points at that shared buffer, so the text holds only until
    // another user of the buffer overwrites it.
    Locale_SubstToken(gTemporaryStringBuffer_UIHelpers, kUITemporaryStringBufferSize, "<Player>", "%s", name);
    s.mWinnerText = gTemporaryStringBuffer_UIHelpers;
}

// Row 0 means add and becomes mAddFlag 1; row 1 means remove and becomes 0. The flag must be set
// before Show, which picks the help text and the club list by it.
TZifSequenceStatus UIBattleGolf_ChooseAddRemove::Show_BattleGolfChooseClubScreen_Sequence_func(IZifSubscriberBase*,
                                                                                              bool, void*) {
    const int32_t choice = gUIBattleGolf_ChooseAddRemove.mChoice;
    if (choice == 0 || choice == 1) {
        gUIBattleGolf_ChooseClub.mAddFlag = choice == 0 ? 1 : 0;
        gUIBattleGolf_ChooseClub.Show();
    }
    return kZifSequenceAtOnce;
}

// ---- the club grid -----------------------------------------------------------------------------------------

UIBattleGolf_ChooseClub::UIBattleGolf_ChooseClub() = default;
UIBattleGolf_ChooseClub::~UIBattleGolf_ChooseClub() = default;

void UIBattleGolf_ChooseClub::Init() {
    mCursor.mTarget = gFlashUpdateList_UIBattleGolf_ChooseClub.target;
    mCursor.mItemFunction = gFlashUpdateList_UIBattleGolf_ChooseClub.itemFunction;
    mCursor.mAllItemsFunction = gFlashUpdateList_UIBattleGolf_ChooseClub.allItemsFunction;
    mStaticTable = gFlashAccessibleVariables_UIBattleGolf_ChooseClub;
    mStaticCount = 10;
    UIMenuCircBase::Init();
    mCircleType = static_cast<eCircleMenuType>(1);
    // Show pushes the menu level only when one of these bits is set, so the first Show depends on
    // this.
    mState = kClosed | kAnyState;
}

// Rebuilds the list in ascending club order. Club 0 is a real club and also the filler for unused
// slots, so mClubCount, not the stored value, tells where the list ends.
void UIBattleGolf_ChooseClub::SetupSourceMenuItems() {
    mClubCount = 0;
    for (Club_t& c : mSourceClubs) c = 0;
    GameModeBattle* rules = UIBattleGolf_Rules();
    if (rules == nullptr) return;
    PlayerNumber_t winner = 0, loser = 1;
    rules->GetWinner(&winner);
    rules->GetLoser(&loser);
    // Stops at 14 clubs, two rows of 7, which leaves the last of the 15 slots unused.
    for (Club_t club = 0; club < GameModeBattle::kClubs && mClubCount < kMaxListed; ++club) {
        // Removal offers what the loser carries except required clubs; adding leaves the decision
        // to the rules for the winner.
        const bool listed = mAddFlag == 0 ? rules->HasClub(loser, club) && !GameModeBattle::ClubIsRequired(club)
                                          : rules->CanAddClub(winner, club);
        if (listed) mSourceClubs[mClubCount++] = club;
    }
}

void UIBattleGolf_ChooseClub::Show() {
    mHelpText = Locale_GetString(mAddFlag == 0 ? "UI_remove_club_help" : "UI_add_club_help");
    // Clears the previous pick; otherwise closing the grid without a new one would end the
    // exchange in OnHide.
    mChosen = 0;
    SetupSourceMenuItems();
    if ((mState & (kClosed | kAnyState)) != 0) {
        mCursor.mItems = ComputedArray();
        // The club numbers themselves serve as source items, matching GetSizeofArrayStruct, which
        // returns the size of one int32_t. All 15 slots are pushed whatever the club count;
        // UpdateItemAndLabel blanks the surplus.
        PushLevel(nullptr, reinterpret_cast<const UIMenuItemBaseSrc*>(mSourceClubs), kSlots, true);
    }
    PlayerNumber_t winner = 0;
    if (GameModeBattle* rules = UIBattleGolf_Rules()) rules->GetWinner(&winner);
    ZifControllerListener::ForceActiveCursor(true, ControllerOf(winner));
}

void UIBattleGolf_ChooseClub::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                                                 const char* label) {
    auto* item = reinterpret_cast<BattleGolf_ChooseClub_DstMenuItem*>(dst);
    if (item == nullptr) return;
    item->stateLabel = label;
    // Preset to an empty cell, so the early return for slots past mClubCount leaves no club or
    // name from an earlier draw.
    item->club = -1;
    item->clubName = nullptr;
    if (index < 0 || index >= mClubCount || src == nullptr) return;
    // The source pointer really addresses a Club_t in mSourceClubs, so the number is copied out as
    // bytes.
    std::memcpy(&item->club, src, sizeof item->club);
    char key[16];
    // Two digits with a leading zero: club 3 looks up "UI_Club03".
    sfsnprintf(key, sizeof key, "UI_Club%02d", static_cast<int>(item->club));
    const char* text = Locale_GetString(key);
    // A key the table lacks comes back as itself: the cell then has no name.
    if (text != nullptr && text != key && std::strcmp(text, key) != 0) item->clubName = text;
}

void UIBattleGolf_ChooseClub::InitMenuParams() {
    UIExternCircleMenuIterator& c = mCursor;
    c.mColumns = kColumns;
    c.mVisibleRows = 3;
    c.mClipPrefix = mClipPrefix;
    c.mPositionProperty = "_y";
    c.mTop = 1.0f;
    c.mSpacing = 1.0f;
    c.mLoopingKind = 0;
    c.mFocusedItem = -9999;
    c.mTopMargin = 1;
    c.mBottomMargin = 1;
    c.mDeferredRedraw = 20;
    c.mUpdateMode = 1;
    c.WindowToFirstRow(0);
    // Order matters: the current position takes the target left by the call for row 0, before the
    // call for row -1.
    c.mCurrentPosition = c.mTargetPosition;
    c.WindowToFirstRow(-1);
}

// Names the bag being changed: the winner's when adding, the loser's when removing, with players 0
// and 1 as the fallback. The result sits in the shared temporary buffer, like the winner text.
void UIBattleGolf_ChooseClub::GenerateBagOwnerText_func(IZifSubscriber*) {
    UIBattleGolf_ChooseClub& s = gUIBattleGolf_ChooseClub;
    PlayerNumber_t owner = s.mAddFlag != 0 ? 0 : 1;
    if (GameModeBattle* rules = UIBattleGolf_Rules()) {
        if (s.mAddFlag != 0)
            rules->GetWinner(&owner);
        else
            rules->GetLoser(&owner);
    }
    char name[32];
    DisplayName(owner, name);
    UICheckedFormatLocalised(gTemporaryStringBuffer_UIHelpers, kUITemporaryStringBufferSize, "UI_golfers_bag", "s",
                             name);
    s.mBagOwnerText = gTemporaryStringBuffer_UIHelpers;
}

// Restarts the redraw of the cells. The control thread is taken off first and comes back when
// UpdateMenuItemsThread_func has run out of cells, so the two do not run side by side.
void UIBattleGolf_ChooseClub::UpdateMenuItems_func(IZifSubscriber* subscriber) {
    if (subscriber == nullptr) return;
    UIBattleGolf_ChooseClub* s = static_cast<UIBattleGolf_ChooseClub*>(MenuOf(subscriber));
    ZifSubscriberVariable::RemoveThread(s->Handle(), &MenuControlThread_func, true);
    mMenu_StartUpdate_func(subscriber);
    ZifSubscriberVariable::AddThread(s->Handle(), &UpdateMenuItemsThread_func, true);
}

// Handles at most four cells per run and continues on the next one. After the last cell it removes
// itself and puts the control thread back.
ZifThreadReturnValue UIBattleGolf_ChooseClub::UpdateMenuItemsThread_func(IZifSubscriberBase* handle) {
    UIBattleGolf_ChooseClub* s = static_cast<UIBattleGolf_ChooseClub*>(MenuOf(handle));
    for (int32_t i = 0; i < 4; ++i) {
        s->mCursor.UpdateNextElement();
        // Tested before the movie call, so the item function is not called once the cells have run
        // out.
        if (s->mCursor.mMoreItems == 0) {
            ZifSubscriberVariable::RemoveThread(handle, &UpdateMenuItemsThread_func, true);
            ZifSubscriberVariable::AddThread(handle, &MenuControlThread_func, true);
            break;
        }
        s->mCursor.CallOnTarget(s->mCursor.mItemFunction);
    }
    return 0;
}

// Either thread may be active, depending on whether a redraw is still going on, so both are
// removed.
void UIBattleGolf_ChooseClub::Hide() {
    ZifSubscriberVariable::RemoveThread(Handle(), &UpdateMenuItemsThread_func, true);
    ZifSubscriberVariable::RemoveThread(Handle(), &MenuControlThread_func, true);
    HideMenuAssets();
    ZifControllerListener::ForceActiveCursor(false, 0);
}

void UIBattleGolf_ChooseClub::OnHide() {
    UIMenuCircBase::OnHide();
    // Set only by confirming a club. Any other way of closing leaves the exchange open and sends
    // no hint.
    if (mChosen != 1) return;
    if (GameModeBattle* rules = UIBattleGolf_Rules()) rules->EndClubStealing();
    SendHintToZifScreen("mhud", kBattleHint, HintValue(1), nullptr, nullptr, nullptr, nullptr);
}

int32_t UIBattleGolf_ChooseClub::Position() { return CursorPosition(mCursor); }

// Activates the new cell, then redraws the old one so that it does not keep its highlighted look.
// Callers have already ruled out a position of -1, which would otherwise reach UpdateItem.
void UIBattleGolf_ChooseClub::MoveTo(int32_t target) {
    const int32_t p = Position();
    if (target == p) return;
    Gaud_PlayUISound(0);
    mCursor.ActivateItem(target, 1);
    mCursor.UpdateItem(p, 1);
}

int32_t UIBattleGolf_ChooseClub::HandleInput(int32_t button) {
    GameModeBattle* rules = UIBattleGolf_Rules();
    if (rules == nullptr) return 0;
    PlayerNumber_t winner = 0, loser = 1;
    // Falls back to player 0, the same controller that Show gives the cursor to when there is no
    // winner.
    if (!rules->GetWinner(&winner)) winner = 0;
    if (ZifControllerListener::GetActiveController() != ControllerOf(winner)) return 0;
    const int32_t p = Position();
    const int32_t count = mClubCount;
    // Position 9 lies in the row starting at 7, column 2.
    const int32_t rowStart = p >= 0 ? p / kColumns * kColumns : 0;
    const int32_t column = p >= 0 ? p % kColumns : 0;
    switch (button) {
    case kLeft: {
        if (p < 0) break;
        // Wraps within the row, then clamps to the last club. With 10 clubs, left from 7 aims at
        // 13 and lands on 9.
        int32_t target = rowStart + (column == 0 ? kColumns - 1 : column - 1);
        if (target >= count) target = count - 1;
        if (target >= 0) MoveTo(target);
        break;
    }
    case kRight: {
        if (p < 0) break;
        int32_t target = rowStart + (column == kColumns - 1 ? 0 : column + 1);
        // Past the last club the cursor returns to the start of the row: with 10 clubs, right from
        // 9 goes to 7.
        if (target >= count) target = rowStart;
        MoveTo(target);
        break;
    }
    case kDown:
    case kUp: {
        if (p < 0) break;
        // With two rows, up and down both switch to the other row in the same column. Down from 9
        // gives 16 % 14 = 2; up from 3 gives -4, corrected below to 10.
        int32_t target = button == kDown ? (p + kColumns) % (2 * kColumns) : p - kColumns;
        if (target < 0) target = p + kColumns;
        // A target without a club leaves the cursor where it is: with 8 clubs, down from 3 aims at
        // 10 and nothing moves.
        if (target < count) MoveTo(target);
        break;
    }
    case kCross:
    case kStart: {
        // An empty grid (or no cell highlighted) has no club under the cursor: the press is ignored.
        if (p < 0 || p >= count) break;
        Gaud_PlayUISound(1);
        // Must be set before Hide, because OnHide reads it to decide whether the exchange is over.
        mChosen = 1;
        const Club_t club = mSourceClubs[p];
        if (mAddFlag != 0) {
            rules->AddClub(winner, club);
        } else {
            if (!rules->GetLoser(&loser)) loser = 1;
            rules->RemoveClub(loser, club);
        }
        // Comes after the bag change, since closing the grid can end the club exchange.
        Hide();
        break;
    }
    default:
        // No button backs out of the grid.
        break;
    }
    return 0;
}

int32_t UIBattleGolf_ChooseClub::HandleMouseInput(float x, float y) {
    const int32_t index = mCursor.GetItemFromCursorPosition(x, y, 0, 0.0f, 0.0f);
    // Skips empty cells and the cell already active, so a resting pointer does not repeat the
    // sound and rumble.
    if (index >= 0 && index != mCursor.mActiveIndex && index < mClubCount) {
        if (mCursor.ActivateItem(index, 0) == kMenuNoiseMoved) {
            Gaud_PlayUISound(0);
            ZifControllerListener::DoRollOverRumble();
        } else {
            Gaud_PlayUISound(2);
        }
    }
    return 0;
}
