// Controller-speaker audio: the club-sound table, the ".dsp" checks, and a club sound reaching its
// controller's speaker as bytes that decode back to the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "audio/ControllerAudio.h"
#include "game/GamePlayer.h"
#include "platform/ax/AI.h"
#include "platform/ax/AX.h"
#include "platform/dvd/DVD.h"
#include "platform/host/Clock.h"
#include "platform/host/InputScript.h"
#include "platform/wenc/WENC.h"
#include "platform/wpad/KPAD.h"
#include "platform/wpad/WPAD.h"
#include "tests/core/CoreSetup.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/SoundStreamWriter.h"

namespace {

namespace fs = std::filesystem;

TEST(ClubSound, TheTablePicksBySoundClubPowerAndDirection) {
    struct Case {
        int32_t club;
        float power, error;
        int32_t sound;
    } cases[] = {
        {25, 1.0f, 0.0f, 0},   {25, 0.1f, 0.2f, 1},    // a putt, whatever the power
        {0, 0.95f, 0.0f, 6},   {3, 0.94f, 0.0f, 4},    // a driver at exactly 0.95 is hard
        {5, 0.5f, 0.0f, 2},    {5, 0.51f, -0.06f, 5},  // exactly 0.5 is soft
        {6, 0.85f, 0.05f, 10}, {6, 0.8f, -0.05f, 8},   // an error of exactly 0.05 is still good
        {7, 0.9f, 0.051f, 15}, {8, 0.2f, 0.0f, 12},   {9, 0.84f, 0.0f, 17},
        {24, 0.85f, 0.0f, 16},  // an iron below 0.85 plays 17 even when good
        {24, 0.9f, 0.3f, 17},  {-1, 1.0f, 0.0f, -1},  {26, 1.0f, 0.0f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ControllerClubSoundIndex(c.club, c.power, c.error), c.sound)
            << "club " << c.club << " power " << c.power << " error " << c.error;
}

TEST(ClubSound, DspFilesThatDoNotFitTheirDataAreRefused) {
    const std::vector<uint8_t> good = SoundDspWrite(SoundClubSamples(0), 32000);
    EXPECT_TRUE(ControllerAudio_CheckDsp(good.data(), static_cast<uint32_t>(good.size()), "good"));
    auto with = [&](size_t at, uint32_t value, int bytes) {
        std::vector<uint8_t> f = good;
        for (int i = 0; i < bytes; ++i) f[at + i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
        return f;
    };
    const uint32_t nibbles = static_cast<uint32_t>((good.size() - 96) * 2);
    const std::vector<std::vector<uint8_t>> bad = {
        std::vector<uint8_t>(good.begin(), good.begin() + 95),  // shorter than the header
        with(14, 1, 2),                                         // not ADPCM
        with(0, 1000000, 4),                                    // more samples than data
        with(16, nibbles, 4),                                   // loop start past the data
        with(20, nibbles + 5, 4),                               // end past the data
    };
    DiagCapture diag;
    for (const auto& f : bad)
        EXPECT_FALSE(ControllerAudio_CheckDsp(f.data(), static_cast<uint32_t>(f.size()), "bad"));
    EXPECT_EQ(diag.lines().size(), bad.size());
}

TEST(ClubSound, AClubSoundReachesItsControllersSpeakerAndDecodesBackToTheSound) {
    CoreSetUpOnce();
    Clock_SetMode(ClockMode::Virtual);
    const fs::path root = fs::temp_directory_path() / ("korvo_ctlaud_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data" / "ctlAud");
    for (int i = 0; i < 18; ++i) {
        std::vector<uint8_t> f = SoundDspWrite(SoundClubSamples(i), 32000);
        if (i == 17) f.resize(60);  // a broken file: its sound never plays
        std::ofstream(root / kSoundClubFiles[i], std::ios::binary)
            .write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    }
    DVDHostSetRoot(root.c_str());
    WPADHostReset();
    InputScript script;
    script.Connect(Clock_RetraceCount() + 1, 0);
    InputSource_Set(&script);
    AIInit();
    AXInit();
    DiagCapture diag;
    Init_ControllerAudio();
    EXPECT_TRUE(diag.contains("not loaded"));
    EXPECT_EQ(ControllerAudio_Sample(17), nullptr);
    for (int i = 0; i < 17; ++i) EXPECT_NE(ControllerAudio_Sample(i), nullptr) << i;
    for (int i = 0; i < 4; ++i) Clock_WaitForRetrace();  // connect, speaker on, play
    ASSERT_TRUE(WPADCanSendStreamData(0));

    // A good putt by player 0 on controller 0, its swing at sub-state 3: sample 0.
    GamePlayer* gp = GetGamePlayer(0);
    ASSERT_NE(gp, nullptr);
    gp->swing.subState = 3;
    gp->shot.club = 25;
    gp->shot.strength = 0.7f;
    gp->swing.controllerError = 0.01f;
    gp->shot.controller = 0;
    const uint32_t before = WPADHostSpeakerBytes(0);
    PlayControllerClubSound(0);
    Clock_Step(OSMillisecondsToTicks(300));
    const uint32_t sent = WPADHostSpeakerBytes(0) - before;
    EXPECT_GE(sent, 6000u * 2 / 10 / 2) << "at least 0.2 s of 4-bit samples";
    std::vector<uint8_t> all(WPADHostSpeakerBytes(0));
    WPADHostSpeakerData(0, all.data(), static_cast<uint32_t>(all.size()));
    std::vector<int16_t> pcm(sent * 2);
    WENCInfo state{};
    WENCHostDecode(&state, all.data() + before, static_cast<int32_t>(pcm.size()), pcm.data());
    // The decoded sound is the sample at 6 kHz: compare the level of its first 0.1 s with the source's.
    const std::vector<int16_t> src = SoundClubSamples(0);
    double a = 0.0, b = 0.0;
    for (size_t i = 0; i < 3200; ++i) a += std::fabs(src[i]);
    size_t start = 0;
    while (start < pcm.size() && std::abs(pcm[start]) < 200) ++start;
    ASSERT_LT(start + 600, pcm.size());
    for (size_t i = 0; i < 600; ++i) b += std::fabs(pcm[start + i]);
    EXPECT_NEAR(b / 600.0, a / 3200.0, 0.35 * a / 3200.0);
    ControllerAudio_CloseOnce();
    InputSource_Set(nullptr);
    WPADHostReset();
    fs::remove_all(root);
}

}  // namespace
