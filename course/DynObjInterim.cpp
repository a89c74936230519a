// Stand-ins for the neighbours of the dynamic objects (see DynObjInterim.h).
#include "course/DynObjInterim.h"

#include "course/TerrainGameData.h"

// INTERIM: the player records' balls; the balls start with no ground under them and nothing to draw.
DynObj_SInterimBall DynObj_gInterimBalls[4] = {
    {{0, 0, 0, 1}, {}, {}, 0x4000, 0, -1, 0, 0, Ter_kNoGround, 0, 0, 0, 0, 0},
    {{0, 0, 0, 1}, {}, {}, 0x4000, 0, -1, 0, 0, Ter_kNoGround, 0, 0, 0, 0, 0},
    {{0, 0, 0, 1}, {}, {}, 0x4000, 0, -1, 0, 0, Ter_kNoGround, 0, 0, 0, 0, 0},
    {{0, 0, 0, 1}, {}, {}, 0x4000, 0, -1, 0, 0, Ter_kNoGround, 0, 0, 0, 0, 0},
};
int32_t DynObj_gInterimBallIndex[4] = {-1, -1, -1, -1};

bool DynObj_gbInterimSuppressBallExtras = false;
