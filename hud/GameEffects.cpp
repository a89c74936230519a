// The in-round presentation effects and the special-meter moments.
#include "hud/GameEffects.h"

#include <algorithm>
#include <cmath>

#include "ai/Event.h"
#include "ai/Expert.h"
#include "ai/GameAnalysis.h"
#include "anim/CharacterState.h"
#include "audio/Gaud.h"
#include "camera/CamPlacement.h"
#include "camera/CameraController.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "camera/DynamicCam.h"
#include "camera/GolfCamera.h"
#include "career/EarningsManager.h"
#include "career/HighScoreRecords.h"
#include "core/GLOBALS.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "core/Rumble.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "game/GameState.h"
#include "golferstate/GolferState.h"
#include "hud/GUI.h"
#include "graphics/DisplayStates.h"
#include "graphics/Primitives.h"
#include "graphics/ViewController.h"
#include "shot/MaterialTypes.h"
#include "shot/Physics.h"
#include "shot/SwingModel.h"

// Bends game time and stages the special-meter moments of a round, all through this one shared
// settings record. A trigger checks that a moment may start, then StartMoment fills the record;
// GameEffects_RenderTorrexEffects advances it on later calls, moving the ramp that drives the
// black bars and the wider field of view. GameEffects_EndTorrex does not stop a moment but marks
// it as ending, and the ramp then runs down until it is over. The time functions read the
// slow-motion, fast-ball and half-rate flags to scale the frame time and to choose how many ball
// steps a frame gets.
GameEffectSettings_t gGameEffectSettings;

