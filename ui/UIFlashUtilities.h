// "futl": a movie writes a text to "ss" and reads back the size it takes in the help box's text field
// ("sw", "sh") and its number of lines ("snl").
#pragma once

#include <cstdint>

#include "ui/ZifSubscriberVariable.h"

class UIFlashUtilities : public ZifSubscriberVariableGrp {
public:
    UIFlashUtilities();
    uint32_t GetSignature() override { return ZifSignature("futl"); }
    // Binds the four-row table and registers with the manager; Close detaches the table and leaves it.
    void Init();
    void Close();
    // The set-notify of "ss": measures the single instance's text, whatever it is given.
    static void CalculateStringDimensions_func(IZifSubscriber* subscriber);

    ZifStaticCharBuffer<32> mText;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mLines = 0;
};
extern UIFlashUtilities gUIFlashUtilities;
// The text field the texts are measured in.
inline constexpr const char* kUIFlashMeasureField = "iTbox.helpText.txt0";
