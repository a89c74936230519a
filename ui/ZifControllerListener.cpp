/*
 * Keeps the stack of interface listeners and feeds it controller input once a frame.
 * ZifUpdateController moves the pointer first, through ZifUpdateMouseCursor, then turns each
 * readable pad's word into press, repeat and release events, offered from the top listener
 * downwards until one answers 0. Both halves share the stack, the cursor owner and the active
 * controller, which are static, so the whole program has one set. ControllerListen and
 * ControllerRelease keep the stack sorted by priority and free of gaps, and refresh the cached top
 * slot. ResetInputState starts the clock, so it belongs before the first update.
 */
#include "ui/ZifControllerListener.h"

#include <cstdio>

#include "career/GameModeDriver.h"
#include "career/GameModeDriverTrainingEvent.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Rumble.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GameFlow.h"
#include "game/GamePlayer.h"
#include "frontend/GameExits.h"
#include "hud/GUI.h"
#include "platform/base/Diag.h"
#include "platform/host/InputSource.h"
#include "platform/os/OS.h"
#include "ui/UIErrorPopup.h"
#include "ui/UIVirtualKeyboard.h"
#include "frontend/UICursor.h"
#include "uiruntime/ZifAPI.h"

const ZifHandleKeyValue kHandleKeyValues[kZifUiButtonCount] = {
    {"UP", 8},    {"DOWN", 4},  {"LEFT", 1},       {"RIGHT", 2},   {"START", 4096}, {"L1", 64},     {"L2", 16},
    {"R1", 32},   {"R2", 512},  {"TRIANGLE", 16},  {"CROSS", 256}, {"CIRCLE", 1024}, {"SQUARE", 512},
};

// The order matters when several buttons go down together, because the scan ends at the first
// consumed event: 4096 is offered before 256, and 256 before the four directions. The 0 entry can
// match neither a press nor a repeat.
const int32_t zifUiMB[kZifUiButtonCount] = {4096, 2048, 256, 8, 4, 1, 2, 512, 1024, 64, 16, 0, 32};

const char* ZifHandleKeyName(int32_t value) {
    for (const ZifHandleKeyValue& row : kHandleKeyValues)
        if (row.value == value) return row.name;
    return nullptr;
}

ZifControllerListener* ZifControllerListener::sZifControllerListenerStack[kStackSlots] = {};
// Slot of the top listener, -1 for an empty stack. It is a cache: code that changes the stack
// array must refresh it, as RecomputeTop does, or Top returns the wrong entry.
int32_t ZifControllerListener::sActiveControllerListener = -1;
// Input is blocked while this is above 0, so nested DisableAllInputs calls need as many
// EnableAllInputs calls.
int32_t ZifControllerListener::sGlobalDisableRefCount = 0;
// The pad that last raised an event or pushed a stick well off centre. It can differ from the
// cursor owner.
int32_t ZifControllerListener::mActiveController = 0;
// 9 means that no controller owns the cursor.
PlayerCtrl_t ZifControllerListener::m_active_cursor = 9;
bool ZifControllerListener::m_forcing_active_cursor = false;
bool ZifControllerListener::m_cursor_visible = true;
int32_t ZifControllerListener::switchControllerTimer = 0;
int32_t ZifControllerListener::s_pixel_to_adjustment = 1;
float ZifControllerListener::fAutoRepeatDelayDuration = 0.65f;
float ZifControllerListener::fAutoRepeatIntervalDuration = 0.22f;
// Bit mask of the buttons that repeat while held: 15 = 1 + 2 + 4 + 8, the four directions. The
// release event also waits until these bits are clear.
uint32_t ZifControllerListener::iAutoRepeatButtonsEnabled = 15;
// Indexed by place in zifUiMB and not by controller, so two pads holding the same button share one
// countdown.
float ZifControllerListener::afAutoRepeatCountdown[kZifUiButtonCount] = {};
float ZifControllerListener::afTotalTimeHeldDown[kZifUiButtonCount] = {};
// One per controller: 0 idle, 1 a button went down or is held for repeat, 2 a release is about to
// be delivered as button value 0.
int32_t ZifControllerListener::button_press_state[4] = {};
uint64_t ZifControllerListener::lastTime = 0;

