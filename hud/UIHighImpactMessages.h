// "hhim": the full-screen award messages after a shot and the end-of-turn messages at the end of a hole,
// one at a time, taken from the message queues. The movie hides an award message itself; an end-of-turn
// message is advanced by START or CROSS after half a second, or goes by itself after five.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UIHighImpactMessages : public ZifScreenSubscriber {
public:
    static constexpr int32_t kAwardMode = 0;
    static constexpr int32_t kEndTurnMode = 1;
    enum : int32_t { kStateNone = 0, kStateShowing = 1, kStateHiding = 2 };

    UIHighImpactMessages() = default;
    ~UIHighImpactMessages() override;
    void OnHide() override;
    void OnShow() override;
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 2; }
    // Opened only through its own operations.
    void Show() override {}
    void Hide() override;
    uint32_t GetSignature() override { return ZifSignature("hhim"); }

    // Opens the screen on the queued end-of-turn messages.
    static void ShowEndTurnMessages();
    // Opens the screen on the queued award messages (the HUD's post-shot advance).
    void ShowAwardMessages();
    // Starts hiding the current message (the HUD's advance and the input do this).
    void HideCurrentMessage();
    void ShowNextMessage();
    void SetupMessageData(int32_t type, long a, long b, long c);
    static int32_t ConvertQueueMessageTypeToHighImpactMessageType(int32_t kind);
    // The ordinal suffix key of a place (1st, 2nd, 3rd, else nth).
    static const char* OrdinalSuffixKey(int32_t place);

    static int32_t AdvanceLockThread_func(IZifSubscriberBase* handle);
    static int32_t MessageTimeOutThread_func(IZifSubscriberBase* handle);
    static int32_t WaitForFlashHideThread_func(IZifSubscriberBase* handle);

    int32_t mAdvanceLockFrames = 0;
    int32_t mTimeOutFrames = 0;
    int32_t mMode = 0;
    int32_t mMessageState = 0;
    uint8_t mAdvanceAllowed = 0;
    int32_t mVis = 0;   // "vis"
    int32_t mImg = 0;   // "img"
    int32_t mMt = 0;    // "mt"
    const char* mNs = nullptr;   // "ns"
    const char* mAs[3] = {};     // "as1" .. "as3"
    const char* mSns[5] = {};    // "sns0" .. "sns4"
    char mSvs[5][16] = {};       // "svs0" .. "svs4"
    const char* mScp = nullptr;  // "scp"
    const char* mSce = nullptr;  // "sce"
    const char* mScv = nullptr;  // "scv"

private:
    void SetupRecordSetMessage(long a, long b, long c);
    void SetupSkillsChallengeWinMessage(long c);
    void SetupVkaTourEndTurnMessage();
    void SetupEndHoleWinMessage(long winner);
    void SetupEndGameWinMessage(long winner);
    void SetupEndGameLoseMessage(long player);
    void SetupAllTimeVkaTourRecordsMessage(long a, long b, long c);
    void SetupWonAwardMessage(long a, long b);
    bool SameGroupHoldsAMessage() const;

    char mName[32] = {};
    char mSnsNames[5][17] = {};
};

extern UIHighImpactMessages gUIHighImpactMessages;
struct ValueType;
extern const ValueType gFlashAccessibleVariables_UIHighImpactMessages[20];
