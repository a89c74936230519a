// The in-round heads-up display's members that game code calls.
#pragma once

#include <cstdint>
#include <vector>

// INTERIM: the HUD screen is not built; ShowDevAward keeps its calls in gInterimDevAwards.
class UIHud {
public:
    // Shows the development-point icon of a type (0 the general pool, 1-5) at a level.
    static void ShowDevAward(long type, long level);
    // INTERIM: the HUD screen is not built; the calls are counted in gInterimHudUnGhosts.
    static void UnGhostFullScreenHud();
};
extern int32_t gInterimHudUnGhosts;
struct InterimDevAward {
    int32_t type, level;
};
extern std::vector<InterimDevAward> gInterimDevAwards;
