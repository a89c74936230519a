// The base of every menu screen: a screen that owns a list of items, a cursor that walks them and drives
// the movie's item clips, a stack of up to five menu levels, and the response handler that hears the
// player's choice. Items reach the movie by pull: the movie writes "mi" to restart a pass, then reads
// "mn" once per item; each read loads the next item into the item array's current element, whose fields
// are movie variables of the screen.
#pragma once

#include <cstdint>

#include "ui/UIExternArray.h"
#include "ui/UIExternIterator.h"
#include "ui/UIResponseHandler.h"
#include "ui/ZifScreenSubscriber.h"

// How a menu fills its items from a source.
class IMenuArrayUpdate {
public:
    virtual IExternArray* GetExternArray() = 0;
    virtual int32_t GetSizeofArrayStruct() { return 0; }
    virtual void UpdateItemAndLabel(UIMenuItemBaseDst*, const UIMenuItemBaseSrc*, int32_t, const char*) {}
    virtual void SetMenuItems(const UIMenuItemBaseSrc* src, int32_t count) = 0;
    virtual void UpdateItemAndLabelFlash(UIMenuItemBaseDst*, int32_t, const char*) {}

protected:
    ~IMenuArrayUpdate() = default;
};

// 0: the items are copied into the menu's stored array; any other value: made on demand from the source.
enum eMenuAllocType : int32_t { kMenuAllocCopy = 0, kMenuAllocOnDemand = 1 };
enum eSelectType : int32_t { kSelectAccept = 0, kSelectBack = 1 };

struct UIMenuLevel {
    UIResponseHandler* handler = nullptr;
    const UIMenuItemBaseSrc* items = nullptr;
    int32_t count = 0;
    int32_t rememberedSelection = 0;
    int32_t rememberedFirstRow = 0;
    // A movie-opened level's answering clip: the one flash handler serves every such level, so the level
    // keeps its own target for when it becomes current again after a deeper level closes.
    char flashTarget[64] = {};
};

class UIMenuBase : public ZifScreenSubscriber, public IMenuArrayUpdate, public IExternArray {
public:
    static constexpr int32_t kMaxLevels = 5;

    UIMenuBase() = default;
    ~UIMenuBase() override = default;

    // A menu opens only through a pushed level.
    void Show() override {}
    void Hide() override;
    void FSCommand(const char* command, const char* argument) override;
    void OnShow() override;
    void OnHide() override;

    virtual void Init();
    virtual void Close();
    // The computed array: its count is mNbrElems, its elements are made from the level's source.
    void vFlush() override {}
    int32_t vGetElemCount() override { return mNbrElems; }
    void vSetNbrElems(int32_t n) override { mNbrElems = n; }
    UIMenuItemBaseDst* UpdateElementAndLabel(int32_t index, const char* label) override;
    UIMenuItemBaseDst* GetItem(int32_t index) override { return UpdateElementAndLabel(index, nullptr); }
    int32_t ItemValue(UIMenuItemBaseDst* item) override;
    virtual void SetMenuItems_FromFlash();
    void SetMenuItems(const UIMenuItemBaseSrc* src, int32_t count) override;

    void SelectItemInMenu(eSelectType type);
    // Pops a level; true when the last one was closed.
    bool HideMenuAssets();
    int32_t MenuControlThread();

    // Pushes a level: the screen opens on the first, later levels run the custom open steps. A sixth
    // level is refused. False when nothing was pushed.
    bool PushLevel(UIResponseHandler* handler, const UIMenuItemBaseSrc* items, int32_t count, bool computed);
    // The items and handler of the level on top (from the movie for a movie-opened level).
    void SetLevelItems();
    IExternArray* ComputedArray() { return static_cast<IExternArray*>(this); }

    static UIMenuBase* MenuOf(IZifSubscriberBase* handle) { return static_cast<UIMenuBase*>(ScreenOf(handle)); }
    static UIMenuBase* MenuOf(IZifSubscriber* subscriber) { return static_cast<UIMenuBase*>(ScreenOf(subscriber)); }
    static TZifSequenceStatus AddMenuControlThreadSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus RemoveMenuControlThreadSequence_func(IZifSubscriberBase* handle, bool, void*);
    static void mMenu_StartUpdate_func(IZifSubscriber* subscriber);
    static void mMenu_UpdateNextElement_func(IZifSubscriber* subscriber);
    static ZifThreadReturnValue MenuControlThread_func(IZifSubscriberBase* handle);

    // The three rows every menu's variable table starts with: "mai", "mi", "mn".
    void FillMenuRows(ValueType* rows);
    void AppendStep(ZifSequenceFunc step) { mSequence.AddToSequence(Handle(), step, nullptr); }

    UIExternCircleMenuIterator mCursor;
    int32_t mDepth = 0;
    UIResponseHandler* mCurrentHandler = nullptr;
    UIResponseHandlerFromFlash mFlashHandler;
    int32_t mNbrElems = 0;
    UIMenuLevel mLevels[kMaxLevels];

    static UIMenuBase* s_arrow_owner;
};

// A menu over base B (a vertical or circular base) with a stored array of default item records filled
// from label keys or from the movie.
template <typename B>
class DefaultMenuArrayUpdate : public B {
public:
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return sizeof(UIMenuItemBaseSrc); }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;
    void UpdateItemAndLabelFlash(UIMenuItemBaseDst* dst, int32_t index, const char* label) override;

    TExternArray<UiMenuItemDefaultDst> mItems;
};

// The default record filled from a label key: value = index, first line the key's text, no second line.
void UIMenu_FillDefaultItem(UiMenuItemDefaultDst* dst, const UIMenuItemBaseSrc* src, int32_t index, const char* label);
// The default record filled from the movie's "GetElem" reply, split at "<br>" into the two shared buffers.
void UIMenu_FillDefaultItemFromFlash(UiMenuItemDefaultDst* dst, const char* target, int32_t index, const char* label);

template <typename B>
void DefaultMenuArrayUpdate<B>::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src,
                                                   int32_t index, const char* label) {
    UIMenu_FillDefaultItem(reinterpret_cast<UiMenuItemDefaultDst*>(dst), src, index, label);
}

template <typename B>
void DefaultMenuArrayUpdate<B>::UpdateItemAndLabelFlash(UIMenuItemBaseDst* dst, int32_t index, const char* label) {
    UIMenu_FillDefaultItemFromFlash(reinterpret_cast<UiMenuItemDefaultDst*>(dst), this->mFlashHandler.mTarget, index,
                                    label);
}
