// Game audio: the services that the core services call.
#pragma once

#include <cstdint>

// Starts the game audio once at start-up: the audio driver (and through it the sound library).
// INTERIM: the game-audio state of its own (levels, contexts, fixed emitters) is not built.
void Gaud_InitOnce();

// INTERIM: the game audio is not built. Each call records its argument so that callers can be checked;
// it plays nothing.
void Gaud_StopMusic(uint8_t now);
void Gaud_SetMusicLevel(float level);
void Gaud_SetSfxLevel(float level);
void Gaud_SetCommentLevel(float level);
struct TStreamData;
// Takes a 'Cact' sound-emitter actor chunk and adds a positioned emitter; does not free the chunk.
void Gaud_ActorDownloadCallback(TStreamData* chunk, int32_t value);
// Plays the player's camera-shake sound; with limit set, not within 300 time units of the last start.
void Gaud_CameraShake(uint8_t player, uint8_t limit);
// 1 while the game's music track plays.
uint8_t Gaud_GetMusicStatus();
void Gaud_RestartMusic();
// 1 pauses all game voices, 0 resumes them.
void Gaud_Pause(uint8_t pause);

// INTERIM: the game sounds the event hub starts are not built; each call is recorded by the hub's
// stand-ins (ai/HubInterim.h) and plays nothing.
void Gaud_EndHole();
void Gaud_BallStopped(int32_t player);
void Gaud_BallInCup(int32_t player);
void Gaud_BallBounce(int32_t player);
void Gaud_BallHitPole(int32_t player);
void Gaud_BallHitMetalTarget(int32_t player);
void Gaud_Tappa(int32_t player);
void Gaud_Spina(int32_t player);
void Gaud_PlayTappaFeedback(int32_t player);
void Gaud_InitCamZoom(int32_t player);
void Gaud_ExitCamZoom(int32_t player);
void Gaud_ExitHeartBeat(int32_t player);
void Gaud_ExitSpecialShot(int32_t player);
void Gaud_InitTorrex(int32_t player, int32_t predicted);
void Gaud_ExitTorrex(int32_t player);

// INTERIM: what the calls above recorded.
struct GaudInterimLog {
    int stopMusicCalls = 0;
    float musicLevel = 1.0f, sfxLevel = 1.0f, commentLevel = 1.0f;
    int actorDownloads = 0;
    int cameraShakeCalls = 0;
    uint8_t musicPlaying = 0;  // what Gaud_GetMusicStatus answers; tests set it
    int restartMusicCalls = 0;
    int pauseCalls[2] = {};  // by argument 0 and 1
};
extern GaudInterimLog gGaudInterimLog;
