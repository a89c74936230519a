// Swing, ReplaySwing and Simulate: a shot from address to the ball at rest. Swing feeds the controller
// to the flick detector and steps the swing sub-states, and at impact goes on to a live follow-up or a
// dramatic swing replay; ReplaySwing plays the swing again and launches the ball when the last replay
// reaches impact; Simulate moves the ball every frame until it stops, then books the stroke.
#include <cmath>

#include "ai/Event.h"
#include "ai/Expert.h"
#include "audio/Gaud.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverTrainingEvent.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/Misc.h"
#include "core/Rumble.h"
#include "course/DynObj.h"
#include "course/EnvironmentEffectManager.h"
#include "course/SFX.h"
#include "game/CourseTable.h"
#include "anim/CharacterState.h"
#include "anim/Skeleton.h"
#include "anim/SKALib.h"
#include "golferstate/BallTraceLine.h"
#include "golferstate/GolferStatesInternal.h"
#include "golferstate/Replay.h"
#include "hud/GUISwingAnalyzer.h"
#include "hud/GameEffects.h"
#include "hud/HudMovie.h"
#include "hud/ShotClock.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "shot/FlickSwing.h"
#include "shot/Physics.h"
#include "shot/PlaceBall.h"
#include "shot/Swing.h"
#include "shot/SwingModel.h"
#include "shot/Wind.h"

using namespace gs;

int32_t practiceDelayCounter = 0;
float sPinAlpha[2] = {1.0f, 1.0f};
uint8_t replaySwingAtStart = 0;

namespace {

// The sound-effect sequences the swing states destroy (with their containers, at once).
constexpr uint64_t kStateSequencers = 0x00000000FFFFFFFCull;

void StopRumble(PlayerNumber_t p) {
    if (!LocalHuman(p)) return;
    const int32_t ch = Shot(p)->controller;
    Input_vVibrateBuzz(ch, 0);
    Input_vVibrateWave(ch, 0);
}
// Super slow motion at the replay speed the player's camera asks for.
void ReplaySlowMotion(PlayerNumber_t p) {
    if (CameraController_t* cc = GSI_Camera(p)) GameEffects_SetSuperSlowMo(1, GolfCamera_ReplaySwingSpeed(cc, p), p);
}
// Runs the player's current swing sub-state; true when the ball was struck this frame. The record's
// swing-phase word then follows the sub-state, so the pointer cursor's display rule (hide while a swing
// is under way, show at rest) agrees with this state's own within the frame.
bool RunSubState(PlayerNumber_t p) {
    SW_sSwingData* sw = SW_GetSwingData(p);
    if (sw->subState < 0 || sw->subState > 6) {
        Diag_Printf("swing: player %d is in sub-state %d, not 0-6; back to Idle", static_cast<int>(p),
                    static_cast<int>(sw->subState));
        sw->subState = SW_STATE_IDLE;
    }
    const bool struck = SW_gfSwingFxns[sw->subState](p);
    if (GamePlayer* g = GetGamePlayer(p)) g->swingPhase = sw->subState;
    return struck;
}
// The club head's top speed in the down swing, kept in the shot record (the frame of the strike counts):
// from its movement between frames, in miles an hour. A golfer without a character has no club head.
void TrackClubHeadSpeed(PlayerNumber_t p, bool downSwing) {
    GolferStatePlayer& st = gGolferStatePlayer[p];
    const GolferBody* g = GSI_Golfer(p);
    const TSkeleton* s = g && g->character ? g->character->skeleton : nullptr;
    const int32_t bone = s && s->matrices ? SKEL_BoneIndex(s, IG_driver_head) : -1;
    const bool known = downSwing && bone >= 0 && bone < s->numBones;
    if (known && st.clubHeadKnown && gg.frameTime > 0.0f) {
        float d2 = 0.0f;
        for (int k = 0; k < 3; ++k) {
            const float d = s->matrices[bone][3][k] - st.clubHead[k];
            d2 += d * d;
        }
        constexpr float kYardsASecondToMph = 3600.0f / 1760.0f;
        const float mph = std::sqrt(d2) / gg.frameTime * kYardsASecondToMph;
        CoreShotInfo_t* shot = Shot(p);
        if (mph > shot->swingSpeed) shot->swingSpeed = mph;
    }
    st.clubHeadKnown = known ? 1 : 0;
    if (known)
        for (int k = 0; k < 3; ++k) st.clubHead[k] = s->matrices[bone][3][k];
}
void FeedDetector(PlayerNumber_t p) {
    if (!Human(p) || !GSI_Golfer(p)) return;
    const int32_t sub = SW_GetSwingData(p)->subState;
    const unsigned char active = (sub >= 1 && sub <= 5) || ReplayMode() ? 1 : 0;
    rvlController.Update(p, Shot(p)->controller, GSI_BackswingAmount(p), active);
}
void PassClubToCharacter(PlayerNumber_t p) {
    if (GolferBody* g = GSI_Golfer(p)) {
        g->club = Shot(p)->club;
        g->shotType = Shot(p)->shotType;
        g->clock.flags &= ~(kSKATimePaused | kSKATimePaused2);
    }
}
// The camera asks for the replayed swing to start at the clip's beginning.
bool ReplayFromStart(PlayerNumber_t p) {
    CameraController_t* cc = GSI_Camera(p);
    return cc && GolfCamera_StartReplayAnimAtStart(cc, p);
}
// Restarts the swing clip for a replay: from its start when the camera asks for it, else from halfway
// between the swing profile's end and the impact tag; follow-through, then swing done. A golfer without
// a character restarts its timeline from the start or the top.
void RestartReplayClip(PlayerNumber_t p) {
    GolferBody* g = GSI_Golfer(p);
    if (!g) return;
    g->current = g->target = gsi::kAnimFollowThrough;
    if (TCharacter* c = g->character) {
        CharacterState_AddSKABlendData(c, 1, kSKAState_Swing, kSKATime_Current,
                                       ReplayFromStart(p) ? kSKATime_ClipStart : kSKATime_SwingRelease,
                                       kSKATime_AfterChannels, 0.0f, SKABlend_Linear, 1,
                                       kCharAnimState_SwingDone, kSKATime_AfterChannels, nullptr);
        c->channelMarker = 2;
    } else {
        g->clock.start = 0.0f;
        g->clock.end = gsi::kSwingClipEnd;
        g->clock.current = ReplayFromStart(p) ? gsi::kSwingTagStart : gsi::kSwingTagTop;
        g->clock.flags &= ~(kSKATimeBackwards | kSKATimePaused | kSKATimePaused2 | kSKATimeReachedEnd);
        g->tags[0] = TCharacterTag{1, gsi::kSwingTagStart, {0, 0}};
        g->tags[1] = TCharacterTag{1, gsi::kSwingTagTop, {0, 0}};
        g->tags[2] = TCharacterTag{1, gsi::kSwingTagImpact, {0, 0}};
        g->tagMarker = 2;
    }
    g->clock.speed = 1.0f;
    if (gsIKEnabled && g->ik) g->ik->ikWeight = g->ik->hipSwitch = 1.0f;
}

}  // namespace

