/*
 * Takes in numbered game events and turns each into its effects on the rest of the game.
 * EVENT_Trigger checks the id, calls the handler at that position in the table, then tells the
 * game mode's driver and last an optional watcher, all before it returns. Most handlers are thin:
 * they queue a situation with SitDev, send a HUD hint, or pass the event on to the camera, sound,
 * swing or emotion code. The club, stance and collision handlers also change the player's shot or
 * bonus record. The only state held here is the idle count and the watcher pointer.
 */
#include "ai/Event.h"

#include "ai/Expert.h"
#include "anim/SKALib.h"
#include "character/Emotion.h"
#include "course/PsBallFx.h"
#include "shot/SwingOverlay.h"
#include "hud/GameEffects.h"
#include "hud/UISpudHud.h"
#include "career/GolferBonus.h"
#include "character/Character.h"
#include "ai/ShotType.h"
#include "ai/SitDev.h"
#include "anim/CharacterState.h"
#include "audio/Gaud.h"
#include "camera/CameraController.h"
#include "career/GameModeDriver.h"
#include "core/GLOBALS.h"
#include "core/UKernel.h"
#include "course/TerrainGameData.h"
#include "course/TerrainRenderer.h"
#include "game/GameCoreLinks.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "graphics/ViewController.h"
#include "golferstate/GolferStates.h"
#include "golferstate/Replay.h"
#include "hud/UIHud.h"
#include "platform/base/Diag.h"
#include "shot/MaterialTypes.h"
#include "shot/Physics.h"
#include "shot/PlaceBall.h"
#include "shot/SwingModel.h"
#include "shot/Target.h"

// Goes up by one for each Idle event, so it measures seconds only as long as Idle is raised once a
// second. No handler here sets it back; that takes EVENT_InitForGame or EVENT_ResetIdleSeconds.
int32_t gEventIdleSeconds = 0;
// Null means nobody is watching. It is called last, and only for ids inside the table.
EventWatcher_t gEventWatcher = nullptr;

