#include "ui/UIResponseHandler.h"

#include <cstdio>

#include "uiruntime/ZifAPI.h"

void UIResponseHandlerFromFlash::SetTarget(const char* path) {
    std::snprintf(mTarget, sizeof mTarget, "%s", path != nullptr ? path : "");
}

void UIResponseHandlerFromFlash::onClose(void* result) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", UIResponseValueOf(result));
    ZifCallFunction("OnClose", nullptr, mTarget, 1, text);
}

void UIResponseHandlerFromFlash::onShow() { ZifCallFunction("OnShow", nullptr, mTarget, 0); }

void UIResponseHandlerFromFlash::onHide() { ZifCallFunction("OnHide", nullptr, mTarget, 0); }