namespace {
// A replay asked in flight and a mulligan switch the freeze-time cameras off.
void SwitchOffFreezeCameras() {
    if (GolfCamera_IsMatrixCamActive()) GolfCamera_DisableMatrixCam();
    if (GolfCamera_IsSuperZoomCamActive()) GolfCamera_DisableSuperZoomCam();
}
}  // namespace

namespace {
// Fast motion is the effects' fast-ball rate, slow motion their half rate (as the camera scripts set
// them; super slow motion is apart); each change leaves the effects' time-rate mode word at 2.
void EndFastMotion(PlayerNumber_t p) {
    gGameEffectSettings.timeRateMode = 2;
    if (!gGameEffectSettings.fastballOn) return;
    gGameEffectSettings.fastballOn = 0;
    EVENT_Trigger(p, EVENTID_FastMotionEnd, nullptr, 0);
}
void EndSlowMotion(PlayerNumber_t p) {
    gGameEffectSettings.timeRateMode = 2;
    if (!gGameEffectSettings.halfRateOn) return;
    gGameEffectSettings.halfRateOn = 0;
    EVENT_Trigger(p, EVENTID_SlowMotionEnd, nullptr, 0);
}
// The speed buttons in flight: a human holds button 21 for fast motion and presses 30 to cancel the ball
// flight; for a computer player any pad does both. Nothing sets the effects' byte that would disable the
// buttons, so only the game mode decides.
void SpeedButtons(PlayerNumber_t p) {
    GameModeBase* mode = Mode();
    if (!mode || !mode->AllowSpeedSlowButtons()) return;
    const bool human = Human(p);
    const bool fast = human ? Held(p, 21) : AnyPadPressed(0);
    const bool cancel = human ? Pressed(p, 30) && !caddieTipUp : AnyPadPressed(0);
    if (cancel)
        if (CutawayMgr* cut = CutawayMgr::ms_Singleton) cut->CancelBallFlight(1, p);
    if (fast == (gGameEffectSettings.fastballOn != 0)) return;
    if (fast) {
        gGameEffectSettings.fastballOn = 1;
        EVENT_Trigger(p, EVENTID_FastMotionStart, nullptr, 0);
        gGameEffectSettings.timeRateMode = 2;
        EndSlowMotion(p);
    } else {
        EndFastMotion(p);
    }
}
}  // namespace

