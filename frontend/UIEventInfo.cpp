#include "frontend/UIEventInfo.h"

#include <cstdio>

#include "career/GameModeDriver.h"
#include "career/GameModeDriverKorvoChallenge.h"
#include "core/Locale.h"
#include "frontend/FrontEndMovie.h"
#include "game/CourseTable.h"
#include "game/GolferStats.h"
#include "ui/UIModule.h"

ValueType gFlashAccessibleVariables_UIEventInfo[6];

namespace {
constexpr int32_t kTriangle = 16;
void SetText(const char* path, const char* text) {
    if (gFrontEndMovie != nullptr) gFrontEndMovie->SetText(path, text);
}
}  // namespace

UIEventInfo::UIEventInfo() {
    for (int32_t i = 0; i < kPictures; ++i) mPictures[i] = mPictureNames[i];
    if (this != &gUIEventInfo) return;
    ValueType* t = gFlashAccessibleVariables_UIEventInfo;
    t[0] = ValueType{"sf", &mSetFields, kZifVarInt32, &NotifySetFields_func, {}, 1};
    static const char* const kPics[kPictures] = {"o1", "o2", "o3", "o4"};
    for (int32_t i = 0; i < kPictures; ++i) t[1 + i] = ValueType{kPics[i], &mPictures[i], kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"no", &mOpponents, kZifVarInt32, {}, {}, 1};
}

void UIEventInfo::Init() {
    ZifScreenSubscriber::Init();
    if (this == &gUIEventInfo) {
        mStaticTable = gFlashAccessibleVariables_UIEventInfo;
        mStaticCount = 6;
    }
}

int32_t UIEventInfo::HandleInput(int32_t button) {
    if (button == kTriangle) Hide();
    return 0;
}

const char* UIEventInfo::HolesKey(int32_t holeSelectType) {
    switch (holeSelectType) {
        case 1: return "UI_Fl18s";
        case 2: return "UI_Frnt9s";
        case 3: return "UI_Bck9s";
        default: return "UI_Random";
    }
}

void UIEventInfo::NotifySetFields() {
    GameModeDriverManager* mgr = GMDriverMgr();
    GameModeDriver* driver = mgr != nullptr ? mgr->GetGameModeDriver() : nullptr;
    void* out = nullptr;
    if (driver == nullptr || !driver->QueryInterface(GM_DRIVER_CHALLENGE, out) || out == nullptr) return;
    auto* kc = static_cast<GameModeDriverKorvoChallenge*>(out);
    const int32_t e = kc->GetSelectedEventID();

    const char* course = CourseTable::getCourseLongName(CourseTable::getCourseIndex(static_cast<uint32_t>(kc->GetEventCourse(e))));
    std::snprintf(mCourse, sizeof mCourse, "%s", course != nullptr ? course : "");
    SetText("iwtei.shotClip.txtCourse", mCourse);

    const int32_t n = kc->GetNumOpponents(e);
    mGameMode[0] = 0;
    GameModeDriverKorvoChallenge::UI_GetGameModeString(kc->GetGameMode(e), mGameMode, sizeof mGameMode);
    SetText("iwtei.shotClip.txtGameMode", mGameMode);
    mEventName = kc->UI_GetEventDescription(e);
    if (mEventName == nullptr) mEventName = "";
    SetText("iwtei.shotClip.txtEventName", mEventName);
    char amount[64];
    UI_GetMoneyString(kc->GetEventMoney(e), amount, sizeof amount, 0);
    Locale_SetMoneyString(mPurse, sizeof mPurse, amount);
    SetText("iwtei.shotClip.txtPurse", mPurse);
    mHoles = Locale_GetString(HolesKey(kc->GetHoleSelectType(e)));
    SetText("iwtei.shotClip.txtHoles", mHoles);

    mOpponents = n;
    mPictureNames[0][0] = 0;
    if (n >= 1) {
        if (const GolferData_t* g = GolferStats::GetGolferStats(kc->GetOpponent(e, 0))) {
            std::snprintf(mPictureNames[0], sizeof mPictureNames[0], "golfer_%03d_00", static_cast<int>(g->golferIndex));
            std::snprintf(mGolfer1, sizeof mGolfer1, "%.31s %.31s", g->firstName, g->lastName);
            SetText("iwtei.shotClip.txtGolfer1", mGolfer1);
        }
    }
    for (int32_t i = 0; i < kPictures; ++i) mPictures[i] = mPictureNames[i];
    if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("UpdateGolferPics", "iwtei");
}

void UIEventInfo::NotifySetFields_func(IZifSubscriber*) { gUIEventInfo.NotifySetFields(); }
