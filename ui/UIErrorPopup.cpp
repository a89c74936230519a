/*
 * Shows the message for a missing controller or attachment and decides what a button press on it
 * does. ShowControllerPullPopup records the controller, builds the message and opens the popup;
 * HandleInput then compares the pressing controller with the expected one and reports it as
 * inserted, asks for the attachment or leaves the round. The text lives in mMessage, which Init
 * binds for the movie.
 */
#include "ui/UIErrorPopup.h"

#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "hud/GUI.h"
#include "modes/GameModeAlternateShot.h"
#include "shot/CustomSwingFE.h"
#include "hud/UIShotSelect.h"
#include "uiruntime/ZifAPI.h"

namespace {

constexpr int32_t kButtonR2 = 512;
constexpr int32_t kModePlayHole = 6;
constexpr int32_t kSwingStyleNeedsAttachment = 3;
constexpr uint32_t kAttachmentNunchuk = 1;
constexpr PlayerCtrl_t kNoController = 9;

ValueType gPopupErrorVariables[1];

PlayerNumber_t CurrentGolfer() {
    return GameMgr()->GetGameData()->GetCurrentGolfer();
}
// The controller the global record assigns to a player.
PlayerCtrl_t AssignedController(PlayerNumber_t p) {
    // A player number outside 0 to 3 gives a number that lies beyond the eight controllers
    // HandleInput walks.
    return p >= 0 && p < 4 ? gg.controller[p] : kNoController;
}
// The shot-select screen chooses between two players' balls (outside greensome, where one player chooses).
bool ShotSelectChoosing() {
    return gUIShotSelect.IsOpen() && GameModeAlternateShot::InGreenBloodsome() != 1;
}

}  // namespace

UIErrorPopup::~UIErrorPopup() = default;

void UIErrorPopup::Init() {
    // The table belongs to the file, not the object, so it describes the message of whichever
    // popup ran Init last.
    gPopupErrorVariables[0] =
        ValueType{"md", static_cast<IZifStaticCharBuffer*>(&mMessage), kZifVarCharBuffer, {}, {}, 1};
    mStaticTable = gPopupErrorVariables;
    mStaticCount = 1;
    ZifScreenSubscriber::Init();
    // State and priority are set after the base Init, so they stand whatever it stored.
    mState = kClosed | kAnyState;
    mPriority = 6;
}

// Reads mController, so callers set that first; controller 0 is shown as 1.
void UIErrorPopup::SetControllerText(const char* textKey) {
    char text[256];
    Locale_CopyLocalString(text, textKey, sizeof text);
    Locale_SubstToken(text, sizeof text, "<#>", "%d", mController + 1);
    mMessage.Set(text);
}

void UIErrorPopup::ShowControllerPullPopup(UIResponseHandler*, const char* textKey, int32_t controller,
                                           uint8_t attachment) {
    mController = controller;
    mAttachmentPopup = attachment != 0;
    SetControllerText(textKey);
    if (gg.mode == kModePlayHole) ForceActiveCursor(true, GetActiveController());
    Show();
    mShowing = true;
}

void UIErrorPopup::UpdatePopupText(const char* textKey) {
    if (textKey == nullptr) return;
    SetControllerText(textKey);
    // The message is already stored when the movie is told to redraw it.
    ZifCallFunction("UpdateLiteText", nullptr, "iPopupError", 0);
}

void UIErrorPopup::HideControllerPullPopup() {
    if ((mState & (kOpening | kOpen)) != 0) Hide();
}

void UIErrorPopup::Hide() {
    ZifScreenSubscriber::Hide();
    mShowing = false;
}

int32_t UIErrorPopup::HandleInput(int32_t button) {
    const PlayerCtrl_t active = GetActiveController();
    if (button == kButtonR2 && gg.mode == kModePlayHole) {
        // R2 from a controller other than the golfer's quits the round, unless only one controller
        // plays or the popup waits for the attachment.
        PlayerCtrl_t expected = AssignedController(CurrentGolfer());
        // A choosing controller counts as expected, so its R2 does not quit; for any other, -1
        // matches no controller.
        if (ShotSelectChoosing())
            expected = gUIShotSelect.IsBloodsomeShotSelectController(active) ? active : -1;
        if (active != expected && !mAttachmentPopup && PLR_GetUniqueControllerCount() > 1) {
            ForceActiveCursor(false, active);
            GM_vExitGame();
        }
        // R2 ends here even when it does not quit, so during a hole it never puts a controller
        // back.
        return 0;
    }
    if (gg.mode == kModePlayHole || CrAS_InTestSwing()) {
        const PlayerNumber_t golfer = CurrentGolfer();
        PlayerCtrl_t expected = AssignedController(golfer);
        bool bloodsome = false;
        if (ShotSelectChoosing()) {
            // While two players choose, no single golfer is awaited: the pressing controller only
            // has to belong to a local human.
            expected = active;
            bloodsome = true;
        }
        if (!PLR_IsLocalHumanController(expected) || expected != active) return 0;
        // Checked before GUI_ControllerInserted, so a controller is not reported as back while its
        // attachment is missing. Setting mAttachmentPopup also keeps R2 from quitting meanwhile.
        if (static_cast<int32_t>(GLOBALS_GetSwingStyleOfPlayer(golfer)) == kSwingStyleNeedsAttachment &&
            Input_GetControllerType(active) != kAttachmentNunchuk) {
            // The right controller is back without the attachment its golfer's swing needs: ask for it.
            SetControllerText("UI_CntrlPlnunchuck");
            ZifCallFunction("UpdateLiteText", nullptr, "iPopupError", 0);
            mAttachmentPopup = true;
            return 0;
        }
        GUI_ControllerInserted(active);
        if (bloodsome)
            ForceActiveCursor(true, expected);
        else
            ForceActiveCursor(false, active);
        return 0;
    }
    // In the front end any button puts every removed controller back.
    for (int32_t c = 0; c < 8; ++c)
        if (GUI_IsControllerRemoved(c)) GUI_ControllerInserted(c);
    ForceActiveCursor(false, active);
    return 0;
}
