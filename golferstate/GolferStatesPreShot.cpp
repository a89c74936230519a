// PreShot and ShotSetup: the golfer walks to the ball, the pre-shot cameras and animations play, the
// ball is settled, teed or dropped, and a computer player plans; then ShotSetup hands over to the swing
// (at once for a human, once the plan is ready for a computer player). Also the two cut-scene states
// that share their place in the table.
#include <cmath>

#include "anim/SKA.h"
#include "anim/SKALib.h"
#include "anim/Skeleton.h"
#include "career/GolferBonus.h"
#include "character/Character.h"
#include "character/CharacterMotion.h"
#include "course/DynObj.h"
#include "course/PsBallFx.h"
#include "course/SoftFocus.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "golferstate/GolferStatesInternal.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"
#include "shot/Physics.h"
#include "savegame/MidRoundSave.h"
#include "shot/PlaceBall.h"
#include "shot/Swing.h"
#include "shot/SwingModel.h"

using namespace gs;

// Carries a player from the end of one shot to the start of the next swing. The pre-shot state
// saves the ball and may let the golfer carry, drop or tee it while cameras and clips play; its
// exit puts the saved ball back, so that handling stays out of the shot. Shot set-up then resets
// the swings, records the launch values again and switches to the swing. Both updates advance a
// computer player's plan through AIThink, and aiSetupTimer in this per-player record limits how
// long set-up waits for it.
GolferStatePlayer gGolferStatePlayer[4];

namespace gs {

// Height counts as well as ground distance: a ball 3 across from the cup and 4 above it is 5 away.
// Without a game mode the cup of flag index 0 is used.
float DistanceToPin(PlayerNumber_t p) {
    const PhysicsBall_t& b = Ball(p);
    GameModeBase* mode = Mode();
    const float* cup = Ter_GetCupLocation(mode ? mode->CurrentHoleFlagIndex() : 0);
    const float dx = b.position[0] - cup[0], dy = b.position[1] - cup[1], dz = b.position[2] - cup[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Called from both PreShotInit and ShotSetupInit, so the launch values follow the ball as each
// state finds it. The two cup flags are cleared so that they do not carry over from the previous
// shot.
void BallBookkeeping(PlayerNumber_t p) {
    PhysicsBall_t& b = Ball(p);
    b.shotLie = b.lie;
    b.previousMaterial = b.currentMaterial;
    for (int k = 0; k < 4; ++k) b.launchPoint[k] = b.position[k];
    b.closestToCup = DistanceToPin(p);
    b.flags &= ~(static_cast<uint32_t>(kBallCupMagnet) | static_cast<uint32_t>(kBallBoundForCup));
}

}  // namespace gs

namespace {

// The glove parts for the club in hand. A golfer who wears a glove takes it off for the putter and shows
// the bare hand (or, for golfers 34 to 37, puts the pocket glove away); with any other club the glove is
// on. A left-handed skeleton wears its glove parts on the right hand.
void SetGloveParts(PlayerNumber_t p) {
    TCharacter* c = GP(p)->character;
    if (!c) return;
    const bool right = c->skeleton && c->skeleton->leftHanded;
    const char* access = right ? "AccessGloveR" : "AccessGloveL";
    const char* glove = right ? "GloveR" : "GloveL";
    // Without the glove flag both parts go off whatever the club, and the access part keeps its
    // present state.
    if (!(c->flags & kCharacterGlove)) {
        CharacterPart_SetPartStateByName(c, glove, "GloveOff");
        CharacterPart_SetPartStateByName(c, "PocketGlove", "PktOff");
        return;
    }
    const uint8_t golfer = GP(p)->golfer.golferIndex;
    const bool pocketGolfer = golfer >= 34 && golfer <= 37;
    const bool putter = Shot(p)->club == kClubPutter;
    CharacterPart_SetPartStateByName(c, glove, putter ? "GloveOff" : "GloveOn");
    if (pocketGolfer)
        CharacterPart_SetPartStateByName(c, "PocketGlove", "PktOff");
    else
        CharacterPart_SetPartStateByName(c, access, putter ? (right ? "HandR" : "HandL")
                                                           : (right ? "GloveRight" : "GloveLeft"));
}

// The hand point: 0.05 yards along the hand bone's second axis from its origin (the bone mirrored for a
// left-handed golfer). A golfer without a character (whose body never holds the ball) holds it a yard
// above the shot position.
void HandPoint(PlayerNumber_t p, float* out) {
    const TCharacter* c = GP(p)->character;
    const int32_t b = Character_Bone(c, IG_RIndex2);
    if (b >= 0 && c->skeleton->matrices) {
        const float(*m)[4] = c->skeleton->matrices[b];
        const float len = std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1] + m[1][2] * m[1][2]);
        // Dividing by the axis length keeps the offset at 0.05 when the bone is scaled: a length
        // of 2 gives a factor of 0.025, and 2 times that is 0.05 again. A zero axis leaves the
        // point at the bone's origin.
        const float f = len > 0.0f ? 0.05f / len : 0.0f;
        for (int32_t k = 0; k < 3; ++k) out[k] = m[3][k] + m[1][k] * f;
        out[3] = 1.0f;
        return;
    }
    const CoreShotInfo_t* s = Shot(p);
    out[0] = s->startPosition[0];
    out[1] = s->startPosition[1] + 1.0f;
    out[2] = s->startPosition[2];
    out[3] = 1.0f;
}
// Whether the newest clip of the golfer's body blender animates the ball bone (the clip tees the ball).
bool NewestClipMovesBall(PlayerNumber_t p) {
    TCharacter* c = GP(p)->character;
    if (!c || !c->skeleton) return false;
    TSkeletonAnimation* newest = nullptr;
    c->bodyBlender.FindNewestSKA(&newest, -1.0f);
    const int32_t b = SKEL_BoneIndex(c->skeleton, IG_Golfball);
    // The bone index is checked against both the skeleton and the clip, because a clip can have
    // fewer channels than the skeleton has bones.
    return newest && newest->channels && b >= 0 && b < c->skeleton->numBones &&
           b < static_cast<int32_t>(newest->numChannels) &&
           (newest->channels.get()[b].flags & (kSKAChannelAnimated | kSKAChannelTrans));
}
// A tag stays due on every frame after its time, so a caller must clear its active byte to make
// the action happen once. A null body has no due tags.
bool TagDue(const GolferBody* g, int tag) {
    return g && g->tags[tag].active && g->clock.current >= g->tags[tag].time;
}

}  // namespace

