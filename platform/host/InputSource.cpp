#include "platform/host/InputSource.h"

#include <atomic>

#include "platform/host/InputScript.h"
#include "platform/os/OS.h"

namespace {

InputSource* gSource = nullptr;
std::atomic<bool> gLeftHanded[4];  // by channel: set by the game's thread, read from the retrace

}  // namespace

void InputSource_Set(InputSource* source) {
    BOOL level = OSDisableInterrupts();
    gSource = source;
    OSRestoreInterrupts(level);
}

InputSource* InputSource_Get() {
    // An empty script is the idle source; never destroyed, as the library may ask it while the
    // program exits.
    static InputScript& idle = *new InputScript;
    BOOL level = OSDisableInterrupts();
    InputSource* s = gSource ? gSource : &idle;
    OSRestoreInterrupts(level);
    return s;
}

void InputSource_SetLeftHanded(int channel, bool leftHanded) {
    if (channel >= 0 && channel < 4) gLeftHanded[channel].store(leftHanded, std::memory_order_relaxed);
}

bool InputSource_LeftHanded(int channel) {
    return channel >= 0 && channel < 4 && gLeftHanded[channel].load(std::memory_order_relaxed);
}
