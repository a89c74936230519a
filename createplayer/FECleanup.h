// Leaving the create-a-golfer editor: the viewer's golfer, streams and clip buffers let go; and whether
// the viewer's golfer carries a preset.
#pragma once

#include <cstdint>

void FE_CleanupFacemold();
uint8_t ResetFantasyPresets();
