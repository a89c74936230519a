// The sound hot paths: one 3 ms mixer frame of 40 looping ADPCM voices at converter ratios from 0.5 to
// 2.0 (reported as times real time), and one tick of the sound library's 100 Hz server over 48 playing
// voices (40 console voices and 8 mixer voices, each with a volume modulation, so every voice's volume is
// recomputed and sent each tick).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "audio/sgp.h"
#include "audio/sserver.h"
#include "platform/ax/AX.h"
#include "platform/ax/AXHost.h"
#include "platform/os/OS.h"
#include "tools/writers/SoundBankWriter.h"

namespace {

uint8_t* Arena(size_t offset) {
    return reinterpret_cast<uint8_t*>(OS_MEM2_BASE) + offset;
}

std::vector<int16_t> Noise(size_t n) {
    std::vector<int16_t> s(n);
    uint32_t x = 12345;
    for (auto& v : s) {
        x = x * 1103515245u + 12345u;
        v = static_cast<int16_t>((x >> 16) & 0x3FFF) - 0x2000;
    }
    return s;
}

void BM_MixerFrame40Adpcm(benchmark::State& state) {
    OSInit();
    const size_t frames = 32000;
    const SoundAdpcm a = SoundAdpcmEncode(Noise(frames), 0);
    uint8_t* data = Arena(4 << 20);
    std::memcpy(data, a.bytes.data(), a.bytes.size());
    const uint32_t base = OSCachedToPhysical(data) * 2;
    AXVoice* voices[40];
    for (int i = 0; i < 40; ++i) {
        AXVoice* v = AXAcquireVoice(10, nullptr, 0);
        voices[i] = v;
        AXVoiceAdpcm dec{};
        std::memcpy(dec.coef, a.coef, sizeof dec.coef);
        dec.predScale = a.predScale;
        AXVoiceAdpcmLoop loop{a.loopPredScale, a.loopYn1, a.loopYn2};
        AXVoiceAddr addr{1, AX_FORMAT_ADPCM, base + 2,
                         base + static_cast<uint32_t>((frames - 1) / 14 * 16 + 2 + (frames - 1) % 14),
                         base + 2};
        AXSetVoiceAdpcm(v, &dec);
        AXSetVoiceAdpcmLoop(v, &loop);
        AXSetVoiceAddr(v, &addr);
        AXSetVoiceSrcType(v, AX_SRC_LINEAR);
        AXSetVoiceSrcRatio(v, 0.5f + 1.5f * static_cast<float>(i) / 39.0f);
        for (int b : {AX_BUS_MAIN_L, AX_BUS_MAIN_R, AX_BUS_AUXA_L}) {
            v->mix.level[b] = 12000;
            v->mixerCtrl |= AXMixLevelBit(b);
        }
        v->sync |= AX_SYNC_MIX;
        AXSetVoiceState(v, AX_VOICE_RUN);
    }
    for (auto _ : state) AXHostRunFrame();
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.003, benchmark::Counter::kIsRate);
    for (AXVoice* v : voices) AXFreeVoice(v);
}
BENCHMARK(BM_MixerFrame40Adpcm);

void BM_Server100HzOver48Voices(benchmark::State& state) {
    OSInit();
    Snd::Memory::SetHeap(Snd::kDeviceMixer, Arena(0), 81920);
    Snd::Memory::SetHeap(Snd::kDeviceDsp, Arena(81920), 1280);
    Snd::System::SetVoices(Snd::kDeviceDsp, 40);
    Snd::System::Init();
    // A long tone with a four-step volume modulation: tag 29 refers 6 bytes on from its data, to the data
    // of a tag the parser keeps without meaning (50), which holds the table.
    SoundTimbre t;
    t.channels.push_back(std::vector<int16_t>(32000, 1000));
    t.loopStart = 0;
    t.loopLength = 32000;
    t.extraTags = {29, 4, 0, 0, 0, 6, 50, 4, 100, 110, 120, 127, 30, 1, 4};
    SoundTimbre mixer = t;
    mixer.renderMode = 4;
    std::string error;
    const std::vector<uint8_t> bank = SoundBankWrite({SoundPatch{{t}}, SoundPatch{{mixer}}}, &error);
    std::memcpy(Arena(1 << 20), bank.data(), bank.size());
    SNDSYS_entercritical();
    int32_t slot;
    SNDbankadd(&slot, Arena(1 << 20));
    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    int playing = 0;
    for (int i = 0; i < 40; ++i) playing += SNDBANK_play(slot, 0, &o) >= 0;
    for (int i = 0; i < 8; ++i) playing += SNDBANK_play(slot, 1, &o) >= 0;
    for (auto _ : state) SNDSYSI_100hzserver();
    SNDSYS_leavecritical();
    state.counters["voices"] = playing;
    Snd::System::Restore();
}
BENCHMARK(BM_Server100HzOver48Voices);

}  // namespace

BENCHMARK_MAIN();
