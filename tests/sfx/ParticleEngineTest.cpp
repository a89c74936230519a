// Particle systems running in the effect module: slots and packets, bursts against the reservoir and
// the free slots, single bursts, system life, detail levels, dispersion, pre-warming, the pool and the
// instance's own packets, effect particles and their ground bounce.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Misc.h"
#include "course/FastParticles.h"
#include "course/SFXInternal.h"
#include "course/SFXParticleSystem.h"
#include "shot/MaterialTypes.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/SfxFixture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

using namespace sfx_fixture;

// Baseline that the tests override field by field: 4 particles every 0.1 s into 32 slots, with the
// -1 values leaving particle life, system life and reservoir unlimited. Nothing ends such a system
// by itself, so a test that expects an end has to set a life or a reservoir. The minimum radius of
// 1 puts particles on a ring around the emitter.
sfxwriter::ParticleBlock Block() {
    sfxwriter::ParticleBlock b;
    b.maxParticles = 32;
    b.burstCount = 4;
    b.burstPeriod = 0.1f;
    b.partLifetime = -1.0f;
    b.systemLifetime = -1.0f;
    b.reservoir = -1;
    b.minRadius = 1.0f;
    return b;
}

// Drives whole frames through the module. The normal order is Add, PostLoad, Create, then Step;
// seq is the sequencer made last, and System and Alive answer for that one only.
class Engine : public ::testing::Test {
protected:
    void SetUp() override { Misc_InitModule(56); }
    // Runs before the members are destroyed, so fx still exists while the sequencers go.
    // Destroying alone does not return the packets: the pool count is only expected back after the
    // two free-list walks.
    void TearDown() override {
        SFXSequencer_DestroyAll(SFX_EVERY_OWNER, 1);
        SFX_WalkFreeLists();
        SFX_WalkFreeLists();
    }
    // Loads a definition with one particle channel (and any extra channels), post-loads and creates it
    // 5 units in front of the camera; the first frame starts the channel.
    void Add(const sfxwriter::ParticleBlock& block, const char* name) {
        sfxwriter::Definition d;
        d.name = name;
        d.radius = 2.0f;
        sfxwriter::Channel c;
        c.type = 0;
        c.version = 2;
        c.params = sfxwriter::ParticleParams(block);
        d.channels.push_back(c);
        fx.Load(d);
    }
    // Add, PostLoad and Create in one call, for tests with a single particle definition. A test
    // with several must Add them all, call PostLoad once and then Create each by name.
    TEffect_FastParticleSystemS* Start(const sfxwriter::ParticleBlock& block, const char* name = "Ps") {
        Add(block, name);
        fx.PostLoad();
        return Create(name);
    }
    // Creates a loaded definition (after the post-load).
    TEffect_FastParticleSystemS* Create(const char* name) {
        seq = Module::CreateAt(name, 5.0f);
        if (!seq) return nullptr;
        // The step is tiny so that the first burst happens here while ages stay near zero. Later
        // steps of 0.1 s can then be counted from creation.
        Step(0.0001f);
        return System();
    }
    // Searches the live list for seq instead of dereferencing it, so a sequencer that has left the
    // list gives null rather than a read through a stale pointer. The type check keeps the cast
    // valid.
    TEffect_FastParticleSystemS* System() {
        for (TSFXSequencer* s = gspFirstSequencer; s; s = s->spNext.get())
            if (s == seq && s->sNumEvents > 0 && s->Events[0].iType == 0)
                return reinterpret_cast<TEffect_FastParticleSystemS*>(s->Events[0].spEffect.get());
        return nullptr;
    }
    // A sequencer may stay on the list after it ends, so the finished and removed flags count as
    // dead too.
    bool Alive() {
        for (TSFXSequencer* s = gspFirstSequencer; s; s = s->spNext.get())
            if (s == seq) return !(s->uiFlags & (SFX_FINISHED | SFX_REMOVED)) && System() != nullptr;
        return false;
    }
    void Step(float dt) {
        // SX_vSimulate takes no argument, so the frame time has to be in place before the call.
        gg.frameTime = dt;
        SX_vSimulate();
    }
    Module fx;
    TSFXSequencer* seq = nullptr;
};

