/*
 * Moves a menu's cursor over a list of items and keeps the movie's clips in step. A full draw is a
 * pass: StartUpdate resets it, then UpdateNextElement loads one item per call into the list's
 * current record until mMoreItems becomes 0; a single item is redrawn by loading it and calling a
 * function on the target clip. The scroll cursor shows a window of rows through recycled clip
 * slots, which ScrollMenu eases into place, and measures hit boxes on demand for the pointer. The
 * circle and hex cursors replace how clips are placed, and the hex cursor also how the pointer is
 * tested.
 */
#include "ui/UIExternIterator.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "ui/UIExternArray.h"
#include "ui/UIHelpers.h"
#include "ui/ZifControllerListener.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifAllocator.h"

namespace {

// A value modulo n in 0 ... n - 1 (0 when n is 0 or less).
int32_t Mod(int32_t v, int32_t n) {
    if (n <= 0) return 0;
    // A C++ remainder takes the sign of the dividend: -1 % 5 is -1, and adding n gives 4.
    const int32_t r = v % n;
    return r < 0 ? r + n : r;
}

// Rounds down where C++ division rounds toward zero: with two columns, index -1 belongs to row -1,
// not row 0. n must not be 0.
int32_t FloorDiv(int32_t v, int32_t n) {
    const int32_t q = v / n;
    return (v % n != 0 && ((v < 0) != (n < 0))) ? q - 1 : q;
}

// A clip path made in a bounded buffer. A path that does not fit is refused (false, with a diagnostic)
// rather than cut, since a cut path could name another clip.
__attribute__((format(printf, 3, 4))) bool MakePath(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out, size, format, args);
    va_end(args);
    // vsnprintf answers the length it wanted to write without the terminator, so a length equal to
    // size has already been cut.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        Diag_Printf("menu: the clip path \"%.40s...\" is longer than %zu characters; it is not used", out, size - 1);
        return false;
    }
    return true;
}

float ReadClip(const char* path) {
    // Preset so that a property the call does not fill reads as 0.
    float v = 0.0f;
    ZifGetInternalVariable(path, &v);
    return v;
}

// Path buffers: clip properties of the hit boxes and placement, and the scale writes.
constexpr size_t kClipPathSize = 128;
// Scale paths have the tighter limit: a long clip prefix can pass everywhere else and still have
// its scale writes refused by MakePath.
constexpr size_t kScalePathSize = 40;

}  // namespace

// ---- The plain cursor ------------------------------------------------------------------------------------

int32_t UIExternMenuIterator::Count() const { return mItems != nullptr ? mItems->vGetElemCount() : 0; }

// The label is worked out from the cursor's present state, so mActiveIndex and mNoActivation must
// be up to date before this call. With TExternArray an index outside the list keeps the previous
// record and changes only its label.
void UIExternMenuIterator::Load(int32_t index) {
    if (mItems != nullptr) mItems->UpdateElementAndLabel(index, GetLabelByIndex(index));
}

// Used after Load, so that the movie function finds the wanted item in the current record.
void UIExternMenuIterator::CallOnTarget(const char* function) {
    if (function == nullptr || mTarget == nullptr) return;
    ZifCallFunction(function, nullptr, mTarget, 0);
}

void UIExternMenuIterator::UpdateNextElement() {
    // The end is noticed one call late: with three items, calls one to three load items 0 to 2 and
    // the fourth clears mMoreItems.
    if (mNextPosition < Count()) Load(mNextPosition);
    else mMoreItems = 0;
    ++mNextPosition;
}

void UIExternMenuIterator::ActivateItem(int32_t index, uint8_t) {
    const int32_t count = Count();
    if (GetIsLooping()) {
        // With five looping items -1 becomes 4 and 5 becomes 0. An empty list gets no valid index
        // here and is refused by the range test below.
        if (index < 0 && count > 0) index = count - 1;
        else if (index > count - 1) index = 0;
    }
    if (index < 0 || index >= count) return;
    const int32_t old = mActiveIndex;
    // Changed before either Load, because the scroll cursor's labels compare against it: the old
    // item must load as "ia" and the new one as "a".
    mActiveIndex = index;
    // While mNoActivation is set no item is shown as active, so there is no old one to redraw.
    if (mNoActivation == 0 && old >= 0 && old < count) {
        Load(old);
        mCurrentItem = old;
        CallOnTarget(mItemFunction);
    }
    mNoActivation = 0;
    Load(index);
    mCurrentItem = index;
    CallOnTarget(mItemFunction);
}

// ---- The scroll cursor -----------------------------------------------------------------------------------

UIExternScrollMenuIterator::UIExternScrollMenuIterator() {
    const float r = GLOBALS_GetWidescreenWidthRatio();
    // The extra width is split between both sides of a 512 unit wide screen: a ratio of 1.5 gives
    // -128 to 640, a ratio of 1 gives 0 to 512.
    mScreenLeft = -(0.5f * 512.0f * (r - 1.0f));
    mScreenRight = 512.0f + 0.5f * 512.0f * (r - 1.0f);
}

int32_t UIExternScrollMenuIterator::Rows() const {
    const int32_t c = Count();
    // Rounded up so that a partly filled last row counts: 7 items in 2 columns make 4 rows.
    return c <= 0 ? 0 : (c + Columns() - 1) / Columns();
}

int32_t UIExternScrollMenuIterator::RowOf(int32_t index) const { return FloorDiv(index, Columns()); }

// The window owns one row of clips more than it shows, for the row sliding in or out, and rows
// reuse them in turn. With 4 visible rows and 2 columns, item 13 is in row 6, column 1; 6 modulo 5
// is slot row 1, so it uses slot 3. Without a window an item is its own slot.
int32_t UIExternScrollMenuIterator::SlotOf(int32_t index) const {
    if (mVisibleRows == -1) return index;
    return ColumnOf(index) + Mod(RowOf(index), mVisibleRows + 1) * Columns();
}

const char* UIExternScrollMenuIterator::GetLabelByIndex(int32_t index) {
    if (mNoActivation != 0) return "ia";
    if (GetIsLooping()) {
        const int32_t count = Count();
        // Both sides are reduced because indexes may run past the ends of a looping list: among
        // five items, index 5 is the same item as 0.
        return Mod(index, count) == Mod(mActiveIndex, count) ? "a" : "ia";
    }
    return index == mActiveIndex ? "a" : "ia";
}

// For kind 2 the answer depends on where the cursor is. With 10 items and 4 visible rows it is
// false while the window starts at row 0 and the active index is 0 to 3, and true otherwise.
// Methods that move the window or cursor therefore take the answer once and keep it.
bool UIExternScrollMenuIterator::GetIsLooping() {
    if (mVisibleRows == -1) return false;
    switch (mLoopingKind) {
        case 1: return true;
        case 2:
            if (Count() <= mVisibleRows) return false;
            return !(mActiveIndex >= 0 && mActiveIndex <= mVisibleRows - 1 && mFirstRow == 0);
        default: return false;
    }
}