namespace {

// The training-event driver's instruction-shown byte (the coached tutorial's lesson panel is up).
bool TutorialInstructionShowing() {
    GameModeDriver* d = GMDriverMgr() ? GMDriverMgr()->GetGameModeDriver() : nullptr;
    void* out = nullptr;
    // The cast is made only after the query for the training driver has succeeded; for another
    // driver the answer is false.
    return d != nullptr && d->QueryInterface(GM_DRIVER_TRAINING, out) &&
           static_cast<GameModeDriverTrainingEvent*>(out)->m_textShowing != 0;
}
constexpr PlayerCtrl_t kNoController = 9;
constexpr int32_t kCursorClips = 7;
constexpr float kOffScreenX = -512.0f;
constexpr float kOffScreenY = -496.0f;
constexpr float ALPHA_ACTIVE = 100.0f;
constexpr float ALPHA_INACTIVE = 50.0f;
constexpr float DEFAULT_PAD = 50.0f;
constexpr uint32_t kSelectButton = 2048;
constexpr uint32_t kDirections = 1 | 2 | 4 | 8;
// The frame labels of the cursor clips.
const char* const show_cmds[2] = {"pointer", "arrows"};
// Top-level modes the update tests.
constexpr int32_t kModeFrontEnd = 3;
constexpr int32_t kModeLoadHole = 5;
constexpr int32_t kModePlayHole = 6;

// The golfer whose turn it is, and that golfer's controller.
PlayerNumber_t CurrentGolfer() { return GameMgr()->GetGameData()->GetCurrentGolfer(); }
// A player number outside 0 to 3, or one without a record, gives 9, so callers treat it like a
// golfer without a controller.
PlayerCtrl_t ControllerOf(PlayerNumber_t p) {
    GamePlayer* player = p >= 0 && p < 4 ? GetGamePlayer(p) : nullptr;
    return player != nullptr ? player->shot.controller : kNoController;
}
GamePlayer* Record(PlayerNumber_t p) { return p >= 0 && p < 4 ? GetGamePlayer(p) : nullptr; }
// A missing player reads as phase 0, which the cursor update takes as not swinging.
int32_t SwingPhase(PlayerNumber_t p) {
    const GamePlayer* r = Record(p);
    return r != nullptr ? r->swingPhase : 0;
}
uint32_t DisplayHoldFlags(PlayerNumber_t p) {
    const GamePlayer* r = Record(p);
    return r != nullptr ? r->displayHoldFlags : 0;
}
int32_t AimTargetWord(PlayerNumber_t p) {
    const GamePlayer* r = Record(p);
    return r != nullptr ? r->aimTargetWord : 0;
}
// Clamped to 0 to 4 because it bounds loops over player numbers, and only 0 to 3 have records
// here.
int32_t PlayerCount() {
    const int32_t n = GetGamePlayerCount();
    return n < 0 ? 0 : (n > 4 ? 4 : n);
}
bool BelongsToPlayer(int32_t controller) {
    for (PlayerNumber_t p = 0; p < PlayerCount(); ++p)
        if (ControllerOf(p) == controller) return true;
    return false;
}
bool IsEliminationGame() {
    // With no current game mode there is no elimination game.
    GameModeBase* mode = GameMgr()->GetGameMode();
    return mode != nullptr && mode->IsEliminationGame();
}

// Whether controller c may drive the interface this frame.
bool ControllerReadable(int32_t c) {
    const bool elimination = IsEliminationGame();
    // With pauseWord below 2, only the golfer whose turn it is may steer. With players on pads 0
    // and 1 and the turn on pad 1, pad 0 is refused and pad 1 accepted. If the golfer's controller
    // is 9, any player's pad will do. An elimination game skips the membership test, so there a
    // pad without a player can pass too.
    if ((gg.mode == kModePlayHole || GUI_IsPauseMenuOpen() || elimination) && gg.pauseWord < 2) {
        if (!elimination && !BelongsToPlayer(c)) return false;
        const PlayerCtrl_t golfer = ControllerOf(CurrentGolfer());
        return golfer == c || golfer == kNoController;
    }
    // Reached in a hole only when pauseWord is 2 or more: every player's pad may then steer,
    // whoever's turn it is.
    if (gg.mode == kModeLoadHole || gg.mode == kModePlayHole) {
        const int32_t players = PlayerCount();
        if (players == 0) return false;
        if (BelongsToPlayer(c)) return true;
        bool anyLocal = false;
        for (PlayerNumber_t p = 0; p < players; ++p)
            if (ControllerOf(p) <= 7) anyLocal = true;
        // With no player on a local controller (0 to 7) and no demo running, any pad is accepted,
        // as otherwise nobody could answer a screen. In the remaining cases an outside pad counts
        // only while the error popup shows during play.
        if (!anyLocal && !gg.demo) return true;
        return gg.mode == kModePlayHole && gUIErrorPopup.mShowing;
    }
    return true;
}

// The cursor clips live in the root movie. A new root is linked by the runtime's update, which runs after
// this listener in the same field: in the field its load was asked for, level 0 holds no movie and there
// are no clips to write (the writes would only fail), so they are left out until the root plays.
bool CursorClipsExist() { return ZifRootMoviePlaying(); }

void SetClipLabel(int32_t clip, int32_t label) {
    if (!CursorClipsExist()) return;
    char path[48];
    std::snprintf(path, sizeof path, "_root.icurs.cursor%d", clip);
    // The label must be 0 or 1, as it indexes show_cmds directly.
    ZifCallFunction("gotoAndPlay", nullptr, path, 1, show_cmds[label]);
}
void SetAllClipsVisible(bool visible) {
    if (!CursorClipsExist()) return;
    char name[48];
    for (int32_t i = 0; i < kCursorClips; ++i) {
        std::snprintf(name, sizeof name, "_root.icurs.cursor%d._visible", i);
        ZifSetInternalVariable(name, visible ? 1 : 0);
    }
}
bool AnyOtherConnected(PlayerCtrl_t owner) {
    for (int32_t c = 0; c < 4; ++c)
        if (c != owner && Input_bDoesPadExist(c)) return true;
    return false;
}
}  // namespace