void GolferStates_RumbleStep(PlayerNumber_t p) {
    GolferStatePlayer& s = gGolferStatePlayer[p];
    if (!LocalHuman(p) || !s.rumbleActive) return;
    if (s.rumbleCountdown < 1) {
        StopRumble(p);
        s.rumbleActive = 0;
        s.rumbleCountdown = 0;
    } else {
        --s.rumbleCountdown;
    }
}

// ---- Swing ------------------------------------------------------------------------------------------------

void STATEFUNC_SwingInit(PlayerNumber_t player) {
    GamePlayer* gp = GP(player);
    CoreShotInfo_t* shot = Shot(player);
    GameModeBase* mode = Mode();
    if (InPracticeSwing(player)) GSI_CamSetMode(player, CAMMODE_HOLD);
    gUserCanOpenKeyboard = 1;
    if (GSI_CamMode(player) == CAMMODE_SHOTSETUP && Computer(player) && !Tutorial()) GSI_ResetAnim(player);
    SFXSequencer_DestroyAll(kStateSequencers, 1);
    const bool mulligan = gp->flagBytes[kFlagShotMulligan] != 0;
    if (mulligan && Human(player)) {
        EVENT_Trigger(player, 84, nullptr, 0);
        Character_ResetBlenders(gp->character);
        GSI_RequestAnim(player, gsi::kAnimFidget);
    }
    GSI_RequestAnim(player, gsi::kAnimFidget);
    if (mode) mode->OverrideShotReset(player);
    PassClubToCharacter(player);
    if (!GetGamePlayer(player)->swingInitialised) {
        SW_vInitSwing(player);
        GetGamePlayer(player)->swingInitialised = 1;
    }
    // The HUD's two swing-stick bytes follow the shot record; after a mulligan the ones the player set
    // meanwhile are kept: written back into the current golfer's record and the current profile.
    if (!mulligan) {
        gUIHud.mLeftStickMirror = shot->leftSwingStick;
        gUIHud.mRightStickMirror = shot->rightSliceSwingStick;
    } else if (gUIHud.mLeftStickMirror != shot->leftSwingStick ||
               gUIHud.mRightStickMirror != shot->rightSliceSwingStick) {
        const PlayerNumber_t current = GameMgr()->GetGameData()->GetCurrentGolfer();
        if (current >= 0 && current < 4) {
            CoreShotInfo_t* own = Shot(current);
            own->leftSwingStick = gUIHud.mLeftStickMirror;
            own->rightSliceSwingStick = gUIHud.mRightStickMirror;
        }
        if (UserInfo* profile = GetCurrentUserInfo()) {
            profile->mSwitchSticksChoice1 = gUIHud.mLeftStickMirror;
            profile->mSwitchSticksChoice2 = gUIHud.mRightStickMirror;
        }
    }
    // A human's strength comes from the swing about to start. A computer's swing never sets one: its
    // strength is the one its brain decided (and spoiled) in the shot set-up, so it is kept.
    if (!ReplayMode() && !Computer(player)) shot->strength = 0.0f;
    PlaceBall_ResetMarker(player);
    EXPERT_AdjustTargetForClub(player, shot, shot->shotType, shot->club);
    Hint(229);
    CutawayMgr* cut = CutawayMgr::ms_Singleton;
    if (cut) cut->CancelBallFlight(0, player);
    GSI_CamSetMode(player, CAMMODE_SWING);
    GameEffects_ResetGameEffectSettings();
    if (Computer(player)) {
        Character_ResetBlenders(gp->character);
        if (GolferBody* g = GSI_Golfer(player)) g->characterFlags |= 0x20cu;
    }
    ZeroAimMomentums(player);
    Gaud_InitSwing(player);
    // The swing measures its own club-head speed.
    shot->swingSpeed = 0.0f;
    gGolferStatePlayer[player].clubHeadKnown = 0;
    Emotion_ResetSuspenseMeter(player);
    EVENT_Trigger(player, 43, nullptr, 0);
    Emotion_UpdatePlayerEmotion(player);
    Emotion_BeginSwing(player);
    gGolferStatePlayer[player].swingIdleTimer = 0.0f;
    // The pre-shot HUD: a caddie tip, a queued difficulty-proofing message and the mode's messages.
    if (!mulligan && Human(player) && !(Practice(player) & kPracticeOn))
        if (GameModeBase* mode = GameMgr()->GetGameMode(); mode && mode->AllowCaddieTips()) GUI_ShowPreSwingHud(player);
    if (AICore::ms_Singleton) AICore::ms_Singleton->CreatePhantom(player);
    Hint(231);
    if (shot->ball.lie == 0 && !(Practice(player) & kPracticePutt)) DynObj_TeeAdd(shot->ball.position, player, 1);
    gp->flagBytes[kFlagShotMulligan] = 0;
    gGolferStatePlayer[player].playerByte = 0;
    gp->replayWord = 0;
    EVENT_Trigger(player, 7, nullptr, 0);
    if (mode) {
        mode->TriggerHighPressureMoment(player);
        if (mode->IsHighPressureMoment())
            mode->HighPressureMoment();
        else
            BlurOff();
    }
    if (!(Practice(player) & kPracticeOn)) ShotClock_Start();
}

