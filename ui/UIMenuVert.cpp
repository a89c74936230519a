/*
 * Runs vertical menus: a base that shows one list clip and steers it with the cursor, a plain
 * menu, and a toggle menu whose option rows the player changes in place. ShowMenu pushes a level;
 * the show step then loads its items, measures row spacing from the movie and starts the control
 * thread. Toggle rows are copied into records that hold the edited values. A change is reported at
 * once through the row's change function, while the setters run when the player accepts. The last
 * part chooses the text shown for a value.
 */
#include "ui/UIMenuVert.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "customise/UIFaceMold.h"
#include "frontend/FE_Options.h"
#include "frontend/UIEventInfo.h"
#include "game/CourseTable.h"
#include "core/Locale.h"
#include "platform/base/Diag.h"
#include "savegame/SavedGameTask.h"
#include "ui/UI_ComponentManager.h"
#include "uiruntime/ZifAPI.h"

namespace {

// Circle and pointer select are handled by the toggle menu; the vertical base lets them fall into
// its default case.
constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kUp = 8, kTriangle = 16, kCross = 256, kCircle = 1024,
                  kPointerSelect = 2048, kStart = 4096;

// Rows are filled by each menu's constructor (the objects are in the screen roster); the tables are
// plain zeroed data that need no construction of their own.
constinit ValueType gMenuVertVars[7] = {};
// Thirty rows: three from FillMenuRows and 27 from the UIMenuToggle constructor. Init takes the
// count from the array's size, so a new row needs a larger array here.
constinit ValueType gMenuVertTglVars[30] = {};

}  // namespace

const UIMenuFlashUpdateList gUIMenuVertFlashUpdateList = {"iVMenu", "UpdateMenuItem", "UpdateMenuItems"};
const UIMenuFlashUpdateList gUIMenuVertTglFlashUpdateList = {"iTglMenu", "UpdateMenuItem", "UpdateMenuItems"};

// ---- The vertical base ------------------------------------------------------------------------------------

int32_t UIMenuVertBase::HandleInput(int32_t code) {
    // Without a pushed level there is nothing to steer, so input is dropped.
    if (mDepth == 0) return 0;
    switch (code) {
        case kUp:
            mCursor.ActivatePrevItem(1);
            break;
        case kDown:
            mCursor.ActivateNextItem(1);
            break;
        case kStart:
            // Bit 0 of the handler's options turns Start into a back key. Without a handler or
            // that bit, Start falls through and accepts like cross.
            if (mCurrentHandler != nullptr && (mCurrentHandler->getUIResponseHandlerOptions() & 1) != 0) {
                SelectItemInMenu(kSelectBack);
                break;
            }
            [[fallthrough]];
        case kCross:
            SelectItemInMenu(kSelectAccept);
            Gaud_PlayUISound(1);
            break;
        case kTriangle:
            SelectItemInMenu(kSelectBack);
            break;
        default:
            break;
    }
    return 0;
}

int32_t UIMenuVertBase::HandleMouseInput(float x, float y) {
    // The answer is 1 when the position activated nothing and the kOpen bit is clear, otherwise 0.
    if (mCursor.ActivateItemFromCursorPosition(x, y) != 0) return 0;
    return (mState & kOpen) != 0 ? 0 : 1;
}

// InitMenuSequence_func is queued behind the wait so that a derived menu's InitMenuParams runs
// after the opening animation, on a cursor the show step has already set up.
void UIMenuVertBase::BuildCustomOpenScreenSequence() {
    AppendStep(&ShowBasicMenuSequence_func);
    mSequence.AddWaitForAnim();
    AppendStep(&InitMenuSequence_func);
}

void UIMenuVertBase::BuildCustomCloseScreenSequence() {
    AppendStep(&HideBasicMenuSequence_func);
    mSequence.AddWaitForAnim();
}

TZifSequenceStatus UIMenuVertBase::ShowBasicMenuSequence_func(IZifSubscriberBase* handle, bool, void*) {
    // The down-cast holds because this step is queued by UIMenuVertBase's own open sequence.
    static_cast<UIMenuVertBase*>(MenuOf(handle))->ShowBasicMenuSequence();
    return kZifSequenceNextPass;
}

