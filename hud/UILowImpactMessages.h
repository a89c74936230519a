// "hlim": the strip of up to six one-line messages shown during the post-shot UI (bonuses, specials,
// mini-game prompts, betrayals, mid-shot hoop points), taken from the low-impact message queues.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

using PlayerNumber_t = int32_t;

class UILowImpactMessages : public ZifScreenSubscriber {
public:
    enum eLowImpactMessageType : int32_t {
        kShotBonus = 0,
        kHoleBonus = 1,
        kGameBonus = 2,
        kSpecial = 3,
        kMiniGamePrompt = 4,
        kBetrayal = 5,
        kCustomSpecial = 6,
        kMidShotPoints = 7,
    };
    static constexpr int32_t kMaxLines = 6;

    UILowImpactMessages() = default;
    ~UILowImpactMessages() override;
    // Every input passes on to the next listener.
    int32_t HandleInput(int32_t) override { return 1; }
    void Show() override;
    void Hide() override;
    uint32_t GetSignature() override { return ZifSignature("hlim"); }

    // Adds one line (dropped once six are shown since the last clear).
    void ShowMessage(int32_t type, long a, long b, long c);
    // A mid-shot points line (type 7) whatever the kind.
    void AddMidShotMessage(int32_t kind, long a, long b, long c);
    static void FormatSpecialsCustomString(long special, long amount, long player, char* out, long size);
    // The low-impact queue kind's line type (0 for kinds without one).
    static int32_t ConvertQueueMessageTypeToLowImpactMessageType(int32_t kind);
    // Per-frame: empties the low-impact queues into lines; stays registered.
    static int32_t CheckForNewMessagesThread_func(IZifSubscriberBase* handle);

    int32_t mMode = 2;
    int32_t mLineCount = 0;
    int32_t mImv = 0;                          // "imv"
    const char* mLines[kMaxLines] = {};        // "ms0" .. "ms5"
};

extern UILowImpactMessages gUILowImpactMessages;
// The strip's movie variables ("imv", "ms0" .. "ms5").
struct ValueType;
extern const ValueType gFlashAccessibleVariables_UILowImpactMessages[7];