void UIExternScrollMenuIterator::StartUpdate() {
    // UpdateNextElement advances before it loads, so starting at -1 makes its first windowed call
    // deliver column 0 of row 0.
    mColumnCursor = -1;
    mNextPosition = 0;
    mMoreItems = 1;
    mFirstUpdate = 1;
    mDisplayedFirst = -1;
    mDisplayedLast = -1;
    ArrowUpdate();
    if (mTarget != nullptr) {
        // The movie says whether it has a scroll bar; until a reply begins with "1",
        // ScrollBarUpdate sends nothing.
        char reply[256] = {};
        ZifCallFunction("UseScrollBar", reply, mTarget, 0);
        mScrollBar = reply[0] == '1' ? 1 : 0;
    }
    ScrollBarUpdate();
}

void UIExternScrollMenuIterator::UpdateNextElement() {
    const int32_t v = mVisibleRows;
    if (v == -1) {
        UIExternMenuIterator::UpdateNextElement();
        return;
    }
    const int32_t columns = Columns();
    if (++mColumnCursor >= columns) {
        mColumnCursor = 0;
        ++mNextPosition;
    }
    const int32_t count = Count();
    const int32_t rows = Rows();
    const bool looping = GetIsLooping();
    // Mode 0 fills the clips in plain order from the first row of the window, and includes the
    // extra row when the list has one.
    if (mUpdateMode == 0) {
        const int32_t r = mFirstRow + mNextPosition;
        const int32_t e = mColumnCursor + columns * r;
        if (mNextPosition >= v + 1 || (!looping && (r >= rows || e >= count))) {
            mMoreItems = 0;
            return;
        }
        // Changes the index only in a looping list, where elements past the end start again at the
        // top.
        Load(Mod(e, count));
        return;
    }
    // Recycled slots: slot row k receives the row that slot k shows now.
    const int32_t p = v + 1;
    // base is the first row of the recycling cycle that holds mFirstRow. With 5 slot rows and
    // first row 7, base is 5: slot rows 0 and 1 have already moved on to rows 10 and 11, and slot
    // rows 2 to 4 hold rows 7 to 9. This must agree with SlotOf, or later single redraws would hit
    // the wrong clips.
    const int32_t base = FloorDiv(mFirstRow, p) * p;
    const int32_t r = mNextPosition + base + (mNextPosition < Mod(mFirstRow, p) ? p : 0);
    const int32_t e = mColumnCursor + columns * r;
    if ((mNextPosition >= v + 1 && mUpdateMode == 1) || (!looping && (r >= rows || e >= count))) {
        // Mode 1 is the only one in which ScrollMenu runs its draw pass, so the clips are first
        // filled here before scrolling takes them over.
        mUpdateMode = 1;
        mMoreItems = 0;
        return;
    }
    Load(Mod(e, count));
    if (mFirstUpdate != 0) {
        mFirstUpdate = 0;
        mDisplayedFirst = -1;
        mDisplayedLast = -1;
    } else {
        if (r < mDisplayedFirst) mDisplayedFirst = r;
        if (r > mDisplayedLast) mDisplayedLast = r;
    }
}

// Sets the goal, not the present position: ScrollMenu eases toward it, and a caller that wants a
// jump copies mTargetPosition to mCurrentPosition. With top 100, spacing 20, 4 visible rows and
// first row 3, the target is 40, which puts row 3 at 40 + 3 x 20 = 100; the fade edges are 80 and
// 180.
void UIExternScrollMenuIterator::WindowToFirstRow(int32_t first) {
    if (mVisibleRows == -1) return;
    // The grid window starts on an even row: 5 becomes 4.
    if (mGridMode != 0) first -= first % 2;
    mFirstRow = first;
    mUpperFadeEdge = mTop - mSpacing;
    mTargetPosition = mTop - static_cast<float>(first) * mSpacing;
    mLowerFadeEdge = mTop + static_cast<float>(mVisibleRows) * mSpacing;
}

void UIExternScrollMenuIterator::ArrowUpdate() {
    // The arrow paths are fixed rather than built from mClipPrefix, so every cursor that owns the
    // arrows writes the same two clips.
    if (mArrowOwner == 0) return;
    const int32_t up = mFirstRow > 0 ? 1 : 0;
    const int32_t down =
        mFirstRow + mVisibleRows < F2I32(static_cast<float>(Count()) / static_cast<float>(Columns()) + 0.5f) ? 1 : 0;
    ZifSetInternalVariable("_root.iTbox.upArrow._x", mArrowX - 16.0f);
    ZifSetInternalVariable("_root.iTbox.upArrow._y", mArrowUpY);
    ZifSetInternalVariable("_root.iTbox.upArrow._visible", up);
    ZifSetInternalVariable("_root.iTbox.downArrow._x", mArrowX - 16.0f);
    ZifSetInternalVariable("_root.iTbox.downArrow._y", mArrowDownY);
    ZifSetInternalVariable("_root.iTbox.downArrow._visible", down);
}

void UIExternScrollMenuIterator::ScrollBarUpdate() {
    if (mVisibleRows == -1 || mScrollBar == 0 || mTarget == nullptr) return;
    // The largest first row the bar can reach: 10 rows with 4 visible give 6, or 7 for looping
    // kind 3. A list shorter than the window gives 0.
    int32_t largest = Rows() - mVisibleRows + (mLoopingKind == 3 ? 1 : 0);
    if (largest < 0) largest = 0;
    char first[12], last[12], rows[12];
    std::snprintf(first, sizeof first, "%d", mFirstRow);
    std::snprintf(last, sizeof last, "%d", largest);
    std::snprintf(rows, sizeof rows, "%d", mVisibleRows);
    ZifCallFunction("UpdateScrollBar", nullptr, mTarget, 3, first, last, rows);
}

void UIExternScrollMenuIterator::ListReset() {
    mActiveIndex = 0;
    mNoActivation = 1;
    WindowToFirstRow(0);
    // Jumps to the top without a scroll.
    mCurrentPosition = mTargetPosition;
    mFirstUpdate = 1;
    mDisplayedFirst = -1;
    mDisplayedLast = -1;
    // The boxes hold measured clip positions and scales; freeing them makes the next user measure
    // again.
    FreeHitBoxes();
}

