// Shot presentation: whether the golfer plays a pre-shot routine, whether a reaction follows the shot,
// the score message when the ball drops, whether the golfer takes the ball out of the cup, and the
// in-hole sequence that waits for the HUD and the animations, offers mulligan and replay, and fades the
// view out before the turn ends.
#include <cmath>

#include "camera/CameraController.h"
#include "anim/SKALib.h"
#include "camera/CameraTuning.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Misc.h"
#include "course/TerrainGameData.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "golferstate/GolferState.h"
#include "golferstate/Replay.h"
#include "graphics/ViewController.h"
#include "hud/GameEffects.h"
#include "hud/UIHud.h"
#include "platform/base/FourCC.h"
#include "shot/MaterialTypes.h"

// Holes where the tee-shot routine and reaction are left out, by tee colour.
const GM_AnimationExclude gGameModeAnimationExcludes[20] = {
    {FourCC("ASHB"), 2, {1, 1, 0, 0}},  {FourCC("ASHB"), 11, {1, 0, 0, 0}},
    {FourCC("BRAC"), 4, {1, 1, 1, 0}},  {FourCC("BRAC"), 15, {0, 1, 0, 0}},
    {FourCC("CALD"), 6, {1, 1, 1, 1}},  {FourCC("CALD"), 16, {1, 0, 0, 0}},
    {FourCC("DUNH"), 2, {0, 0, 1, 1}},  {FourCC("DUNH"), 13, {1, 1, 0, 0}},
    {FourCC("ELMS"), 7, {1, 0, 0, 0}},  {FourCC("FAIR"), 0, {1, 1, 1, 0}},
    {FourCC("FAIR"), 11, {0, 1, 1, 0}}, {FourCC("GLEN"), 3, {1, 0, 0, 0}},
    {FourCC("GLEN"), 16, {1, 1, 0, 0}}, {FourCC("HARR"), 8, {1, 1, 1, 1}},
    {FourCC("IVYB"), 5, {0, 0, 1, 0}},  {FourCC("KEST"), 10, {1, 0, 0, 0}},
    {FourCC("MARS"), 2, {1, 1, 0, 0}},  {FourCC("MARS"), 12, {0, 1, 0, 0}},
    {FourCC("NORT"), 17, {1, 1, 1, 0}}, {FourCC("SNDP"), 9, {1, 0, 0, 1}},
};

namespace {

constexpr int32_t kModeOneBall = 17;
constexpr int32_t kTeedMaterial = 45;
constexpr int32_t kLieClassGreen = 3;
constexpr int32_t kLieClassWater = 7;
constexpr int32_t kLieClassOcean = 16;

bool ValidPlayer(PlayerNumber_t p) {
    return p >= 0 && p < 4;
}
GameModeBase* Mode() {
    return GameMgr()->GetGameMode();
}
IGameData* Data() {
    return GameMgr()->GetGameData();
}

bool Excluded(PlayerNumber_t player) {
    const uint32_t id = GM_GetCurrentCourseID();
    const int32_t hole = Data()->GetCurrentHole();
    const int32_t tee = gg.teeColour[player];
    for (const GM_AnimationExclude& row : gGameModeAnimationExcludes)
        if (row.courseId == id && row.hole == hole) return tee >= 0 && tee < 4 && row.teeColour[tee] == 1;
    return false;
}

bool Chance(uint32_t percent) {
    return Misc_RandFunc(RANDOM_CORE) % 100 < percent;
}

int32_t HoleStrokes(GamePlayer* gp) {
    const int32_t i = Data()->GetCurrentHoleIndex();
    return i >= 0 && i < kRoundHoles ? gp->hole.strokes[i] : 0;
}

}  // namespace

// ---- what the presentation reads of the golfer's character ---------------------------------------------

