// The controller listener: the primary base of every screen. Listeners that want input push themselves
// on one stack of 15 slots kept in priority order; the top listener gets each button event first and
// passes it down by answering non-zero.
#pragma once

#include <cstdint>

struct Controller_PositionInfo;
using PlayerCtrl_t = int32_t;  // 0-7 local controller, 8 online, 9 computer

// One row of the button-name table: the name a movie's "HandleInput" receives for a button value.
struct ZifHandleKeyValue {
    const char* name;
    int32_t value;
};
inline constexpr int kZifUiButtonCount = 13;
// Looked up by value, the first row wins (16 reads "L2", 512 reads "R2").
extern const ZifHandleKeyValue kHandleKeyValues[kZifUiButtonCount];
// The button values the interface scans, in order (0 stands for a button it does not use).
extern const int32_t zifUiMB[kZifUiButtonCount];
// The name of a button value, or null.
const char* ZifHandleKeyName(int32_t value);

class ZifControllerListener {
public:
    static constexpr int32_t kStackSlots = 15;

    ZifControllerListener() = default;
    virtual ~ZifControllerListener();
    ZifControllerListener(const ZifControllerListener&) = delete;
    ZifControllerListener& operator=(const ZifControllerListener&) = delete;

    // Pushes onto the stack (sinking below listeners of higher priority); a full stack refuses.
    virtual void ControllerListen();
    // Leaves the stack (listeners above move down).
    virtual void ControllerRelease();
    virtual void EnableInput() { mInputDisabled = false; }
    virtual void DisableInput() { mInputDisabled = true; }
    virtual bool IsInputDisabled() { return mInputDisabled; }
    // The listener that becomes the top when the screen of that signature closes.
    virtual void RegainFocus(uint32_t /*signature*/) {}
    // The top listener when the screen of that signature opens over it.
    virtual void LooseFocus(uint32_t /*signature*/) {}
    // 0 consumes the event; any other value passes it down.
    virtual int32_t HandleInput(int32_t button) = 0;
    virtual int32_t CurrentMenuItemHandleInput(int32_t button) { return LocalCurrentMenuItemHandleInput(button); }
    virtual int32_t HandleMouseInput(float /*x*/, float /*y*/) { return 1; }
    virtual int32_t CurrentMenuItemHandleMouseInput(float x, float y, bool usable);
    virtual void LocalCurrentMenuItemHandleMouseInputOnButtonRelease(float /*x*/, float /*y*/) {}
    virtual int32_t HandleMouseOffScreen() { return 1; }
    virtual bool CurrentMenuItemHasAllFocus() { return mCurrentItemHasAllFocus; }
    virtual bool DPadShouldHideCursor() { return true; }
    virtual void SetCurrentMenuItemGetsAllFocus(bool on);
    virtual int32_t LocalCurrentMenuItemHandleInput(int32_t /*button*/) { return 0; }
    virtual int32_t LocalCurrentMenuItemHandleMouseInput(float /*x*/, float /*y*/) { return 0; }
    // Turns horizontal pointer motion into LEFT and RIGHT presses, one per step of pixels.
    virtual int32_t StandardSliderAdjustment(float x, float y, int32_t pixelsPerStep);
    virtual void HandleSticks(Controller_PositionInfo* /*first*/, Controller_PositionInfo* /*second*/) {}

    static void EnableAllInputs() { --sGlobalDisableRefCount; }
    static void DisableAllInputs() { ++sGlobalDisableRefCount; }
    static int32_t GetActiveController() { return mActiveController; }
    static void ForceActiveCursor(bool force, PlayerCtrl_t controller);
    static void DoRollOverRumble();
    // The per-frame input update of the listener stack: the pointer cursor, then each readable
    // controller's button events offered down the stack (one controller's event consumed per frame).
    static void ZifUpdateController();
    // The per-frame pointer cursor: its owner, its clips, the in-round display and the pointer dispatch.
    static void ZifUpdateMouseCursor();
    // Places a cursor clip (x, y in screen units, alpha in percent).
    static void SetCursorState(int32_t clip, float x, float y, float alpha);
    // Puts the auto-repeat, press states, clock, cursor owner and cursor timer back to their start.
    static void ResetInputState();
    // The top listener, or null.
    static ZifControllerListener* Top();
    // Empties the stack (every listener's index becomes -1).
    static void ClearStack();

    // Called once a frame while this listener is on top; none after construction.
    void (*mScreenUpdate)() = nullptr;
    int32_t mStackIndex = -1;
    int32_t mPriority = 1;
    bool mInputDisabled = true;
    bool mCurrentItemHasAllFocus = false;
    int32_t mSliderAnchorX = -1;
    int32_t mSliderAnchorY = -1;

    static ZifControllerListener* sZifControllerListenerStack[kStackSlots];
    static int32_t sActiveControllerListener;
    static int32_t sGlobalDisableRefCount;
    static int32_t mActiveController;
    static PlayerCtrl_t m_active_cursor;
    static bool m_forcing_active_cursor;
    static bool m_cursor_visible;
    static int32_t switchControllerTimer;
    static int32_t s_pixel_to_adjustment;
    static float fAutoRepeatDelayDuration;
    static float fAutoRepeatIntervalDuration;
    static uint32_t iAutoRepeatButtonsEnabled;
    static float afAutoRepeatCountdown[kZifUiButtonCount];
    static float afTotalTimeHeldDown[kZifUiButtonCount];
    static int32_t button_press_state[4];
    static uint64_t lastTime;

private:
    static void RecomputeTop();
    // One controller's button events; true when a listener consumed one.
    static bool ZifUpdateSingleController(uint32_t word, int32_t controller, float dt);
    // Offers an event to a listener: its grabbing item when it has all focus, else the listener.
    int32_t Offer(int32_t value) {
        return CurrentMenuItemHasAllFocus() ? CurrentMenuItemHandleInput(value) : HandleInput(value);
    }
};
