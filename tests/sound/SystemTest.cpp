// The sound library's system layer: the heap, random numbers, sine and cosine, lists, the timer service,
// error codes, and start and restore through the facade.
#include <cmath>

#include "tests/sound/SoundFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

alignas(16) uint8_t gBlock[4096];

TEST(SoundHeap, TakesBlocksOf16FirstFitAndNeverLetsDataMeetTheRecords) {
    SNDMEMI_init(gBlock, 1072);  // top 1025
    // The whole top would fit, but the block's own record lowers the top by 8 first.
    EXPECT_EQ(SNDMEMI_allocz(1024), nullptr);
    uint8_t* a = static_cast<uint8_t*>(SNDMEMI_allocz(1));
    uint8_t* b = static_cast<uint8_t*>(SNDMEMI_allocz(1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b - a, 16);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    uint8_t* c = static_cast<uint8_t*>(SNDMEMI_allocz(100));  // 112 bytes
    SNDMEMI_free(b);
    // First fit: a 16-byte request goes into b's gap; a larger one after c.
    EXPECT_EQ(SNDMEMI_allocz(16), b);
    EXPECT_EQ(static_cast<uint8_t*>(SNDMEMI_allocz(32)), c + 112);
    SNDMEMI_free(gBlock + 3000);  // not a block: ignored
    EXPECT_EQ(sndgs.heap->count, -4);
    // Everything left, below the top as lowered by the last record.
    const uint32_t left = sndgs.heap->top - 8 - (16 + 16 + 112 + 32);
    void* rest = SNDMEMI_allocz(left & ~15u);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(SNDMEMI_allocz(16), nullptr);
    EXPECT_LE(static_cast<uint8_t*>(rest) + (left & ~15u),
              reinterpret_cast<uint8_t*>(sndgs.heap->records.get() + sndgs.heap->count + 1));
    EXPECT_GT(SNDMEM_gethighwater(), 90);
}

TEST(SoundRandom, TheCarryChainAndTheCounterCarryAsWritten) {
    uint32_t* w = SNDIrandseed;
    for (int i = 0; i < 5; ++i) w[i] = 0;
    w[5] = 1;
    EXPECT_EQ(iSNDrandom(), 1u);
    EXPECT_EQ(iSNDrandom(), 7u);  // w4 = 3, w3 = 4, w2 = 5, w1 = 6, w0 = 7
    for (int i = 0; i < 5; ++i) w[i] = 0;
    w[5] = 0xFFFFFFFF;
    // Every word becomes all ones; the counter then wraps and carries through w0, which adds 1.
    EXPECT_EQ(iSNDrandom(), 0u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(w[i], 0u) << i;
}

TEST(SoundRandom, RandrangeIsZeroForZeroAndCapsItsRangeAt65536) {
    SNDI_randomseed(7);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(randrange(0), 0);
    SNDI_randomseed(7);
    std::vector<int32_t> wide;
    for (int i = 0; i < 50; ++i) wide.push_back(randrange(1000000));
    SNDI_randomseed(7);
    for (int i = 0; i < 50; ++i) {
        const int32_t r = randrange(65536);
        EXPECT_EQ(r, wide[static_cast<size_t>(i)]);
        EXPECT_LE(std::abs(r), 65536);
    }
}

TEST(SoundMath, SineAndCosineFollowThePolynomialsAndReduceOnlyAbove2Pi) {
    for (float x : {0.0f, 0.5f, 1.5707964f, 3.0f, 7.0f}) {
        const float r = x > 6.2831855f ? x - 6.2831855f : x;
        EXPECT_NEAR(SNDI_sin(x), std::sin(r), 2e-4) << x;
        EXPECT_NEAR(SNDI_cos(x), std::cos(r), 2e-4) << x;
    }
    EXPECT_EQ(SNDI_ftoiround(2.5f), 3);
    EXPECT_EQ(SNDI_ftoiround(-2.5f), -3);
    EXPECT_EQ(SNDI_ftoiround(-0.4f), 0);
}

TEST(SoundLists, PushPopAndRemoveKeepOrderAndCount) {
    static SNDLINKNODE n[3];
    SNDLINKLIST l;
    SNDLINKI_init(&l);
    SNDLINKI_push(&l, &n[1]);
    SNDLINKI_pushtail(&l, &n[2]);
    SNDLINKI_push(&l, &n[0]);
    EXPECT_EQ(l.count, 3);
    SNDLINKI_remove(&l, &n[1]);
    EXPECT_EQ(n[0].next.get(), &n[2]);
    EXPECT_EQ(n[2].prev.get(), &n[0]);
    EXPECT_EQ(SNDLINKI_pop(&l), &n[0]);
    EXPECT_EQ(SNDLINKI_pop(&l), &n[2]);
    EXPECT_EQ(SNDLINKI_pop(&l), nullptr);
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.tail, nullptr);
}

TEST(SoundUtil, MemCpyCopiesAtEveryRelativeAlignment) {
    alignas(16) static uint8_t src[80], dst[80];
    for (int i = 0; i < 80; ++i) src[i] = static_cast<uint8_t>(i * 7 + 1);
    for (int so : {0, 1, 4, 8}) {
        for (int doff : {0, 3, 4, 8}) {
            std::memset(dst, 0, sizeof dst);
            Snd::Util::MemCpy(dst + doff, src + so, 61);
            EXPECT_EQ(std::memcmp(dst + doff, src + so, 61), 0) << so << " " << doff;
            EXPECT_EQ(dst[doff + 61], 0);
        }
    }
}

TEST(SoundErrors, InternalCodesConvertByTheTable) {
    const int32_t table[][2] = {{0, 0},   {-19, -1}, {-18, -7}, {-15, -8}, {-14, -4}, {-10, -9},
                                {-9, -2}, {-8, -10}, {-7, -11}, {-6, -2},  {-5, -6},  {-1, -6}};
    for (const auto& row : table) EXPECT_EQ(Snd::SndErrToResult(row[0]), row[1]) << row[0];
}

using SoundSystem = SoundTest;

TEST_F(SoundSystem, StartsAndRestoresThroughTheFacade) {
    EXPECT_EQ(SNDSYS_restore(), SNDERR_NOTINIT);
    EXPECT_EQ(Snd::System::SetVoices(static_cast<Snd::Device>(1), 4), SNDERR_NODEVICE);
    EXPECT_EQ(Snd::System::SetVoices(static_cast<Snd::Device>(3), 4), SNDERR_NODEVICE);
    EXPECT_EQ(Snd::Memory::SetHeap(static_cast<Snd::Device>(1), nullptr, 0), SNDERR_NODEVICE);
    Start();
    EXPECT_EQ(sndgs.totalVoices, 48);  // 8 mixer and 40 console voices
    EXPECT_EQ(sndgs.applied.speakers, 4);
    EXPECT_EQ(AXGetMode(), AX_MODE_SURROUND);
    EXPECT_EQ(Snd::gTotalOutputChannels, 4);
    CHANPUB* voices = sndgs.voices;
    EXPECT_EQ(SNDSYSI_init(Arena(0), 81920), 0);  // already running: nothing changes
    EXPECT_EQ(sndgs.voices, voices);
    // While running, changed settings wait for the next start.
    EXPECT_EQ(Snd::System::SetVoices(Snd::kDeviceDsp, 10), 0);
    EXPECT_EQ(sndgs.applied.dspVoices, 40);
    const int32_t pct = SNDSYS_restore();
    EXPECT_GT(pct, 0);
    EXPECT_LT(pct, 100);
    EXPECT_FALSE(Snd::System::IsInited());
    EXPECT_EQ(SNDSYS_restore(), SNDERR_NOTINIT);
}

TEST_F(SoundSystem, TheTimerServiceRuns100TicksEvery111CallsAndSurvivesALongRun) {
    Start();
    SNDSYS_entercritical();
    SNDSYSI_timerservice(50);
    SNDSYSI_timerservice(111);  // a rate change: counts restart and the first call runs one tick
    EXPECT_EQ(sndgs.ticks100, 1u);
    for (int i = 0; i < 111; ++i) SNDSYSI_timerservice(111);
    EXPECT_EQ(sndgs.ticks100, 101u);
    // After about 120 hours of calls the count × 100 passes 2^32; the server keeps running.
    sndgs.timerCalls = 48000000;
    sndgs.ticks100 = static_cast<uint32_t>(uint64_t{48000000} * 100 / 111 + 1);
    const uint32_t before = sndgs.ticks100;
    for (int i = 0; i < 111; ++i) SNDSYSI_timerservice(111);
    EXPECT_EQ(sndgs.ticks100 - before, 100u);
    SNDSYS_leavecritical();
}

TEST_F(SoundSystem, TheServiceThreadRunsTheServerAbout100TimesASecond) {
    Start();
    const uint32_t before = sndgs.ticks100;
    Ms(1000);
    // 333 frames, a timer pass every third: 111 passes, 100 ticks (one more for the first pass).
    EXPECT_NEAR(static_cast<double>(sndgs.ticks100 - before), 100.0, 1.0);
}

TEST_F(SoundSystem, VariableTimerClientsRunOncePerTickChangeUntilRemoved) {
    Start();  // period 20: the tick value grows by 0.5 a timer pass, so it changes every other pass
    static int calls;
    calls = 0;
    static Snd::VariableTimerClient client{};
    client.callback = [](void* user) { *static_cast<int*>(user) += 1; };
    client.userData = &calls;
    SNDSYS_entercritical();
    client.next = Snd::gVariableTimerList;
    client.prev = nullptr;
    if (client.next) client.next->prev = &client;
    Snd::gVariableTimerList = &client;
    SNDSYS_leavecritical();
    Ms(1000);
    EXPECT_NEAR(calls, 55, 2);
    SNDSYS_entercritical();
    Snd::Util::RemoveVariableTimerClient(&client);
    SNDSYS_leavecritical();
    EXPECT_EQ(Snd::gVariableTimerList, nullptr);
    const int before = calls;
    Ms(200);
    EXPECT_EQ(calls, before);
}

TEST_F(SoundSystem, TheGameHeapHoldsTheStartUpSet) {
    Start();
    EXPECT_NE(sndgs.voices, nullptr);
    EXPECT_NE(sndgs.banks, nullptr);
    EXPECT_LT(SNDMEM_gethighwater(), 50);
}

}  // namespace
