#include "platform/host/SdlAudio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/base/Diag.h"

bool AudioRing::Write(const int16_t* lr, int frames) {
    const uint64_t head = head_.load(std::memory_order_relaxed);
    const uint64_t tail = tail_.load(std::memory_order_acquire);
    if (frames <= 0) return true;
    if (head - tail + uint64_t(frames) > kSdlAudioRingFrames) return false;
    for (int i = 0; i < frames; ++i) {
        const size_t at = size_t((head + uint64_t(i)) & (kSdlAudioRingFrames - 1));
        buf_[2 * at] = lr[2 * i];
        buf_[2 * at + 1] = lr[2 * i + 1];
    }
    head_.store(head + uint64_t(frames), std::memory_order_release);
    return true;
}

int AudioRing::Read(int16_t* lr, int frames) {
    const uint64_t tail = tail_.load(std::memory_order_relaxed);
    const uint64_t head = head_.load(std::memory_order_acquire);
    const int n = int(head - tail < uint64_t(frames) ? head - tail : uint64_t(frames));
    for (int i = 0; i < n; ++i) {
        const size_t at = size_t((tail + uint64_t(i)) & (kSdlAudioRingFrames - 1));
        lr[2 * i] = buf_[2 * at];
        lr[2 * i + 1] = buf_[2 * at + 1];
    }
    tail_.store(tail + uint64_t(n), std::memory_order_release);
    return n;
}

int AudioRing::TrimTo(int keep) {
    const uint64_t tail = tail_.load(std::memory_order_relaxed);
    const uint64_t head = head_.load(std::memory_order_acquire);
    if (head - tail <= uint64_t(keep)) return 0;
    const uint64_t drop = head - tail - uint64_t(keep);
    tail_.store(tail + drop, std::memory_order_release);
    return int(drop);
}

int AudioRing::Queued() const {
    return int(head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire));
}

namespace {

// The ALSA library prints its own errors to standard error while SDL probes for a sound device (several
// raw lines when there is none), before our one diagnostic. While the device opens its error handler is
// pointed at the verbose log instead. SDL loads the library at run time; loading it here first gives the
// same instance, and nothing happens where it is not installed.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void AlsaErrorToVerbose(const char*, int, const char* function, int, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    Diag_Verbose("sound: ALSA %s: %s", function ? function : "", text);
}

class AlsaErrorsToVerbose {
public:
    AlsaErrorsToVerbose() {
        lib_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib_) return;
        set_ = reinterpret_cast<AlsaSetErrorHandler>(dlsym(lib_, "snd_lib_error_set_handler"));
        if (set_) set_(&AlsaErrorToVerbose);
    }
    ~AlsaErrorsToVerbose() {
        if (set_) set_(nullptr);  // the library's own handler again
        if (lib_) dlclose(lib_);
    }
    AlsaErrorsToVerbose(const AlsaErrorsToVerbose&) = delete;
    AlsaErrorsToVerbose& operator=(const AlsaErrorsToVerbose&) = delete;

private:
    void* lib_ = nullptr;
    AlsaSetErrorHandler set_ = nullptr;
};

}  // namespace

SdlAudio::~SdlAudio() {
    Close();
}

bool SdlAudio::Open() {
    if (dev_) return true;
    const AlsaErrorsToVerbose quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Diag_Printf("sound: no sound device (%s); running silent", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kAudioOutRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kSdlAudioDeviceFrames;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    // No changes allowed: SDL converts to what the device wants, so the callback sees our format.
    dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!dev_) {
        Diag_Printf("sound: cannot open the sound device (%s); running silent", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Diag_Verbose("sound: device '%s', %d frames a buffer", SDL_GetCurrentAudioDriver(), have.samples);
    SDL_PauseAudioDevice(dev_, 0);
    return true;
}

void SdlAudio::Write(const int16_t* samples, int frames) {
    if (!dev_) return;
    if (!ring_.Write(samples, frames)) dropped_ += uint64_t(frames);
}

void SdlAudio::Close() {
    if (!dev_) return;
    SDL_CloseAudioDevice(dev_);  // waits for a running callback
    dev_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    const SdlAudioStats st = Stats();
    Diag_Verbose("sound: %llu frames played, %llu underruns (%llu frames of silence), %llu frames dropped",
                 (unsigned long long)st.played, (unsigned long long)st.underruns,
                 (unsigned long long)st.underrunFrames, (unsigned long long)st.dropped);
}

SdlAudioStats SdlAudio::Stats() const {
    SdlAudioStats s;
    s.played = played_;
    s.underrunFrames = underrunFrames_;
    s.underruns = underruns_;
    s.dropped = dropped_;
    return s;
}

void SdlAudio::Callback(void* self, uint8_t* stream, int len) {
    static_cast<SdlAudio*>(self)->Fill(reinterpret_cast<int16_t*>(stream), len / 4);
}

void SdlAudio::Fill(int16_t* out, int frames) {
    dropped_ += uint64_t(ring_.TrimTo(kSdlAudioMaxQueued));
    const int got = ring_.Read(out, frames);
    played_ += uint64_t(got);
    if (got < frames) {
        std::memset(out + 2 * got, 0, size_t(frames - got) * 4);
        // Silence before the mixer's first frame is the start, not an underrun.
        if (started_ || got > 0) {
            underrunFrames_ += uint64_t(frames - got);
            ++underruns_;
        }
    }
    if (got > 0) started_ = true;
}
