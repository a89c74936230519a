#include "audio/Gaud.h"

#include "audio/SndWrapper.h"

// INTERIM: see the header.
GaudInterimLog gGaudInterimLog;

void Gaud_StopMusic(uint8_t /*now*/) { ++gGaudInterimLog.stopMusicCalls; }
void Gaud_SetMusicLevel(float level) { gGaudInterimLog.musicLevel = level; }
void Gaud_SetSfxLevel(float level) { gGaudInterimLog.sfxLevel = level; }
void Gaud_SetCommentLevel(float level) { gGaudInterimLog.commentLevel = level; }
void Gaud_ActorDownloadCallback(TStreamData* /*chunk*/, int32_t /*value*/) { ++gGaudInterimLog.actorDownloads; }
void Gaud_CameraShake(uint8_t /*player*/, uint8_t /*limit*/) { ++gGaudInterimLog.cameraShakeCalls; }
uint8_t Gaud_GetMusicStatus() { return gGaudInterimLog.musicPlaying; }
void Gaud_RestartMusic() { ++gGaudInterimLog.restartMusicCalls; }
void Gaud_Pause(uint8_t pause) { ++gGaudInterimLog.pauseCalls[pause != 0 ? 1 : 0]; }
void Aud_Pause(uint8_t pause, uint8_t /*deferStreams*/) {
    ++(pause ? gGaudInterimLog.audPauseCalls : gGaudInterimLog.audResumeCalls);
    gGaudInterimLog.paused = pause ? 1 : 0;
}

void Gaud_InitOnce() { SND_WRAPPER_InitOnce(); }
