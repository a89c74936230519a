// "crac": create-a-course. The player picks one of three created-course slots of the current profile in a
// popup, names the course on the virtual keyboard, fills its 18 holes on a grid of two columns of nine
// (each hole through the course select and hole select screens, or drawn at random from the courses open
// to the profile) and saves the profile from the Done button below the grid.
#pragma once

#include <cstdint>

#include "ui/UIMenuCirc.h"
#include "ui/UIResponseHandler.h"

struct CreatedCourseInfo_t;

class UICreateACourse : public UIMenuCircBase {
public:
    static constexpr int32_t kHoles = 18;
    static constexpr int32_t kColumnHoles = 9;
    static constexpr int32_t kSlots = 3;
    static constexpr int32_t kNameCharacters = 12;

    struct DstMenuItem_crac {
        ptr32<const char> label;  // "pl": "ia" while the Done button is selected
        int32_t index;            // "ix": the round hole
        int32_t hole;             // "ho"
        int32_t par;              // "pr"
        ptr32<const char> courseName;  // "pn"
        static constexpr ptr32<const char> DstMenuItem_crac::*kStateLabel = &DstMenuItem_crac::label;
    };

    struct ChooseSlotHandler : UIResponseHandler {
        void onClose(void* result) override;
    };

    UICreateACourse();
    uint32_t GetSignature() override { return ZifSignature("crac"); }
    void Init() override;
    void Show() override;
    void OnShow() override;
    void RegainFocus(uint32_t signature) override;
    void LooseFocus(uint32_t signature) override;
    void InitMenuParams() override;
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return sizeof(UIMenuItemBaseSrc); }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;

    void GetCourseName();
    void RefreshCourseStatus();
    // The hole select's answer for the current round hole.
    void SelectHole(int32_t hole);
    // The slot being edited in the current profile; null (with a diagnostic) when there is none.
    static CreatedCourseInfo_t* Slot();
    int32_t CurrentHole();
    void ShowSlotPopup();
    void SelectDone();
    // Back to the slot popup when no logo picture is chosen, else the logo is kept and the naming
    // keyboard opens.
    void AfterSlotChoice();

    static void UICreateACourseBackFromKeyBoardCB();
    static void UICreateACourseCancelFromKeyBoardCB();
    static void WeJustCameBackFromtheCourseSelectScreen(int32_t course);
    static void CRACSaveGameCB(int32_t result);
    static void NotifyPic_func(IZifSubscriber*) {}

    uint8_t mDoneSelected = 0;
    uint8_t mEditingExisting = 0;
    uint8_t mItemsShown = 0;
    float mDoneY = 0.0f;
    int32_t mTotalPar = 0;   // "tp"
    int32_t mComplete = 0;   // "dn"
    int32_t mPic = 0;        // "pic": the logo picture the movie chose, -1 none
    uint8_t mSavedAgain = 0;
    ChooseSlotHandler mChooseSlotHandler;
    TExternArray<DstMenuItem_crac> mItems;
};
static_assert(sizeof(UICreateACourse::DstMenuItem_crac) == 20);
extern UICreateACourse gUICreateACourse;
extern ValueType gFlashAccessibleVariables_UICreateACourse[11];
extern UIMenuItemBaseSrc gCourseSlotArray[3];
