// The fly-by and special states' shared records.
#pragma once

#include <cstdint>

extern uint8_t sFlybySkippedOnInit;
extern uint8_t showLOCpopup;
extern float g_v4OriginalCamLocation[4];
extern uint8_t g_bShouldSetOriginalCamLocation;
// The shot the hole-history panel shows (0-4).
extern int32_t gHoleHistoryShot;

// The progress marks (percent of the fly-by) at which the hole-history panel moves on to each of the first
// n shots: each shot's share of the final total distance, in tens, kept so that every later shot still
// fits below 100 and each mark lies at least 10 above the one before.
void HoleHistory_ComputeMarks(int32_t n, const int32_t* totals, int32_t* marks);
