// "kbBG": the backdrop shown behind the virtual keyboard. It opens only in the front end; the keyboard
// hides it again when it closes.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UIKeyboardBG : public ZifScreenSubscriber {
public:
    UIKeyboardBG() = default;
    ~UIKeyboardBG() override;
    // Opens the screen while the game runs the front end; in any other mode nothing happens.
    void Show() override;
    uint32_t GetSignature() override { return ZifSignature("kbBG"); }
};
extern UIKeyboardBG gUIKeyboardBG;
