// Board movies for the star-challenge map's tests: the clips /mgkv/mgkv/menu/m<ID> at given positions, in
// the movie compiler's language, and a hexagonal layout of all 86.
#pragma once

#include <string>

#include "career/MetaGameKorvoChallenge.h"

namespace challenge_board {

struct ClipPosition {
    float x, y;
};

// Event id = column x 9 + k (k = 0..8; column 9 holds 81-85). In the movie column c lies at x = 100 + 40c
// and step k at y = 100 + 40k, odd columns 20 lower. Rows mirror, so an even column's event k lands on
// row 9 - k and an odd column's on row 8 - k: event 0 on (0, 9), event 10 on (1, 7).
inline ClipPosition HexPosition(int32_t id) {
    const int32_t c = id / 9, k = id % 9;
    return {100.0f + 40.0f * c, 100.0f + 40.0f * k + (c % 2 ? 20.0f : 0.0f)};
}

inline void HexBoard(ClipPosition (&at)[kNumDimples]) {
    for (int32_t id = 0; id < kNumDimples; ++id) at[id] = HexPosition(id);
}

// The definitions (menu sprite of the clips, the two "mgkv" wrappers) and the root's item placing them.
struct Source {
    std::string definitions, rootItems;
    // A whole movie: the root's one frame places the board.
    std::string Movie() const { return definitions + "\nroot\n frame\n" + rootItems + "\nend\n"; }
};

inline Source BoardSource(const ClipPosition (&at)[kNumDimples]) {
    Source s;
    s.definitions = "shape 1 rect 0 0 10 10\nsprite 2\n frame\n";
    for (int32_t id = 0, depth = 1; id < kNumDimples; ++id)
        s.definitions += "  place " + std::to_string(depth++) + " 1 name \"m" + std::to_string(id) + "\" at " +
                         std::to_string(at[id].x) + " " + std::to_string(at[id].y) + "\n";
    s.definitions += "end\nsprite 3\n frame\n  place 1 2 name \"menu\"\nend\n";
    s.definitions += "sprite 4\n frame\n  place 1 3 name \"mgkv\"\nend\n";
    s.rootItems = "  place 1 4 name \"mgkv\"\n";
    return s;
}

}  // namespace challenge_board
