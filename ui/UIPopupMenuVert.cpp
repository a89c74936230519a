/*
 * Binds the popup menu's texts and prompt to the movie's variable names and hands the cursor the
 * movie functions that redraw its rows, before the menu base initialises.
 */
#include "ui/UIPopupMenuVert.h"

#include "ui/UI_ComponentManager.h"

namespace {

ValueType gFlashAccessibleVariables_UIPopupMenuVert[7];

}  // namespace


UIPopupMenuVert::~UIPopupMenuVert() = default;

void UIPopupMenuVert::Init() {
    mCursor.mTarget = gFlashUpdateList_UIPopupMenuVert.target;
    mCursor.mItemFunction = gFlashUpdateList_UIPopupMenuVert.itemFunction;
    mCursor.mAllItemsFunction = gFlashUpdateList_UIPopupMenuVert.allItemsFunction;
    ValueType* t = gFlashAccessibleVariables_UIPopupMenuVert;
    // Entries below 3 are left to this call; the four set here bring the count to 7.
    FillMenuRows(t);
    t[3] = ValueType{"md", &mItems.current.line1, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"m2", &mItems.current.line2, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"ml", &mItems.current.stateLabel, kZifVarTextPointer, {}, {}, 1};
    t[6] = ValueType{"pm", &mPrompt, kZifVarTextPointer, {}, {}, 1};
    mStaticTable = t;
    mStaticCount = 7;
    mVisibleRows = 4;
    // The menu base runs the screen's initialisation first.
    UIMenuBase::Init();
}
