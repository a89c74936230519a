#include "camera/CameraWorld.h"

#include "course/TerrainGameData.h"

#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "shot/MaterialTypes.h"
#include "shot/Physics.h"

namespace {

bool ValidPlayer(PlayerNumber_t player) {
    return player >= 0 && player < 4;
}

}  // namespace

int32_t CamWorld_PlayerClub(PlayerNumber_t player) {
    return ValidPlayer(player) ? GetGamePlayerCoreShotInfo(player)->club : 0;
}

int32_t CamWorld_PlayerMainView(PlayerNumber_t player) {
    return ValidPlayer(player) ? GetGamePlayer(player)->viewIndex : -1;
}

void CamWorld_BallPosition(PlayerNumber_t player, float* out) {
    const CoreShotInfo_t* shot = ValidPlayer(player) ? GetGamePlayerCoreShotInfo(player) : nullptr;
    for (int k = 0; k < 4; ++k) out[k] = shot ? shot->ball.position[k] : 0.0f;
}

bool CamWorld_BallIsSimulating(PlayerNumber_t player) {
    return ValidPlayer(player) && Physics_BallIsSimulating(&GetGamePlayerCoreShotInfo(player)->ball) != 0;
}

bool CamWorld_GroundUnderBallIsWater(PlayerNumber_t player) {
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!ValidPlayer(player) || !tgd) return false;
    TGD_MaterialInfo* material = nullptr;
    const float h = Ter_GetSupportingWorldData(tgd, GetGamePlayerCoreShotInfo(player)->ball.position, &material,
                                               nullptr);
    if (h < -60000.0f || !material) return false;
    const uint32_t lie = material->uiLieID;
    return lie == kMatClassWater || lie == kMatClassOcean;
}

bool CamWorld_CameraCollisionRule() {
    const GameModeBase* mode = GameMgr()->GetGameMode();
    return mode && mode->m_cameraCollision != 0;
}

bool CamWorld_SkipFancyAnimations() {
    const CutawayMgr* cut = CutawayMgr::GetSingletonPtr();
    return cut && cut->SkipFancyAnimations() != 0;
}

bool CamWorld_SkipAfterShot() {
    const CutawayMgr* cut = CutawayMgr::GetSingletonPtr();
    return cut && cut->SkipAfterShot() != 0;
}

int32_t CamWorld_CurrentCourse() {
    return GameMgr()->GetGameData()->currentCourse;
}

int32_t CamWorld_CourseTableRows() {
    return gNumTableRows;
}
