// Shot results and the stroke rules that every game mode shares: the stroke and putt count, penalties,
// the hole-out, the pick-up at the shot limit, shot-clock penalties, the moves of a ball by rule
// (replacement, drop, obstruction bump), the mulligan and the restart of a hole.
#include <cmath>
#include <cstdio>

#include "frontend/FE_Options.h"
#include "camera/CameraController.h"
#include "ai/SitDev.h"
#include "camera/GolfCamera.h"
#include "career/GameModeDriver.h"
#include "career/VkaTourSim.h"
#include "career/GolferBonus.h"
#include "core/GLOBALS.h"
#include "course/TerrainGameData.h"
#include "career/EarningsManager.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "golferstate/GolferState.h"
#include "golferstate/Replay.h"
#include "graphics/ViewController.h"
#include "hud/UIHud.h"
#include "platform/base/Diag.h"
#include "shot/MaterialTypes.h"
#include "modes/GameModes.h"

uint8_t bFreeDrop = 0;

namespace {

constexpr int32_t kModeOneBall = 17;
constexpr int32_t kModeTutorial = 11;
constexpr int32_t kModeStarChallenge = 28;
constexpr int32_t kLieClassWater = 7;
constexpr int32_t kLieClassOcean = 16;
constexpr int32_t kCameraEventPenalty = 6;

GameModeBase* Mode() {
    return GameMgr()->GetGameMode();
}
IGameData* Data() {
    return GameMgr()->GetGameData();
}
bool ValidPlayer(PlayerNumber_t p) {
    return p >= 0 && p < 4;
}
int32_t HoleIndex() {
    const int32_t i = Data()->GetCurrentHoleIndex();
    return i >= 0 && i < kRoundHoles ? i : -1;
}
int32_t ModeType() {
    return GameMgr()->DEPRECATED_GetGameModeID();
}

bool TourSeasonRound() {
    GameModeDriverManager* m = GameModeDriverManager::ms_Singleton;
    GameModeDriver* drv = m ? m->GetGameModeDriver() : nullptr;
    void* out = nullptr;
    return drv && drv->QueryInterface(GM_DRIVER_TOUR, out);
}

}  // namespace

bool GM_ShotClockForbids(PlayerNumber_t player) {
    return GM_vGetOffLineShotClock() && _shotClockActive && GamePlayerMgr()->GetHumanPlayerCount() >= 2 &&
           !GOLFERSTATE_IsFlybyState(0) && GetGamePlayer(player)->flagBytes[kFlagShotClockViolation];
}

namespace {

void PostPenaltyCameraEvent(GamePlayer* gp, PlayerNumber_t player) {
    const int32_t view = gp->viewIndex;
    if (view >= 0 && view < VC_NUM_VIEWS)
        CameraController_PostEvent(&gViewControllers[view].sCameraController,
                                   static_cast<CameraEvent_e>(kCameraEventPenalty), player);
}

// The player's active golfer bonus record, laid out over its bytes.
GolferBonus_t& Bonus(GamePlayer* gp) {
    return *reinterpret_cast<GolferBonus_t*>(const_cast<uint8_t*>(gp->GetGolferBonus()));
}

// Sets the ball up at the tee as hole set-up does.
void SetUpBallAtTee(PlayerNumber_t p) {
    GamePlayer* gp = GetGamePlayer(p);
    gp->shot.ball.lie = 0;
    float tee[4];
    const float* t = Ter_GetTeeLocation(gg.teeColour[p]);
    for (int k = 0; k < 4; ++k) tee[k] = t ? t[k] : 0.0f;
    Physics_InitBall(&gp->shot.ball, tee, p, 0);
    gp->predictedBall = gp->shot.ball;
    for (int k = 0; k < 4; ++k) gp->shot.startPosition[k] = tee[k];
    gp->SetTeePosition(tee);
    GOLFERSTATE_Set(GSTATE_WAIT, p);
    gp->shot.dropPending = 0;
}

// Puts the ball back where the shot was played from; teed again when that was the tee.
void ReplaceAtPreShot(PlayerNumber_t player) {
    GamePlayer* gp = GetGamePlayer(player);
    float pre[4];
    gp->GetPreShotBallPosition(pre);
    Physics_DropBall(&gp->shot.ball, pre);
    float tee[4];
    gp->GetTeePosition(tee);
    if (gp->shot.startPosition[0] == tee[0] && gp->shot.startPosition[2] == tee[2])
        Physics_InitBall(&gp->shot.ball, pre, player, 0);
}

void UpdateTourLiveScore(PlayerNumber_t player, int32_t strokes) {
    if (TourSeasonRound()) GM_VkaTourSim_SetLiveScore(player, strokes);
}

}  // namespace