void ZifControllerListener::ResetInputState() {
    for (int32_t i = 0; i < kZifUiButtonCount; ++i) {
        afAutoRepeatCountdown[i] = 0.0f;
        afTotalTimeHeldDown[i] = 0.0f;
    }
    for (int32_t& s : button_press_state) s = 0;
    lastTime = static_cast<uint64_t>(OSGetTime());
    // Outstanding DisableAllInputs calls are forgotten here. An EnableAllInputs that still follows
    // one of them would take the count to -1, and the next disable would then only bring it back
    // to 0.
    sGlobalDisableRefCount = 0;
    mActiveController = 0;
    m_active_cursor = kNoController;
    m_forcing_active_cursor = false;
    m_cursor_visible = true;
    switchControllerTimer = 0;
    s_pixel_to_adjustment = 1;
}

void ZifControllerListener::SetCursorState(int32_t clip, float x, float y, float alpha) {
    if (!CursorClipsExist()) return;
    char name[48];
    std::snprintf(name, sizeof name, "_root.icurs.cursor%d._x", clip);
    ZifSetInternalVariable(name, x);
    std::snprintf(name, sizeof name, "_root.icurs.cursor%d._y", clip);
    ZifSetInternalVariable(name, y);
    std::snprintf(name, sizeof name, "_root.icurs.cursor%d._alpha", clip);
    ZifSetInternalVariable(name, alpha);
}

