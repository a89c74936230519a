// The sound wrapper: the game's layer over the sound library. Built here: the library's start-up and
// the stream tap that plays the sound of full-screen movies.
#pragma once

#include <cstdint>

// Takes the stream-buffer heap (262,144 bytes), the sound heap (81,920 bytes) and the console-voice heap
// (1,280 bytes) and starts the library with 40 console voices. False when a heap cannot be had.
bool SND_WRAPPER_InitOnce();

// The movie-audio tap. The tap handle is the 32-bit address of the movie's chunk-stream tap; the sound
// chunks routed to it play through a stream channel of 2 requests and 50 packet slots at volume
// 127 × 0.35 × 0.7.
bool SND_WRAPPER_InitStreamTap(int32_t tapHandle, int32_t requestId);
bool SND_WRAPPER_PlayStreamTap(int32_t tapHandle);
// Fades the tap's sound out over `time` ms, or stops it at once when `time` is 0 or less.
void SND_WRAPPER_StopStreamTap(int32_t tapHandle, int32_t time);
void SND_WRAPPER_CloseStreamTap(int32_t tapHandle);

// The library stream of the open tap, or -1.
int32_t SND_WRAPPER_StreamTapIndex();

extern float gfMasterVolume;
extern const char* sStreamFilePath;
