/*
 * Runs a menu whose levels nest inside one movie. Input codes move the cursor or select an item,
 * and opening or closing a level is a queued sequence of steps that call the movie, wait for its
 * animation and then point the cursor at that level's clips. After Init zeroes it, mLevel is
 * changed by the show and hide steps, so it can differ from mDepth while a sequence still runs.
 * The main-menu class on top adds its variable table, sounds and focus rules around save tasks and
 * the keyboard. The arrow clips are shared through the static s_arrow_owner.
 */
#include "ui/UIMenuCirc.h"

#include "frontend/FrontEndMovie.h"
#include "frontend/UIMainMenu.h"

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "frontend/UICalendar.h"
#include "hud/GUI.h"
#include "savegame/AutoSaveInfo.h"
#include "career/PasswordManager.h"
#include "career/UserInfo.h"
#include "core/HomeButton.h"
#include "createplayer/FECleanup.h"
#include "savegame/SavedGameTask.h"
#include "ui/UIVirtualKeyboard.h"
#include "uiruntime/ZifAPI.h"

namespace {

// Each code is a separate bit, but the handlers switch on the whole value, so two bits set at once
// match no case.
constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kUp = 8, kTriangle = 16, kCross = 256, kMoreInfo = 512,
                  kStart = 4096;

// Constant initialisation means the table exists before any constructor runs, so gUIMenuCirc can
// fill it whatever order the static objects are built in.
constinit ValueType gMenuCircVars[10] = {};

// The sequence functions are only ever called with a menu's own handle. The cast goes through references,
// so no null branch is made (a pointer down-cast keeps one, through which the optimiser saw writes into an
// object of size 0).
UIMenuCircBase* CircOf(IZifSubscriberBase* handle) {
    return &static_cast<UIMenuCircBase&>(static_cast<ZifScreenSubscriber&>(*handle));
}

}  // namespace

const UIMenuFlashUpdateList gUIMenuCircFlashUpdateList = {"iCMenu", "UpdateMenuItem", "UpdateMenuItems"};

// ---- The circular base ------------------------------------------------------------------------------------

void UIMenuCircBase::Init() {
    UIMenuBase::Init();
    // No level is shown yet; the first show step raises this to 1, so the first call to the movie
    // is "ShowMenu1".
    mLevel = 0;
    mState = kClosed | kAnyState;
}

// Compares the task pointers: anything but the idle task counts as running.
bool UIMenuCircBase::SaveTaskRunning() { return SavedGameTask::s_pActiveTask != SavedGameTask::s_pIdleTask; }

int32_t UIMenuCircBase::HandleInput(int32_t code) {
    switch (code) {
        case kLeft:
            if (mCursor.Columns() > 1) mCursor.ActivatePrevColumn(1);
            break;
        case kRight:
            if (mCursor.Columns() > 1) mCursor.ActivateNextColumn(1);
            break;
        case kUp: mCursor.ActivatePrevRow(1); break;
        case kDown: mCursor.ActivateNextRow(1); break;
        case kCross:
        case kStart: SelectItemInMenu(kSelectAccept); break;
        case kTriangle:
            // With mSaveOnBack set, the step back waits for the save: FinishMenuSaveCB calls
            // BackUp when the result comes in.
            if (mSaveOnBack != 0) {
                gAutoSaveInfo.bAutoSavePending = 1;
                if (UserInfo* user = GetCurrentUserInfo()) user->mPresent = 1;
                MemCarMgrActionParam param = {};
                param.word[0] = 1;
                param.word[1] = 0;
                UI_SetMemCardAction(kSaveProfileAction, param, &FinishMenuSaveCB);
            } else {
                BackUp();
            }
            break;
        default: break;
    }
    return 0;
}

int32_t UIMenuCircBase::HandleMouseInput(float x, float y) {
    // The answer is 1 when the position activated nothing and the kOpen bit is clear, otherwise 0.
    if (mCursor.ActivateItemFromCursorPosition(x, y) != 0) return 0;
    return (mState & kOpen) != 0 ? 0 : 1;
}

void UIMenuCircBase::BackUp() {
    // The level is tested before the back selection is passed on, because closing a level lowers
    // mLevel in the hide step.
    if (mLevel == 2) FE_CleanupFacemold();
    SelectItemInMenu(kSelectBack);
}

// Static, so it works on gUIMenuCirc directly. Results 0 and 1 finish the step back, and clearing
// mSaveOnBack lets the next triangle go back without saving. Any other result leaves the menu
// where it is with the flag set, so triangle starts the save again.
void UIMenuCircBase::FinishMenuSaveCB(int32_t result) {
    gAutoSaveInfo.bAutoSavePending = 0;
    if (result == 0 || result == 1) {
        gUIMenuCirc.mSaveOnBack = 0;
        gUIMenuCirc.BackUp();
    }
}

