/*
 * Forwards a menu's or popup's events to a movie clip by calling functions on the path that
 * SetTarget stored earlier.
 */
#include "ui/UIResponseHandler.h"

#include <cstdio>
#include <cstring>

#include "platform/base/Diag.h"
#include "uiruntime/ZifAPI.h"

void UIResponseHandlerFromFlash::SetTarget(const char* path) {
    if (path == nullptr) path = "";
    // The field keeps its terminator: a longer path is cut, and its answers go to the cut path.
    const size_t length = std::strlen(path);
    // The terminator takes one of the 64 bytes: 63 characters fit, 64 are reported and cut.
    if (length >= sizeof mTarget)
        Diag_Printf("UIResponseHandlerFromFlash: the movie path \"%.40s...\" has %zu characters; cut to %zu",
                    path, length, sizeof mTarget - 1);
    std::snprintf(mTarget, sizeof mTarget, "%s", path);
}

void UIResponseHandlerFromFlash::onClose(void* result) {
    char text[16];
    // The longest result, -2147483648, needs 12 bytes with its terminator.
    std::snprintf(text, sizeof text, "%d", UIResponseValueOf(result));
    ZifCallFunction("OnClose", nullptr, mTarget, 1, text);
}

void UIResponseHandlerFromFlash::onShow() { ZifCallFunction("OnShow", nullptr, mTarget, 0); }

void UIResponseHandlerFromFlash::onHide() { ZifCallFunction("OnHide", nullptr, mTarget, 0); }