namespace {

constexpr int32_t kFrontEnd = 3;
constexpr float kFovWidening = 0.3490659f;  // 20 degrees
constexpr float kLetterBoxHeight = 0.15f;
constexpr float kComicCameraRate = 0.75f;
constexpr int32_t kMaxHeartbeats = 40;
constexpr int32_t kPulseFrames = 5;
constexpr uint32_t kSpecialCameraMoment = 21;
constexpr int32_t kCameraModeMoment = 25;
constexpr int32_t kModeTutorial = 11;
constexpr int32_t kShotFlagTapIn = 8;  // the player record's shot flag of a tapped-in ball

GameEffectSettings_t& S() { return gGameEffectSettings; }

void Raise(PlayerNumber_t p, int32_t id, float* values = nullptr) {
    EVENT_Trigger(p, static_cast<EVENTID_e>(id), values, -1);
}

// Callers divide by this, so a missing or zero rate falls back to 60.
float Fps() { return gg.framesPerSec > 0.0f ? gg.framesPerSec : 60.0f; }

GameModeBase* Mode() { return GameMgr() ? GameMgr()->GetGameMode() : nullptr; }
int32_t ModeType() { return GameMgr() ? GameMgr()->DEPRECATED_GetGameModeID() : 0; }

bool ValidPlayer(PlayerNumber_t p) { return p >= 0 && p < 4 && GetGamePlayer(p) != nullptr; }

// Distance along the ground: the height, element 1, is left out. From (0, 5, 0) to (3, 0, 4) it is
// 5.
float Flat(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

bool LocalHuman(PlayerNumber_t p) {
    const CoreShotInfo_t* shot = ValidPlayer(p) ? GetGamePlayerCoreShotInfo(p) : nullptr;
    return shot && PLR_IsLocalHumanController(shot->controller);
}
// Does not check the player; callers go through LocalHuman first, which has already found the shot
// record.
int32_t ControllerOf(PlayerNumber_t p) { return GetGamePlayerCoreShotInfo(p)->controller; }

int32_t HoleIndex() {
    return GameMgr() ? GameMgr()->GetGameData()->GetCurrentHoleIndex() : -1;
}
// Counts 0 when there is no player or the hole index lies outside 0 to 17, which covers the -1
// HoleIndex gives without a game manager.
int32_t StrokesOnHole(PlayerNumber_t p) {
    const int32_t hole = HoleIndex();
    GamePlayer* gp = GetGamePlayer(p);
    return gp != nullptr && hole >= 0 && hole < 18 ? gp->hole.strokes[hole] : 0;
}

int32_t EndEvent() {
    return S().momentKind == kTorrexScripted ? EVENTID_ScriptedTorrexEnd : EVENTID_PredictedTorrexEnd;
}
int32_t StartEvent() {
    return S().momentKind == kTorrexScripted ? EVENTID_ScriptedTorrexStarted : EVENTID_PredictedTorrexStarted;
}

// The end event goes out only if the flag was set, so a repeated call raises nothing.
void EndHalfRate(PlayerNumber_t p) {
    if (S().halfRateOn) {
        Raise(p, EVENTID_SlowMotionEnd);
        S().halfRateOn = 0;
    }
}
void EndFastball(PlayerNumber_t p) {
    if (S().fastballOn) {
        Raise(p, EVENTID_FastMotionEnd);
        S().fastballOn = 0;
    }
}

// The conditions both kinds of moment need to start.
bool MomentMayStart(PlayerNumber_t p) {
    if (!ValidPlayer(p)) return false;
    if (!GolfCamera_AllowSpecialCameraType(kSpecialCameraMoment)) return false;
    if (gg.replaying || gg.demo) return false;
    if (GameMgr() && GameMgr()->GetGameData()->IsUsingSplitScreen()) return false;
    GameModeBase* mode = Mode();
    if (!mode || !mode->m_specialMeterMoments) return false;
    // A moment that is ending still counts as active, so a new one has to wait until its ramp has
    // run out.
    if (S().momentActive) return false;
    return !PLR_IsAIPlayer(p);
}

// The limit itself is still allowed: the rule applies from one stroke above kGMShotLimit, and not
// in the tutorial.
bool PickUpApplies(int32_t strokes) {
    GameModeBase* mode = Mode();
    return ModeType() != kModeTutorial && mode && mode->m_strokeLimit && gg.strokeLimitRule &&
           strokes - 1 >= kGMShotLimit;
}

// A record check without storing: the result beats the course's best entry.
bool BeatsCourseBest(HSR_RecordTypes_t kind, int32_t value, PlayerNumber_t p) {
    HighScoreRecords* book = HighScoreRecords::GetSingletonPtr();
    // Without a record book the code stays HSR_NONE, so nothing counts as a best.
    const int32_t code = book ? book->CheckRecord(kind, value, 0, "", p) : HSR_NONE;
    return code == HSR_COURSE_BEST || code == HSR_ALL_BEST;
}

// The kind and the player must be in place before an event is raised for the moment, because
// StartEvent, EndEvent and the pause toggle read them back from here. The trigger bits are not
// touched; the scripted trigger sets them itself.
void StartMoment(PlayerNumber_t p, int32_t kind) {
    S().momentEnding = 0;
    S().momentActive = 1;
    S().rampTime = 0.0f;
    S().cameraTime = 0.0f;
    S().momentKind = kind;
    S().momentPlayer = p;
    S().momentPaused = 0;
    S().heartbeatBeats = 0;
}

// Tries to move the player's view to a camera sequence that suits the shot. If no controller,
// sequence or link is found the camera stays as it is, and the moment runs on without the change.
// The player must already have been checked.
void ChooseMomentCamera(PlayerNumber_t p, float distance, int32_t lie, uint32_t surface, int32_t state) {
    GamePlayer* gp = GetGamePlayer(p);
    CameraController_t* cc = ViewController_GetCameraControl(gp->viewIndex);
    CameraSequence_t* sequence =
        DynamicCam_ChooseSequence(p, distance, lie, surface, static_cast<CameraShotState_e>(state), 1);
    if (!cc || !sequence) return;
    CameraInterpType_e type = CAMINTERP_SMOOTH;
    float time = 0.0f, speed = 0.0f, nextTime = 0.0f;
    CameraEvent_e next{};
    CameraChainLink* link = DynamicCam_ChooseScriptInSequence(sequence, static_cast<CameraEvent_e>(0), &type, &time,
                                                              &speed, &next, &nextTime, p);
    if (!link) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    // A link that is already playing or queued is not started again, nor is one whose script the
    // look-back rule skips.
    if (link == s.m_pCurLink || link == s.m_pNextLink || CamScript_SkipLookBackCam(&s, link->m_pScript, p)) return;
    const CameraScript_t* script = link->m_pScript;
    if (type == CAMINTERP_CUT && script && script->m_LookTracking >= 1 && script->m_LookTracking <= 7 &&
        gp->shot.shotType != 0 && gp->character) {
        if (Character_GetAnimationState(gp->character) != 10) CharacterState_SetSKAState(gp->character, 15);
    }
    // The sequence is stored before the mode changes, so the controller already holds it when the
    // moment's camera mode is set.
    cc->m_pSequence = sequence;
    CameraController_SetCameraModeOfView(gp->viewIndex, kCameraModeMoment);
}

// Two black bars (alpha 0.5, which an untextured draw doubles) across the whole screen, the top one from 0 to h and the bottom one
// from 1 - h to 1, drawn over everything (no depth test, no depth writes) with the primitive renderer's
// own unit screen coordinates. The primitive viewport is put back afterwards.
void DefaultLetterBoxes(float h) {
    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
    // Written as a negated comparison so that a height that is not a number is refused along with
    // zero and negative ones.
    if (!pr || !(h > 0.0f)) return;
    const float viewport[4] = {pr->fViewportX, pr->fViewportY, pr->fViewportW, pr->fViewportH};
    const int32_t ownTransform = pr->bUseCurrentTransform;
    // The positions below are fractions of the screen, so the caller's own transform must be off
    // while they are drawn; its old value is put back at the end.
    pr->bUseCurrentTransform = 0;
    PR_vSetCurrentViewportToBeFullScreen();
    DS_SDisplayStates& ds = gDisplayStates;
    ds.bZUpdate = 0;
    ds.eZFunc = GX_ALWAYS;
    ds.uiMaterialFlags = DS_MATERIAL_BLEND;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    ds.eBlendMode = GX_BM_BLEND;
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_TEV | DS_CHANGED_BLEND;
    // The new blend and depth states have to be flushed before the bars are added, or they would
    // be drawn with whatever was set earlier.
    DS_vFlushStateChanges();
    // At the full height of 0.15 the bars cover 0 to 0.15 and 0.85 to 1.
    const float bottom = 1.0f - h;
    const float positions[8][4] = {{0, 0, 0, 1}, {1, 0, 0, 1},      {1, h, 0, 1}, {0, h, 0, 1},
                                   {0, bottom, 0, 1}, {1, bottom, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    const float texcoords[8][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0},
                                   {0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}};
    float colours[8][4];
    for (float(&c)[4] : colours) c[0] = c[1] = c[2] = 0.0f, c[3] = 0.5f;
    PR_vAddPrimsToDisplayList(PR_QUADS, positions, colours, texcoords, 8);
    // Depth testing goes back to fixed values, writes on and less-or-equal, not to values saved
    // beforehand.
    ds.bZUpdate = 1;
    ds.eZFunc = GX_LEQUAL;
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE;
    DS_vFlushStateChanges();
    PR_vSetCurrentViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    pr->bUseCurrentTransform = ownTransform;
}

}  // namespace

// The bars are drawn through this pointer, so another drawing function can be put in its place; a
// null pointer draws none.
void (*gGameEffectsLetterBoxHook)(float h) = DefaultLetterBoxes;

// ---- settings ----------------------------------------------------------------------------------------------

void GameEffects_InitGameEffectSettings() {
    // Sets starting values without raising end events or stopping vibration, unlike
    // GameEffects_ResetGameEffectSettings.
    S().slowMoOn = 0;
    S().fastballOn = 0;
    S().halfRateOn = 0;
    S().momentActive = 0;
    S().scriptedCameraOn = 0;
    S().momentPaused = 0;
    S().heartbeatPulseOn = 0;
    S().frameCounter = 0;
    S().scale = 1.0f;
}

void GameEffects_ResetGameEffectTimeSettings() {
    // The flags are dropped directly and no end events are raised. The slow-motion rate and the
    // update divisor keep their values.
    S().slowMoOn = 0;
    S().fastballOn = 0;
    S().halfRateOn = 0;
    S().frameCounter = 0;
}

void GameEffects_ResetGameEffectSettings() {
    GameEffects_ResetGameEffectTimeSettings();
    S().momentPaused = 0;
    S().heartbeatPulseOn = 0;
    // The end event is chosen by the moment's kind and sent to its own player, both still held in
    // the record at this point.
    if (S().momentActive) Raise(S().momentPlayer, EndEvent());
    S().momentActive = 0;
    S().cameraFlag = 0;
    S().scriptedCameraOn = 0;
    S().heldSuccessComment = 0;
    const int32_t players = GetGamePlayerCount();
    // The pulse flag was cleared above, so GameEffects_UpdateGameEffects would no longer switch a
    // running heartbeat off; the vibration has to be stopped here.
    for (PlayerNumber_t p = 0; p < players && p < 4; ++p)
        if (LocalHuman(p)) Input_vStopVibration(ControllerOf(p));
}

// The start event is raised when the effect goes from off to on. A further call while it is on
// changes the rate without an event. A rate below 1 counts as slow motion, and 1 or more as fast
// motion.
void GameEffects_SetSuperSlowMo(uint8_t on, float rate, PlayerNumber_t p) {
    if (on) {
        if (!S().slowMoOn) {
            // Stays all zero for a player who is not valid, so the event still carries a position
            // array.
            float position[4] = {};
            if (ValidPlayer(p))
                for (int k = 0; k < 4; ++k) position[k] = GetGamePlayerCoreShotInfo(p)->ball.position[k];
            Raise(p, rate < 1.0f ? EVENTID_SlowMotionStart : EVENTID_FastMotionStart, position);
        }
        S().slowMoOn = 1;
        S().slowMoRate = rate;
        // The fast ball and the half rate give way to this rate, so they do not multiply with it
        // when it starts. Their own end events are not raised here.
        S().fastballOn = 0;
        S().halfRateOn = 0;
    } else if (S().slowMoOn) {
        S().slowMoOn = 0;
        // Uses the stored rate, not the argument, so the end event matches the rate that was
        // running.
        Raise(p, S().slowMoRate < 1.0f ? EVENTID_SlowMotionEnd : EVENTID_FastMotionEnd);
    }
}

float GameEffects_WholeFrames(float t, float fps) {
    // The first n whose distance to t stops falling is one past the nearest; a frame time of 3.5 frames
    // or more (the main loop keeps it to 4) is 4 frames.
    float previous = std::fabs(0.0f - t);
    for (int32_t n = 1; n <= 4; ++n) {
        const float d = std::fabs(static_cast<float>(n) / fps - t);
        if (!(d < previous)) return static_cast<float>(n - 1);
        previous = d;
    }
    return 4.0f;
}

// Game time moves in whole frames, which are scaled afterwards. At 60 frames a second, 0.034 s
// becomes 2 frames, the half rate makes that 1, and the result is about 0.0167 s. The slow-motion
// rate comes last and applies with the comic camera too. The front end gets its time back
// unchanged.
float GameEffects_AdjustTimeRate(float t) {
    if (gg.mode == kFrontEnd) return t;
    // The comic camera (the three-screen camera) holds game time still with its freeze byte; while it runs,
    // the cut-away's fast ball and the half rate of a moment do not apply.
    const ComicCamMgr_t* comic = GolfCamera_bIs3ScreenCamOn() ? gComicCamMgr : nullptr;
    if (comic && comic->m_bFreeze) return 0.0f;
    const float fps = Fps();
    float frames = GameEffects_WholeFrames(t, fps);
    if (comic) {
        // The character moment the comic camera waits for before it slows time is set by nothing, so it
        // stands at its start and is always reached: an unfrozen comic camera runs time at 0.75.
        frames *= kComicCameraRate;
    } else {
        if (S().fastballOn && CutawayMgr::GetSingletonPtr()) frames *= CutawayMgr::GetSingletonPtr()->GetFastballRate();
        if (S().halfRateOn) {
            frames *= 0.5f;
            // GameEffects_BallUpdatesThisFrame uses this count to skip ball steps, so calling this
            // function more than once a frame would upset the alternation.
            ++S().frameCounter;
        }
    }
    float out = frames / fps;
    if (S().slowMoOn) out *= S().slowMoRate;
    return out;
}

// Gives the number of ball steps for the current frame. Frozen time gives none, and a golfer state
// other than GSTATE_SIMULATE gives one.
int32_t GameEffects_BallUpdatesThisFrame(PlayerNumber_t p) {
    // One step a frame in the front end and while the camera script runs a frozen-time link (the camera
    // then times itself by whole frames).
    if (gg.mode == kFrontEnd || (gGolfCamManager && gGolfCamManager->m_bFreezeTimeLink)) return 1;
    const float fps = Fps();
    const float t = gg.frameTime;
    if (t == 0.0f) return 0;
    if (GOLFERSTATE_GetCurrentState(p) != GSTATE_SIMULATE) return 1;
    // With a divisor of 2 and a frame time of half a frame, counts 1, 2, 3, 4 give 0, 1, 0, 1
    // steps, so the ball makes whole steps at half the pace.
    if (S().halfRateOn && t < 1.0f / fps) {
        // A divisor that has not been set must not reach the remainder below, which would divide
        // by zero.
        if (S().updateDivisor == 0) return 1;
        return S().frameCounter % S().updateDivisor == 0 ? 1 : 0;
    }
    if (t <= 1.0f / fps) return 1;
    // Longer frames are caught up with several steps: 0.05 s at 60 frames a second gives 3.
    return static_cast<int32_t>(0.5f + t * fps);
}

// The extra angle in radians, growing with the ramp: half way up it is about 0.175, or 10 degrees.
// It shrinks again while the moment ends, and is zero while the game or the moment is paused.
float GameEffects_FieldOfViewChange() {
    if (!S().momentActive || gg.pauseWord != 0 || S().momentPaused) return 0.0f;
    if (S().momentKind != kTorrexScripted && S().momentKind != kTorrexPredicted) return 0.0f;
    return kFovWidening * std::min(S().rampTime / kTorrexRampSeconds, 1.0f);
}

void GameEffects_DrawLetterBoxes(float h) {
    if (gGameEffectsLetterBoxHook) gGameEffectsLetterBoxHook(h);
}

void GameEffects_VibrateControllerForHeartbeat(int32_t p) {
    // Beats are counted even while a pulse is still running, so the limit covers all beats since
    // the moment started, not just those felt. Beat 39 is the last that can vibrate.
    ++S().heartbeatBeats;
    if (S().heartbeatPulseOn) return;
    if (LocalHuman(p) && S().heartbeatBeats < kMaxHeartbeats) Input_vVibrateWave(ControllerOf(p), 255);
    // Set even when nothing vibrated, so the next beat still waits for the pulse time to pass.
    S().heartbeatPulseOn = 1;
    S().heartbeatFrames = 0;
}

void GameEffects_UpdateGameEffects(int32_t p) {
    if (!S().heartbeatPulseOn) return;
    // The first four calls after a beat leave the motor on and the fifth switches it off.
    if (++S().heartbeatFrames < kPulseFrames) return;
    S().heartbeatPulseOn = 0;
    if (LocalHuman(p)) Input_vVibrateWave(ControllerOf(p), 0);
}

// ---- special-meter moments ---------------------------------------------------------------------------------

void GameEffects_ScriptedTorrexTrigger(PlayerNumber_t p, TorrexTrigger_e t) {
    // The trigger becomes a bit position in a 32-bit mask below, so it must stay within 0 to 31.
    if (t < 0 || t > 31) {
        Diag_Printf("GameEffects_ScriptedTorrexTrigger: trigger %d is outside 0-31; no moment", static_cast<int>(t));
        return;
    }
    if (!MomentMayStart(p)) return;
    GamePlayer* gp = GetGamePlayer(p);
    if (t == 12) {
        // Starts at 1 to count the stroke about to be played, then adds the strokes of all 18
        // holes. The moment goes ahead if that total would beat the course best.
        int32_t strokes = 1;
        for (int32_t h = 0; h < 18; ++h) strokes += gp->hole.strokes[h];
        if (!BeatsCourseBest(0, strokes, p)) return;
    }
    // The distance is tripled and cut to a whole number before it is compared, so 100.5 is checked
    // as 301.
    if (t == 15 && !BeatsCourseBest(1, static_cast<int32_t>(3.0f * gp->firstStrokeDistance), p)) return;
    StartMoment(p, kTorrexScripted);
    // The bars and the camera change wait for the hit: GameEffects_ScriptedTorrexBallHitTrigger
    // sets this flag.
    S().scriptedCameraOn = 0;
    S().triggerBits = 1u << t;
    Raise(p, EVENTID_ScriptedTorrexStarted);
}

void GameEffects_InFlightTorrexTrigger(PlayerNumber_t p) {
    if (!MomentMayStart(p)) return;
    GamePlayer* gp = GetGamePlayer(p);
    if (gp->replayWord & kShotFlagTapIn) return;  // a tap-in is never a moment
    const PhysicsBall_t& ball = gp->shot.ball;
    const PhysicsBall_t& predicted = gp->predictedBall;
    const float d = Flat(ball.position, predicted.position);
    // The ball must still have some way to go, or the moment would be over almost at once: 1 with
    // the putter, 10 for shot type 1 and 5 for the rest. The club is tested before the shot type.
    const float need = gp->shot.club == kGMPutter ? 1.0f : gp->shot.shotType == 1 ? 10.0f : 5.0f;
    if (d < need) return;
    const uint8_t* bonus = gp->GetGolferBonus();
    if ((bonus && bonus[1]) || !CamWorld_TerrainLoaded()) return;
    // The camera is chosen by the whole length from launch to predicted rest, not by the distance
    // still left.
    const float D = Flat(ball.launchPoint, predicted.position);
    // A negative material has no table entry to look up, so it is given the fixed value 10.
    const uint32_t materialLie = predicted.currentMaterial < 0 ? 10u : MaterialTypes::getLieID(predicted.currentMaterial);
    StartMoment(p, kTorrexPredicted);
    S().updateDivisor = 2;
    // Other speed changes end here; GameEffects_RenderPredictedTX turns the half rate on again
    // when the ball comes close.
    EndHalfRate(p);
    EndFastball(p);
    ChooseMomentCamera(p, D, ball.lie, materialLie, 12);
    Raise(p, EVENTID_PredictedTorrexStarted);
}

// Needs a moment that is already active, and gives it its camera once the ball has been struck.
void GameEffects_ScriptedTorrexBallHitTrigger(PlayerNumber_t p) {
    if (!GolfCamera_AllowSpecialCameraType(kSpecialCameraMoment) || !S().momentActive || !ValidPlayer(p)) return;
    if (GM_GetCurrentCourseID() == FourCC("ZOZI")) {
        // On this course the camera flag alone is set, and no sequence is chosen.
        S().scriptedCameraOn = 1;
        return;
    }
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(p);
    // The length the shot should reach: the club's distance for this player, cut by the lie and by
    // the power of the swing. It takes the place of a measured distance when the sequence is
    // picked.
    const float expected = EXPERT_PlrClubDistance(p, shot->shotType, shot->club, true) *
                           Physics_GetLiePowerPercentage(&shot->ball) * SW_vGetShotPower(p);
    S().updateDivisor = 2;
    EndHalfRate(p);
    EndFastball(p);
    ChooseMomentCamera(p, expected, shot->ball.lie, 3, 13);
    S().scriptedCameraOn = 1;
    // From here the camera time runs down instead of up. The cap keeps a long wait before the hit
    // from stretching that beyond kTorrexRampSeconds.
    S().cameraTime = std::min(S().cameraTime, kTorrexRampSeconds);
}

// Decides whether a putt matters enough for a scripted moment. It has to be on the green with a
// known material; after that the first reason that holds is enough.
bool GameEffects_IsScriptedTorrex(PlayerNumber_t p) {
    if (!ValidPlayer(p) || !CamWorld_TerrainLoaded()) return false;
    GameModeBase* mode = Mode();
    if (!mode || !mode->m_specialMeterMoments) return false;
    const PhysicsBall_t& ball = GetGamePlayerCoreShotInfo(p)->ball;
    if (ball.currentMaterial < 0 || ball.lie != kGMLieGreen) return false;
    // Counts the putt about to be played. On a par 5 with 2 strokes taken it is 5 - 3 = 2, which
    // is enough by itself.
    const int32_t toPar = GM_GetCurrentHolePar() - (StrokesOnHole(p) + 1);
    if (toPar >= 2) return true;
    float cup[4];
    if (CamWorld_CupPosition(cup)) {
        // The ground distance times 3, cut to a whole number, so 10.5 is checked against the
        // records as 31.
        const int32_t feet = static_cast<int32_t>(Flat(ball.position, cup) * 3.0f);
        HighScoreRecords* book = HighScoreRecords::GetSingletonPtr();
        if (book && book->CheckRecord(2, feet, 0, "", p) != HSR_NONE) return true;
    }
    if (GameAnalysis_IsPuttForLead(p) || GameAnalysis_IsPuttForWin(p)) return true;
    // With 11 birdies already made, this putt would add another if it goes in under par.
    if (GameAnalysis_NumBirdiesSoFarThisRound(p, 0, 0) == 11 && toPar >= 1) return true;
    return GameAnalysis_CurrentEagleStreak(p, 0) == 1 && toPar >= 2;
}

// Judges whether the shot earned its moment. With predict set the stroke has not been counted yet,
// so the tests allow for one more.
bool GameEffects_ScriptedTXDidIt(PhysicsBall_t* ball, PlayerNumber_t p, bool predict) {
    if (!ball || !ValidPlayer(p)) return false;
    const uint32_t bits = S().triggerBits;
    const int32_t strokes = StrokesOnHole(p);
    bool parFiveInTwo = false;
    // Bit 14 is met by reaching the green of a par 5 in two: 1 stroke counted beforehand or 2
    // afterwards.
    if ((bits & (1u << 14)) && ball->lie == kGMLieGreen && GM_GetCurrentHolePar() == 5)
        parFiveInTwo = strokes == (predict ? 1 : 2);
    EarningsManager* earnings = EarningsManager::GetSingletonPtr();
    HighScoreRecords* book = HighScoreRecords::GetSingletonPtr();
    const int32_t trophy = earnings ? earnings->GetEndOfShotTrophyBall(p, ball, predict) : 0;
    bool record = book && book->GetEndOfShotRecord(p, ball, 0, predict, 1) > 0;
    if (!predict && trophy <= 0 && !record) {
        // After the shot, awards may already be waiting in the queues instead of being reported by
        // the calls above, so a waiting entry counts as well. A queued record needs a kind below
        // 10.
        record = trophyQued > 0 || trackingKorvoQued > 0 || miniGameQued > 0;
        for (int32_t i = 0; i < recordsQued && !record; ++i) record = recordsQue[i].a < 10;
    }
    const bool other = parFiveInTwo || trophy > 0 || record;
    if (ball->lie == kGMLieInCup) {
        // A holed ball ends the question here for the bit 14 trigger, even if a record or trophy
        // came with it.
        if (bits & (1u << 14)) return false;
        // A holed ball is a success unless the stroke limit applies; then a trophy or a record can
        // still make it one.
        if (!PickUpApplies(strokes + (predict ? 1 : 0))) return true;
    }
    return other;
}

void GameEffects_EndTorrex(PlayerNumber_t p) {
    (void)p;
    if (!S().momentActive) return;
    // The moment stays active while it fades. Ramp clears the active flag once the time falls
    // below zero.
    S().momentEnding = 1;
    // Ramp time keeps growing while a moment runs, so without this cap a long moment would take
    // just as long to fade.
    S().rampTime = std::min(S().rampTime, kTorrexRampSeconds);
    const PlayerNumber_t mp = S().momentPlayer;
    // A predicted moment counts as a success without a test; a scripted one is judged below.
    if (S().momentKind == kTorrexPredicted) {
        Raise(mp, EVENTID_PredictedTorrexEnd);
        if (S().heldSuccessComment) Gaud_StartComment(0, S().heldSuccessCommentId, static_cast<TCommentPlayMode>(0));
        S().heldSuccessComment = 0;
        Gaud_TorrexSuccess();
        return;
    }
    Raise(mp, EVENTID_ScriptedTorrexEnd);
    // May be null when the player is no longer valid, which GameEffects_ScriptedTXDidIt treats as
    // a failure.
    PhysicsBall_t* ball = ValidPlayer(mp) ? &GetGamePlayerCoreShotInfo(mp)->ball : nullptr;
    GameModeBase* mode = Mode();
    // A mode with its own high-pressure moment judges the result itself, and the held comments are
    // not played.
    if (mode && mode->IsHighPressureMoment()) {
        if (mode->HighPressureMomentDidIt(ball, mp))
            Gaud_TorrexSuccess();
        else
            Gaud_InitCrowdReactionSound(7, 1);
    } else if (GameEffects_ScriptedTXDidIt(ball, mp, false)) {
        if (S().heldSuccessComment) Gaud_StartComment(0, S().heldSuccessCommentId, static_cast<TCommentPlayMode>(0));
        S().heldSuccessComment = 0;
        Gaud_TorrexSuccess();
    } else {
        // The failure comment and the crowd's reaction were held back during the moment and are
        // let out now that the result is known.
        if (S().heldFailComment) Gaud_StartComment(0, S().heldFailCommentId, static_cast<TCommentPlayMode>(0));
        if (S().heldCrowdReaction) Gaud_InitCrowdReactionSound(S().heldCrowdSituation, 1);
        S().heldCrowdReaction = 0;
    }
    S().heldFailComment = 0;
}

// Tells other commentary to stay quiet. A scripted moment silences it once the ramp is full, and
// while ending only if the shot succeeded.
bool GameEffects_SkipOtherCommentary() {
    if (!S().momentActive) return false;
    if (S().momentKind == kTorrexPredicted) return true;
    if (S().momentEnding) {
        const PlayerNumber_t mp = S().momentPlayer;
        return ValidPlayer(mp) && GameEffects_ScriptedTXDidIt(&GetGamePlayerCoreShotInfo(mp)->ball, mp, false);
    }
    return S().rampTime >= kTorrexRampSeconds;
}

// A toggle that ignores its argument, so pausing and resuming must call it in pairs. Listeners see
// a pause as the end of the moment and a resume as a new start.
void GameEffects_Pause(uint8_t) {
    if (!S().momentActive) return;
    if (S().momentPaused) {
        if (S().momentEnding) return;
        S().momentPaused = 0;
        Raise(S().momentPlayer, StartEvent());
    } else {
        S().momentPaused = 1;
        Raise(S().momentPlayer, EndEvent());
    }
}

namespace {
// Half way up the ramp the bars are 0.075 of the screen high; past the ramp time they stay at
// 0.15.
float LetterBoxHeight() { return kLetterBoxHeight * std::min(S().rampTime / kTorrexRampSeconds, 1.0f); }

// The ramp: down when ending (the moment is over below 0), up otherwise.
bool Ramp(float dt) {
    if (S().momentEnding) {
        S().rampTime -= dt;
        if (S().rampTime < 0.0f) {
            S().momentActive = 0;
            return false;
        }
    } else {
        S().rampTime += dt;
    }
    return true;
}

// Asking for the half rate while it is on changes nothing, so the frame counter restarts only when
// the effect starts and the ball's step pattern is not broken.
void SetHalfRate(bool on, PlayerNumber_t p) {
    if (on && !S().halfRateOn) {
        S().halfRateOn = 1;
        S().frameCounter = 0;
        Raise(p, EVENTID_SlowMotionStart);
    } else if (!on) {
        EndHalfRate(p);
    }
}
}  // namespace

void GameEffects_RenderScriptedTX() {
    const float dt = gg.frameTime;
    S().cameraTime += S().scriptedCameraOn ? -dt : dt;
    if (S().scriptedCameraOn) GameEffects_DrawLetterBoxes(LetterBoxHeight());
    // Runs after the bars are drawn, so they use the ramp from before this frame's step.
    Ramp(dt);
}

void GameEffects_RenderPredictedTX() {
    const PlayerNumber_t p = S().momentPlayer;
    if (!ValidPlayer(p)) return;
    GamePlayer* gp = GetGamePlayer(p);
    const float d = Flat(gp->shot.ball.position, gp->predictedBall.position);
    if (PLR_IsAIPlayer(p)) {
        SetHalfRate(false, p);
    } else {
        // Time slows once the ball is within 2 of its predicted rest for a putt, or 4 for other
        // shots, and goes back to normal as soon as the moment is ending.
        const float near = gp->shot.shotType == 0 ? 2.0f : 4.0f;
        SetHalfRate(d < near && !S().momentEnding, p);
    }
    S().updateDivisor = 2;
    GameEffects_DrawLetterBoxes(LetterBoxHeight());
    // When the ramp has run out the half rate is switched off too, so it cannot outlast the
    // moment.
    if (!Ramp(gg.frameTime)) SetHalfRate(false, p);
}

void GameEffects_RenderTorrexEffects() {
    // Nothing advances during a pause, so the ramp and the camera time carry on from the same
    // point afterwards.
    if (!S().momentActive || gg.pauseWord != 0 || S().momentPaused) return;
    if (S().momentKind == kTorrexScripted)
        GameEffects_RenderScriptedTX();
    else
        GameEffects_RenderPredictedTX();
}

uint32_t GameEffects_TorrexTriggerMask() { return S().momentActive ? S().triggerBits : 0u; }
bool GameEffects_IsTorrexActive() { return S().momentActive != 0; }

// Reports the slow motion and the half rate, but not the fast ball or the comic camera. With both
// on and a slow-motion rate of 0.5 the scale is 0.25. The pointer may be null if just the answer
// is wanted.
uint8_t GameEffects_IsRunning(float* timeScale) {
    float scale = 1.0f;
    if (S().slowMoOn) scale *= S().slowMoRate;
    if (S().halfRateOn) scale *= 0.5f;
    if (timeScale) *timeScale = scale;
    return S().slowMoOn || S().halfRateOn;
}