void UIMenuVertBase::ShowBasicMenuSequence() {
    // The items are in place before the movie is told to show the menu, since the movie pulls them
    // from the level on top.
    SetLevelItems();
    const char* target = mCursor.mTarget != nullptr ? mCursor.mTarget : "";
    ZifCallFunction("ShowBasicMenu", nullptr, target, 0);
    float y0 = 0.0f, y1 = 0.0f;
    // mClipPrefix serves as scratch space for the two variable paths before it receives its
    // lasting value, "<target>.menu.m", so the cursor must not be given it any earlier.
    std::snprintf(mClipPrefix, sizeof mClipPrefix, "%s.menu.m0._y", target);
    ZifGetInternalVariable(mClipPrefix, &y0);
    std::snprintf(mClipPrefix, sizeof mClipPrefix, "%s.menu.m1._y", target);
    ZifGetInternalVariable(mClipPrefix, &y1);
    std::snprintf(mClipPrefix, sizeof mClipPrefix, "%s.menu.m", target);
    UIExternCircleMenuIterator& c = mCursor;
    c.FreeHitBoxes();
    c.mVisibleRows = mVisibleRows;
    c.mClipPrefix = mClipPrefix;
    c.mPositionProperty = "_y";
    // Top and spacing come from the first two item clips, cut down to tenths. With y0 12.37 and y1
    // 40.92, the top is 12.3 and the spacing 28.5.
    c.mTop = std::floor(10.0f * y0) / 10.0f;
    c.mSpacing = std::floor(10.0f * (y1 - y0)) / 10.0f;
    c.WindowToFirstRow(0);
    // Starts the list at its target, so it opens without scrolling.
    c.mCurrentPosition = c.mTargetPosition;
    // -9999 stands for no focused item; the toggle menu's scale handling tests for the same value.
    c.mFocusedItem = -9999;
    c.mRestCheck = 1;
    c.mLoopingKind = 0;
    c.mTopMargin = 0;
    c.mBottomMargin = 0;
    c.mDeferredRedraw = 20;
    c.mUpdateMode = 1;
    // Comes after the window and margins are set, because activation works on the cursor's
    // finished layout. The toggle menu's ShowMenu chooses mInitialItem; the plain menu's Init sets
    // it to 0.
    c.ActivateItem(mInitialItem, 1);
    ZifSubscriberVariable::AddThread(Handle(), &MenuControlThread_func, true);
}

TZifSequenceStatus UIMenuVertBase::InitMenuSequence_func(IZifSubscriberBase* handle, bool, void*) {
    static_cast<UIMenuVertBase*>(MenuOf(handle))->InitMenuParams();
    return kZifSequenceAtOnce;
}

TZifSequenceStatus UIMenuVertBase::HideBasicMenuSequence_func(IZifSubscriberBase* handle, bool, void*) {
    UIMenuBase* m = MenuOf(handle);
    ZifCallFunction("HideBasicMenu", nullptr, m->mCursor.mTarget != nullptr ? m->mCursor.mTarget : "", 0);
    return kZifSequenceNextPass;
}

// ---- The general vertical menu --------------------------------------------------------------------------

UIMenuVert::UIMenuVert() {
    // One table serves the class and its rows hold member addresses, so just the global instance
    // may fill it.
    if (this != &gUIMenuVert) return;
    ValueType* t = gMenuVertVars;
    FillMenuRows(t);
    t[3] = ValueType{"md", &mItems.current.line1, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"m2", &mItems.current.line2, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"ml", &mItems.current.stateLabel, kZifVarTextPointer, {}, {}, 1};
    // This count comes from ShowMenu, while the three rows above follow whichever item is loaded
    // into the current element.
    t[6] = ValueType{"mc", &mItemCount, kZifVarInt32, {}, {}, 1};
}

void UIMenuVert::Init() {
    mCursor.mTarget = gUIMenuVertFlashUpdateList.target;
    mCursor.mItemFunction = gUIMenuVertFlashUpdateList.itemFunction;
    mCursor.mAllItemsFunction = gUIMenuVertFlashUpdateList.allItemsFunction;
    if (this == &gUIMenuVert) {
        mStaticTable = gMenuVertVars;
        mStaticCount = 7;
    }
    UIMenuBase::Init();
    mState = kClosed | kAnyState;
    mInitialItem = 0;
}

void UIMenuVert::ShowMenu(UIResponseHandler* handler, const UIMenuItemBaseSrc* items, int32_t count, int32_t,
                          eMenuAllocType alloc) {
    mItemCount = count;
    // The request is dropped silently when neither bit is set; Init sets both.
    if ((mState & (kClosed | kAnyState)) == 0) return;
    PushLevel(handler, items, count, alloc != kMenuAllocCopy);
}

// ---- The toggle menu
// ---------------------------------------------------------------------------------------

