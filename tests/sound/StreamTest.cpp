// Sound streams: headers and data chunks played through a packet player on the mixer, requests and
// their states, format changes, holds, fades, status, and refused chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <vector>

#include "audio/spktplay.h"
#include "audio/sstream.h"
#include "core/stream.h"
#include "tests/sound/SoundFixture.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/SoundCodecWriter.h"
#include "tools/writers/SoundStreamWriter.h"

namespace {

// The fixture's two heaps fill the first 83,200 bytes of the arena, so 1 MiB and 2 MiB are clear
// of them. AddBank and AddBytes also default to 1 MiB: a test here that adds a bank must pass
// another offset, or it overwrites the stream channel.
constexpr size_t kChannelAt = 1 << 20;
constexpr size_t kRingAt = 2 << 20;
constexpr uint32_t kRingBytes = 256 * 1024;

// Samples are always computed for 32,000 a second, whatever rate the header later states. 3200
// samples are 100 ms at that rate, and 1600 samples under a 16,000 header also last 100 ms.
std::vector<int16_t> Tone(size_t n, double hz = 440.0, double amp = 8000.0) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(amp * std::sin(2.0 * M_PI * hz * i / 32000.0));
    return s;
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Fixture with one packet-fed stream channel reading from one ring. Tests queue whole stream files
// with Queue, move time on with Run, and then look at request states, the channel's fields or the
// captured output.
class Streams : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        Start(Snd::kOutputStereo);
        ring = STREAM_create(8, 1, 1, Arena(kRingAt), kRingBytes);
        ASSERT_NE(ring, nullptr);
        SNDplaysetdef(&opts);
        // The storage size is computed from the same 4 and 8 that are passed to the create call;
        // change both places together.
        index = SNDSTRM_createtap(ring, &opts, 4, 8, Arena(kChannelAt), SNDSTRM_overheadtap(4, 8));
        ASSERT_GE(index, 0);
    }
    void TearDown() override {
        // The channel reads from the ring, so it goes first, then the ring, and the library last.
        // The index is still -1 if SetUp stopped before creating the channel.
        if (index >= 0) SNDSTRM_destroy(index);
        STREAM_destroy(ring);
        SoundTest::TearDown();
    }
    // Queues a stream held in host memory; returns the request id.
    int32_t Queue(const std::vector<uint8_t>& bytes, int32_t hold = 0) {
        // The ring is given a pointer, and callers often pass a temporary, so a copy is kept for
        // the life of the fixture. Adding to a list does not move the entries already queued.
        held.push_back(bytes);
        const int32_t rr = STREAM_queuemem(ring, held.back().data(),
                                           static_cast<uint32_t>(held.back().size()), kSndStreamEndId);
        EXPECT_NE(rr, 0);
        return SNDSTRM_queuerequestid(index, hold, rr);
    }
    // Runs the stream service and the audio for `ms` milliseconds in 3 ms steps.
    void Run(int ms) {
        // Time is rounded up to whole steps: Run(100) makes 34 steps, or 102 ms. The service runs
        // before each step, so the audio in that step can use what it has just read.
        for (int t = 0; t < ms; t += 3) {
            SNDSTRMI_service();
            Ms(3);
        }
    }
    // As the tests below use them: 0 is queued and not yet started, 1 is header read but no sound
    // yet, 2 is playing, and 3 is finished, which is also the answer for an unknown id.
    int32_t State(int32_t id) {
        SNDREQUESTSTATUS s;
        SNDSTRM_requeststatus(id, &s);
        return s.state;
    }
    SNDSTREAMCHANNEL& Ch() { return *sndss[index]; }

    STREAMHANDLE ring = nullptr;
    SNDPLAYOPTS opts;
    int32_t index = -1;
    std::list<std::vector<uint8_t>> held;
};