// Moves the cursor, and the window when scroll is set, then redraws the old and the new item.
// Answers 0 after a move and 1 for an index outside a list that does not loop; callers pass the
// answer to DoActivationFeedback.
int32_t UIExternScrollMenuIterator::ActivateItem(int32_t index, uint8_t scroll) {
    const int32_t v = mVisibleRows;
    if (v == -1) {
        UIExternMenuIterator::ActivateItem(index, scroll);
        ArrowUpdate();
    }
    const int32_t count = Count();
    const int32_t row = RowOf(index);
    const bool looping = GetIsLooping();
    if (!looping && (index < 0 || index >= count)) {
        ArrowUpdate();
        // Kind 2 wraps by calling itself with an index that exists, so it goes only one level
        // deep. With 3 items in a window of 4, index -1 leads to item 2 and index 3 to item 0.
        if (mLoopingKind == 2) {
            if (v < count && index < 0) {
                // Refused: the list does not wrap upwards while its top is shown.
            } else if (count == 0) {
                UIExternMenuIterator::ActivateItem(0, 1);
            } else {
                ActivateItem(index < 0 ? count - 1 : 0, 1);
            }
        }
        return 1;
    }
    // The margins are the rows kept in view beyond the cursor. Near the top of a plain list the
    // upper one shrinks to the rows that exist: at row 0 it is 0, so the window is not asked to
    // start at row -1.
    int32_t top = mTopMargin;
    int32_t bottom = mBottomMargin;
    if (!looping && mLoopingKind != 3) {
        if (row < top) top = row;
        if (Rows() - row < bottom) bottom = Rows() - row;
    }
    bool immediate = false;
    if (scroll != 0) {
        // With 5 visible rows, margins of 1 and first row 3, moving to row 3 sets the first row to
        // 2. With first row 0, moving to row 4 leaves 5 - 4 = 1 row, which is within the lower
        // margin, and the first row becomes 4 + 1 - 5 + 1 = 1.
        if (row - mFirstRow < top) WindowToFirstRow(row - top);
        else if (v - (row - mFirstRow) <= bottom) WindowToFirstRow(row + bottom - v + 1);
        else immediate = true;
    } else {
        immediate = true;
    }
    const int32_t old = mActiveIndex;
    mActiveIndex = index;
    // Not forced: an old item whose row is no longer displayed has no clip of its own to redraw.
    if (mNoActivation == 0 && old != index && count > 0) UpdateItem(old, 0);
    mNoActivation = 0;
    if (mDeferredRedraw == 0 || immediate) {
        mRedrawPending = 0;
        UpdateItem(mActiveIndex, 1);
    } else {
        // The window is about to move, so ScrollMenu draws the new item when the scroll has
        // arrived.
        mRedrawPending = 1;
    }
    ArrowUpdate();
    ScrollBarUpdate();
    return 0;
}

void UIExternScrollMenuIterator::ActivatePrevColumn(int32_t n) {
    const int32_t columns = Columns();
    int32_t column = ColumnOf(mActiveIndex) - n;
    // The column wraps within its row: column 0 of 3 goes back to column 2. The count is added
    // only once, so n must not exceed the number of columns.
    if (column < 0) column += columns;
    DoActivationFeedback(ActivateItem(RowOf(mActiveIndex) * columns + column, 0));
}

void UIExternScrollMenuIterator::ActivateNextColumn(int32_t n) {
    const int32_t columns = Columns();
    const int32_t column = Mod(ColumnOf(mActiveIndex) + n, columns);
    DoActivationFeedback(ActivateItem(RowOf(mActiveIndex) * columns + column, 0));
}

void UIExternScrollMenuIterator::DoActivationFeedback(int32_t noise) {
    if (noise == kMenuNoiseMoved) {
        Gaud_PlayUISound(0);
        ZifControllerListener::DoRollOverRumble();
    } else if (noise == kMenuNoiseRefused) {
        Gaud_PlayUISound(2);
    }
}

// Redraws one item outside a pass. Without force only rows in the displayed range are drawn; with
// force the row does not matter, and an index past the end of a plain list goes to
// mEmptySlotFunction so its recycled clip does not keep an old item.
void UIExternScrollMenuIterator::UpdateItem(int32_t index, uint8_t force) {
    const int32_t count = Count();
    if (mVisibleRows == -1) {
        Load(Mod(index, count));
        CallOnTarget(mItemFunction);
        return;
    }
    const int32_t r = RowOf(index);
    // Both cursors are borrowed for the call and restored below, so a pass in progress goes on
    // where it was.
    const int32_t keptColumn = mColumnCursor;
    const int32_t keptCurrent = mCurrentItem;
    mColumnCursor = ColumnOf(index);
    // The clip slot, not the item index: the same item moves to other slots as the window scrolls.
    mCurrentItem = SlotOf(index);
    if (!GetIsLooping() && (index < 0 || index >= count)) {
        if (force != 0 && index >= count && mEmptySlotFunction != nullptr) CallOnTarget(mEmptySlotFunction);
    } else if (force != 0 || (r >= mDisplayedFirst && r <= mDisplayedLast)) {
        Load(Mod(index, count));
        CallOnTarget(mItemFunction);
    }
    mColumnCursor = keptColumn;
    mCurrentItem = keptCurrent;
}

// One step of the scroll: scale the active item, place and fade the clips, refill those whose row
// changed, then move the position closer to its target. Scaling runs first because placement uses
// the scales.
void UIExternScrollMenuIterator::ScrollMenu() {
    const bool scaled = UpdateActiveItemScaling();
    const float delta = mTargetPosition - mCurrentPosition;
    // A redraw postponed by ActivateItem is delivered once the position equals its target.
    if (delta == 0.0f && mRedrawPending != 0) {
        mRedrawPending = 0;
        UpdateItem(mActiveIndex, GetIsLooping() ? 1 : 0);
        return;
    }
    // At rest with scaling settled and the displayed range known, the clips already stand where
    // they should, so the draw pass is skipped.
    if (!scaled && mRestCheck != 0 && delta == 0.0f && mDisplayedFirst != -1 && mDisplayedLast != -1) {
        ArrowUpdate();
        return;
    }
    if (mVisibleRows == -1 || mUpdateMode != 1) {
        ArrowUpdate();
        return;
    }
    // Draw pass: V + 1 rows from the first row that reaches below the upper fade edge.
    mFirstUpdate = 1;
    const bool looping = GetIsLooping();
    const int32_t count = Count();
    const int32_t columns = Columns();
    const int32_t v = mVisibleRows;
    // With upper fade edge 80, spacing 20 and position 30, this is 50 / 20 = 2.5, rounded up to
    // row 3, which stands at 90. At rest, with position 40, it is row 2, exactly on the edge and
    // so invisible.
    int32_t r0 = mSpacing != 0.0f ? F2I32(std::ceil((mUpperFadeEdge - mCurrentPosition) / mSpacing)) : mFirstRow;
    if (!looping && r0 < 0) r0 = 0;
    if (mClipPrefix != nullptr)
        for (int32_t r = r0; r <= r0 + v; ++r) {
            const int32_t s = Mod(r, v + 1);
            const float pos = mCurrentPosition + static_cast<float>(r) * mSpacing;
            float alpha = 100.0f;
            // Rows fade over one spacing at both ends: with top 100 and spacing 20, a row at 90
            // gets 100 - 100 x 10 / 20 = 50.
            if (pos <= mUpperFadeEdge || pos >= mLowerFadeEdge) alpha = 0.0f;
            else if (pos < mTop) alpha = 100.0f - 100.0f * (mTop - pos) / mSpacing;
            else if (pos > mLowerFadeEdge - mSpacing)
                alpha = 100.0f - 100.0f * (pos - (mLowerFadeEdge - mSpacing)) / mSpacing;
            // Compared with the range of the previous draw, which is replaced only after the loop:
            // a row that was not in it takes over a slot still filled with another row's item.
            const bool outside = r < mDisplayedFirst || r > mDisplayedLast;
            char path[128];
            if (columns == 1) {
                SetItemPos(s, pos);
                if (!looping && r >= count) alpha = 0.0f;
                std::snprintf(path, sizeof path, "%s%d._alpha", mClipPrefix, s);
                ZifSetInternalVariable(path, alpha);
                if (outside) UpdateItem(r, 1);
            } else {
                for (int32_t c = 0; c < columns; ++c) {
                    SetItemPos(s, c, pos);
                    // alpha may stay 0 for the remaining columns, since their items lie past the
                    // end as well.
                    if (!looping && c + r * columns >= count) alpha = 0.0f;
                    std::snprintf(path, sizeof path, "%s%d._alpha", mClipPrefix, c + columns * s);
                    ZifSetInternalVariable(path, alpha);
                    if (outside) UpdateItem(c + r * columns, 1);
                }
            }
        }
    mDisplayedFirst = r0;
    mDisplayedLast = r0 + v;
    // Motion: a quarter of the remaining distance a frame, at most ten rows, snapped when very close.
    if (delta > -0.001f && delta < 0.001f) {
        mCurrentPosition = mTargetPosition;
        // Drawn again on arrival, forced when looping because the active index may then lie
        // outside the displayed rows.
        UpdateItem(mActiveIndex, looping ? 1 : 0);
    } else if (mSpacing != 0.0f) {
        // Measured in rows: 8 rows away moves 2 rows, 60 rows away would move 15 and is held to
        // 10.
        float step = delta / mSpacing * 0.25f;
        if (step > 10.0f) step = 10.0f;
        if (step < -10.0f) step = -10.0f;
        mCurrentPosition += step * mSpacing;
    } else {
        mCurrentPosition = mTargetPosition;
    }
    ArrowUpdate();
}

