// The audio interface: the output stream the audio library's frames go to.
#pragma once

// Starts the interface (the output rate is fixed at 32 kHz); later calls do nothing.
void AIInit();
// Stops it: the audio library must be quit first.
void AIReset();