TEST_F(Streams, ACentredMonoStreamPlaysEquallyLeftAndRightAndItsRequestFinishes) {
    // Both header kinds run on the same channel, so the second pass also shows that it can be used
    // again after a finished request.
    for (bool gstr : {true, false}) {
        SCOPED_TRACE(gstr ? "GSTR" : "PT");
        SoundStreamHeader h;
        h.gstr = gstr;
        const std::vector<int16_t> tone = Tone(3200);
        const int32_t id = Queue(SoundStreamWrite(h, {tone}, 1000));
        ASSERT_GT(id, 0);
        // The low byte of a request id is the index of its channel.
        EXPECT_EQ(id & 0xFF, index);
        EXPECT_EQ(State(id), 0);
        cap.samples.clear();
        Run(30);
        EXPECT_EQ(State(id), 2);
        Run(150);
        EXPECT_EQ(State(id), 3);
        EXPECT_EQ(Ch().queued.count, 0);
        // Output: every frame equal on both sides, and the tone's peak reached at a steady gain.
        double peak = 0.0;
        for (size_t i = 0; i + 1 < cap.samples.size(); i += 2) {
            ASSERT_EQ(cap.samples[i], cap.samples[i + 1]) << i;
            peak = std::max(peak, std::fabs(static_cast<double>(cap.samples[i])));
        }
        // The exact gain is left open: the peak only has to lie between 2400 and 8000.
        EXPECT_GT(peak, 8000.0 * 0.3);
        EXPECT_LT(peak, 8000.0);
    }
}

TEST_F(Streams, SameFormatPlaysOnWithoutARestartAndANewRateWaitsForTheDrain) {
    SoundStreamHeader h;
    const int32_t a = Queue(SoundStreamWrite(h, {Tone(1600)}, 800));
    const int32_t b = Queue(SoundStreamWrite(h, {Tone(1600)}, 800));
    Run(15);
    const int32_t voice = Ch().voice;
    ASSERT_GE(voice, 0);
    // 75 ms have now run. Each request lasts 50 ms, so a is over and b is about halfway through.
    Run(60);
    EXPECT_EQ(State(a), 3);
    EXPECT_EQ(State(b), 2);
    EXPECT_EQ(Ch().voice, voice);  // no restart
    Run(60);
    EXPECT_EQ(State(b), 3);

    h.rate = 16000;
    const int32_t c = Queue(SoundStreamWrite(h, {Tone(1600)}, 800));
    h.rate = 32000;
    const int32_t d = Queue(SoundStreamWrite(h, {Tone(1600)}, 800));
    Run(15);
    // c plays at 16 kHz; d's header is read and waits while c's frames are outstanding.
    for (int i = 0; i < 60 && Ch().state != 2; ++i) Run(3);
    // This is the channel's own state, not a request's: 2 is the wait for the old format to drain.
    // The loop above gives up after 180 ms, so a wait that never comes fails here.
    ASSERT_EQ(Ch().state, 2);
    EXPECT_GT(SNDPKTPLAY_framesoutstanding(Ch().player), 0);
    EXPECT_EQ(Ch().format.rate, 16000u);
    EXPECT_EQ(State(d), 1);
    Run(200);
    EXPECT_EQ(State(c), 3);
    EXPECT_EQ(Ch().format.rate, 32000u);
    EXPECT_NE(Ch().voice, voice);
    Run(100);
    EXPECT_EQ(State(d), 3);
}

TEST_F(Streams, FadesAndVolumes) {
    SoundStreamHeader h;
    // One second of sound, so the stream outlasts every fade below.
    Queue(SoundStreamWrite(h, {Tone(32000)}, 1000));
    Run(15);
    SNDSYS_entercritical();
    // A time of 0 sets the volume at once, with no timer client. Volumes are given out of 127 and
    // stored as a fraction, so 64 becomes about 0.504.
    EXPECT_EQ(SNDSTRM_autovol(index, 0, 64), 0);
    SNDSYS_leavecritical();
    for (const auto& s : Ch().chan) EXPECT_FLOAT_EQ(s.volume, 64.0f / 127.0f);
    EXPECT_EQ(Snd::gVariableTimerList, nullptr);
    // A fade to the volume it has links no fader.
    SNDSTRM_autovol(index, 500, 64);
    EXPECT_EQ(Snd::gVariableTimerList, nullptr);
    // A fade to 0 over 100 ms reaches it and unlinks itself.
    SNDSTRM_autovol(index, 100, 0);
    EXPECT_NE(Snd::gVariableTimerList, nullptr);
    Run(150);
    EXPECT_EQ(Snd::gVariableTimerList, nullptr);
    EXPECT_EQ(Ch().chan[0].volume, 0.0f);
    EXPECT_EQ(SNDSTRM_getprogvol(index), 0);
    EXPECT_EQ(SNDSTRM_autovol(index + 1, 0, 1), SNDERR_BADHANDLE);
}