void GM_PostShotMessage(PlayerNumber_t player, int32_t message, float value) {
    int32_t kind = message, who = player + 1;
    SendHintToZifScreen("mhud", 242, &kind, &value, &who, nullptr, nullptr);
    g_GuiIsPostShotUiRequested = 1;
}

float GM_DistanceToCup(const float* position) {
    if (!Ter_gTerrainGameDataMgr.GetTGD()) return 0.0f;
    GameModeBase* mode = Mode();
    const int32_t flag = mode ? mode->CurrentHoleFlagIndex() : 0;
    const float* cup = Ter_GetCupLocation(flag);
    const float dx = position[0] - cup[0];
    const float dz = position[2] - cup[2];
    return std::sqrt(dx * dx + dz * dz);
}

// ---- queries -------------------------------------------------------------------------------------------

bool GM_IsBallOOB(const PhysicsBall_t* ball) {
    if (!ball) return false;
    return !Ter_PointInOOBNetwork(ball->position) || ball->motionState == kBallLost ||
           ball->lie == kGMLieOutOfBounds;
}

bool GM_IsShotOverLimit(PlayerNumber_t, int32_t strokes) {
    if (ModeType() == kModeTutorial) return false;
    GameModeBase* mode = Mode();
    return mode && mode->m_strokeLimit && gg.strokeLimitRule && strokes >= kGMShotLimit;
}

namespace {
// The hole-out test: the physics' own verdict with cup geometry, else the distance rule (lie 12 set).
bool HoleOut(GamePlayer* gp) {
    if (Ter_bFoundCupGeometry) return gp->shot.ball.lie == kGMLieInCup;
    if (GM_DistanceToCupAlways(gp->shot.ball.position) < kGMHoledDistance) {
        gp->shot.ball.lie = kGMLieInCup;
        return true;
    }
    return false;
}
}  // namespace

float GM_DistanceToCupAlways(const float* position) {
    GameModeBase* mode = Mode();
    const int32_t flag = mode ? mode->CurrentHoleFlagIndex() : 0;
    const float* cup = Ter_GetCupLocation(flag);
    const float dx = position[0] - cup[0];
    const float dz = position[2] - cup[2];
    return std::sqrt(dx * dx + dz * dz);
}

bool GM_CheckForBallInHole(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return false;
    return HoleOut(GetGamePlayer(player));
}

bool GM_CanPlayerTapIn(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return false;
    GamePlayer* gp = GetGamePlayer(player);
    GameModeBase* mode = Mode();
    if (!(gg.options.optionFlags & (1u << OPTION_TAPINS))) return false;
    if (gp->replayWord & 1) return false;
    if (!mode || !mode->m_tapIns) return false;
    if (mode->HoleFinished(player, 1)) return false;
    if (Data()->GetSpecials() && !EarningsMgr()->BongoSpecialsWon()) return false;
    if (GM_DistanceToCup(gp->shot.ball.position) >= kGMHoledDistance) return false;
    return gp->shot.club == kGMPutter || GetGamePlayerCount() == 1;
}

bool GM_RenderBallTarget(PlayerNumber_t player) {
    GameModeBase* mode = Mode();
    const bool on =
        GOLFERSTATE_GetCurrentState(player) == GSTATE_PLACE_BALL || (mode && mode->RenderBallTarget(player));
    return on && ModeType() != kModeStarChallenge;
}

// ---- penalties
// ---------------------------------------------------------------------------------------------

bool GM_CheckForBallOOB(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return false;
    GamePlayer* gp = GetGamePlayer(player);
    PhysicsBall_t& ball = gp->shot.ball;
    bool out = GM_IsBallOOB(&ball);
    const bool hazard = Ter_PointInHazardNetwork(ball.position);
    // A material index outside the loaded list is no material: the ball is out.
    const TGD_MaterialInfo* material = MaterialTypes::getMaterial(ball.currentMaterial);
    uint32_t flags = 0;
    uint32_t lieClass = 0;
    bool drop = false;
    if (!material) {
        out = true;
    } else {
        flags = material->uiFlags.get();
        lieClass = material->uiLieID.get();
        drop = (flags & 1) ? (Ter_PointInFreeDropNetwork(ball.position) || hazard) : true;
    }

    gp->shot.dropPending = 0;
    if (!out && !drop) {
        GM_PenaltyCount(player) = 0;
        return false;
    }
    ball.motionState = 0;
    if (!out && !(drop && (flags & 2)) && !hazard) {
        PostPenaltyCameraEvent(gp, player);
        return false;
    }

    gp->shot.dropPending = 1;
    GM_PenaltyCount(player) = static_cast<int8_t>(GM_PenaltyCount(player) + 1);
    const int32_t hole = HoleIndex();
    if (hole >= 0) {
        gp->hole.strokes[hole] += 1;
        if (gp->shot.club == kGMPutter) GM_Putts(gp, hole) += 1;
        UpdateTourLiveScore(player, gp->hole.strokes[hole]);
    }
    GameModeBase* mode = Mode();
    if (mode && mode->m_strokeLimit && hole >= 0 && gp->hole.strokes[hole] >= kGMShotLimit) {
        UpdateTourLiveScore(player, kGMShotLimit);
        return false;
    }
    const int32_t message =
        (lieClass == kLieClassWater || lieClass == kLieClassOcean) ? 13 : (hazard ? 34 : 2);
    GM_PostShotMessage(player, message, 0.0f);
    PostPenaltyCameraEvent(gp, player);
    return true;
}