void ZifControllerListener::ZifUpdateController() {
    ZifUpdateMouseCursor();
    const uint64_t now = static_cast<uint64_t>(OSGetTime());
    const float dt = static_cast<float>(static_cast<double>(now - lastTime) / static_cast<double>(OS_TIMER_CLOCK));
    // The clock is moved on before the early returns, so time spent with input disabled is not
    // added to a held button's repeat afterwards.
    lastTime = now;
    if (sGlobalDisableRefCount > 0) return;
    ZifControllerListener* top = Top();
    // The screen callback runs even when the top listener's own input is disabled; only the global
    // count stops it.
    if (top != nullptr && top->mScreenUpdate != nullptr) top->mScreenUpdate();
    top = Top();  // the callback may have changed the stack
    if (top == nullptr || top->IsInputDisabled()) return;
    // What was typed on the host's keyboard goes into the on-screen keyboard while it is up (typing is on
    // only then), also when a screen that lets the buttons through to it lies above it on the stack (the
    // golfer editor's face page opens over the name keyboard).
    if (InputSource_Typing() && gUIVirtualKeyboard.mStackIndex >= 0 && !gUIVirtualKeyboard.IsInputDisabled())
        for (int c = InputSource_TakeTyped(); c >= 0; c = InputSource_TakeTyped())
            gUIVirtualKeyboard.AddKey(static_cast<char>(c));
    // Readability is settled for all four pads before any event goes out, so a handler that
    // changes the mode or the turn does not change which pads are read this frame.
    bool readable[4] = {};
    for (int32_t c = 0; c < 4; ++c) readable[c] = Input_bDoesPadExist(c) && ControllerReadable(c);
    for (int32_t c = 0; c < 4; ++c) {
        if (!readable[c]) continue;
        // A consumed event ends the frame for the later pads too, so a lower-numbered pad goes
        // first.
        if (ZifUpdateSingleController(Input_ReadControlPad(c), c, dt)) return;
    }
}

bool ZifControllerListener::ZifUpdateSingleController(uint32_t word, int32_t c, float dt) {
    // The upper half of the word holds the buttons that are down, the lower half those newly
    // pressed.
    const uint32_t held = word >> 16;
    const uint32_t pressed = word & 0xFFFF;
    for (int32_t i = 0; i < kZifUiButtonCount; ++i) {
        const uint32_t value = static_cast<uint32_t>(zifUiMB[i]);
        // Another controller owns the cursor: this one may only claim it.
        if (m_active_cursor != kNoController && c != m_active_cursor && !m_forcing_active_cursor) {
            // The press that claims the cursor is not delivered as an event. Buttons later in the
            // scan already count as the new owner's.
            if ((value == 256 || value == 4096) && (pressed & value) != 0) m_active_cursor = c;
            continue;
        }
        bool event = false;
        if (value != 0 && (pressed & value) != 0) {
            event = true;
            afTotalTimeHeldDown[i] = 0.0f;
            // The first repeat waits the full delay of 0.65 s, and later ones the shorter
            // interval.
            afAutoRepeatCountdown[i] = fAutoRepeatDelayDuration;
            button_press_state[c] = 1;
        } else if ((value & iAutoRepeatButtonsEnabled) != 0 && (held & value) != 0) {
            afTotalTimeHeldDown[i] += dt;
            // Repeats speed up with holding: one every 0.22 s at first, 0.22 / 2.5 = 0.088 s from
            // 1.7 s on, and 0.22 / 4 = 0.055 s from 4.4 s on.
            const float rate = afTotalTimeHeldDown[i] < 1.7f ? 1.0f : (afTotalTimeHeldDown[i] < 4.4f ? 2.5f : 4.0f);
            afAutoRepeatCountdown[i] -= dt * rate;
            if (afAutoRepeatCountdown[i] <= 0.0f) {
                event = true;
                // Adding the interval, instead of setting it, carries the overshoot over and keeps
                // the average rate independent of the frame time.
                afAutoRepeatCountdown[i] += fAutoRepeatIntervalDuration;
            }
            button_press_state[c] = 1;
        } else if (button_press_state[c] == 1 && (held & iAutoRepeatButtonsEnabled) == 0) {
            // One release event is raised per press state, whichever button the scan has reached,
            // once no direction is held. It is not tied to the button that was let go.
            button_press_state[c] = 2;
            event = true;
        } else if (Controller_StickInfo* stick = Input_sGetStickInfo(c)) {
            const uint8_t axes[4] = {stick->subX, stick->subY, stick->mainX, stick->mainY};
            // Stick bytes from 64 to 192 count as centred. A push beyond that only marks the pad
            // as active and raises no event.
            for (uint8_t a : axes)
                if (a < 64 || a > 192) mActiveController = c;
        }
        if (!event) continue;
        mActiveController = c;
        int32_t delivered = static_cast<int32_t>(value);
        if (button_press_state[c] == 2) {
            delivered = 0;
            button_press_state[c] = 0;
        }
        ZifControllerListener* listener = Top();
        while (listener != nullptr) {
            if (listener->Offer(delivered) == 0) return true;
            ZifControllerListener* below = nullptr;
            // The index is read after the offer. A listener that released itself while answering
            // has index -1, so nothing is found below it and the walk ends.
            for (int32_t s = listener->mStackIndex - 1; s >= 0; --s)
                if (sZifControllerListenerStack[s] != nullptr) {
                    below = sZifControllerListenerStack[s];
                    break;
                }
            // A disabled listener blocks everything beneath it as well; it is not stepped over.
            if (below == nullptr || below->IsInputDisabled()) break;
            listener = below;
        }
    }
    return false;
}