void UIExternScrollMenuIterator::SetItemPos(int32_t index, float pos) {
    if (mClipPrefix == nullptr || mPositionProperty == nullptr) return;
    const float placed = AdjustPositionForActiveItemScaling(index, mSpacing, pos);
    char path[128];
    std::snprintf(path, sizeof path, "%s%d.%s", mClipPrefix, index, mPositionProperty);
    ZifSetInternalVariable(path, placed);
    // Follows the write because it reads the position back from the clip; this keeps the pointer's
    // boxes on moving items.
    UpdateHitBoxArray(mClipPrefix, index);
}

void UIExternScrollMenuIterator::SetItemPos(int32_t row, int32_t column, float pos) {
    SetItemPos(column + row * Columns(), pos);
}

void UIExternScrollMenuIterator::Close() {
    // The list is flushed while the pointer is still held; afterwards the cursor has no items,
    // target or window until it is set up again.
    if (mItems != nullptr) mItems->vFlush();
    mItems = nullptr;
    mUpdateTrigger = 0;
    mMoreItems = 0;
    mNextPosition = 0;
    mTarget = nullptr;
    mItemFunction = nullptr;
    mAllItemsFunction = nullptr;
    mEmptySlotFunction = nullptr;
    mCurrentItem = -1;
    mActiveIndex = 0;
    mNoActivation = 1;
    mLoopingKind = 0;
    mFirstRow = 0;
    mColumns = 1;
    mColumnCursor = 0;
    mVisibleRows = -1;
    mClipPrefix = nullptr;
    mPositionProperty = nullptr;
    mTop = mSpacing = mCurrentPosition = mTargetPosition = 0.0f;
    mFirstUpdate = 1;
    mDisplayedFirst = -1;
    mDisplayedLast = -1;
    mUpdateMode = 0;
    mFocusedItem = -9999;
    FreeHitBoxes();
}

// ---- Pointer hit boxes and active-item scaling -----------------------------------------------------------

void UIExternScrollMenuIterator::FreeHitBoxes() {
    // A null mHitBoxes means not measured yet, and is what makes the pointer and scaling methods
    // call InitHitBoxArray.
    ZifAllocator::aFree(mHitBoxes);
    mHitBoxes = nullptr;
    mHitBoxCount = 0;
    mHitOriginX = mHitOriginY = 0.0f;
    mHitBoxHeight = mHitBoxWidth = 0.0f;
}

void UIExternScrollMenuIterator::InitHitBoxArray(const char* prefix) {
    FreeHitBoxes();
    // Without a window there are no clip slots to box: the pointer hits nothing in such a menu.
    if (prefix == nullptr || mVisibleRows < 0) return;
    const int32_t columns = Columns();
    // Multiplied in 64 bits so that large counts are refused below instead of overflowing.
    const int64_t wanted = (int64_t{mVisibleRows} + 1) * columns;
    if (wanted > 0x100000) {
        Diag_Printf("menu: %lld hit boxes are refused", static_cast<long long>(wanted));
        return;
    }
    const int32_t count = static_cast<int32_t>(wanted);
    char path[kClipPathSize];
    // The origin: the first clip's three ancestors' positions summed.
    float ox = 0.0f, oy = 0.0f;
    // A clip's position is relative to its parent, so the ancestors' offsets are added to every
    // box.
    for (const char* up : {"_parent.", "_parent._parent.", "_parent._parent._parent."}) {
        if (!MakePath(path, sizeof path, "%s%d.%s%s", prefix, 0, up, "_x")) return;
        ox += ReadClip(path);
        if (!MakePath(path, sizeof path, "%s%d.%s%s", prefix, 0, up, "_y")) return;
        oy += ReadClip(path);
    }
    auto* boxes =
        static_cast<UIMenuHitBox*>(ZifAllocator::aAlloc(sizeof(UIMenuHitBox) * static_cast<size_t>(count)));
    if (boxes == nullptr) {
        Diag_Printf("menu: no room for %d hit boxes; the pointer hits nothing until they can be had", count);
        return;
    }
    for (int32_t i = 0; i < count; ++i) boxes[i] = {0.0f, 0.0f, 0.0f};
    // Stored before the loop because UpdateHitBoxArray checks and writes these members and adds
    // the origin.
    mHitBoxes = boxes;
    mHitBoxCount = count;
    mHitOriginX = ox;
    mHitOriginY = oy;
    const int32_t first = mFirstRow * columns;
    for (int32_t i = 0; i < count; ++i) {
        // Consecutive items starting at the window's first row cover each slot once, wherever
        // recycling has put them.
        const int32_t slot = SlotOf(first + i);
        if (slot < 0 || slot >= count) continue;
        if (!MakePath(path, sizeof path, "%s%d.%s", prefix, slot, "_x")) {
            // Dropping everything leaves null, so callers see no boxes rather than half-measured
            // ones.
            FreeHitBoxes();
            return;
        }
        boxes[slot].x = ox + ReadClip(path);
        UpdateHitBoxArray(prefix, slot);
        if (!MakePath(path, sizeof path, "%s%d.%s", prefix, slot, "_xscale")) {
            FreeHitBoxes();
            return;
        }
        boxes[slot].scale = ReadClip(path) / 100.0f;
    }
    // Width and height come only from boxes that exist: one box, or none, measures nothing.
    auto dx = [&](int32_t a, int32_t b) { return a < count && b < count ? boxes[a].x - boxes[b].x : 0.0f; };
    auto dy = [&](int32_t a, int32_t b) { return a < count && b < count ? boxes[a].y - boxes[b].y : 0.0f; };
    mHitBoxWidth = dx(1, 0);
    if (mColumnMajor != 0 && columns > 1) {
        // In column-major order the next item is below and the next column starts mVisibleRows
        // slots on, so the two steps swap roles.
        mHitBoxWidth = dx(mVisibleRows, 0);
        mHitBoxHeight = dy(1, 0);
    } else {
        const int32_t f = mFirstRow < 0 ? 0 : mFirstRow;
        // Each pair is an item and the one a row above it. With 2 columns and first row 0 the
        // pairs are items 3 and 1, 2 and 0, 1 and 0; the first whose lower slot exists gives the
        // row height.
        const int32_t pairs[3][2] = {
            {(f + 1) * columns + 1, f * columns + 1}, {(f + 1) * columns, f * columns}, {f + 1, f}};
        mHitBoxHeight = 0.0f;
        for (const auto& p : pairs) {
            const int32_t a = SlotOf(p[0]);
            if (a >= 0 && a < count) {
                mHitBoxHeight = dy(a, SlotOf(p[1]));
                break;
            }
        }
    }
    // A height that could not be measured as positive becomes 200, so rectangles still have an
    // extent.
    if (mHitBoxHeight <= 0.0f) mHitBoxHeight = 200.0f;
}

