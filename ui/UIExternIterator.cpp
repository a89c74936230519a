#include "ui/UIExternIterator.h"

#include <cmath>
#include <cstdio>

#include "audio/Gaud.h"
#include "core/GLOBALS.h"
#include "platform/base/FloatConv.h"
#include "ui/UIExternArray.h"
#include "ui/ZifControllerListener.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifAllocator.h"

namespace {

// A value modulo n in 0 ... n - 1 (0 when n is 0 or less).
int32_t Mod(int32_t v, int32_t n) {
    if (n <= 0) return 0;
    const int32_t r = v % n;
    return r < 0 ? r + n : r;
}

int32_t FloorDiv(int32_t v, int32_t n) {
    const int32_t q = v / n;
    return (v % n != 0 && ((v < 0) != (n < 0))) ? q - 1 : q;
}

}  // namespace

// ---- The plain cursor ------------------------------------------------------------------------------------

int32_t UIExternMenuIterator::Count() const { return mItems != nullptr ? mItems->vGetElemCount() : 0; }

void UIExternMenuIterator::Load(int32_t index) {
    if (mItems != nullptr) mItems->UpdateElementAndLabel(index, GetLabelByIndex(index));
}

void UIExternMenuIterator::CallOnTarget(const char* function) {
    if (function == nullptr || mTarget == nullptr) return;
    ZifCallFunction(function, nullptr, mTarget, 0);
}

void UIExternMenuIterator::UpdateNextElement() {
    if (mNextPosition < Count()) Load(mNextPosition);
    else mMoreItems = 0;
    ++mNextPosition;
}

void UIExternMenuIterator::ActivateItem(int32_t index, uint8_t) {
    const int32_t count = Count();
    if (GetIsLooping()) {
        if (index < 0 && count > 0) index = count - 1;
        else if (index > count - 1) index = 0;
    }
    if (index < 0 || index >= count) return;
    const int32_t old = mActiveIndex;
    mActiveIndex = index;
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
    mScreenLeft = -(0.5f * 512.0f * (r - 1.0f));
    mScreenRight = 512.0f + 0.5f * 512.0f * (r - 1.0f);
}

int32_t UIExternScrollMenuIterator::Rows() const {
    const int32_t c = Count();
    return c <= 0 ? 0 : (c + Columns() - 1) / Columns();
}

int32_t UIExternScrollMenuIterator::RowOf(int32_t index) const { return FloorDiv(index, Columns()); }

int32_t UIExternScrollMenuIterator::SlotOf(int32_t index) const {
    if (mVisibleRows == -1) return index;
    return ColumnOf(index) + Mod(RowOf(index), mVisibleRows + 1) * Columns();
}

