// Helpers shared by the terrain query files: the strip filter and its inputs.
#pragma once

#include <cstdint>

#include "course/TerrainGameData.h"

namespace ter_detail {
// The pin-placement mask in effect: the override's while it is set and honoured, else the current
// placement's bit.
uint32_t CurrentPinMask(bool honourOverride);
int32_t ViewingPlayer();
bool ViewingPlayerOnTee3();
// Pin-placement, tee-3 and width-level rules of a strip.
bool StripPasses(const TGD_TerrainDataExtraInfo* info, uint32_t pinMask, bool honourTee3);
void Load(const TGD_VertexRef& r, float* out);
TGD_MaterialInfo* MaterialOf(const TGD_TerrainDataExtraInfo* info);
// Whether a non-finite collision segment was reported since the terrain data was installed.
extern bool gReportedNonFiniteSegment;
}  // namespace ter_detail
