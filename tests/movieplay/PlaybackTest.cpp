// The full-screen movie call on the display: skipping (held at start, from frame 16 only, the buttons
// that skip and the ones that hold a skip back), the callback, mute, the black frames after the movie,
// the prefill's patience, a movie that gets no memory and an empty name.
//
// Every call draws at least 33 black frames besides the movie's own, so the cases are few and long.
#include "tests/movieplay/MoviePlayFixture.h"

#include <cmath>
#include <map>

#include "core/stream.h"
#include "platform/host/AudioOut.h"
#include "tests/support/ArenaWatch.h"
#include "tools/writers/SoundStreamWriter.h"

namespace movie_test {
namespace {

// The field (since the test began) in which each frame index was first seen by the callback.
struct Timeline : Watch {
    std::map<int32_t, uint32_t> fieldOfFrame;
    uint32_t base = 0;
    uint8_t playingFlag = 0;
    static unsigned char Record(VI_SVideoSequenceS* s, void* user) {
        auto* t = static_cast<Timeline*>(user);
        t->playingFlag = sbPlayingMovie;
        if (s->iCurrentFrame >= 0 && !t->fieldOfFrame.count(s->iCurrentFrame))
            t->fieldOfFrame[s->iCurrentFrame] = Clock_RetraceCount() - t->base;
        return Watch::Callback(s, user);
    }
    // The frame shown when field k began.
    int32_t FrameAtField(uint32_t k) const {
        int32_t f = -1;
        for (const auto& [frame, field] : fieldOfFrame)
            if (field <= k) f = frame;
        return f;
    }
};

// The alpha of the primitive colour at each frame end.
std::vector<float> gAlphaAtFrameEnd;
void RecordAlpha() { gAlphaAtFrameEnd.push_back(PR_gspCurrentPrimitiveMgr->Colour[3]); }

class Playback : public MoviePlayTest {
protected:
    void PlayTimed(const std::string& file, Timeline& t, unsigned char skippable = 1, unsigned char mute = 0) {
        t.base = base;
        std::string name = file;
        VI_vFadeToBlackAndStreamFullScreenVideoSequence(name.data(), &Timeline::Record, &t, 0, skippable, mute);
    }
};

constexpr uint32_t kA = WPAD_BUTTON_A, kB = WPAD_BUTTON_B, kMinus = WPAD_BUTTON_MINUS, kPlus = WPAD_BUTTON_PLUS;

TEST_F(MoviePlayTest, SkipButtonsAndTheButtonsThatHoldASkipBack) {
    // Pad words: the newly pressed half low, the held half high.
    constexpr uint32_t kMinus = 0x10, kA = 0x100, k1 = 0x200, k2 = 0x400, kB = 0x800, kPlus = 0x1000,
                       kZ = 0x2000, kC = 0x4000, kDpad = 0xF;
    const struct {
        const char* what;
        uint32_t pad[4];
        bool skips;
    } cases[] = {
        {"nothing", {0, 0, 0, 0}, false},
        {"minus pressed", {kMinus, 0, 0, 0}, true},
        {"A pressed", {kA, 0, 0, 0}, true},
        {"1 held", {k1 << 16, 0, 0, 0}, true},
        {"2 held on controller 4", {0, 0, 0, k2 << 16}, true},
        {"B pressed and held", {kB | kB << 16, 0, 0, 0}, true},
        {"the D-pad", {kDpad | kDpad << 16, 0, 0, 0}, false},
        {"plus alone", {kPlus, 0, 0, 0}, false},
        {"A with plus held", {kA | kPlus << 16, 0, 0, 0}, false},
        {"A with Z on another controller", {kA, kZ << 16, 0, 0}, false},
        {"A with C newly pressed elsewhere", {kA, 0, kC, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t ch = 0; ch < kInputChannels; ++ch) Input_SetControlPad(ch, c.pad[ch]);
        EXPECT_EQ(VI_bSkipButtonsPressed(), c.skips);
    }
    for (int32_t ch = 0; ch < kInputChannels; ++ch) Input_SetControlPad(ch, 0);
}

TEST_F(Playback, AButtonHeldAtStartNeverSkipsAndOnlySkipButtonsWithNothingHoldingThemBackEndTheMovie) {
    const std::string file = WriteMovie("story", 48);
    // A is held from the start well past frame 16, then let go; the D-pad, A with plus, and A with Z on
    // a second controller do not skip; minus does.
    script.Sample(F(0), 0, Buttons(kA));
    script.Connect(F(0), 1, WPAD_DEV_NUNCHUK);
    script.Sample(F(46), 0, Buttons(0));
    script.Sample(F(50), 0, Buttons(WPAD_BUTTON_LEFT | WPAD_BUTTON_UP));
    script.Sample(F(56), 0, Buttons(kA | kPlus));
    script.Sample(F(62), 0, Buttons(kA));
    script.Sample(F(62), 1, Buttons(WPAD_BUTTON_Z));
    script.Sample(F(68), 1, Buttons(0));
    script.Sample(F(68), 0, Buttons(kMinus));
    StartInput();
    Timeline t;
    PlayTimed(file, t);

    ASSERT_GE(t.FrameAtField(40), 17) << "the held A must be tested past frame 16";
    EXPECT_LT(t.lastFrame, 47) << "minus skips";
    EXPECT_GE(t.lastFrame, t.FrameAtField(68)) << "nothing before minus skipped";
    EXPECT_LE(t.lastFrame, t.FrameAtField(68) + 2);
    EXPECT_TRUE(t.soundTapOpen);
    EXPECT_EQ(SND_WRAPPER_StreamTapIndex(), -1);  // closed with the movie
    EXPECT_EQ(t.playingFlag, 1);
    EXPECT_EQ(sbPlayingMovie, 0);
}

TEST_F(Playback, ASkipButtonPressedEarlyEndsTheMovieAtFrame16) {
    const std::string file = WriteMovie("early", 30);
    script.Sample(F(4), 0, Buttons(kB));
    StartInput();
    Timeline t;
    PlayTimed(file, t);
    ASSERT_LE(t.fieldOfFrame.begin()->second, 10u) << "B must be down before frame 16";
    EXPECT_EQ(t.lastFrame, 16);
}

TEST_F(Playback, MutedAndNotSkippableItPlaysToTheEndWithoutATapAndTheMusicComesBack) {
    // Sound chunks between the frames go to the video's tap when muted; they are released unread.
    std::vector<uint8_t> bytes;
    const MovieWriterOptions o;
    ASSERT_TRUE(MovieAppendBlock(bytes, MovieHeaderBlock(16, 16, 30, 1), o));
    for (int i = 0; i < 20; ++i) {
        MovieAppendChunk(bytes, 0x12344353, std::vector<uint8_t>(200, 0x6D));
        ASSERT_TRUE(MovieAppendBlock(bytes, MovieFrameBlock(Vp6WriteKeyFrame(1, 1, {Vp6Colour{90, 128, 128}})), o));
    }
    MovieAppendEnd(bytes);
    const std::string file = WriteFileBytes("mute", bytes);
    script.Sample(F(4), 0, Buttons(kA));
    StartInput();
    MusicPlaying();
    Timeline t;
    PlayTimed(file, t, /*skippable=*/0, /*mute=*/1);
    EXPECT_EQ(t.lastFrame, 19);
    EXPECT_FALSE(t.soundTapOpen);
    EXPECT_EQ(gaud_.Count("Gaud_Pause 1"), 1);
    EXPECT_EQ(gaud_.Count("Gaud_StopMusic 1"), 1);
    EXPECT_EQ(gaud_.Count("Gaud_RestartMusic"), 1);
    EXPECT_EQ(gaud_.Count("Gaud_Pause 0"), 1);
    EXPECT_EQ(g_MuteVideoGlobal, 0);
}

TEST_F(Playback, ACallbackEndsTheMovieWhichThenFadesOverThirtyFramesAndOneMore) {
    const std::string file = WriteMovie("callback", 10);
    StartInput();
    Watch w;
    w.endAtFrame = 3;
    gAlphaAtFrameEnd.clear();
    HOMEBUTTON_EnableHomebutton(1);
    const Displ_FrameEndCallback old = Displ_SetFrameEndCallback(&RecordAlpha);
    Play(file, &w);
    Displ_SetFrameEndCallback(old);
    EXPECT_EQ(w.lastFrame, 3);
    // The picture once more, 30 fade frames, one black frame, then the frame that restores the state.
    EXPECT_EQ(gDisplayFrameCounter - w.framesStartedAtEnd, 1u + 30u + 1u + 1u);
    ASSERT_GE(gAlphaAtFrameEnd.size(), 33u);
    const float* fade = &gAlphaAtFrameEnd[gAlphaAtFrameEnd.size() - 32];
    for (int i = 0; i < 28; ++i) EXPECT_FLOAT_EQ(fade[i], 0.1f) << "fade frame " << i;
    EXPECT_FLOAT_EQ(fade[28], 0.5f);
    EXPECT_FLOAT_EQ(fade[29], 0.5f);
    EXPECT_FLOAT_EQ(fade[30], 0.5f) << "the frame after the fade";
    EXPECT_EQ(VI_spCurrentVideoMgr_g->slots[0], nullptr);
    EXPECT_TRUE(w.homeMenuOffDuringPlay);
    EXPECT_TRUE(HOMEBUTTON_AllowHomeButton()) << "the menu's state comes back";
}

TEST_F(Playback, APrefillThatGetsNoNewChunkForFiveSecondsStartsThePlay) {
    // Every read takes 8 s. The first brings the header and two frames, then a chunk that is not video
    // and too long for the read; the prefill gives up 5 s after its last chunk instead of waiting for the
    // second read, and the movie plays its two frames and runs out of data.
    std::vector<uint8_t> bytes;
    const MovieWriterOptions o;
    ASSERT_TRUE(MovieAppendBlock(bytes, MovieHeaderBlock(16, 16, 30, 1), o));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(MovieAppendBlock(bytes, MovieFrameBlock(Vp6WriteKeyFrame(1, 1, {Vp6Colour{90, 128, 128}})), o));
    MovieAppendChunk(bytes, 0x11111111, std::vector<uint8_t>(kMovieReadBytes, 0));
    ASSERT_TRUE(MovieAppendBlock(bytes, MovieFrameBlock(Vp6WriteKeyFrame(1, 1, {Vp6Colour{90, 128, 128}})), o));
    MovieAppendEnd(bytes);
    const std::string file = WriteFileBytes("slow", bytes);
    DVDHostSetLatency(OSSecondsToTicks(8));
    StartInput();
    Watch w;
    const OSTime t0 = Clock_Now();
    Play(file, &w);
    DVDHostSetLatency(0);
    // The loop calls the callback from its first pass on, right after the prefill.
    const double prefillEnd = static_cast<double>(w.firstCallbackTime - t0) / OS_TIMER_CLOCK;
    EXPECT_GE(prefillEnd, 8.0 + 5.0);
    EXPECT_LT(prefillEnd, 8.0 + 8.0) << "the prefill waited for the second read";
    EXPECT_EQ(w.lastFrame, 1);
}

TEST_F(Playback, WithoutMemoryForTheStreamOnlyTheBlackFramesAreDrawnAndTheMusicComesBack) {
    const std::string file = WriteMovie("nomemory", 2);
    MusicPlaying();
    const uint32_t started = gDisplayFrameCounter;
    {
        arena_watch::Exhaust full({1, 3});
        Play(file, nullptr);
    }
    EXPECT_EQ(gDisplayFrameCounter - started, 2u) << "the two black frames";
    EXPECT_EQ(gaud_.Count("Gaud_RestartMusic"), 1);
    EXPECT_EQ(gaud_.Count("Gaud_Pause 0"), 1);
    EXPECT_EQ(sbPlayingMovie, 0);
    EXPECT_EQ(SND_WRAPPER_StreamTapIndex(), -1);
}

// Captures what the sound output plays.
class Capture : public AudioDevice {
public:
    void Write(const int16_t* s, int frames) override { samples.insert(samples.end(), s, s + 2 * frames); }
    std::vector<int16_t> samples;
};

TEST_F(Playback, AMovieWithASoundTrackPlaysItsSound) {
    // A sound stream's chunks between the frames: a 440 Hz tone, a tenth of a second per frame.
    std::vector<int16_t> tone(32000 * 2);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(9000.0 * std::sin(2.0 * M_PI * 440.0 * i / 32000.0));
    SoundStreamHeader h;
    h.frames = static_cast<int32_t>(tone.size());
    std::vector<uint8_t> bytes;
    const MovieWriterOptions o;
    ASSERT_TRUE(MovieAppendBlock(bytes, MovieHeaderBlock(16, 16, 10, 1), o));
    auto chunkOf = [&](const std::vector<uint8_t>& c) {
        MovieAppendChunk(bytes, QV::Endian::little_get(c.data(), 4), std::vector<uint8_t>(c.begin() + 8, c.end()));
    };
    chunkOf(SoundStreamHeaderChunk(h));
    for (int i = 0; i < 20; ++i) {
        chunkOf(SoundStreamDataChunk(3200, {SoundStreamPcmBytes(tone.data() + 3200 * i, 3200)}));
        ASSERT_TRUE(MovieAppendBlock(bytes, MovieFrameBlock(Vp6WriteKeyFrame(1, 1, {Vp6Colour{90, 128, 128}})), o));
    }
    MovieAppendEnd(bytes);
    const std::string file = WriteFileBytes("sound", bytes);
    Capture cap;
    AudioOut_SetDevice(&cap);
    Timeline t;
    PlayTimed(file, t, /*skippable=*/0);
    AudioOut_SetDevice(nullptr);
    EXPECT_TRUE(t.soundTapOpen);
    double energy = 0.0;
    size_t loud = 0;
    for (int16_t v : cap.samples) {
        energy += std::fabs(v);
        loud += std::abs(v) > 500 ? 1 : 0;
    }
    EXPECT_GT(loud, 32000u) << "at least half a second of the tone";
    EXPECT_GT(energy, 0.0);
}

TEST_F(Playback, AnEmptyNameDoesNothing) {
    MusicPlaying();
    const uint32_t started = gDisplayFrameCounter;
    Play("", nullptr);
    EXPECT_EQ(gDisplayFrameCounter, started);
    EXPECT_EQ(gaud_.Count("Gaud_Pause 1"), 0);
}

}  // namespace
}  // namespace movie_test
