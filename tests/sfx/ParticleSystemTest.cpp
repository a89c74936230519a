// The particle-system type's load-time half: the container mask, the conversion of the parameter block
// (angles, names, finalising the drag and the terminal velocity), compact inits after post-load and
// their refusal, instance sizes against the packet pool, and the messages that steer the parameters.
#include <gtest/gtest.h>

#include <cmath>

#include "course/SFXParticleSystem.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/SfxFixture.h"

namespace {

using namespace sfx_fixture;

// Works on the loaded parameters without creating an instance. Load sets def_, which Send needs,
// so a test must call Load first.
class Particles : public ::testing::Test {
protected:
    // Loads one definition of a particle-system channel and post-loads; its compact init.
    TFstPartInitInfoS* Load(const sfxwriter::ParticleBlock& block, const char* name = "Ps") {
        sfxwriter::Definition d;
        d.name = name;
        sfxwriter::Channel c;
        c.type = 0;
        c.version = 2;
        c.params = sfxwriter::ParticleParams(block);
        d.channels.push_back(c);
        fx.Load(d);
        fx.PostLoad();
        def_ = Module::Find(name);
        // The channel's type is checked before the cast below, so a definition that is absent or
        // whose first channel is not a particle system gives null.
        if (!def_ || SFX_ChannelType(def_, 0) != 0) return nullptr;
        return reinterpret_cast<TFstPartInitInfoS*>(def_->channels[0].effect.get());
    }
    // Messages carry pointers as integers. A null b stands for an argument left out, which some
    // messages treat differently from a given one.
    uint32_t Send(uint32_t message, const void* a, const void* b = nullptr) {
        return SFXSequencerInit_ProcessMessage(def_, message, reinterpret_cast<uintptr_t>(a),
                                               reinterpret_cast<uintptr_t>(b), 0);
    }
    Module fx;
    TSFXSequencerParamS* def_ = nullptr;
};

TEST(ParticleFilter, ASystemThatNeverEndsAsksForAContainer) {
    struct Case {
        float system, period, life;
        int32_t reservoir;
        uint32_t flags;
        uint32_t mask;
    };
    // Mask 1 is for systems with no end of their own: no system life, no reservoir, and either
    // repeated bursts or particles that never die. Mask 4 appears for the 0x2000 flag even though
    // that system has a life of 5.
    const Case cases[] = {
        {-1, 0.1f, 1, -1, 0, 1},      // bursts forever
        {-1, 0.1f, 1, 100, 0, 0},     // a reservoir ends it
        {2, 0.1f, 1, -1, 0, 0},       // a system life ends it
        {-1, -1, -1, -1, 0, 1},       // one burst of immortal particles
        {-1, -1, 2, -1, 0, 0},        // one burst that dies out
        {5, 0.1f, 1, -1, 0x2000, 4},  // follows its owner's matrix
    };
    for (const Case& c : cases) {
        sfxwriter::ParticleBlock b;
        b.systemLifetime = c.system;
        b.burstPeriod = c.period;
        b.partLifetime = c.life;
        b.reservoir = c.reservoir;
        b.flags = c.flags;
        auto bytes = sfxwriter::ParticleParams(b);
        // Each filtered block must be counted exactly once, because the post-load arrays hold as
        // many inits as were counted.
        const int32_t before = gsiNumInitParams;
        EXPECT_EQ(SFXEffect_ParticleSystem_FilterEffectParams(bytes.data()), c.mask) << c.system << " " << c.period;
        EXPECT_EQ(gsiNumInitParams, before + 1);
    }
    // Additive object particles drop bit 0x10000000 of their flags.
    sfxwriter::ParticleBlock b;
    b.flags = 0x10000080;
    auto bytes = sfxwriter::ParticleParams(b);
    SFXEffect_ParticleSystem_FilterEffectParams(bytes.data());
    // The filter edits the raw block in place, where the flags are a big-endian word at 0x14;
    // 0x10000080 becomes 0x80.
    EXPECT_EQ(LoadBig<uint32_t>(bytes.data() + 0x14), 0x80u);
}

TEST_F(Particles, ConversionFinalisesTheRecords) {
    // Each value set here is picked to change in conversion or to show up in another field, so a
    // step left out is visible.
    sfxwriter::ParticleBlock b;
    b.texture = "spark";
    b.yaw = 90.0f;
    b.arcAngle = 90;
    b.drag = 0.0f;
    b.accel[1] = -2.0f;
    b.wind[0] = 3.0f;
    b.rotDrag = 4.0f;
    b.randomFirstFrame = 2;
    b.framesU = 0.0f;
    b.flags = 0x1001;
    b.minVelocity = 7.0f;
    TFstPartInitInfoS* info = Load(b);
    ASSERT_NE(info, nullptr);
    // No heap flag: inits made at post-load lie in shared arrays, unlike the heap ones in the last
    // test.
    EXPECT_EQ(info->uiFlags, 0u) << "from the post-load arrays";
    const TEffect_FastParticleInitPartAS& a = *info->spPartA.get();
    const TEffect_FastParticleSystemVUdataS& vu = *info->spVUdata.get();
    EXPECT_FLOAT_EQ(a.yaw, 3.14159265f / 2.0f);
    EXPECT_FLOAT_EQ(a.arcAngle, 3.14159265f / 2.0f);
    TUnion128 spark = Module::Name("spark");
    EXPECT_EQ(std::memcmp(&a.textureName, &spark, 16), 0);
    EXPECT_EQ(a.flags, 0x1u) << "bit 0x1000 is cleared";
    EXPECT_FLOAT_EQ(a.savedMinVelocity, 7.0f);
    EXPECT_FLOAT_EQ(a.offsetPosition[3], 1.0f);
    // A drag of 0 becomes 0.01: inverse drag 100, terminal velocity 100 x Accel + Wind; then a quarter.
    EXPECT_NEAR(vu.InvDrag, 100.0f, 1e-3f);
    // x is 100 * 0 + 3 from the wind, and the next line's y is 100 * -2 + 0. The drag is quartered
    // only after its inverse was taken: 0.01 / 4 = 0.0025.
    EXPECT_NEAR(vu.Accel[0], 3.0f, 1e-5f);
    EXPECT_NEAR(vu.Accel[1], -200.0f, 1e-3f);
    EXPECT_FLOAT_EQ(vu.AccelW, 12582912.0f);
    EXPECT_FLOAT_EQ(vu.Drag, 0.0025f);
    // The wind is already part of Accel by now, and Wind[1] and Wind[2] carry other values: the
    // random first frame scaled by 731.0123, and the 4 given as rotDrag.
    EXPECT_FLOAT_EQ(vu.Wind[2], 4.0f) << "the rotation stop time";
    EXPECT_FLOAT_EQ(vu.RotDrag, 0.125f);
    EXPECT_FLOAT_EQ(vu.Wind[1], 2.0f * 731.0123f);
    // A frame count of 0 is raised to 1, so its reciprocal stays finite.
    EXPECT_FLOAT_EQ(vu.nbFramesU, 1.0f);
    EXPECT_FLOAT_EQ(vu.RecipFramesU, 1.0f);
}

TEST_F(Particles, InstanceSizesFollowThePool) {
    // The pool is empty until the post-load inside Load sizes it, so this has to come before Load.
    EXPECT_EQ(gsNumberFastParticlePacketsInPool, 0);
    sfxwriter::ParticleBlock b;
    b.maxParticles = 17;
    TFstPartInitInfoS* info = Load(b);
    ASSERT_NE(info, nullptr);
    // The division gives 3019, which the limit cuts to 50 and the halving to 25.
    EXPECT_EQ(gsNumberFastParticlePacketsInPool, 25) << "(2,222,080 - 64) / 736, at most 50, halved";
    // The size function takes a pointer 4 bytes into the init, not its start.
    char* params = reinterpret_cast<char*>(info) + 4;
    int32_t alignment = 0;
    EXPECT_EQ(SFXEffect_ParticleSystem_GetEffectSize(params, &alignment), 292u) << "two packets, 32 slots";
    EXPECT_EQ(alignment, 16);
    EXPECT_FALSE(info->uiFlags & FSTPART_INIT_OWN_PACKETS);
    // A pool with fewer than twice the packets free: the instance carries two copies of each packet.
    std::vector<void*> taken;
    while (gFastParticlePacketsPool.iFree > 3) taken.push_back(FstPartPool_Alloc());
    EXPECT_EQ(SFXEffect_ParticleSystem_GetEffectSize(params, &alignment), 320u + 2u * 2u * 736u);
    EXPECT_TRUE(info->uiFlags & FSTPART_INIT_OWN_PACKETS);
    for (void* p : taken) FstPartPool_Free(p);
    EXPECT_EQ(gFastParticlePacketsPool.iFree, 25);
    // No particles: no instance.
    info->spPartA->maxParticles = 0;
    // Size 0 is how the type refuses an instance.
    EXPECT_EQ(SFXEffect_ParticleSystem_GetEffectSize(params, &alignment), 0u);
}

TEST_F(Particles, AlphaColourAndVelocityMessages) {
    sfxwriter::ParticleBlock b;
    b.alphaMin = 50.0f;
    b.alphaMax = 200.0f;
    b.minVelocity = 2.0f;
    TFstPartInitInfoS* info = Load(b);
    ASSERT_NE(info, nullptr);
    TEffect_FastParticleSystemVUdataS& vu = *info->spVUdata.get();
    TEffect_FastParticleInitPartAS& a = *info->spPartA.get();
    const float hundred = 100.0f, ninety = 90.0f, half = 0.5f, three = 3.0f;
    EXPECT_EQ(Send(0x0c, &hundred), 1u);
    EXPECT_FLOAT_EQ(vu.RGBAMin_Alpha, 100.0f);
    // The loaded window is 50 to 200, so its width of 150 is added to the new minimum of 100.
    EXPECT_FLOAT_EQ(vu.RGBAMax_Alpha, 250.0f) << "the window keeps its width";
    Send(0x0c, &hundred, &ninety);
    // With a second argument the maximum is taken as given, even below the minimum; the two are
    // not put in order.
    EXPECT_FLOAT_EQ(vu.RGBAMax_Alpha, 90.0f);
    float lo = 0, hi = 0;
    Send(0x0d, &lo, &hi);
    EXPECT_FLOAT_EQ(lo, 100.0f);
    EXPECT_FLOAT_EQ(hi, 90.0f);
    Send(0x0e, &half);
    EXPECT_FLOAT_EQ(a.minVelocity, 1.0f);
    Send(0x15, &three);
    // 3 times the loaded 2, not 3 times the current 1, so repeated scalings do not build up.
    EXPECT_FLOAT_EQ(a.minVelocity, 6.0f) << "scales the loaded velocity";
    // One value in range and one past each end: 300 is cut to 255 and -5 to 0.
    const float colour[3] = {100.0f, 300.0f, -5.0f};
    Send(0x10, colour);
    EXPECT_FLOAT_EQ(vu.RGBA0[0], 100.0f);
    EXPECT_FLOAT_EQ(vu.RGBA0[1], 255.0f);
    EXPECT_FLOAT_EQ(vu.RGBA0[2], 0.0f);
    const float wind[3] = {1, 2, 3};
    Send(0x16, wind);
    EXPECT_FLOAT_EQ(vu.Wind[2], 3.0f);
    // A null pointer argument changes nothing and is not handled.
    for (uint32_t m : {0x0bu, 0x0cu, 0x10u, 0x11u, 0x16u, 0x17u}) EXPECT_EQ(Send(m, nullptr), 0u) << m;
    EXPECT_FLOAT_EQ(vu.Wind[2], 3.0f);
}

TEST_F(Particles, AMorphByZeroRestoresTheBackup) {
    sfxwriter::ParticleBlock b;
    b.partLifetime = 2.0f;
    b.burstPeriod = 0.5f;
    b.burstCount = 4;
    b.maxParticles = 32;
    b.initialSize = 1.5f;
    b.reservoir = 10;
    TFstPartInitInfoS* info = Load(b);
    ASSERT_NE(info, nullptr);
    TEffect_FastParticleInitPartAS& a = *info->spPartA.get();
    const TEffect_FastParticleInitPartAS loaded = a;
    // 0x13 makes the backup that 0x12 morphs from, and 0x14 drops it, so the messages must come in
    // that order.
    EXPECT_EQ(Send(0x13, nullptr), 1u);
    ASSERT_NE(def_->backup.get(), nullptr);
    // The first entry is the factor k and the rest are amounts added to the backup times k. With k
    // = 1 the burst count goes 4 + 2 = 6, the maximum 32 + 16 = 48 and the reservoir 10 + 5 = 15.
    float grow[10] = {1.0f, 1, 1, 2, 16, 0.5f, 0, 0, 1, 5};
    Send(0x12, grow);
    EXPECT_FLOAT_EQ(a.partLifetime, 3.0f);
    EXPECT_EQ(a.burstParticleCount, 6);
    EXPECT_EQ(a.maxParticles, 48);
    EXPECT_EQ(a.particleReservoir, 15);
    // The morph starts from the backup each time, not from the current values; otherwise k = 0
    // would leave the life at 3.
    grow[0] = 0.0f;
    Send(0x12, grow);
    EXPECT_EQ(std::memcmp(&a, &loaded, sizeof a), 0) << "k = 0 gives the backup back exactly";
    EXPECT_EQ(Send(0x14, nullptr), 1u);
    EXPECT_EQ(def_->backup.get(), nullptr);
    EXPECT_EQ(Send(0x12, grow), 0u) << "no backup: nothing";
}

TEST_F(Particles, InitsComeWholeOrNotAtAll) {
    // From the heap: all three records, or none when the heap is nearly full.
    sfxwriter::ParticleBlock b;
    auto bytes = sfxwriter::ParticleParams(b);
    std::vector<uint8_t> copy(bytes);
    std::vector<void*> blocks;
    // Fills the heap until no free piece reaches 300 bytes, too little for all three records.
    while (SFX_HeapLargestFree() >= 300)
        if (void* p = SFX_HeapAlloc(256, 16)) blocks.push_back(p);
    // Starts as a non-null value, so the null expected below proves that the failing call wrote
    // it.
    char* out = reinterpret_cast<char*>(1);
    SFXEffect_ParticleSystem_CreateEffectInit(reinterpret_cast<char*>(copy.data()), &out, 1);
    EXPECT_EQ(out, nullptr);
    // Read while the heap is still full, since freeing the blocks changes it.
    const uint32_t largest = SFX_HeapLargestFree();
    for (void* p : blocks) SFX_HeapFree(p);
    EXPECT_LT(largest, 300u);
    // The last argument picks the source: 1 for the heap, 0 for the post-load arrays. The same
    // call now succeeds, so the failure before left nothing that blocks it.
    SFXEffect_ParticleSystem_CreateEffectInit(reinterpret_cast<char*>(copy.data()), &out, 1);
    ASSERT_NE(out, nullptr);
    auto* info = reinterpret_cast<TFstPartInitInfoS*>(out);
    EXPECT_EQ(info->uiFlags, FSTPART_INIT_FROM_HEAP);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(info->spVUdata.get()) % 64, 0u);
    SFXEffect_ParticleSystem_FreeEffectInit(info);
    // After post-load the arrays hold exactly the counted channels; one more finds no entry.
    ASSERT_NE(Load(b), nullptr);
    // Load counted one channel and its init took the only entry.
    SFXEffect_ParticleSystem_CreateEffectInit(reinterpret_cast<char*>(copy.data()), &out, 0);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