TEST_F(Engine, SlotsComeInPacketsOfSixteenFromThePool) {
    sfxwriter::ParticleBlock b = Block();
    // One more than a packet holds: 17 rounds up to 2 packets and so 32 slots, which leaves 25 - 2
    // = 23 packets in the pool.
    b.maxParticles = 17;
    TEffect_FastParticleSystemS* s = Start(b);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sNumPackets, 2);
    EXPECT_EQ(s->sSlotCount, 32);
    EXPECT_EQ(seq->Events[0].usSize, 292u);
    EXPECT_EQ(gFastParticlePacketsPool.iFree, 23);
    EXPECT_FALSE(s->usSystemFlags & FSTPART_OWN_PACKETS);
    EXPECT_TRUE(s->usSystemFlags & FSTPART_TWO_COPIES);
    EXPECT_NE(s->spShaderRecord.get(), nullptr);
    // Done here as well as in TearDown because the pool has to be counted after the release but
    // inside the test.
    SFXSequencer_DestroyAll(SFX_EVERY_OWNER, 1);
    SFX_WalkFreeLists();
    SFX_WalkFreeLists();
    EXPECT_EQ(gFastParticlePacketsPool.iFree, 25) << "the packets go back to the pool";
}

TEST_F(Engine, NoParticlesNoInstance) {
    sfxwriter::ParticleBlock b = Block();
    b.maxParticles = 0;
    EXPECT_EQ(Start(b), nullptr);
}

TEST_F(Engine, TheReservoirIsCheckedBeforeEachBurst) {
    sfxwriter::ParticleBlock b = Block();
    // Not a multiple of the burst count. Bursts start at 0, 4 and 8 emitted, all below 10, and the
    // third runs whole to 12; at 12 the check refuses any more.
    b.reservoir = 10;
    TEffect_FastParticleSystemS* s = Start(b);
    ASSERT_NE(s, nullptr);
    // The first entry is the burst made by the step inside Create.
    std::vector<int> live{s->usLiveCount};
    for (int i = 0; i < 4; ++i) {
        Step(0.1f);
        live.push_back(s->usLiveCount);
    }
    EXPECT_EQ(live, (std::vector<int>{4, 8, 12, 12, 12}));
    EXPECT_EQ(s->uiEmitted, 12u);
}

TEST_F(Engine, ABurstIsCutToTheFreeSlots) {
    sfxwriter::ParticleBlock b = Block();
    b.maxParticles = 16;
    // The first burst takes 10 of 16 slots, the second gets only the 6 left, and the third finds
    // none. The particles never die here, so no slot is freed.
    b.burstCount = 10;
    TEffect_FastParticleSystemS* s = Start(b);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->usLiveCount, 10);
    Step(0.1f);
    EXPECT_EQ(s->usLiveCount, 16);
    Step(0.1f);
    EXPECT_EQ(s->usLiveCount, 16);
}

TEST_F(Engine, ASingleBurstFinishesWhenItsParticlesDie) {
    sfxwriter::ParticleBlock b = Block();
    // A negative period means one burst, and with a finite particle life the system has an end.
    b.burstPeriod = -1.0f;
    b.partLifetime = 2.0f;
    b.systemLifetime = 0.0f;
    TEffect_FastParticleSystemS* s = Start(b);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->usSystemFlags & FSTPART_SINGLE_BURST);
    EXPECT_FALSE(s->Effect.uiFlags & SFXFX_ENDLESS);
    EXPECT_EQ(s->usLiveCount, 4);
    // 19 steps reach 1.9 s, just short of the particle life of 2 s. The two steps that follow go
    // to 2.1 s, so float error in the sum cannot decide the result.
    for (int i = 0; i < 19; ++i) Step(0.1f);
    ASSERT_TRUE(Alive());
    EXPECT_EQ(s->usLiveCount, 4) << "one burst only, alive at 1.9 s";
    Step(0.1f);
    Step(0.1f);
    EXPECT_FALSE(Alive()) << "finished when the particles died 2 s later";
}

