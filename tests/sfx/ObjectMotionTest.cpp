// The Visual Object and Motion effect types through the framework: fading and finishing, an endless
// object's stop, value sources (constant, global, a channel beyond the sequence), ground placement and
// its fallback, the motion circle and bounce, and a zero period.
#include <gtest/gtest.h>

#include <cmath>

#include "course/SFXInternal.h"
#include "shot/MaterialTypes.h"
#include "tests/support/SfxFixture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

using namespace sfx_fixture;

class Effects : public ::testing::Test {
protected:
    // A one-channel definition of `type` with the given block, created `z` ahead of the camera and
    // started; its instance.
    TEffectS* Make(int32_t type, const sfxwriter::Bytes& params, const float* at = nullptr) {
        sfxwriter::Definition d;
        d.name = "Fx" + std::to_string(serial_++);
        d.radius = 1.0f;
        sfxwriter::Channel c;
        c.type = type;
        c.params = params;
        d.channels.push_back(c);
        fx.Load(d);
        fx.PostLoad();
        const float p[4] = {at ? at[0] : 0.0f, at ? at[1] : 0.0f, at ? at[2] : 5.0f, 1.0f};
        TUnion128 n = Module::Name(d.name.c_str());
        TSFXContainerS* container = nullptr;
        s_ = SFXHub_CreateSFX_FromID(&n, SFX_NO_OWNER, p, nullptr, nullptr, nullptr, 0, 0, nullptr, &container);
        if (!s_) return nullptr;
        SFXSequencer_Update(s_, 0.001f);
        return s_->Events[0].spEffect.get();
    }
    static SFXObjectEffectS* Obj(TEffectS* e) { return reinterpret_cast<SFXObjectEffectS*>(e); }
    const TSFXEffectTypeS& object_ = gsSFXEffectList[4];
    const TSFXEffectTypeS& motion_ = gsSFXEffectList[12];
    Module fx;
    TSFXSequencer* s_ = nullptr;
    int serial_ = 0;
};

TEST_F(Effects, AnObjectFadesOverItsLifeAndFinishes) {
    sfxwriter::ObjectBlock b;
    b.life = 2.0f;
    b.alpha = 0.8f;
    b.growth = 0.5f;
    TEffectS* e = Make(4, sfxwriter::ObjectParams(b));
    ASSERT_NE(e, nullptr);
    object_.ResetEffect(e);
    object_.SimulateEffect(e, 1.0f);
    object_.SimulateEffect(e, 0.5f);  // the fade is taken at 1 second
    EXPECT_NEAR(Obj(e)->fAlpha, 0.4f, 1e-6f);
    EXPECT_NEAR(Obj(e)->fScale, 1.75f, 1e-6f);
    object_.SimulateEffect(e, 0.5f);
    EXPECT_FALSE(e->uiFlags & SFXFX_FINISHED);
    object_.SimulateEffect(e, 0.5f);  // elapsed 2: done
    EXPECT_TRUE(e->uiFlags & SFXFX_FINISHED);
    EXPECT_EQ(Obj(e)->fAlpha, 0.0f);
    // A reset brings it back with its parameters.
    object_.ResetEffect(e);
    EXPECT_FALSE(e->uiFlags & SFXFX_FINISHED);
    EXPECT_FLOAT_EQ(Obj(e)->fAlpha, 0.8f);
    EXPECT_FLOAT_EQ(Obj(e)->fScale, 1.0f);
}

TEST_F(Effects, AStoppedEndlessObjectLivesOneMoreSecond) {
    sfxwriter::ObjectBlock b;  // life 0: endless, and it needs a container
    EXPECT_EQ(object_.FilterEffectParams(sfxwriter::ObjectParams(b).data()), 1u);
    TEffectS* e = Make(4, sfxwriter::ObjectParams(b));
    ASSERT_NE(e, nullptr);
    object_.ResetEffect(e);
    for (int i = 0; i < 10; ++i) object_.SimulateEffect(e, 0.5f);
    EXPECT_FALSE(e->uiFlags & SFXFX_FINISHED) << "endless";
    object_.StopEffect(e);
    EXPECT_FLOAT_EQ(Obj(e)->fLife, 6.0f);
    object_.SimulateEffect(e, 0.5f);
    object_.SimulateEffect(e, 0.5f);
    EXPECT_FALSE(e->uiFlags & SFXFX_FINISHED) << "alive until 6 seconds";
    object_.SimulateEffect(e, 0.5f);
    EXPECT_TRUE(e->uiFlags & SFXFX_FINISHED);
}