// ---- stroke bookkeeping
// -------------------------------------------------------------------------------------

void GM_PlayerTookShot(PlayerNumber_t player) {
    if (!ValidPlayer(player)) {
        Diag_Printf("GM_PlayerTookShot: player %d is not one of 0-3; refused", static_cast<int>(player));
        return;
    }
    GamePlayer* gp = GetGamePlayer(player);
    GameModeBase* mode = Mode();
    IGameData* d = Data();
    const bool human = PLR_IsHumanController(gp->shot.controller);
    const bool forbids = GM_ShotClockForbids(player);

    if (human && d->GetMulliganType() != 0 && !forbids &&
        !(d->GetMulliganType() == 2 && gp->flagBytes[kFlagMulliganUsed]) && !(gp->replayWord & 8))
        SendHintToZifScreen("mhud", 290, HintValue(1), nullptr, nullptr, nullptr, nullptr);
    if (human && mode && mode->AllowReplays() && currentReplayMoment.valid && !forbids)
        SendHintToZifScreen("mhud", 289, HintValue(1), nullptr, nullptr, nullptr, nullptr);

    const int32_t hole = HoleIndex();
    if (hole >= 0) {
        gp->hole.strokes[hole] += 1;
        if (gp->shot.club == kGMPutter) GM_Putts(gp, hole) += 1;
        UpdateTourLiveScore(player, gp->hole.strokes[hole]);
    }

    bool onToOneBall = false;
    if (GM_CheckForBallOOB(player)) {
        Bonus(gp).outOfBounds = 1;
        if (mode) mode->BallOOB(player);
        onToOneBall = true;
    }

    if (!onToOneBall) {
        GM_RecordIndividualShotStats(player);
        EarningsMgr()->CheckShotAwards(player);
        EarningsMgr()->CheckSpecialSpecialsShot(player);
        if (HoleOut(gp)) {
            GM_RecordIndividualHoleStats(player);
            EarningsMgr()->CheckEndOfHoleAwards(player);
            EarningsMgr()->CheckSpecialSpecialsHoleOut(player);
            if (mode) mode->BallInHole(player);
            GM_CheckBallForUIHints(player);
            onToOneBall = true;  // on to the one-ball step
        }
    }

    if (!onToOneBall) {
        const int32_t strokes = hole >= 0 ? gp->hole.strokes[hole] : 0;
        if (GM_IsShotOverLimit(player, strokes)) {
            gp->shot.ball.lie = kGMLieInCup;
            gp->flagBytes[kFlagPickedUp] = 1;
            if (hole >= 0) {
                gp->hole.strokes[hole] = TourSeasonRound() ? 10 : 11;
                GM_Putts(gp, hole) = 999;
            }
            GM_RecordIndividualHoleStats(player);
            GM_PostShotMessage(player, 3, 0.0f);
            if (mode) {
                mode->BallInHole(player);
                mode->ShotOverLimit(player);
            }
        } else if (gp->flagBytes[kFlagShotClockViolation]) {
            const int32_t count = GM_ShotClockViolations(player);
            if (count == 3) {
                GM_PostShotMessage(player, 19, 3.0f);
                GamePlayer* other = GetGamePlayer(player == 0 ? 1 : 0);
                if (hole >= 0) other->hole.points[hole] = 1;
                other->hole.gameScore += 1;
            } else if (count == 2) {
                GM_PostShotMessage(player, 18, 2.0f);
            } else {
                GM_PostShotMessage(player, 17, static_cast<float>(count));
            }
        } else if (mode) {
            mode->ShowYardage(player);
        }
    }

    // Step 9: one-ball distance results.
    if (ModeType() == kModeOneBall && gp->shot.ball.lie != kGMLieInCup && mode) {
        const float dist = GM_DistanceToCupAlways(gp->shot.ball.position);
        const float t = oneball.m_fCircleRadius;
        const bool oobThisShot = Bonus(gp).outOfBounds != 0;
        if (oobThisShot || dist > 100.0f + 2.0f * t)
            GM_PostShotMessage(player, 36, 0.0f);
        else if (dist > t)
            GM_PostShotMessage(player, 35, 0.0f);
    }

    if (mode) {
        mode->UpdateAfterShotTaken(player);
        const int32_t special = mode->SpecialBeforeEndTurnHudHint();
        if (special != -1) GM_PostShotMessage(player, special, 0.0f);
    }
    GM_RecordBonusShotStats(player);

    Diag_Verbose("shot player %d hole %d strokes %d lie %d", static_cast<int>(player), static_cast<int>(hole),
                 hole >= 0 ? static_cast<int>(gp->hole.strokes[hole]) : 0,
                 static_cast<int>(gp->shot.ball.lie));
    // Where the ball lies after the shot and how far from the cup: a scripted round is tuned by these.
    const float* at = gp->shot.ball.position;
    Diag_Verbose("ball player %d at %.2f %.2f %.2f cup %.2f", static_cast<int>(player), static_cast<double>(at[0]),
                 static_cast<double>(at[1]), static_cast<double>(at[2]),
                 static_cast<double>(GM_DistanceToCupAlways(gp->shot.ball.position)));
}

