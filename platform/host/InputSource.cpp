#include "platform/host/InputSource.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/host/InputScript.h"
#include "platform/os/OS.h"

namespace {

InputSource* gSource = nullptr;
std::atomic<bool> gLeftHanded[4];  // by channel: set by the game's thread, read from the retrace
std::atomic<bool> gSwingReady[4];  // likewise
std::atomic<bool> gTyping{false};
// The typed characters, from the window's thread to the game's.
std::mutex gTypedLock;
std::deque<char> gTyped;
constexpr size_t kTypedMost = 64;  // a name's worth; more is dropped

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

void InputSource_SetSwingReady(int channel, bool ready) {
    if (channel >= 0 && channel < 4) gSwingReady[channel].store(ready, std::memory_order_relaxed);
}

bool InputSource_SwingReady(int channel) {
    return channel >= 0 && channel < 4 && gSwingReady[channel].load(std::memory_order_relaxed);
}

void InputSource_SetTyping(bool on) {
    if (gTyping.exchange(on) == on) return;
    std::lock_guard<std::mutex> lk(gTypedLock);
    gTyped.clear();
}

bool InputSource_Typing() {
    return gTyping.load();
}

void InputSource_QueueTyped(char c) {
    if (!gTyping.load()) return;
    std::lock_guard<std::mutex> lk(gTypedLock);
    if (gTyped.size() < kTypedMost) gTyped.push_back(c);
}

int InputSource_TakeTyped() {
    std::lock_guard<std::mutex> lk(gTypedLock);
    if (gTyped.empty()) return -1;
    const char c = gTyped.front();
    gTyped.pop_front();
    return static_cast<unsigned char>(c);
}
