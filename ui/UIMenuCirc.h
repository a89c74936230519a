// Circular multi-level menus: the levels sit one inside the other in a single movie, each with its own
// sub-clip ("%s.level%d.menu.m"); opening level n calls "ShowMenuN", closing it "HideMenuN", and each
// level reopens on the item and scroll position the player left it at. UIMenuCirc ("mcnu", clip "iCMenu")
// is the front end's main menu.
#pragma once

#include <cstdint>

#include "ui/UIMenuBase.h"
#include "ui/UIMenuVert.h"

class UIMenuCircBase : public UIMenuBase {
public:
    static constexpr int32_t kSaveProfileAction = 0x10001;

    void Init() override;
    void RegainFocus(uint32_t signature) override;
    void LooseFocus(uint32_t signature) override;
    int32_t HandleInput(int32_t code) override;
    int32_t HandleMouseInput(float x, float y) override;
    void BuildCustomCloseScreenSequence() override;
    void BuildCustomOpenScreenSequence() override;
    virtual void InitMenuParams();

    void BackUp();
    void TakeArrows();
    void DropArrows();
    void TakeOrDropArrows() {
        if (mUsesArrows != 0) TakeArrows();
        else DropArrows();
    }
    static bool SaveTaskRunning();
    // "ShowMenu0" / "HideMenu0" with the level as the last character.
    void CallLevelFunction(const char* name);

    static TZifSequenceStatus ShowCircMenuSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus HideCircMenuSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus InitMenuSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus InitMenuSequenceBack_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus StoreMenuPosSequence_func(IZifSubscriberBase* handle, bool, void*);
    static void FinishMenuSaveCB(int32_t result);

    int32_t mLevel = 0;
    char mClipPrefix[32] = {};
    int32_t mVisibleRows = 9;
    eCircleMenuType mCircleType = kCircleMenuPlain;
    uint8_t mUsesArrows = 0;
    uint8_t mSaveOnBack = 0;
};

class UIMenuCirc : public DefaultMenuArrayUpdate<UIMenuCircBase> {
public:
    UIMenuCirc();
    uint32_t GetSignature() override { return ZifSignature("mcnu"); }
    void Init() override;
    void InitMenuParams() override;
    void RegainFocus(uint32_t signature) override;
    void LooseFocus(uint32_t signature) override;
    int32_t HandleInput(int32_t code) override;
    int32_t HandleMouseInput(float x, float y) override;

    int32_t mMni = 9;  // "mni"
};
extern UIMenuCirc gUIMenuCirc;
extern const UIMenuFlashUpdateList gUIMenuCircFlashUpdateList;
// The listener's screen-update callback while a save task keeps the main menu from regaining the focus.
void UIMenuCirc_WatchForSavedGameIdle();
