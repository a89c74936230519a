// The sound-bank writer's own parts: the ADPCM encoder against its input, the bank layout the library
// reads, and the manifest's refusals.
#include <cmath>

#include "platform/base/Endian.h"
#include "tests/sound/SoundFixture.h"

namespace {

TEST(SoundWriter, AdpcmFollowsASineClosely) {
    std::vector<int16_t> pcm(2000);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(12000.0 * std::sin(static_cast<double>(i) * 0.05)));
    const SoundAdpcm a = SoundAdpcmEncode(pcm, 700);
    EXPECT_EQ(a.bytes.size(), (2000 + 13) / 14 * 8u);
    const std::vector<int16_t> d = SoundAdpcmDecode(a, pcm.size());
    double err = 0, sig = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        err += (d[i] - pcm[i]) * static_cast<double>(d[i] - pcm[i]);
        sig += pcm[i] * static_cast<double>(pcm[i]);
    }
    EXPECT_GT(10.0 * std::log10(sig / err), 30.0);  // better than 30 dB
    EXPECT_EQ(a.loopYn1, d[699]);
    EXPECT_EQ(a.loopYn2, d[698]);
    EXPECT_EQ(a.loopPredScale, a.bytes[700 / 14 * 8]);
}

TEST(SoundWriter, TheBankHeaderHoldsThePatchesAndTheSamplesFollowIt) {
    SoundTimbre t;
    t.channels = {std::vector<int16_t>(100, 5), std::vector<int16_t>(100, 6)};
    std::string error;
    const std::vector<uint8_t> b = SoundBankWrite({SoundPatch{}, SoundPatch{{t}}}, &error);
    ASSERT_FALSE(b.empty()) << error;
    EXPECT_EQ(LoadBig<uint16_t>(b.data() + 6), 2);
    EXPECT_EQ(LoadBig<int32_t>(b.data() + 20), 0);  // an empty patch
    const uint32_t header = SNDBANKI_headersize(b.data());
    const uint8_t* p = SNDBANKI_patch(b.data(), 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 'P');
    EXPECT_EQ(p[1], 'T');
    SNDTAGCURSOR cur{p + 4, b.data() + header};
    SNDIPATCHHEADER h;
    bool more = true;
    ASSERT_EQ(SNDI_parsetimbre(&cur, b.data(), b.data() + header, &h, &more), 0);
    EXPECT_FALSE(more);
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.frameCount, 100);
    EXPECT_GE(static_cast<uint32_t>(h.dataOffset[0]), header);
    EXPECT_EQ(h.dataOffset[1] - h.dataOffset[0], 200);
    EXPECT_EQ(LoadBig<int16_t>(b.data() + h.dataOffset[1]), 6);
}

TEST(SoundWriter, TheManifestRefusesWhatItCannotBuild) {
    const char* bad[] = {
        "timbre sine:440:0.1",                    // before any patch
        "patch\ntimbre sine:440:0.1 format=mp3",  // unknown format
        "patch\ntimbre sine:440:0.1 key=70-60",   // reversed range
        "patch\ntimbre sine:440:0.1 colour=red",  // unknown key
        "patch\ntimbre sine:0:1",                 // no frequency
        "patch\ntimbre missing.wav",              // no such file
        "drum",                                   // unknown line
    };
    for (const char* text : bad) {
        std::vector<SoundPatch> patches;
        std::string error;
        EXPECT_FALSE(SoundManifestParse(text, "/nonexistent", &patches, &error)) << text;
        EXPECT_NE(error.find("line "), std::string::npos) << text;
    }
    std::vector<SoundPatch> patches;
    std::string error;
    ASSERT_TRUE(SoundManifestParse(
        "# comment\npatch\ntimbre sine:100:0.01 loop=10,20 envelope=1:127/-1:60 release=1\nempty\n", "",
        &patches, &error))
        << error;
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_EQ(patches[0].timbres[0].loopLength, 20);
    EXPECT_EQ(patches[0].timbres[0].envelope.size(), 2u);
    EXPECT_TRUE(patches[1].timbres.empty());
}

}  // namespace
