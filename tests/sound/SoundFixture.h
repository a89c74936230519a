// A started sound library as the game starts it (81,920-byte heap, 40 console voices), banks copied into
// the arena, and the audio output captured.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/sgp.h"
#include "audio/snddrv.h"
#include "audio/sserver.h"
#include "audio/svoice.h"
#include "platform/ax/AXHost.h"
#include "platform/host/AudioOut.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "tools/writers/SoundBankWriter.h"

class SoundCapture : public AudioDevice {
public:
    void Write(const int16_t* s, int frames) override { samples.insert(samples.end(), s, s + 2 * frames); }
    std::vector<int16_t> samples;  // interleaved left, right
};

class SoundTest : public ::testing::Test {
protected:
    static uint8_t* Arena(size_t offset) { return reinterpret_cast<uint8_t*>(OS_MEM2_BASE) + offset; }

    void SetUp() override {
        OSInit();
        AudioOut_SetDevice(&cap);
    }
    void TearDown() override {
        Snd::System::Restore();
        AudioOut_SetDevice(nullptr);
        Snd::outputmode = Snd::kOutputSurround;
        SNDSYSOPTS o;
        SNDSYS_getopts(&o);
        o.set.voiceStealing = 1;
        SNDSYS_setopts(&o);
    }
    void Start(Snd::OutputMode mode = Snd::kOutputSurround) {
        Snd::outputmode = mode;
        Snd::Memory::SetHeap(Snd::kDeviceMixer, Arena(0), 81920);
        Snd::Memory::SetHeap(Snd::kDeviceDsp, Arena(81920), 1280);
        Snd::System::SetVoices(Snd::kDeviceDsp, 40);
        ASSERT_EQ(Snd::System::Init(), 0);
        ASSERT_TRUE(Snd::System::IsInited());
    }
    // Copies the bank into the arena (after the heaps) and adds it; returns the slot.
    int32_t AddBank(const std::vector<SoundPatch>& patches, size_t at = 1 << 20) {
        std::string error;
        const std::vector<uint8_t> bytes = SoundBankWrite(patches, &error);
        EXPECT_FALSE(bytes.empty()) << error;
        return AddBytes(bytes, at);
    }
    int32_t AddBytes(const std::vector<uint8_t>& bytes, size_t at = 1 << 20) {
        std::memcpy(Arena(at), bytes.data(), bytes.size());
        int32_t slot = -99;
        SNDSYS_entercritical();
        SNDbankadd(&slot, Arena(at));
        SNDSYS_leavecritical();
        return slot;
    }
    static int32_t Play(int32_t slot, int32_t patch, SNDPLAYOPTS* opts = nullptr) {
        SNDPLAYOPTS o;
        SNDplaysetdef(&o);
        SNDSYS_entercritical();
        const int32_t h = SNDBANK_play(slot, patch, opts ? opts : &o);
        SNDSYS_leavecritical();
        return h;
    }
    static void Ms(int64_t ms) { Clock_Step(OSMillisecondsToTicks(ms)); }
    static CHANPUB& Voice(int32_t handle) { return sndgs.voices[handle & 0xFF]; }

    // A mono PCM timbre of n samples of a constant (or a ramp when step is set).
    static SoundTimbre Pcm(size_t n, int16_t value = 8000, int16_t step = 0) {
        SoundTimbre t;
        std::vector<int16_t> s(n);
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(value + step * static_cast<int>(i % 64));
        t.channels.push_back(s);
        return t;
    }
    static std::vector<SoundPatch> One(const SoundTimbre& t) { return {SoundPatch{{t}}}; }

    SoundCapture cap;
};
