// "hsel": the hole select screen. The 18 holes of a course sit on a grid of three columns; the player may
// tick holes, and closing turns the ticks into the game's hole selection and starts the game (through the
// wager screen or the loading screen). The create-a-course screen opens it with its own answer handler.
#pragma once

#include <cstdint>

#include "ui/UIMenuCirc.h"
#include "ui/UIResponseHandler.h"

using GM_CourseType_t = int32_t;

class UIHoleSelect : public DefaultMenuArrayUpdate<UIMenuCircBase>, public UIResponseHandler {
public:
    static constexpr int32_t kHoles = 18;
    static constexpr int32_t kColumns = 3;

    UIHoleSelect();
    uint32_t GetSignature() override { return ZifSignature("hsel"); }
    void Init() override;
    // Shown only through ShowHoleSelect.
    void Show() override {}
    void InitMenuParams() override;
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;
    void onClose(void* result) override;

    // Opens the grid on course (-1: the game's current course) answered by handler (null: this screen).
    void ShowHoleSelect(UIResponseHandler* handler, GM_CourseType_t course, unsigned char tickable);
    int32_t CurrentHole();

    uint8_t mTicked[kHoles] = {};
    GM_CourseType_t mCourse = 0;
    uint8_t mMayTick = 0;
    int32_t mShownTick = 0;  // "ab"
    int32_t mShownPar = 0;   // "pr"
};
extern UIHoleSelect gUIHoleSelect;
extern ValueType gHoleSelVars[7];
extern const UIMenuItemBaseSrc gHoleSelArray[18];
