// The game's entry: run-long start-up, the top-level loop over the state table, run-long shutdown.
#pragma once

#include <cstdint>

// The game's main: MA_vOnceInit, MA_vMain and MA_vOnceClose in that order; returns 0. The arguments are
// passed on and not interpreted.
int GameMain(int argc, char** argv);

void MA_vOnceInit(int32_t argc, char** argv);
void MA_vMain(int32_t argc, char** argv);
// The screen darkening when the game switches top-level mode, from the mode a handler ran in to the one
// it left: leaving play of a hole or the club house darkens the last picture over 30 frames, leaving the
// front end (which has faded out already) over 2; other switches, and those to Quit or Reset, draw
// nothing.
void MA_vDarkenOnModeChange(int32_t from, int32_t to);
void MA_vOnceClose();

// Called with the mode at the start of each pass of MA_vMain (null: none). The launcher reports mode
// changes through it.
using MA_PassObserver = void (*)(int32_t mode);
extern MA_PassObserver gMA_PassObserver;

// Hooks of start-up that do nothing in this system.
void GO_vDrawLoadingText();
