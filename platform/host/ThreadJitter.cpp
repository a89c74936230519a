// The thread-timing test hook (see ThreadJitter.h).
#include "platform/host/ThreadJitter.h"

#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "platform/base/Diag.h"

namespace {

// 0: off; else the seed. -1: not read yet.
std::atomic<int64_t> gSeed{-1};
std::atomic<uint64_t> gThreadCount{0};

int64_t ReadSeed() {
    const char* e = std::getenv("KORVO_THREAD_JITTER");
    if (!e || !*e) return 0;
    char* end = nullptr;
    const long long v = std::strtoll(e, &end, 10);
    if (*end != 0 || v < 0) {
        Diag_Printf("KORVO_THREAD_JITTER: '%s' is not a seed (a number of 0 or more); ignored", e);
        return 0;
    }
    return v;
}

// Each thread draws from its own stream, seeded from the hook's seed and the order threads first pause.
uint64_t Next(int64_t seed) {
    thread_local uint64_t state = 0;
    if (state == 0) state = (uint64_t(seed) * 0x9E3779B97F4A7C15ull) ^ (++gThreadCount * 0xBF58476D1CE4E5B9ull) ^ 1u;
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

}  // namespace

static int64_t Seed() {
    int64_t seed = gSeed.load(std::memory_order_relaxed);
    if (seed < 0) {
        seed = ReadSeed();
        gSeed.store(seed, std::memory_order_relaxed);
    }
    return seed;
}

bool Jitter_Enabled() { return Seed() != 0; }

void Jitter_Pause() {
    const int64_t seed = Seed();
    if (seed == 0) return;
    const uint64_t r = Next(seed);
    if (r & 1) return;
    timespec ts{0, long((r >> 1) % 2000000)};
    nanosleep(&ts, nullptr);
}
