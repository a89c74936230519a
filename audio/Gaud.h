// The game audio: the one door through which the rest of the game starts music, commentary, crowd, effect
// and interface sounds. Each call turns into track switches, variations, steps and play requests on the
// interactive audio driver's emitters (audio/Aud.h) and into work for the sound wrapper's stream slots.
//
// With --verbose each call that changes something writes "gaud MS NAME ARGS" (MS: the sound output's
// position in milliseconds); the driver's key-ons and stream starts follow as "aud MS ..." lines.
#pragma once

#include <cstdint>

#include "audio/GaudCycle.h"

struct TStreamData;

// ---- State ---------------------------------------------------------------------------------------------

constexpr int kGaudSubMixes = 32;
constexpr uint8_t kSubMixUI = 0, kSubMixCrowd = 5, kSubMixTalky = 11, kSubMixComment = 14, kSubMixMusic = 15;

enum eGaudStmContext : int32_t { kStmContextNone = 0, kStmContextMusic = 1, kStmContextAmbience = 2 };

// One view's swing record: the frame time of the previous update, the time of the last impact (ticks) and
// the previous swing phase.
struct GaudSwingRec {
    float prevFrameTime;
    float frameTime;
    int64_t lastImpact;
    int32_t phase;
    float clubPos[3];
};
struct GaudPlrSnds {
    uint8_t swing, ball, cameraLeft, cameraRight;
    GaudSwingRec rec;
};

extern const float gSubmixLevels[kGaudSubMixes];
extern GaudPlrSnds gPlrSnds[2];
extern uint8_t gMusicStmID, gCommentStmID, gOneShotStmID, gAmbStmID, gCrowdRF_ID, gFlagID;
extern uint8_t gMasterInitDone, gGameAudioReady, gbEnableStreaming, gFirstFrame, gPaused, gJustOutOfPause,
    gHoleFinished, gTXOn, gSpecialShot, gCrowdMissDone, gDuckingForComment, gMonitorBuildup, gDisableCrowds,
    gCrowdContext, gAmbdroneLoaded, gbFlyByInProgress, gMusicPlaying;
extern int32_t gCurCrowdReaction, gQueuedCrowdReaction;
extern int32_t gStmContext;
extern uint8_t gCurQVTunzlist;
extern float gCurCrowdAttn, gTargetCrowdAttn, gDeltaCrowdAttn, gCrowdDuckingAttn, gCrowdTrackAttn;
extern int32_t gQueuedCommentFrameDelay;
extern uint8_t gQueuedCommentStart, gQueuedCommentPlaylist;
extern uint16_t gQueuedCommentId;
extern int32_t gQueuedCommentMode;
extern int32_t audioClubTypes[4][5];
extern uint8_t gbCrapClubInited[4];
// Frames the first-frame set-up has waited for an unplaced camera (it gives up waiting after 100).
extern int32_t gFirstFrameWaits;

// The course without a second ambience bed, the special-bounce course (its third hole) and the streamed
// ambience rows: course id, hole number (-1 any), variation of ambience track 4.
constexpr uint32_t kGaudNoSecondBedCourse = 0xFFFFFFFFu;
constexpr uint32_t kGaudSpecialBounceCourse = 0xFFFFFFFEu;
struct GaudAmbStreamRow {
    uint32_t course;
    int32_t hole;
    int32_t variation;
};
extern const GaudAmbStreamRow gAmbStreamMap[23];

// ---- Life cycle ----------------------------------------------------------------------------------------

bool Gaud_InitOnce();
uint8_t Gaud_ReInit();
void Gaud_ExitOnce();
void Gaud_InitFE();
void Gaud_ExitFE(uint8_t toClubHouse = 0);
void Gaud_PreHoleLoad();
void Gaud_InitHole();
void Gaud_ExitHole();
void Gaud_EndHole();
// Takes a 'Cact' sound-emitter actor chunk and adds a positioned emitter; does not free the chunk.
void Gaud_ActorDownloadCallback(TStreamData* chunk, int32_t posType);
void Gaud_Monitor();
// Pumps the audio (and the file reads) until the watched streams end, at most one second.
void WaitForAllStreams();
void saveClubAudioTypes();

// ---- Levels and switches -------------------------------------------------------------------------------

void Gaud_SetSfxLevel(float level);
void Gaud_SetCommentLevel(float level);
void Gaud_SetMusicLevel(float level);
void Gaud_EnableStreaming(uint8_t on);
// 1 pauses all game voices, 0 resumes them.
void Gaud_Pause(uint8_t pause);
void Gaud_InitInGameVideo();
void Gaud_OnScoreCard(uint8_t on, uint8_t restartMusic);
void Gaud_DuckCrowdAttn(float target);
// Chooses between music and ambience for the current phase and options.
void SetStreamingContext();
// The option levels as factors (0.0 to 1.0); a level outside 0..5 is clamped.
float Gaud_SfxFactor();
float Gaud_MusicFactor();
float Gaud_CommentFactor();
float Gaud_TalkyFactor();
float Gaud_CrowdFactor();

