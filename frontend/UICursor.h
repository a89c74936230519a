// "curs": the pointer's own screen. The pointer dispatcher shows it while a screen takes pointer input; it
// has nothing of its own and passes every button on to the screen below.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UICursor : public ZifScreenSubscriber {
public:
    UICursor() = default;
    uint32_t GetSignature() override { return ZifSignature("curs"); }
    int32_t HandleInput(int32_t) override { return 1; }
    void Show() override { ZifScreenSubscriber::Show(); }
};
extern UICursor gUICursor;
