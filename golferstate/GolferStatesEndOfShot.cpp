// The end-of-shot states: ShowYardage for a ball at rest, InTheHole for a holed ball, the automatic
// tap-in (FadeToTapIn, TapIn), the golfer lifting the ball out of the cup (FadeToRemoveBall, RemoveBall),
// Conceded, and Wait for every player who is not up. They play the post-shot animations and cameras,
// take a human's replay or mulligan request, and end the turn with GM_EndOfGolferTurn(player, 1).
#include <cstring>

#include "ai/Confidence.h"
#include "ai/SitDev.h"
#include "audio/Gaud.h"
#include "camera/CameraTuning.h"
#include "character/Character.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "createplayer/CrAPDB.h"
#include "golferstate/BallTraceLine.h"
#include "golferstate/GolferStatesInternal.h"
#include "golferstate/Replay.h"
#include "graphics/ViewController.h"
#include "hud/GUI.h"
#include "modes/GameModeSkillZoneCapture.h"
#include "modes/GameModeSkillZoneHorse.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "shot/Physics.h"
#include "shot/Swing.h"
#include "shot/Wind.h"

using namespace gs;

// These flags carry a state from its Init to its first Update, or from Update to Exit. There is
// one copy for all players, not one per player, so two players in the same state would share them.
// sendTurnDone holds the end of ShowYardage back by one update, and replayCalledFor tells
// ShowYardageExit that the state is left for a replay.
uint8_t ShowYardageInitJustCalled = 0, sendTurnDone = 0, replayCalledFor = 0, InTheHoleInitJustCalled = 0,
        bWaitingToTriggerReaction = 0;
// Counts updates, not seconds; TapInInit zeroes it and TapInUpdate gives up once it passes
// kTapInBailOutFrames.
int32_t sTapinBailOutTimer = 0;

namespace {

constexpr float kTapInFade = 0.75f;

bool CutawayActive() {
    CutawayMgr* cut = CutawayMgr::ms_Singleton;
    return cut && cut->IsCutawayRunning();
}
// ShowYardage still runs to its end when this is true, but it asks for no reaction animation and
// no post-shot camera.
bool Skipping(PlayerNumber_t p) {
    return GP(p)->flagBytes[kFlagShotClockViolation] != 0 || CutawayActive();
}
// Counts a state that is only the target as well, so a caller does not ask again while the change
// is still under way.
bool HeadingFor(PlayerNumber_t p, int32_t state) {
    return AnimState(p) == state || AnimTarget(p) == state;
}
// A paused clock counts as ended too. Without a golfer the answer is false, so no camera cut waits
// on a clip that does not exist.
bool ClipEnded(PlayerNumber_t p) {
    GolferBody* g = GSI_Golfer(p);
    return g && (g->clock.flags & (kSKATimePaused | kSKATimeReachedEnd));
}
float TuningFadeTime() {
    return CameraTuning_Get().m_FadeInTime;
}
// Every condition must hold, and a missing game mode refuses the replay. The awards display also
// blocks it while it is up.
bool ReplayAllowed(PlayerNumber_t p) {
    GameModeBase* mode = Mode();
    return currentReplayMoment.valid && mode && mode->AllowReplays() && !GM_ShotClockForbids(p) &&
           !(GP(p)->replayWord & kReplayStateForbidden) && GOLFERSTATE_GetCurrentState(p) != GSTATE_CONCEDED &&
           !g_GuiIsAwardsShowing;
}

}  // namespace

// Asks the mode for the interface of each of the two skill zones and casts the pointer it hands
// back. Without a mode, or in another mode, the answer is false.
bool GolferStates_SkillZoneClockRanOut() {
    GameModeBase* mode = Mode();
    void* out = nullptr;
    if (!mode) return false;
    if (mode->QueryInterface(16, out) && out) return static_cast<GameModeSkillZoneHorse*>(out)->ShotClockRanOut();
    if (mode->QueryInterface(15, out) && out) return static_cast<GameModeSkillZoneCapture*>(out)->ShotClockRanOut();
    return false;
}

// ---- ShowYardage ------------------------------------------------------------------------------------------

