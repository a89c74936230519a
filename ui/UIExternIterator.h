// Menu cursors: between a list of items (IExternArray) and the movie clips that show them. A cursor serves
// the movie's item pull ("mi", "mn", "mai"), keeps the highlighted item, moves it on input with sound and
// rumble, and for long lists keeps a scrolling window of rows over a fixed set of recycled item clips: it
// places and fades the clips, redraws the rows that scroll in and drives the scroll bar and arrows.
#pragma once

#include <cstdint>

class IExternArray;

// One item clip's box for the pointer: its position with the clip's ancestors' offset added, and the
// clip's current scale (1.0 = 100 %).
struct UIMenuHitBox {
    float x;
    float y;
    float scale;
};
static_assert(sizeof(UIMenuHitBox) == 12);

enum eMenuNoise : int32_t { kMenuNoiseMoved = 0, kMenuNoiseRefused = 1 };
enum eCircleMenuType : int32_t {
    kCircleMenuPlain = 0,
    kCircleMenuNoPlacement = 1,
    kCircleMenuRows = 2,
    kCircleMenuFreePath = 3,
};

class UIExternIterator {
public:
    virtual ~UIExternIterator() = default;
    virtual const char* GetLabelByIndex(int32_t index) = 0;
    virtual void StartUpdate() = 0;
    virtual void UpdateNextElement() = 0;
};

class UIExternMenuIterator : public UIExternIterator {
public:
    const char* GetLabelByIndex(int32_t) override { return "a"; }
    void StartUpdate() override {
        mMoreItems = 1;
        mNextPosition = 0;
    }
    // Items 0 to count - 1, then "mn" 0.
    void UpdateNextElement() override;
    virtual bool GetIsLooping() { return false; }
    // Highlights an item and redraws the old and the new one; an index outside the list changes nothing.
    void ActivateItem(int32_t index, uint8_t flag);

    int32_t Count() const;
    // Loads item i into the array's current element with its state label.
    void Load(int32_t index);
    // Calls the item function (or another of the cursor's functions) on the target path.
    void CallOnTarget(const char* function);

    IExternArray* mItems = nullptr;
    int32_t mUpdateTrigger = 0;  // "mi"
    int32_t mMoreItems = 0;      // "mn"
    int32_t mNextPosition = 0;
    const char* mTarget = nullptr;
    const char* mItemFunction = nullptr;
    const char* mAllItemsFunction = nullptr;
    const char* mEmptySlotFunction = nullptr;
    int32_t mCurrentItem = -1;  // "mai"
    int32_t mActiveIndex = 0;   // "midx"
    uint8_t mNoActivation = 1;
};

class UIExternScrollMenuIterator : public UIExternMenuIterator {
public:
    UIExternScrollMenuIterator();
    ~UIExternScrollMenuIterator() override { FreeHitBoxes(); }
    UIExternScrollMenuIterator(const UIExternScrollMenuIterator&) = delete;
    UIExternScrollMenuIterator& operator=(const UIExternScrollMenuIterator&) = delete;

    const char* GetLabelByIndex(int32_t index) override;
    void StartUpdate() override;
    void UpdateNextElement() override;
    bool GetIsLooping() override;
    virtual int32_t GetItemFromCursorPositionUsingCustomPrefix(const char* prefix, float x, float y, uint8_t nearest,
                                                               float offsetX, float offsetY);
    virtual int32_t ActivateItemFromCursorPosition(float x, float y);
    virtual int32_t ActivateItemFromCursorPositionUsingCustomPrefix(const char* prefix, float x, float y);
    virtual void SetItemPos(int32_t index, float pos);
    virtual void SetItemPos(int32_t row, int32_t column, float pos);

    // 0 when the highlight moved, 1 when the index was refused.
    int32_t ActivateItem(int32_t index, uint8_t scroll);
    void ActivatePrevItem(int32_t n) { DoActivationFeedback(ActivateItem(mActiveIndex - n, 1)); }
    void ActivateNextItem(int32_t n) { DoActivationFeedback(ActivateItem(mActiveIndex + n, 1)); }
    void ActivatePrevRow(int32_t n) { DoActivationFeedback(ActivateItem(mActiveIndex - n * Columns(), 1)); }
    void ActivateNextRow(int32_t n) { DoActivationFeedback(ActivateItem(mActiveIndex + n * Columns(), 1)); }
    void ActivatePrevColumn(int32_t n);
    void ActivateNextColumn(int32_t n);
    static void DoActivationFeedback(int32_t noise);
    void UpdateItem(int32_t index, uint8_t force);
    void ScrollMenu();
    void Close();

    int32_t GetItemFromCursorPosition(float x, float y, uint8_t nearest, float offsetX, float offsetY);
    bool UpdateActiveItemScaling();
    float AdjustPositionForActiveItemScaling(int32_t slot, float spacing, float pos);
    // Boxes for the (V + 1) x columns clip slots of the window, read from the movie.
    void InitHitBoxArray(const char* prefix);
    // Re-reads one clip's position into its box.
    void UpdateHitBoxArray(const char* prefix, int32_t slot);
    // An item's pointer rectangle; false when there is none. An index below 0 answers true and leaves the
    // rectangle alone.
    bool GetItemRectUsingCustomPrefix(const char* prefix, int32_t index, float* left, float* top, float* right,
                                      float* bottom, uint8_t exact);
    // The rectangle of an item in the row just above or just below the window; false for any other row.
    bool TryScrollingUpOrDown(int32_t index, float* left, float* top, float* right, float* bottom);
    void FreeHitBoxes();

