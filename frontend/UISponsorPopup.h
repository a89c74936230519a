// The sponsor popup ("spon"): announces a tour sponsorship (a new offer after a tour round, the reward of
// the earlier-edition save bonus, or one found on the star-challenge board) and decides where the front
// end goes when it is closed.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UISponsorPopup : public ZifScreenSubscriber {
public:
    UISponsorPopup();
    uint32_t GetSignature() override { return ZifSignature("spon"); }
    void Init();
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 2; }
    void ShowVkaSponsorPopup(int32_t sponsor, int32_t startBonus, int32_t perRoundBonus, uint8_t reward,
                             uint8_t menuWaits);

    ZifStaticCharBuffer<32> mSponsorName;  // "tl"
    const char* mStartBonusText = nullptr;  // "bn"
    const char* mPerRoundText = nullptr;    // "rd"
    const char* mIconName = "";             // "ic"
    uint8_t mReward = 0;                    // "ru"
    int32_t mAnswer = 0;                    // "ar"
    uint8_t mFromBoard = 0;
    int32_t mRememberedTarget = 0;
    int32_t mSavedTarget = 0;
    uint8_t mMenuWaits = 0;
    ValueType mVars[6];

private:
    // The main menu's save check with the saved target standing in for the front end's return target.
    void SaveCheckWithSavedTarget();
};
extern UISponsorPopup gUISponsorPopup;