UIMenuToggle::UIMenuToggle() {
    // Set ahead of the instance test, so other instances get seven rows too.
    mVisibleRows = 7;
    if (this != &gUIMenuToggle) return;
    ValueType* t = gMenuVertTglVars;
    FillMenuRows(t);
    UIMenuToggleItem& e = mItems.current;
    // Starts behind the three common rows: 7 item rows, 6 graph texts, 8 graph values and 6
    // closing rows bring it to 30.
    int n = 3;
    t[n++] = ValueType{"id", &e.index, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"no", &e.optionCount, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"ao", &e.value, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"tt", &e.kind, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"en", &e.enabled, kZifVarBool, {}, {}, 1};
    t[n++] = ValueType{"nm", &e.name, kZifVarTextPointer, {}, {}, 1};
    t[n++] = ValueType{"ml", &e.stateLabel, kZifVarTextPointer, {}, {}, 1};
    static const char* const kGraphTexts[6] = {"n1", "n2", "p1", "p2", "p3", "p4"};
    for (int i = 0; i < 6; ++i)
        t[n++] = ValueType{kGraphTexts[i], &e.graphTexts[i], kZifVarTextPointer, {}, {}, 1};
    // The movie's odd numbers come first, so the names do not follow the array: "s3" reads
    // graphValues[1] and "s2" reads graphValues[4]. Reordering this list changes which value each
    // name shows.
    static const char* const kGraphValues[8] = {"s1", "s3", "s5", "s7", "s2", "s4", "s6", "s8"};
    for (int i = 0; i < 8; ++i)
        t[n++] = ValueType{kGraphValues[i], &e.graphValues[i], kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"fg", &e.textFunction.raw, kZifVarInt32, {}, {}, 1};
    t[n++] = ValueType{"cur", &mCurrent, kZifVarBool, {}, {}, 1};
    t[n++] = ValueType{"tl", &mTitle, kZifVarTextPointer, {}, {}, 1};
    t[n++] = ValueType{"ar", &mArrowText, kZifVarTextPointer, {}, {}, 1};
    t[n++] = ValueType{"gt", &mMode, kZifVarInt32, {}, {}, 1};
    // Among the rows filled here this one alone has a callback, NotifySetText_func, which supplies
    // the value's text.
    t[n++] = ValueType{"ct", &mSetText, kZifVarInt32, &NotifySetText_func, {}, 1};
}

// Runs from Init and again from each Hide that really closes the menu. Title, mode, save request
// and row count therefore last for one showing, and a caller must set them again before the next
// ShowMenu.
void UIMenuToggle::ResetOptions() {
    mTitle = Locale_GetString("");
    mMode = 0;
    mArrowText = "onOff";
    mSaveOnAccept = 0;
    mChanged = 0;
    mVisibleRows = 7;
    mEnableMask[0] = 0xFFFFFFFFu;
}

void UIMenuToggle::Init() {
    mCursor.mTarget = gUIMenuVertTglFlashUpdateList.target;
    mCursor.mItemFunction = gUIMenuVertTglFlashUpdateList.itemFunction;
    mCursor.mAllItemsFunction = gUIMenuVertTglFlashUpdateList.allItemsFunction;
    if (this == &gUIMenuToggle) {
        mStaticTable = gMenuVertTglVars;
        mStaticCount = static_cast<int32_t>(sizeof gMenuVertTglVars / sizeof gMenuVertTglVars[0]);
    }
    // The base Init comes first and ResetOptions last, so the menu starts with default options
    // whatever was set before.
    UIMenuBase::Init();
    mState = kClosed | kAnyState;
    ResetOptions();
}

bool UIMenuToggle::IsItemEnabled(int32_t index) const {
    // The mask is two 32-bit words: index 37 is bit 5 of word 1. An index outside 0 to 63 counts
    // as disabled, which also keeps the array access in bounds.
    if (index < 0 || index >= 64) return false;
    return ((mEnableMask[index / 32] >> (index % 32)) & 1u) != 0;
}

void UIMenuToggle::SetItemEnabled(int32_t index, bool on) {
    // Ignored outside 0 to 63, so a row beyond the mask cannot be switched on.
    if (index < 0 || index >= 64) return;
    const uint32_t bit = 1u << (index % 32);
    if (on)
        mEnableMask[index / 32] |= bit;
    else
        mEnableMask[index / 32] &= ~bit;
}

void UIMenuToggle::ShowMenu(UIResponseHandler* handler, const UIOptionRow* rows, int32_t count, int32_t,
                            eMenuAllocType alloc) {
    if (count > 64)
        Diag_Printf("menu mtgl: %d rows; rows 64 and above have no enable bit and stay disabled", count);
    // The cursor opens on the first row that is both selectable and enabled, so the enable bits
    // must be set before this call. If no row qualifies, or rows is null, mInitialItem keeps its
    // earlier value.
    for (int32_t i = 0; rows != nullptr && i < count; ++i)
        if (Selectable(rows[i].kind) && IsItemEnabled(i)) {
            mInitialItem = i;
            break;
        }
    if ((mState & (kClosed | kAnyState)) == 0) return;
    PushLevel(handler, reinterpret_cast<const UIMenuItemBaseSrc*>(rows), count, alloc != kMenuAllocCopy);
}