namespace {

// Null while there is no driver manager, so each caller tests the result before using it.
GameModeDriver* Driver() {
    GameModeDriverManager* m = GMDriverMgr();
    return m ? m->GetGameModeDriver() : nullptr;
}
GameModeBase* Mode() {
    return GameMgr() ? GameMgr()->GetGameMode() : nullptr;
}
// Guards the per-player records, which exist for players 0 to 3. Queue and the sound calls are
// given the player number without this test.
bool ValidPlayer(PlayerNumber_t p) {
    return p >= 0 && p < 4;
}

// The order is kind first, then situation: BeginHole passes 2 and 1, an idle tick 5 and 17.
void Queue(PlayerNumber_t player, int32_t kind, int32_t situation) {
    SitDev_QueueEvent(player, kind, situation);
}
// Sends a bare message number to the "mhud" screen; the remaining arguments stay null because
// these hints carry no data.
void Hint(int32_t hint) {
    SendHintToZifScreen("mhud", static_cast<unsigned long>(hint), nullptr, nullptr, nullptr, nullptr,
                        nullptr);
}

// Posts a camera event to the camera controller of the player's view.
void CameraEvent(PlayerNumber_t player, CameraEvent_e event) {
    if (!ValidPlayer(player)) return;
    // The view index picks an entry of gViewControllers, so a player whose index lies outside the
    // array gets no camera event at all.
    const int32_t view = GetGamePlayer(player)->viewIndex;
    if (view < 0 || view >= VC_NUM_VIEWS) return;
    CameraController_PostEvent(&gViewControllers[view].sCameraController, event, player);
}

// Steps the club down (towards the putter) for PrevClub or up for NextClub, as the player asks.
void CycleClub(PlayerNumber_t player, bool next) {
    if (!ValidPlayer(player)) return;
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    // Kept so that a step onto the putter can be undone further down when the ball is not close
    // enough to the green.
    const Club_t previous = shot->club;
    // With the putter in hand the Expert calls do the step. If they refuse, the function ends
    // here: no new target, no strength and no hints.
    if (shot->club == kExpertPutter) {
        if (!(next ? EXPERT_PlrPutterUp(player) : EXPERT_PlrPutterDown(player))) return;
    } else {
        // Walks the clubs as a ring with the putter between its two ends: going up from club 2
        // tries 1, then 0, then the putter. The first club available for the current shot type
        // wins. The walk is limited to kNumClubs steps, so it ends even when nothing is available,
        // and the putter is then taken.
        Club_t club = shot->club;
        bool found = false;
        for (int32_t step = 0; step < kNumClubs && !found; ++step) {
            club = next ? (club == 0 ? kExpertPutter : club - 1) : (club == kExpertPutter ? 0 : club + 1);
            found = EXPERT_ClubAvailable(player, club, shot->shotType, nullptr);
        }
        shot->club = found ? club : kExpertPutter;
    }
    // The putter stays only if the ball lies on the green or passes the on-green test with 1.5,
    // and it forces shot type 0. Otherwise the previous club comes back, but the steps below still
    // run, so target, strength and hints are refreshed in both cases.
    if (shot->club == kExpertPutter) {
        if (shot->ball.lie == kLieGreen || EXPERT_IsPointOnGreen(player, 1.5f))
            shot->shotType = 0;
        else
            shot->club = previous;
    }
    // The order matters: the target is adjusted for the club now settled, then copied to the
    // displayed target so that both agree, and only then is the strength chosen.
    EXPERT_AdjustTargetForClub(player);
    for (int i = 0; i < 4; ++i) shot->displayedTarget[i] = shot->target[i];
    shot->strength = EXPERT_ChooseStrength(player);
    if (GLOBALS_IsExpertMode(player)) Hint(231);
    Hint(229);
    Hint(228);
    Character_InitNewClubAndShotType(player);
    // Remembers this club as the default for the current shot type. The range test is needed
    // because the shot type is the array index.
    if (shot->shotType >= 0 && shot->shotType < kShotTypeCount) shot->defaultClub[shot->shotType] = shot->club;
}

// A positive step works only below 1 and a negative one only above -1, so a golfer at one limit
// can still move back: at 1.0 a step of 0.1 does nothing, while -0.1 gives 0.9. The strength is
// chosen again only if the stance changed, but the hint goes out either way.
void ChangeStance(PlayerNumber_t player, float step) {
    if (!ValidPlayer(player)) return;
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    if (step > 0.0f ? shot->stance < 1.0f : shot->stance > -1.0f) {
        shot->stance += step;
        shot->strength = EXPERT_ChooseStrength(player);
    }
    Hint(229);
}

// ---- the handlers
// -------------------------------------------------------------------------------------------

#define HANDLER(name) \
    void EVENT_##name(PlayerNumber_t player, EVENTID_e id, float* values, EVENTVALUE_e value)
// Handlers must share the table's signature even when they need few of its arguments; this keeps
// the compiler quiet about the rest. It does no harm in handlers that do use them.
#define UNUSED_ARGS (void)player, (void)id, (void)values, (void)value

// Fills the slots of events that need no work here, so the table holds no null pointer. Such
// events still reach the driver and the watcher through EVENT_Trigger.
HANDLER(Empty) {
    UNUSED_ARGS;
}
HANDLER(BeginHole) {
    UNUSED_ARGS;
    Queue(player, 2, 1);
}
HANDLER(EndHole) {
    UNUSED_ARGS;
    Queue(player, 2, 12);
    Gaud_EndHole();
}
HANDLER(RestartHole) {
    UNUSED_ARGS;
    // Clears the boosts of all four players, whichever player the event names.
    for (PlayerNumber_t p = 0; p < 4; ++p) SW_vClearBoosts(p);
}
HANDLER(BeginTurn) {
    UNUSED_ARGS;
    Queue(player, 2, 2);
}
HANDLER(EndTurn) {
    UNUSED_ARGS;
    // The driver is told here, ahead of SKALib. EVENT_Trigger passes it the same id once more
    // after this handler, so one raise reaches the driver twice.
    if (GameModeDriver* d = Driver()) d->HandleEvent(player, EVENTID_EndTurn);
    SKALib_HandleGameEvents(player, EVENTID_EndTurn);
}
HANDLER(EndGame) {
    UNUSED_ARGS;
    Queue(player, 2, 13);
}
HANDLER(ShotSetup) {
    UNUSED_ARGS;
    Queue(player, 7, 3);
    // As with EndTurn, the driver gets this id here and again from EVENT_Trigger.
    if (GameModeDriver* d = Driver()) d->HandleEvent(player, EVENTID_ShotSetup);
}
HANDLER(PreSwing) {
    UNUSED_ARGS;
    Queue(player, 2, 25);
}
HANDLER(PracticeSwing) {
    UNUSED_ARGS;
    Queue(player, 2, 4);
}
HANDLER(HitBall) {
    UNUSED_ARGS;
    // Only value 1 counts as a hit here, and several ball events below use the same test. Other
    // values skip the handler's work but still go to the driver and the watcher.
    if (value != 1) return;
    if (GameModeBase* m = Mode()) m->HitBall(player);
    PsBallFx_TriggerSpray(values, player);
    if (ValidPlayer(player)) SitDev_SetBallHitTime(&GetGamePlayerCoreShotInfo(player)->ball);
    Queue(player, 2, 5);
}
HANDLER(SwingDone) {
    UNUSED_ARGS;
    Queue(player, 2, 6);
}
HANDLER(NextClub) {
    UNUSED_ARGS;
    CycleClub(player, true);
}
HANDLER(PrevClub) {
    UNUSED_ARGS;
    CycleClub(player, false);
}
void ShotTypeEvent(PlayerNumber_t player, bool previous) {
    if (!ValidPlayer(player)) return;
    // Both low bits must be set for practice mode to be toggled before the shot type changes; one
    // bit alone leaves it as it is.
    if ((GetGamePlayer(player)->practiceFlags & 3) == 3) STATEFUNC_TogglePracticeMode(player, 0);
    // Called for its effect, not for a result: the flag chooses between the previous and the next
    // shot type.
    GetShotType(player, previous);
    Hint(228);
}
HANDLER(NextShotType) {
    UNUSED_ARGS;
    ShotTypeEvent(player, false);
}
HANDLER(PrevShotType) {
    UNUSED_ARGS;
    ShotTypeEvent(player, true);
}
HANDLER(PrevStance) {
    UNUSED_ARGS;
    // "Previous" is the positive direction: from a stance of 0 it leads to 0.1, and NextStance
    // leads to -0.1.
    ChangeStance(player, 0.1f);
}
HANDLER(NextStance) {
    UNUSED_ARGS;
    ChangeStance(player, -0.1f);
}
HANDLER(RotateLeft) {
    UNUSED_ARGS;
    Target_RotateLeft(player);
}
HANDLER(RotateRight) {
    UNUSED_ARGS;
    Target_RotateRight(player);
}
HANDLER(MoveTargetForward) {
    UNUSED_ARGS;
    Target_MoveForward(player);
}
HANDLER(MoveTargetBack) {
    UNUSED_ARGS;
    Target_MoveBack(player);
}
HANDLER(PlaceBallRotateLeft) {
    UNUSED_ARGS;
    PlaceBall_MoveLeft(player);
}
HANDLER(PlaceBallRotateRight) {
    UNUSED_ARGS;
    PlaceBall_MoveRight(player);
}
HANDLER(PlaceBallMoveTargetForward) {
    UNUSED_ARGS;
    PlaceBall_MoveForward(player);
}
HANDLER(PlaceBallMoveTargetBack) {
    UNUSED_ARGS;
    PlaceBall_MoveBack(player);
}
HANDLER(Idle) {
    UNUSED_ARGS;
    // In this mode idle time is not counted at all, so no idle situation is queued either.
    if (gg.mode == GAMEMODE_FERUN) return;
    gEventIdleSeconds += 1;
    // The test for 60 must come first, because every multiple of 60 is also a multiple of 10. A
    // count of 10 queues 18, 60 queues 19 and 61 queues 17.
    if (gEventIdleSeconds % 60 == 0)
        Queue(player, 5, 19);
    else if (gEventIdleSeconds % 10 == 0)
        Queue(player, 5, 18);
    else
        Queue(player, 5, 17);
}
HANDLER(BallMoving) {
    UNUSED_ARGS;
    if (value == 1) Queue(player, 2, 7);
}
HANDLER(TopOfArc) {
    UNUSED_ARGS;
    if (value != 1) return;
    CameraEvent(player, CAMEVENT_TOPOFARC);
    Emotion_PostBallEvent(player, 3);
    // The same situation that BallMoving queues.
    Queue(player, 2, 7);
}
HANDLER(FirstBounce) {
    UNUSED_ARGS;
    if (value != 1) return;
    Queue(player, 2, 28);
    CameraEvent(player, CAMEVENT_FIRSTBOUNCE);
    Emotion_PostBallEvent(player, 2);
    // Both start at zero and are filled by the swing code; the ball then receives the pair as its
    // spin.
    float a = 0.0f, b = 0.0f;
    SW_vGetOverallSpin(player, &a, &b);
    // Nothing is saved while a replay runs, so playing a shot back does not record its spin anew.
    // The pair goes in as b, a here but as a, b to the physics.
    if (!gg.replaying) REPLAY_SaveSpin(player, b, a);
    if (ValidPlayer(player)) Physics_SetSpin(&GetGamePlayerCoreShotInfo(player)->ball, a, b);
}
HANDLER(LastBounceForSpinna) {
    UNUSED_ARGS;
    if (value != 1) return;
    SW_vCloseSpinWindow(player);
    SW_vSetDisplayBoostUI(player, 0);
}
HANDLER(BallStop) {
    UNUSED_ARGS;
    if (value != 1) return;
    Gaud_BallStopped(player);
    Queue(player, 2, 8);
}
HANDLER(InHole) {
    UNUSED_ARGS;
    if (value != 1) return;
    CameraEvent(player, CAMEVENT_INHOLE);
    Emotion_PostBallEvent(player, 4);
    Gaud_BallInCup(player);
    Queue(player, 2, 9);
}
HANDLER(OutOfBounds) {
    UNUSED_ARGS;
    if (value != 1) return;
    CameraEvent(player, CAMEVENT_OUTOFBOUNDS);
    Queue(player, 2, 8);
}
// This handler and the next three share one function, which tells them apart by the id.
HANDLER(Collision) {
    Collision(player, id, values, value);
}
HANDLER(CollisionObject) {
    Collision(player, id, values, value);
}
HANDLER(CollisionTree) {
    Collision(player, id, values, value);
}
HANDLER(CollisionPin) {
    Collision(player, id, values, value);
}
// Does not go through Collision, so it posts no camera or emotion event and does not look at the
// value. It relies on the ball's lastActor having been set before the event is raised; with none
// set, nothing happens.
HANDLER(CollisionActor) {
    UNUSED_ARGS;
    if (!ValidPlayer(player)) return;
    const TBasicActorS* actor = GetGamePlayerCoreShotInfo(player)->ball.lastActor.get();
    if (!actor) return;
    if (GameModeBase* m = Mode()) m->CollisionActor(player, actor->usActorNumber);
    Gaud_BallHitMetalTarget(player);
}
HANDLER(BreaklineDone) {
    UNUSED_ARGS;
    Queue(player, 2, 26);
}
HANDLER(PlayerEmotionUpdated) {
    UNUSED_ARGS;
    if (GameMgr() && GameMgr()->DEPRECATED_GetGameModeID() == 11) return;
    const int32_t type = Emotion_GetEmotionType(player);
    const int32_t strength = Emotion_GetEmotionStrength(player);
    // Only emotion types 0 to 4 touch the character's state, and the player must be valid because
    // the character is read from that player's record.
    if (type >= 0 && type <= 4 && ValidPlayer(player))
        CharacterState_SetMTAState(GetGamePlayer(player)->character, 1);
    GameModeBase* m = Mode();
    // The crowd applauds only for emotion type 0 and outside arcade modes; with no game mode at
    // all it does applaud. The first two figures grow with the strength, from 0.3 and 3 up to 1.0
    // and 10. Any strength outside 0 to 2 gets the largest pair.
    if (type == 0 && !(m && m->IsArcadeMode())) {
        switch (strength) {
            case 0:
                Ter_StartCrowdApplauseAnimation(0.3f, 3.0f, 0.0f);
                break;
            case 1:
                Ter_StartCrowdApplauseAnimation(0.5f, 6.0f, 0.0f);
                break;
            case 2:
                Ter_StartCrowdApplauseAnimation(0.8f, 8.0f, 0.0f);
                break;
            default:
                Ter_StartCrowdApplauseAnimation(1.0f, 10.0f, 0.0f);
                break;
        }
    }
}
HANDLER(SpinWindowFinished) {
    UNUSED_ARGS;
    if (ValidPlayer(player)) {
        GamePlayer* gp = GetGamePlayer(player);
        // The prediction has not advanced while its step count is zero.
        if (!(gg.replaying && gp->predictedBall.stepCount == 0)) {
            // Restarts the prediction from the live ball as it is now that the spin is settled.
            // The owner is set after the copy, since the copy would otherwise carry the live
            // ball's owner.
            gp->predictedBall = gp->shot.ball;
            gp->predictedBall.owner = -1;
        }
    }
    // Set even when the player number is invalid or the prediction was left alone.
    gGameEffectSettings.spinWindowFinished = 1;
}
HANDLER(BeganBackswing) {
    UNUSED_ARGS;
    Ter_StopCrowdApplauseAnimation(0);
}
HANDLER(TappaTappaTappa) {
    UNUSED_ARGS;
    Gaud_Tappa(player);
}
HANDLER(SpinnaSpinnaSpinna) {
    UNUSED_ARGS;
    Gaud_Spina(player);
}
HANDLER(BeganDownSwing) {
    UNUSED_ARGS;
    if (!ValidPlayer(player)) return;
    const Club_t club = GetGamePlayerCoreShotInfo(player)->club;
    // The feedback needs both a boost above zero and one of clubs 0 to 5; other clubs stay silent
    // even when boosted.
    if (SW_fGetBoostMagnitude(player) > 0.0f && club >= 0 && club <= 5) Gaud_PlayTappaFeedback(player);
}
HANDLER(StartCameraZoom) {
    UNUSED_ARGS;
    Gaud_InitCamZoom(player);
}
HANDLER(EndCameraZoom) {
    UNUSED_ARGS;
    Gaud_ExitCamZoom(player);
}
HANDLER(SpecialSwingEnded) {
    UNUSED_ARGS;
    // The value is handed to the trail effect whatever it is, unlike in SpecialSwingDone, which
    // acts only on 1.
    PsBallFx_TriggerBallTrail(player, value);
    Gaud_ExitHeartBeat(player);
}
HANDLER(SpecialSwingDone) {
    UNUSED_ARGS;
    if (value == 1) Gaud_ExitSpecialShot(player);
}
HANDLER(BallPredictionDone) {
    UNUSED_ARGS;
    Queue(player, 2, 20);
    // The camera hears of a finished prediction only if the predicted ball ends in the cup; the
    // situation above is queued regardless.
    if (ValidPlayer(player) && GetGamePlayer(player)->predictedBall.lie == kLieInCup)
        CameraEvent(player, CAMEVENT_PREDICTIONDONE);
}
HANDLER(ScriptedTorrexStarted) {
    UNUSED_ARGS;
    Gaud_InitTorrex(player, 0);
    const uint32_t bits = gGameEffectSettings.triggerBits;
    // Looks for the lowest set bit of 0 to 27 and stops there, so at most one is shown. With bits
    // 3 and 4 set, index 3 wins and 19 is shown. Bit 0 shows nothing, and because the search ends
    // on it, it also hides any higher bit.
    for (int32_t index = 0; index < 28; ++index) {
        if (!(bits & (1u << index))) continue;
        if (index >= 1) gUISpudHud.ShowTorrex(16 + index);
        break;
    }
}
// Stands in the table twice, as the end of both the scripted and the predicted kind.
HANDLER(TorrexEnd) {
    UNUSED_ARGS;
    Gaud_ExitTorrex(player);
}
HANDLER(PredictedTorrexStarted) {
    UNUSED_ARGS;
    Gaud_InitTorrex(player, 1);
}
HANDLER(LeaderboardDisplay) {
    UNUSED_ARGS;
    Queue(player, 4, 22);
}
HANDLER(UnlockedNewCharacter) {
    UNUSED_ARGS;
    Queue(player, 8, 23);
}
HANDLER(UnlockedNewCourse) {
    UNUSED_ARGS;
    Queue(player, 8, 24);
}
HANDLER(NewAnimationPlayed) {
    UNUSED_ARGS;
    // The state is stored before anything is queued. Value 5 queues 32 ahead of the 36 that every
    // new animation queues.
    SitDev_SetAnimationState(player, value);
    if (value == 5) Queue(player, 2, 32);
    Queue(player, 2, 36);
}
HANDLER(EstimatedBallFirstBounce) {
    UNUSED_ARGS;
    Queue(player, 2, 29);
}
HANDLER(FlyByEvent) {
    UNUSED_ARGS;
    Queue(player, 9, 30);
}
HANDLER(BallHitDelayed) {
    UNUSED_ARGS;
    Queue(player, 2, 31);
}
HANDLER(RandomBounce) {
    UNUSED_ARGS;
    Queue(player, 3, 35);
}
// Serves ids 81 to 88, passing the id through unchanged so that SKALib can tell them apart.
HANDLER(BasicHandler) {
    UNUSED_ARGS;
    SKALib_HandleGameEvents(player, id);
}

#undef HANDLER
#undef UNUSED_ARGS

}  // namespace

