// The controllers' speakers, played through the host's sound output.
//
// A controller's speaker takes 6,000 Hz sound in packets (the speaker's own 4-bit code, decoded by the
// controller library before it arrives here). The host has no speaker in each hand, so each channel's
// sound is resampled to the output's 32,000 Hz and added to both sides of every frame the audio output
// writes, the WAV file and the device alike.
//
// Each channel keeps a ring of decoded samples. Playback starts once two packets' worth wait (so the
// packets, which arrive every other 3 ms frame, never run dry between them); when the ring runs out the
// channel plays silence and waits for two packets again. Nothing here blocks for longer than a copy.
#pragma once

#include <cstdint>

constexpr int kSpeakerRate = 6000;
constexpr int kSpeakerChannels = 4;
constexpr int kSpeakerRingSamples = 4096;  // 0.68 s; older samples are dropped when it is full
constexpr int kSpeakerPrebuffer = 72;      // two packets of 36 samples

// A channel's stream starts afresh (its ring and resampler cleared).
void SpeakerMix_Start(int chan);
// A channel stops: what it holds is dropped and it plays silence.
void SpeakerMix_Stop(int chan);
// Appends decoded 6,000 Hz samples to a channel.
void SpeakerMix_Write(int chan, const int16_t* samples, int count);
// Adds every playing channel's sound to `frames` interleaved stereo frames at 32,000 Hz, saturating.
// Returns false (and leaves lr untouched) when no channel plays, so a caller can skip the copy.
bool SpeakerMix_Add(int16_t* lr, int frames);
// True when some channel holds sound or plays; cheap, for the caller's fast path.
bool SpeakerMix_Active();
// Every channel stopped and cleared (tests, shutdown).
void SpeakerMix_Reset();

struct SpeakerMixStats {
    uint64_t samplesIn = 0;    // samples written, all channels
    uint64_t underruns = 0;    // times a playing channel ran dry
    uint64_t dropped = 0;      // samples dropped because a ring was full
};
SpeakerMixStats SpeakerMix_Stats();