void UIExternScrollMenuIterator::UpdateHitBoxArray(const char* prefix, int32_t slot) {
    if (slot < 0 || slot >= mHitBoxCount || mVisibleRows == 0 || mHitBoxes == nullptr || prefix == nullptr)
        return;
    char path[kClipPathSize];
    if (!MakePath(path, sizeof path, "%s%d.%s", prefix, slot, "_y")) return;
    mHitBoxes[slot].y = mHitOriginY + ReadClip(path);
    // A single column keeps the x measured by InitHitBoxArray; only its y follows the scroll.
    if (Columns() > 1) {
        if (!MakePath(path, sizeof path, "%s%d.%s", prefix, slot, "_x")) return;
        mHitBoxes[slot].x = mHitOriginX + ReadClip(path);
    }
}

// Gives an item's rectangle, measuring the boxes first if needed. A negative index answers true
// without writing the rectangle, so the outputs may be read only for an index of 0 or more.
bool UIExternScrollMenuIterator::GetItemRectUsingCustomPrefix(const char* prefix, int32_t index, float* left,
                                                              float* top, float* right, float* bottom,
                                                              uint8_t exact) {
    if (mVisibleRows == 0) return false;
    if (mHitBoxes == nullptr) InitHitBoxArray(prefix);
    if (mHitBoxes == nullptr) return false;
    if (index < 0) return true;
    const int32_t slot = SlotOf(index);
    if (slot < 0 || slot >= mHitBoxCount) return false;
    const UIMenuHitBox& box = mHitBoxes[slot];
    // In a single column the whole width of the screen belongs to the item unless the caller asks
    // for the exact box.
    if (Columns() == 1 && exact == 0) {
        *left = mScreenLeft;
        *right = mScreenRight;
    } else {
        *left = box.x;
        *right = box.x + mHitBoxWidth * box.scale;
        // Items of a row touch: a neighbour well to the right ends this item.
        if (slot + 1 < mHitBoxCount && mHitBoxes[slot + 1].x - box.x > 10.0f) *right = mHitBoxes[slot + 1].x;
    }
    *top = box.y;
    *bottom = box.y + mHitBoxHeight * box.scale;
    const int32_t lastRow = Rows() - 1;
    // Column-major items run down the columns, so the row is the index modulo the number of rows.
    const int32_t row = mColumnMajor != 0 ? Mod(index, lastRow + 1) : RowOf(index);
    // The end rows reach one height further out, so a pointer slightly beyond the list still hits
    // them. At y 100 and height 20 the first row spans 80 to 120 and the last 100 to 140.
    if (index == 0 || row == 0) *top = box.y - mHitBoxHeight;
    if (index == Count() - 1 || row == lastRow) *bottom = box.y + 2.0f * mHitBoxHeight;
    return true;
}

// Gives a rectangle to the rows just outside the window, which have no box of their own in view:
// each borrows the box of the neighbouring visible row, shifted by one height. With first row 3
// and 4 visible rows, row 2 uses row 3's box moved up and row 7 uses row 6's moved down.
bool UIExternScrollMenuIterator::TryScrollingUpOrDown(int32_t index, float* left, float* top, float* right,
                                                      float* bottom) {
    if (mHitBoxes == nullptr || mColumns == 0 || index < 0) return false;
    const int32_t columns = Columns();
    const int32_t row = RowOf(index);
    int32_t neighbour;
    float shift;
    if (row == mFirstRow - 1) {
        neighbour = index + columns;
        shift = -mHitBoxHeight;
    } else if (row == mFirstRow + mVisibleRows) {
        neighbour = index - columns;
        shift = mHitBoxHeight;
    } else {
        return false;
    }
    const int32_t slot = SlotOf(neighbour);
    if (slot < 0 || slot >= mHitBoxCount) return false;
    const UIMenuHitBox& box = mHitBoxes[slot];
    if (columns == 1) {
        *left = mScreenLeft;
        *right = mScreenRight;
    } else {
        *left = box.x;
        *right = box.x + mHitBoxWidth;
    }
    *top = box.y + shift;
    *bottom = *top + mHitBoxHeight;
    return true;
}

int32_t UIExternScrollMenuIterator::GetItemFromCursorPosition(float x, float y, uint8_t nearest,
                                                              float offsetX, float offsetY) {
    return GetItemFromCursorPositionUsingCustomPrefix(mClipPrefix, x, y, nearest, offsetX, offsetY);
}