void STATEFUNC_SwingUpdate(PlayerNumber_t player) {
    CoreShotInfo_t* shot = Shot(player);
    SW_sSwingData* sw = SW_GetSwingData(player);
    GameModeBase* mode = Mode();
    // The tutorial's training event shows its instruction panel over the swing: a panel asked for is
    // shown; while one is up, button 8 shows the next sub-screen or closes the panel, and the swing waits.
    GameModeDriver* driver = GMDriverMgr() ? GMDriverMgr()->GetGameModeDriver() : nullptr;
    void* training = nullptr;
    if (driver && driver->QueryInterface(GM_DRIVER_TRAINING, training) && training) {
        auto* event = static_cast<GameModeDriverTrainingEvent*>(training);
        if (event->m_textRequested)
            Hint(383);
        else if (event->m_textShowing && AnyPadPressed(8))
            Hint(event->AdvanceSubScreen() ? 383 : 384);
        if (event->m_textShowing) return;
    }
    GolferStates_RumbleStep(player);
    if (caddieTipUp || gIsReactiveKorvoProofingMessageUp) {
        if (mode) mode->HighPressureMoment();
        return;
    }
    FeedDetector(player);
    const bool struck = RunSubState(player);
    TrackClubHeadSpeed(player, struck || sw->subState == SW_STATE_DOWNSWING);

    float& idle = gGolferStatePlayer[player].swingIdleTimer;
    idle += gg.frameTime;
    if (AnyPadPressed(0) || sw->subState != SW_STATE_IDLE) idle = 0.0f;
    if (idle >= 10.0f) idle = 0.0f;

    if (!struck && shot->shotType == 0) {
        const float dx = shot->ball.position[0] - Ter_GetCupLocation(mode ? mode->CurrentHoleFlagIndex() : 0)[0];
        const float dz = shot->ball.position[2] - Ter_GetCupLocation(mode ? mode->CurrentHoleFlagIndex() : 0)[2];
        if (dx * dx + dz * dz >= 0.25f) Hint(374);
    }
    // The swish follows the club through the swing; a putt makes none.
    if (shot->club != kClubPutter) Gaud_UpdtSwing(player);
    // A mode that hides the HUD during the swing shows it again only at rest, outside practice.
    if (mode && mode->HideUIOnSwing()) {
        const bool idle = sw->subState == SW_STATE_IDLE;
        if (GUI_UIVisible(player)) {
            if (!idle) GUI_ToggleUI(player, 0);
        } else if (idle && GSI_CamMode(player) != CAMMODE_ELLIPSEORBIT && !(Practice(player) & kPracticeOn)) {
            GUI_ToggleUI(player, 1);
        }
    }
    GUI_UpdateSwingAnalyzer(player);
    if (mode) mode->SwingUpdateGUI(player);
    if (struck && !(Practice(player) & kPracticeOn)) ShotClock_Stop();

    if (!struck && Human(player) && !gg.replaying && sw->subState == SW_STATE_IDLE) {
        AIPhantomThink();
        const uint8_t practice = Practice(player);
        if ((practice & kPracticePutt) &&
            (gGolferStatePlayer[player].practicePuttsLeft <= 0.0f || (practice & kPracticeExit))) {
            Input_vEatControllerButtonPress(shot->controller, static_cast<PadButtons_e>(87));
            STATEFUNC_TogglePracticeMode(player, 0);
        } else if (Pressed(player, 6) || (Held(player, 6) && gg.stateBytes[0])) {
            if (mode && !mode->AllowShotReset()) {
                ZeroAimMomentums(player);
            } else {
                bool atCup = false;
                if (mode) {
                    if (gg.stateBytes[0] && Pressed(player, 81))
                        atCup = mode->PickTarget(player);
                    else
                        atCup = mode->PickPrevTarget(player);
                }
                if (atCup || shot->shotType == 0) {
                    if (AIBrain* brain = AICore_GetBrain(player, 0))
                        brain->SetupShot(Ter_GetCupLocation(mode ? mode->CurrentHoleFlagIndex() : 0));
                } else {
                    AIInitialSetup(player, false, 0);
                }
                if (mode) mode->OverrideShotReset(player);
                PassClubToCharacter(player);
                GSI_ResetAnim(player);
                GSI_RequestAnim(player, gsi::kAnimFidget);
                PlaceBall_ResetMarker(player);
                Hint(229);
                Hint(231);
                Hint(228);
                ZeroAimMomentums(player);
                if (CameraController_t* cc = GSI_Camera(player)) CameraController_ResetAimMarkerInSwingCamera(cc, player);
            }
        } else if (mode && !ReplayMode() && ModeType() != 13 && Pressed(player, 87) &&
                   !(GLOBALS_GetVisualAidVal(8) != 0 && shot->shotType == 0)) {
            // The popup manager's first flag that also gates this press is set by nothing: it counts as set.
            STATEFUNC_TogglePracticeMode(player, (Practice(player) & kPracticeOn) ? 0 : 1);
        } else {
            GM_CheckForShotChanges(player);
        }
    }

    if (struck) {
        if (InPracticeSwing(player)) GSI_CamSetMode(player, CAMMODE_SWING);
        GM_BallHit(player);
        Misc_SetSeedFunc(RANDOM_CORE, gg.shotSeed);
        Misc_SetSeedFunc(RANDOM_ANIM, gg.shotSeed);
        CameraController_t* cc = GSI_Camera(player);
        if (!(Practice(player) & kPracticeOn)) {
            if (cc) GolfCamera_ChooseSpecialSwing(cc, player);
            if (!cc || cc->m_SpecialSwing == CAMSPECIAL_NONE) EVENT_Trigger(player, 60, nullptr, 0);
        }
        const bool threeShot = cc && mode && mode->Allow3ShotCam() &&
                               (GolfCamera_Choose3ShotCam(cc, player) || GolfCamera_Choose3ScreenCam(cc, player) ||
                                GolfCamera_ChooseHeartBeatCam(cc, player) || GolfCamera_ChooseShutterCam(cc, player));
        GOLFERSTATE_Switch(threeShot ? GSTATE_REPLAY_SWING : GSTATE_SIMULATE, player);
        Gaud_SwingBallHit(player, threeShot ? 1 : 0);
    }
    if (mode) mode->HighPressureMoment();
}

