// The interrupt manager: one nesting counter shared by the display's frame end and the dynamic-texture
// loader. The first entry disables interrupts, the last exit enables them again.
#pragma once

#include <cstdint>

void IntMgr_vEnter();
void IntMgr_vExit();
// The current nesting depth.
int32_t IntMgr_iDepth();
// Sets the depth to 0 (start-up, before any module can disable interrupts).
void IntMgr_vReset();
