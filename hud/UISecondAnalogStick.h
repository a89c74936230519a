// "snlg": the second-stick target overlay of the swing HUD (movie object "isnlg"). A square box with two
// rings and a dot where the second stick aims the strike; the movie reports the box's geometry, the
// overlay computes the rings' and the dot's pixels and tilts the swing analyzer's club picture.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UISecondAnalogStick : public ZifScreenSubscriber {
public:
    UISecondAnalogStick() = default;
    ~UISecondAnalogStick() override;
    int32_t HandleInput(int32_t) override { return 1; }
    void Show() override;
    void Hide() override;
    uint32_t GetSignature() override { return ZifSignature("snlg"); }

    void ShowSecondAnalogStick(float x, float y, float a, float b);
    void HideSecondAnalogStick();
    void SetTargetPosition(float x, float y);
    bool TargetInPenaltyZone() const { return false; }
    static void InitFlashData_func(IZifSubscriber* subscriber);
    // The values the component manager sets before it binds the table.
    void ResetForBinding();

    float mX = 0.5f, mY = 0.5f;  // the dot, 0-1 across and down the box
    float mA = 0.1f, mB = 0.1f;  // ring widths as fractions of the box
    float mHalfOuter = 0.0f, mHalfInner = 0.0f;
    float mDistance = 0.0f;      // of the dot from the centre
    int8_t mShowCount = 0;
    int32_t mDtx = 0, mDty = 0, mR1d = 0, mR1x = 0, mR1y = 0, mR2d = 0, mR2x = 0, mR2y = 0;
    int32_t mCxp = 0, mCyp = 0, mCw = 0, mCh = 0, mTdd = 0, mCi = 0, mIf = 0;

private:
    void PlaceDot();
    void LayOutRings();
};

extern UISecondAnalogStick gUISecondAnalogStick;
extern const ValueType gFlashAccessibleVariables_SecondAnalogStick[15];
