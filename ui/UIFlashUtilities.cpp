#include "ui/UIFlashUtilities.h"

#include "uiruntime/ZifDrawText.h"
#include "uiruntime/ZifFontFusion.h"

namespace {
// Its rows are filled by the instance's constructor (the instance is in the screen roster); the table is
// plain zeroed data that needs no construction of its own.
constinit ValueType gFlashAccessibleVariables_FlashUtilities[4] = {};
}  // namespace


UIFlashUtilities::UIFlashUtilities() {
    // The one instance's table: its storage is that instance's fields.
    if (this != &gUIFlashUtilities) return;
    ValueType* t = gFlashAccessibleVariables_FlashUtilities;
    t[0] = ValueType{"ss", static_cast<IZifStaticCharBuffer*>(&mText), kZifVarCharBuffer, &CalculateStringDimensions_func, {}, 1};
    t[1] = ValueType{"sw", &mWidth, kZifVarInt32, {}, {}, 1};
    t[2] = ValueType{"sh", &mHeight, kZifVarInt32, {}, {}, 1};
    t[3] = ValueType{"snl", &mLines, kZifVarInt32, {}, {}, 1};
    mStaticTable = t;
    mStaticCount = 4;
}

void UIFlashUtilities::Init() {
    mStaticTable = gFlashAccessibleVariables_FlashUtilities;
    mStaticCount = 4;
    ZifSubscriberVariable::Init();
}

void UIFlashUtilities::Close() {
    RemoveVariableList();
    ZifSubscriberVariable::Close();
}

void UIFlashUtilities::CalculateStringDimensions_func(IZifSubscriber*) {
    UIFlashUtilities& u = gUIFlashUtilities;
    ZifFontFusion* fonts = GetFontFusion();
    if (fonts == nullptr) return;
    // A failed measure leaves the three values as they were.
    fonts->MeasureTextSize(kUIFlashMeasureField, u.mText.c_str(), u.mWidth, u.mHeight, u.mLines);
}