void UIMenuCircBase::LooseFocus(uint32_t) {
    GhostScreen();
    DropArrows();
}

void UIMenuCircBase::RegainFocus(uint32_t) {
    // While a save task runs the screen stays ghosted; UIMenuCirc's override also arranges a
    // retry.
    if (!SaveTaskRunning()) UnGhostScreen();
}

// Takes the arrows from any earlier owner without telling it; that menu finds the pointer changed
// in its next DropArrows and leaves the clips alone.
void UIMenuCircBase::TakeArrows() {
    s_arrow_owner = this;
    mCursor.mArrowOwner = 1;
}

void UIMenuCircBase::DropArrows() {
    // The clips are reset and hidden just by the current owner, so a menu that has already lost
    // them cannot hide another menu's arrows.
    if (s_arrow_owner == this) {
        s_arrow_owner = nullptr;
        // With the open sequence's mArrowX of 37.5 both clips go to x 21.5.
        const float x = mCursor.mArrowX - 16.0f;
        ZifSetInternalVariable("_root.iTbox.upArrow._x", x);
        ZifSetInternalVariable("_root.iTbox.upArrow._y", mCursor.mArrowUpY);
        ZifSetInternalVariable("_root.iTbox.upArrow._visible", int32_t{0});
        ZifSetInternalVariable("_root.iTbox.downArrow._x", x);
        ZifSetInternalVariable("_root.iTbox.downArrow._y", mCursor.mArrowDownY);
        ZifSetInternalVariable("_root.iTbox.downArrow._visible", int32_t{0});
    }
    mCursor.mArrowOwner = 0;
}

// Overwrites the name's last character with the level digit: "ShowMenu0" at level 2 becomes
// "ShowMenu2". One character has room for one digit, so a level outside 0 to 9 leaves the name as
// given. The buffer holds 15 characters and cuts longer names.
void UIMenuCircBase::CallLevelFunction(const char* name) {
    char function[16];
    std::snprintf(function, sizeof function, "%s", name);
    const size_t n = std::strlen(function);
    if (n > 0 && mLevel >= 0 && mLevel <= 9) function[n - 1] = static_cast<char>('0' + mLevel);
    ZifCallFunction(function, nullptr, mCursor.mTarget != nullptr ? mCursor.mTarget : "", 0);
}

void UIMenuCircBase::BuildCustomOpenScreenSequence() {
    // The arrow positions are set before TakeOrDropArrows, since DropArrows may write them to the
    // movie.
    mCursor.mArrowUpY = 32.0f;
    mCursor.mArrowDownY = 375.0f;
    mCursor.mArrowX = 37.5f;
    TakeOrDropArrows();
    // The control thread is off while the clips animate and returns as the last step, once the
    // cursor has the new level's clips and position. The show step must come before the two set-up
    // steps, as it raises mLevel, which StoreMenuPosSequence_func reads.
    AppendStep(&RemoveMenuControlThreadSequence_func);
    AppendStep(&ShowCircMenuSequence_func);
    mSequence.AddWaitForAnim();
    AppendStep(&InitMenuSequence_func);
    mSequence.AddWaitForAnim();
    AppendStep(&StoreMenuPosSequence_func);
    AppendStep(&AddMenuControlThreadSequence_func);
}

void UIMenuCircBase::BuildCustomCloseScreenSequence() {
    AppendStep(&RemoveMenuControlThreadSequence_func);
    AppendStep(&HideCircMenuSequence_func);
    mSequence.AddWaitForAnim();
    // Read while the sequence is being built, not when its steps run. A remaining level gets its
    // items, cursor and control thread back without another show call; with none left, the arrows
    // are released.
    if (mDepth >= 1) {
        AppendStep(&InitMenuSequenceBack_func);
        AppendStep(&StoreMenuPosSequence_func);
        AppendStep(&AddMenuControlThreadSequence_func);
    } else {
        DropArrows();
    }
}

TZifSequenceStatus UIMenuCircBase::ShowCircMenuSequence_func(IZifSubscriberBase* handle, bool, void*) {
    UIMenuCircBase* m = CircOf(handle);
    // Raised before the call so that the name carries the new level; the hide step calls first and
    // lowers afterwards, so both name the same level.
    ++m->mLevel;
    HOMEBUTTON_EnableHomebutton(1);
    m->CallLevelFunction("ShowMenu0");
    return kZifSequenceAtOnce;
}

TZifSequenceStatus UIMenuCircBase::HideCircMenuSequence_func(IZifSubscriberBase* handle, bool, void*) {
    UIMenuCircBase* m = CircOf(handle);
    m->CallLevelFunction("HideMenu0");
    --m->mLevel;
    return kZifSequenceAtOnce;
}