namespace {

// The body clip's time flags (values 1 and 4: the clip is held or paused) and the time it has left.
uint32_t BodyClipFlags(const TCharacter* c) { return c ? c->bodyTime.flags : 0u; }
float BodyClipTimeLeft(const TCharacter* c) { return c ? c->bodyTime.end - c->bodyTime.current : 0.0f; }
// The animation library marks a golfer's animation set (its gender, 0 to 2) as limited to fidgets and
// plain pre-hits and reactions: no pre-shot routine then.
bool AnimationSetAvailable(const TCharacter* c) {
    const SKALibAnimationManager* lib = SKALibAnimationManager::ms_Singleton;
    if (!c || !lib || c->gender < 0 || c->gender > 2) return true;
    return lib->genderOverride[c->gender] == 0;
}
// The library shot type the character's swing animations play (11 never tees up a reaction).
int32_t SwingKind(const TCharacter* c) { return c ? c->animShotType : 0; }
// The camera tuning's pre-shot obstruction distance (its default before the tuning is made).
float ObstructionDistance() {
    return (gCameraTuningVars ? *gCameraTuningVars : kCameraTuningDefaults).m_ObstructionDistance;
}

}  // namespace

// ---- pre-shot routine ----------------------------------------------------------------------------------

int32_t GM_DoPreshotAnimation(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return 0;
    GamePlayer* gp = GetGamePlayer(player);
    CutawayMgr* cut = CutawayMgr::ms_Singleton;
    if (cut && cut->SkipPreShot()) return 0;
    if (!AnimationSetAvailable(gp->character)) return 0;
    GameModeBase* mode = Mode();
    const int32_t preShot = mode ? mode->GetPreShotAnimationsMode() : 0;
    if (preShot == 0) return 0;
    if (preShot == 1) return 2;
    if (gp->shot.ball.lie == 0) {
        if (Excluded(player) || gg.teeColour[player] == 3) return 0;
        return 2;
    }
    if (gp->shot.club < 9) return 0;
    if (Ter_CheckObjectAndHazardObstruction(gp->shot.ball.position, ObstructionDistance(), 0, 1, 4.0f,
                                            1, 0.577f))
        return 0;
    return Chance(85) ? 2 : 0;
}

// ---- reaction after the shot ------------------------------------------------------------------------------

bool GM_ShowPostShotAnimation(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return false;
    GamePlayer* gp = GetGamePlayer(player);
    GameModeBase* mode = Mode();
    const int32_t t = Emotion_GetPredictedEmotionAnimationType(player);
    if (!mode || mode->GetPostShotAnimationMode() == 0 ||
        GameMgr()->DEPRECATED_GetGameModeID() == kModeOneBall)
        return false;
    if (gp->shot.ball.previousMaterial == kTeedMaterial) {
        if (Excluded(player) || gg.teeColour[player] == 3 || SwingKind(gp->character) == 11)
            return false;
    }

    if (TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD()) {
        float end[4] = {};
        Character_GetEndOfAnimationPosition(gp->character, end);
        float supH = -65536.125f;
        float covH = -65536.125f;
        TGD_MaterialInfo* supM = nullptr;
        TGD_MaterialInfo* covM = nullptr;
        float supN[4] = {};
        float covN[4] = {};
        Ter_GetEnclosingGroundData(tgd, end, &supH, &supM, supN, &covH, &covM, covN);
        const bool hasSup = supH > -60000.0f;
        const bool hasCov = covH > -60000.0f;
        if (!hasSup && !hasCov) return false;
        const float golferY = gp->shot.startPosition[1];
        float h;
        TGD_MaterialInfo* m;
        if (hasSup && (!hasCov || std::fabs(supH - golferY) <= std::fabs(covH - golferY))) {
            h = supH;
            m = supM;
        } else {
            h = covH;
            m = covM;
        }
        if (!Ter_PointInOOBNetwork(end) || Ter_PointInHazardNetwork(end)) return false;
        if (m) {
            const uint32_t flags = m->uiFlags.get();
            const uint32_t lie = m->uiLieID.get();
            if (!(flags & 1) || lie == kLieClassWater || lie == kLieClassOcean) return false;
        }
        const float dy = golferY - h;
        const float dx = end[0] - gp->shot.startPosition[0];
        const float dz = end[2] - gp->shot.startPosition[2];
        const float horizontal = std::sqrt(dx * dx + dz * dz);
        const float slope = horizontal == 0.0f ? 0.0f : dy / horizontal;
        if (!(std::fabs(slope) <= 0.1f || std::fabs(dy) <= 0.2f)) return false;
    }

    if (gp->flagBytes[kFlagTapIn]) return t == 2;
    if (gGameEffectSettings.reactionForced || Character_GetAnimationState(gp->character) == 10 ||
        Character_GetTargetAnimationState(gp->character) == 10)
        return true;
    // A replay repeats the reaction the shot armed (restored with the replay).
    if (gp->replayWord & 1) return (gp->replayWord & 4) != 0;
    const bool putt = gp->shot.club == kGMPutter;
    switch (t) {
        case 0:
            return Chance(putt ? 80 : 35);
        case 1:
            return Chance(100);
        case 2:
            return true;
        case 3:
            return Chance(70);
        case 4:
            return Chance(90);
        default:
            return Chance(50);
    }
}