void STATEFUNC_ShowYardageInit(PlayerNumber_t player) {
    // Despite the field's name, this is the ball as it lies on entering the state. ShowYardageExit
    // copies the position back from it.
    GetGamePlayer(player)->savedPreShotBall = Ball(player);
    Emotion_UpdatePlayerEmotion(player);
    SitDev_QueueEvent(player, 0, 33);
    // With the clock run out the flag stays 0, so the first update leaves out its whole one-time
    // block: the camera change, the reaction request and the rumble step.
    ShowYardageInitJustCalled = GolferStates_SkillZoneClockRanOut() ? 0 : 1;
}

void STATEFUNC_ShowYardageUpdate(PlayerNumber_t player) {
    GolferStateCamera* cs = GSI_CamState(player);
    CameraController_t* cc = GSI_Camera(player);
    const bool skip = Skipping(player);
    if (ShowYardageInitJustCalled) {
        sendTurnDone = 0;
        if (cc) GolfCamera_SetPostShowPostShotAnimations(cc, GM_ShowPostShotAnimation(player) ? 1 : 0);
        if (!skip) GSI_CamSetMode(player, CAMMODE_POSTSHOT);
        if (cc && GolfCamera_ShowPostShotAnimations(cc) && !HeadingFor(player, gsi::kAnimShotReaction) && !skip)
            GSI_RequestAnim(player, gsi::kAnimShotReaction);
        GolferStates_RumbleStep(player);
        ShowYardageInitJustCalled = 0;
    }
    // Catches a swing that finishes after the first update. State and target must both be
    // swing-done, so a change already under way is not interrupted.
    if (AnimState(player) == gsi::kAnimSwingDone && AnimTarget(player) == gsi::kAnimSwingDone && !skip) {
        GSI_RequestAnim(player, gsi::kAnimShotReaction);
        GSI_CamSetMode(player, CAMMODE_POSTSHOT);
    }
    if (AnimState(player) == gsi::kAnimShotReaction && GSI_CamMode(player) != CAMMODE_POSTSHOT && !Tutorial() && !skip)
        GSI_CamSetMode(player, CAMMODE_POSTSHOT);
    if (cc && ClipEnded(player) && AnimState(player) == gsi::kAnimShotReaction && !GolfCamera_IsPostShotCamFinalCutDone(cc))
        GolfCamera_CutToGolferDoneAnimatingCam(cc, player);
    // Queued messages hold up everything below: the fade, the tap-in, the end of the turn and the
    // player's buttons.
    if (GUI_CheckMessageQue()) return;

    const bool computer = Computer(player);
    const bool hudDone = !GUI_IsPostShotUIAnimating(player);
    // A human passes at once, so only the HUD holds him up. A computer player waits until its
    // timer passes 3 seconds, unless a pad press or a cutaway cuts that short.
    const bool computerGoes =
        !computer || (cs && cs->postShotTimer > 3.0f) || AnyPadPressed(0) || CutawayActive();
    if (hudDone && computerGoes) {
        if (CutawayActive()) GSI_CamSetMode(player, CAMMODE_HOLD);
        // Keeps the decision standing on later updates. A press at 1.2 s sets the timer to 3.1,
        // which is above 3.0, so the next update goes on although the button is no longer newly
        // pressed.
        if (computer && cs) cs->postShotTimer = 3.1f;
        // The normal way out: the fade started further down is polled here on later updates. A
        // pending drop is carried out before the turn is ended.
        if (FadeOutDone(player)) {
            if (Shot(player)->dropPending) GM_ReplaceOOBBall(player);
            GM_EndOfGolferTurn(player, 1);
            return;
        }
        if (FadeOn(player)) return;
        GolferBody* g = GSI_Golfer(player);
        // Lets the reaction play until half a fade time is left. With a fade of 1.0 s the state
        // waits while more than 0.5 s of the clip remains, so the fade overlaps its end. A button
        // gets past this only after the cut timer exceeds 1 second.
        if (cs && cc && !GolfCamera_IsPostShotCamFinalCutDone(cc) && AnimState(player) == gsi::kAnimShotReaction && g &&
            g->clock.end - g->clock.current > 0.5f * TuningFadeTime()) {
            if (!(cs->cutTimer > 1.0f && AnyPadPressed(0))) return;
        }
        // The first pass to get here only sets the flag; the next one clears it and acts, so the
        // ending starts one update later.
        if (!sendTurnDone) {
            sendTurnDone = 1;
            return;
        }
        sendTurnDone = 0;
        // A running cutaway rules out the automatic tap-in, and the turn then ends through the
        // fade.
        if (!GM_CanPlayerTapIn(player) || CutawayActive()) {
            GSI_CamFadeOut(player, TuningFadeTime());
        } else {
            GameModeBase* mode = Mode();
            if (mode && mode->UsesConfidence() && GM_bIsIndexOfCrapGolfer(player))
                if (Confidence* stats = GetUserConfidence(player)) {
                    const CoreShotInfo_t* shot = Shot(player);
                    // Strength is passed on as a percentage: 0.75 becomes 75.
                    stats->UpdateShotConfidenceStats(shot->club, shot->shotType, F2U8(100.0f * shot->strength),
                                                     player);
                }
            GOLFERSTATE_Switch(GSTATE_FADE_TO_TAP_IN, player);
        }
        return;
    }

    // The block above always returns, so a human gets here only while the post-shot HUD is still
    // animating. Mulligan and replay are therefore taken only during that time.
    if (computer) {
        if (!AnyPadPressed(74) && (AnyPadPressed(0) || CutawayActive())) GUI_AdvancePostShotUI(player);
        return;
    }
    // At most one request is served per update. A mulligan press that is turned down still uses up
    // the update, while during a replay the test fails and the other buttons are looked at.
    if (!gg.replaying && Pressed(player, 23)) {
        if (GM_PlayerTakeMulligan(player)) Hint(244, player + 1);
    } else if (Pressed(player, 22) && ReplayAllowed(player)) {
        // Set before the switch because ShowYardageExit reads it to leave out the obstruction
        // bump.
        replayCalledFor = 1;
        Hint(244, player + 1);
        REPLAY_Play(player);
        GOLFERSTATE_Switch(GSTATE_REPLAY_SWING, player);
    } else if (Pressed(player, 0) && !Pressed(player, 74)) {
        GUI_AdvancePostShotUI(player);
    }
}