void ZifControllerListener::ZifUpdateMouseCursor() {
    // 1-2: the owner; a new one once the old one has been gone more than 30 frames.
    if (m_active_cursor != kNoController && !m_forcing_active_cursor &&
        Input_GetControllerType(m_active_cursor) == 255)
        ++switchControllerTimer;
    else
        switchControllerTimer = 0;
    // The scan picks the lowest-numbered connected pad. If none is connected the old owner stays,
    // the timer keeps counting and the scan repeats next frame.
    if (m_active_cursor == kNoController || switchControllerTimer > 30) {
        for (int32_t c = 0; c < 4; ++c)
            if (Input_bDoesPadExist(c)) {
                m_active_cursor = c;
                switchControllerTimer = 0;
                break;
            }
    }
    // 4: in a hole the owner follows the golfer.
    const PlayerNumber_t golfer = CurrentGolfer();
    const PlayerCtrl_t golferCtrl = ControllerOf(golfer);
    // Applied each frame, so a cursor claimed with a button during a hole goes back to the
    // golfer's pad unless it is forced.
    if (gg.mode == kModePlayHole && !m_forcing_active_cursor && golferCtrl != kNoController)
        m_active_cursor = golferCtrl;
    const PlayerCtrl_t owner = m_active_cursor;
    // Decides the clip numbering below: a lone owner uses clip 0 whatever its number, while with
    // other pads connected each controller uses the clip of its own number.
    const bool others = owner != kNoController && AnyOtherConnected(owner);
    // 5: the owner's pointer; off the screen when it does not point at it, (0, 0) without an owner.
    float x = 0.0f;
    float y = 0.0f;
    if (owner != kNoController) Input_GetCursorScreenPosition(owner, &x, &y);
    // 6: the in-round display around a swing and whether the cursor shows.
    bool show = false;
    const bool paused = GUI_IsPauseMenuOpen();
    if (gg.mode != kModeFrontEnd && golferCtrl != kNoController &&
        (GM_vGetPlayerShotSetup(golfer) || SwingPhase(golfer) == 1)) {
        if (SwingPhase(golfer) != 0) {
            GameModeBase* mode = GameMgr()->GetGameMode();
            // The display is hidden only if the game mode wants that, it is showing now and the
            // pause menu is closed. Testing visibility first keeps the toggle from being called
            // every frame.
            if (mode != nullptr && mode->HideUIOnSwing() && GUI_UIVisible(golfer) && !paused)
                GUI_ToggleUI(golfer, 0);
        } else if (!GUI_UIVisible(golfer) && (DisplayHoldFlags(golfer) & 3) != 3) {
            GUI_ToggleUI(golfer, 1);
        }
        show = (Input_ReadControlPad(golferCtrl) & Input_uiMap(static_cast<PadButtons_e>(8), 1)) != 0;
        // In the tutorial the cursor stays hidden while the lesson's instruction panel shows.
        if (GM_Currently_TutorialMode() && TutorialInstructionShowing()) show = false;
    }
    SetAllClipsVisible(show);
    m_cursor_visible = show;
    // The window's controls need to know where a swing can be made: there its back controls are the
    // club's trigger instead.
    const bool swingReady = gg.mode != kModeFrontEnd && golferCtrl != kNoController && !paused &&
                            (GM_vGetPlayerShotSetup(golfer) || SwingPhase(golfer) != 0);
    for (int32_t c = 0; c < 4; ++c) InputSource_SetSwingReady(c, swingReady && c == golferCtrl);
    // 8: park the cursors.
    const int32_t ownerClip = others ? owner : 0;
    if (others) {
        SetCursorState(0, kOffScreenX, kOffScreenY, ALPHA_INACTIVE);
    } else {
        for (int32_t i = 0; i < 4; ++i) SetCursorState(i, kOffScreenX, kOffScreenY, ALPHA_INACTIVE);
    }
    SetCursorState(5, kOffScreenX, kOffScreenY, ALPHA_INACTIVE);
    SetCursorState(4, kOffScreenX, kOffScreenY, ALPHA_INACTIVE);
    SetCursorState(6, kOffScreenX, kOffScreenY, ALPHA_INACTIVE);
    bool draw = true;
    // 9: the aim-target cursors.
    if (gg.mode != kModeFrontEnd && show && !paused && AimTargetWord(golfer) != 0) {
        float tx = 0.0f;
        float ty = 0.0f;
        if (GM_IsTargetDraggable(&tx, &ty)) {
            SetCursorState(GM_IsCursorOutOfRange() ? 6 : 5, tx, ty, ALPHA_ACTIVE);
            draw = false;
        } else if (GM_IsCursorInTargetZone(golfer, &x, &y)) {
            // The owner's pointer is parked because clip 4 takes its place. x and y went in by
            // address, so the dispatch further down also uses whatever the call left in them.
            SetCursorState(ownerClip, kOffScreenX, kOffScreenY, ALPHA_INACTIVE);
            SetCursorState(4, x, y, ALPHA_ACTIVE);
            draw = false;
        }
    }
    if (draw && owner != kNoController) SetCursorState(ownerClip, x, y, ALPHA_ACTIVE);
    // 11: the other controllers' cursors.
    if (others) {
        for (int32_t c = 0; c < 4; ++c) {
            if (c == owner) continue;
            float ox = kOffScreenX;
            float oy = kOffScreenY;
            // The other pads' pointers appear only in the front end; elsewhere they keep the
            // parked position.
            if (gg.mode == kModeFrontEnd && Input_bDoesPadExist(c)) Input_GetCursorScreenPosition(c, &ox, &oy);
            SetCursorState(c, ox, oy, ALPHA_INACTIVE);
        }
    }
    // 12: the pointer dispatch.
    const float pad = DEFAULT_PAD + (512.0f * GLOBALS_GetWidescreenWidthRatio() - 512.0f) / 2.0f;
    const bool directionHeld =
        owner >= 0 && owner <= 7 && ((Input_ReadControlPad(owner) >> 16) & kDirections) != 0;
    // Without an owner there is no pointer at all: the (0, 0) it is left at would count as on the screen and
    // pull every grid-mode menu to its nearest item each frame, so it is handled as off the screen.
    const bool onScreen =
        owner != kNoController && -50.0f < y && y < 546.0f && -pad < x && x < 512.0f + pad;
    auto takePointer = [] {
        // A consumed pointer makes the clips visible even if the in-round rules hid them earlier
        // in the frame.
        if (!m_cursor_visible) {
            SetAllClipsVisible(true);
            m_cursor_visible = true;
        }
    };
    // The grab pass: a grabbing item takes the pointer first.
    for (ZifControllerListener* l = Top(); l != nullptr && !l->IsInputDisabled();) {
        // The whole stack is searched, so an item that holds a drag keeps the pointer even when
        // another listener lies above its own.
        if (l->CurrentMenuItemHasAllFocus()) {
            const bool usable = onScreen && !(directionHeld && l->DPadShouldHideCursor());
            if (l->CurrentMenuItemHandleMouseInput(x, y, usable) == 0) {
                takePointer();
                return;
            }
        }
        ZifControllerListener* below = nullptr;
        for (int32_t s = l->mStackIndex - 1; s >= 0 && below == nullptr; --s) below = sZifControllerListenerStack[s];
        l = below;
    }
    // The normal pass.
    for (ZifControllerListener* l = Top(); l != nullptr && !l->IsInputDisabled();) {
        if (onScreen && !(directionHeld && l->DPadShouldHideCursor())) {
            const int32_t r = l->HandleMouseInput(x, y);
            if (r == 0) {
                gUICursor.Show();
                takePointer();
                return;
            }
            // 1 passes the pointer on to the next listener; any value other than 0 and 1 ends the
            // walk without showing the cursor.
            if (r != 1) return;
        } else if (l->HandleMouseOffScreen() != 1) {
            return;
        }
        ZifControllerListener* below = nullptr;
        for (int32_t s = l->mStackIndex - 1; s >= 0 && below == nullptr; --s) below = sZifControllerListenerStack[s];
        l = below;
    }
}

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
    // Indices are reset directly and ControllerRelease is not called, so overrides of it get no
    // notice.
    for (auto& slot : sZifControllerListenerStack) {
        if (slot != nullptr) slot->mStackIndex = -1;
        slot = nullptr;
    }
    sActiveControllerListener = -1;
}