void UIMenuToggle::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                                      const char* label) {
    // With either pointer null the record is left as it was.
    if (dst == nullptr || src == nullptr) return;
    auto* item = reinterpret_cast<UIMenuToggleItem*>(dst);
    const auto* row = reinterpret_cast<const UIOptionRow*>(src);
    item->index = index;
    item->optionCount = row->valueCount;
    item->kind = row->kind;
    // The id is what the change function is later given; the index is the row's place in the list
    // and selects its enable bit.
    item->optionId = row->id;
    item->enabled = IsItemEnabled(index) ? 1 : 0;
    item->name = Locale_GetString(row->labelKey.get());
    item->stateLabel = label;
    item->textFunction = row->textGetter;
    gUIFaceMold.UpdateGraphingToggle(item);
    gUIFaceMold.UpdateAdjustmentGroupCountDisplay();
    // The getter's live value wins; initialValue serves rows that have none.
    item->value = row->getter ? row->getter.get()() : row->initialValue;
    // The setter is stored, not called: it runs when the player accepts.
    item->apply = row->setter;
}

// Finds the record under the cursor, or null when the list is empty or mNoActivation is set. On
// null, *index is not written, so callers give it a starting value. The pointer leads into mItems,
// so writing through it edits the menu's own record.
UIMenuToggleItem* UIMenuToggle::ActiveItem(int32_t* index) {
    const int32_t count = mItems.count;
    if (count <= 0 || mCursor.mNoActivation != 0) return nullptr;
    // Wraps the cursor's index into range: -1 with 7 items gives 6.
    const int32_t i = ((mCursor.mActiveIndex % count) + count) % count;
    if (index != nullptr) *index = i;
    return mItems.At(i);
}

// Refuses headings and items without options and logs the reason. The option test also protects
// callers that divide by optionCount.
bool UIMenuToggle::ValueCanMove(const UIMenuToggleItem& item) {
    if (!Selectable(item.kind)) {
        Diag_Printf("menu mtgl: item %d is a heading (kind %d); its value does not move", item.index,
                    item.kind);
        return false;
    }
    if (item.optionCount <= 0) {
        Diag_Printf("menu mtgl: item %d has %d options; its value does not move", item.index,
                    item.optionCount);
        return false;
    }
    return true;
}

// Changes the stored value, plays the sound and marks the menu changed, but tells nobody; callers
// follow it with ApplyChange, either at once or when a deferred drag ends.
void UIMenuToggle::ToggleItemNoCallback(int32_t delta) {
    UIMenuToggleItem* item = ActiveItem();
    if (item == nullptr) return;
    const int32_t n = item->optionCount;
    if (n <= 0) {
        Diag_Printf("menu mtgl: item %d has %d options; its value does not move", item->index, n);
        Gaud_PlayUISound(2);
        return;
    }
    // Kinds 4 and 8 stop at their ends while the others wrap. With 5 options, value 4 and delta 1,
    // the first sort stays at 4 and plays sound 2; the second goes to 0 and plays sound 4.
    const bool stops = item->kind == 4 || item->kind == 8;
    // Added in 64 bits so that a large delta cannot overflow before the range is checked.
    int64_t v = int64_t{item->value} + delta;
    bool blocked = false;
    if (v < 0) {
        if (stops) {
            v = 0;
            blocked = true;
        } else {
            // The remainder of a negative number is negative in C++, hence the second step: -7
            // with 5 options gives -2, then 3.
            v = ((v % n) + n) % n;
        }
    } else if (v >= n) {
        if (stops) {
            v = n - 1;
            blocked = true;
        } else {
            v %= n;
        }
    }
    item->value = static_cast<int32_t>(v);
    Gaud_PlayUISound(blocked ? 2 : 4);
    if (!blocked) mChanged = 1;
}

// Tells the row's change function the new value and redraws the item. The function is looked up in
// the level's source rows by index, because the record holds the setter but not the change
// function. It also runs after a move blocked at an end, as HandleInput does not ask whether the
// value moved.
void UIMenuToggle::ApplyChange() {
    int32_t index = 0;
    UIMenuToggleItem* item = ActiveItem(&index);
    if (item == nullptr) return;
    if (mDepth >= 1) {
        const UIMenuLevel& l = mLevels[mDepth - 1];
        const auto* rows = reinterpret_cast<const UIOptionRow*>(l.items);
        // The index comes from mItems, so it is checked against the level's own count before the
        // source rows are read.
        if (rows != nullptr && index < l.count && rows[index].change)
            rows[index].change.get()(item->optionId, item->value);
    }
    // Redrawn after the change function, so the movie shows the item as that function leaves it.
    mCursor.UpdateItem(mCursor.mActiveIndex, 0);
}

