// The wager screen ("wage"): the human players of a round with created golfers pick a stake from a ladder
// of values up to the smallest purse among them, and each confirms it before the round loads. The
// points-race welcome popup ("vnwp") is closed with one button into the tour calendar.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

// The step sizes of the wager ladder.
extern const int32_t aMONEY_INCS[7];
// Ladder value n: 0 for n = 0, else ((n - 1) mod 9 + 1) x step[(n - 1) div 9], capped at the maximum;
// the ladder has 64 values (0 and 63 steps), and n outside them answers the maximum.
int32_t UIWager_LadderValue(int32_t n, int32_t maximum);

class UIWager : public ZifScreenSubscriber {
public:
    static constexpr int32_t kLadderValues = 64;

    UIWager();
    uint32_t GetSignature() override { return ZifSignature("wage"); }
    void Init();
    void Show() override;
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 0; }
    void PrepareMaxWagerList();

    int32_t mChoiceIndex = 0;  // "ci"
    int32_t mChoiceCount = 0;  // "nc"
    ZifStaticCharBuffer<20> mMaxText;           // "mw"
    ZifStaticCharBuffer<20> mPlayerMoney[4];    // "a0" to "a3"
    ZifStaticCharBuffer<20> mChoiceText;        // "ct"
    const char* mPlayerNames[4] = {"", "", "", ""};  // "p0" to "p3"
    int32_t mMaxWager = 0;
    uint8_t mConfirmed[4] = {};
    ValueType mVars[12];

private:
    void UpdateChoiceText();
};
extern UIWager gUIWager;

class UIVantuWelcomePopup : public ZifScreenSubscriber {
public:
    uint32_t GetSignature() override { return ZifSignature("vnwp"); }
    void Show() override;
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 2; }
};
extern UIVantuWelcomePopup gUIVantuWelcomePopup;
