/*
 * Passes Show on to the base screen only while gg.mode is 3.
 */
#include "ui/UIKeyboardBG.h"

#include "core/GLOBALS.h"

namespace {
constexpr int32_t kModeFrontEndRun = 3;
}

UIKeyboardBG::~UIKeyboardBG() = default;

void UIKeyboardBG::Show() {
    if (gg.mode == kModeFrontEndRun) ZifScreenSubscriber::Show();
}