int32_t UIMenuToggle::HandleInput(int32_t code) {
    // The one case that returns 1; every other path through this method returns 0.
    if (code == kCircle && mMode == 4) return 1;
    int32_t active = 0;
    UIMenuToggleItem* item = ActiveItem(&active);
    switch (code) {
        case kLeft:
        case kRight:
            // Headings the pointer can activate (kinds 2 and 12) and items without options never move.
            if (item == nullptr || !IsItemEnabled(active) || !ValueCanMove(*item)) break;
            ToggleItemNoCallback(code == kLeft ? -1 : 1);
            ApplyChange();
            break;
        case kDown:
        case kUp: {
            if (item == nullptr) break;
            const int32_t step = code == kDown ? 1 : -1;
            // Searches for the nearest selectable, enabled row and stops at the list's ends
            // without wrapping. From row 2, with row 3 a heading and row 4 disabled, down finds
            // row 5 and moves the cursor by 3. If nothing is found, the cursor stays and sound 2
            // plays.
            int32_t found = -1;
            for (int32_t i = active + step; i >= 0 && i < mItems.count; i += step)
                if (Selectable(mItems.data[i].kind) && IsItemEnabled(i)) {
                    found = i;
                    break;
                }
            if (found < 0)
                Gaud_PlayUISound(2);
            else if (code == kDown)
                mCursor.ActivateNextItem(found - active);
            else
                mCursor.ActivatePrevItem(active - found);
            break;
        }
        case kCross:
        case kStart: {
            if (mDepth == 0) break;
            // Every item's setter runs, changed or not, and before onClose, so the handler finds
            // the values already applied.
            for (int32_t i = 0; i < mItems.count; ++i)
                if (mItems.data[i].apply) mItems.data[i].apply.get()(mItems.data[i].value);
            Gaud_PlayUISound(1);
            if (mCurrentHandler != nullptr) mCurrentHandler->onClose(&mItems);
            // The save must be decided before Hide, whose ResetOptions clears both flags. With a
            // save the menu stays up until _MenuToggleSaveCB hides it; otherwise it closes at
            // once.
            if (mChanged != 0 && mSaveOnAccept != 0) {
                MemCarMgrActionParam param = {};
                param.word[0] = 1;
                param.word[1] = 0;
                UI_SetMemCardAction(kSaveOptionsAction, param, &_MenuToggleSaveCB);
            } else {
                Hide();
            }
            mAccepted = 1;
            break;
        }
        case kTriangle:
            if (mDepth == 0) break;
            Hide();
            Gaud_PlayUISound(1);
            // On back, onClose gets null instead of the item array, which lets a handler tell the
            // two endings apart. No setter runs here, but changes already reported through the
            // change functions are not undone.
            if (mCurrentHandler != nullptr) mCurrentHandler->onClose(nullptr);
            mAccepted = 0;
            break;
        case kPointerSelect:
            if (item == nullptr || !IsItemEnabled(active) || !Selectable(item->kind)) break;
            // With three or more options the item takes all the focus so that the pointer can drag
            // its value. With exactly two a press moves to the other one, and with one nothing
            // happens.
            if (item->optionCount >= 3) {
                SetCurrentMenuItemGetsAllFocus(true);
            } else if (item->optionCount == 2) {
                ToggleItemNoCallback(1);
                ApplyChange();
            }
            break;
        default:
            break;
    }
    return 0;
}

void UIMenuToggle::_MenuToggleSaveCB(int32_t result) {
    // Result -1 leaves the menu open with its edited values; any other result closes it. Being
    // static, the callback names gUIMenuToggle itself.
    if (result != -1) gUIMenuToggle.Hide();
}

// Handles input for the current item alone: left and right change the value as in HandleInput, and
// pointer select marks the item as focused and enlarges it.
int32_t UIMenuToggle::LocalCurrentMenuItemHandleInput(int32_t code) {
    int32_t active = 0;
    UIMenuToggleItem* item = ActiveItem(&active);
    if (item == nullptr) return 0;
    if (code == kLeft || code == kRight) {
        if (IsItemEnabled(active) && ValueCanMove(*item)) {
            ToggleItemNoCallback(code == kLeft ? -1 : 1);
            ApplyChange();
            mCursor.UpdateItem(mCursor.mActiveIndex, 0);
        }
    } else if (code == kPointerSelect) {
        mCursor.UpdateItem(mCursor.mActiveIndex, 0);
        // The 0.15 is added once per focused item, and a previously focused item's share is taken
        // off first. From 1.0 the scale goes to 1.15 and stays there when the same item is pressed
        // again.
        if (mCursor.mActiveIndex != mCursor.mFocusedItem) {
            if (mCursor.mFocusedItem != -9999) mCursor.mScale -= 0.15f;
            mCursor.mFocusedItem = mCursor.mActiveIndex;
            mCursor.mScale += 0.15f;
        }
    }
    return 0;
}

