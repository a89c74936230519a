/*
 * Mixes up to four mono 6,000 Hz streams into 32,000 Hz stereo. Writes fill a ring per channel,
 * and the mixing call drains it by linear interpolation, so the two sides may run on different
 * threads; one mutex guards the rings and the statistics. A channel has to be started before its
 * samples are accepted, and it is heard only once its prebuffer has filled.
 */
#include "platform/host/SpeakerMix.h"

#include <atomic>
#include <mutex>

#include "platform/host/AudioOut.h"

namespace {

// 6,000 / 32,000 = 3 / 16: the read position moves 3 sixteenths of a speaker sample per output sample.
constexpr uint32_t kPhaseStep = 3;
constexpr uint32_t kPhaseOne = 16;
static_assert(kSpeakerRate * kPhaseOne == kAudioOutRate * kPhaseStep);

struct Channel {
    int16_t ring[kSpeakerRingSamples] = {};
    uint32_t read = 0;    // index of the current sample
    uint32_t count = 0;   // samples held, from read on
    uint32_t phase = 0;   // position between the current sample and the next, in sixteenths
    bool started = false; // the stream is on (between Start and Stop)
    bool playing = false; // prebuffered and playing
};

std::mutex gMutex;
Channel gCh[kSpeakerChannels];
SpeakerMixStats gStats;
// Changed only under gMutex, but atomic so that SpeakerMix_Active can read it without the lock.
std::atomic<int> gActive{0};  // channels started

bool Valid(int chan) {
    return chan >= 0 && chan < kSpeakerChannels;
}

// Leaves `started` alone, so a channel that ran dry still accepts samples. The old ring contents
// stay but are out of reach with count at 0.
void Clear(Channel& c) {
    c.read = c.count = c.phase = 0;
    c.playing = false;
}

// The caller holds gMutex. Counting afresh keeps the number right when a channel is started or
// stopped twice.
void UpdateActiveLocked() {
    int n = 0;
    for (const Channel& c : gCh) n += c.started ? 1 : 0;
    gActive.store(n, std::memory_order_relaxed);
}

int16_t At(const Channel& c, uint32_t k) {
    return c.ring[(c.read + k) % kSpeakerRingSamples];
}

}  // namespace

void SpeakerMix_Start(int chan) {
    if (!Valid(chan)) return;
    std::lock_guard<std::mutex> lk(gMutex);
    Clear(gCh[chan]);
    gCh[chan].started = true;
    UpdateActiveLocked();
}

void SpeakerMix_Stop(int chan) {
    if (!Valid(chan)) return;
    std::lock_guard<std::mutex> lk(gMutex);
    Clear(gCh[chan]);
    gCh[chan].started = false;
    UpdateActiveLocked();
}

void SpeakerMix_Write(int chan, const int16_t* samples, int count) {
    if (!Valid(chan) || !samples || count <= 0) return;
    std::lock_guard<std::mutex> lk(gMutex);
    Channel& c = gCh[chan];
    if (!c.started) return;
    gStats.samplesIn += static_cast<uint64_t>(count);
    // A write longer than the ring keeps its tail: 5,000 samples into an empty ring drop the first
    // 904.
    for (int i = 0; i < count; ++i) {
        if (c.count == kSpeakerRingSamples) {  // full: the oldest sample goes
            c.read = (c.read + 1) % kSpeakerRingSamples;
            --c.count;
            ++gStats.dropped;
        }
        c.ring[(c.read + c.count) % kSpeakerRingSamples] = samples[i];
        ++c.count;
    }
}

bool SpeakerMix_Active() {
    return gActive.load(std::memory_order_relaxed) != 0;
}

bool SpeakerMix_Add(int16_t* lr, int frames) {
    if (!lr || frames <= 0 || !SpeakerMix_Active()) return false;
    std::lock_guard<std::mutex> lk(gMutex);
    // The channels are summed first and the sum added once, so saturation happens only at the end.
    int32_t sum[96];
    bool any = false;
    for (int at = 0; at < frames; at += 96) {
        const int n = frames - at < 96 ? frames - at : 96;
        for (int i = 0; i < n; ++i) sum[i] = 0;
        bool anyHere = false;
        for (Channel& c : gCh) {
            if (!c.started) continue;
            if (!c.playing) {
                if (c.count < kSpeakerPrebuffer) continue;
                c.playing = true;
                c.phase = 0;
            }
            anyHere = true;
            for (int i = 0; i < n; ++i) {
                // Linear interpolation needs the current sample and the next.
                if (c.count < 2) {
                    // The one sample left is discarded, the rest of this block gets nothing from
                    // the channel, and it must prebuffer again.
                    ++gStats.underruns;
                    Clear(c);
                    break;
                }
                const int32_t a = At(c, 0), b = At(c, 1);
                // With a = 100, b = 200 and phase 3 this adds 100 + 300 / 16 = 118.
                sum[i] += a + (b - a) * static_cast<int32_t>(c.phase) / static_cast<int32_t>(kPhaseOne);
                c.phase += kPhaseStep;
                // The phase is at most 15 before the step and so 18 after it; one subtraction is
                // enough, and 18 becomes 2 on the next sample.
                if (c.phase >= kPhaseOne) {
                    c.phase -= kPhaseOne;
                    c.read = (c.read + 1) % kSpeakerRingSamples;
                    --c.count;
                }
            }
        }
        if (!anyHere) continue;
        any = true;
        int16_t* out = lr + 2 * at;
        // Both sides of a frame take the same sum: out[6] and out[7] use sum[3].
        for (int i = 0; i < 2 * n; ++i) {
            const int32_t v = out[i] + sum[i / 2];
            out[i] = static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
        }
    }
    return any;
}

void SpeakerMix_Reset() {
    std::lock_guard<std::mutex> lk(gMutex);
    for (Channel& c : gCh) {
        Clear(c);
        c.started = false;
    }
    gStats = SpeakerMixStats{};
    UpdateActiveLocked();
}

SpeakerMixStats SpeakerMix_Stats() {
    std::lock_guard<std::mutex> lk(gMutex);
    return gStats;
}