void STATEFUNC_SwingExit(PlayerNumber_t player) {
    GetGamePlayer(player)->swingInitialised = 0;
}

void STATEFUNC_TogglePracticeMode(PlayerNumber_t player, unsigned char on) {
    uint8_t& practice = Practice(player);
    practice &= static_cast<uint8_t>(~kPracticeExit);
    const bool putt = Shot(player)->shotType == 0;
    if (!on) {
        practice = 0;
        gUIHud.ShowPuttPreview(0);
        if (!putt) gHudMovie->Call("gotoAndPlay", "iHud.fullScreenLayerClip.puttCamClip", "lOk");
        if (Shot(player)->ball.lie == 0) DynObj_TeeAdd(Shot(player)->ball.position, player, 1);
        numPracticePuttPoints = 0;
        gHudMovie->SetInt("iHud.fullScreenLayerClip.targetInfoClip._visible", 0);
        return;
    }
    if (putt && gGolferStatePlayer[player].practicePuttsLeft <= 0.0f) return;
    practice |= kPracticeOn;
    if (putt)
        practice |= kPracticePutt;
    else
        practice &= static_cast<uint8_t>(~kPracticePutt);
    if (Shot(player)->ball.lie == 0 && !putt) DynObj_TeeHide(player, 1);
}