void STATEFUNC_ShowYardageExit(PlayerNumber_t player) {
    GamePlayer* gp = GP(player);
    PhysicsBall_t& ball = Ball(player);
    GameModeBase* mode = Mode();
    const bool finished = PLR_FinishedHole(player);
    bool modeKeeps = false;
    if (mode) {
        void* out = nullptr;
        // Only whether the mode answers to one of these interfaces matters; the pointer is not
        // used. Such a mode keeps the ball where it now is.
        modeKeeps = mode->QueryInterface(4, out) || mode->QueryInterface(666, out) || mode->QueryInterface(11, out);
    }
    // Puts back the four position values only; lie, flags and the rest of the ball stay as they
    // are.
    if (!gg.replaying && !finished && !Shot(player)->dropPending && !modeKeeps)
        for (int k = 0; k < 4; ++k) ball.position[k] = GetGamePlayer(player)->savedPreShotBall.position[k];
    // Comes after the position is put back, so the bump starts from the restored spot. A mulligan,
    // a finished hole or a replay leaves it out.
    if (!gp->flagBytes[kFlagShotMulligan] && !finished && !replayCalledFor) GM_BumpBallForObstructions(player);
    replayCalledFor = 0;
    if (mode && mode->IsHighPressureMoment()) {
        BlurOff();
        mode->SetHighPressureMoment(0);
    }
}

// ---- InTheHole --------------------------------------------------------------------------------------------

void STATEFUNC_InTheHoleInit(PlayerNumber_t player) {
    if (CutawayMgr* cut = CutawayMgr::ms_Singleton) cut->CancelBallFlight(0, player);
    GetGamePlayer(player)->savedPreShotBall = Ball(player);
    Emotion_UpdatePlayerEmotion(player);
    SitDev_QueueEvent(player, 0, 33);
    InTheHoleInitJustCalled = 1;
    bWaitingToTriggerReaction = 0;
}