    // The window's first row F (grid mode keeps it even), with the fade edges and the scroll target.
    void WindowToFirstRow(int32_t first);
    void ArrowUpdate();
    void ScrollBarUpdate();
    // After new items: nothing highlighted yet, the window at the top without animation.
    void ListReset();

    int32_t Columns() const { return mColumns > 0 ? mColumns : 1; }
    int32_t Rows() const;
    int32_t RowOf(int32_t index) const;
    int32_t ColumnOf(int32_t index) const { return index - RowOf(index) * Columns(); }
    // The clip slot that shows an item.
    int32_t SlotOf(int32_t index) const;

    int32_t mLoopingKind = 0;
    int32_t mFirstRow = 0;
    int32_t mColumns = 1;
    int32_t mColumnCursor = 0;
    uint8_t mColumnMajor = 0;
    int32_t mVisibleRows = -1;
    const char* mClipPrefix = nullptr;
    const char* mPositionProperty = nullptr;
    float mTop = 0.0f;
    float mSpacing = 0.0f;
    float mCurrentPosition = 0.0f;
    float mTargetPosition = 0.0f;
    float mUpperFadeEdge = 0.0f;
    float mLowerFadeEdge = 0.0f;
    uint8_t mFirstUpdate = 1;
    int32_t mDisplayedFirst = -1;
    int32_t mDisplayedLast = -1;
    int32_t mUpdateMode = 0;  // "mode"
    float mScale = 1.0f;      // "scale"
    int32_t mDeferredRedraw = 0;
    uint8_t mRedrawPending = 0;
    int32_t mTopMargin = 1;
    int32_t mBottomMargin = 1;
    uint8_t mScrollBar = 0;
    int32_t mFocusedItem = -9999;
    uint8_t mRestCheck = 1;
    float mArrowUpY = 0.0f;
    float mArrowDownY = 0.0f;
    float mArrowX = 256.0f;
    float mScreenLeft = 0.0f;
    float mScreenRight = 512.0f;
    uint8_t mGridMode = 1;
    uint8_t mArrowOwner = 0;
    UIMenuHitBox* mHitBoxes = nullptr;
    int32_t mHitBoxCount = 0;
    float mHitOriginX = 0.0f;
    float mHitOriginY = 0.0f;
    float mHitBoxHeight = 0.0f;
    float mHitBoxWidth = 0.0f;
    uint8_t mPointerScrolling = 1;
};

// The cursor of every menu screen: per menu level it can take the layout of the level's item clips.
class UIExternCircleMenuIterator : public UIExternScrollMenuIterator {
public:
    struct MenuLevelStruct {
        ~MenuLevelStruct() { Clear(); }
        // Kind 0 and the cached positions freed.
        void Clear();
        void FreePositions();
        int32_t kind = 0;
        float* positions = nullptr;
        // Entries of each free-path table (x values, then as many y values).
        int32_t entries = 0;
    };

    ~UIExternCircleMenuIterator() override = default;
    // Chooses a level's layout: 0 the scroll cursor's, 1 none (the movie places the clips), 2 evenly spaced
    // rows measured from the first two clips, 3 a path through every clip's position.
    void SetIsCircleMenu(int32_t level, eCircleMenuType type);
    void SetItemPos(int32_t index, float pos) override;
    void SetItemPos(int32_t row, int32_t column, float pos) override;

    MenuLevelStruct mMenuLevels[5];
    int32_t mCurrentLevel = 0;

private:
    void ReadFreePath(MenuLevelStruct& level);
};

// The cursor of a board of hexagonal cells: the items are nodes whose positions it reads once from the
// movie; it keeps the board panel eased toward the player's current node, fades the cells by their
// distance from the panel centre and finds the cell under the pointer.
class UIExternHexMenuIterator : public UIExternScrollMenuIterator {
public:
    static constexpr int32_t kMaxNodes = 86;

    UIExternHexMenuIterator() { mColumns = 2; }
    ~UIExternHexMenuIterator() override = default;
    int32_t GetItemFromCursorPositionUsingCustomPrefix(const char* prefix, float x, float y, uint8_t nearest,
                                                       float offsetX, float offsetY) override;
    int32_t ActivateItemFromCursorPosition(float x, float y) override;
    int32_t ActivateItemFromCursorPositionUsingCustomPrefix(const char* prefix, float x, float y) override;
    using UIExternScrollMenuIterator::SetItemPos;
    void SetItemPos(int32_t row, int32_t column, float pos) override;

    // Reads the board (node clips prefix + k, the panel, offset limits, fade distances) the first time only.
    void SetHexMenuNodeParams(const char* prefix, int32_t count, float nearFactor, float farFactor);
    void SetPanelPosition(float x, float y);
    // The player's current node from the profile; one outside the board is node 0.
    int32_t CurrentNode() const;
    float NodeX(int32_t i) const { return mNodePositions[i]; }
    float NodeY(int32_t i) const { return mNodePositions[mNodeCount + i]; }

    float mPanelBaseX = 0.0f;
    float mPanelBaseY = 0.0f;
    float mPanelOffsetX = 0.0f;
    float mPanelOffsetY = 0.0f;
    float* mNodePositions = nullptr;
    int32_t mNodeCount = 0;
    float mCellRadius = 60.0f;
    float mFullAlphaDistance = 0.0f;
    float mZeroAlphaDistance = 0.1f;
    const char* mNodeClipPrefix = nullptr;
    float mAlphaFactor = 1.0f;
    int32_t mLastPointedNode = -1;
    uint8_t mSetUp = 0;
    float mOffsetMinX = 0.0f;
    float mOffsetMaxX = 0.0f;
    float mOffsetMinY = 0.0f;
    float mOffsetMaxY = 0.0f;

    static float sNodeTable[2 * kMaxNodes];
};
