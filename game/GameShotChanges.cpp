// Shot changes and target placement while a human golfer addresses the ball: club and shot type, the
// zoom and elevator views, target picking, alternate swing cameras, and the aim target moved with the
// pad, by pointing at the screen or by dragging. Movements become aim and club events raised through the
// event hub and the current driver; this file only sets the speed their handlers move the target at.
#include "frontend/FE_Options.h"
#include "hud/UIHud.h"
#include "hud/UISecondAnalogStick.h"
#include "camera/CameraTuning.h"
#include "camera/GolfCamera.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "golferstate/GreenGrid.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "golferstate/GolferState.h"
#include "graphics/ViewController.h"

namespace {

// Turns a human golfer's pad and pointer input into numbered events, golfer state changes and HUD
// hints. GM_CheckForShotChanges is the per-frame driver: it handles clubs and shot type first,
// then zoom, elevator, target picking or swing camera, and leaves aiming for frames on which none
// of the club or shot events was raised. Aim speed travels separately from the events, in the
// golfer's shotValue, so whichever aiming routine writes it last decides the speed. The pointer
// routines keep their drag history in file-level globals shared by all players, and
// GM_SetTargetDraggable has to seed that history before a drag starts.
enum : int32_t {
    kEventNextClub = 13,
    kEventPrevClub = 14,
    kEventNextShotType = 15,
    kEventRotateLeft = 19,
    kEventRotateRight = 20,
    kEventMoveForward = 21,
    kEventMoveBack = 22,
};
enum : int32_t {
    kFnNextClub = 9,
    kFnPrevClub = 10,
    kFnLeft = 13,
    kFnRight = 14,
    kFnForward = 15,
    kFnBack = 16,
    kFnShotType = 28,
    kFnClubBlock = 35,
    kFnView = 54,
    kFnCaddieModifier = 75,
    kFnStickCentre = 80,
    kButtonZoom = 8,
};
constexpr float kScreenW = 512.0f;
constexpr float kScreenH = 496.0f;
constexpr float kArrowWidth = 84.0f;
constexpr float kArrowHeight = 64.0f;

bool ValidPlayer(PlayerNumber_t p) {
    return p >= 0 && p < 4;
}

// Falls back to channel 0 for a controller number outside the input range, so the result can index
// the input channels even for a golfer without a human controller.
int32_t Channel(GamePlayer* gp) {
    const int32_t c = gp->shot.controller;
    return c >= 0 && c < kInputChannels ? c : 0;
}
bool Pressed(uint32_t pad, int32_t fn) {
    return (pad & Input_uiMap(static_cast<PadButtons_e>(fn), 0)) != 0;
}
bool Held(uint32_t pad, int32_t fn) {
    return (pad & Input_uiMap(static_cast<PadButtons_e>(fn), 1)) != 0;
}

bool InRect(const GM_Rect& r, float x, float y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Builds the three rectangles on first use and whenever the display's width ratio changes.
void UpdateRects() {
    const float ratio = gg.widescreen ? 1.3333333f : 1.0f;
    // A non-zero right edge doubles as the "already built" mark, which is why zeroing the
    // rectangles in GM_ResetTargetingState forces a rebuild. While the ratio stays the same, later
    // changes to the tuning values are not picked up here.
    if (center_target_arrow4.right != 0.0f && ratio == width_ratio) return;
    width_ratio = ratio;
    const CameraTuningVars_t& t = CameraTuning_Get();
    center_target_arrow4 = {0.5f * (kScreenW - kScreenW * ratio), 0.0f, kScreenW, kScreenH};
    // Each dead zone limits one axis and spans the screen on the other, so a point outside it is
    // off centre along that one axis. With m_CursorAimSpeed at 0.5 the left-right band would run
    // from 256 - 42 = 214 to 298.
    leftright_deadzone = {256.0f - kArrowWidth * t.m_CursorAimSpeed, 0.0f,
                          256.0f + kArrowWidth * t.m_CursorAimSpeed, kScreenH};
    forwardback_deadzone = {0.0f, 248.0f - kArrowHeight * t.m_CursorAimSpeedFast, kScreenW,
                            248.0f + kArrowHeight * t.m_CursorAimSpeedFast};
}

// Returns a reference into the mode's per-player words, so callers update the stored count
// directly. Without a mode the shared spare is zeroed on each call, so a count can never build up
// and a hold never completes.
int32_t& ButtonCounter(PlayerNumber_t player) {
    static int32_t spare;
    GameModeBase* mode = GameMgr()->GetGameMode();
    if (!mode) return spare = 0;
    return mode->m_playerWords[0][player];
}

// The mode picked a new target: the computer aims at the pin, the break line and green grid follow, the
// golfer turns to the target and the HUD shows the shot displays again.
void TargetPicked(PlayerNumber_t player) {
    GamePlayer* gp = GetGamePlayer(player);
    const int32_t view = gp->viewIndex;
    AICore_TargetPin(player);
    BreakLine_Reset(view);
    const int32_t type = GameMgr()->DEPRECATED_GetGameModeID();
    const bool skillZoneTargets = type == 14 || type == 15 || type == 16 || type == 22 || type == 26;
    // The grid is turned only outside the listed modes, with the option bit set and a usable view.
    // The view index is checked before it reaches gViewControllers, and the active player before
    // it is used to fetch a golfer.
    if (!skillZoneTargets && (gg.options.optionFlags & 0x40000u) && view >= 0 && view < VC_NUM_VIEWS) {
        const PlayerNumber_t active = gViewControllers[view].eActivePlayer;
        if (active >= 0 && active < 4) {
            GamePlayer* ap = GetGamePlayer(active);
            const uint32_t lieClass = MaterialLieClass(ap->shot.ball.currentMaterial);
            const bool putter = ap->shot.club == kGMPutter;
            const bool chipOnGreen = ap->shot.shotType == 2 &&
                                     (lieClass == 3 || lieClass == 4 || lieClass == 12 || lieClass == 18);
            // The grid matters for a putter, or for shot type 2 when the ball lies on one of the
            // four accepted lie classes; otherwise its orientation is left as it was. The old
            // orientation is cleared before the new one is set from ball to target.
            if (putter || chipOnGreen) {
                GR_ClearViewOrientation(view);
                float target[4] = {};
                gp->GetBPTargetPosition(target);
                GR_OrientGreenGrid(view, putter ? 1 : 0, ap->shot.ball.position, target);
            }
        }
    }
    Character_AllignShotWithTarget(player, 1, 1, 0);
    CharacterState_ResetSKAState(gp->character);
    CharacterState_SetSKAState(gp->character, 6);
    TARGET_SetupTarget(player);
    for (int32_t hint : {229, 227, 226, 229, 231, 230})
        SendHintToZifScreen("mhud", hint, nullptr, nullptr, nullptr, nullptr, nullptr);
    SendHintToZifScreen("mhud", 233, HintValue(1), nullptr, nullptr, nullptr, nullptr);
    fullVisible = 1;
    guiLastUIToggleFull = GM_FrameCounter();
}

}  // namespace

// Indexed by club. Clubs 0 to 8 move the target at full rate, then the factor drops by 0.05 per
// club to 0.5 at club 18 and stays there. GM_DragTargetUsingCursor also uses 3 minus this factor
// to lengthen the drag needed, so a table change alters both speed and travel.
const float gClubMovementModifiers[26] = {1.0f,  1.0f, 1.0f,  1.0f, 1.0f,  1.0f, 1.0f,  1.0f, 1.0f,
                                          0.95f, 0.9f, 0.85f, 0.8f, 0.75f, 0.7f, 0.65f, 0.6f, 0.55f,
                                          0.5f,  0.5f, 0.5f,  0.5f, 0.5f,  0.5f, 0.5f,  0.5f};
// When zero, GM_CheckForShotChanges skips club, view, pointer and pad handling, but still
// recentres the stick and updates the target momentums.
uint8_t g_AllowTargetingMarkerMovement = 1;
GM_Rect center_target_arrow4 = {};
GM_Rect leftright_deadzone = {};
GM_Rect forwardback_deadzone = {};
float width_ratio = 1.0f;
// The starting points lie off screen, a full screen width and height away from the origin.
// GM_SetTargetDraggable replaces them with the real pointer position; without that, a first drag
// frame at x = 256 would measure 256 + 512 = 768 units of travel to the right.
float g_fPreviousReversalX = -512.0f, g_fPreviousReversalY = -496.0f;
float g_fPreviousFrameX = -512.0f, g_fPreviousFrameY = -496.0f;
float g_fInitialDragX = -512.0f, g_fInitialDragY = -496.0f;
uint8_t bMovingRight = 1, bMovingForward = 1;
uint8_t g_bTargetDraggable = 0;
int32_t gDPDOutOfRange_FrameCounter = 0;

void GM_ResetTargetingState() {
    center_target_arrow4 = leftright_deadzone = forwardback_deadzone = {};
    width_ratio = 1.0f;
    g_fPreviousReversalX = g_fPreviousFrameX = g_fInitialDragX = -512.0f;
    g_fPreviousReversalY = g_fPreviousFrameY = g_fInitialDragY = -496.0f;
    bMovingRight = bMovingForward = 1;
    g_bTargetDraggable = 0;
    gDPDOutOfRange_FrameCounter = 0;
}

// ---- buttons -------------------------------------------------------------------------------------------

bool GM_bIsZoomButtonPressed(PlayerNumber_t player) {
    // Shot type 0, the putt, needs twice the hold of other shots (0.5 against 0.25) before zoom
    // triggers. Bit 0 of presentationFlags turns zoom off altogether.
    if (!ValidPlayer(player)) return false;
    GamePlayer* gp = GetGamePlayer(player);
    if (gp->presentationFlags & 1u) return false;
    const float hold = gp->shot.shotType == 0 ? 0.5f : 0.25f;
    return Input_vButtonSustained(Channel(gp), static_cast<PadButtons_e>(kButtonZoom), hold);
}

// Counts how long the view button is held. A new press sets the counter to 1 and returns; later
// calls add the elapsed frames until 20 is reached, which reports true once and clears the
// counter, so a fresh press is needed to trigger again. A button let go early leaves its count
// behind, and GM_CheckForShotChanges reads that as a tap.
bool GM_bIsElevatorCamButtonPressed(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return false;
    GameModeBase* mode = GameMgr()->GetGameMode();
    if (mode && mode->IsSkills18()) return false;
    GamePlayer* gp = GetGamePlayer(player);
    const uint32_t pad = Input_ReadControlPad(Channel(gp));
    int32_t& counter = ButtonCounter(player);
    if (Pressed(pad, kFnView) && counter == 0) {
        counter = 1;
        return false;
    }
    if (counter > 0 && Held(pad, kFnView)) {
        const float frames = gg.framesPerSec * gg.frameTime;
        // Adds elapsed frames rounded to the nearest whole number, so a slow frame counts for
        // more: at 60 frames per second a frame time of 1/30 adds 2. At one per call, 19 held
        // calls after the press reach 20.
        counter += static_cast<int32_t>(frames < 0.0f ? frames - 0.5f : frames + 0.5f);
        if (counter >= 20) {
            counter = 0;
            return true;
        }
    }
    return false;
}

// ---- per-frame shot changes ----------------------------------------------------------------------------

void GM_CheckForShotChanges(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return;
    GamePlayer* gp = GetGamePlayer(player);
    if (!PLR_IsHumanController(gp->shot.controller)) return;
    GameModeBase* mode = GameMgr()->GetGameMode();
    const int32_t ch = Channel(gp);
    uint32_t pad = Input_ReadControlPad(ch);
    bool changed = false;

    if (GOLFERSTATE_GetCurrentState(player) != GSTATE_GREEN_MORPH && g_AllowTargetingMarkerMovement) {
        if (!Held(pad, kFnClubBlock)) {
            const bool putt = gp->shot.shotType == 0;
            const uint32_t nextMask = Input_uiMap(static_cast<PadButtons_e>(kFnNextClub), 0);
            const uint32_t prevMask = Input_uiMap(static_cast<PadButtons_e>(kFnPrevClub), 0);
            // While putting, two extra pad bits, 0x4000 and 0x2000, also step through the clubs.
            // Both results are taken before bits are cleared, so pressing both ways in one frame
            // raises both events.
            const bool next = (pad & nextMask) || (putt && (pad & 0x4000u));
            const bool prev = (pad & prevMask) || (putt && (pad & 0x2000u));
            if (next) {
                // Takes the used bits out of the local copy and writes the pad back, so that one
                // press is not acted on again by a later test.
                pad &= ~(nextMask | 0x4000u);
                Input_SetControlPad(ch, pad);
                GM_RaiseEvent(player, kEventNextClub);
                changed = true;
            }
            // With the caddie modifier held, the previous-club press is left in the pad on
            // purpose: the hint test further down needs to find it there. The shot type button is
            // looked at only when no previous-club change happens.
            if (prev && !Held(pad, kFnCaddieModifier)) {
                pad &= ~(prevMask | 0x2000u);
                Input_SetControlPad(ch, pad);
                GM_RaiseEvent(player, kEventPrevClub);
                changed = true;
            } else if (Pressed(pad, kFnShotType)) {
                GM_RaiseEvent(player, kEventNextShotType);
                pad &= ~Input_uiMap(static_cast<PadButtons_e>(kFnShotType), 0);
                Input_SetControlPad(ch, pad);
                // A new shot type drops swing camera setting 2 and returns to the default camera;
                // other settings are kept.
                if (Character_GetSwingCameraField(gp->character) == 2)
                    GolfCamera_vSwitchToDefaultSwingCamera(ViewController_GetCameraControl(gp->viewIndex), player);
                changed = true;
            }
        }

        const bool picksTargets = mode && mode->m_modePicksTargets;
        // Zoom is tested first, so on a frame where it triggers the view button's counter does not
        // advance. Modes that pick targets use the view button for that instead, which is why the
        // elevator and swing camera branches exclude them.
        if (GM_bIsZoomButtonPressed(player) && !GM_ZoomBlockedFlag()) {
            GOLFERSTATE_Push(GSTATE_ZOOM, player);
        } else if (!picksTargets && GM_bIsElevatorCamButtonPressed(player)) {
            GOLFERSTATE_Push(GSTATE_ELEVATOR, player);
        } else if (picksTargets && !GM_SkillZoneTeeFlag() && Pressed(pad, kFnView)) {
            if (mode->PickTarget(player)) TargetPicked(player);
        } else if (!picksTargets && !Pressed(pad, kFnView) && !Held(pad, kFnView)) {
            // Reached once the view button is neither pressed nor held. A leftover count of 2 to
            // 19 means a hold that ended before the elevator's 20, so it moves to the next swing
            // camera. Clearing the counter afterwards keeps the same tap from switching again on
            // the next frame and lets the next press start from 0.
            int32_t& counter = ButtonCounter(player);
            if (counter >= 2 && counter <= 19)
                GolfCamera_vSwitchToNextAlternateSwingCamera(ViewController_GetCameraControl(gp->viewIndex), player);
            counter = 0;
        }
    }

    // Sits outside the targeting checks, so style 3 can recentre the stick to 128, 128 even while
    // target movement is blocked.
    if (gg.options.playerSwingStyle[player] == 3 && Pressed(pad, kFnStickCentre)) {
        gUISecondAnalogStick.mX = 128.0f;
        gUISecondAnalogStick.mY = 128.0f;
    }

    if (g_AllowTargetingMarkerMovement) {
        // The modifier with previous club asks the HUD for hint 234 instead of changing club,
        // unless a caddie tip, the message or the shot clock is up.
        if (Held(pad, kFnCaddieModifier) && Pressed(pad, kFnPrevClub) && !caddieTipUp &&
            !gIsReactiveKorvoProofingMessageUp && !GM_vGetOffLineShotClock()) {
            int32_t mode = 4, number = -1;
            SendHintToZifScreen("mhud", 234, &mode, &number, nullptr, nullptr, nullptr);
        }
        // The pointer call passes arrows as 0, so it raises no event and just sets shotValue to 0.
        // It must come before the pad call, which then writes its own rotation speed; swapped, the
        // pad's speed would be wiped. Forward and back are switched off here.
        if (!changed) {
            GM_UpdateTargetUsingCursor(player, 0, 0, 0);
            changed = GM_UpdateTargetUsingDpad(player, 1, 0);
        }
    }

    // Runs whether or not a button was used, so the target can keep moving after input stops. Its
    // result also counts as a change for the emotion update.
    if (TARGET_UpdateMomentums(player, 1)) changed = true;
    if (changed) Emotion_UpdatePlayerEmotion(player);
}

// ---- pointing ---------------------------------------------------------------------------------------------

bool GM_UpdateTargetUsingCursor(PlayerNumber_t player, uint8_t, uint8_t, uint8_t arrows) {
    if (!ValidPlayer(player)) return false;
    GamePlayer* gp = GetGamePlayer(player);
    float speed = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    if (!Input_GetCursorScreenPosition(Channel(gp), &x, &y)) {
        gp->shotValue = speed;
        return false;
    }
    UpdateRects();
    bool raised = false;
    if (arrows) {
        const float cursorSpeed = CameraTuning_Get().m_CursorTargetScale;
        if (InRect(center_target_arrow4, x, y) && !InRect(leftright_deadzone, x, y)) {
            if (x <= 256.0f) {
                const float x0 = center_target_arrow4.left;
                const float half = (kScreenW - x0) / 2.0f;
                // Speed grows linearly towards the left edge. Without widescreen, x0 is 0 and half
                // is 256, so x = 64 gives (256 - 64) / 256 = 0.75 of the cursor speed.
                speed = cursorSpeed * (half - (x - x0)) / half;
                GM_RaiseEvent(player, kEventRotateLeft);
            } else {
                speed = cursorSpeed * (x - 256.0f) / (kScreenW - 256.0f);
                GM_RaiseEvent(player, kEventRotateRight);
            }
            raised = true;
        }
        // Independent of the left-right test, so a pointer near a corner raises one event for each
        // axis. There is a single speed for both, and the vertical one computed here replaces the
        // horizontal one. At y = 62 it is (248 - 62) / 248 = 0.75 of the cursor speed.
        if (InRect(center_target_arrow4, x, y) && !InRect(forwardback_deadzone, x, y)) {
            if (y <= 248.0f) {
                speed = cursorSpeed * (248.0f - y) / 248.0f;
                GM_RaiseEvent(player, kEventMoveForward);
            } else {
                speed = cursorSpeed * (y - 248.0f) / (kScreenH - 248.0f);
                GM_RaiseEvent(player, kEventMoveBack);
            }
            raised = true;
        }
    }
    gp->shotValue = speed;
    return raised;
}

// Works from strokes instead of pointer position. Each axis remembers its direction and the point
// where it last reversed; a reversal stops the target, and once the pointer has travelled far
// enough from that point the target moves at the club's speed. The return value is 0 in every
// case, so callers learn nothing from it.
int32_t GM_DragTargetUsingCursor(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return 0;
    GamePlayer* gp = GetGamePlayer(player);
    const CameraTuningVars_t& t = CameraTuning_Get();
    const Club_t club = gp->shot.club;
    const float m = club >= 0 && club < 26 ? gClubMovementModifiers[club] : 1.0f;
    const float r = t.m_CursorDeadZone;
    // The travel needed grows as the club factor falls: factor 1 needs 2 times the tuning
    // distance, factor 0.5 needs 2.5 times.
    const float sx = t.m_CursorSideSpeed * (3.0f - m);
    const float sy = t.m_CursorForwardSpeed * (3.0f - m);
    float x = 0.0f;
    float y = 0.0f;
    const int32_t ch = Channel(gp);
    const bool valid = Input_GetCursorScreenPosition(ch, &x, &y) && Input_IsValidScreenPosition(ch);
    // Brief pointer dropouts are tolerated: shotValue keeps its last value until the count reaches
    // the tuning limit, when the target is stopped and the reversal point moved. A valid frame
    // sets the count back to 0.
    if (!valid) {
        ++gDPDOutOfRange_FrameCounter;
        if (gDPDOutOfRange_FrameCounter >= t.m_CursorOutOfRangeFrames) {
            gp->shotValue = 0.0f;
            g_fPreviousReversalX = x;
            g_fPreviousReversalY = y;
        }
    } else {
        const float fx = x - g_fPreviousFrameX;
        const float fy = y - g_fPreviousFrameY;
        // A direction flips only when one frame's movement against it exceeds the dead zone r,
        // which filters out jitter. Moving the reversal point to x makes dx 0 below, so with a
        // positive sx the full-speed test does not fire on the same frame.
        if (!bMovingRight && fx > r) {
            g_fPreviousReversalX = x;
            bMovingRight = 1;
            gp->shotValue = 0.0f;
            GM_RaiseEvent(player, kEventRotateRight);
        } else if (bMovingRight && fx < -r) {
            g_fPreviousReversalX = x;
            bMovingRight = 0;
            gp->shotValue = 0.0f;
            GM_RaiseEvent(player, kEventRotateLeft);
        }
        const float dx = x - g_fPreviousReversalX;
        if (bMovingRight && dx > sx) {
            gp->shotValue = t.m_CursorAimSpeed * m;
            GM_RaiseEvent(player, kEventRotateRight);
        } else if (!bMovingRight && dx < -sx) {
            gp->shotValue = t.m_CursorAimSpeed * m;
            GM_RaiseEvent(player, kEventRotateLeft);
        }
        // Screen y grows downwards, so a negative change means forward. This axis runs after the
        // horizontal one and writes the same shotValue, so its speed, or the 0 from a reversal, is
        // what remains when both act.
        if (!bMovingForward && fy < -r) {
            g_fPreviousReversalY = y;
            bMovingForward = 1;
            gp->shotValue = 0.0f;
            GM_RaiseEvent(player, kEventMoveForward);
        } else if (bMovingForward && fy > r) {
            g_fPreviousReversalY = y;
            bMovingForward = 0;
            gp->shotValue = 0.0f;
            GM_RaiseEvent(player, kEventMoveBack);
        }
        const float dy = y - g_fPreviousReversalY;
        if (bMovingForward && dy < -sy) {
            gp->shotValue = t.m_CursorAimSpeedFast * m;
            GM_RaiseEvent(player, kEventMoveForward);
        } else if (!bMovingForward && dy > sy) {
            gp->shotValue = t.m_CursorAimSpeedFast * m;
            GM_RaiseEvent(player, kEventMoveBack);
        }
        gDPDOutOfRange_FrameCounter = 0;
    }
    // Stored on invalid frames too, so the next frame's movement is measured from whatever
    // position this one ended with.
    g_fPreviousFrameX = x;
    g_fPreviousFrameY = y;
    return 0;
}

void GM_SetTargetDraggable(uint8_t on, float x, float y) {
    g_bTargetDraggable = on;
    if (!on) return;
    // Start, reversal and previous-frame points all begin at the same place, so the first drag
    // frame measures from here. Turning dragging off leaves the old points in place.
    g_fInitialDragX = g_fPreviousReversalX = g_fPreviousFrameX = x;
    g_fInitialDragY = g_fPreviousReversalY = g_fPreviousFrameY = y;
}

// Writes the drag's start point only when dragging is on and both pointers are given; otherwise
// the caller's values stay untouched.
uint8_t GM_IsTargetDraggable(float* x, float* y) {
    if (g_bTargetDraggable && x && y) {
        *x = g_fInitialDragX;
        *y = g_fInitialDragY;
    }
    return g_bTargetDraggable;
}

// Uses the same limit at which GM_DragTargetUsingCursor stops the target, so the two agree on when
// the pointer is lost.
bool GM_IsCursorOutOfRange() {
    return gDPDOutOfRange_FrameCounter >= CameraTuning_Get().m_CursorOutOfRangeFrames;
}

// The zone reaches 100 units either side of x = 256 and 56 either side of y = 248, edges included.
// For a valid player the position is written out even when the result is false, and either output
// may be null.
bool GM_IsCursorInTargetZone(PlayerNumber_t player, float* x, float* y) {
    if (!ValidPlayer(player)) return false;
    float px = 0.0f;
    float py = 0.0f;
    const bool on = Input_GetCursorScreenPosition(Channel(GetGamePlayer(player)), &px, &py);
    if (x) *x = px;
    if (y) *y = py;
    return on && px >= 156.0f && px <= 356.0f && py >= 192.0f && py <= 304.0f;
}

// ---- pad -------------------------------------------------------------------------------------------------

bool GM_UpdateTargetUsingDpad(PlayerNumber_t player, uint8_t allowRotate, uint8_t allowMove) {
    if (!ValidPlayer(player)) return false;
    GamePlayer* gp = GetGamePlayer(player);
    const uint32_t pad = Input_ReadControlPad(Channel(gp));
    bool raised = false;
    if (allowRotate) {
        if (Held(pad, kFnLeft)) {
            GM_RaiseEvent(player, kEventRotateLeft);
            gp->shotValue = MAX_LEFT_RIGHT_SPEED;
            raised = true;
        } else if (Held(pad, kFnRight)) {
            GM_RaiseEvent(player, kEventRotateRight);
            gp->shotValue = MAX_LEFT_RIGHT_SPEED;
            raised = true;
        }
    }
    if (allowMove) {
        if (Held(pad, kFnForward)) {
            GM_RaiseEvent(player, kEventMoveForward);
            raised = true;
        } else if (Held(pad, kFnBack)) {
            GM_RaiseEvent(player, kEventMoveBack);
            raised = true;
        }
    }
    return raised;
}
