/*
 * Keeps a copy of two stick settings while a popup is open and decides on closing what becomes of
 * changes. Show takes the copy, from the profile in the front end and from the golfer's shot
 * record in a round. Hide compares the profile with it and then closes, restores or starts a save.
 */
#include "hud/UISwitchSticks.h"

#include "career/UserInfo.h"
#include "hud/UIHudInternal.h"
#include "savegame/SavedGameTask.h"

using namespace hud_internal;

namespace {
constexpr int32_t kFrontEndMode = 3;
constexpr int32_t kTriangle = 16;
}  // namespace

UISwitchSticks::~UISwitchSticks() = default;

int32_t UISwitchSticks::HandleInput(int32_t button) {
    if (button == kTriangle) {
        // Set before Hide, which chooses between restoring and saving by this flag.
        mCancelled = true;
        Hide();
    }
    return 0;
}

void UISwitchSticks::Show() {
    ZifScreenSubscriber::Show();
    const PlayerNumber_t p = Golfer();
    if (p >= 0 && p < 4) gUIHud.mClassic = gg.options.playerSwingStyle[p];
    if (gg.mode == kFrontEndMode) {
        if (const UserInfo* profile = GetCurrentUserInfo()) {
            undoLeftSwingStick = profile->mSwitchSticksChoice1;
            undoRightSliceSwingStick = profile->mSwitchSticksChoice2;
        }
    } else if (const GamePlayer* g = GolferRecord()) {
        undoLeftSwingStick = g->shot.leftSwingStick;
        undoRightSliceSwingStick = g->shot.rightSliceSwingStick;
    }
}

void UISwitchSticks::Hide() {
    UserInfo* profile = GetCurrentUserInfo();
    // Without a profile there is nothing to restore or save, so this counts as unchanged.
    const bool unchanged = profile == nullptr || (profile->mSwitchSticksChoice1 == undoLeftSwingStick &&
                                                  profile->mSwitchSticksChoice2 == undoRightSliceSwingStick);
    if (unchanged) {
        ZifScreenSubscriber::Hide();
        mCancelled = false;
    } else if (mCancelled) {
        mCancelled = false;
        // The settings live in two places, the shot record and the profile, and both go back.
        if (GamePlayer* g = GolferRecord()) {
            g->shot.leftSwingStick = undoLeftSwingStick;
            g->shot.rightSliceSwingStick = undoRightSliceSwingStick;
        }
        profile->mSwitchSticksChoice1 = undoLeftSwingStick;
        profile->mSwitchSticksChoice2 = undoRightSliceSwingStick;
        ZifScreenSubscriber::Hide();
    } else if (gg.mode == kFrontEndMode) {
        // The changed settings are saved with the profile; the popup stays open until the save ends.
        MemCarMgrActionParam p = {};
        p.word[0] = 1;
        UI_SetMemCardAction(kProfileSaveAction, p, &_UISwitchSticksSaveCB);
    } else {
        ZifScreenSubscriber::Hide();
    }
}

void UISwitchSticks::_UISwitchSticksSaveCB(int32_t result) {
    // Calls the base Hide directly; the class's own would find the settings still changed and
    // request another save.
    if (result != -1) gUISwitchSticks.ZifScreenSubscriber::Hide();
}
