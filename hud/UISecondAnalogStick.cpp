/*
 * Turns the target position and ring widths into pixel values for the movie, using the box
 * geometry that arrives through the variable table. Positions are kept as fractions, so everything
 * can be recomputed when the box changes. Showing and moving the dot recompute it first and then
 * call the movie, which must find the new values in place.
 */
#include "hud/UISecondAnalogStick.h"

#include <cmath>

#include "hud/HudMovie.h"
#include "platform/base/FloatConv.h"

// The entries point into the one global object. Only ci carries a function, and it recomputes the
// dot and rings from the box fields.
const ValueType gFlashAccessibleVariables_SecondAnalogStick[15] = {
    {"dtx", &gUISecondAnalogStick.mDtx, kZifVarInt32, nullptr, nullptr, 0},
    {"dty", &gUISecondAnalogStick.mDty, kZifVarInt32, nullptr, nullptr, 0},
    {"r1d", &gUISecondAnalogStick.mR1d, kZifVarInt32, nullptr, nullptr, 0},
    {"r1x", &gUISecondAnalogStick.mR1x, kZifVarInt32, nullptr, nullptr, 0},
    {"r1y", &gUISecondAnalogStick.mR1y, kZifVarInt32, nullptr, nullptr, 0},
    {"r2d", &gUISecondAnalogStick.mR2d, kZifVarInt32, nullptr, nullptr, 0},
    {"r2x", &gUISecondAnalogStick.mR2x, kZifVarInt32, nullptr, nullptr, 0},
    {"r2y", &gUISecondAnalogStick.mR2y, kZifVarInt32, nullptr, nullptr, 0},
    {"cxp", &gUISecondAnalogStick.mCxp, kZifVarInt32, nullptr, nullptr, 0},
    {"cyp", &gUISecondAnalogStick.mCyp, kZifVarInt32, nullptr, nullptr, 0},
    {"cw", &gUISecondAnalogStick.mCw, kZifVarInt32, nullptr, nullptr, 0},
    {"ch", &gUISecondAnalogStick.mCh, kZifVarInt32, nullptr, nullptr, 0},
    {"tdd", &gUISecondAnalogStick.mTdd, kZifVarInt32, nullptr, nullptr, 0},
    {"ci", &gUISecondAnalogStick.mCi, kZifVarInt32, &UISecondAnalogStick::InitFlashData_func, nullptr, 1},
    {"if", &gUISecondAnalogStick.mIf, kZifVarInt32, nullptr, nullptr, 1},
};

UISecondAnalogStick::~UISecondAnalogStick() = default;

void UISecondAnalogStick::ResetForBinding() {
    mX = mY = 0.5f;
    mA = 0.3f;
    mB = 0.1f;
    mDistance = 0.0f;
    mShowCount = 0;
}

// Half the dot's size is subtracted so that its centre lands on the target: 0.5 in a box 100 wide
// with a dot of 10 gives 45. Unlike the rings, the result does not include the box's own position.
void UISecondAnalogStick::PlaceDot() {
    mDtx = F2I32(mX * static_cast<float>(mCw)) - mTdd / 2;
    mDty = F2I32(mY * static_cast<float>(mCh)) - mTdd / 2;
    gHudMovie->SetInt("iHud.swingAnalyzer.clubPic._rotation", F2I32(-25.0f * (mY - 0.5f)));
    mDistance = std::sqrt((mX - 0.5f) * (mX - 0.5f) + (mY - 0.5f) * (mY - 0.5f));
}

// Widths are taken off the full diameter. With mA and mB at 0.25, a box 100 wide at x 10 gives
// diameters 75 and 50, placed at x 22 and 35.
void UISecondAnalogStick::LayOutRings() {
    const float outer = 1.0f - mA;
    const float inner = 1.0f - (mA + mB);
    mHalfOuter = outer / 2.0f;
    mHalfInner = inner / 2.0f;
    mR2d = F2I32(outer * static_cast<float>(mCw));
    mR1d = F2I32(inner * static_cast<float>(mCw));
    // The box is square: its width serves both axes.
    mR2x = mCxp + (mCw - mR2d) / 2;
    mR2y = mCyp + (mCw - mR2d) / 2;
    mR1x = mCxp + (mCw - mR1d) / 2;
    mR1y = mCyp + (mCw - mR1d) / 2;
}

// Ignored while the dot is already shown, arguments included; SetTargetPosition is the way to move
// it.
void UISecondAnalogStick::ShowSecondAnalogStick(float x, float y, float a, float b) {
    if (mShowCount != 0 || (mState & kOpen) == 0) return;
    mX = x;
    mY = y;
    mA = a;
    mB = b;
    mShowCount = 1;
    PlaceDot();
    LayOutRings();
    mIf = 0;
    gHudMovie->Call("ShowDot", "isnlg");
}

void UISecondAnalogStick::HideSecondAnalogStick() {
    if (mShowCount <= 0 || (mState & kOpen) == 0) return;
    --mShowCount;
    gHudMovie->Call("HideDot", "isnlg");
}

// The position is stored even while the screen is closed; only the PositionDot call is skipped.
void UISecondAnalogStick::SetTargetPosition(float x, float y) {
    mX = x;
    mY = y;
    PlaceDot();
    if ((mState & kClosed) == 0) gHudMovie->Call("PositionDot", "isnlg");
}

void UISecondAnalogStick::InitFlashData_func(IZifSubscriber*) {
    gUISecondAnalogStick.PlaceDot();
    gUISecondAnalogStick.LayOutRings();
}

void UISecondAnalogStick::Show() {
    if (mState & kClosed) ZifScreenSubscriber::Show();
}

void UISecondAnalogStick::Hide() {
    if (mState & kOpen) ZifScreenSubscriber::Hide();
}