void STATEFUNC_InTheHoleUpdate(PlayerNumber_t player) {
    CameraController_t* cc = GSI_Camera(player);
    GameModeBase* mode = Mode();
    const int32_t fade = GSI_CamFadeState(player);
    if (InTheHoleInitJustCalled) {
        InTheHoleInitJustCalled = 0;
        if (cc) GolfCamera_SetPostShowRemoveBall(cc, GM_ChooseRemoveBallState(player) ? 1 : 0);
        // When the ball is to be lifted out, the first update stops here and a later one moves on
        // to GSTATE_FADE_TO_REMOVE_BALL below.
        if (cc && GolfCamera_ShowPostRemoveBall(cc)) {
            GolfCamera_SetPostShowPostShotAnimations(cc, 1);
            return;
        }
        if (cc) GolfCamera_SetPostShowPostShotAnimations(cc, GM_ShowPostShotAnimation(player) ? 1 : 0);
        const bool show = cc && GolfCamera_ShowPostShotAnimations(cc);
        if (mode && mode->GetPostShotAnimationMode() != 0 && fade != CAMFADE_OUT && fade != CAMFADE_OUT_DONE &&
            !(GP(player)->replayWord & kReplayStateForbidden)) {
            // If the reaction is already on its way, or is not to be shown, the camera can change
            // at once. Otherwise the view fades out first, so that the jump to the reaction is
            // hidden.
            if (HeadingFor(player, gsi::kAnimShotReaction) || !show) {
                GSI_CamSetMode(player, CAMMODE_INHOLE);
            } else {
                bWaitingToTriggerReaction = 1;
                GSI_CamFadeOut(player, kPreShotFadeTime);
            }
        }
    }
    // Animation and camera change while the view is dark, and only then does it fade back in.
    if (bWaitingToTriggerReaction && FadeOutDone(player)) {
        bWaitingToTriggerReaction = 0;
        GSI_RequestAnim(player, gsi::kAnimShotReaction);
        GSI_CamSetMode(player, CAMMODE_INHOLE);
        GSI_CamFadeIn(player, kPreShotFadeTime);
    }
    // Read again because the steps above may have started a fade since the first reading.
    const int32_t fadeNow = GSI_CamFadeState(player);
    // Does not apply once the camera is in CAMMODE_INHOLE, nor during a fade-out, so the switch
    // neither repeats after the in-hole camera is up nor cuts into a fade.
    if (cc && GolfCamera_ShowPostRemoveBall(cc) && GSI_CamMode(player) != CAMMODE_INHOLE && fadeNow != CAMFADE_OUT &&
        fadeNow != CAMFADE_OUT_DONE) {
        GP(player)->replayWord |= 2;
        GOLFERSTATE_Switch(GSTATE_FADE_TO_REMOVE_BALL, player);
        return;
    }
    if (cc && AnimState(player) == gsi::kAnimShotReaction && ClipEnded(player) && !GolfCamera_IsPostShotCamFinalCutDone(cc))
        GolfCamera_CutToGolferDoneAnimatingCam(cc, player);
    GM_DoPostShotInHoleUI(player);
}

// ---- the tap-in -------------------------------------------------------------------------------------------

void STATEFUNC_FadeToTapInInit(PlayerNumber_t player) {
    GSI_CamFadeOut(player, kTapInFade);
    // The computer plans the tap-in from where the ball lies: the shot position moves to the ball for the
    // set-up and back after it.
    CoreShotInfo_t* shot = Shot(player);
    float saved[4];
    std::memcpy(saved, shot->startPosition, sizeof saved);
    std::memcpy(shot->startPosition, shot->ball.position, sizeof saved);
    AICore_ReleasePhantom(player);
    AIInitialSetup(player, false, 0);
    std::memcpy(shot->startPosition, saved, sizeof saved);
    // Clears the last tap-in's results, so the update starts planning afresh.
    gGolferStatePlayer[player].tapInPlan = 0;
    gGolferStatePlayer[player].tapInStarted = 0;
}

