// The mixer's hot paths: XA and MT decoding in samples a second (reported against the 32,000 a second
// one voice needs), and one 96-sample mixer slice of 8 voices (16-bit PCM, XA and MT, half of them
// resampled, two time-stretched) as times real time, from stored data and from packets as streams feed
// them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/sbrev.h"
#include "audio/smix.h"
#include "audio/spktplay.h"
#include "audio/sserver.h"
#include "platform/base/Endian.h"
#include "platform/os/OS.h"
#include "tools/writers/SoundCodecWriter.h"

namespace {

// Synthetic tones and made-up speech frames are encoded in memory, then decoded directly or played
// through the mixer. The decoder benchmarks keep their data in vectors, while the mixer ones place
// theirs at fixed offsets from the MEM2 base given by this helper. Each mixer benchmark creates
// the mixer, sets up eight voices, times 96-sample slices and destroys the mixer again, because
// the library may call it more than once.
uint8_t* Arena(size_t offset) {
    // Nothing is reserved or checked here, so callers must keep their regions apart: mixer memory
    // at 0, then PCM, XA, MT, the stretch data and the packet players from 1 to 5 MB.
    return reinterpret_cast<uint8_t*>(OS_MEM2_BASE) + offset;
}

std::vector<int16_t> Tone(size_t n) {
    std::vector<int16_t> s(n);
    // The two amplitudes add up to at most 12,000, so the cast to 16 bits cannot overflow.
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<int16_t>(9000 * std::sin(i * 0.05) + 3000 * std::sin(i * 0.31));
    return s;
}

std::vector<uint8_t> MtSpeech(int frames) {
    MtStream st;
    st.w = 4;
    st.s = 2;
    st.r = 10;
    for (int k = 0; k < frames; ++k) {
        MtFrame f;
        // Values run from 1 to 28 and shift with the frame number, so successive frames differ.
        // The first coefficient is then replaced by one from 1 to 20.
        for (int i = 0; i < 12; ++i) f.coeff[i] = (i * 5 + k) % 28 + 1;
        f.coeff[0] = k % 20 + 1;  // below W: the variable code
        for (MtSubframe& s : f.sub) {
            s.lag = 30 + k % 90;
            s.pitchGain = 9;
            s.gain = 20;
            s.values.assign(108, 0);
            // Every third value is set, in the range -3 to 3, and the rest stay 0. In frame 0,
            // position 6 gets 3 and position 9 gets -1.
            for (size_t i = 0; i < 108; i += 3)
                s.values[i] = static_cast<int>((i + static_cast<size_t>(k)) % 7) - 3;
        }
        st.frames.push_back(f);
    }
    std::string error;
    // On failure the writer's message goes to stderr and the empty result is returned to the
    // caller.
    std::vector<uint8_t> bytes = MtWrite(st, &error);
    if (bytes.empty()) std::fprintf(stderr, "MT stream: %s\n", error.c_str());
    return bytes;
}

void BM_XaDecode(benchmark::State& state) {
    const std::vector<int16_t> pcm = Tone(28 * 2000);
    const std::vector<uint8_t> xa = XaEncode(pcm);
    std::vector<float> out(pcm.size());
    for (auto _ : state) {
        // A new decoder for each pass starts without history from the last one; its construction
        // and feeding are timed too.
        Snd::CQVXABLKDecf d;
        d.Feed(xa.data(), static_cast<int32_t>(pcm.size()), static_cast<int32_t>(xa.size()));
        float* p = out.data();
        benchmark::DoNotOptimize(d.Decode(&p, static_cast<int32_t>(pcm.size())));
    }
    // How many voices at 32,000 samples a second could be decoded in real time. One pass of 56,000
    // samples counts as 1.75.
    state.counters["x_32000"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(pcm.size()) / 32000.0,
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_XaDecode);

void BM_MtDecode(benchmark::State& state) {
    const int frames = 100;
    const std::vector<uint8_t> mt = MtSpeech(frames);
    const int32_t samples = frames * Snd::kMtFrameSamples;
    std::vector<float> out(static_cast<size_t>(samples));
    for (auto _ : state) {
        Snd::CMTBLKDecf d;
        d.Feed(mt.data(), samples, static_cast<int32_t>(mt.size()));
        float* p = out.data();
        benchmark::DoNotOptimize(d.Decode(&p, samples));
    }
    state.counters["x_32000"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * samples / 32000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MtDecode);

// Callback handed to the mixer; empty, so it adds no work to a slice.
void EndNothing(int32_t) {}

void BM_MixerSlice8Voices(benchmark::State& state) {
    OSInit();
    SNDMEMI_init(Arena(0), 256 * 1024);
    const SNDMIXCREATE p{32000, &EndNothing, 8, 2, 0};
    MIX_create(&p);
    const std::vector<int16_t> pcm = Tone(32000);
    uint8_t* pcmData = Arena(1 << 20);
    // Stored with the high byte first, whatever the host's own order: 0x1234 becomes 12 34.
    for (size_t i = 0; i < pcm.size(); ++i) StoreBig<int16_t>(pcmData + 2 * i, pcm[i]);
    const std::vector<uint8_t> xa = XaEncode(std::vector<int16_t>(pcm.begin(), pcm.begin() + 28 * 1000));
    std::memcpy(Arena(2 << 20), xa.data(), xa.size());
    const std::vector<uint8_t> mt = MtSpeech(60);
    std::memcpy(Arena(3 << 20), mt.data(), mt.size());
    uint8_t* stretch = Arena(4 << 20);
    std::memset(stretch, 0, 600);
    stretch[1] = 32;
    for (int i = 6; i < 600; ++i) stretch[i] = static_cast<uint8_t>(i * 7 % 20);
    for (int v = 0; v < 8; ++v) {
        // Voices 0, 3 and 6 play PCM, 1, 4 and 7 XA, 2 and 5 MT, so the two stretched voices are
        // both MT.
        const int kind = v % 3;
        const void* data = kind == 0   ? static_cast<const void*>(pcmData)
                           : kind == 1 ? Arena(2 << 20)
                                       : Arena(3 << 20);
        // Must match the data written above: 32,000 PCM frames, 28,000 XA and 60 * 432 = 25,920
        // MT.
        const int32_t frames = kind == 0 ? 32000 : kind == 1 ? 28 * 1000 : 60 * 432;
        // Voices 2 and 5 are time-stretched over segments of 64 frames.
        const bool stretched = v == 2 || v == 5;
        MIX_playinit(v,
                     kind == 0   ? 7
                     : kind == 1 ? 10
                                 : 4,
                     1, data, nullptr, stretched ? stretch : nullptr, 1, frames, 0, frames, 0, 0,
                     stretched ? 600 : 0);
        if (stretched) MIX_settimemult(v, v == 2 ? 5000 : 3500);
        SNDMIX_setdrygain(v, 0, 0.3f);
        SNDMIX_setdrygain(v, 1, 0.2f);
        // Odd voices each get a different pitch: 0xB000 for voice 1, 0x11000 for voice 3.
        if (v & 1) MIX_setpitch(v, 0x8000 + 0x3000 * static_cast<uint32_t>(v));
        if (v == 4) MIX_setlowpass(v, 0.4f);
        MIX_play(v);
    }
    std::vector<int32_t> l(96), r(96);
    int32_t* out[2] = {l.data(), r.data()};
    for (auto _ : state) MIX_audioslice(out, 96);
    // A slice lasts 96 / 32,000 = 0.003 seconds, so 1,000 slices a second is 3 times real time.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.003, benchmark::Counter::kIsRate);
    MIX_destroy();
}
BENCHMARK(BM_MixerSlice8Voices);

// The same mix with every voice fed by a packet player, as a stream channel feeds it: 16-bit PCM and XA
// packets of 1,120 frames kept topped up, half the voices resampled, two time-stretched.
void BM_MixerSlice8StreamVoices(benchmark::State& state) {
    OSInit();
    SNDMEMI_init(Arena(0), 256 * 1024);
    const SNDMIXCREATE p{32000, &EndNothing, 8, 2, 0};
    MIX_create(&p);
    // 1,120 is 40 * 28, a whole number of XA's 28-sample blocks. This one tone serves every packet
    // of every voice.
    const std::vector<int16_t> pcm = Tone(1120);
    uint8_t* pcmData = Arena(1 << 20);
    for (size_t i = 0; i < pcm.size(); ++i) StoreBig<int16_t>(pcmData + 2 * i, pcm[i]);
    const std::vector<uint8_t> xa = XaEncode(pcm);
    std::memcpy(Arena(2 << 20), xa.data(), xa.size());
    uint8_t* stretch = Arena(4 << 20);
    std::memset(stretch, 0, 600);
    stretch[1] = 32;
    for (int i = 6; i < 600; ++i) stretch[i] = static_cast<uint8_t>(i * 7 % 20);
    int32_t players[8];
    for (int v = 0; v < 8; ++v) {
        const bool isXa = v % 2 == 1;
        // Players sit 4,096 bytes apart, so the overhead for 8 packets must fit in that or
        // neighbours would overlap.
        players[v] = SNDPKTPLAY_create(nullptr, nullptr, nullptr, Arena((5 << 20) + 4096 * v), SNDPKTPLAY_overhead(8));
        SNDPKTPLAYI_prepare(players[v], v, 32000, 1, isXa ? 10 : 7, 0);
        const bool stretched = v == 2 || v == 5;
        // The source is the packet player itself, not sample data, so the player has to be created
        // and prepared first.
        MIX_playinit(v, isXa ? 10 : 7, 0, sndpktplayers[players[v]], nullptr, stretched ? stretch : nullptr, 1, 0, 0,
                     -1, 0, 0, stretched ? 600 : 0);
        if (stretched) MIX_settimemult(v, v == 2 ? 5000 : 3500);
        SNDMIX_setdrygain(v, 0, 0.3f);
        SNDMIX_setdrygain(v, 1, 0.2f);
        if (v & 1) MIX_setpitch(v, 0x8000 + 0x3000 * static_cast<uint32_t>(v));
        MIX_play(v);
    }
    std::vector<int32_t> l(96), r(96);
    int32_t* out[2] = {l.data(), r.data()};
    for (auto _ : state) {
        // Tops up each player until it has no space left. An unstretched packet at normal pitch
        // lasts between 11 and 12 slices, so few passes submit much.
        for (int v = 0; v < 8; ++v)
            while (SNDPKTPLAY_submitspace(players[v]) > 0) {
                const SNDPACKET k{1120, true, {v % 2 ? static_cast<const void*>(Arena(2 << 20)) : pcmData}};
                SNDPKTPLAY_submit(players[v], &k);
            }
        MIX_audioslice(out, 96);
        SNDPKTPLAYI_flushcallbackdata();
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.003, benchmark::Counter::kIsRate);
    // The mixer goes first, because its voices were given the players as their source.
    MIX_destroy();
    for (int32_t pl : players) SNDPKTPLAY_destroy(pl);
}
BENCHMARK(BM_MixerSlice8StreamVoices);

}  // namespace

// The library's own main; the counters above are the result and no ratio line is printed.
BENCHMARK_MAIN();
