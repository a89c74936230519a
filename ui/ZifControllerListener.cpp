#include "ui/ZifControllerListener.h"

#include "core/Rumble.h"
#include "platform/base/Diag.h"

const ZifHandleKeyValue kHandleKeyValues[kZifUiButtonCount] = {
    {"UP", 8},    {"DOWN", 4},  {"LEFT", 1},       {"RIGHT", 2},   {"START", 4096}, {"L1", 64},     {"L2", 16},
    {"R1", 32},   {"R2", 512},  {"TRIANGLE", 16},  {"CROSS", 256}, {"CIRCLE", 1024}, {"SQUARE", 512},
};

const int32_t zifUiMB[kZifUiButtonCount] = {4096, 2048, 256, 8, 4, 1, 2, 512, 1024, 64, 16, 0, 32};

const char* ZifHandleKeyName(int32_t value) {
    for (const ZifHandleKeyValue& row : kHandleKeyValues)
        if (row.value == value) return row.name;
    return nullptr;
}

ZifControllerListener* ZifControllerListener::sZifControllerListenerStack[kStackSlots] = {};
int32_t ZifControllerListener::sActiveControllerListener = -1;
int32_t ZifControllerListener::sGlobalDisableRefCount = 0;
int32_t ZifControllerListener::mActiveController = 0;
PlayerCtrl_t ZifControllerListener::m_active_cursor = 9;
bool ZifControllerListener::m_forcing_active_cursor = false;

namespace {
// The step of the slider adjustment, recorded with the anchor.
int32_t sSliderStep = 1;
}  // namespace

ZifControllerListener::~ZifControllerListener() {
    // A listener that goes away must not stay on the stack.
    if (mStackIndex >= 0) ControllerRelease();
}

void ZifControllerListener::RecomputeTop() {
    sActiveControllerListener = -1;
    for (int32_t i = kStackSlots - 1; i >= 0; --i)
        if (sZifControllerListenerStack[i] != nullptr) {
            sActiveControllerListener = i;
            return;
        }
}

ZifControllerListener* ZifControllerListener::Top() {
    return sActiveControllerListener >= 0 ? sZifControllerListenerStack[sActiveControllerListener] : nullptr;
}

void ZifControllerListener::ClearStack() {
    for (auto& slot : sZifControllerListenerStack) {
        if (slot != nullptr) slot->mStackIndex = -1;
        slot = nullptr;
    }
    sActiveControllerListener = -1;
}

void ZifControllerListener::ControllerListen() {
    if (mStackIndex >= 0) return;
    int32_t highest = -1;
    for (int32_t i = kStackSlots - 1; i >= 0; --i)
        if (sZifControllerListenerStack[i] != nullptr) {
            highest = i;
            break;
        }
    if (highest + 1 >= kStackSlots) {
        Diag_Printf("ZifControllerListener: the listener stack holds %d listeners already; the push is refused",
                    kStackSlots);
        return;
    }
    int32_t at = highest + 1;
    sZifControllerListenerStack[at] = this;
    mStackIndex = at;
    // Sink below every listener of strictly higher priority (and through empty slots).
    while (at > 0) {
        ZifControllerListener* below = sZifControllerListenerStack[at - 1];
        if (below != nullptr && below->mPriority <= mPriority) break;
        sZifControllerListenerStack[at - 1] = this;
        sZifControllerListenerStack[at] = below;
        if (below != nullptr) below->mStackIndex = at;
        --at;
        mStackIndex = at;
    }
    RecomputeTop();
}

void ZifControllerListener::ControllerRelease() {
    if (mStackIndex < 0 || mStackIndex >= kStackSlots || sZifControllerListenerStack[mStackIndex] != this) {
        mStackIndex = -1;
        return;
    }
    sZifControllerListenerStack[mStackIndex] = nullptr;
    mStackIndex = -1;
    int32_t to = 0;
    for (int32_t from = 0; from < kStackSlots; ++from) {
        ZifControllerListener* l = sZifControllerListenerStack[from];
        if (l == nullptr) continue;
        sZifControllerListenerStack[from] = nullptr;
        sZifControllerListenerStack[to] = l;
        l->mStackIndex = to;
        ++to;
    }
    RecomputeTop();
}

int32_t ZifControllerListener::CurrentMenuItemHandleMouseInput(float x, float y, bool /*usable*/) {
    // INTERIM: the pointer's select button is not read yet (pointer input is not built); the button counts
    // as released, which ends any grab.
    if (mCurrentItemHasAllFocus) {
        LocalCurrentMenuItemHandleMouseInputOnButtonRelease(x, y);
        SetCurrentMenuItemGetsAllFocus(false);
    }
    return 1;
}

void ZifControllerListener::SetCurrentMenuItemGetsAllFocus(bool on) {
    mCurrentItemHasAllFocus = on;
    mSliderAnchorX = -1;
    mSliderAnchorY = -1;
    // INTERIM: the pointer cursor's clips ("arrows" while grabbing, "pointer" after) are not built.
    if (on) LocalCurrentMenuItemHandleInput(2048);
}

int32_t ZifControllerListener::StandardSliderAdjustment(float x, float y, int32_t pixelsPerStep) {
    if (mSliderAnchorX == -1 && mSliderAnchorY == -1) {
        mSliderAnchorX = static_cast<int32_t>(x);
        mSliderAnchorY = static_cast<int32_t>(y);
        sSliderStep = pixelsPerStep < 1 ? 1 : pixelsPerStep;
        return 0;
    }
    const int32_t ix = static_cast<int32_t>(x);
    const int32_t step = sSliderStep;
    if (ix > mSliderAnchorX + step) {
        const int32_t distance = ix - mSliderAnchorX - step;
        for (int32_t n = 0; n < distance; n += step) HandleInput(2);
        mSliderAnchorX = ix;
    } else if (ix < mSliderAnchorX - step) {
        const int32_t distance = mSliderAnchorX - ix - step;
        for (int32_t n = 0; n < distance; n += step) HandleInput(1);
        mSliderAnchorX = ix;
    }
    return 0;
}

void ZifControllerListener::ForceActiveCursor(bool force, PlayerCtrl_t controller) {
    m_forcing_active_cursor = force;
    if (force) m_active_cursor = controller;
}

void ZifControllerListener::DoRollOverRumble() {
    if (m_active_cursor != 9) Input_TimedRumble(m_active_cursor, 0.05f, 0.25f);
}
