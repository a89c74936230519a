// Host strings of text fields: allocation, release and drawing (host slots 18 to 20).
#pragma once

#include "uiruntime/ZIF.h"

namespace ZifDrawText {
ZifTextHandle* AllocateStringFF(ZifAllocateStringParameters* parameters);
void DeallocateStringFF(ZifTextHandle* handle);
void DrawStringFF(ZifTextHandle* handle, ZifMaskRenderOperation op);
}  // namespace ZifDrawText
