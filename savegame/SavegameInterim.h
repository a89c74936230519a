// Stand-ins of the save code for parts of the game that are not built yet.
#pragma once

#include <cstdint>


struct MIDROUND_SAVE_t;
// INTERIM: the tour season's simulation is not built; its capture for a stored round (seed, statistics
// counters, simulation words) stores nothing.
void GM_VkaTourSim_CaptureDataForMidRoundSave(MIDROUND_SAVE_t* record);