// ---- Game sound events ---------------------------------------------------------------------------------

void Gaud_PlayUISound(int32_t id);
void Gaud_BallBounce(int32_t player);
void Gaud_BallStopped(int32_t player);
void Gaud_BallInCup(int32_t player);
void Gaud_BallHitPole(int32_t player);
void Gaud_BallHitMetalTarget(int32_t player);
void Gaud_InitSwing(int32_t player);
void Gaud_UpdtSwing(int32_t player);
void Gaud_SwingBallHit(int32_t player, uint8_t noSwing);
void Gaud_PlayTappaFeedback(int32_t player);
void Gaud_Tappa(int32_t player);
void Gaud_Spina(int32_t player);
void Gaud_InitSpecialShot(int32_t player);
void Gaud_ExitSpecialShot(int32_t player);
void Gaud_ExitHeartBeat(int32_t player);
int32_t Gaud_StartBriskoSound(int32_t player);
void Gaud_InitCamZoom(int32_t player);
void Gaud_ExitCamZoom(int32_t player);
// Plays the camera-shake sound; unless `always`, not within 300 frames of the last.
void Gaud_CameraShake(uint8_t player, uint8_t always);
void Gaud_Taunt(int32_t kind, int32_t player, float value);
void Gaud_InitCrowdReactionSound(int32_t reaction, int32_t situation);
void Gaud_InitTopOfArcBuildup();
void Gaud_ExitTopOfArcBuildup();
void Gaud_InitTorrex(int32_t player, int32_t sting);
void Gaud_ExitTorrex(int32_t player);
void Gaud_TorrexSuccess();
// The heartbeat loop of the left CAMERA emitter's track 4: one rumble per beat.
void HeartBeatLoopCallback(uint8_t emitter, uint8_t track, int32_t reason);
void Gaud_KillFlagSound();
void Gaud_InitFlyBy();
void Gaud_ExitFlyBy();
void Gaud_StopAllStreams();
void Gaud_SetStreamTimeMult(int32_t slot, float mult);
uint8_t Gaud_IsStreamPlaying(int32_t slot);
// Hooks that make no sound.
void Gaud_LetterGained();
void Gaud_TargetClosedOut();
void Gaud_EndBuzzer();
void Gaud_ScoreInRing();
void Gaud_BonusBall();
void Gaud_BullsEye();
void Gaud_MoneyAward();
void Gaud_TimeTickingStop();
void Gaud_TimeTicking();
void Gaud_StopShotClock();
void Gaud_StartShotClock();
// The swing group of a club for a player (255: none) and the swing row of a shot type.
uint8_t Gaud_SwingGroup(int32_t player, int32_t club);
uint8_t Gaud_SwingRow(int32_t shotType, float power);

// ---- Music, commentary and talky lines -----------------------------------------------------------------

enum TCommentPlayMode : int32_t { kCommentAfterCurrent = 0, kCommentCancelPending = 1, kCommentStopAndPlay = 2 };
using TalkyStreamCallback = void (*)(int32_t slot, int32_t reason, int32_t user);

void Gaud_StartMusic(uint8_t playlist, int32_t track, uint8_t force);
void Gaud_StopMusic(uint8_t force);
// 1 while the game's music track plays.
uint8_t Gaud_GetMusicStatus();
void Gaud_RestartMusic();
void Gaud_StartFEMusic(int32_t choice);
void Gaud_StartMusicInFrontEndOptions(int32_t track, uint8_t force);
uint8_t Gaud_GetCurrentQvTunzList(int32_t modeType);
void Gaud_StartComment(uint8_t playlist, uint16_t id, TCommentPlayMode mode);
void Gaud_StopComment();
uint8_t Gaud_GetCommentStatus();
void Gaud_StartTrophyBallComment(int32_t position);
void Gaud_StartOneShotStream(uint8_t playlist, uint16_t id, TCommentPlayMode mode);
bool Gaud_PrimeTalky(uint16_t playlist, uint16_t item, int32_t slot, TalkyStreamCallback callback, int32_t user);
void Gaud_PlayPrimedTalky(int32_t slot, float pitch);
uint8_t Gaud_HasPrimedTalky(int32_t slot);
void Gaud_StopTalky(int32_t alsoCommentary);
uint8_t Gaud_CanTriggerTalky();
extern const uint8_t gTrophyBallComments[23];

// ---- Log -----------------------------------------------------------------------------------------------

// Writes "gaud MS NAME ARGS" when verbose output is on; installs the driver's report hook at start-up.
void Gaud_Log(const char* name);
void Gaud_Log(const char* name, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The sound output's time in milliseconds since the audio started.
uint32_t Gaud_OutputMs();