// ---- ReplaySwing ------------------------------------------------------------------------------------------

void STATEFUNC_ReplaySwingInit(PlayerNumber_t player) {
    GamePlayer* gp = GP(player);
    GolferBody* g = GSI_Golfer(player);
    if (g) g->characterFlags |= 0x20cu;
    GSI_ResetAnim(player);
    replaySwingAtStart = 0;
    CameraController_t* cc = GSI_Camera(player);
    if (!(gp->replayWord & kReplayStateForbidden)) {
        RestartReplayClip(player);
        if (ReplayFromStart(player)) replaySwingAtStart = 1;
    } else if (g) {
        // A tap-in is not replayed: the golfer plays its putt result and the ball goes at once.
        g->current = g->target = gsi::kAnimSwingDone;
        g->tags[2].active = 0;
    }
    if (cc) GolfCamera_SetSpecialSwingAnimTimeScale(cc, player);
    if (!gg.replaying) {
        SFXSequencer_DestroyAll(kStateSequencers, 1);
        const int32_t camMode = cc && GolfCamera_Choose3ScreenCam(cc, player)     ? CAMMODE_THREESCREEN
                                : cc && GolfCamera_ChooseHeartBeatCam(cc, player) ? CAMMODE_HEARTBEAT
                                : cc && GolfCamera_ChooseShutterCam(cc, player)   ? CAMMODE_SHUTTER
                                                                                  : CAMMODE_REPLAYSWING;
        GSI_CamSetMode(player, camMode);
    } else {
        GSI_CamSetMode(player, CAMMODE_SWING);
    }
    if (Ball(player).lie == 0) DynObj_TeeAdd(Ball(player).position, player, 1);
    GameEffects_ResetGameEffectSettings();
    GameEffects_ResetGameEffectTimeSettings();
    ReplaySlowMotion(player);
    Hint(281, 1);
}

void STATEFUNC_ReplaySwingUpdate(PlayerNumber_t player) {
    ReplaySlowMotion(player);
    // The replayed swing swishes as the live one did, when that one was a fast swing (club-head speed in
    // miles an hour) with a club.
    constexpr float kSwishingSwingSpeed = 35.0f;
    if (Shot(player)->club != kClubPutter && Shot(player)->swingSpeed > kSwishingSwingSpeed) Gaud_UpdtSwing(player);
    GolferBody* g = GSI_Golfer(player);
    if (g && g->tags[2].active && g->clock.current < g->tags[2].time) return;
    CameraController_t* cc = GSI_Camera(player);
    if (!gg.replaying && cc && GolfCamera_NumCompletedReplayCams(cc) < GolfCamera_HowManyReplaySwings(cc)) {
        GolfCamera_PickNextSwingReplayCam(cc, player);
        RestartReplayClip(player);
        SFXSequencer_DestroyAll(kStateSequencers, 1);
        return;
    }
    if (!gg.replaying) {
        EVENT_Trigger(player, 10, nullptr, 1);
        if (cc) GolfCamera_Choose3ScreenCam(cc, player);
    }
    if (g && g->ik && gsIKEnabled && g->ik->ikWeight > 0.0f) g->ik->ikWeight = g->ik->hipSwitch = 0.25f;
    if (g) g->tags[2].active = 0;
    SW_vImpact(player);
    GOLFERSTATE_Switch(GSTATE_SIMULATE, player);
    Gaud_SwingBallHit(player, 0);
}

int32_t GolferStates_ReplayedSwingPhase(PlayerNumber_t player) {
    const GolferBody* g = GSI_Golfer(player);
    if (!g) return SW_STATE_IDLE;
    const float now = g->clock.current;
    if (g->tags[1].active && now < g->tags[1].time) return SW_STATE_BACKSWING;
    if (g->tags[2].active && now < g->tags[2].time) return SW_STATE_DOWNSWING;
    return SW_STATE_IDLE;
}

