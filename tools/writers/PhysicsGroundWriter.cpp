/*
 * Describes a flat square of ground by passing zero heights and one repeated material to
 * MakeTgdGrid.
 */
#include "tools/writers/PhysicsGroundWriter.h"

#include <cstddef>

namespace writers {

TgdDesc MakeFlatGround(float side, uint32_t cells, uint8_t material) {
    // Avoids a division by zero below.
    if (cells == 0) cells = 1;
    const float size = side / float(cells);
    // Heights belong to corners: 4 cells a side need 5 x 5 values.
    std::vector<float> heights(std::size_t(cells + 1) * (cells + 1), 0.0f);
    return MakeTgdGrid(cells, cells, -side / 2, -side / 2, size, heights,
                       std::vector<uint8_t>(std::size_t(cells) * cells, material));
}

}  // namespace writers