// Turns a horizontal drag into value steps. The first call, recognised by an anchor of -1, just
// records the anchor and works out the step width; later calls measure from that anchor.
int32_t UIMenuToggle::LocalCurrentMenuItemHandleMouseInput(float x, float y) {
    int32_t active = 0;
    UIMenuToggleItem* item = ActiveItem(&active);
    if (item == nullptr) return 0;
    const int32_t xi = static_cast<int32_t>(x), yi = static_cast<int32_t>(y);
    const int32_t n = item->optionCount;
    if (mSliderAnchorX == -1) {
        // The anchor is taken even for an item that cannot move, so a refused drag reports once.
        mSliderAnchorX = xi;
        mSliderAnchorY = yi;
        if (!ValueCanMove(*item)) return 0;
        // Pixels per step: 8 options give 512 / 16 = 32, and 40 options give 512 / 48, cut to 10.
        const double step = n > 30 ? 512.0 / (1.2 * n) : 512.0 / (2.0 * n);
        mDragStep = static_cast<int32_t>(step);
        // More than 426 options would cut the width to 0, which is a divisor below.
        if (mDragStep < 1) mDragStep = 1;
        return 0;
    }
    // An item refused when the anchor was taken still arrives here on later calls; this test turns
    // it away without logging again.
    if (!Selectable(item->kind) || n <= 0) return 0;
    int32_t count = 0;
    if (xi > mSliderAnchorX + mDragStep) {
        // Counts the steps past a dead zone one step wide, rounding up. With anchor 100 and step
        // 32, x 132 does nothing, 133 to 164 give 1 and 165 gives 2. The anchor then moves to the
        // pointer, so the next step is measured from there.
        count = (xi - mSliderAnchorX - mDragStep + mDragStep - 1) / mDragStep;
        mSliderAnchorX = xi;
    } else if (xi < mSliderAnchorX - mDragStep) {
        count = -((mSliderAnchorX - xi - mDragStep + mDragStep - 1) / mDragStep);
        mSliderAnchorX = xi;
    }
    if (count != 0) {
        // With mDeferChange set the value follows the drag, but the change function waits for the
        // button release.
        if (mDeferChange != 0) {
            ToggleItemNoCallback(count);
        } else if (IsItemEnabled(active)) {
            ToggleItemNoCallback(count);
            ApplyChange();
        }
    }
    mCursor.UpdateItem(mCursor.mActiveIndex, 0);
    return 0;
}

void UIMenuToggle::LocalCurrentMenuItemHandleMouseInputOnButtonRelease(float, float) {
    int32_t active = 0;
    UIMenuToggleItem* item = ActiveItem(&active);
    if (mDeferChange != 0 && item != nullptr && IsItemEnabled(active) && Selectable(item->kind) &&
        item->optionCount > 0) {
        // A delta of 0 keeps an in-range value, marks the menu changed and plays the move sound;
        // ApplyChange then reports the drag's final value once.
        ToggleItemNoCallback(0);
        ApplyChange();
    }
    // Takes back the enlargement that pointer select added. The test keeps a release without a
    // focused item from shrinking the scale.
    if (mCursor.mFocusedItem != -9999) {
        mCursor.mScale -= 0.15f;
        mCursor.mFocusedItem = -9999;
    }
}

int32_t UIMenuToggle::HandleMouseInput(float x, float y) {
    const int32_t item = mCursor.GetItemFromCursorPosition(x, y, 0, 0.0f, 0.0f);
    // Stays -1 when no item is active, so whichever item the pointer is on counts as different.
    int32_t active = -1;
    ActiveItem(&active);
    if (item >= 0 && item < mItems.count && item != active) {
        // Headings and disabled rows still become active under the pointer, but without the
        // activation feedback. HandleInput checks both conditions again before it changes a value.
        if (Selectable(mItems.data[item].kind) && IsItemEnabled(item))
            UIExternScrollMenuIterator::DoActivationFeedback(mCursor.ActivateItem(item, 1));
        else
            mCursor.ActivateItem(item, 1);
    }
    gUIFaceMold.SetSliderHelpText();
    return 0;
}

void UIMenuToggle::OnShow() {
    const int32_t count = mItems.count;
    for (int32_t i = 0; i < mCursor.mVisibleRows && i < count; ++i) {
        const int32_t kind = mItems.data[i].kind;
        // Rows of kinds 4, 8 and 13 are drawn again once the menu is shown, limited to the first
        // mVisibleRows rows and to the items that exist.
        if (kind == 4 || kind == 8 || kind == 13) mCursor.UpdateItem(i, 0);
    }
    if (const UIMenuToggleItem* item = ActiveItem(); item != nullptr && item->kind == 13)
        gUIFaceMold.UpdateCurrentGraphingToggle();
}

void UIMenuToggle::OnHide() {
    if (mCurrentHandler != nullptr) mCurrentHandler->onHide();
}

