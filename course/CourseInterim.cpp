// INTERIM: stand-ins for the neighbours of the terrain collision model (see CourseInterim.h); each is
// replaced by its own subsystem.
#include "course/CourseInterim.h"

#include <cmath>
#include <cstring>

#include "core/GolfAllocator.h"
#include "core/HashedString.h"
#include "core/UStream.h"
#include "core/UNetwork.h"
#include "course/Terrain.h"
#include "game/GameManager.h"

namespace {
int32_t sFlagPosition = 0;
float sCupLocation[4] = {0.0f, 0.0f, 0.0f, 0.0f};
}  // namespace

// The flag position is the game data's entry for the round hole being played; a run without a game
// manager (tools, terrain tests) keeps its own.
namespace {
int32_t* RoundHoleFlagPosition() {
    GameManager* gm = GameMgr();
    if (!gm) return nullptr;
    IGameData* data = gm->GetGameData();
    const int32_t hole = data->GetCurrentHoleIndex();
    return hole >= 0 && hole < kRoundHoles ? &data->flagPosition[hole] : nullptr;
}
}  // namespace

int32_t Ter_InterimGetFlagPosition() {
    const int32_t* p = RoundHoleFlagPosition();
    return p ? *p : sFlagPosition;
}
void Ter_InterimSetFlagPosition(int32_t placement) {
    sFlagPosition = placement;
    if (int32_t* p = RoundHoleFlagPosition()) *p = placement;
}

// The cup of the current placement goes into the game settings, where the pin display, the aiming aids,
// the cameras and the audio read it; the terrain keeps its own copy for a run without a game manager.
void Ter_InterimSetCupLocation(const float* cup) {
    std::memcpy(sCupLocation, cup, sizeof sCupLocation);
    if (GameManager* gm = GameMgr()) std::memcpy(gm->GetGameData()->cupLocation, cup, sizeof sCupLocation);
}
const float* Ter_InterimGetCupLocation() { return sCupLocation; }


// INTERIM: the shot records.
Ter_SInterimShot Ter_gInterimShots[4];