// Finds the item under the pointer, or -1. With nearest 0 an item's rectangle must contain the
// point and the offsets are not used; otherwise the closest clip wins, measured from its position
// plus the offsets.
int32_t UIExternScrollMenuIterator::GetItemFromCursorPositionUsingCustomPrefix(const char* prefix, float x,
                                                                               float y, uint8_t nearest,
                                                                               float offsetX, float offsetY) {
    if (nearest != 0 && (x < mScreenLeft || x > mScreenRight)) return -1;
    const int32_t count = Count();
    if (count <= 0 || prefix == nullptr) return -1;
    if (mHitBoxes == nullptr) InitHitBoxArray(prefix);
    if (mHitBoxes == nullptr) return -1;
    const int32_t v = mVisibleRows;
    auto visible = [&](int32_t i) {
        const int32_t r = RowOf(i);
        // The extra row of clips is left out: only the rows the window is meant to show count.
        return v == -1 || (r >= mFirstRow && r <= mFirstRow + v - 1);
    };
    // The active item first, then every other in index order.
    auto visit = [&](auto&& test) -> int32_t {
        // Where rectangles overlap, the active item keeps the pointer, so the cursor does not jump
        // between neighbours.
        if (mActiveIndex >= 0 && mActiveIndex < count && test(mActiveIndex)) return mActiveIndex;
        for (int32_t i = 0; i < count; ++i)
            if (i != mActiveIndex && test(i)) return i;
        return -1;
    };
    if (nearest == 0) {
        return visit([&](int32_t i) {
            float l = 0, t = 0, r = 0, b = 0;
            if (visible(i)) {
                if (!GetItemRectUsingCustomPrefix(prefix, i, &l, &t, &r, &b, 0)) return false;
                if (l < mScreenLeft) l = mScreenLeft;
                if (r > mScreenRight) r = mScreenRight;
            } else if (mPointerScrolling == 0 || !TryScrollingUpOrDown(i, &l, &t, &r, &b)) {
                return false;
            }
            // A point exactly on an edge is outside.
            return l < x && x < r && t < y && y < b;
        });
    }
    char path[kClipPathSize];
    int32_t best = -1;
    // This is 1024 squared, so a clip 1024 or more units away is not chosen.
    float bestD2 = 1048576.0f;
    auto consider = [&](int32_t item, int32_t clipItem, float shift) {
        if (!MakePath(path, sizeof path, "%s%d", prefix, SlotOf(clipItem))) return;
        float cx = 0.0f, cy = 0.0f;
        UIGetXYWidthHeight(path, &cx, &cy, nullptr, nullptr, 1);
        cy += shift;
        const float dx = x - (cx + offsetX);
        const float dy = y - (cy + offsetY);
        const float d2 = dx * dx + dy * dy;
        if (d2 < bestD2) {
            bestD2 = d2;
            best = item;
        }
    };
    // The test answers false each time, so visit serves as a loop over all items. The active item
    // comes first and the comparison is strict, so it wins a tie.
    visit([&](int32_t i) {
        if (visible(i)) consider(i, i, 0.0f);
        return false;
    });
    if (mPointerScrolling != 0 && v > 0) {
        const int32_t columns = Columns();
        // The row above the window is judged by the clips of the first visible row, shifted up by
        // one height; the row below likewise by the last visible row.
        if (mFirstRow > 0)
            for (int32_t c = 0; c < columns; ++c) {
                const int32_t item = (mFirstRow - 1) * columns + c;
                if (item >= 0 && item < count) consider(item, item + columns, -mHitBoxHeight);
            }
        const int32_t last = mFirstRow + v - 1;
        if ((last + 1) * columns < count)
            for (int32_t c = 0; c < columns; ++c) {
                const int32_t item = (last + 1) * columns + c;
                if (item < count) consider(item, item - columns, mHitBoxHeight);
            }
    }
    return best;
}

int32_t UIExternScrollMenuIterator::ActivateItemFromCursorPosition(float x, float y) {
    return ActivateItemFromCursorPositionUsingCustomPrefix(mClipPrefix, x, y);
}

// Answers 0 when nothing is hit, 1 when the item is already active, and 2 when another item was
// hit and passed to ActivateItem. Scrolling is allowed there, so pointing at a row just outside
// the window brings it in.
int32_t UIExternScrollMenuIterator::ActivateItemFromCursorPositionUsingCustomPrefix(const char* prefix,
                                                                                    float x, float y) {
    if (Count() <= 0) return 0;
    const int32_t item = GetItemFromCursorPositionUsingCustomPrefix(prefix, x, y, mGridMode, 27.0f, 27.0f);
    if (item < 0) return 0;
    if (item == mActiveIndex) return 1;
    DoActivationFeedback(ActivateItem(item, 1));
    return 2;
}

// Eases each box's scale toward its goal and writes it to the clip. The answer tells ScrollMenu
// whether a scale still moved, which keeps it from resting too early.
bool UIExternScrollMenuIterator::UpdateActiveItemScaling() {
    if (mDisplayedFirst < 0 || mActiveIndex < 0 || mClipPrefix == nullptr) return false;
    if (mHitBoxes == nullptr) InitHitBoxArray(mClipPrefix);
    if (mHitBoxes == nullptr) return false;
    const int32_t columns = Columns();
    const int32_t count = Count();
    const int32_t v = mVisibleRows;
    const float rate = RowOf(mActiveIndex) < mDisplayedFirst ? 0.08f : 0.25f;
    float others = 1.0f;
    if (v > 1)
        others = 1.0f - (mScale - 1.0f) / static_cast<float>(v - 1);
    else if (v == 1 && count > 1)
        others = 1.0f - (mScale - 1.0f) / static_cast<float>(count - 1);
    const bool looping = GetIsLooping();
    const int32_t active = looping ? Mod(mActiveIndex, count) : mActiveIndex;
    bool changed = false;
    char path[kScalePathSize];
    for (int32_t i = 0; i < mHitBoxCount; ++i) {
        const int32_t e = mDisplayedFirst * columns + i;
        const int32_t slot = SlotOf(e);
        if (slot < 0 || slot >= mHitBoxCount) continue;
        const bool isActive = (looping ? Mod(e, count) : e) == active;
        const float target = isActive ? mScale : others;
        UIMenuHitBox& box = mHitBoxes[slot];
        // Close enough counts as arrived; without this the shrinking steps would keep reporting a
        // change long after they stopped being visible.
        if (std::fabs(target - box.scale) <= 0.001f) continue;
        // At rate 0.25, going from 1 to 1.3 gives 1.075 and then 1.13125.
        box.scale += (target - box.scale) * rate;
        const int32_t percent = F2I32(100.0f * box.scale);
        if (MakePath(path, sizeof path, "%s%d._xscale", mClipPrefix, slot))
            ZifSetInternalVariable(path, percent);
        if (MakePath(path, sizeof path, "%s%d._yscale", mClipPrefix, slot))
            ZifSetInternalVariable(path, percent);
        changed = true;
    }
    return changed;
}

// Shifts a clip by the height that the displayed rows above it gain or lose through scaling. With
// spacing 20, a row scaled to 1.3 pushes each later row down by 6.
float UIExternScrollMenuIterator::AdjustPositionForActiveItemScaling(int32_t slot, float spacing, float pos) {
    if (mHitBoxes == nullptr || mDisplayedFirst < 0) return pos;
    const int32_t columns = Columns();
    const int32_t slotRow = FloorDiv(slot, columns);
    for (int32_t i = 0; i < mHitBoxCount; i += columns) {
        const int32_t s = SlotOf(mDisplayedFirst * columns + i);
        // Rows are added from the top, so the sum ends at the clip's own row. Only the first
        // column's box of each row is counted.
        if (s < 0 || s >= mHitBoxCount || s == slot || FloorDiv(s, columns) == slotRow) break;
        pos += spacing * (mHitBoxes[s].scale - 1.0f);
    }
    return pos;
}

// ---- The circle cursor -----------------------------------------------------------------------------------

void UIExternCircleMenuIterator::MenuLevelStruct::FreePositions() {
    ZifAllocator::aFree(positions);
    positions = nullptr;
    entries = 0;
}

void UIExternCircleMenuIterator::MenuLevelStruct::Clear() {
    kind = 0;
    FreePositions();
}

