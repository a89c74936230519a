// "stik": the small popup, opened from the pause menu, in which the player swaps the swing-stick
// assignment. The movie changes the two settings through the HUD's "ex" commands 3-6; the popup undoes
// them when cancelled (TRIANGLE) and, in the front end, saves the profile when they changed.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UISwitchSticks : public ZifScreenSubscriber {
public:
    static constexpr int32_t kProfileSaveAction = 0x10001;

    UISwitchSticks() = default;
    ~UISwitchSticks() override;
    // TRIANGLE cancels; every button is consumed while the popup is the top listener.
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 2; }
    void Show() override;
    void Hide() override;
    uint32_t GetSignature() override { return ZifSignature("stik"); }

    // The profile save's answer: any result but -1 closes the popup.
    static void _UISwitchSticksSaveCB(int32_t result);

    uint8_t undoLeftSwingStick = 0;
    uint8_t undoRightSliceSwingStick = 0;
};

extern UISwitchSticks gUISwitchSticks;