void GolferStates_Reset() {
    GSI_ResetBodies();
    GolferStates_ResetCameras();
    // Assigning a fresh record resets all its fields, so a field added later needs no line here.
    for (GolferStatePlayer& s : gGolferStatePlayer) s = GolferStatePlayer{};
    practiceDelayCounter = 0;
    sPinAlpha[0] = sPinAlpha[1] = 1.0f;
    sMinFloorOn = 0;
    sMinFloorHeight = 0.0f;
    replaySwingAtStart = 0;
    zoomingToAim = 0;
    ShowYardageInitJustCalled = sendTurnDone = replayCalledFor = InTheHoleInitJustCalled = 0;
    bWaitingToTriggerReaction = 0;
    sTapinBailOutTimer = 0;
}

// ---- PreShot ----------------------------------------------------------------------------------------------

void STATEFUNC_PreShotInit(PlayerNumber_t player) {
    // The camera starts on hold and moves to the pre-shot mode here only if GM_DoPreshotAnimation
    // returns nonzero. If it stays on hold, PreShotUpdate can leave as soon as the game mode's
    // OKToShoot agrees.
    GamePlayer* gp = GP(player);
    PhysicsBall_t& ball = Ball(player);
    GolferBody* g = GSI_Golfer(player);
    GameModeBase* mode = Mode();
    MC_MidRoundSaveApplyPreShotOverrides_2();
    if (CameraController_t* cc = GSI_Camera(player)) CameraController_ResetCameraState(cc);
    GSI_CamSetMode(player, CAMMODE_HOLD);
    if (mode) mode->PreShotInit(player);
    EVENT_Trigger(player, 83, nullptr, 0);
    GM_MovePlayerToBall(player);
    if (mode && mode->GetAIPreshotSetup()) AIInitialSetup(player, true, 0);
    // Follows AIInitialSetup, which is asked to select a club, because the glove parts depend on
    // the club in hand.
    SetGloveParts(player);
    gGolferStatePlayer[player].aiSetupTimer = 0.0f;
    for (int32_t view : {gp->viewIndex, gp->cameraViewIndex})
        if (view >= 0 && view < VC_NUM_VIEWS) gViewControllers[view].eActivePlayer = player;
    EVENT_Trigger(player, 43, nullptr, 0);
    Character_PrepareForRendering(player, 1);
    if (gp->character) gp->character->flags |= 0x20cu;
    if (g) g->characterFlags |= 0x20cu;
    if (mode && mode->GetCharacterPreshotReset()) GSI_ResetAnim(player);
    GameEffects_ResetGameEffectSettings();
    GM_ClearShotBonusStats(player);
    ZeroAimMomentums(player);
    CharacterState_ResetMTAState(gp->character, 1);
    Emotion_UpdatePlayerEmotion(player);
    if (g && GSI_FaceState(player) == 0) GSI_SetFaceState(player, 1);
    DF_vTurnOff(player);
    SW_vClearBoosts(player);
    BreakLine_Reset(gp->viewIndex);
    if (ball.lie == 0) DynObj_TeeAdd(ball.position, player, 1);
    if (gp->character) gp->character->preShotBallHeld = 0;
    // The second call takes the 1 back unless the lie is 9, 10 or 12: lie 10 keeps it, lie 3 ends
    // with 0.
    gp->SetAllPlayersOnGreen(1);
    if (ball.lie != 9 && ball.lie != 10 && ball.lie != 12) gp->SetAllPlayersOnGreen(0);
    // Must come before the ball is saved below. PreShotExit restores that copy, and with it these
    // launch values and the cleared cup flags.
    BallBookkeeping(player);
    gp->SetPreShotBallPosition(ball.position);
    GetGamePlayer(player)->savedPreShotBall = ball;
    gGolferStatePlayer[player].initialDistanceToPin = DistanceToPin(player);
    EVENT_Trigger(player, 3, nullptr, 0);
    if (gg.mode != 8 && Computer(player)) GUI_ToggleUI(player, 1);
    if (GM_DoPreshotAnimation(player) != 0) {
        // PreShotUpdate compares this clock with the tag times and the clip's end, so a paused
        // clock would keep the ball in the hand and the clip from finishing.
        if (g) g->clock.flags &= ~(kSKATimePaused | kSKATimePaused2);
        // The golfer drops the ball before the shot when the shot asks for it (away from the tee, outside
        // the tutorial) and its animation kind plays more than the plain pre-hit.
        const SKALibAnimationManager* anims = SKALibMgr();
        // The gender is checked to be 0 to 2 before it is used as an index. A missing character or
        // animation library counts as not plain, so the drop can still be chosen.
        const TCharacter* ch = gp->character;
        const bool plainKind = ch && anims && ch->gender >= 0 && ch->gender < 3 && anims->genderOverride[ch->gender];
        const bool drop = !plainKind && gp->shot.ballHandling && !Tutorial() && ball.lie != 0;
        GSI_RequestAnim(player, drop ? gsi::kAnimBallDrop : gsi::kAnimPreHit);
        GSI_CamSetMode(player, CAMMODE_PRESHOT);
    }
    Gaud_StopTalky(0);
    CharacterRender_InitPinDisplay(player);
    Hint(374);
}

