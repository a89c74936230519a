#include "audio/Gaud.h"

#include "audio/Aud.h"
#include "platform/base/Diag.h"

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
void Gaud_InitOnce() {
    if (!Aud_InitOnce(0)) Diag_Printf("audio: the audio driver did not start; the game plays without sound");
}
