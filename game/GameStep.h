// The step recorder of the game core: the start-up, shutdown, phase, state and registration sequences
// run each of their calls through GO_STEP, which names the call to the recorder when one is set.
//
// With no recorder (every normal run) a step simply runs. A recorder receives the call's text as
// written (for example "Aud_InitSession(1, 0, 1, 0)") and answers whether to run it, so a test can read
// a sequence in order and hold back the calls whose subsystems it is not about.
#pragma once

using GameStepRecorder = bool (*)(const char* step);

// The one recorder; null in normal runs.
extern GameStepRecorder gGameStepRecorder;

// True when the step is to run.
inline bool GameStep_Run(const char* step) {
    return gGameStepRecorder == nullptr || gGameStepRecorder(step);
}

#define GO_STEP(...)                                     \
    do {                                                 \
        if (GameStep_Run(#__VA_ARGS__)) { __VA_ARGS__; } \
    } while (0)
