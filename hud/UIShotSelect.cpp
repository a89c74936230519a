/*
 * Runs a two-item menu in which the highlighted item decides whose ball the camera shows. Opening
 * it fills the text buffers, pushes a golfer state and forces the cursor to a choosing player's
 * controller; accepting reports the item to the rules and undoes the state, camera and cursor
 * changes. Throughout, item 1 and the First buffers belong to the current golfer, item 0 and the
 * Second buffers to the partner.
 */
#include "hud/UIShotSelect.h"

#include <cstdio>

#include "ai/GameAnalysis.h"
#include "audio/Gaud.h"
#include "camera/CameraController.h"
#include "core/Locale.h"
#include "core/sfstring.h"
#include "golferstate/GolferState.h"
#include "graphics/ViewController.h"
#include "hud/UIHudInternal.h"
#include "modes/GameModeAlternateShot.h"
#include "shot/SwingModel.h"
#include "ui/UIHelpers.h"
#include "ui/UI_ComponentManager.h"

using namespace hud_internal;

// The text entries expose the fields of the array's current item, while the first three are cursor
// fields that drive the menu's item-by-item update.
const ValueType gFlashAccessibleVariables_UIShotSelect[8] = {
    {"mai", &gUIShotSelect.mCursor.mCurrentItem, kZifVarInt32, {}, {}, 1},
    {"mi", &gUIShotSelect.mCursor.mUpdateTrigger, kZifVarInt32, &UIMenuBase::mMenu_StartUpdate_func, {}, 1},
    {"mn", &gUIShotSelect.mCursor.mMoreItems, kZifVarInt32, {}, &UIMenuBase::mMenu_UpdateNextElement_func, 1},
    {"pn", &gUIShotSelect.mItems.current.name, kZifVarTextPointer, {}, {}, 1},
    {"yp", &gUIShotSelect.mItems.current.distance, kZifVarTextPointer, {}, {}, 1},
    {"ls", &gUIShotSelect.mItems.current.lie, kZifVarTextPointer, {}, {}, 1},
    {"pl", &gUIShotSelect.mItems.current.stateLabel, kZifVarTextPointer, {}, {}, 1},
    {"ti", &gUIShotSelect.mItems.current.help, kZifVarTextPointer, {}, {}, 1},
};

namespace {
constexpr int32_t kDown = 4, kUp = 8, kCross = 256, kStart = 4096;
constexpr PlayerCtrl_t kNoController = 9;
constexpr int32_t kHoledLie = 12;
constexpr int32_t kOutOfPlayMaterial = 151;
const UIMenuItemBaseSrc kNoSource[1] = {};

GameModeAlternateShot* Rules() { return dynamic_cast<GameModeAlternateShot*>(GameMgr()->GetGameMode()); }
void Camera(int32_t mode, PlayerNumber_t player) {
    const int32_t view = ViewController_GetCurrentViewControllerID();
    CameraController_SetCameraMode(ViewController_GetCameraControl(view), static_cast<CameraMode_t>(mode), player, view);
}
// Out-of-range players map to 9, the same value that stands for no controller.
PlayerCtrl_t ControllerOf(PlayerNumber_t p) { return p >= 0 && p < 4 ? gg.controller[p] : kNoController; }
}  // namespace

UIShotSelect::UIShotSelect() { mVisibleRows = 8; }
UIShotSelect::~UIShotSelect() = default;

void UIShotSelect::Init() {
    mCursor.mTarget = gFlashUpdateList_UIShotSelect.target;
    mCursor.mItemFunction = gFlashUpdateList_UIShotSelect.itemFunction;
    mCursor.mAllItemsFunction = gFlashUpdateList_UIShotSelect.allItemsFunction;
    mStaticTable = gFlashAccessibleVariables_UIShotSelect;
    mStaticCount = 8;
    UIMenuBase::Init();
    mVisibleRows = 2;
    mDone = 0;
}

// Sides are players 0 and 1 against 2 and 3. When the opponents choose, golfer 2 or 3 gives 0 and
// 1, and golfer 0 or 1 gives 2 and 3.
void UIShotSelect::ChoosingPlayers(PlayerNumber_t* first, PlayerNumber_t* second) const {
    const PlayerNumber_t g = Golfer();
    if (GameModeAlternateShot::InGreenBloodsome() == 1) {
        *first = g;
        *second = GameModeAlternateShot::GetPartnerIndex(g);
    } else if (g == 2 || g == 3) {
        *first = 0;
        *second = 1;
    } else {
        *first = 2;
        *second = 3;
    }
}

bool UIShotSelect::IsBloodsomeShotSelectController(PlayerCtrl_t controller) const {
    PlayerNumber_t a, b;
    ChoosingPlayers(&a, &b);
    return controller == ControllerOf(a) || controller == ControllerOf(b);
}

// Both output buffers must hold 32 bytes. For player -1 the distance is the current golfer's shot
// power and the lie stays 0. Material 151 overrides the ball's lie with 99, which selects the text
// UI_Lie99.
void UIShotSelect::DistanceAndLie(PlayerNumber_t player, char* distance, char* lie) {
    float yards = player == -1 ? SW_vGetShotPower(Golfer()) : GameAnalysis_GetCurrentDistanceToPin(player);
    int32_t kind = 0;
    if (const CoreShotInfo_t* shot = player >= 0 && player < 4 ? GetGamePlayerCoreShotInfo(player) : nullptr)
        kind = shot->ball.currentMaterial == kOutOfPlayMaterial ? 99 : shot->ball.lie;
    // A holed ball reads as zero distance whatever the pin calculation returned.
    if (kind == kHoledLie) yards = 0.0f;
    char text[32];
    UIFormat_GenericDistanceString(yards, text, sizeof text, 0, 4);
    sfsnprintf(distance, 32, "%s", Locale_GetString("UI_FormatToPin"));
    Locale_SubstToken(distance, 32, "<distance>", "%s", text);
    char key[16];
    sfsnprintf(key, sizeof key, "UI_Lie%02d", static_cast<int>(kind));
    sfsnprintf(lie, 32, "%s", Locale_GetString(key));
}