void STATEFUNC_FadeToTapInUpdate(PlayerNumber_t player) {
    GolferStatePlayer& st = gGolferStatePlayer[player];
    // Planning is tried once per update until it succeeds; after that the plan stands. The green
    // flag and the shot position are borrowed for the call and must be put back on every pass,
    // whatever the result.
    if (!st.tapInPlan) {
        // One planning step with every player on the green and the shot position at the ball.
        GamePlayer* gp = GP(player);
        CoreShotInfo_t* shot = Shot(player);
        const uint8_t onGreen = gp->GetAllPlayersOnGreen();
        float saved[4];
        std::memcpy(saved, shot->startPosition, sizeof saved);
        gp->SetAllPlayersOnGreen(1);
        std::memcpy(shot->startPosition, shot->ball.position, sizeof saved);
        st.tapInPlan = AIThink(player, false, true) ? 1 : 0;
        gp->SetAllPlayersOnGreen(onGreen);
        std::memcpy(shot->startPosition, saved, sizeof saved);
    }
    if (FadeOutDone(player)) {
        GSI_CamSetTint(player);
        // Planning has as long as the fade takes. If there is still no plan when the view is dark,
        // the turn ends without a tap-in; tapInStarted keeps that from happening once the tap-in
        // has been handed over.
        if (st.tapInPlan) {
            GOLFERSTATE_Switch(GSTATE_TAP_IN, player);
            st.tapInStarted = 1;
        } else if (!st.tapInStarted) {
            GM_EndOfGolferTurn(player, 1);
        }
    }
}

void STATEFUNC_FadeToTapInExit(PlayerNumber_t) {}

void STATEFUNC_TapInInit(PlayerNumber_t player) {
    GamePlayer* gp = GP(player);
    GM_MovePlayerToBall(player);
    GSI_RequestAnim(player, gsi::kAnimTapIn);
    if (GolferBody* g = GSI_Golfer(player)) {
        g->club = Shot(player)->club;
        g->shotType = Shot(player)->shotType;
        // The clip must run: TapInUpdate waits for its clock to reach the impact tag, which a
        // paused clock would not do.
        g->clock.flags &= ~(kSKATimePaused | kSKATimePaused2);
        g->characterFlags |= 0x20cu;
    }
    gp->replayWord |= kReplayStateForbidden;
    gGolferStatePlayer[player].initialDistanceToPin = DistanceToPin(player);
    GUI_HideAllHelpTips();
    // Stays set from here on, unlike in the planning step, which puts the old value back.
    gp->SetAllPlayersOnGreen(1);
    sTapinBailOutTimer = 0;
}

void STATEFUNC_TapInUpdate(PlayerNumber_t player) {
    GolferBody* g = GSI_Golfer(player);
    if (AnimState(player) == gsi::kAnimTapIn) {
        // Waits until the tap-in animation is the current state, so the view stays dark during the
        // change. The camera mode also marks this as done, so the fade-in starts once.
        if (GSI_CamMode(player) != CAMMODE_SWING) {
            GSI_CamSetMode(player, CAMMODE_SWING);
            GSI_CamFadeIn(player, kTapInFade);
        }
        const int32_t fade = GSI_CamFadeState(player);
        if (g && fade != CAMFADE_OUT && fade != CAMFADE_TINT && fade != CAMFADE_OUT_DONE) {
            // The impact tag counts only when it lies within the clip.
            const bool usable = g->tags[2].active && g->clock.end - g->clock.start >= g->tags[2].time - g->clock.start;
            if (!usable || g->clock.current >= g->tags[2].time) {
                // The tag is used up, so the same impact is not taken again.
                g->tags[2].active = 0;
                Ball(player).flags |= kBallBoundForCup;
                Shot(player)->perfect = 1;
                SW_vImpact(player);
                Gaud_SwingBallHit(player, 0);
                GOLFERSTATE_Switch(GSTATE_SIMULATE, player);
                return;
            }
        }
    }
    // Counts in every update that did not strike, also when the tap-in animation never starts. The
    // first 300 pass; the 301st counts the shot, stops replay and trace, and goes to
    // GSTATE_IN_THE_HOLE, so the round cannot hang here.
    if (++sTapinBailOutTimer > kTapInBailOutFrames) {
        Diag_Printf("tap-in of player %d never struck in %d frames; booked as holed", static_cast<int>(player),
                    static_cast<int>(kTapInBailOutFrames));
        Ball(player).lie = 12;
        GM_PlayerTookShot(player);
        gg.replaying = 0;
        if (BallTraceLine* trace = BallTraceLine::GetSingletonPtr()) trace->RecordStop(&Ball(player));
        GOLFERSTATE_Switch(GSTATE_IN_THE_HOLE, player);
    }
}

void STATEFUNC_TapInExit(PlayerNumber_t) {}

// ---- taking the ball out ------------------------------------------------------------------------------------