TEST_F(Engine, SystemLifeRunsOut) {
    // With particle lives of 0 (forever) or above 60 the effect ends at once; with 2 they die out first.
    struct Case {
        float partLife;
        bool aliveAfter;
    } cases[] = {{0.0f, false}, {61.0f, false}, {2.0f, true}};
    // Gives each case its own definition name, so that the loading loop and the creating loop
    // agree on it.
    auto name = [](float life) { return life == 0.0f ? "A" : life > 60.0f ? "B" : "C"; };
    for (const Case& c : cases) {
        sfxwriter::ParticleBlock b = Block();
        b.systemLifetime = 1.0f;
        b.partLifetime = c.partLife;
        Add(b, name(c.partLife));
    }
    fx.PostLoad();
    for (const Case& c : cases) {
        TEffect_FastParticleSystemS* s = Create(name(c.partLife));
        ASSERT_NE(s, nullptr);
        // 1.1 s in total, just past the system life of 1 s.
        for (int i = 0; i < 11; ++i) Step(0.1f);
        EXPECT_EQ(Alive(), c.aliveAfter) << c.partLife;
        if (c.aliveAfter) {
            const int live = s->usLiveCount;
            Step(0.1f);
            EXPECT_LE(s->usLiveCount, live) << "no more bursts";
            // Bursts end at about 1 s and the youngest particles live 2 s more, to about 3 s.
            // These steps run to 3.7 s.
            for (int i = 0; i < 25; ++i) Step(0.1f);
            EXPECT_FALSE(Alive());
        }
        SFXSequencer_DestroyAll(SFX_EVERY_OWNER, 1);
    }
}

TEST_F(Engine, DetailLevelSevenDoublesThePeriodAndHalvesTheCount) {
    sfxwriter::ParticleBlock b = Block();
    TEffect_FastParticleSystemS* s = Start(b);
    ASSERT_NE(s, nullptr);
    // At level 7 the period goes from 0.1 to 0.2 s and the count from 4 to 2, a quarter of the
    // particles per second. The results go into the current fields of the instance.
    EXPECT_EQ(SFXEffect_ParticleSystem_ReceiveMessage(&seq->Events[0], 6, 0, 7), 1);
    EXPECT_FLOAT_EQ(s->fCurrentBurstPeriod, 0.2f);
    EXPECT_EQ(s->usCurrentBurstCount, 2);
    s->spPartA->burstParticleCount = 1;
    SFXEffect_ParticleSystem_ReceiveMessage(&seq->Events[0], 6, 7, 9);
    EXPECT_EQ(s->usCurrentBurstCount, 1) << "a count of 1 stays 1";
}

TEST_F(Engine, AnArcOfNinetyDegreesKeepsParticlesInAQuarter) {
    sfxwriter::ParticleBlock b = Block();
    b.arcAngle = 90;
    // As many as there are slots, so one burst fills them all and the loop below may read every
    // slot.
    b.burstCount = 32;
    TEffect_FastParticleSystemS* s = Start(b);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->usLiveCount, 32);
    float minX = 10, maxX = -10;
    for (int i = 0; i < 32; ++i) {
        // Slots are numbered across packets: slot 17 is entry 1 of packet 1.
        const TEffect_FastParticleStateS& st = s->aspPackets[i / 16]->State[i % 16];
        // Create places the emitter at z = 5, so that is taken off to get the offset from the
        // ring's centre.
        const float x = st.Position[0], z = st.Position[2] - 5.0f;
        EXPECT_GE(x, -1e-5f);
        EXPECT_GE(z, -1e-5f);
        EXPECT_NEAR(x * x + z * z, 1.0f, 1e-4f) << "on the ring of radius 1";
        minX = std::fmin(minX, x);
        maxX = std::fmax(maxX, x);
    }
    // In a quarter of the unit ring x runs from 0 to 1. The bounds above would also pass with
    // every particle at one angle, which this check rules out.
    EXPECT_GT(maxX - minX, 0.5f) << "spread over the quarter";
}