void STATEFUNC_ReplaySwingExit(PlayerNumber_t player) {
    if (gg.mode == 7) return;
    EndSlowMotion(player);
    GameEffects_SetSuperSlowMo(0, 0.0f, player);
    GolfCamera_DisableSlowMoSingCam();
    GSI_SetClipRate(player, 1.0f);
    CameraController_t* cc = GSI_Camera(player);
    if (gg.mode != 8 && cc && cc->m_SpecialSwing != CAMSPECIAL_NONE) EVENT_Trigger(player, 60, nullptr, 1);
}

// ---- Simulate ---------------------------------------------------------------------------------------------

void STATEFUNC_SimulateInit(PlayerNumber_t player) {
    GolferStatePlayer& st = gGolferStatePlayer[player];
    st.simulateFrames = 0;
    PhysicsBall_t& ball = Ball(player);
    if (gg.replaying && GetGamePlayer(player)->savedPreShotBall.motionState == 0)
        Emotion_PostShotUpdate(player, 1);
    else
        GetGamePlayer(player)->savedPreShotBall = ball;
    GetGamePlayer(player)->shotFlagWord |= kShotFlagUnderWay | 0x80u | 0x100u;
    CameraController_t* cc = GolferStates_SkillZoneClockRanOut() ? nullptr : GSI_Camera(player);
    if (cc) {
        if (GolfCamera_ShouldSwitchToBallFlight(cc, player))
            GSI_CamSetMode(player, CAMMODE_BALLFLIGHT);
        else if (GolfCamera_ChooseSwitchOnImpactReplayCam(cc))
            GolfCamera_PickNextSwingReplayCam(cc, player);
    }
    Emotion_BeginFlight(player);
    GameEffects_ScriptedTorrexBallHitTrigger(player);
    st.playerByte = 0;
    GolferStates_RumbleStep(player);
    if (GolferStateCamera* cs = GSI_CamState(player)) {
        cs->shotFinished = 0;
        cs->shotFinishedTimer = 0.0f;
        cs->secondTimer = 0.0f;
    }
    IGameData* d = GameMgr()->GetGameData();
    if (CourseTable::getCourseID(d->GetCurrentCourse()) == FourCC("ZOZI") && d->GetCurrentHole() == 2 &&
        ball.motionState != kBallLost) {
        sMinFloorOn = 1;
        sMinFloorHeight = -70.0f;
    } else {
        sMinFloorOn = 0;
        sMinFloorHeight = 0.0f;
    }
}