TEST_F(Streams, ANegativeHoldHoldsTheRequestsData) {
    SoundStreamHeader h;
    const int32_t held = Queue(SoundStreamWrite(h, {Tone(3200)}, 1000), -1);
    Run(30);
    // State 1 shows that the header got through; only the sound data is held back.
    EXPECT_EQ(State(held), 1);
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(Ch().player), 0);
}

TEST_F(Streams, AHoldLongerThanTheFileClearsOnceTheRingHasReadItAll) {
    SoundStreamHeader h;
    const int32_t id = Queue(SoundStreamWrite(h, {Tone(3200)}, 1000), 5000);
    Run(30);
    // The same tone and the same 30 ms as the negative hold above, but here playback has begun.
    EXPECT_EQ(State(id), 2);
}

TEST_F(Streams, StatusReportsQueuedRequestsAndTimeLeft) {
    SoundStreamHeader h;
    const int32_t id = Queue(SoundStreamWrite(h, {Tone(16000)}, 4000));
    SNDSTREAMSTATUS s;
    SNDSTRM_status(index, &s);
    EXPECT_EQ(s.queued, 1);
    EXPECT_EQ(s.current, -1);
    Run(6);
    SNDSTRM_status(index, &s);
    EXPECT_EQ(s.current, id);
    EXPECT_GT(s.remaining, 300);
    EXPECT_LE(s.remaining, 500);
    SNDREQUESTSTATUS r;
    SNDSTRM_requeststatus(id, &r);
    // 16,000 frames at 32,000 a second are 500 ms.
    EXPECT_EQ(r.length, 500);
    EXPECT_EQ(r.position + r.remaining, 500);
    // The low byte, 31, names a channel that was not created. The call fails but still fills in
    // state 3, so code polling the state sees a finished request.
    EXPECT_EQ(SNDSTRM_requeststatus(0x12300 | 31, &r), SNDERR_BADHANDLE);
    EXPECT_EQ(r.state, 3);
    // A format with no data rate (an unknown format) buffers no time.
    EXPECT_EQ(SNDSTRMI_calcdatarate(99, 32000, 2), 0);
    // 32,000 frames of 2 channels at 2 bytes a sample. Format 10 below is compressed and comes to
    // about 0.53 byte a frame.
    EXPECT_EQ(SNDSTRMI_calcdatarate(7, 32000, 2), 128000);
    EXPECT_EQ(SNDSTRMI_calcdatarate(10, 48000, 1), 25500);
}