TEST_F(Engine, PreWarmingRunsBurstsAhead) {
    sfxwriter::ParticleBlock b = Block();
    b.flags = 0x00100000;
    b.partLifetime = 1.0f;
    b.burstCount = 2;
    Add(b, "Ps");
    // A reservoir pre-warm with a burst count of 0 runs no burst.
    sfxwriter::ParticleBlock z = Block();
    z.flags = 0x00100000;
    z.partLifetime = 0.0f;
    z.reservoir = 10;
    // Adding 0 a burst can never bring the total to the reservoir of 10, so the pre-warm must not
    // wait for it.
    z.burstCount = 0;
    Add(z, "Zero");
    fx.PostLoad();
    TEffect_FastParticleSystemS* s = Create("Ps");
    ASSERT_NE(s, nullptr);
    // Bursts at ages 0, 0.1, ... within the particle life of 1 s: 10 or 11 of 2 (float steps), plus
    // the first frame's burst.
    EXPECT_GE(s->usLiveCount, 22);
    EXPECT_LE(s->usLiveCount, 24);
    float oldest = 0.0f;
    for (int i = 0; i < s->usLiveCount; ++i) oldest = std::fmax(oldest, s->aspPackets[i / 16]->Age[i % 16]);
    // Shows that the pre-warmed particles were aged as well as emitted; a burst without ageing
    // would leave them all near 0.
    EXPECT_GT(oldest, 0.85f);
    EXPECT_LE(oldest, 1.0f + 0.001f);
    TEffect_FastParticleSystemS* s2 = Create("Zero");
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(s2->usLiveCount, 0);
}

TEST_F(Engine, AShortPoolPutsThePacketsInTheInstance) {
    sfxwriter::ParticleBlock b = Block();
    b.maxParticles = 17;
    // Built by hand rather than with Start, because the pool exists only after the post-load and
    // must be drained before the instance is created.
    sfxwriter::Definition d;
    d.name = "Ps";
    sfxwriter::Channel c;
    c.type = 0;
    c.version = 2;
    c.params = sfxwriter::ParticleParams(b);
    d.channels.push_back(c);
    fx.Load(d);
    fx.PostLoad();
    // Two packets need at least 4 free, twice their number. Draining down to 3 is just too few,
    // though it would cover the packets themselves.
    std::vector<void*> taken;
    while (gFastParticlePacketsPool.iFree > 3) taken.push_back(FstPartPool_Alloc());
    seq = Module::CreateAt("Ps", 5.0f);
    ASSERT_NE(seq, nullptr);
    Step(0.1f);
    TEffect_FastParticleSystemS* s = System();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->usSystemFlags & FSTPART_OWN_PACKETS);
    EXPECT_EQ(s->sSlotCount, 32);
    // Still 3: the instance took nothing from the pool.
    EXPECT_EQ(gFastParticlePacketsPool.iFree, 3);
    const auto* base = reinterpret_cast<const uint8_t*>(s);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s->aspPackets[0].get()) - base, 320);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s->aspPackets[1].get()) - base, 320 + 2 * 736)
        << "each packet keeps room for its second copy";
    // Eight bursts of 4 fill the instance. The live count stops at the 32 slots, not at the
    // maxParticles of 17.
    for (int i = 0; i < 30; ++i) Step(0.1f);
    EXPECT_EQ(s->usLiveCount, 32);
    // The test took these directly from the pool, so no sequencer gives them back.
    for (void* p : taken) FstPartPool_Free(p);
}

TEST_F(Engine, StoppingUsesUpTheReservoir) {
    sfxwriter::ParticleBlock b = Block();
    b.reservoir = 100;
    b.partLifetime = 0.5f;
    TEffect_FastParticleSystemS* s = Start(b);
    ASSERT_NE(s, nullptr);
    SFXSequencer_Stop(seq, 0);
    // Only 4 were emitted. Stopping raises the count to the reservoir's 100, so the check before
    // each burst refuses from then on.
    EXPECT_EQ(s->uiEmitted, 100u);
    EXPECT_TRUE(s->usSystemFlags & FSTPART_STOPPED);
    const int live = s->usLiveCount;
    Step(0.1f);
    EXPECT_EQ(s->usLiveCount, live) << "no more bursts, the particles live on";
    // 0.8 s since creation in all, past the particle life of 0.5 s.
    for (int i = 0; i < 7; ++i) Step(0.1f);
    EXPECT_FALSE(Alive());
}

