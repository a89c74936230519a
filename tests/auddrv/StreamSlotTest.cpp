// Stream slots and the streamer on a stream file in a disc folder: a stream track plays a playlist's
// item through its slot, and the slots' priming, stopping, pausing, looping and refusals.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "audio/Gaud.h"
#include "audio/sstream.h"
#include "platform/dvd/DVD.h"
#include "tests/auddrv/DriverFixture.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/SoundStreamWriter.h"

namespace {

namespace fs = std::filesystem;

// Output device that keeps only the loudest sample it is given. The peak is never reset, so it
// covers everything written since the fixture was built.
class Capture : public AudioDevice {
public:
    void Write(const int16_t* s, int frames) override {
        // A frame is two samples, hence `2 * frames`. Widening to int before `abs` lets -32768
        // become 32768.
        for (int i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    }
    int peak = 0;
};

// Mono sine of amplitude 8000 with 32 samples per millisecond: `Tone(200)` holds 6400 samples,
// each wave about 126 samples long.
std::vector<uint8_t> Tone(int ms) {
    SoundStreamHeader h;
    h.channels = 1;
    std::vector<int16_t> pcm(32 * ms);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(8000.0 * std::sin(i * 0.05));
    return SoundStreamWrite(h, {pcm}, 2048);
}

class Slots : public DriverTest {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder,
        // which TearDown deletes.
        root = fs::temp_directory_path() / ("korvo_auddrv_" + std::to_string(::getpid()));
        fs::create_directories(root / "Data/Misc");
        // A list's index is its playlist number, so the unused ones stay in as empty playlists.
        std::vector<AudioPlaylist> lists(8);
        lists[3].streams = {Tone(300), Tone(200)};  // playlist 3: slot 0
        lists[0].streams = {Tone(200)};             // playlist 0: slot 1
        SoundStreamHeader bad;
        bad.rate = 0;  // a header the library refuses: its request ends unplayed
        std::vector<uint8_t> refused = SoundStreamHeaderChunk(bad);
        const std::vector<uint8_t> end = SoundStreamEndChunk();
        // The end chunk follows the header chunk directly, with no sample data between them.
        refused.insert(refused.end(), end.begin(), end.end());
        lists[5].streams = {refused};
        std::vector<uint8_t> file;
        AudioStmWrite(lists, &header, &file);
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before a slot opens it.
        std::ofstream(root / "Data/Misc/AudioStm.ast", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        ASSERT_TRUE(DVDHostSetRoot(root.string().c_str()));
        DriverTest::SetUp();
        AudioOut_SetDevice(&capture);
        Feed("astm", 0, header);
        ASSERT_NE(gpStmFileHdr, nullptr);
    }
    void TearDown() override {
        DriverTest::TearDown();
        // `capture` is a member of this fixture, so the output must let go of it before the
        // fixture is destroyed.
        AudioOut_SetDevice(nullptr);
        fs::remove_all(root);
    }
    static void Callback(int32_t slot, int32_t reason, int32_t user) { sCalls.push_back({slot, reason, user}); }
    // Runs frames until the slot reaches the state (at most `limit` frames).
    static bool RunUntil(int32_t slot, int32_t state, int limit = 240) {
        // The state is tested before each frame, so a slot already there costs no frame. A state
        // entered and left within one frame is missed.
        for (int i = 0; i < limit; ++i) {
            if (gStreamSlots[slot].state == state) return true;
            Frame();
        }
        return gStreamSlots[slot].state == state;
    }
    struct Call {
        int32_t slot, reason, user;
        bool operator==(const Call&) const = default;
    };
    // Static because the callback is a plain function without a fixture pointer. It therefore
    // outlives each test, and tests that compare it clear it first.
    static inline std::vector<Call> sCalls;
    fs::path root;
    std::vector<uint8_t> header;
    Capture capture;
};

TEST_F(Slots, AStreamTrackPlaysTheRequestedItemInItsPlaylistsSlotAndEnds) {
    AudioTemplate t;
    t.name = "MUSIC";
    AudioTrack tr;
    tr.flags = kTrkStream | kTrkOnRequest | kTrkRetriggered | kTrkReportEnd;
    tr.subMix = 15;
    t.tracks.push_back(tr);
    FeedTemplates({t});
    FeedBank(0x99, 1);
    const uint8_t e = Aud_EmiAdd(Aud_HashName("music"), -1, kAudPosTracked, kAudPosListener, nullptr);
    // The playlist sits from bit 16 up and the item in the low bits: 0x00030001 asks for playlist
    // 3, item 1, the 200 ms tone.
    Aud_EmiSetTrackRequest(e, 0, (0 << 24) | (3 << 16) | 1);
    Aud_EmiSetTrackStatus(e, 0, 1);
    Frame();
    TTrack_S& track = Inst(e)->tmpl->Track(0);
    EXPECT_EQ(PtrOf<TInstr_S>(track.instrument)->number, 3);
    EXPECT_EQ(track.slots, 0);
    bool started = false;
    // Stops at the frame that brings the stream report, so `reports` still holds it for the search
    // below.
    for (int i = 0; i < 120 && !started; ++i) {
        Frame();
        for (const AudReport& r : reports) started |= r.kind == AudReport::kStream;
    }
    ASSERT_TRUE(started);
    const AudReport* s = nullptr;
    for (const AudReport& r : reports)
        if (r.kind == AudReport::kStream) s = &r;
    EXPECT_EQ(s->slot, 0);
    EXPECT_EQ(s->playlist, 3);
    EXPECT_EQ(s->item, 1);
    EXPECT_EQ(gStreamSlots[0].state, kSlotPlaying);
    bool ended = false;
    for (int i = 0; i < 120 && !ended; ++i) {
        Frame();
        for (const AudReport& r : reports) ended |= r.kind == AudReport::kEnd && r.emitter == e;
    }
    EXPECT_TRUE(ended);
    // Well under the tone's 8000, so volume scaling has room while silence still fails.
    EXPECT_GT(capture.peak, 500);
    EXPECT_EQ(gAudEmitters[e].tracksOn & 1, 0);  // the end was reported to the emitter
    EXPECT_EQ(gVoCores.freeList.count, kAudVoices);
}

TEST_F(Slots, PrimingIntoABusySlotTellsTheOldOwnerStoppedFirst) {
    sCalls.clear();
    // The word at 16 + 4 * n leads to playlist n's record, and the word 16 bytes into that record
    // is its first stream's file offset. For playlist 3 the first word is at byte 28.
    const uint32_t at = LoadBig<uint32_t>(&header[LoadBig<uint32_t>(&header[16 + 4 * 3]) + 16]);
    ASSERT_TRUE(PrimeOrPlayStream("AudioStm.ast", at, 0, 0, 1, 16256, 1.0f, &Callback, 1));
    ASSERT_TRUE(RunUntil(0, kSlotPrimed));
    EXPECT_EQ(sCalls, (std::vector<Call>{{0, kStrmPrimed, 1}}));
    ASSERT_TRUE(PrimeOrPlayStream("AudioStm.ast", at, 0, 0, 1, 16256, 1.0f, &Callback, 2));
    // No frame runs after the second call, so the old owner (user 1) is told from inside it,
    // before the new request has primed.
    EXPECT_EQ(sCalls, (std::vector<Call>{{0, kStrmPrimed, 1}, {0, kStrmStopped, 1}}));
    EXPECT_EQ(gStreamSlots[0].state, kSlotPrimingHold);
}

TEST_F(Slots, StoppingAPausedPlayingSlotStopsAtOnceAndAnUnpausedOneFades) {
    sCalls.clear();
    ASSERT_TRUE(PrimeOrPlayStream("AudioStm.ast", 0, 0, 0, 0, 16256, 1.0f, &Callback, 7));
    ASSERT_TRUE(RunUntil(0, kSlotPlaying));
    // Offset 0 is playlist 0's tone. Direct calls name their slot themselves, so it can play in
    // slot 0 here.
    SND_WRAPPER_StopStream(0, 500);
    EXPECT_EQ(gStreamSlots[0].state, kSlotFading);
    EXPECT_TRUE(RunUntil(0, kSlotFree, 60));
    EXPECT_EQ(sCalls.back(), (Call{0, kStrmStopped, 7}));
    sCalls.clear();
    ASSERT_TRUE(PrimeOrPlayStream("AudioStm.ast", 0, 0, 0, 0, 16256, 1.0f, &Callback, 8));
    ASSERT_TRUE(RunUntil(0, kSlotPlaying));
    SND_WRAPPER_PauseStream(0, 1);
    SND_WRAPPER_StopStream(0, 500);
    // No frame has run since the stop: the paused slot skips kSlotFading and is freed within the
    // call.
    EXPECT_EQ(gStreamSlots[0].state, kSlotFree);
    // Comparing the whole list also shows that starting to play and pausing made no callback.
    EXPECT_EQ(sCalls, (std::vector<Call>{{0, kStrmStopped, 8}}));
}

// The speech stream's playback rate: a playing slot takes it as its time and pitch multiplier; a slot that
// only primes keeps its own.
TEST_F(Slots, APlayingSlotTakesTheRateAsItsTimeAndPitchMultiplier) {
    ASSERT_TRUE(PrimeOrPlayStream("AudioStm.ast", 0, 0, 0, 0, 16256, 1.0f, &Callback, 9));
    ASSERT_TRUE(RunUntil(0, kSlotPlaying));
    const SNDSTREAMCHANNEL* ch = sndss[gStreamSlots[0].stream];
    ASSERT_NE(ch, nullptr);
    Gaud_SetStreamTimeMult(0, 1.2f);
    // The multiplier is fixed point with 4096 as 1.0, and the fraction is dropped: 1.2 * 4096 =
    // 4915.2 gives 4915, and 0.8 * 4096 = 3276.8 gives 3276.
    EXPECT_EQ(ch->opts.timeMult, 4915);
    EXPECT_EQ(ch->opts.pitchMult, 4915);
    Gaud_SetStreamTimeMult(0, 0.8f);
    EXPECT_EQ(ch->opts.timeMult, 3276);
    EXPECT_EQ(ch->opts.pitchMult, 3276);

    ASSERT_TRUE(PrimeOrPlayStream("AudioStm.ast", 0, 2, 0, 1, 16256, 1.0f, &Callback, 10));
    ASSERT_TRUE(RunUntil(2, kSlotPrimed));
    const SNDSTREAMCHANNEL* primed = sndss[gStreamSlots[2].stream];
    ASSERT_NE(primed, nullptr);
    // Saved beforehand, so the check holds whatever values priming gave the channel.
    const uint16_t pitch = primed->opts.pitchMult, time = primed->opts.timeMult;
    Gaud_SetStreamTimeMult(2, 1.2f);
    EXPECT_EQ(primed->opts.pitchMult, pitch);
    EXPECT_EQ(primed->opts.timeMult, time);
    Gaud_SetStreamTimeMult(3, 1.2f);  // no such slot: nothing happens
}

TEST_F(Slots, ALoopingSlotKeepsTwoRequestsQueued) {
    ASSERT_TRUE(PrimeOrPlayStream("AudioStm.ast", 0, 1, 1, 0, 16256, 1.0f, &Callback, 3));
    // Steps by hand instead of calling Frame(), so the queue is read straight after the driver
    // tops it up and before the clock moves on. 90 steps of 1/60 s are 1.5 s, enough for the 200
    // ms tone to run out several times.
    for (int i = 0; i < 90; ++i) {
        Aud_DriverCycle(1);  // the service tops the queue up
        SNDSTREAMSTATUS st;
        SNDSTRM_status(gStreamSlots[1].stream, &st);
        ASSERT_GE(st.queued, 2) << "frame " << i;
        ASSERT_NE(gStreamSlots[1].state, kSlotFinished);
        File_Update();
        Clock_Step(OSMillisecondsToTicks(1000) / 60);
    }
}

TEST_F(Slots, ARequestThatEndsBeforeItPlaysReportsFinishedAndBadSlotsAreRefused) {
    sCalls.clear();
    // A stream whose header the library refuses: the request ends without ever playing.
    const uint32_t at = LoadBig<uint32_t>(&header[LoadBig<uint32_t>(&header[16 + 4 * 5]) + 16]);
    // Asked only to prime, the slot still frees itself, and the owner hears kStrmFinished without
    // a kStrmPrimed before it.
    ASSERT_TRUE(PrimeOrPlayStream("AudioStm.ast", at, 2, 0, 1, 16256, 1.0f, &Callback, 4));
    EXPECT_TRUE(RunUntil(2, kSlotFree, 120));
    EXPECT_EQ(sCalls, (std::vector<Call>{{2, kStrmFinished, 4}}));
    DiagCapture diag;
    EXPECT_FALSE(PrimeOrPlayStream("AudioStm.ast", 0, 3, 0, 1, 16256, 1.0f, &Callback, 5));
    SND_WRAPPER_StopStream(7, 500);
    SND_WRAPPER_PauseStream(-2, 1);
    // One line for each refused slot number: 3 (just past the last slot, 2), 7 and -2. The capture
    // starts after the refused header, so nothing logged for that counts.
    EXPECT_EQ(diag.lines().size(), 3u);
}

}  // namespace
