// Packet players: slots, releases after every channel, frames played from the high channel, the
// callback queue that never loses an entry, and a packet-fed mixer voice.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/sfilter.h"
#include "audio/smix.h"
#include "audio/spktplay.h"
#include "audio/sserver.h"
#include "platform/base/Endian.h"
#include "platform/os/OS.h"

namespace {

// Checks the packet player by hand-driven calls and then as the source of a mixer voice. Submitted
// packets are taken channel by channel with SNDPKTPLAYI_get, and SNDPKTPLAYI_freeframes reports
// what was played. Both put entries into the shared queue sndpps, and the callbacks run when
// SNDPKTPLAYI_flushcallbackdata empties it, so a test has to flush before it looks at the log.
struct Log {
    std::vector<const void*> released;
    std::vector<int32_t> frames;
};
Log gLog;  // a global: the player keeps its user data as a 32-bit address
void OnRelease(const void* p, void* user) {
    static_cast<Log*>(user)->released.push_back(p);
}
void OnFrames(int32_t, int32_t n, void* user) {
    static_cast<Log*>(user)->frames.push_back(n);
}

class Packets : public ::testing::Test {
protected:
    static uint8_t* Arena(size_t offset) { return reinterpret_cast<uint8_t*>(OS_MEM2_BASE) + offset; }
    void SetUp() override {
        OSInit();
        sndpps.count = 0;
        gLog = Log{};
    }
    void TearDown() override {
        for (int i = 0; i < kPktPlayers; ++i) SNDPKTPLAY_destroy(i);
        // The queue is global, so entries left over here would otherwise reach the next test.
        sndpps.count = 0;
    }
    // The player works in the memory passed to it, so two players in one test need different
    // values of at.
    int32_t Make(int32_t slots, int32_t channels, int32_t high = 0, size_t at = 0) {
        const int32_t p =
            SNDPKTPLAY_create(&OnRelease, &OnFrames, &gLog, Arena(at), SNDPKTPLAY_overhead(slots));
        EXPECT_GE(p, 0);
        SNDPKTPLAYI_prepare(p, 5, 32000, channels, 7, high);
        return p;
    }
    SNDPACKET Packet(uint32_t frames, size_t at) {
        SNDPACKET k{frames, false, {}};
        // Channels lie 0x1000 bytes apart, so an address tells both the packet and the channel it
        // came from.
        for (int c = 0; c < 6; ++c) k.data[c] = Arena(at + 0x1000 * static_cast<size_t>(c));
        return k;
    }
    Log& log = gLog;
};

TEST_F(Packets, CreateRefusesTooLittleMemoryAndAFullTable) {
    // Room for a single slot is refused even when the size matches, with the same code as null
    // memory; a full table has its own code, -9.
    EXPECT_EQ(SNDPKTPLAY_create(nullptr, nullptr, nullptr, Arena(0), SNDPKTPLAY_overhead(1)), -6);
    EXPECT_EQ(SNDPKTPLAY_create(nullptr, nullptr, nullptr, nullptr, 1000), -6);
    for (int i = 0; i < kPktPlayers; ++i)
        EXPECT_EQ(SNDPKTPLAY_create(nullptr, nullptr, nullptr, Arena(4096u * i), SNDPKTPLAY_overhead(2)), i);
    EXPECT_EQ(SNDPKTPLAY_create(nullptr, nullptr, nullptr, Arena(1 << 20), SNDPKTPLAY_overhead(2)), -9);
}

TEST_F(Packets, FourSlotsTakeThreePackets) {
    const int32_t p = Make(4, 1);
    EXPECT_EQ(SNDPKTPLAY_submitspace(p), 3);
    const SNDPACKET k = Packet(100, 0x10000);
    // One slot of the four stays unused. The results count submissions, and the refused one takes
    // no number: after a get makes room, the next result is 3.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SNDPKTPLAY_submit(p, &k), i);
    EXPECT_EQ(SNDPKTPLAY_submit(p, &k), -13);
    int32_t frames = 0;
    EXPECT_NE(SNDPKTPLAYI_get(p, 0, &frames, nullptr), nullptr);
    EXPECT_EQ(frames, 100);
    EXPECT_EQ(SNDPKTPLAY_submit(p, &k), 3);
    // The packet already taken still counts, because its frames have not been reported as played.
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(p), 400);
}

TEST_F(Packets, AStereoPacketIsReleasedAfterBothChannels) {
    const int32_t p = Make(4, 2);
    const SNDPACKET a = Packet(50, 0x10000), b = Packet(60, 0x20000);
    SNDPKTPLAY_submit(p, &a);
    SNDPKTPLAY_submit(p, &b);
    int32_t n = 0;
    EXPECT_EQ(SNDPKTPLAYI_get(p, 0, &n, nullptr), a.data[0]);
    EXPECT_EQ(SNDPKTPLAYI_get(p, 0, &n, nullptr), b.data[0]);
    SNDPKTPLAYI_flushcallbackdata();
    EXPECT_TRUE(log.released.empty());  // channel 1 has taken nothing yet
    EXPECT_EQ(SNDPKTPLAYI_get(p, 1, &n, nullptr), a.data[1]);
    EXPECT_EQ(n, 50);
    SNDPKTPLAYI_get(p, 1, &n, nullptr);  // the next get releases packet a
    SNDPKTPLAYI_flushcallbackdata();
    ASSERT_EQ(log.released.size(), 1u);
    EXPECT_EQ(log.released[0], a.data[0]);
}

