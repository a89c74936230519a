// The audio output: a WAV file, a host device, both or nothing.
#include "platform/host/AudioOut.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/host/SpeakerMix.h"

namespace {

// A RIFF/WAVE file of 16-bit stereo PCM. The two size fields are rewritten every second and at close.
class WavSink final : public AudioDevice {
public:
    explicit WavSink(FILE* f) : f_(f) { WriteHeader(); }
    ~WavSink() override { Close(); }

    void Write(const int16_t* samples, int frames) override {
        if (!f_) return;
        uint8_t buf[2 * 96 * 2];
        while (frames > 0) {
            const int n = frames < 96 ? frames : 96;
            for (int i = 0; i < 2 * n; ++i)
                StoreLittle<uint16_t>(buf + 2 * i, static_cast<uint16_t>(samples[i]));
            if (std::fwrite(buf, 4, static_cast<size_t>(n), f_) != static_cast<size_t>(n)) {
                Diag_Printf("audio out: writing the WAV file failed; the output stops");
                Close();
                return;
            }
            dataFrames_ += static_cast<uint32_t>(n);
            sinceHeader_ += static_cast<uint32_t>(n);
            samples += 2 * n;
            frames -= n;
        }
        if (sinceHeader_ >= static_cast<uint32_t>(kAudioOutRate)) {
            sinceHeader_ = 0;
            WriteHeader();
        }
    }

    void Close() override {
        if (!f_) return;
        WriteHeader();
        std::fclose(f_);
        f_ = nullptr;
    }

private:
    void WriteHeader() {
        const uint32_t dataBytes = dataFrames_ * 4;
        uint8_t h[44];
        std::memcpy(h, "RIFF", 4);
        StoreLittle<uint32_t>(h + 4, 36 + dataBytes);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        StoreLittle<uint32_t>(h + 16, 16);
        StoreLittle<uint16_t>(h + 20, 1);  // PCM
        StoreLittle<uint16_t>(h + 22, 2);  // channels
        StoreLittle<uint32_t>(h + 24, kAudioOutRate);
        StoreLittle<uint32_t>(h + 28, kAudioOutRate * 4);
        StoreLittle<uint16_t>(h + 32, 4);
        StoreLittle<uint16_t>(h + 34, 16);
        std::memcpy(h + 36, "data", 4);
        StoreLittle<uint32_t>(h + 40, dataBytes);
        const long end = std::ftell(f_);
        std::fseek(f_, 0, SEEK_SET);
        std::fwrite(h, 1, sizeof h, f_);
        if (end > static_cast<long>(sizeof h)) std::fseek(f_, end, SEEK_SET);
        std::fflush(f_);
    }

    FILE* f_;
    uint32_t dataFrames_ = 0;
    uint32_t sinceHeader_ = 0;
};

std::mutex gMutex;
AudioDevice* gDevice = nullptr;  // the installed device, or null
WavSink* gWav = nullptr;         // the WAV file, owned here, or null
bool gExitHooked = false;

void CloseDeviceLocked() {
    if (gDevice) gDevice->Close();
    gDevice = nullptr;
}

void CloseWavLocked() {
    delete gWav;
    gWav = nullptr;
}

void CloseLocked() {
    CloseDeviceLocked();
    CloseWavLocked();
}

void WriteLocked(const int16_t* lr, int frames) {
    if (gWav) gWav->Write(lr, frames);
    if (gDevice) gDevice->Write(lr, frames);
}

void CloseAtExit() {
    std::lock_guard<std::mutex> lk(gMutex);
    CloseLocked();
}

int16_t Sat16(int64_t v) {
    return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

}  // namespace

void AudioOut_SetDevice(AudioDevice* device) {
    std::lock_guard<std::mutex> lk(gMutex);
    CloseDeviceLocked();
    gDevice = device;
}

bool AudioOut_OpenWav(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        Diag_Printf("audio out: cannot create '%s': %s", path.c_str(), std::strerror(errno));
        return false;
    }
    std::lock_guard<std::mutex> lk(gMutex);
    CloseWavLocked();
    gWav = new WavSink(f);
    if (!gExitHooked) {
        gExitHooked = true;
        std::atexit(&CloseAtExit);
    }
    return true;
}

void AudioOut_Close() {
    std::lock_guard<std::mutex> lk(gMutex);
    CloseLocked();
}

void AudioOut_WriteStereo(const int16_t* lr, int frames) {
    std::lock_guard<std::mutex> lk(gMutex);
    if (!gDevice && !gWav) return;
    if (!SpeakerMix_Active()) {
        WriteLocked(lr, frames);
        return;
    }
    // The controllers' speakers are added to a copy: the caller's buffer stays as it gave it.
    int16_t mixed[2 * 96];
    for (int at = 0; at < frames; at += 96) {
        const int n = frames - at < 96 ? frames - at : 96;
        std::memcpy(mixed, lr + 2 * at, sizeof(int16_t) * 2 * static_cast<size_t>(n));
        SpeakerMix_Add(mixed, n);
        WriteLocked(mixed, n);
    }
}

void AudioOut_WriteSurround(const int32_t* fl, const int32_t* fr, const int32_t* rl, const int32_t* rr,
                            int frames) {
    std::lock_guard<std::mutex> lk(gMutex);
    if (!gDevice && !gWav) return;
    // 0.7071 in 1.15 fixed point, so the fold-down is the same on every host.
    constexpr int64_t kRear = 23170;
    int16_t lr[2 * 96];
    for (int at = 0; at < frames; at += 96) {
        const int n = frames - at < 96 ? frames - at : 96;
        for (int i = 0; i < n; ++i) {
            lr[2 * i] = Sat16(fl[at + i] + ((int64_t{rl[at + i]} * kRear) >> 15));
            lr[2 * i + 1] = Sat16(fr[at + i] + ((int64_t{rr[at + i]} * kRear) >> 15));
        }
        SpeakerMix_Add(lr, n);
        WriteLocked(lr, n);
    }
}