const char* UIExternScrollMenuIterator::GetLabelByIndex(int32_t index) {
    if (mNoActivation != 0) return "ia";
    if (GetIsLooping()) {
        const int32_t count = Count();
        return Mod(index, count) == Mod(mActiveIndex, count) ? "a" : "ia";
    }
    return index == mActiveIndex ? "a" : "ia";
}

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
    mColumnCursor = -1;
    mNextPosition = 0;
    mMoreItems = 1;
    mFirstUpdate = 1;
    mDisplayedFirst = -1;
    mDisplayedLast = -1;
    ArrowUpdate();
    if (mTarget != nullptr) {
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
    if (mUpdateMode == 0) {
        const int32_t r = mFirstRow + mNextPosition;
        const int32_t e = mColumnCursor + columns * r;
        if (mNextPosition >= v + 1 || (!looping && (r >= rows || e >= count))) {
            mMoreItems = 0;
            return;
        }
        Load(Mod(e, count));
        return;
    }
    // Recycled slots: slot row k receives the row that slot k shows now.
    const int32_t p = v + 1;
    const int32_t base = FloorDiv(mFirstRow, p) * p;
    const int32_t r = mNextPosition + base + (mNextPosition < Mod(mFirstRow, p) ? p : 0);
    const int32_t e = mColumnCursor + columns * r;
    if ((mNextPosition >= v + 1 && mUpdateMode == 1) || (!looping && (r >= rows || e >= count))) {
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

void UIExternScrollMenuIterator::WindowToFirstRow(int32_t first) {
    if (mVisibleRows == -1) return;
    if (mGridMode != 0) first -= first % 2;
    mFirstRow = first;
    mUpperFadeEdge = mTop - mSpacing;
    mTargetPosition = mTop - static_cast<float>(first) * mSpacing;
    mLowerFadeEdge = mTop + static_cast<float>(mVisibleRows) * mSpacing;
}

void UIExternScrollMenuIterator::ArrowUpdate() {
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
    mCurrentPosition = mTargetPosition;
    mFirstUpdate = 1;
    mDisplayedFirst = -1;
    mDisplayedLast = -1;
    FreeHitBoxes();
}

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
    int32_t top = mTopMargin;
    int32_t bottom = mBottomMargin;
    if (!looping && mLoopingKind != 3) {
        if (row < top) top = row;
        if (Rows() - row < bottom) bottom = Rows() - row;
    }
    bool immediate = false;
    if (scroll != 0) {
        if (row - mFirstRow < top) WindowToFirstRow(row - top);
        else if (v - (row - mFirstRow) <= bottom) WindowToFirstRow(row + bottom - v + 1);
        else immediate = true;
    } else {
        immediate = true;
    }
    const int32_t old = mActiveIndex;
    mActiveIndex = index;
    if (mNoActivation == 0 && old != index && count > 0) UpdateItem(old, 0);
    mNoActivation = 0;
    if (mDeferredRedraw == 0 || immediate) {
        mRedrawPending = 0;
        UpdateItem(mActiveIndex, 1);
    } else {
        mRedrawPending = 1;
    }
    ArrowUpdate();
    ScrollBarUpdate();
    return 0;
}

void UIExternScrollMenuIterator::ActivatePrevColumn(int32_t n) {
    const int32_t columns = Columns();
    int32_t column = ColumnOf(mActiveIndex) - n;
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

void UIExternScrollMenuIterator::UpdateItem(int32_t index, uint8_t force) {
    const int32_t count = Count();
    if (mVisibleRows == -1) {
        Load(Mod(index, count));
        CallOnTarget(mItemFunction);
        return;
    }
    const int32_t r = RowOf(index);
    const int32_t keptColumn = mColumnCursor;
    const int32_t keptCurrent = mCurrentItem;
    mColumnCursor = ColumnOf(index);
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

void UIExternScrollMenuIterator::ScrollMenu() {
    const bool scaled = UpdateActiveItemScaling();
    const float delta = mTargetPosition - mCurrentPosition;
    if (delta == 0.0f && mRedrawPending != 0) {
        mRedrawPending = 0;
        UpdateItem(mActiveIndex, GetIsLooping() ? 1 : 0);
        return;
    }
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
    int32_t r0 = mSpacing != 0.0f ? F2I32(std::ceil((mUpperFadeEdge - mCurrentPosition) / mSpacing)) : mFirstRow;
    if (!looping && r0 < 0) r0 = 0;
    if (mClipPrefix != nullptr)
        for (int32_t r = r0; r <= r0 + v; ++r) {
            const int32_t s = Mod(r, v + 1);
            const float pos = mCurrentPosition + static_cast<float>(r) * mSpacing;
            float alpha = 100.0f;
            if (pos <= mUpperFadeEdge || pos >= mLowerFadeEdge) alpha = 0.0f;
            else if (pos < mTop) alpha = 100.0f - 100.0f * (mTop - pos) / mSpacing;
            else if (pos > mLowerFadeEdge - mSpacing)
                alpha = 100.0f - 100.0f * (pos - (mLowerFadeEdge - mSpacing)) / mSpacing;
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
        UpdateItem(mActiveIndex, looping ? 1 : 0);
    } else if (mSpacing != 0.0f) {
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
    UpdateHitBoxArray(mClipPrefix, index);
}

void UIExternScrollMenuIterator::SetItemPos(int32_t row, int32_t column, float pos) {
    SetItemPos(column + row * Columns(), pos);
}

void UIExternScrollMenuIterator::Close() {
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

// INTERIM: menu pointer hit boxes are not built; nothing is ever under the pointer.
int32_t UIExternScrollMenuIterator::GetItemFromCursorPositionUsingCustomPrefix(const char*, float, float, uint8_t,
                                                                              float, float) {
    return -1;
}
// INTERIM: menu pointer hit boxes are not built; the pointer finds no item.
int32_t UIExternScrollMenuIterator::ActivateItemFromCursorPosition(float x, float y) {
    return ActivateItemFromCursorPositionUsingCustomPrefix(mClipPrefix, x, y);
}
// INTERIM: menu pointer hit boxes are not built; the pointer finds no item.
int32_t UIExternScrollMenuIterator::ActivateItemFromCursorPositionUsingCustomPrefix(const char*, float, float) {
    return 0;
}
// INTERIM: active-item scaling is not built; no scale ever changes.
bool UIExternScrollMenuIterator::UpdateActiveItemScaling() { return false; }
// INTERIM: active-item scaling is not built; positions are not adjusted.
float UIExternScrollMenuIterator::AdjustPositionForActiveItemScaling(int32_t, float, float pos) { return pos; }
// INTERIM: menu pointer hit boxes are not built; there is no box to update.
void UIExternScrollMenuIterator::UpdateHitBoxArray(const char*, int32_t) {}
// INTERIM: menu pointer hit boxes are not built; there is nothing to free.
void UIExternScrollMenuIterator::FreeHitBoxes() {}

// ---- The circle cursor -----------------------------------------------------------------------------------

void UIExternCircleMenuIterator::MenuLevelStruct::FreePositions() {
    ZifAllocator::aFree(positions);
    positions = nullptr;
}

void UIExternCircleMenuIterator::MenuLevelStruct::Clear() {
    kind = 0;
    FreePositions();
}

// INTERIM: the circle cursor's level layouts are not built; the kind is kept and the clips are placed as
// the scroll cursor places them (kind 0).
void UIExternCircleMenuIterator::SetIsCircleMenu(int32_t level, eCircleMenuType type) {
    if (level < 0 || level >= 5) return;
    mCurrentLevel = level;
    FreeHitBoxes();
    MenuLevelStruct& l = mMenuLevels[level];
    if (l.kind != type) l.FreePositions();
    l.kind = type;
}
