/*
 * Prepares and shows the sponsor announcement, then routes the front end when Cross or Start
 * closes it. The caller's arguments become texts and flags that the movie reads through mVars. On
 * input the flags are tested in a fixed order: the board first, then a reward, then the game mode,
 * and last a queued check for further sponsors.
 */
#include "frontend/UISponsorPopup.h"

#include "core/Locale.h"
#include "createplayer/FEManager.h"
#include "hud/GUI.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UIKorvoChallenge.h"
#include "frontend/UIMainMenu.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "ui/UIHelpers.h"
#include "ui/UIModule.h"

namespace {
constexpr int32_t kCross = 256, kStart = 4096;

// A money text with separators and the language's currency in one of the shared 256-character texts.
const char* MoneyInto(char* shared, int32_t amount) {
    char digits[16];
    UI_GetMoneyString(amount, digits, sizeof digits, 0);
    Locale_SetMoneyString(shared, kUITemporaryStringBufferSize, digits);
    // Returns the caller's buffer, so the text lasts only until something else writes to that
    // shared buffer.
    return shared;
}
}  // namespace

UISponsorPopup::UISponsorPopup() {
    ValueType* t = mVars;
    t[0] = ValueType{"tl", static_cast<IZifStaticCharBuffer*>(&mSponsorName), kZifVarCharBuffer, {}, {}, 1};
    t[1] = ValueType{"bn", &mStartBonusText, kZifVarTextPointer, {}, {}, 1};
    t[2] = ValueType{"rd", &mPerRoundText, kZifVarTextPointer, {}, {}, 1};
    t[3] = ValueType{"ic", &mIconName, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"ru", &mReward, kZifVarBool, {}, {}, 1};
    t[5] = ValueType{"ar", &mAnswer, kZifVarInt32, {}, {}, 1};
}

void UISponsorPopup::Init() {
    ZifScreenSubscriber::Init();
    mStaticTable = mVars;
    mStaticCount = 6;
}

void UISponsorPopup::ShowVkaSponsorPopup(int32_t sponsor, int32_t startBonus, int32_t perRoundBonus, uint8_t reward,
                                         uint8_t menuWaits) {
    const char* icon = GetSponsorIconName(static_cast<int16_t>(sponsor));
    mIconName = icon != nullptr ? icon : "";
    mSponsorName.Set(Locale_GetStringIndexed("UI_Sponsor00", sponsor));
    // The two amounts need different shared buffers; with one, the second text would replace the
    // first and both fields would show the per-round bonus.
    mStartBonusText = MoneyInto(gTemporaryStringBuffer_UIHelpers, startBonus);
    mPerRoundText = MoneyInto(gSecondaryTemporaryStringBuffer_UIHelpers, perRoundBonus);
    mAnswer = 0;
    mMenuWaits = menuWaits;
    mReward = reward;
    gFrontEndMovie->Call("InitLabels", "ispon");
    Show();
}

// The save check takes no target argument, so the global return target is swapped for the call and
// put back afterwards.
void UISponsorPopup::SaveCheckWithSavedTarget() {
    mRememberedTarget = FE_GlobalData.returnTarget;
    FE_GlobalData.returnTarget = mSavedTarget;
    gUIMainMenu.CheckToSeeIfGameSaveNeeded();
    FE_GlobalData.returnTarget = mRememberedTarget;
}

int32_t UISponsorPopup::HandleInput(int32_t button) {
    if (button != kCross && button != kStart) return 0;
    if (mFromBoard != 0) {
        Hide();
        SaveCheckWithSavedTarget();
        // Cleared once handled, so that the next popup is routed by its own flags.
        mFromBoard = 0;
    } else if (mReward != 0) {
        Hide();
        if (mMenuWaits != 0) {
            // The main menu is waiting for the popup here, so it only gets the signal; the save
            // check and the menu start are left to the other branch.
            gUIMainMenu.mSponsorPopupClosed = 1;
        } else {
            SaveCheckWithSavedTarget();
            gUIMainMenu.mWm = 1;
            gFrontEndMovie->Call("StartMenus", "/mmnu/mmnu");
        }
    } else if (GameMgr()->DEPRECATED_GetGameModeID() == 28) {
        gUIKorvoChallenge.Show();
    } else {
        gUIMainMenu.mSequence.AddToSequence(gUIMainMenu.Handle(), &UIMainMenu::CheckForNewSponsors_func, nullptr);
    }
    return 0;
}
