// The title screen ("titl"). Its movie writes "Closing" when the player presses to go on: with a saved
// game the movie goes on to the main menu; on a first run the tutorial starts, after asking which hand
// the player swings with.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UITitleScreen : public ZifScreenSubscriber {
public:
    uint32_t GetSignature() override { return ZifSignature("titl"); }
    void Init();
    static void TitleScreenClosing_func(IZifSubscriber* subscriber);

    int32_t mClosing = 0;  // "Closing"
};
extern UITitleScreen gUITitleScreen;

// The tutorial's handedness question: set until it is asked, set again when the tutorial starts.
extern uint8_t g_QueryForHandedness;
// The answers of the handedness question: player 0's swing style (1 right, 2 left), then the tutorial.
void sHandleRightHandedTutorial();
void sHandleLeftHandedTutorial();
// The third answer of the main menu's form of the question: the menu again, the question next time.
void sCancelTutorial();
// Starts the tutorial: the training driver in its tutorial mode.
void UIMainMenu_StartTutorial();
