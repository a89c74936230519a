// The in-round presentation effects: super slow and fast motion, the half-speed finish and the frame-time
// quantisation, the ball-simulation steps of a frame, the field-of-view widening and letter boxes, the
// heartbeat rumble, and the special-meter moments (scripted before the shot, predicted during the ball's
// flight) that use them. All state is one global record.
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;
struct PhysicsBall_t;

struct GameEffectSettings_t {
    uint8_t slowMoOn;
    float slowMoRate;
    uint8_t fastballOn;
    uint8_t halfRateOn;
    uint8_t momentActive;
    int32_t momentKind;  // 0 scripted, 1 predicted
    uint8_t momentEnding;
    uint8_t scriptedCameraOn;
    float rampTime;    // seconds
    float cameraTime;  // seconds
    int32_t frameCounter;
    int32_t updateDivisor;
    PlayerNumber_t momentPlayer;
    uint8_t cameraFlag;
    int32_t heartbeatFrames;
    uint8_t heartbeatPulseOn;
    uint8_t heartbeatBeats;
    uint8_t momentPaused;
    uint8_t heldFailComment;
    uint16_t heldFailCommentId;
    uint8_t heldSuccessComment;
    uint16_t heldSuccessCommentId;
    uint8_t heldCrowdReaction;
    uint8_t heldCrowdSituation;
    uint8_t spinWindowFinished;  // set by the game event that ends the post-swing spin window
    // The time-rate mode word: the camera scripts and the flight states set it to 2 whenever they change
    // fast or slow motion.
    int32_t timeRateMode;
    uint32_t triggerBits;
    float scale;
    // Three flags that the game core, the presentation and the cameras read and that nothing in the round
    // sets: the ball held still (no look-ahead of its flight), the post-shot reaction forced, and the
    // high-pressure moment's blur and shake wanted (on from the start, so the moment's blur shows).
    uint8_t ballHeld;
    uint8_t reactionForced;
    uint8_t highPressureBlurOn = 1;
};
extern GameEffectSettings_t gGameEffectSettings;

constexpr int32_t kTorrexScripted = 0;
constexpr int32_t kTorrexPredicted = 1;
constexpr float kTorrexRampSeconds = 0.8f;
using TorrexTrigger_e = int32_t;  // 0-31

void GameEffects_InitGameEffectSettings();
void GameEffects_ResetGameEffectTimeSettings();
void GameEffects_ResetGameEffectSettings();
void GameEffects_SetSuperSlowMo(uint8_t on, float rate, PlayerNumber_t player);
float GameEffects_AdjustTimeRate(float frameTime);
int32_t GameEffects_BallUpdatesThisFrame(PlayerNumber_t player);
float GameEffects_FieldOfViewChange();
void GameEffects_DrawLetterBoxes(float h);
void GameEffects_VibrateControllerForHeartbeat(int32_t player);
void GameEffects_UpdateGameEffects(int32_t player);

// ---- special-meter moments -------------------------------------------------------------------------------
void GameEffects_ScriptedTorrexTrigger(PlayerNumber_t player, TorrexTrigger_e trigger);
void GameEffects_InFlightTorrexTrigger(PlayerNumber_t player);
bool GameEffects_IsScriptedTorrex(PlayerNumber_t player);
void GameEffects_ScriptedTorrexBallHitTrigger(PlayerNumber_t player);
void GameEffects_EndTorrex(PlayerNumber_t player);
bool GameEffects_ScriptedTXDidIt(PhysicsBall_t* ball, PlayerNumber_t player, bool predict);
bool GameEffects_SkipOtherCommentary();
// Toggles the pause of the active moment; the argument is not consulted.
void GameEffects_Pause(uint8_t pause);
void GameEffects_RenderTorrexEffects();
void GameEffects_RenderScriptedTX();
void GameEffects_RenderPredictedTX();

// The trigger bits of the scripted moment (bit t for trigger t); 0 without a moment.
uint32_t GameEffects_TorrexTriggerMask();
// A moment is active.
bool GameEffects_IsTorrexActive();
// Whether time runs at another rate (slow or fast motion, the half-rate finish) and the factor; the game
// audio stretches its frame time by it.
uint8_t GameEffects_IsRunning(float* timeScale);

// The letter boxes the moments draw are drawn through this hook (the display's quads); tests swap it.
extern void (*gGameEffectsLetterBoxHook)(float h);
// The nearest whole number of frames to a frame time (at most 4).
float GameEffects_WholeFrames(float frameTime, float fps);