void STATEFUNC_PreShotUpdate(PlayerNumber_t player) {
    // Works in a fixed order each frame: leave early if allowed, place or release the ball, settle
    // it, let the computer plan, then handle the fade. A skip press, the camera time-out and the
    // end of the clip only start the fade out; the switch waits until it is done.
    GamePlayer* gp = GP(player);
    PhysicsBall_t& ball = Ball(player);
    GolferBody* g = GSI_Golfer(player);
    CameraController_t* cc = GSI_Camera(player);
    GameModeBase* mode = Mode();
    if (cc) CameraController_ResetCameraState(cc);

    const int32_t camMode = GSI_CamMode(player);
    CutawayMgr* cut = CutawayMgr::ms_Singleton;
    // This way out uses no fade. A cutaway can skip from any camera mode, while the game mode's
    // consent counts only when neither the pre-shot nor the set-up camera is running.
    if ((cut && cut->SkipPreShot()) ||
        (camMode != CAMMODE_PRESHOT && camMode != CAMMODE_SHOTSETUP && mode && mode->OKToShoot(player))) {
        GOLFERSTATE_Switch(GSTATE_SHOT_SETUP, player);
        return;
    }

    // Worked out afresh every frame. It sets the character's held byte, keeps the computer from
    // planning, and tells the end of the fade whether the ball must still be put down.
    bool inHand = false;
    const int32_t anim = AnimState(player);
    if (anim == gsi::kAnimBallDrop) {
        if (g && g->tags[3].active) {
            // Until tag 3 is due the ball is moved to the hand every frame. Once due, the tag is
            // cleared, so the ball is let go once, from where the hand last held it.
            if (!TagDue(g, 3)) {
                HandPoint(player, ball.position);
                inHand = true;
            } else {
                g->tags[3].active = 0;
                // The drop is the fallback for when the ball cannot simply be set at this
                // position.
                if (!Physics_SetBallPosition(&ball, ball.position)) Physics_DropBall(&ball, ball.position);
            }
        }
    } else if (g) {
        if (TagDue(g, 16)) {
            g->tags[16].active = 0;
            float hand[4];
            HandPoint(player, hand);
            if (PsBallFx_gpRenderMgr) PsBallFx_BeginGrassSprinkle(hand, player);
        } else if (g->tags[17].active && TagDue(g, 17)) {
            g->tags[17].active = 0;
            // The view's hand-held ball effect would be detached here; the ball-effect manager never makes
            // one, so there is nothing to detach or to move with the hand.
        }
    }
    // On lie 0 a pending tag 3 only marks the ball as held. When the tag is due the ball is
    // initialised from a point 2 above its position, and the tee is added afterwards because it
    // needs the position that leaves.
    if (ball.lie == 0) {
        if (g && g->tags[3].active) {
            if (TagDue(g, 3)) {
                g->tags[3].active = 0;
                float p[4] = {ball.position[0], ball.position[1] + 2.0f, ball.position[2], 1.0f};
                Physics_InitBall(&ball, p, player, 0);
                DynObj_TeeAdd(ball.position, player, 0);
            } else {
                inHand = true;
            }
        } else if (!NewestClipMovesBall(player)) {
            // With no release pending the tee is placed at the ball each frame, except while the
            // newest clip moves the ball bone itself.
            DynObj_TeeAdd(ball.position, player, 0);
        }
    }

    // A ball still moving is brought to rest silently, without its events.
    if (ball.motionState != 0) {
        if (ball.collisionCount == 0) {
            // Steps times ticks keeps to 1200 ticks a second: at 60 frames a second a normal frame
            // runs 1 step of 20 ticks, and a frame that took twice as long runs 2. A rate of zero
            // or less falls back to 60, which also avoids dividing by zero.
            const float fps = gg.framesPerSec > 0.0f ? gg.framesPerSec : 60.0f;
            const int32_t steps = static_cast<int32_t>(std::lround(gg.frameTime * fps));
            const int32_t ticks = static_cast<int32_t>(1200.0f / fps);
            ball.flags |= kBallPreview;
            for (int32_t s = 0; s < steps && !Physics_BallIsStopped(&ball); ++s) Physics_Simulate(&ball, ticks);
            ball.flags &= ~static_cast<uint32_t>(kBallPreview);
        } else {
            // A ball with a collision already counted is not simulated further but dropped from
            // where it is.
            float here[4] = {ball.position[0], ball.position[1], ball.position[2], 1.0f};
            Physics_DropBall(&ball, here);
        }
    }

    if (gp->character) gp->character->preShotBallHeld = inHand ? 1 : 0;

    const bool press = Human(player) ? Pressed(player, 0) : AnyPadPressed(0);
    // The result is ignored here: this only gives the plan a head start, and ShotSetupUpdate asks
    // again whether it is complete. Planning waits until the ball is at rest and out of the hand.
    if (Computer(player) && ball.motionState == 0 && !inHand) AIThink(player, false, false);
    if (press && !Tutorial()) {
        if (cc) GolfCamera_SetSkipFancyPreshotCams(cc, 1);
        // A repeated press must not start the fade again while one is on.
        if (!FadeOn(player)) {
            GSI_CamFadeOut(player, kPreShotFadeTime);
            if (cc) GolfCamera_ForcePreShotEnding(cc);
        }
    }
    const int32_t now = AnimState(player);
    if (now != gsi::kAnimBallDrop && now != gsi::kAnimPreHit && cc && GolfCamera_IsThereAPostPreShotCamera(cc, player)) {
        GSI_RequestAnim(player, gsi::kAnimFidget);
        CameraController_PostEvent(cc, CAMEVENT_PRESHOTDONE, player);
    }

    const bool ready = !cc || GolfCamera_IsPreShotCamReadyForFade(cc, player, kPreShotFadeTime);
    if (FadeOutDone(player) && ready) {
        // The fade can finish before the release tag is due, for example after a skip press. The
        // ball is then put down here, at the shot position for a drop clip or from its previous
        // position otherwise.
        if (inHand) {
            if (now == gsi::kAnimBallDrop)
                Physics_DropBall(&ball, Shot(player)->startPosition);
            else
                Physics_InitBall(&ball, ball.prevPosition, player, 0);
        }
        GOLFERSTATE_Switch(GSTATE_SHOT_SETUP, player);
        return;
    }
    if (!FadeOn(player)) {
        const GolferStateCamera* cs = GSI_CamState(player);
        const bool timedOut = cs && cs->timeInMode >= kPreShotCameraTimeOut;
        const bool animating = now == gsi::kAnimBallDrop || now == gsi::kAnimPreHit;
        // The fade starts early enough to finish with the clip: with a fade time of 0.5 and a clip
        // ending at 3.0, it would start just after 2.5. While either clip plays, a ready camera
        // alone does not start it.
        const bool clipDone = animating && g && g->clock.current > g->clock.end - kPreShotFadeTime;
        if (timedOut || (!animating && ready) || clipDone) GSI_CamFadeOut(player, kPreShotFadeTime);
    }
}