void ZifControllerListener::ControllerListen() {
    // A second call is ignored, so a changed mPriority takes effect only after a release and a new
    // listen.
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
        // An equal priority stops the sinking, so the newest of equals ends on top. Pushing
        // priority 3 onto 1, 1, 5 starts in slot 3, swaps with the 5 and stops above the second 1,
        // giving 1, 1, 3, 5.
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
    // An index that does not lead back to this object is only cleared, so another listener's slot
    // is not emptied by mistake.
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
        // The old slot is emptied before the new one is written; when both are the same slot, the
        // other order would lose the listener. Releasing the middle of three moves the third from
        // slot 2 to slot 1.
        sZifControllerListenerStack[from] = nullptr;
        sZifControllerListenerStack[to] = l;
        l->mStackIndex = to;
        ++to;
    }
    RecomputeTop();
}

int32_t ZifControllerListener::CurrentMenuItemHandleMouseInput(float x, float y, bool usable) {
    // While the select button is down the grab holds: an unusable pointer still answers 0, so
    // nothing below receives it. The button is read from the active controller, not the cursor
    // owner.
    if (((Input_ReadControlPad(mActiveController) >> 16) & kSelectButton) != 0)
        return usable ? LocalCurrentMenuItemHandleMouseInput(x, y) : 0;
    if (CurrentMenuItemHasAllFocus()) {
        // The item sees the release before the grab is dropped, and the 1 returned below then lets
        // the normal pass handle the pointer in the same frame.
        LocalCurrentMenuItemHandleMouseInputOnButtonRelease(x, y);
        SetCurrentMenuItemGetsAllFocus(false);
    }
    return 1;
}

