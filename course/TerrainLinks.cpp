// The terrain's links to the game: the round hole's flag position and cup location in the game settings
// and the players' balls, each with the terrain's own value for a run without a game.
#include "course/TerrainLinks.h"

#include <cmath>
#include <cstring>

#include "core/GolfAllocator.h"
#include "core/HashedString.h"
#include "core/UStream.h"
#include "core/UNetwork.h"
#include "course/Terrain.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"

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

int32_t Ter_GetRoundFlagPosition() {
    const int32_t* p = RoundHoleFlagPosition();
    return p ? *p : sFlagPosition;
}
void Ter_SetRoundFlagPosition(int32_t placement) {
    sFlagPosition = placement;
    if (int32_t* p = RoundHoleFlagPosition()) *p = placement;
}

// The cup of the current placement goes into the game settings, where the pin display, the aiming aids,
// the cameras and the audio read it; the terrain keeps its own copy for a run without a game manager.
void Ter_PublishCupLocation(const float* cup) {
    std::memcpy(sCupLocation, cup, sizeof sCupLocation);
    if (GameManager* gm = GameMgr()) std::memcpy(gm->GetGameData()->cupLocation, cup, sizeof sCupLocation);
}
const float* Ter_GetPublishedCupLocation() { return sCupLocation; }

Ter_SPlayerBall Ter_GetPlayerBall(int32_t player) {
    Ter_SPlayerBall b{};
    GamePlayerManager* players = GamePlayerMgr();
    if (!players || player < 0 || player > 3) return b;
    const GamePlayer* gp = players->GetPlayer(player);
    std::memcpy(b.Ball, gp->shot.ball.position, sizeof b.Ball);
    std::memcpy(b.Launch, gp->shot.ball.launchPoint, sizeof b.Launch);
    std::memcpy(b.ShotStart, gp->shot.startPosition, sizeof b.ShotStart);
    gp->GetTeePosition(b.Tee);
    b.iBallMaterial = gp->shot.ball.currentMaterial;
    return b;
}
