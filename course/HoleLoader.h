// The hole loader: brings one hole of the course into memory behind the loading screen and takes it
// out again. A round or club-house visit queues its first hole when it opens, the game flow queues each
// further hole, and the load and exit modes of the top-level state machine close the finished hole and
// load the queued one. Loading streams the hole's files through the hole stream manager and then sets up
// every subsystem that keeps per-hole state, in a fixed order, ending with the hole-start event; closing
// undoes that state and frees the hole's memory classes, so the next hole starts from the round's state.
#pragma once

#include <cstdint>

struct HoleLoader_SHoleLoaderMgr {
    uint8_t bHoleLoaded;    // set when a load completes, cleared when the hole is closed
    uint8_t bLoadNextHole;  // a next hole is queued
};
extern HoleLoader_SHoleLoaderMgr HoleLoader_sHoleLoaderMgr_g;
extern HoleLoader_SHoleLoaderMgr* HoleLoader_spCurrentHoleLoaderMgr_g;

// The ball trace line's buffers, made per hole: 600 points of 12, 4 and 8 bytes.
constexpr int32_t kTraceLinePoints = 600;
constexpr uint32_t kTraceLineBlockSizes[3] = {7200, 2400, 4800};

void HoleLoader_QueueNextHole();
void HoleLoader_ResetQueueNextHole();
bool HoleLoader_IsNextHoleQueued();
bool HoleLoader_IsHoleLoaded();
void HoleLoader_vLoadQueuedHole();
void HoleLoader_PostHoleInit();
void HoleLoader_CloseCurrentHole();
