// Controller-speaker audio: eighteen club sounds (".dsp" files under "data/ctlAud/") loaded once at
// start-up, one of them played on a console voice routed only to the hitting player's controller, and the
// four controller speakers fed from the console's remote-speaker buffers every 6,666,667 ns.
#pragma once

#include <cstdint>

#include "platform/ax/AX.h"
#include "platform/wenc/WENC.h"

struct ControllerAudioSample;  // a loaded ".dsp" file

void Init_ControllerAudio();
void PlayControllerClubSound(int32_t player);
void ControllerAudio_Pause();
void ControllerAudio_UnPause();
void ControllerAudio_CloseOnce();
void killSpeakerAlarm();

// Loads a disc file into 32-byte aligned game memory (its length rounded up to 32 bytes); null on any
// failure.
void* LoadFileIntoRam(const char* path);
// Checks a loaded ".dsp" file of `size` bytes: a header of 96 bytes, format 0 (DSP ADPCM), a sample
// count, loop and end address inside the data. False (with a diagnostic naming `what`) otherwise.
bool ControllerAudio_CheckDsp(const uint8_t* file, uint32_t size, const char* what);
// Plays a sample on a controller (0..3); false when it cannot play (reported).
bool PlaySample(int32_t controller, ControllerAudioSample** sample);

// The club sound for a shot: -1 for none, else the index of its file.
int32_t ControllerClubSoundIndex(int32_t club, float power, float directionError);

// One speaker-feed pass (what the periodic alarm runs) and one audio-frame pass.
void UpdateSpeaker();
void AudioFrameCallback();

// What the player record gives the club sound.
struct ControllerAudioShot {
    bool hasRecord;
    int32_t state;  // the swing's state value; above 7 no sound
    int32_t club;
    float power;
    float directionError;
    int32_t controller;
};
// The player's record as the club sound reads it: the swing's sub-state as the state value, the shot's
// club and strength, the swing's controller direction error and the shot's controller. False for a player
// outside 0-3.
bool ControllerAudio_ShotOfPlayer(int32_t player, ControllerAudioShot* out);

// The loaded samples (null where a file did not load) and whether the feed is running.
ControllerAudioSample* ControllerAudio_Sample(int32_t index);
bool ControllerAudio_AlarmRunning();