// ---- moving a ball by rule
// ---------------------------------------------------------------------------------

void GM_ReplaceOOBBall(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return;
    GamePlayer* gp = GetGamePlayer(player);
    PhysicsBall_t& ball = gp->shot.ball;
    bool search;
    if (Bonus(gp).landedInWater)
        search = true;
    else if (Ter_NumOOBNetworks > 0 && !Ter_PointInOOBNetwork(ball.position))
        search = false;
    else if (gp->shot.dropPending)
        search = Ter_PointInHazardNetwork(ball.position);
    else
        search = true;

    if (search) {
        float place[4] = {};
        if (Ter_FindDropLocation(player, 1, 1, place)) {
            bFreeDrop = Ter_PointInFreeDropNetwork(ball.position) ? 1 : 0;
            Physics_DropBall(&ball, place);
            return;
        }
    }
    ReplaceAtPreShot(player);
}

void GM_BumpBallForObstructions(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return;
    GameModeBase* mode = Mode();
    GamePlayer* gp = GetGamePlayer(player);
    if (!mode || !mode->m_bumpFromObstructions || gp->shot.ball.lie == 0) return;
    if (!Ter_CheckObjectAndHazardObstruction(gp->shot.ball.position, 1.5f, 0, 1, 2.0f, 1, 0.577f)) return;
    float place[4] = {};
    if (Ter_FindDropLocation(player, 0, 0, place))
        Physics_DropBall(&gp->shot.ball, place);
    else
        ReplaceAtPreShot(player);
}

bool GM_PlayerTakeMulligan(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return false;
    GamePlayer* gp = GetGamePlayer(player);
    IGameData* d = Data();
    const GM_MulliganType_t type = d->GetMulliganType();
    if (type == 0 || GOLFERSTATE_GetCurrentState(player) == GSTATE_CONCEDED || g_GuiIsAwardsShowing ||
        GM_ShotClockForbids(player) || (type == 2 && gp->flagBytes[kFlagMulliganUsed]))
        return false;
    // Without a stored moment there is nothing to go back to.
    if (!currentReplayMoment.valid) {
        Diag_Printf("GM_PlayerTakeMulligan: player %d has no stored shot to take again; refused",
                    static_cast<int>(player));
        return false;
    }

    gp->flagBytes[kFlagMulliganUsed] = 1;
    SitDev_OnMulligan(player);
    SendHintToZifScreen("mhud", 290, nullptr, nullptr, nullptr, nullptr, nullptr);
    SendHintToZifScreen("mhud", 289, nullptr, nullptr, nullptr, nullptr, nullptr);
    SendHintToZifScreen("mhud", 288, nullptr, nullptr, nullptr, nullptr, nullptr);
    Gaud_StopComment();
    Gaud_StopTalky(0);

    REPLAY_Restore(player);
    gp->flagBytes[kFlagShotMulligan] = 1;
    gp->flagBytes[kFlagHoleMulligan] = 1;
    if (GameModeBase* mode = Mode()) mode->Mulligan(player);
    REPLAY_Stop();

    const int32_t view = gp->viewIndex;
    if (view >= 0 && view < VC_NUM_VIEWS) gViewControllerMulliganFlag[view] = 1;
    CharacterState_ResetSKAState(gp->character);
    CharacterState_ResetMTAState(gp->character, 1);
    Character_AllignShotWithTarget(player, 1, 1, 0);
    gp->shot.ball.flags &= ~(0x800u | 0x2000u);

    GOLFERSTATE_Set(GSTATE_SWING, player);
    for (int32_t hint : {227, 226, 229, 231, 230})
        SendHintToZifScreen("mhud", hint, nullptr, nullptr, nullptr, nullptr, nullptr);
    SendHintToZifScreen("mhud", 233, HintValue(1), nullptr, nullptr, nullptr, nullptr);
    fullVisible = 1;
    guiLastUIToggleFull = GM_FrameCounter();

    gp->SetAllPlayersOnGreen(1);
    for (PlayerNumber_t q = 0; q < GetGamePlayerCount() && q < 4; ++q) {
        GamePlayer* other = GetGamePlayer(q);
        if (other->viewIndex != gp->viewIndex || other->flagBytes[kFlagTournament]) continue;
        const int32_t lie = other->shot.ball.lie;
        if (lie != kGMLieFringe && lie != kGMLieGreen && lie != kGMLieInCup) {
            gp->SetAllPlayersOnGreen(0);
            break;
        }
    }
    return true;
}