void UIMenuToggle::Hide() {
    // Under a loading screen the menu is not closed: input is switched off, and options, thread
    // and level stay until Hide is called again.
    if (UI_ComponentManager::LoadingScreenIsVisible()) {
        DisableInput();
        return;
    }
    ResetOptions();
    // The control thread goes before the level is popped, so it does not run on a level being
    // taken down.
    ZifSubscriberVariable::RemoveThread(Handle(), &MenuControlThread_func, true);
    HideMenuAssets();
}

namespace {

// The name of a game mode as the main menu and the challenge list name it.
const char* GameModeKey(int32_t mode) {
    // A mode without a key gives null; the row then has no mode name, and ValueText falls back on
    // yes or no or the number.
    switch (mode) {
        case 0: return "UI_MM_Stroke";
        case 1: return "UI_MM_Match";
        case 2: return "UI_MM_Skins";
        case 13: return "UI_MM_Skills18";
        case 17:
        case 33: return "UI_MM_OneBall";
        case 18: return "UI_MM_Stableford";
        case 19: return "UI_bestBall";
        case 20: return "UI_fourBall";
        case 21: return "UI_AltSht";
        case 25: return "UI_BattleG";
        case 30: return "UI_greensome";
        case 31: return "UI_bloodsome";
        default: return nullptr;
    }
}

// The quick-play rows store an index into the play-now lists: the game mode, golfer, course, holes, tees or
// pins that index stands for (the course options' hole row, of four options, the hole-set kind). None for
// another row or an index outside its list.
const char* PlayNowValueText(const char* labelKey, int32_t value, int32_t optionCount, char* buffer,
                             size_t size) {
    struct ModeRow {
        const char* labelKey;
        const int32_t* modes;
        int32_t count;
    };
    // One list per number of golfers. The counts are written by hand and bound the index below, so
    // they must not exceed the lists' lengths.
    static const ModeRow kModeRows[] = {
        {"UI_glf1", gPlayNowGameModes1plr, 3},
        {"UI_glf2", gPlayNowGameModes2plr, 7},
        {"UI_glf3", gPlayNowGameModes3plr, 5},
        {"UI_glf4", gPlayNowGameModes4plr, 11},
    };
    for (const ModeRow& r : kModeRows)
        if (std::strcmp(labelKey, r.labelKey) == 0) {
            // Just the upper bound is tested here and below, because ValueText calls this with
            // values of 0 or more.
            const char* key = value < r.count ? GameModeKey(r.modes[value]) : nullptr;
            return key != nullptr ? Locale_GetString(key) : nullptr;
        }
    if (std::strcmp(labelKey, "UI_UnlkGlf") == 0) {
        constexpr int32_t kGolfers = sizeof gPlayNowGolferList / sizeof gPlayNowGolferList[0];
        // The size is checked because the next line writes buffer[0]; an empty first character
        // afterwards means no name was found.
        if (value >= kGolfers || size == 0) return nullptr;
        buffer[0] = 0;
        GetGolferName(gPlayNowGolferList[value], buffer, static_cast<uint32_t>(size));
        return buffer[0] != 0 ? buffer : nullptr;
    }
    if (std::strcmp(labelKey, "UI_Course") == 0) {
        constexpr int32_t kCourses = sizeof gPlayNowCourses / sizeof gPlayNowCourses[0];
        if (value >= kCourses) return nullptr;
        const int32_t course = CourseTable::getCourseIndex(gPlayNowCourses[value]);
        const char* name = course >= 0 ? CourseTable::getCourseLongName(course) : nullptr;
        return name != nullptr && name[0] != 0 ? name : nullptr;
    }
    // Play now's three hole selections store the index plus 1 (all eighteen, the front nine, the back nine);
    // the course options' four are the hole-set kinds themselves (0 leaves the course's set as it stands).
    if (std::strcmp(labelKey, "UI_HoleSelects") == 0) {
        // With four options value 2 asks for kind 2; with three options value 1 asks for kind 2.
        if (optionCount >= 4) return value < 4 ? Locale_GetString(UIEventInfo::HolesKey(value)) : nullptr;
        return value < 3 ? Locale_GetString(UIEventInfo::HolesKey(value + 1)) : nullptr;
    }
    // The tees' indices stand for the tee colours 2, 1 and 0.
    if (std::strcmp(labelKey, "UI_TSlcts") == 0) {
        static const char* const kTees[3] = {"UI_TeeColor2", "UI_TeeColor1", "UI_TeeColor0"};
        return value < 3 ? Locale_GetString(kTees[value]) : nullptr;
    }
    // Pin positions have no names: they are counted from 1.
    if (std::strcmp(labelKey, "UI_PinSlcts") == 0) {
        std::snprintf(buffer, size, "%d", static_cast<int>(value + 1));
        return buffer;
    }
    return nullptr;
}

}  // namespace