TEST_F(Streams, BadChunksAreReleasedUnreadAndBadHeadersFinishTheirRequest) {
    DiagCapture diag;
    SoundStreamHeader h;
    const std::vector<int16_t> tone = Tone(1000);
    const std::vector<uint8_t> pcm = SoundStreamPcmBytes(tone.data(), tone.size());

    struct Case {
        const char* what;
        std::vector<uint8_t> header;
    };
    SoundStreamHeader seven = h, zeroRate = h;
    seven.channels = 7;
    zeroRate.rate = 0;
    std::vector<uint8_t> cut = SoundStreamHeaderChunk(h);
    cut.pop_back();  // the end tag is gone: the tags run past the chunk
    // Byte 4 is set to the shortened size so that the chunk's stated length still matches its
    // bytes and only the tag list is broken. One byte is enough only while the chunk is under 256
    // bytes.
    cut[4] = static_cast<uint8_t>(cut.size());
    const Case cases[] = {{"7 channels", SoundStreamHeaderChunk(seven)},
                          {"rate 0", SoundStreamHeaderChunk(zeroRate)},
                          {"runs past its chunk", cut}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        diag.clear();
        std::vector<uint8_t> file = c.header;
        Append(file, SoundStreamDataChunk(1000, {pcm}));
        Append(file, SoundStreamEndChunk());
        const int32_t id = Queue(file);
        Run(9);
        EXPECT_EQ(State(id), 3);
        EXPECT_EQ(SNDPKTPLAY_framesoutstanding(Ch().player), 0);
        EXPECT_FALSE(diag.lines().empty());
        // Nothing is left to read: the data and end chunks behind the bad header were released
        // too, so the next case starts with an empty ring.
        EXPECT_EQ(STREAM_gettable(ring), 0u);
    }

    // Data chunks: no frames, an offset past the chunk, PCM data past the chunk. A good request after
    // them still plays all of its frames.
    std::vector<uint8_t> far = SoundStreamDataChunk(1000, {pcm});
    far[15] = 0x40;  // channel 0's offset: 64 bytes on
    // Claims 1001 frames over samples for only 1000.
    std::vector<uint8_t> longer = SoundStreamDataChunk(1001, {pcm});
    h.frames = 1000;
    std::vector<uint8_t> file = SoundStreamHeaderChunk(h);
    Append(file, SoundStreamDataChunk(0, {pcm}));
    Append(file, far);
    Append(file, longer);
    Append(file, SoundStreamDataChunk(1000, {pcm}));
    Append(file, SoundStreamEndChunk());
    diag.clear();
    const int32_t id = Queue(file);
    Run(9);
    EXPECT_TRUE(diag.contains("run past"));
    const SNDSTRMREQUEST* r = nullptr;
    for (int i = 0; i < Ch().requestCount; ++i)
        if (Ch().requests[i].id == id) r = &Ch().requests[i];
    ASSERT_NE(r, nullptr);
    // After 9 ms some frames may have played and the rest are waiting, so only the sum is fixed.
    // Had 200 played, 800 would be outstanding; a frame taken from any bad chunk would push the
    // total past 1000.
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(Ch().player) + r->played, 1000);
    Run(60);
    EXPECT_EQ(State(id), 3);
}

TEST_F(Streams, AnXaStreamDecodesAsTheEncoderMeant) {
    SoundStreamHeader h;
    h.format = 10;
    const std::vector<int16_t> tone = Tone(2800, 300.0, 6000.0);
    const int32_t id = Queue(SoundStreamWrite(h, {tone}, 560));
    cap.samples.clear();
    Run(150);
    EXPECT_EQ(State(id), 3);
    // The output follows the decoded tone at a steady gain below 1.
    const std::vector<int16_t> ref = XaDecodeReference(XaEncode(tone), tone.size());
    double sumRef = 0.0, sumOut = 0.0;
    for (int16_t v : ref) sumRef += std::fabs(v);
    // Summing magnitudes of the left side ignores any start-up delay, because silence adds
    // nothing.
    for (size_t i = 0; i < cap.samples.size(); i += 2) sumOut += std::fabs(cap.samples[i]);
    EXPECT_GT(sumOut, 0.2 * sumRef);
    EXPECT_LT(sumOut, sumRef);
}

}  // namespace

namespace {
TEST_F(Streams, AStretchedStreamWaitsForItsInputAndStillFinishes) {
    SoundStreamHeader h;
    std::vector<uint8_t> table = {0, 32, 0, 0, 0x0C, 0x80};  // N = 64, 3200 frames
    for (int i = 0; i < 60; ++i) table.push_back(static_cast<uint8_t>(i * 5 % 17));
    h.stretch = {table};
    // 4096 is normal length, so 6144 is 1.5 times. It is set before queueing so that it covers the
    // stream from its start.
    SNDSTRM_timemult(index, 6144);  // 1.5 times as long
    const int32_t id = Queue(SoundStreamWrite(h, {Tone(3200)}, 700));
    cap.samples.clear();
    Run(60);
    EXPECT_EQ(State(id), 2);
    Run(300);
    EXPECT_EQ(State(id), 3);
    // About 150 ms of sound for 100 ms of input.
    size_t first = 0, last = 0;
    for (size_t i = 0; i < cap.samples.size(); i += 2)
        if (std::abs(cap.samples[i]) > 100) {
            if (!first) first = i / 2;
            last = i / 2;
        }
    // 3200 frames times 1.5 is 4800. The span runs from the first to the last frame louder than
    // 100, which leaves out the silence around the sound.
    EXPECT_NEAR(static_cast<double>(last - first), 4800.0, 600.0);
}
}  // namespace