void GM_RestartHole() {
    GameModeBase* mode = Mode();
    if (!mode || !mode->m_restartHole) return;
    const int32_t hole = HoleIndex();
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        PlaceBall_SetDrawTargetOn(p, 0);
        SendHintToZifScreen("mhud", 237, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (hole >= 0) GM_ClearPlayerHoleData(p, hole);
    }
    const int32_t n = GetGamePlayerCount() < 4 ? GetGamePlayerCount() : 4;
    for (PlayerNumber_t p = 0; p < n; ++p) SetUpBallAtTee(p);

    mode->RestartHole();
    Character_PreHoleInit();
    Data()->lastUpdateFrame = GM_FrameCounter();

    DH_DelayHints_BitArray |= 0x100u;
    DH_DelayHints_Param2 = 0;
    SendHintToZifScreen("mhud", 232, HintValue(1), nullptr, nullptr, nullptr, nullptr);
    fullVisible = 0;
    guiLastUIToggleFull = GM_FrameCounter();

    GUI_Init();
    _shotClockOn = 0;
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        GM_ShotClockViolations(p) = 0;
        GetGamePlayer(p)->flagBytes[kFlagShotClockViolation] = 0;
    }
    _shotClockActive = GM_vGetOffLineShotClock() && GamePlayerMgr()->GetHumanPlayerCount() >= 2 ? 1 : 0;
    GameEffects_ResetGameEffectSettings();
    if (gGolfCamManager) {
        gGolfCamManager->m_bMatrixCam = 0;
        gGolfCamManager->m_bSuperZoomCam = 0;
    }
    for (PlayerNumber_t p = 0; p < n; ++p) {
        GamePlayer* gp = GetGamePlayer(p);
        CharacterState_ResetSKAState(gp->character);
        CharacterState_ResetMTAState(gp->character, 1);
    }
    DH_DelayHints_BitArray |= 2u;
}

void GM_BallHit(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return;
    GetGamePlayer(player)->shot.dropPending = 0;
    SendHintToZifScreen("mhud", 264, HintValue(player), nullptr, nullptr, nullptr, nullptr);
    GameModeBase* mode = Mode();
    if (mode && mode->m_ballHitHudHint) {
        SendHintToZifScreen("mhud", 232, HintValue(1), nullptr, nullptr, nullptr, nullptr);
        fullVisible = 0;
        guiLastUIToggleFull = GM_FrameCounter();
    }
}

void GM_MovePlayerToBall(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return;
    GamePlayer* gp = GetGamePlayer(player);
    for (int k = 0; k < 3; ++k) gp->shot.startPosition[k] = gp->shot.ball.position[k];
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!tgd) return;
    float support = -65536.125f;
    float cover = -65536.125f;
    Ter_GetSupportingAndCoveringGroundTriangles(tgd, gp->shot.startPosition, nullptr, &support, nullptr,
                                                nullptr, &cover, nullptr);
    const float ballY = gp->shot.ball.position[1];
    const bool hasCover = cover > -60000.0f;
    const bool hasSupport = support > -60000.0f;
    if (hasCover && cover - ballY <= 0.25f)
        gp->shot.startPosition[1] = cover;
    else if (hasSupport)
        gp->shot.startPosition[1] = support;
}
