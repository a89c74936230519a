// The scene lighting data of a hole (inside the terrain game data) and of the front end's lighting
// chunk, as the lighting environments read it. Big-endian, used in place.
#pragma once

#include <cstdint>

#include "platform/base/Endian.h"

struct TGD_LightRecord {
    uint8_t ucType;  // 1 ambient
    uint8_t aucUnused[15];
    bef32 Colour[4];
    bef32 Direction[4];
};
static_assert(sizeof(TGD_LightRecord) == 48);

// The lighting block at the end of the terrain game data's header; only the records the environments read.
struct TGD_LightingData {
    be32 uiCount;  // not read by the lighting environments
    uint8_t aucHeader[12];
    TGD_LightRecord aRecords[4];  // records 0 to 3 are read
};
static_assert(sizeof(TGD_LightingData) == 16 + 4 * 48);