TEST_F(Effects, ValueSourcesOverrideTheFade) {
    struct Case {
        sfxwriter::ValueSource source;
        float alpha;  // after the first second of a 2-second life from alpha 0.8
    };
    TUnion128 glow = Module::Name("glow");
    SFXGlobalS* g = SFXHub_Global_Register(&glow);
    ASSERT_NE(g, nullptr);
    g->fValue = 0.3f;
    const Case cases[] = {
        {{sfxwriter::ValueSource::Constant, 0.6f, 0, ""}, 0.6f},
        {{sfxwriter::ValueSource::Global, 0.0f, 0, "glow"}, 0.3f},
        {{sfxwriter::ValueSource::Channel, 0.0f, 5, ""}, 0.4f},  // beyond the sequence: no source
        {{sfxwriter::ValueSource::Channel, 0.0f, 0, ""}, 0.4f},  // no type answers a channel's query
    };
    for (const Case& c : cases) {
        sfxwriter::ObjectBlock b;
        b.life = 2.0f;
        b.alpha = 0.8f;
        b.sources[SFXSRC_ALPHA] = c.source;
        TEffectS* e = Make(4, sfxwriter::ObjectParams(b));
        ASSERT_NE(e, nullptr);
        object_.ResetEffect(e);
        object_.SimulateEffect(e, 1.0f);
        object_.SimulateEffect(e, 0.1f);
        EXPECT_NEAR(Obj(e)->fAlpha, c.alpha, 1e-6f) << int(c.source.kind);
    }
    // Each global source holds the variable until its instance is freed.
    EXPECT_EQ(g->sRefCount, 2);
    SFXSequencer_DestroyAll(SFX_EVERY_OWNER, 1);
    SFX_WalkFreeLists();
    SFX_WalkFreeLists();
    EXPECT_EQ(g->sRefCount, 1);
}

TEST_F(Effects, AnObjectOnTheGroundSitsOnItsHitPoint) {
    std::vector<TGD_MaterialInfo> materials;
    terrain_fixture::SetMaterials(materials, {{kMatClassFairway, 1, 0.5f}});
    Ter_gTerrainGameDataMgr.spTerrain = nullptr;
    ASSERT_NE(terrain_fixture::Install(writers::WriteTgd(writers::MakeTgdGrid(
                  10, 10, -50.0f, -50.0f, 10.0f, std::vector<float>(121, 1.0f), std::vector<uint8_t>(100, 0)))),
              nullptr);
    sfxwriter::ObjectBlock b;
    b.flags = SFXOBJ_ON_GROUND;
    b.life = 4.0f;
    b.height = 0.25f;
    const float at[3] = {2.0f, 1.5f, 5.0f};
    TEffectS* e = Make(4, sfxwriter::ObjectParams(b), at);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(Obj(e)->bOnGround);
    EXPECT_NEAR(Obj(e)->HitPoint[1], 1.0f, 1e-5f);
    object_.SimulateEffect(e, 0.1f);
    EXPECT_NEAR(Obj(e)->Orientation[3][0], 2.0f, 1e-5f);
    EXPECT_NEAR(Obj(e)->Orientation[3][1], 1.25f, 1e-5f) << "the hit point raised by the height along the normal";
    EXPECT_NEAR(Obj(e)->Orientation[3][2], 5.0f, 1e-5f);
    // Too high above the ground for the probe (0.33 up, the radius of 1 down): the height above the
    // owner instead, or at once finished with flag 0x8.
    const float high[3] = {2.0f, 3.0f, 5.0f};
    e = Make(4, sfxwriter::ObjectParams(b), high);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(Obj(e)->bOnGround);
    object_.SimulateEffect(e, 0.1f);
    EXPECT_NEAR(Obj(e)->Orientation[3][1], 3.25f, 1e-5f);
    b.flags = SFXOBJ_ON_GROUND | SFXOBJ_FINISH_OFF_GROUND;
    e = Make(4, sfxwriter::ObjectParams(b), high);
    EXPECT_TRUE(!e || (e->uiFlags & SFXFX_FINISHED));
    terrain_fixture::Release();
    terrain_fixture::ClearMaterials();
}

TEST_F(Effects, TwoEqualSinesMoveTheSequenceOnACircle) {
    sfxwriter::MotionBlock m;
    m.amplitude[0] = m.amplitude[2] = 2.0f;
    m.amplitude[1] = 1.0f;
    m.xzWave = 2;
    m.yWave = 2;
    m.period[0] = m.period[1] = m.period[2] = 4.0f;
    TEffectS* e = Make(12, sfxwriter::MotionParams(m));
    ASSERT_NE(e, nullptr);
    auto* mot = reinterpret_cast<SFXMotionEffectS*>(e);
    motion_.ResetEffect(e);
    const float x0 = mot->Start[0], y0 = mot->Start[1], z0 = mot->Start[2];
    for (int i = 0; i < 12; ++i) {
        motion_.SimulateEffect(e, 0.37f);
        const float dx = s_->Local[3][0] - x0, dz = s_->Local[3][2] - z0, dy = s_->Local[3][1] - y0;
        EXPECT_NEAR(dx * dx + dz * dz, 1.0f, 1e-4f) << i;
        EXPECT_GE(dy, 0.0f) << "the y wave bounces";
        EXPECT_LE(dy, 0.5f) << i;
    }
    // A zero period moves nothing on its axis; a ramp climbs two amplitudes a period.
    EXPECT_EQ(SFXMotion_Wave(2, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(SFXMotion_Wave(0, 0.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(SFXMotion_Wave(1, 4.0f, 1.0f), 0.5f);
    EXPECT_EQ(SFXMotion_Wave(4, 4.0f, 1.0f), 0.0f);
    const float r = SFXMotion_Wave(3, 4.0f, 1.0f);
    EXPECT_TRUE(r >= 0.0f && r < 1.0f);
}

}  // namespace