void STATEFUNC_SimulateUpdate(PlayerNumber_t player) {
    GamePlayer* gp = GP(player);
    CoreShotInfo_t* shot = Shot(player);
    PhysicsBall_t& ball = shot->ball;
    GolferStatePlayer& st = gGolferStatePlayer[player];
    GameModeBase* mode = Mode();
    ++st.simulateFrames;
    if (GolfCamera_IsFreezeTimeActive()) return;

    bool moving = true;
    if (!InPracticeSwing(player)) moving = GM_SimulateBallMovement(player);
    GolferStates_RumbleStep(player);

    const int32_t ch = shot->controller;
    if (ch >= 0 && ch < kInputChannels)
        if (const KPADStatus* k = Input_GetKPADStatus(ch, nullptr))
            if (k->trig & 0x400u) practiceDelayCounter = 0;

    // The end of the shot; each condition is tested only while those before it hold.
    const bool stopped = !moving || Physics_BallIsStopped(&ball);
    GolferStateCamera* cs = GSI_CamState(player);
    bool ended = false;
    if ((stopped || (cs && cs->shotFinished)) && cs && cs->shotFinishedTimer > 0.5f) {
        // The camera objects keep no hold byte (it counts as clear), so a lost ball ends on the delay
        // counter alone and any other ball also waits for the second timer.
        if (ball.motionState != kBallLost)
            ended = cs->secondTimer > 2.0f && --practiceDelayCounter < 1;
        else
            ended = --practiceDelayCounter < 1;
    }
    if (ended) {
        const bool practice = (Practice(player) & kPracticeOn) != 0;
        if (stopped) GSI_CamSetMode(player, CAMMODE_SHOTSELECTFLIGHT);
        if (!practice) GM_PlayerTookShot(player);
        gg.replaying = 0;
        GameEffects_EndTorrex(player);
        if (!practice) {
            GOLFERSTATE_Switch(ball.lie == 12 ? GSTATE_IN_THE_HOLE : GSTATE_SHOW_YARDAGE, player);
        } else {
            const int32_t shotLie = ball.shotLie;
            const int32_t before = ball.previousMaterial;
            Physics_InitBall(&ball, shot->startPosition, player, 0);
            ball.shotLie = shotLie;
            ball.previousMaterial = before;
            GSI_CamSetMode(player, CAMMODE_SWING);
            const bool practiceSwing = InPracticeSwing(player);
            GOLFERSTATE_Switch(GSTATE_SWING, player);
            if (practiceSwing) ball.motionState = 0;
            if (ball.motionState != kBallLost) ball.motionState = 0;
            if (gp->replayWord & kReplayStateForbidden) ball.lie = 12;
        }
        if (cs) cs->shotFinished = 1;
        return;
    }

    if (Human(player) && GSI_Golfer(player)) {
        FeedDetector(player);
        RunSubState(player);
    }
    const uint8_t practice = Practice(player);
    if (practice & kPracticeOn) {
        if (((practice & kPracticePutt) && st.practicePuttsLeft <= 0.0f) || Pressed(player, 22)) ball.motionState = 0;
        if ((Pressed(player, 5) || Pressed(player, 87)) && !ReplayMode() && ModeType() != 13) {
            ball.motionState = 0;
            Practice(player) |= kPracticeExit;
        }
        if (InPracticeSwing(player)) ball.motionState = 0;
    }
    Emotion_UpdateSuspenseMeter(player);
    SpeedButtons(player);

    if (Human(player) && !Tutorial() && !InPracticeSwing(player)) {
        if (gg.replaying && currentReplayMoment.valid && Pressed(player, 22) && !GM_ShotClockForbids(player) &&
            mode && mode->AllowReplays() && !(gp->replayWord & kReplayStateForbidden) &&
            GOLFERSTATE_GetCurrentState(player) != GSTATE_CONCEDED && !g_GuiIsAwardsShowing) {
            if (GetGamePlayer(player)->savedPreShotBall.motionState != 0) GetGamePlayer(player)->savedPreShotBall.motionState = 1;
            SwitchOffFreezeCameras();
            REPLAY_Play(player);
            GOLFERSTATE_Switch(GSTATE_REPLAY_SWING, player);
        } else if (Pressed(player, 23) && !(gp->replayWord & kReplayStateForbidden) &&
                   GM_PlayerTakeMulligan(player)) {
            gg.replaying = 0;
            if (BallTraceLine* trace = BallTraceLine::GetSingletonPtr()) trace->RecordStop(&Ball(player));
            SwitchOffFreezeCameras();
            // A putt played again draws its perfect-putt value anew, at the odds of the user's bling
            // counter (the profile's skill at granted perfect shots).
            if (Shot(player)->shotType == 0)
                if (UserInfo* user = USERMgr()->GetUserInfo(player))
                    Shot(player)->perfect = EXPERT_Perfect(player, 0, user->mBlingCounter) ? 1 : 0;
        }
    }
}

void STATEFUNC_SimulateExit(PlayerNumber_t player) {
    GolferStatePlayer& st = gGolferStatePlayer[player];
    GetGamePlayer(player)->shotFlagWord &= ~kShotFlagUnderWay;
    Diag_Verbose("simulate player %d: %d frames", static_cast<int>(player),
                 static_cast<int>(st.simulateFrames));
    EndFastMotion(player);
    EndSlowMotion(player);
    if (!gg.replaying && gReplayMgr) gReplayMgr->pending = 0;
    if (BallTraceLine* trace = BallTraceLine::GetSingletonPtr()) trace->RecordStop(&Ball(player));
    Hint(281, 0);
    if ((Practice(player) & kPracticeOn) && (Practice(player) & kPracticePutt)) {
        const float left = std::trunc(st.practicePuttsLeft);
        REPLAY_Restore(player);
        st.practicePuttsLeft = left;
    }
    if (LocalHuman(player)) {
        StopRumble(player);
        st.rumbleActive = 0;
        st.rumbleCountdown = 0;
    }
    if (CameraController_t* cc = GSI_Camera(player)) GolfCamera_TurnOffComicCam(cc, player);
    if (GolferStateCamera* cs = GSI_CamState(player)) cs->shotFinished = 0;
    DynObj_TeeHide(player, 1);
    sMinFloorOn = 0;
    sMinFloorHeight = 0.0f;
    EnvironmentEffectManager::StopFullScreenTintPulse();
    TauntManager::EndOfShotCleanup();
}