// The event id is the index, so the order must match the EVENTID_e values exactly; an entry put in
// the wrong place shifts every handler after it. Leaving one out still compiles, but the last slot
// becomes null and EVENT_Trigger would call it. A new id without work of its own needs
// EVENT_Empty.
const EventHandler_t g_FnEventHandler[EVENTID_Count] = {
    EVENT_BeginHole,                   // 0
    EVENT_EndHole,                     // 1
    EVENT_RestartHole,                 // 2
    EVENT_BeginTurn,                   // 3
    EVENT_EndTurn,                     // 4
    EVENT_EndGame,                     // 5
    EVENT_ShotSetup,                   // 6
    EVENT_PreSwing,                    // 7
    EVENT_Empty,                       // 8 Delay
    EVENT_PracticeSwing,               // 9
    EVENT_HitBall,                     // 10
    EVENT_SwingDone,                   // 11
    EVENT_Empty,                       // 12 BallBounce
    EVENT_NextClub,                    // 13
    EVENT_PrevClub,                    // 14
    EVENT_NextShotType,                // 15
    EVENT_PrevShotType,                // 16
    EVENT_PrevStance,                  // 17
    EVENT_NextStance,                  // 18
    EVENT_RotateLeft,                  // 19
    EVENT_RotateRight,                 // 20
    EVENT_MoveTargetForward,           // 21
    EVENT_MoveTargetBack,              // 22
    EVENT_PlaceBallRotateLeft,         // 23
    EVENT_PlaceBallRotateRight,        // 24
    EVENT_PlaceBallMoveTargetForward,  // 25
    EVENT_PlaceBallMoveTargetBack,     // 26
    EVENT_Idle,                        // 27
    EVENT_BallMoving,                  // 28
    EVENT_TopOfArc,                    // 29
    EVENT_FirstBounce,                 // 30
    EVENT_Empty,                       // 31 NonFirstBounce
    EVENT_LastBounceForSpinna,         // 32
    EVENT_BallStop,                    // 33
    EVENT_InHole,                      // 34
    EVENT_OutOfBounds,                 // 35
    EVENT_Collision,                   // 36
    EVENT_CollisionObject,             // 37
    EVENT_CollisionTree,               // 38
    EVENT_CollisionPin,                // 39
    EVENT_CollisionActor,              // 40
    EVENT_BreaklineDone,               // 41
    EVENT_Empty,                       // 42 BreaklinePassedCup
    EVENT_PlayerEmotionUpdated,        // 43
    EVENT_SpinWindowFinished,          // 44
    EVENT_BeganBackswing,              // 45
    EVENT_TappaTappaTappa,             // 46
    EVENT_SpinnaSpinnaSpinna,          // 47
    EVENT_BeganDownSwing,              // 48
    EVENT_StartCameraZoom,             // 49
    EVENT_EndCameraZoom,               // 50
    EVENT_Empty,                       // 51 StartMatrixCam
    EVENT_Empty,                       // 52 EndMatrixCam
    EVENT_Empty,                       // 53 3ShotSwingStarted
    EVENT_Empty,                       // 54 SlowMotionStart
    EVENT_Empty,                       // 55 SlowMotionEnd
    EVENT_Empty,                       // 56 FastMotionStart
    EVENT_Empty,                       // 57 FastMotionEnd
    EVENT_Empty,                       // 58 StartSuperZoomCam
    EVENT_Empty,                       // 59 EndSuperZoomCam
    EVENT_SpecialSwingEnded,           // 60
    EVENT_SpecialSwingDone,            // 61
    EVENT_BallPredictionDone,          // 62
    EVENT_ScriptedTorrexStarted,       // 63
    EVENT_TorrexEnd,                   // 64 ScriptedTorrexEnd
    EVENT_PredictedTorrexStarted,      // 65
    EVENT_TorrexEnd,                   // 66 PredictedTorrexEnd
    EVENT_LeaderboardDisplay,          // 67
    EVENT_UnlockedNewCharacter,        // 68
    EVENT_UnlockedNewCourse,           // 69
    EVENT_Empty,                       // 70 SpeedgolfReady
    EVENT_Empty,                       // 71 SpeedgolfGo
    EVENT_Empty,                       // 72 ScoreCardDone
    EVENT_Empty,                       // 73 AnimationSkinReset
    EVENT_NewAnimationPlayed,          // 74
    EVENT_EstimatedBallFirstBounce,    // 75
    EVENT_FlyByEvent,                  // 76
    EVENT_BallHitDelayed,              // 77
    EVENT_RandomBounce,                // 78
    EVENT_Empty,                       // 79 FlyByEventDone
    EVENT_Empty,                       // 80 PlayerWonGame
    EVENT_BasicHandler,                // 81
    EVENT_BasicHandler,                // 82
    EVENT_BasicHandler,                // 83
    EVENT_BasicHandler,                // 84
    EVENT_BasicHandler,                // 85
    EVENT_BasicHandler,                // 86
    EVENT_BasicHandler,                // 87
    EVENT_BasicHandler,                // 88
};