// Restoring the saved ball undoes what carrying, dropping and settling did to it. The fade in is
// requested only if the view is fading or faded, since the early way out may come without a fade.
void STATEFUNC_PreShotExit(PlayerNumber_t player) {
    Ball(player) = GetGamePlayer(player)->savedPreShotBall;
    if (TCharacter* c = GP(player)->character) c->preShotBallHeld = 0;
    if (FadingOrFaded(player)) GSI_CamFadeIn(player, kPreShotFadeTime);
    EVENT_Trigger(player, 82, nullptr, 0);
}

// ---- the cut-scene states (no path enters them) --------------------------------------------------------------

void STATEFUNC_TrinityCutSceneNISInit(PlayerNumber_t) {}
void STATEFUNC_TrinityCutSceneNISUpdate(PlayerNumber_t) {}
void STATEFUNC_TrinityCutSceneNISExit(PlayerNumber_t) {}
// The cut-scene state hands its three phases to the cut-scene database.
void STATEFUNC_CutSceneNISInit(PlayerNumber_t player) {
    // If the database does not exist, this phase and the other two do nothing.
    if (CutSceneDBManager* db = CutSceneDBManager::ms_Singleton) db->InitCutscene(player);
}
void STATEFUNC_CutSceneNISUpdate(PlayerNumber_t player) {
    if (CutSceneDBManager* db = CutSceneDBManager::ms_Singleton) db->UpdateCutscene(player);
}
void STATEFUNC_CutSceneNISExit(PlayerNumber_t player) {
    if (CutSceneDBManager* db = CutSceneDBManager::ms_Singleton) db->ExitCutscene(player);
}

