// The loading picture shown while the game loads a round or returns to the front end: the next picture
// of a shuffled deck of 30 (no picture repeats until all have been shown), fixed pictures for some game
// types and events, and substitutions for pictures whose art carries English text in French. Showing a
// picture also releases the front-end movies the loading phase no longer needs.
#pragma once

#include <cstdint>

#include "ui/UI_ComponentManager.h"

struct LoadingScreen {
    static constexpr int32_t kDeckSize = 30;

    // Hides the pointer cursor; unless a picture is already up, releases the front-end movies, picks a
    // picture and has the root movie show it ("ShowLoadScreen" with its number as "%03d").
    void ShowLoadingScreen(eLoadingScreenToShow kind);

    int8_t deck[kDeckSize] = {};  // a permutation of 1..30 once built
    int32_t position = -1;        // next entry to show; -1: the deck is not built yet
    bool visible = false;         // a picture was requested since the runtime last started

private:
    void Shuffle(uint32_t modulus);
};
// The one record, defined with the screen roster.
extern LoadingScreen gLoadingSCreen;

// A picture that some caller asks for by number; each is shown at most once per run of the program.
struct SpecificLoadingScreen {
    int32_t picture;
    bool shown;
};
extern SpecificLoadingScreen kSpecificLoadingScreens[4];