// The camera, sound, splash and emotion steps are common to all four collision events and run
// before the player is checked. What follows reads the player's ball and bonus record, so an
// invalid player stops there, and the game mode is not told either.
void Collision(PlayerNumber_t player, EVENTID_e id, float* values, EVENTVALUE_e value) {
    if (value != 1) return;
    CameraEvent(player, CAMEVENT_COLLISION);
    Gaud_BallBounce(player);
    PsBallFx_TriggerSplash(values, player);
    Emotion_PostBallEvent(player, 1);
    if (!ValidPlayer(player)) return;
    const PhysicsBall_t& ball = GetGamePlayerCoreShotInfo(player)->ball;
    GolferBonus_t& bonus = *GM_GetGolferBonus(player);
    switch (id) {
        case EVENTID_CollisionObject:
            // The struck object's hit marker would be set here; the terrain renderer's object instances lay
            // out no flag or hit-marker byte, and nothing reads one.
            bonus.hitObject = 1;
            Queue(player, 2, 16);
            break;
        case EVENTID_CollisionTree:
            bonus.hitTree = 1;
            Queue(player, 2, 27);
            // A tree queues its own situation first and then the one an object collision queues.
            Queue(player, 2, 16);
            break;
        case EVENTID_CollisionPin:
            bonus.hitPin = 1;
            Gaud_BallHitPole(player);
            Queue(player, 2, 21);
            break;
        // Only a plain collision looks at the material, which may be null. Striking an object, a
        // tree or the pin therefore never sets hitPath.
        default: {
            const TGD_MaterialInfo* m = ball.lastMaterial.get();
            if (m && m->uiLieID.get() == kMatClassPath) bonus.hitPath = 1;
            break;
        }
    }
    // Comes after the switch so that the bonus marks for this collision are already set when the
    // mode is told.
    if (GameModeBase* mode = Mode()) mode->BallCollision(player);
}

// The handler runs first, so the driver and the watcher see the game as the handler left it. The
// driver gets only the player and the id; the values go to the handler and the watcher alone.
void EVENT_Trigger(PlayerNumber_t player, EVENTID_e id, float* values, EVENTVALUE_e value) {
    if (id < 0 || id >= EVENTID_Count) {
        // Every raiser passes an id of the table; anything else would call through a stray pointer.
        Diag_Printf("event hub: event id %d is outside 0-88; not raised", id);
        return;
    }
    g_FnEventHandler[id](player, id, values, value);
    if (GameModeDriver* d = Driver()) d->HandleEvent(player, id);
    if (gEventWatcher) gEventWatcher(player, id, values, value);
}

// Resets only the idle count; an installed watcher stays in place from one game to the next.
void EVENT_InitForGame() {
    gEventIdleSeconds = 0;
}
void EVENT_ResetIdleSeconds() {
    gEventIdleSeconds = 0;
}
int32_t EVENT_GetIdleSeconds() {
    return gEventIdleSeconds;
}
