// The flat reference ground of the ball-physics tools, tests and benchmarks: a square of the given side
// (yards) centred on the origin at height 0, one material, as terrain game data ('tgd ').
#pragma once

#include <cstdint>
#include <vector>

#include "tools/writers/TerrainWriter.h"

namespace writers {

// `cells` x `cells` squares of two triangles each.
TgdDesc MakeFlatGround(float side, uint32_t cells, uint8_t material);

}  // namespace writers