// ---- score message on hole-out
// ------------------------------------------------------------------------------

void GM_CheckBallForUIHints(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return;
    GamePlayer* gp = GetGamePlayer(player);
    IGameData* d = Data();
    GameModeBase* mode = Mode();
    const int32_t type = d->GetScoreType();
    const bool matchKind = d->IsHandicapped() && (type == 1 || type == 3);
    const int32_t hole = d->GetCurrentHoleIndex();
    const int32_t allowance = matchKind ? GM_GetHandicap(player, hole) : 0;
    const int32_t gross = HoleStrokes(gp) + allowance;
    const int32_t diff = gross - GM_GetHolePar(d->GetCurrentCourse(), d->GetCurrentHole());

    if (type == 8) return;
    void* out = nullptr;
    if (mode && mode->QueryInterface(8, out)) {
        GM_PostShotMessage(player, 33, 0.0f);
        return;
    }
    if (matchKind && allowance > 0 && gross == 1) {
        GM_PostShotMessage(player, 20, static_cast<float>(1 - allowance));
        return;
    }
    if (gross == 1) {
        GM_PostShotMessage(player, 4, 0.0f);
        return;
    }
    if (matchKind && allowance > 0) {
        const int32_t message = diff >= -3 && diff <= 3 ? 24 + diff : 28;
        GM_PostShotMessage(player, message, static_cast<float>(gross - allowance));
        return;
    }
    if (diff >= -3 && diff <= 3)
        GM_PostShotMessage(player, 8 + diff, 0.0f);
    else
        GM_PostShotMessage(player, 12, static_cast<float>(diff));
}

// ---- taking the ball out ---------------------------------------------------------------------------------

bool GM_ChooseRemoveBallState(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return false;
    GamePlayer* gp = GetGamePlayer(player);
    GameModeBase* mode = Mode();
    if (!mode || mode->GetPostShotAnimationMode() == 0 || gp->flagBytes[kFlagPickedUp]) return false;
    const bool tapIn = gp->flagBytes[kFlagTapIn] != 0;
    const int32_t t = Emotion_GetPredictedEmotionAnimationType(player);
    if (t == 2) {
        const int32_t i = Data()->GetCurrentHoleIndex();
        bool forWin = false;
        if (i >= 0 && i < kRoundHoles) {
            gp->hole.strokes[i] -= 1;
            forWin = mode->IsPuttForWin(player);
            gp->hole.strokes[i] += 1;
        }
        if (!forWin) {
            if (tapIn) {
                Emotion_SetAnimationType(player, 1);
                return true;
            }
            return false;
        }
    }
    if (tapIn) return true;
    if (Character_GetAnimationState(gp->character) == 10) return false;
    if (gp->shotValues[0] > 5.0f) return false;
    if (MaterialTypes::getMaterial(gp->shot.ball.previousMaterial) &&
        MaterialTypes::getLieID(gp->shot.ball.previousMaterial) == kLieClassGreen) {
        if (gp->replayWord & 1) return (gp->replayWord & 2) != 0;
        const int32_t par = GM_GetHolePar(Data()->GetCurrentCourse(), Data()->GetCurrentHole());
        if (par - HoleStrokes(gp) < 2) return (Misc_RandFunc(RANDOM_CORE) & 3u) == 0;
        return Misc_RandFunc(RANDOM_CORE) % 10 == 0;
    }
    return false;
}