void UIShotSelect::SetDistanceAndLieStrings() {
    const PlayerNumber_t g = Golfer();
    DistanceAndLie(g, mFirstDistance, mFirstLie);
    DistanceAndLie(GameModeAlternateShot::GetPartnerIndex(g), mSecondDistance, mSecondLie);
    sfsnprintf(mHelp, sizeof mHelp, "%s",
               Locale_GetString(GameModeAlternateShot::InGreenBloodsome() == 1 ? "UI_greensome_select"
                                                                                : "UI_bloodsome_select"));
}

// The menu level is pushed only when the state bits call for it, but the texts, golfer state,
// camera and cursor are set on every call. The state pushed here is popped when a ball is
// accepted.
void UIShotSelect::Show() {
    if ((mState & (kClosed | kAnyState)) != 0) {
        mCursor.mItems = ComputedArray();
        PushLevel(nullptr, kNoSource, 2, true);
    }
    mDone = 0;
    if (GameModeAlternateShot* rules = Rules()) rules->GetGolferNames(mFirstName, mSecondName);
    SetDistanceAndLieStrings();
    const PlayerNumber_t g = Golfer();
    GOLFERSTATE_Push(kInactivityState, g);
    mSkipInactivityExit = 1;
    const PlayerNumber_t partner = GameModeAlternateShot::GetPartnerIndex(g);
    GameModeAlternateShot* rules = Rules();
    // The starting item and the shown player have to agree: item 1 goes with the current golfer,
    // item 0 with the partner.
    if (rules != nullptr && rules->HighlightSecond(partner)) {
        mInitialItem = 1;
        mShownPlayer = g;
    } else {
        mInitialItem = 0;
        mShownPlayer = partner;
    }
    Camera(kShotSelectCamera, mShownPlayer);
    PlayerNumber_t a, b;
    ChoosingPlayers(&a, &b);
    // Prefers the first chooser's controller and falls back to the second's when the first has
    // none.
    ZifControllerListener::ForceActiveCursor(true, ControllerOf(a) != kNoController ? ControllerOf(a) : ControllerOf(b));
}

// Stores pointers to the member buffers, not copies, so those buffers must live as long as the
// items. The source entry is ignored.
void UIShotSelect::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t index,
                                      const char* label) {
    auto* item = reinterpret_cast<DstMenuItem_shts*>(dst);
    if (item == nullptr) return;
    item->stateLabel = label;
    const bool own = index == 1;
    item->name = own ? mFirstName : mSecondName;
    item->distance = own ? mFirstDistance : mSecondDistance;
    item->lie = own ? mFirstLie : mSecondLie;
    item->help = mHelp;
}

// Wraps the cursor index into the item range, negative values included: with two items, -1 becomes
// 1 and 2 becomes 0. Returns -1 when nothing can be active.
int32_t UIShotSelect::Position() {
    const int32_t count = mCursor.Count();
    if (mCursor.mNoActivation != 0 || count <= 0) return -1;
    return ((mCursor.mActiveIndex % count) + count) % count;
}

// Must follow each cursor move, or the camera would stay on the other ball. A position of -1 shows
// the current golfer.
void UIShotSelect::FollowPosition() {
    const PlayerNumber_t g = Golfer();
    mShownPlayer = Position() == 0 ? GameModeAlternateShot::GetPartnerIndex(g) : g;
    Camera(kShotSelectCamera, mShownPlayer);
}

int32_t UIShotSelect::HandleInput(int32_t button) {
    if (!IsBloodsomeShotSelectController(ZifControllerListener::GetActiveController())) return 0;
    return HandleInputCore(button);
}

// Does not check who pressed the button; HandleInput does that first, so a direct caller has to
// make the check itself.
int32_t UIShotSelect::HandleInputCore(int32_t button) {
    switch (button) {
    case kUp:
    case kDown:
        if (button == kUp) mCursor.ActivatePrevItem(1);
        else mCursor.ActivateNextItem(1);
        FollowPosition();
        break;
    case kCross:
    case kStart: {
        // Item 0 reports the partner's ball and item 1 the current golfer's.
        const int32_t position = Position();
        if (GameModeAlternateShot* rules = Rules()) rules->SetShotSelected(position);
        mDone = 1;
        SendHintToZifScreen("mhud", 380, nullptr, nullptr, nullptr, nullptr, nullptr);
        const PlayerNumber_t g = Golfer();
        // Matches the push made in Show.
        GOLFERSTATE_Pop(g);
        Camera(kGolferCamera, g);
        ZifControllerListener::ForceActiveCursor(false, 0);
        break;
    }
    default:
        // Nothing else, TRIANGLE included: there is no way back.
        break;
    }
    return 0;
}

int32_t UIShotSelect::HandleMouseInput(float x, float y) {
    const int32_t index = mCursor.GetItemFromCursorPosition(x, y, 0, 0.0f, 0.0f);
    // Hovering over the item already active does nothing, so the sound and rumble do not repeat
    // while the pointer rests there.
    if (index >= 0 && index != Position()) {
        // A result of 0 gives the roll-over sound and rumble, and other results give sound 2; the
        // camera is updated in both cases.
        if (mCursor.ActivateItem(index, 1) == 0) {
            Gaud_PlayUISound(0);
            ZifControllerListener::DoRollOverRumble();
        } else {
            Gaud_PlayUISound(2);
        }
        FollowPosition();
    }
    return 0;
}