TEST_F(Packets, FramesPlayedCountFromTheHighChannelOnly) {
    const int32_t p = Make(4, 2, 1);
    const SNDPACKET a = Packet(200, 0x10000);
    SNDPKTPLAY_submit(p, &a);
    int32_t n = 0;
    SNDPKTPLAYI_get(p, 0, &n, nullptr);
    SNDPKTPLAYI_get(p, 1, &n, nullptr);
    // Channel 0 reports the same 96 frames, but the high channel is 1, so they count once and 200
    // - 96 = 104 remain.
    SNDPKTPLAYI_freeframes(p, 0, 96);
    SNDPKTPLAYI_freeframes(p, 1, 96);
    SNDPKTPLAYI_flushcallbackdata();
    EXPECT_EQ(log.frames, std::vector<int32_t>{96});
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(p), 104);
}

TEST_F(Packets, AFullCallbackQueueLosesNothing) {
    const int32_t p = Make(8, 1);
    // The filler entries carry another player's number, so frames of p cannot be added to them.
    const int32_t other = Make(4, 1, 0, 0x8000);
    for (int i = 0; i < 4; ++i) {
        const SNDPACKET k = Packet(100, 0x10000 + 0x100u * i);
        SNDPKTPLAY_submit(p, &k);
    }
    int32_t n = 0;
    SNDPKTPLAYI_get(p, 0, &n, nullptr);
    SNDPKTPLAYI_freeframes(p, 0, 10);  // queued: {0, p, 10}
    // Emptying the queue by hand discards the first report, so the next one lands at index 0,
    // where the test can find it.
    sndpps.count = 0;
    SNDPKTPLAYI_freeframes(p, 0, 10);
    while (sndpps.count < kPktQueue) sndpps.entries[sndpps.count++] = {0, static_cast<int16_t>(other), 0};
    // Full: frames join this player's last report; a release waits.
    SNDPKTPLAYI_freeframes(p, 0, 7);
    // This get passes the first packet, but the queue has no room for its release. The release is
    // kept until a later get finds space after the flush.
    SNDPKTPLAYI_get(p, 0, &n, nullptr);
    EXPECT_EQ(sndpps.entries[0].value, 17);
    SNDPKTPLAYI_flushcallbackdata();
    EXPECT_TRUE(log.released.empty());
    EXPECT_EQ(log.frames[0], 17);
    SNDPKTPLAYI_get(p, 0, &n, nullptr);
    SNDPKTPLAYI_flushcallbackdata();
    EXPECT_EQ(log.released.size(), 2u);  // both taken packets, in order
}

TEST_F(Packets, AReportWithNoEarlierEntryWaitsForTheNextOne) {
    const int32_t p = Make(4, 1);
    const SNDPACKET k = Packet(300, 0x10000);
    SNDPKTPLAY_submit(p, &k);
    int32_t n = 0;
    SNDPKTPLAYI_get(p, 0, &n, nullptr);
    // A full queue of entries for player 7 leaves p, which is player 0, no report to add to. The
    // 40 frames are held in the player and go out with the next 2 as 42.
    sndpps.count = kPktQueue;
    for (auto& e : sndpps.entries) e = {0, 7, 0};
    SNDPKTPLAYI_freeframes(p, 0, 40);
    sndpps.count = 0;
    SNDPKTPLAYI_freeframes(p, 0, 2);
    SNDPKTPLAYI_flushcallbackdata();
    EXPECT_EQ(log.frames, std::vector<int32_t>{42});
}

TEST_F(Packets, APacketFedVoicePlaysItsPacketsAndWaitsForMore) {
    SNDMEMI_init(Arena(1 << 20), 256 * 1024);
    const SNDMIXCREATE params{32000, nullptr, 4, 2, 0};
    MIX_create(&params);
    const int32_t p = Make(4, 1);
    for (int i = 0; i < 150; ++i) StoreBig<int16_t>(Arena(0x40000) + 2 * i, static_cast<int16_t>(i * 10));
    SNDPACKET k{100, false, {Arena(0x40000)}};
    // The second packet starts 200 bytes on, just after the 100 samples of the first, so the ramp
    // must continue across the boundary.
    SNDPACKET k2{50, false, {Arena(0x40000 + 200)}};
    SNDPKTPLAY_submit(p, &k);
    SNDPKTPLAY_submit(p, &k2);
    // The source is the player itself and the frame count is 0, since the length depends on what
    // is submitted.
    MIX_playinit(0, 7, 0, sndpktplayers[p], nullptr, nullptr, 1, 0, 0, 0, 0, 0);
    SNDMIX_setdrygain(0, 0, 1.0f);
    MIX_play(0);
    std::vector<int32_t> l(96), r(96);
    int32_t* out[2] = {l.data(), r.data()};
    MIX_audioslice(out, 96);
    for (int i = 0; i < 96; ++i) EXPECT_EQ(l[static_cast<size_t>(i)], i * 10) << i;
    // This slice takes the last 4 frames of the first packet and all 50 of the second, then fills
    // up with silence. Its 54 frames are reported by the next slice, so the flush below finds just
    // the 96.
    MIX_audioslice(out, 96);
    for (int i = 0; i < 54; ++i) EXPECT_EQ(l[static_cast<size_t>(i)], (96 + i) * 10) << i;
    EXPECT_EQ(l[60], 0);
    SNDPKTPLAYI_flushcallbackdata();
    EXPECT_EQ(log.frames, std::vector<int32_t>{96});
    MIX_audioslice(out, 96);  // nothing available: silence, the voice stays
    EXPECT_EQ(sndmix.voices[0].state, 2);
    SNDPKTPLAYI_flushcallbackdata();
    EXPECT_EQ(log.frames, (std::vector<int32_t>{96, 54}));
    EXPECT_EQ(log.released.size(), 2u);  // each released by the get after it was taken
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(p), 0);
    // The fixture's TearDown destroys the players but not a mixer, so the test that made one
    // removes it.
    MIX_destroy();
}

}  // namespace