// ---- ShotSetup --------------------------------------------------------------------------------------------

void STATEFUNC_ShotSetupInit(PlayerNumber_t player) {
    GameModeBase* mode = Mode();
    GolferBody* g = GSI_Golfer(player);
    PhysicsBall_t& ball = Ball(player);
    const bool preShotAnims = mode && mode->GetPreShotAnimationsMode() != 0;
    // Only a computer player stays in this state long enough to need its own camera and reset
    // blenders; other players leave on the first update.
    if (Computer(player)) {
        GSI_CamSetMode(player, preShotAnims ? CAMMODE_SHOTSETUP : CAMMODE_SWING);
        Character_ResetBlenders(GP(player)->character);
        if (g) g->characterFlags |= 0x20cu;
    }
    if (preShotAnims) GSI_RequestAnim(player, gsi::kAnimAddressHold);
    Hint(229);
    GetGamePlayer(player)->savedPreShotBall = ball;
    // The saved copy is marked as moving while the live ball is set to rest. The copy is also
    // taken before BallBookkeeping runs below, so it keeps the earlier launch values.
    GetGamePlayer(player)->savedPreShotBall.motionState = 1;
    ball.motionState = 0;
    GameEffects_ResetGameEffectSettings();
    // The count of players comes from saved settings: never more than the four records.
    const int32_t n = GLOBALS_getNumberOfPlayers();
    if (n > 4) Diag_Printf("shot set-up: %d players in the settings; four swings set up", static_cast<int>(n));
    // Sets up the swing of each player in the game, not just the one about to play. A count of 6
    // still stops after index 3.
    for (PlayerNumber_t p = 0; p < n && p < 4; ++p) SW_vInitSwing(p);
    GetGamePlayer(player)->swingInitialised = 1;
    ZeroAimMomentums(player);
    if (mode && mode->GetAIPreshotSetup()) PlaceBall_ResetMarker(player);
    // PreShotInit moves only face state 0 on to 1, so states 4 and 5 can last until here.
    if (GSI_FaceState(player) == 4 || GSI_FaceState(player) == 5) {
        CharacterState_ResetMTAState(GP(player)->character, 1);
        GSI_SetFaceState(player, 1);
    }
    BallBookkeeping(player);
    gGolferStatePlayer[player].initialDistanceToPin = DistanceToPin(player);
    // Practice returns a reference, so this clears all the player's practice flags.
    Practice(player) = 0;
    EVENT_Trigger(player, 6, nullptr, 0);
}

