// The sound library's stream taps for movie sound: a tap of a chunk stream whose sound chunks are
// played as the movie runs.
#pragma once

#include <cstdint>

// INTERIM: sound streams and their taps are not built. Each call is recorded in the log below; nothing
// plays.
bool SND_WRAPPER_InitStreamTap(int32_t tapHandle, int32_t requestId);
bool SND_WRAPPER_PlayStreamTap(int32_t tapHandle);
void SND_WRAPPER_StopStreamTap(int32_t tapHandle, int32_t time);
void SND_WRAPPER_CloseStreamTap(int32_t tapHandle);

// INTERIM: what the calls above recorded.
struct SndWrapperInterimLog {
    int initCalls = 0, playCalls = 0, stopCalls = 0, closeCalls = 0;
    int32_t lastStopTime = -1;
};
extern SndWrapperInterimLog gSndWrapperInterimLog;
