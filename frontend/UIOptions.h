// The options screen ("optn"): every option step of the front end fills the shared toggle menu from one of
// the option tables and hands it one of this screen's response handlers, which decides what happens when
// the menu closes. It runs the cycle game options -> audio options -> soundtrack screen, the quick-play
// step of play now, the course-options step of a round's set-up, and answers the in-round options menu.
#pragma once

#include <cstdint>

#include "ui/UIResponseHandler.h"
#include "ui/ZifScreenSubscriber.h"

struct UIOptionRow;

class UIOptions : public ZifScreenSubscriber, public UIResponseHandler {
public:
    // The steps of the cycle ("cs"); the main menu also writes 4 for its difficulty step.
    static constexpr int32_t kStepGame = 0, kStepAudio = 1, kStepSoundtrack = 2, kStepDifficulty = 4;
    static constexpr int32_t kSaveOptionsAction = 0x10004;

    struct NumPlayersOptResponseHandler : UIResponseHandler {
        void onClose(void* result) override;
    };
    struct CourseSelectOptResponseHandler : UIResponseHandler {
        void onClose(void* result) override;
    };
    struct HoleSelOptResponseHandler2 : UIResponseHandler {
        void onClose(void* result) override;
    };
    struct GameOptResponseHandler : UIResponseHandler {
        void onClose(void*) override {}
        void onHide() override;
    };
    struct VKAOptResponseHandler : UIResponseHandler {
        void onClose(void* result) override;
    };
    struct DiffOptResponseHandler : UIResponseHandler {
        void onClose(void*) override {}
        void onHide() override;
    };
    struct AudioOptResponseHandler : UIResponseHandler {
        void onClose(void*) override {}
        void onHide() override;
    };
    struct QuickPlayOptResponseHandler : UIResponseHandler {
        void onClose(void*) override {}
        void onHide() override;
    };
    struct OnlineMatchFilterResponseHandler : UIResponseHandler {
        void onClose(void* result) override;
    };
    struct OnlineGameSetupPreferenceResponseHandler : UIResponseHandler {
        void onClose(void*) override {}
        void onHide() override;
    };

    UIOptions() = default;
    uint32_t GetSignature() override { return ZifSignature("optn"); }
    void Init();
    void Close();
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 2; }
    // The in-round options menu closes with nothing to do; its hiding checks the styles.
    void onClose(void*) override {}
    void onHide() override;

    void ShowGameOptions();
    void ShowAudioOptions();
    void ShowQuickPlayOptions();
    void ShowCourseOptions();
    void ShowNextScreenInFlow();
    void ShowPrevScreenInFlow();
    // Accepting the cycle: the soundtrack screen hidden, or the toggle menu applied and hidden; this screen
    // hidden and the options saved.
    void AcceptFlow();
    // Every item of the toggle menu that has a setter gets its current value, in item order.
    static void ApplyToggleMenu();
    static bool IsHandicapsAllowed();
    static void NotifyDifficultyIndex_func(IZifSubscriber* subscriber);

    NumPlayersOptResponseHandler mNumPlayersOptResponseHandler;
    CourseSelectOptResponseHandler mCourseSelectOptResponseHandler;
    HoleSelOptResponseHandler2 mHoleSelOptResponseHandler2;
    GameOptResponseHandler mGameOptResponseHandler;
    VKAOptResponseHandler mVKAOptResponseHandler;
    DiffOptResponseHandler mDiffOptResponseHandler;
    AudioOptResponseHandler mAudioOptResponseHandler;
    QuickPlayOptResponseHandler mQuickPlayOptResponseHandler;
    OnlineMatchFilterResponseHandler mOnlineMatchFilterResponseHandler;
    OnlineGameSetupPreferenceResponseHandler mOnlineGameSetupPreferenceResponseHandler;
    int32_t mCurrentStep = 0;       // "cs"
    int32_t mDifficultyIndex = 0;   // "di"
    uint8_t mSaveOnAccept = 0;
    uint8_t mStartRequested = 0;

    // The player-count handler of the golfer-count screen (a roster singleton).
    static NumPlayersOptResponseHandler mNumVKAPlrsOptResponseHandler;

private:
    // Disable input, wait for the movie, enable input: queued before every move of the cycle.
    void QueueMoveSteps();
    void ShowToggleStep(const char* title, const char* arrows, int32_t mode, uint8_t save, int32_t visibleRows,
                        UIResponseHandler* handler, const UIOptionRow* rows, int32_t count);
};
extern UIOptions gUIOptions;

// The play-now player-count handler (a roster singleton).
extern UIOptions::NumPlayersOptResponseHandler gPlayNow_NumPlayersOptResponseHandler;

// Whether the wager screen comes before the round: never (the pot is settled after the round).
bool ShouldWagerScreenBeShown();
// The play-now game-mode type stored for the play-now player count (-1 when the stored index is outside
// the count's list).
int32_t PlayNowGameModeType();
