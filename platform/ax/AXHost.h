// Host controls of the audio library (the game does not call these).
#pragma once

#include <cstdint>

// Runs one frame now, as the frame alarm does (tests and benchmarks between AXInit and AXQuit, or
// without AXInit for a frame on demand).
void AXHostRunFrame();
// Frames mixed since the program started.
uint64_t AXHostFrameCount();
// The voice record of index i (0..95), for tests.
struct AXVoice;
AXVoice* AXHostVoice(int index);
// Whether AIInit has run and AIReset has not.
bool AIHostIsInit();