// Chooses how a level places its clips. The original clip positions are read once per level and
// kept until its kind changes, because scrolling later moves those same clips.
void UIExternCircleMenuIterator::SetIsCircleMenu(int32_t level, eCircleMenuType type) {
    if (level < 0 || level >= 5) {
        Diag_Printf("menu: circle menu level %d does not exist", level);
        return;
    }
    mCurrentLevel = level;
    // Boxes measured under the former level no longer fit the new placement.
    FreeHitBoxes();
    MenuLevelStruct& l = mMenuLevels[level];
    if (l.kind != type) l.FreePositions();
    l.kind = type;
    char path[kClipPathSize];
    switch (type) {
        case kCircleMenuRows: {
            if (l.positions == nullptr && mClipPrefix != nullptr && mPositionProperty != nullptr) {
                float p[2] = {};
                // The first clips of rows 0 and 1: their distance is the row spacing.
                const int32_t clips[2] = {0, Columns()};
                for (int k = 0; k < 2; ++k)
                    if (MakePath(path, sizeof path, "%s%d.%s", mClipPrefix, clips[k], mPositionProperty))
                        p[k] = ReadClip(path);
                l.positions = static_cast<float*>(ZifAllocator::aAlloc(2 * sizeof(float)));
                if (l.positions == nullptr) {
                    Diag_Printf("menu: no room for a circle level's rows");
                    return;
                }
                l.positions[0] = p[0];
                l.positions[1] = p[1];
                l.entries = 2;
            }
            if (l.positions == nullptr) return;
            // Cut down to tenths: 40.26 becomes 40.2.
            mTop = std::floor(10.0f * l.positions[0]) / 10.0f;
            mSpacing = std::floor(10.0f * (l.positions[1] - l.positions[0])) / 10.0f;
            mFirstRow = 0;
            // Needs the new mTop and mSpacing; copying the target afterwards makes the level
            // appear in place instead of scrolling there.
            WindowToFirstRow(0);
            mCurrentPosition = mTargetPosition;
            mFocusedItem = -9999;
            mRestCheck = 1;
            break;
        }
        case kCircleMenuFreePath:
            if (l.positions == nullptr) ReadFreePath(l);
            break;
        default:
            l.FreePositions();
            break;
    }
}

// Entry 0 is extrapolated before clip 0, entries 1 ... V x columns + 1 are the clips' positions.
void UIExternCircleMenuIterator::ReadFreePath(MenuLevelStruct& l) {
    const int32_t clips = (mVisibleRows > 0 ? mVisibleRows : 0) * Columns() + 1;
    const int32_t entries = clips + 1;
    if (entries > 4096) {
        Diag_Printf("menu: a free path of %d clips is refused", clips);
        return;
    }
    auto* table = static_cast<float*>(ZifAllocator::aAlloc(2 * sizeof(float) * static_cast<size_t>(entries)));
    if (table == nullptr) {
        Diag_Printf("menu: no room for a circle level's free path");
        return;
    }
    // One block holds all x values followed by all y values; SetItemPos finds the second half
    // through l.entries.
    float* xs = table;
    float* ys = table + entries;
    // A position whose path is refused stays 0.
    for (int32_t i = 0; i < 2 * entries; ++i) table[i] = 0.0f;
    char path[kClipPathSize];
    for (int32_t k = 0; mClipPrefix != nullptr && k < clips; ++k) {
        if (MakePath(path, sizeof path, "%s%d.%s", mClipPrefix, k, "_x")) xs[k + 1] = ReadClip(path);
        if (MakePath(path, sizeof path, "%s%d.%s", mClipPrefix, k, "_y")) ys[k + 1] = ReadClip(path);
    }
    // With one clip there is no direction to extend the path in: entry 0 is the clip itself.
    xs[0] = entries > 2 ? xs[1] - (xs[2] - xs[1]) : xs[1];
    ys[0] = entries > 2 ? ys[1] - (ys[2] - ys[1]) : ys[1];
    l.positions = table;
    l.entries = entries;
}

// Places a clip along the level's recorded path: pos is turned into a distance in rows from the
// top, then interpolated between two neighbouring table entries.
void UIExternCircleMenuIterator::SetItemPos(int32_t index, float pos) {
    const MenuLevelStruct& l = mMenuLevels[mCurrentLevel];
    switch (l.kind) {
        case kCircleMenuPlain:
        case kCircleMenuRows:
            UIExternScrollMenuIterator::SetItemPos(index, pos);
            return;
        case kCircleMenuFreePath:
            break;
        default:
            return;
    }
    if (l.positions == nullptr || l.entries < 2 || mClipPrefix == nullptr) return;
    const float* xs = l.positions;
    const float* ys = l.positions + l.entries;
    // t = 0 is clip 0, which is entry 1. For t = 1.5 the loops end at k = 2 and t = 0.5, halfway
    // between clips 1 and 2; for t = -0.5 they end at k = 0 and t = 0.5, halfway between entry 0
    // and clip 0.
    float t = mSpacing != 0.0f ? (pos - mTop) / mSpacing : 0.0f;
    // k stays inside the table; beyond either end the end segment is extended.
    int32_t k = 1;
    while (t >= 1.0f && k < l.entries - 2) {
        t -= 1.0f;
        ++k;
    }
    while (t < 0.0f && k > 0) {
        t += 1.0f;
        --k;
    }
    // Reached with a table of two entries, where the starting k of 1 has no following entry: k
    // becomes 0 and t grows by 1, which is the same point.
    if (k > l.entries - 2) {
        t += static_cast<float>(k - (l.entries - 2));
        k = l.entries - 2;
    }
    float x = xs[k] + t * (xs[k + 1] - xs[k]);
    // The grid takes only y from the path; x is that of clip 0 for even slots and of clip 1 for
    // odd ones.
    if (mGridMode != 0) x = (index % 2 == 0) ? xs[1] : xs[l.entries > 2 ? 2 : 1];
    float y = ys[k] + t * (ys[k + 1] - ys[k]);
    y = AdjustPositionForActiveItemScaling(index, ys[1] - ys[0], y);
    char path[kClipPathSize];
    if (MakePath(path, sizeof path, "%s%d.%s", mClipPrefix, index, "_x")) ZifSetInternalVariable(path, x);
    if (MakePath(path, sizeof path, "%s%d.%s", mClipPrefix, index, "_y")) ZifSetInternalVariable(path, y);
    UpdateHitBoxArray(mClipPrefix, index);
}

void UIExternCircleMenuIterator::SetItemPos(int32_t row, int32_t column, float pos) {
    switch (mMenuLevels[mCurrentLevel].kind) {
        case kCircleMenuNoPlacement:
            return;
        case kCircleMenuFreePath:
            // The column is added to pos itself, so with a spacing of 1 each column sits one entry
            // further along the path.
            SetItemPos(column + row * Columns(), pos + static_cast<float>(column));
            return;
        default:
            UIExternScrollMenuIterator::SetItemPos(row, column, pos);
            return;
    }
}

// ---- The hex-grid cursor ---------------------------------------------------------------------------------

float UIExternHexMenuIterator::sNodeTable[2 * kMaxNodes];

// Node 0 stands in when there is no user manager or current user, or when the stored node is not
// on this board.
int32_t UIExternHexMenuIterator::CurrentNode() const {
    int32_t node = -1;
    if (UserManager* users = USERMgr())
        if (UserInfo* user = users->GetCurrentUserInfo()) node = user->GetKorvoChallengeData()[0];
    return node >= 0 && node < mNodeCount ? node : 0;
}