void ZifControllerListener::SetCurrentMenuItemGetsAllFocus(bool on) {
    mCurrentItemHasAllFocus = on;
    // -1 in both anchors means unset, so the next slider call takes a fresh starting point in
    // place of the last drag's.
    mSliderAnchorX = -1;
    mSliderAnchorY = -1;
    if (on) {
        LocalCurrentMenuItemHandleInput(2048);
        // The grab shows arrows: on the owner's clip (clip 0 when it is the only controller), or on
        // every clip without an owner.
        if (m_active_cursor != kNoController)
            SetClipLabel(AnyOtherConnected(m_active_cursor) ? m_active_cursor : 0, 1);
        else
            for (int32_t i = 0; i < kCursorClips; ++i) SetClipLabel(i, 1);
    } else {
        for (int32_t i = 0; i < kCursorClips; ++i) SetClipLabel(i, 0);
    }
}

int32_t ZifControllerListener::StandardSliderAdjustment(float x, float y, int32_t pixelsPerStep) {
    if (mSliderAnchorX == -1 && mSliderAnchorY == -1) {
        mSliderAnchorX = static_cast<int32_t>(x);
        mSliderAnchorY = static_cast<int32_t>(y);
        // At least 1, since a step of 0 would keep the loops below from ending. The step is taken
        // only when the anchor is set; a different value passed during the drag has no effect.
        s_pixel_to_adjustment = pixelsPerStep < 1 ? 1 : pixelsPerStep;
        return 0;
    }
    const int32_t ix = static_cast<int32_t>(x);
    const int32_t step = s_pixel_to_adjustment;
    if (ix > mSliderAnchorX + step) {
        // The first step is a dead zone. With anchor 100 and step 10, x = 110 does nothing, x =
        // 111 sends one press, and x = 125 leaves a distance of 15, which sends two. The anchor
        // then moves to x.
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
    // Ending the force leaves the owner as it was. While it lasts, the golfer and lost-pad rules
    // are suspended, and every readable pad's buttons are handled, not just the owner's.
    if (force) m_active_cursor = controller;
}

void ZifControllerListener::DoRollOverRumble() {
    if (m_active_cursor != 9) Input_TimedRumble(m_active_cursor, 0.05f, 0.25f);
}