void STATEFUNC_FadeToRemoveBallInit(PlayerNumber_t player) {
    GSI_CamFadeOut(player, 0.5f);
}
void STATEFUNC_FadeToRemoveBallUpdate(PlayerNumber_t player) {
    if (!FadeOutDone(player)) return;
    GSI_CamSetTint(player);
    GOLFERSTATE_Switch(GSTATE_REMOVE_BALL, player);
}
void STATEFUNC_FadeToRemoveBallExit(PlayerNumber_t) {}

void STATEFUNC_RemoveBallInit(PlayerNumber_t player) {
    PhysicsBall_t& ball = Ball(player);
    GetGamePlayer(player)->savedPreShotBall = ball;
    Emotion_UpdatePlayerEmotion(player);
    // Without terrain data there is no cup location, so golfer and ball stay where they are and
    // only the animation is asked for.
    if (Ter_gTerrainGameDataMgr.GetTGD()) {
        GameModeBase* mode = Mode();
        const float* c = Ter_GetCupLocation(mode ? mode->CurrentHoleFlagIndex() : 0);
        float cup[4] = {c[0], c[1], c[2], 1.0f};
        // The golfer walks to the cup to lift the ball out: its root moves there, the bones follow and
        // the feet are stood on the ground around the cup.
        Character_SetPosition(GP(player)->character, cup, 1);
        Physics_DropBall(&ball, cup);
        // Set after the drop, so this lie stands whatever the drop leaves in the ball.
        ball.lie = 12;
        // The copy at the top was taken before the ball moved, so its position has to be brought
        // up to date.
        for (int k = 0; k < 4; ++k) GetGamePlayer(player)->savedPreShotBall.position[k] = ball.position[k];
    }
    GSI_RequestAnim(player, gsi::kAnimRemoveBall);
}
void STATEFUNC_RemoveBallUpdate(PlayerNumber_t player) {
    // As in the tap-in, the view comes back only once the animation has taken over, and the camera
    // mode keeps this from repeating.
    if (AnimState(player) == gsi::kAnimRemoveBall && GSI_CamMode(player) != CAMMODE_INHOLE) {
        GSI_CamSetMode(player, CAMMODE_INHOLE);
        GSI_CamFadeIn(player, kTapInFade);
    }
    GM_DoPostShotInHoleUI(player);
}
void STATEFUNC_RemoveBallExit(PlayerNumber_t player) {
    GetGamePlayer(player)->savedPreShotBall = Ball(player);
    // If the state is left before its update has faded the view in, it would stay tinted; this
    // brings it back.
    if (GSI_CamFadeState(player) == CAMFADE_TINT) GSI_CamFadeIn(player, kTapInFade);
}

// ---- Conceded and Wait ------------------------------------------------------------------------------------

void STATEFUNC_ConcededInit(PlayerNumber_t player) {
    if (CameraController_t* cc = GSI_Camera(player)) GolfCamera_AbortAllSpecialSwings(cc, player);
    GSI_CamSetMode(player, CAMMODE_HOLD);
    // Conceded has no update of its own, so a fade left over from the state before must be undone
    // here.
    if (FadingOrFaded(player)) GSI_CamFadeIn(player, kPreShotFadeTime);
}
void STATEFUNC_ConcededExit(PlayerNumber_t) {}

void STATEFUNC_WaitInit(PlayerNumber_t player) {
    const int32_t view = GP(player)->viewIndex;
    // A waiting player's view may be showing someone else. The camera is touched only when this
    // player is still the view's active one, so another player's shot is not disturbed.
    if (view >= 0 && view < VC_NUM_VIEWS && gViewControllers[view].eActivePlayer == player)
        GSI_CamSetMode(player, CAMMODE_HOLD);
    Emotion_UpdatePlayerEmotion(player);
}
void STATEFUNC_WaitUpdate(PlayerNumber_t player) {
    const int32_t view = GP(player)->viewIndex;
    if (view < 0 || view >= VC_NUM_VIEWS) return;
    // The player being watched, not the one waiting. Taunts run only while that player swings or
    // his ball is simulated; an index outside 0-3 means nobody to watch.
    const PlayerNumber_t followed = gViewControllers[view].eActivePlayer;
    if (followed < 0 || followed > 3) return;
    const GolferState s = GOLFERSTATE_GetCurrentState(followed);
    if (s == GSTATE_SWING || s == GSTATE_SIMULATE) TauntManager::DoTaunts(player);
}