TZifSequenceStatus UIMenuCircBase::InitMenuSequence_func(IZifSubscriberBase* handle, bool, void*) {
    UIMenuCircBase* m = CircOf(handle);
    m->SetLevelItems();
    // InitMenuParams works with this dummy prefix; StoreMenuPosSequence_func writes the level's
    // real clip path after the animation wait.
    std::snprintf(m->mClipPrefix, sizeof m->mClipPrefix, "dummy.m");
    m->InitMenuParams();
    m->mCursor.CallOnTarget(m->mCursor.mAllItemsFunction);
    return kZifSequenceAtOnce;
}

// Sets up a level uncovered by closing a deeper one. It makes no all-items call and leaves the
// prefix to the StoreMenuPosSequence_func step queued right after it.
TZifSequenceStatus UIMenuCircBase::InitMenuSequenceBack_func(IZifSubscriberBase* handle, bool, void*) {
    UIMenuCircBase* m = CircOf(handle);
    m->SetLevelItems();
    m->InitMenuParams();
    return kZifSequenceAtOnce;
}

void UIMenuCircBase::InitMenuParams() {
    UIExternCircleMenuIterator& c = mCursor;
    c.mVisibleRows = mVisibleRows;
    c.mClipPrefix = mClipPrefix;
    c.mPositionProperty = "_y";
    c.mTop = 1.0f;
    c.mSpacing = 1.0f;
    c.mLoopingKind = 3;
    // -9999 stands for no focused item.
    c.mFocusedItem = -9999;
    c.mTopMargin = 1;
    c.mBottomMargin = 1;
    c.mDeferredRedraw = 20;
    c.mUpdateMode = 1;
    c.WindowToFirstRow(0);
    // The copy sits between the two window calls, so it takes the target as it stands after row 0,
    // not after row -1.
    c.mCurrentPosition = c.mTargetPosition;
    c.WindowToFirstRow(-1);
}

TZifSequenceStatus UIMenuCircBase::StoreMenuPosSequence_func(IZifSubscriberBase* handle, bool, void*) {
    UIMenuCircBase* m = CircOf(handle);
    UIExternCircleMenuIterator& c = m->mCursor;
    // Rewrites in place the buffer InitMenuParams handed to the cursor. For target "iCMenu" at
    // level 2 it reads "iCMenu.level2.menu.m", 20 characters of the 32 available.
    std::snprintf(m->mClipPrefix, sizeof m->mClipPrefix, "%s.level%d.menu.m", c.mTarget != nullptr ? c.mTarget : "",
                  m->mLevel);
    c.mFirstRow = 0;
    // Levels 1 to 5 map to mLevels 0 to 4; outside that range nothing is restored.
    if (m->mLevel < 1 || m->mLevel > kMaxLevels) return kZifSequenceAtOnce;
    c.SetIsCircleMenu(m->mLevel - 1, m->mCircleType);
    const UIMenuLevel& l = m->mLevels[m->mLevel - 1];
    c.WindowToFirstRow(l.rememberedFirstRow);
    c.ActivateItem(l.rememberedSelection, 1);
    // Makes the current position equal to the target, so the level appears where it was left with
    // no distance to scroll.
    c.mCurrentPosition = c.mTargetPosition;
    c.ScrollMenu();
    c.UpdateItem(c.mActiveIndex, 0);
    return kZifSequenceAtOnce;
}

// ---- The main menu's circular menu ------------------------------------------------------------------------

UIMenuCirc::UIMenuCirc() {
    // The rows hold addresses of this object's members and there is one table, so another instance
    // must not fill it.
    if (this != &gUIMenuCirc) return;
    ValueType* t = gMenuCircVars;
    FillMenuRows(t);
    // The item rows point into the array's current element; loading another item changes what the
    // movie reads without touching the table.
    UiMenuItemDefaultDst& e = mItems.current;
    t[3] = ValueType{"mci", &mCursor.mActiveIndex, kZifVarInt32, {}, {}, 1};
    t[4] = ValueType{"mni", &mMni, kZifVarInt32, {}, {}, 1};
    t[5] = ValueType{"m1", &e.line1, kZifVarTextPointer, {}, {}, 1};
    t[6] = ValueType{"m2", &e.line2, kZifVarTextPointer, {}, {}, 1};
    t[7] = ValueType{"ml", &e.stateLabel, kZifVarTextPointer, {}, {}, 1};
    t[8] = ValueType{"bb", &e.hasSecondLine, kZifVarInt32, {}, {}, 1};
    t[9] = ValueType{"id", &e.value, kZifVarInt32, {}, {}, 1};
}

