// Where the audio library's mixed frames go: 16-bit stereo at 32,000 Hz, interleaved left, right.
//
// Two outputs, each optional: a WAV file and a device that the host installs (a sound card), both
// fed the same frames; with neither (the default, headless) the sound goes nowhere. The audio library writes
// every 3 ms frame here from its frame handler (interrupt level), so an output must not block for long; a
// device that needs its own thread keeps its own buffer.
//
// The controllers' speakers (platform/host/SpeakerMix.h) are added to every frame before it reaches
// either output.
//
// A four-channel frame (front left, front right, rear left, rear right) is folded down to stereo
// before it reaches the output: left = FL + 0.7071 RL, right = FR + 0.7071 RR, saturated to 16 bits.
#pragma once

#include <cstdint>
#include <string>

constexpr int kAudioOutRate = 32000;

// The device interface the host window fills (a sound card through the window's library).
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Takes `frames` stereo frames (2 × frames samples); called from the audio frame handler.
    virtual void Write(const int16_t* samples, int frames) = 0;
    // The output is being replaced or the program ends.
    virtual void Close() {}
};

// Installs a device (owned by the caller; null: none). Closes the device it replaces; a WAV file stays.
void AudioOut_SetDevice(AudioDevice* device);
// Writes to a WAV file from now on (replacing the current file; a device stays). The file's header is
// rewritten after each second of sound and when the output closes (AudioOut_Close, or at program exit), so
// the file is valid at any of those points. False, with a diagnostic, when the file cannot be created.
bool AudioOut_OpenWav(const std::string& path);
// Closes both outputs (a WAV file gets its final header); afterwards nothing is written.
void AudioOut_Close();

// The audio library's side: one frame of stereo samples, or of four channels to fold down.
void AudioOut_WriteStereo(const int16_t* lr, int frames);
void AudioOut_WriteSurround(const int32_t* fl, const int32_t* fr, const int32_t* rl, const int32_t* rr,
                            int frames);