void STATEFUNC_ShotSetupUpdate(PlayerNumber_t player) {
    if (!Computer(player)) {
        GOLFERSTATE_Switch(GSTATE_SWING, player);
        return;
    }
    // A reference, so the time adds up across frames. ShotSetupInit does not zero it; the count
    // relies on PreShotInit having done so.
    float& timer = gGolferStatePlayer[player].aiSetupTimer;
    timer += gg.frameTime;
    const bool done = AIThink(player, false, false);
    const float first = Tutorial() ? 3.0f : 1.0f;
    CameraController_t* cc = GSI_Camera(player);
    // A plan ready after 0.4 seconds still waits until the timer passes 1 second, or 3 in the
    // tutorial, and for the set-up camera to finish. Past 4 seconds the swing begins whatever the
    // plan or camera is doing.
    if ((done && timer > first && (!cc || GolfCamera_IsSetUpCameraDone(cc))) || timer > 4.0f) {
        // When time runs out on an unfinished plan, this call asks for a decision now, before
        // ScrewItUp and the swing use it.
        if (!done) AIThink(player, true, false);
        if (AIBrain* brain = Brain(player)) brain->ScrewItUp();
        GOLFERSTATE_Switch(GSTATE_SWING, player);
    }
}

// Computer players get no display change here, as PreShotInit has already turned theirs on. In
// mode 8 or on lie 12 nothing is turned on for a human either.
void STATEFUNC_ShotSetupExit(PlayerNumber_t player) {
    if (gg.mode == 8 || Ball(player).lie == 12) return;
    if (Human(player)) {
        GUI_ToggleUI(player, 1);
        if (GolferBody* g = GSI_Golfer(player)) g->characterFlags |= 0x20cu;
    }
}