void UIMenuCirc::Init() {
    mCursor.mTarget = gUIMenuCircFlashUpdateList.target;
    mCursor.mItemFunction = gUIMenuCircFlashUpdateList.itemFunction;
    mCursor.mAllItemsFunction = gUIMenuCircFlashUpdateList.allItemsFunction;
    if (this == &gUIMenuCirc) {
        mStaticTable = gMenuCircVars;
        // Three rows from FillMenuRows plus seven from the constructor; keep it equal to the size
        // of gMenuCircVars.
        mStaticCount = 10;
    }
    mCircleType = kCircleMenuFreePath;
    UIMenuCircBase::Init();
    mMni = 9;
    mUsesArrows = 1;
}

void UIMenuCirc::InitMenuParams() {
    UIMenuCircBase::InitMenuParams();
    // Must follow the base call, which sets this margin to 1.
    mCursor.mBottomMargin = 2;
}

void UIMenuCirc::LooseFocus(uint32_t signature) {
    // A focus loss during opening is ignored: the screen is not ghosted and keeps its arrows.
    if ((mState & kOpening) != 0) return;
    UIMenuCircBase::LooseFocus(signature);
}

// Keeps running until no save task is active; RegainFocus then clears mScreenUpdate, which ends
// the watch.
void UIMenuCirc_WatchForSavedGameIdle() {
    if (!UIMenuCircBase::SaveTaskRunning()) gUIMenuCirc.RegainFocus(0);
}

void UIMenuCirc::RegainFocus(uint32_t signature) {
    if (SaveTaskRunning()) {
        mScreenUpdate = &UIMenuCirc_WatchForSavedGameIdle;
        return;
    }
    mScreenUpdate = nullptr;
    UnGhostScreen();
    if (signature == ZifSignature("kbrd") && gUIMainMenu.mKeyboardFromOptions != 0) {
        // The flag is cleared at once so that a later return from the keyboard is not taken for a
        // password entry. A cancelled keyboard plays no sound, and an accepted text is cut to 31
        // characters before the test.
        gUIMainMenu.mKeyboardFromOptions = 0;
        if (gUIVirtualKeyboard.mAccepted != 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof text - 1), gUIVirtualKeyboard.mText.c_str());
            Gaud_PlayUISound(PasswordManager::TestPassword(text) ? 9 : 10);
        }
    }
    if (signature != ZifSignature("chry")) gFrontEndMovie->Call("HideTopTextIfNeeded", "iMainMenu");
    // LooseFocus gave the arrows up, so they are claimed again here.
    TakeOrDropArrows();
}

int32_t UIMenuCirc::HandleInput(int32_t code) {
    const int32_t count = mCursor.Count();
    // Brings the cursor's index into 0 to count - 1 even when it is negative: -1 with 5 items
    // gives 4. An empty menu uses 0, which avoids dividing by zero.
    const int32_t active = count > 0 ? ((mCursor.mActiveIndex % count) + count) % count : 0;
    switch (code) {
        case kMoreInfo: ZifCallFunction("GoToMoreInfo", nullptr, "iCMenu", 0); return 0;
        case kUp:
        case kDown: {
            ZifCallFunction("ShowKorvoPics", nullptr, "iCMenu", 0);
            // Judged before the base moves the cursor at the end of this method. Up on the first
            // item or down on the last leaves the info clip alone.
            const bool atEnd = code == kUp ? active == 0 : active == count - 1;
            if (!atEnd) ZifCallFunction("ClearMorInfoClip", nullptr, "iCMenu", 0);
            // The main menu's rotating logo gets a nudge in the direction it turns.
            if (gUIMainMenu.mLogoAngle > 0.0f) gUIMainMenu.mLogoKick += 1.0f;
            else if (gUIMainMenu.mLogoAngle < 0.0f) gUIMainMenu.mLogoKick -= 1.0f;
            break;
        }
        case kCross:
        case kStart:
            ZifCallFunction("ShowKorvoPics", nullptr, "iCMenu", 0);
            Gaud_PlayUISound(1);
            mCursor.UpdateItem(mCursor.mActiveIndex, 0);
            break;
        case kTriangle:
            ZifCallFunction("ShowKorvoPics", nullptr, "iCMenu", 0);
            // At level 1 there is no upper level to return to, so triangle is silent.
            if (mLevel > 1) Gaud_PlayUISound(1);
            break;
        default: break;
    }
    return UIMenuCircBase::HandleInput(code);
}

int32_t UIMenuCirc::HandleMouseInput(float x, float y) {
    const int32_t before = mCursor.mActiveIndex;
    const int32_t answer = UIMenuCircBase::HandleMouseInput(x, y);
    // Comparing the index before and after keeps the call from repeating while the pointer rests
    // on one item.
    if (mCursor.mActiveIndex != before) ZifCallFunction("ShowKorvoPics", nullptr, "iCMenu", 0);
    return answer;
}