// Tries the named options first, then the golfer count, the play-now lists, yes or no, and last
// the bare number. The result is either a string held elsewhere or the caller's buffer, so that
// buffer must outlive its use. A null key or negative value skips the lookups by label.
const char* UIMenuToggle::ValueText(const char* labelKey, int32_t value, int32_t optionCount, char* buffer,
                                    size_t size) {
    // Options whose values the string table names, by the option's label key.
    struct Named {
        const char* labelKey;
        const char* values[5];
        // Number of valid entries in values. The lookup tests the value against it, so the null
        // padding is not passed to Locale_GetString.
        int32_t count;
    };
    // The difficulty masters' four levels are their tables' columns; the fifth is the custom level a
    // changed detail leaves them at.
    static const Named kNamed[] = {
        {"UI_SwingStyle",
         {"UI_SitDownSwing", "UI_StandUpSwing_RH", "UI_StandUpSwing_LH", "UI_NunChuckSwing", nullptr},
         4},
        {"UI_SwingDiffMstr", {"UI_Easy", "UI_Standard", "UI_Adv", "UI_NunChuckSwing", nullptr}, 4},
        {"UI_GlobDiffMstr", {"UI_Easy", "UI_Standard", "UI_Adv", "UI_DiffExpert", "UI_DiffCustom"}, 5},
        {"UI_EnviroDiffMstr", {"UI_Easy", "UI_Standard", "UI_Adv", "UI_DiffExpert", "UI_DiffCustom"}, 5},
        {"UI_AIDiffMstr", {"UI_Easy", "UI_Standard", "UI_Adv", "UI_DiffExpert", "UI_DiffCustom"}, 5},
        // The golfer editor's basics: gender 0 male, 1 female; handedness 0 right, 1 left; the difficulty
        // row's 0 leaves the settings as they are, 1 to 4 apply the master levels.
        {"UI_Gndr", {"UI_Male", "UI_Female", nullptr, nullptr, nullptr}, 2},
        {"UI_Hnd", {"UI_StandUpSwing_RH", "UI_StandUpSwing_LH", nullptr, nullptr, nullptr}, 2},
        {"UI_Difficulty", {"UI_DiffAsIs", "UI_Easy", "UI_Standard", "UI_Adv", "UI_DiffExpert"}, 5},
    };
    if (labelKey != nullptr && value >= 0) {
        // The golfer editor labels its rows with the key's text in the current language, the other menus
        // with the key itself.
        for (const Named& n : kNamed)
            if ((std::strcmp(n.labelKey, labelKey) == 0 ||
                 std::strcmp(Locale_GetString(n.labelKey), labelKey) == 0) &&
                value < n.count)
                return Locale_GetString(n.values[value]);
        // A count of golfers is shown from 1.
        if (std::strcmp(labelKey, "UI_NmGlf") == 0) {
            std::snprintf(buffer, size, "%d", static_cast<int>(value + 1));
            return buffer;
        }
        // Comes ahead of the yes-or-no rule so that a two-option play-now row can show its own
        // names.
        if (const char* text = PlayNowValueText(labelKey, value, optionCount, buffer, size)) return text;
    }
    // A switch reads no or yes.
    if (optionCount == 2 && (value == 0 || value == 1))
        return Locale_GetString(value != 0 ? "UI_Yes" : "UI_No");
    // Also catches a value past its named list: 5 in the "UI_Difficulty" row prints as "5" when
    // the row has more than two options.
    std::snprintf(buffer, size, "%d", static_cast<int>(value));
    return buffer;
}

void UIMenuToggle::NotifySetText_func(IZifSubscriber*) {
    // Works on the record loaded for the movie, which need not be the item under the cursor.
    const UIMenuToggleItem& e = gUIMenuToggle.mItems.current;
    if (e.textFunction) {
        // A row with its own text function gets the index and value, and nothing is written to
        // "ct" here.
        e.textFunction.get()(e.index, e.value);
        return;
    }
    // Without a text function the value's name (or its number) is the row's value text.
    const char* labelKey = nullptr;
    const UIMenuToggle& t = gUIMenuToggle;
    if (t.mDepth >= 1) {
        const UIMenuLevel& l = t.mLevels[t.mDepth - 1];
        const auto* rows = reinterpret_cast<const UIOptionRow*>(l.items);
        // Without an open level, or with an index outside it, the key stays null and the text
        // comes from the value alone.
        if (rows != nullptr && e.index >= 0 && e.index < l.count) labelKey = rows[e.index].labelKey.get();
    }
    char text[64];
    ZifSetInternalVariable("iTglMenu.ct", ValueText(labelKey, e.value, e.optionCount, text, sizeof text));
}
