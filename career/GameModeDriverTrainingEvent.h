// The training-event driver (type 7): a single practice situation chosen from the training-events menu,
// or the coached tutorial's six lessons, each a training event with instruction sub-screens whose title
// and body texts the HUD shows and the commentary speaks.
#pragma once

#include <cstdint>

#include "ai/Confidence.h"
#include "career/GameModeDriver.h"

// Where a lesson's clip flag, texts and spoken line go: the HUD movie's variables and the commentary, or a
// test's recorder.
struct TutorialOutput {
    virtual ~TutorialOutput() = default;
    virtual void SetVariable(const char* name, int32_t value);
    virtual void SetVariable(const char* name, const char* text);
    virtual void StartComment(uint16_t line);
};
extern TutorialOutput* gTutorialOutput;

class GameModeDriverTrainingEvent : public GameModeDriver {
public:
    // One lesson. It begins with a training event, so it can be handed to SetTrainingData: setting a is
    // the event's value byte (2 for every lesson), setting b its state byte (0 for every lesson).
    struct TutorialEvent : TrainingEvent {
        TutorialEvent();
        char m_clipPath[512];
        char m_name[512];
        int32_t m_index;
        int32_t m_firstSubScreen;  // counted over all lessons
    };
    static const int32_t numSubscreens[6];

    ~GameModeDriverTrainingEvent() override = default;
    bool QueryInterface(GM_DriverType_t type, void*& out) override;
    // After the hole loads, drops player 0's ball at the event's position (unless its type is 6).
    void PostHoleLoadInit() override;
    void EndHole() override {}
    void EndGame() override {}
    // When a training event is set: outside the tutorial puts player 0's loaded profile in the game, and
    // shows the loading picture.
    void StartEvent() override;

    // No event, then the six lessons built again.
    void Reset();
    void InitTutorialData();
    // Tutorial on or off; on starts at lesson 0 with its training data.
    void SetMode(uint8_t on);
    void SetTrainingData(TrainingEvent* event);
    // The current lesson's title, body, callout and instruction clip, and its spoken line.
    void SetupTutorialTextAndAudio();
    // The next sub-screen: true while it lies within the lesson.
    bool AdvanceSubScreen();
    // At or past the lesson's end, back to two before its count, so the next advance shows the last.
    void SetLastSubscreen();

    TutorialEvent m_lessons[6];
    uint8_t m_tutorialMode = 0;
    int32_t m_lesson = 0;
    int32_t m_subScreen = 0;
    uint8_t m_textShowing = 0;
    // The instruction panel is asked for: the swing has the HUD show it (which clears this byte).
    uint8_t m_textRequested = 0;
    TrainingEvent* m_trainingEvent = nullptr;
};

extern GameModeDriverTrainingEvent trainingEventModeDriver;