void UIExternHexMenuIterator::SetHexMenuNodeParams(const char* prefix, int32_t count, float nearFactor,
                                                   float farFactor) {
    // Runs once per setup. The panel's base is read from the clip that SetPanelPosition later
    // moves, so a second reading would count the offset twice.
    if (mSetUp != 0) return;
    if (count > kMaxNodes) {
        Diag_Printf("menu: a board of %d nodes keeps its first %d", count, kMaxNodes);
        count = kMaxNodes;
    }
    if (count < 0) count = 0;
    mNodeClipPrefix = prefix;
    mNodePositions = sNodeTable;
    mNodeCount = count;
    char path[kClipPathSize];
    for (int32_t i = 0; i < count; ++i) {
        float x = 0.0f, y = 0.0f;
        if (prefix != nullptr && MakePath(path, sizeof path, "%s%d/%s", prefix, i, "_x")) x = ReadClip(path);
        if (prefix != nullptr && MakePath(path, sizeof path, "%s%d/%s", prefix, i, "_y")) y = ReadClip(path);
        mNodePositions[i] = x;
        mNodePositions[count + i] = y;
    }
    if (mClipPrefix != nullptr) {
        if (MakePath(path, sizeof path, "%s/%s", mClipPrefix, "_x")) mPanelBaseX = ReadClip(path);
        if (MakePath(path, sizeof path, "%s/%s", mClipPrefix, "_y")) mPanelBaseY = ReadClip(path);
    }
    // The range holds the offsets that bring each node to node 0's resting place. With node 0 at x
    // 100 and others at 60 and 180, the offsets are 0, 40 and -80, so x may run from -80 to 40.
    mOffsetMinX = mOffsetMaxX = mOffsetMinY = mOffsetMaxY = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float ox = NodeX(0) - NodeX(i);
        const float oy = NodeY(0) - NodeY(i);
        mOffsetMinX = std::min(mOffsetMinX, ox);
        mOffsetMaxX = std::max(mOffsetMaxX, ox);
        mOffsetMinY = std::min(mOffsetMinY, oy);
        mOffsetMaxY = std::max(mOffsetMaxY, oy);
    }
    if (count >= 2) {
        // The distance between nodes 0 and 1 is the unit for fading: at 50 units, factors 1 and 3
        // give full alpha below 50 and none from 150.
        const float d = std::hypot(NodeX(1) - NodeX(0), NodeY(1) - NodeY(0));
        mFullAlphaDistance = nearFactor * d;
        mZeroAlphaDistance = farFactor * d;
    } else {
        Diag_Printf("menu: a board of %d nodes has no node spacing; the cell fade keeps its defaults", count);
    }
    mSetUp = 1;
}

void UIExternHexMenuIterator::SetPanelPosition(float x, float y) {
    // Both limits start from 0 in the setup, so the minimum never exceeds the maximum, as
    // std::clamp requires.
    x = std::clamp(x, mOffsetMinX, mOffsetMaxX);
    y = std::clamp(y, mOffsetMinY, mOffsetMaxY);
    mPanelOffsetX = x;
    mPanelOffsetY = y;
    char path[kClipPathSize];
    if (mClipPrefix != nullptr) {
        if (MakePath(path, sizeof path, "%s/%s", mClipPrefix, "_x"))
            ZifSetInternalVariable(path, x + mPanelBaseX);
        if (MakePath(path, sizeof path, "%s/%s", mClipPrefix, "_y"))
            ZifSetInternalVariable(path, y + mPanelBaseY);
    }
    if (mNodeClipPrefix == nullptr || mNodePositions == nullptr) return;
    for (int32_t i = 0; i < mNodeCount; ++i) {
        // How far node i stands from node 0's resting place once the panel is shifted; it is 0 for
        // the node the board is centred on.
        const float d = std::hypot(NodeX(0) - NodeX(i) - x, NodeY(0) - NodeY(i) - y);
        float alpha = 0.0f;
        if (d < mFullAlphaDistance)
            alpha = 100.0f;
        else if (d < mZeroAlphaDistance)
            alpha = 100.0f - 100.0f * (d - mFullAlphaDistance) / (mZeroAlphaDistance - mFullAlphaDistance);
        // The floor is applied before the factor, so with a factor of 0.5 the faintest node gets
        // 5.
        if (alpha < 10.0f) alpha = 10.0f;
        alpha *= mAlphaFactor;
        if (MakePath(path, sizeof path, "%s%d._alpha", mNodeClipPrefix, i))
            ZifSetInternalVariable(path, alpha);
    }
}

// The slot and position are not used: each call moves the whole board a quarter of the way toward
// the current node, so a remaining 80 units becomes 60.
void UIExternHexMenuIterator::SetItemPos(int32_t, int32_t, float) {
    if (mSetUp == 0 || mNodeCount <= 0) return;
    const int32_t c = CurrentNode();
    const float tx = NodeX(0) - NodeX(c);
    const float ty = NodeY(0) - NodeY(c);
    SetPanelPosition(mPanelOffsetX + (tx - mPanelOffsetX) * 0.25f,
                     mPanelOffsetY + (ty - mPanelOffsetY) * 0.25f);
}

int32_t UIExternHexMenuIterator::GetItemFromCursorPositionUsingCustomPrefix(const char*, float x, float y,
                                                                            uint8_t, float, float) {
    if (mSetUp == 0 || mNodeCount <= 0) return -1;
    // Takes the panel's base and shift off again, so the pointer is compared with the node
    // positions as first read.
    const float px = x - mPanelBaseX - mPanelOffsetX;
    const float py = y - mPanelBaseY - mPanelOffsetY;
    const int32_t c = CurrentNode();
    auto dist = [&](int32_t i) { return std::hypot(px - NodeX(i), py - NodeY(i)); };
    // The current node is easier to hit than the rest: with a cell radius of 30 it answers within
    // 15 units, while another node must be the nearest and within 10. Between cells the answer is
    // -1.
    if (dist(c) < 0.5f * mCellRadius) return c;
    int32_t best = c;
    float bestD = dist(c);
    for (int32_t i = 0; i < mNodeCount; ++i)
        if (dist(i) < bestD) {
            bestD = dist(i);
            best = i;
        }
    return bestD < mCellRadius / 3.0f ? best : -1;
}

int32_t UIExternHexMenuIterator::ActivateItemFromCursorPosition(float x, float y) {
    return ActivateItemFromCursorPositionUsingCustomPrefix(mNodeClipPrefix, x, y);
}

// Answers 0 for no node, 1 for the node pointed at last and 2 for a new one, and plays no feedback
// itself. Leaving the board does not clear mLastPointedNode, so coming back to the same node
// answers 1.
int32_t UIExternHexMenuIterator::ActivateItemFromCursorPositionUsingCustomPrefix(const char* prefix, float x,
                                                                                 float y) {
    if (mSetUp == 0) return 0;
    const int32_t node = GetItemFromCursorPositionUsingCustomPrefix(prefix, x, y, 0, 0.0f, 0.0f);
    if (node < 0) return 0;
    const int32_t answer = node == mLastPointedNode ? 1 : 2;
    mLastPointedNode = node;
    return answer;
}
