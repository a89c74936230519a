/*
 * Answers the camera code's questions about the game by reading live state from the player
 * records, game mode, cut-away settings, terrain and render contexts. Nothing is cached here, so
 * each answer reflects the moment of the call. Functions that take a player check the number
 * before touching a record and give a neutral value when it is out of range. Where a manager,
 * terrain or camera may be absent, a null test comes first and a fixed default stands in. The cup
 * and tee lookups instead return false and leave the caller's buffer alone.
 */
#include "camera/CameraWorld.h"

#include "course/TerrainGameData.h"
#include "course/TerrainRenderer.h"
#include "game/CourseTable.h"
#include "graphics/Camera.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "hud/GameEffects.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "shot/MaterialTypes.h"
#include "shot/Physics.h"
#include "platform/base/FourCC.h"

namespace {

bool ValidPlayer(PlayerNumber_t player) {
    // Guards each record lookup below; player numbers run from 0 to 3.
    return player >= 0 && player < 4;
}

}  // namespace

int32_t CamWorld_PlayerClub(PlayerNumber_t player) {
    return ValidPlayer(player) ? GetGamePlayerCoreShotInfo(player)->club : 0;
}

int32_t CamWorld_PlayerMainView(PlayerNumber_t player) {
    // -1 is no view index, so callers must test for it before indexing the view controllers, as
    // CamWorld_MainViewFovFactor does.
    return ValidPlayer(player) ? GetGamePlayer(player)->viewIndex : -1;
}

void CamWorld_BallPosition(PlayerNumber_t player, float* out) {
    const CoreShotInfo_t* shot = ValidPlayer(player) ? GetGamePlayerCoreShotInfo(player) : nullptr;
    // Writes all four floats in either case, so out must have room for four and never keeps old
    // values.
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
    // A height below -60000 counts as no ground found. The material pointer starts null and is
    // tested as well, because the lie class is read through it.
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

bool CamWorld_UseSpecialCameras() {
    const CutawayMgr* cut = CutawayMgr::GetSingletonPtr();
    // The default is the reverse of the two skip settings above: without a record nothing is
    // skipped and special cameras stay allowed.
    return !cut || cut->UseSpecialCameras() != 0;
}

float CamWorld_ApplauseTimeLeft() {
    return Ter_gTerrainRendererMgr.fApplauseStopTimer;
}

float CamWorld_ApplauseStrength() {
    return Ter_gTerrainRendererMgr.fApplauseIntensity;
}

int32_t CamWorld_CurrentCourse() {
    return GameMgr()->GetGameData()->currentCourse;
}

int32_t CamWorld_CourseTableRows() {
    return gNumTableRows;
}

bool CamWorld_TerrainLoaded() {
    return Ter_gTerrainGameDataMgr.GetTGD() != nullptr;
}

bool CamWorld_FrontEnd() {
    return gg.mode == 3;
}

void CamWorld_AddressPosition(PlayerNumber_t player, float* out) {
    const CoreShotInfo_t* shot = ValidPlayer(player) ? GetGamePlayerCoreShotInfo(player) : nullptr;
    for (int k = 0; k < 4; ++k) out[k] = shot ? shot->startPosition[k] : 0.0f;
}

void CamWorld_TargetPoint(PlayerNumber_t player, float* out) {
    const CoreShotInfo_t* shot = ValidPlayer(player) ? GetGamePlayerCoreShotInfo(player) : nullptr;
    for (int k = 0; k < 4; ++k) out[k] = shot ? shot->secondPosition[k] : 0.0f;
}

bool CamWorld_CupPosition(float* out) {
    if (!Ter_gTerrainGameDataMgr.GetTGD()) return false;
    IGameData* d = GameMgr()->GetGameData();
    const int32_t roundHole = d->GetCurrentHoleIndex();
    // The flag index is looked up only for a hole inside the round; any other hole number uses
    // flag position 0 and still yields a cup.
    const int32_t flag = roundHole >= 0 && roundHole < kRoundHoles ? d->GetFlagPositionIndex(roundHole) : 0;
    const float* cup = Ter_GetCupLocation(flag);
    for (int k = 0; k < 4; ++k) out[k] = cup[k];
    return true;
}

bool CamWorld_TeePosition(PlayerNumber_t player, float* out) {
    if (!Ter_gTerrainGameDataMgr.GetTGD()) return false;
    // The player's tee index (0-3) that the round was set up with; 0 for a player outside 0-3.
    const int32_t index = player >= 0 && player < 4 ? gg.teeColour[player] : 0;
    // The index picks a tee of the loaded terrain, which is why the terrain test above comes
    // first.
    const float* tee = Ter_GetTeeLocation(index);
    for (int k = 0; k < 4; ++k) out[k] = tee[k];
    return true;
}

float CamWorld_DefaultGroundHeight() {
    const TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    return tgd ? tgd->fLowestPlayable.get() : 0.0f;
}

bool CamWorld_IsZoziHole() {
    return GM_GetCurrentCourseID() == FourCC("ZOZI") && GameMgr()->GetGameData()->GetCurrentHole() == 2;
}

float CamWorld_RenderFovFactor() {
    const RC_SRenderCtxMgr* mgr = RC_spCurrentRenderCtxMgr_g;
    const RC_SRenderCtx* ctx = mgr ? mgr->spCurrentRenderCtx : nullptr;
    // 1.0 is the neutral factor: with tan(fov / 2) / tan 30 degrees it stands for a 60-degree
    // field of view.
    return ctx && ctx->spCamera ? ctx->spCamera->fZoomFactor : 1.0f;
}

float CamWorld_MainViewFovFactor(PlayerNumber_t player) {
    const int32_t view = CamWorld_PlayerMainView(player);
    // The range test must come before the array access; it also catches the -1 that
    // CamWorld_PlayerMainView gives for a player outside 0 to 3.
    if (view < 0 || view >= VC_NUM_VIEWS || !gViewControllers[view].spRenderCtx) return 1.0f;
    const CA_SCamera* camera = gViewControllers[view].spRenderCtx->spCamera;
    return camera ? camera->fZoomFactor : 1.0f;
}

uint32_t CamWorld_PracticeFlags(PlayerNumber_t player) {
    return player >= 0 && player < 4 ? GetGamePlayer(player)->practiceFlags : 0u;
}

bool CamWorld_TorrexMomentActive() {
    const GameEffectSettings_t& e = gGameEffectSettings;
    // The active flag alone is not enough: with no trigger bits set, only the predicted kind
    // counts as a moment.
    return e.momentActive && (e.triggerBits != 0 || e.momentKind == kTorrexPredicted);
}

int32_t CamWorld_TargetMaterial(PlayerNumber_t player) {
    // -1 is also the value for no material, so a caller cannot tell a bad player number from an
    // empty target.
    return player >= 0 && player < 4 ? GetGamePlayerCoreShotInfo(player)->targetMaterial : -1;
}
