// The sound card as an audio output device: the mixer's frames (96 stereo samples every 3 ms) go
// into a lock-free ring that SDL's audio callback empties. The mixer never waits: a full ring drops the
// new frame; an empty ring plays silence. Both are counted.
//
// Latency: the ring is kept under kSdlAudioMaxQueued frames (the callback skips the oldest frames above
// it, counted as dropped) and the device buffer holds kSdlAudioDeviceFrames: a sample waits at most the
// trimmed ring, the frames that arrive before the next callback and the device buffer, 40 ms.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/host/AudioOut.h"

constexpr int kSdlAudioRingFrames = 4096;   // a power of two
constexpr int kSdlAudioMaxQueued = 768;     // 24 ms at 32 kHz
constexpr int kSdlAudioDeviceFrames = 256;  // 8 ms at 32 kHz

// A single-producer, single-consumer ring of stereo frames. Write from one thread, Read from another.
class AudioRing {
public:
    // Stores all `frames` or none (false: the ring had no room).
    bool Write(const int16_t* lr, int frames);
    // Takes up to `frames` frames; the number taken.
    int Read(int16_t* lr, int frames);
    // Drops the oldest frames above `keep` (reader's side); the number dropped.
    int TrimTo(int keep);
    int Queued() const;

private:
    int16_t buf_[2 * kSdlAudioRingFrames] = {};
    std::atomic<uint64_t> head_{0};  // frames written
    std::atomic<uint64_t> tail_{0};  // frames read
};

struct SdlAudioStats {
    uint64_t played = 0;          // frames of the mixer's sound the device played
    uint64_t underrunFrames = 0;  // frames of silence the device played for want of sound
    uint64_t underruns = 0;       // callbacks that ran short
    uint64_t dropped = 0;         // frames dropped: the ring was full, or held too much
};

class SdlAudio final : public AudioDevice {
public:
    ~SdlAudio() override;
    // Opens the default sound device through SDL (the driver SDL chooses, or SDL_AUDIODRIVER) and
    // starts it. False, with one diagnostic, when there is none or it fails; the game then runs silent.
    bool Open();
    void Write(const int16_t* samples, int frames) override;
    // Stops and closes the device (the audio output calls it when the device is replaced).
    void Close() override;
    SdlAudioStats Stats() const;
    // Frames waiting in the ring.
    int Queued() const { return ring_.Queued(); }

private:
    static void Callback(void* self, uint8_t* stream, int len);
    void Fill(int16_t* out, int frames);

    uint32_t dev_ = 0;
    bool started_ = false;  // the callback has begun taking sound (silence before the first frame is
                            // not an underrun)
    AudioRing ring_;
    std::atomic<uint64_t> played_{0}, underrunFrames_{0}, underruns_{0}, dropped_{0};
};
