// The attract demo of the front end: the idle timer of the title screen, the set-up of the demo round
// and its tables. The trigger and the 2-second abort are steps of the main loop; the restore of gg is a
// step of the round's close.
#pragma once

#include <cstdint>

using Golfer_t = int32_t;

extern const uint32_t demoCourse[4];
extern const Golfer_t demoPlayerOne[4];
extern const Golfer_t demoPlayerTwo[4];
extern const int8_t demoPins[4];
// Golfers never drawn for a demo, with the range 34 to 39.
extern const Golfer_t badGolfers[2];
// The demo index 0-3: demos 0 and 1 belong to the first disc, 2 and 3 to the second.
extern int32_t demoCount;

// Arms the idle timer when `on` is set and the title screen owns the active controller listener;
// disarms it otherwise. Either way the idle time starts again from 0.
void DEMO_FrontendDemoMainMenu(unsigned char on);
void DEMO_ResetFrontendDemoTiming();
// Sets up the demo round (called by the round's opening while the attract-demo byte is set).
void DEMO_Start();