// ---- in-hole sequence
// ----------------------------------------------------------------------------------------

void GM_DoPostShotInHoleUI(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return;
    GamePlayer* gp = GetGamePlayer(player);
    GameModeBase* mode = Mode();
    gUserCanOpenKeyboard = 0;
    const int32_t view = gp->viewIndex;
    CameraController_t* cc =
        view >= 0 && view < VC_NUM_VIEWS ? &gViewControllers[view].sCameraController : nullptr;
    const int32_t fade = cc ? cc->m_Settings.m_FadeState : CAMFADE_NONE;
    const bool tapIn = gp->flagBytes[kFlagTapIn] != 0;

    if (tapIn && fade == CAMFADE_OUT_DONE) {
        GM_EndOfGolferTurn(player, 1);
        SendHintToZifScreen("mhud", 244, HintValue(player + 1), nullptr, nullptr, nullptr, nullptr);
        return;
    }
    if (GUI_CheckMessageQue()) return;

    const bool animBusy = (Character_GetAnimationState(gp->character) == 13 ||
                           Character_GetAnimationState(gp->character) == 10) &&
                          (BodyClipFlags(gp->character) & 5u) == 0 && BodyClipTimeLeft(gp->character) >= 0.125f;
    const bool hudBusy = g_GuiIsPostShotUiRequested || g_GuiIsPostShotUiShowing;

    if (animBusy || hudBusy) {
        if (!PLR_IsHumanController(gp->shot.controller)) return;
        const int32_t ch =
            gp->shot.controller >= 0 && gp->shot.controller < kInputChannels ? gp->shot.controller : 0;
        const uint32_t pad = Input_ReadControlPad(ch);
        auto pressed = [&](int32_t fn) { return (pad & Input_uiMap(static_cast<PadButtons_e>(fn), 0)) != 0; };
        auto held = [&](int32_t fn) { return (pad & Input_uiMap(static_cast<PadButtons_e>(fn), 1)) != 0; };
        if (pressed(23) && !(gp->replayWord & 1) && !tapIn) {
            if (GM_PlayerTakeMulligan(player))
                SendHintToZifScreen("mhud", 244, HintValue(player + 1), nullptr, nullptr, nullptr, nullptr);
            return;
        }
        if (pressed(22) && currentReplayMoment.valid && mode && mode->AllowReplays()) {
            if (!GM_ShotClockForbids(player) && !GM_IsGolferConceding() && !g_GuiIsAwardsShowing &&
                !(gp->character && (gp->character->flags & kCharacterAsleep))) {
                SendHintToZifScreen("mhud", 244, HintValue(player + 1), nullptr, nullptr, nullptr, nullptr);
                REPLAY_Play(player);
                GOLFERSTATE_Set(GSTATE_REPLAY_SWING, player);
            }
            return;
        }
        if (pressed(0) && !held(74)) {
            SendHintToZifScreen("mhud", 243, HintValue(player + 1), nullptr, nullptr, nullptr, nullptr);
            SendHintToZifScreen("mhud", 290, nullptr, nullptr, nullptr, nullptr, nullptr);
            SendHintToZifScreen("mhud", 289, nullptr, nullptr, nullptr, nullptr, nullptr);
            SendHintToZifScreen("mhud", 288, nullptr, nullptr, nullptr, nullptr, nullptr);
        }
        return;
    }

    if (fade == CAMFADE_OUT_DONE) {
        GM_EndOfGolferTurn(player, 1);
        return;
    }
    if (fade == CAMFADE_OUT || fade == CAMFADE_IN || !cc) return;
    if (cc->m_Mode == 32) cc->m_Mode = CAMMODE_BALLFLIGHT;
    float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    CameraController_FadeOut(cc, black, CameraTuning_Get().m_FadeInTime);
    if (mode && mode->HoleFinished(player, 1)) Gaud_StopAllStreams();
}
