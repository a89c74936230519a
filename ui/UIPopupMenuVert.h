// The vertical menu that opens as a popup ("pumv", movie clip "ipumv"): four visible rows under a prompt
// ("pm") that the caller writes before it pushes a level.
#pragma once

#include "ui/UIMenuVert.h"

class UIPopupMenuVert : public DefaultMenuArrayUpdate<UIMenuVertBase> {
public:
    UIPopupMenuVert() = default;
    ~UIPopupMenuVert() override;
    uint32_t GetSignature() override { return ZifSignature("pumv"); }
    void Init() override;

    const char* mPrompt = "";  // "pm"
};
extern UIPopupMenuVert gUIPopupMenuVert;