// Effect particles: each one runs a sequence of its own, stopped when the particle dies.
TEST_F(Engine, EffectParticlesRunTheirOwnSequences) {
    // Loaded before Start, since Start runs the post-load. For type 1 the texture field holds the
    // name of the definition each particle runs.
    fx.Load(RecDefinition("Child"));
    sfxwriter::ParticleBlock b = Block();
    b.type = 1;
    b.texture = "Child";
    b.burstCount = 3;
    b.burstPeriod = -1.0f;
    b.partLifetime = 0.25f;
    b.systemLifetime = 0.0f;
    TEffect_FastParticleSystemS* s = Start(b);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->usLiveCount, 3);
    EXPECT_EQ(Module::CountSequencers(), 4) << "the system's own and one a particle";
    for (int i = 0; i < 4; ++i) Step(0.1f);
    EXPECT_FALSE(Alive());
    int stopped = 0;
    // The children are still on the list after the system has ended, so they can be counted by
    // their stopped flag.
    for (TSFXSequencer* q = gspFirstSequencer; q; q = q->spNext.get()) stopped += (q->uiFlags & SFX_STOPPED) ? 1 : 0;
    EXPECT_EQ(stopped, 3) << "each particle's sequence is stopped when it dies";
    EXPECT_EQ(gRec.stops, 3);
}

// A particle falling onto flat ground at 1 with bounce 4 and friction 0 (and a bounce of 9, counted as
// 4): the normal speed is reflected in full and the tangential speed kept.
TEST_F(Engine, BounceFourWithFrictionZeroReflectsTheFall) {
    std::vector<TGD_MaterialInfo> materials;
    terrain_fixture::SetMaterials(materials, {{kMatClassFairway, 1, 0.5f}});
    // Cleared first so that Install starts with no terrain in the global manager.
    Ter_gTerrainGameDataMgr.spTerrain = nullptr;
    ASSERT_NE(terrain_fixture::Install(writers::WriteTgd(writers::MakeTgdGrid(
                  10, 10, -50.0f, -50.0f, 10.0f, std::vector<float>(121, 1.0f), std::vector<uint8_t>(100, 0)))),
              nullptr);
    fx.Load(RecDefinition("Child"));
    for (int8_t bounce : {int8_t(4), int8_t(9)}) {
        sfxwriter::ParticleBlock b = Block();
        b.type = 1;
        b.texture = "Child";
        b.bounce = bounce;
        b.friction = 0;
        b.burstCount = 1;
        b.burstPeriod = -1.0f;
        b.partLifetime = 5.0f;
        b.systemLifetime = 0.0f;
        b.minRadius = 0.0f;
        // The angle splits the speed evenly: 2 * sqrt 2 at 45 degrees gives 2 along +x and 2 down.
        b.minDisp = -45.0f;  // launched down and along +x at 2 * sqrt 2
        b.minVelocity = 2.0f * std::sqrt(2.0f);
        b.arcAngle = 0;
        Add(b, bounce == 4 ? "B4" : "B9");
    }
    fx.PostLoad();
    for (int8_t bounce : {int8_t(4), int8_t(9)}) {
        TEffect_FastParticleSystemS* s = Create(bounce == 4 ? "B4" : "B9");
        ASSERT_NE(s, nullptr);
        // Has to be written after loading, because the conversion turns a block drag of 0 into
        // 0.01.
        s->spVU->Drag = 0.0f;  // no drag, no gravity: a straight fall
        TEffect_FastParticleStateS& st = s->aspPackets[0]->State[0];
        // Falls 0.2 a step: 1.3, 1.1, then 0.9, so the ground at 1 is crossed in the third step.
        // The y speed should go from -2 to 2 while x keeps its 2.
        st.Position[1] = 1.5f;
        for (int i = 0; i < 3; ++i) Step(0.1f);  // 0.3 s at 2 down: through the ground at 1
        EXPECT_NEAR(st.Velocity[0], 2.0f, 1e-3f) << int(bounce);
        EXPECT_NEAR(st.Velocity[1], 2.0f, 1e-3f) << int(bounce);
        EXPECT_GT(st.Position[1], 1.0f);
        SFXSequencer_DestroyAll(SFX_EVERY_OWNER, 1);
    }
    // The terrain manager is global, so the grid would otherwise remain for later tests.
    terrain_fixture::Release();
    terrain_fixture::ClearMaterials();
}

}  // namespace
