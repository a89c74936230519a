// The impact: the one place where a swing becomes a ball launch.
#include <cmath>

#include "ai/AICore.h"
#include "core/GLOBALS.h"
#include "core/Misc.h"
#include "game/GamePlayer.h"
#include "shot/CustomSwingFE.h"
#include "shot/Physics.h"
#include "golferstate/GolferBody.h"
#include "golferstate/GolferState.h"
#include "platform/base/Diag.h"
#include "golferstate/GolferStates.h"
#include "golferstate/Replay.h"
#include "shot/Swing.h"
#include "shot/SwingData.h"
#include "shot/SwingModel.h"

// Turns a finished swing into one ball launch, made through the function that gSwingShotImpact
// points to. A live swing runs the function table in order: strength, directions, mishit angle,
// power, with the attribute adjustment last. The steps hand their results on through the player's
// shot info and swing record. A replay game mode loads that record from the saved moment instead,
// and the editor never reaches the launch.
SwingShotImpactFn gSwingShotImpact = &Physics_ShotImpact;

void SW_vImpact(PlayerNumber_t player) {
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    SW_sSwingData* sw = SW_GetSwingData(player);
    const bool editor = CrAS_FE_InCrAS();
    const bool replayMode = SW_IsReplayGameMode();

    if (replayMode) {
        // The saved replay: the recorded seed, swing record and ball flags give the same launch again.
        Misc_SetSeedFunc(static_cast<eRandomType>(0),
                         static_cast<int32_t>(static_cast<uint32_t>(currentReplayMoment.seed)));
        SW_SwingDataFromImage(currentReplayMoment.player + kImgSwingState, sw);
        shot->ball.flags = currentReplayMoment.ballFlags;
    } else if (!editor && GOLFERSTATE_GetCurrentState(player) != GSTATE_REPLAY_SWING) {
        if (!gg.replaying) {
            // Strength has to come first, since the power function, entry 3 below, starts from
            // shot->strength.
            SW_gfSwingImpactFunctions[0](player);
            AICore_PhantomImpartKnowledge(player);
            if (AIBrain* brain = AICore_GetBrain(player, 0))
                brain->ApplyMishit(brain->ChooseMishit(shot->shotType, shot->club), brain->m_shotModelFlag);
        } else {
            REPLAY_Play(player);
        }
    }
    if (!editor) {
        // Copies taken before the direction and power steps; the launch uses them even if a step
        // alters the shot. For an online player they are read again below.
        Club_t club = shot->club;
        int32_t putter = shot->putterClass;
        float stance = shot->ballInStance;
        ShotType_t type = shot->shotType;
        // Runs for replays too, because it also works out strokeAngle, which bends the launch
        // angle below. Entry 1 rebuilds the face from straight, so the 1.5 is not applied twice.
        SW_vGetClubDirection(player, shot->faceDirection);
        shot->faceDirection[0] *= 1.5f;
        if (!replayMode && !gg.replaying) {
            SW_gfSwingImpactFunctions[1](player);
            if (PLR_IsAIPlayer(player) || shot->aiDirection)
                sw->mishitAngle = 0.0f;
            else
                SW_gfSwingImpactFunctions[2](player);
            SW_gfSwingImpactFunctions[3](player);
            // Must follow entry 3: the power loss is worked out from the unreduced mishit angle.
            SW_vAdjustMishitFromAttribute(player);
            if (type == 0 && shot->puttDistance < 2.0f) {
                shot->faceDirection[0] = shot->faceDirection[1] = shot->faceDirection[3] = 0.0f;
                shot->faceDirection[2] = 1.0f;
            }
            const bool analogStyle = GLOBALS_GetSwingStyleOfPlayer(player) == 3;
            sw->controllerError =
                (type == 1 || analogStyle) ? shot->faceDirection[0] : shot->strokeDirection[0];
            if (PLR_IsOnlinePlayer(player)) {
                club = shot->club;
                putter = shot->putterClass;
                stance = shot->ballInStance;
                type = shot->shotType;
            }
        }
        const float pi = 3.1415927f;
        float launch = shot->aimAngle + SW_vGetShotAngle(player);
        // A strokeAngle of 0.5 turns the launch by 0.025 radians, and only when the second stick
        // was in use.
        if (sw->secondStickShown) launch -= sw->strokeAngle / 20.0f;
        // One turn is added or taken off, so 3.3 becomes about -2.98.
        if (launch > pi)
            launch -= 2.0f * pi;
        else if (launch < -pi)
            launch += 2.0f * pi;
        if (!gg.replaying) REPLAY_Save(player);
        // What the swing gave: a scripted swing is tuned by these.
        Diag_Verbose("swing player %d club %d type %d strength %.3f backswing %.3f power %.3f", static_cast<int>(player),
                     static_cast<int>(club), static_cast<int>(type), static_cast<double>(shot->strength),
                     static_cast<double>(GSI_BackswingAmount(player)), static_cast<double>(sw->swingPower));
        gSwingShotImpact(&shot->ball, club, putter, type, stance, sw->swingPower, launch,
                           shot->faceDirection, shot->strokeDirection, shot->mishitType, shot->mishitFlag);
    }
    if ((GetGamePlayer(player)->practiceFlags & kPracticeOn)) practiceDelayCounter = 90;
}
