#include "frontend/UIHoleSelect.h"

#include "audio/Gaud.h"
#include "core/Locale.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UIOptions.h"
#include "frontend/UIWager.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "ui/UI_ComponentManager.h"

ValueType gHoleSelVars[7];
const UIMenuItemBaseSrc gHoleSelArray[18] = {
    {"UI_Hole1"},  {"UI_Hole2"},  {"UI_Hole3"},  {"UI_Hole4"},  {"UI_Hole5"},  {"UI_Hole6"},
    {"UI_Hole7"},  {"UI_Hole8"},  {"UI_Hole9"},  {"UI_Hole10"}, {"UI_Hole11"}, {"UI_Hole12"},
    {"UI_Hole13"}, {"UI_Hole14"}, {"UI_Hole15"}, {"UI_Hole16"}, {"UI_Hole17"}, {"UI_Hole18"},
};

namespace {
constexpr int32_t kBack = 0x10, kAccept = 0x100, kTick = 0x800;
constexpr GM_CourseType_t kRandom18 = 32;
constexpr eLoadingScreenToShow kNoPicture = -1;
}  // namespace

UIHoleSelect::UIHoleSelect() {
    mVisibleRows = kHoles / kColumns;
    if (this != &gUIHoleSelect) return;
    ValueType* t = gHoleSelVars;
    FillMenuRows(t);
    t[3] = ValueType{"m1", &mItems.current.line1, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"ml", &mItems.current.stateLabel, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"ab", &mShownTick, kZifVarInt32, {}, {}, 1};
    t[6] = ValueType{"pr", &mShownPar, kZifVarInt32, {}, {}, 1};
}

void UIHoleSelect::Init() {
    mCursor.mTarget = "ihsel";
    mCursor.mItemFunction = "UpdateMenuItem";
    mCursor.mAllItemsFunction = "UpdateMenuItems";
    if (this == &gUIHoleSelect) {
        mStaticTable = gHoleSelVars;
        mStaticCount = 7;
    }
    UIMenuCircBase::Init();
}

void UIHoleSelect::InitMenuParams() {
    UIMenuCircBase::InitMenuParams();
    mCursor.mColumns = kColumns;
}

int32_t UIHoleSelect::CurrentHole() {
    const int32_t n = mCursor.Count();
    return n > 0 ? ((mCursor.mActiveIndex % n) + n) % n : 0;
}

void UIHoleSelect::ShowHoleSelect(UIResponseHandler* handler, GM_CourseType_t course, unsigned char tickable) {
    for (uint8_t& t : mTicked) t = 0;
    mCourse = course == -1 ? GameMgr()->GetGameData()->GetCurrentCourse() : course;
    mMayTick = tickable;
    if (mDepth == 0) PushLevel(handler != nullptr ? handler : this, gHoleSelArray, kHoles, false);
    gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", handler != nullptr ? "vtsp" : "hole");
}

void UIHoleSelect::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t index,
                                      const char* label) {
    auto* item = reinterpret_cast<UiMenuItemDefaultDst*>(dst);
    if (item == nullptr || index < 0 || index >= kHoles) return;
    item->value = index;
    item->stateLabel = label;
    item->line1 = Locale_GetStringIndexed("UI_Hole0", index + 1);
    item->line2 = "";
    item->hasSecondLine = 0;
    mShownTick = mTicked[index];
    GM_CourseType_t course = mCourse;
    int32_t hole = index;
    if (mCourse == kRandom18) GameMgr()->GetGameData()->GetCustomCourseSelection(static_cast<uint32_t>(index), course, hole);
    mShownPar = GM_GetHolePar(course, hole);
}

int32_t UIHoleSelect::HandleInput(int32_t button) {
    switch (button) {
        case kTick:
            if (mMayTick != 0) {
                Gaud_PlayUISound(4);
                const int32_t hole = CurrentHole();
                mTicked[hole] = mTicked[hole] != 0 ? 0 : 1;
                mCursor.UpdateItem(mCursor.mActiveIndex, 0);
            }
            return 0;
        case kAccept:
        case kBack:
            Gaud_PlayUISound(1);
            gFrontEndMovie->Call("ClearHelpText", "_root.iTbox", "Hole");
            UIMenuCircBase::HandleInput(button);
            return 0;
        default: UIMenuCircBase::HandleInput(button); return 0;
    }
}

int32_t UIHoleSelect::HandleMouseInput(float x, float y) {
    mCursor.ActivateItemFromCursorPositionUsingCustomPrefix("ihsel.menu.m", x, y);
    return 0;
}

void UIHoleSelect::onClose(void* result) {
    const int32_t hole = UIResponseValueOf(result);
    if (hole == -1) {
        Hide();
        gFrontEndMovie->Call("ComeBackFromToggleMenu", "iCSel");
        return;
    }
    GameModeBase* mode = GameMgr()->GetGameMode();
    IGameData* g = GameMgr()->GetGameData();
    bool any = false;
    for (int32_t h = 0; h < kHoles; ++h) {
        if (mTicked[h] != 0) {
            if (mode != nullptr) mode->SelectSingleHole(h);
            any = true;
        } else {
            g->SetHoleAsSelected(h, 0);
        }
    }
    if (!any && mode != nullptr && hole >= 0 && hole < kHoles) mode->SelectSingleHole(hole);
    if (ShouldWagerScreenBeShown()) {
        Hide();
        gUIWager.Show();
    } else {
        UI_ComponentManager::ShowLoadingScreen(kNoPicture);
    }
}
