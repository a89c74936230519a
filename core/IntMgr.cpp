#include "core/IntMgr.h"

#include "platform/os/OS.h"

namespace {
int32_t gDepth;
}

void IntMgr_vEnter() {
    if (gDepth == 0) OSDisableInterrupts();
    ++gDepth;
}

void IntMgr_vExit() {
    if (gDepth <= 0) return;
    if (--gDepth == 0) OSEnableInterrupts();
}

int32_t IntMgr_iDepth() { return gDepth; }

void IntMgr_vReset() { gDepth = 0; }
