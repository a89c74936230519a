// Ball effects through the recording effect type: combination thresholds and refusals, and the sand
// trail's ring of strip vertices and indices.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "course/PsBallFx.h"
#include "game/GamePlayer.h"
#include "graphics/GoShaderObject.h"
#include "shot/MaterialTypes.h"
#include "shot/Physics.h"
#include "tests/support/SfxFixture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

using namespace sfx_fixture;

class BallFx : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* n : {"SandSplash", "SandSpray", "Fireworks", "BallExplosion1", "BallTrailSpecial",
                              "DivotDirtSpray"}) {
            auto d = RecDefinition(n);
            d.duration = 1.0f;
            fx.Load(d);
        }
        fx.PostLoad();
        PsBallFx_InitModule();
        PsBallFx_InitForHole();
    }
    void TearDown() override { PsBallFx_CloseModule(); }
    Module fx;
    const float at_[4] = {0.0f, 0.0f, 2.0f, 1.0f};
};

TEST_F(BallFx, CombinationsHonourThresholdsAndRefuseBadIds) {
    // The sand splash needs a value of at least 3.0: 2.9 plays nothing and exactly 3.0 plays. The
    // 9.0 used below lies above that, so those calls are refused for their ids alone.
    EXPECT_EQ(PsBallFx_TriggerParticleCombo(PARTICLE_COMBO_SAND_SPLASH, at_, -1, 2.9f, 0), nullptr);
    EXPECT_NE(PsBallFx_TriggerParticleCombo(PARTICLE_COMBO_SAND_SPLASH, at_, -1, 3.0f, 0), nullptr);
    for (int32_t id : {0, -5, 22, 1000}) EXPECT_EQ(PsBallFx_TriggerParticleCombo(id, at_, -1, 9.0f, 0), nullptr) << id;
    // Several ball effects run side by side: keep-existing under the ball-effect owner.
    TSFXSequencer* a = PsBallFx_TriggerParticleCombo(PARTICLE_COMBO_FIREWORKS, at_, -1, 0.0f, 0);
    TSFXSequencer* b = PsBallFx_TriggerParticleCombo(PARTICLE_COMBO_FIREWORKS, at_, -1, 0.0f, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->ulOwner, SFX_BALL_OWNER);
    EXPECT_FALSE(a->uiFlags & SFX_STOPPED);
    SFXSequencer_DestroyAll(SFX_BALL_OWNER, 1);
    EXPECT_EQ(Module::CountSequencers(), 0);
}

TEST_F(BallFx, NoCourseColourSendsNoColourMessage) {
    gRec.messages.clear();
    // The sequence must have started, otherwise the zero count below would hold merely for want of
    // an effect.
    ASSERT_NE(PsBallFx_TriggerParticleCombo(PARTICLE_COMBO_SAND_SPRAY, at_, -1, 0.0f, 0), nullptr);
    EXPECT_EQ(CountMessages(0x10), 0u);
}

// Valid players are 0 to 3. The count at the end covers the five calls together, so a sequence
// started by one of them is enough to fail it.
TEST_F(BallFx, TriggersIgnorePlayersOutsideTheFour) {
    PsBallFx_TriggerSplash(at_, 4);
    PsBallFx_TriggerSpray(at_, -1);
    PsBallFx_TriggerTrail(at_, 7);
    PsBallFx_BeginGrassSprinkle(at_, 9);
    PsBallFx_TriggerBallTrail(5, 1);
    EXPECT_EQ(Module::CountSequencers(), 0);
}

// Counts the running sequences made from one definition.
int32_t CountOf(const char* name) {
    TSFXSequencerParamS* d = Module::Find(name);
    int32_t n = 0;
    // A name without a loaded definition gives 0: the check of d keeps a sequence with a null
    // spInit from matching a null definition.
    for (TSFXSequencer* s = gspFirstSequencer; s; s = s->spNext.get()) n += d && s->spInit.get() == d;
    return n;
}

TEST_F(BallFx, OnlyWoodsLeaveTheBoostedTrail) {
    struct Case {
        Club_t club;
        int32_t made;
    };
    // Clubs below 9 (the woods) set off the explosion and the trail; irons and the putter nothing.
    for (const Case& c : {Case{0, 1}, Case{8, 1}, Case{9, 0}, Case{kClubPutter, 0}}) {
        GetGamePlayerCoreShotInfo(0)->club = c.club;
        PsBallFx_TriggerBallTrail(0, 1);
        EXPECT_EQ(CountOf("BallExplosion1"), c.made) << int(c.club);
        EXPECT_EQ(CountOf("BallTrailSpecial"), c.made) << int(c.club);
        PsBallFx_TriggerBallTrail(0, 0);  // a switch-off starts nothing
        // For a wood the count stays 1: switching off neither starts a second trail nor removes
        // the running one at once.
        EXPECT_EQ(CountOf("BallTrailSpecial"), c.made) << int(c.club);
        SFXSequencer_DestroyAll(SFX_BALL_OWNER, 1);
    }
    GetGamePlayerCoreShotInfo(0)->club = 0;
}

// A strike from flat ground whose one material sprays sand and takes divots (lie class 1).
class Strike : public BallFx {
protected:
    void SetUp() override {
        BallFx::SetUp();
        terrain_fixture::SetMaterials(materials_, {{kMatClassFairway, 1, 0.5f}});
        materials_[0].fSideSlopeFactor = 0.375f;  // a surface with ball effects
        // The combination to spray is stored in big-endian order at offset 8 of this byte array,
        // in spite of the array's name.
        StoreBig<int32_t>(materials_[0].aucUnused56 + 8, PARTICLE_COMBO_SAND_SPRAY);
        Ter_gTerrainGameDataMgr.spTerrain = nullptr;
        // Ten by ten cells of size 10 starting at -50 cover -50 to 50 on both axes, with 11 x 11 =
        // 121 corner heights of 0 and 100 cells of material 0; the strike at x 1, z 2 lies inside.
        ASSERT_NE(terrain_fixture::Install(writers::WriteTgd(writers::MakeTgdGrid(
                      10, 10, -50.0f, -50.0f, 10.0f, std::vector<float>(121, 0.0f), std::vector<uint8_t>(100, 0)))),
                  nullptr);
        shot_ = GetGamePlayerCoreShotInfo(0);
        // Copied before the lie and the shot type change, so that TearDown can put back the whole
        // record, which outlives the fixture.
        saved_ = *shot_;
        shot_->ball.lie = 1;
        shot_->shotType = kShotFull;
    }
    void TearDown() override {
        *shot_ = saved_;
        terrain_fixture::Release();
        terrain_fixture::ClearMaterials();
        BallFx::TearDown();
    }
    std::vector<TGD_MaterialInfo> materials_;
    CoreShotInfo_t* shot_ = nullptr;
    CoreShotInfo_t saved_{};
};

TEST_F(Strike, TheClubDecidesSprayAndDivot) {
    struct Case {
        Club_t club;
        ShotType_t shot;
        int32_t spray, divot;
    };
    const Case cases[] = {
        {kClubPutter, kShotFull, 0, 0},  // a putter raises nothing
        {0, kShotFull, 1, 0},            // the driver sprays but takes no divot
        {9, kShotFull, 1, 1},            // an iron's full shot takes one
        {9, kShotPunch, 1, 1},
        {9, kShotChip, 1, 0},
    };
    const float at[3] = {1.0f, 0.0f, 2.0f};
    for (const Case& c : cases) {
        shot_->club = c.club;
        shot_->shotType = c.shot;
        // One call starts both effects, so spray and divot are counted after it. Club 9 takes a
        // divot with a full or punch shot, but a chip only sprays.
        PsBallFx_TriggerSpray(at, 0);
        EXPECT_EQ(CountOf("SandSpray"), c.spray) << int(c.club) << " " << int(c.shot);
        EXPECT_EQ(CountOf("DivotDirtSpray"), c.divot) << int(c.club) << " " << int(c.shot);
        SFXSequencer_DestroyAll(SFX_BALL_OWNER, 1);
    }
}

// ---- the sand trail ------------------------------------------------------------------------------------

class Trail : public BallFx {
protected:
    // Bound when the fixture is constructed, before SetUp runs PsBallFx_InitModule, so
    // PsBallFx_gpRenderMgr must already point at its object then and keep pointing there.
    PsBallFx_SRenderMgr& r = *PsBallFx_gpRenderMgr;
    void Add(float x, float z, float dx, float dz) {
        const float p[3] = {x, 0.0f, z}, d[3] = {dx, 0.0f, dz};
        PsBallFx_AddTrailElement(0, p, d);
    }
};

TEST_F(Trail, CloseElementsAreDropped) {
    Add(1.0f, 0.0f, 1.0f, 0.0f);
    ASSERT_EQ(r.iLive, 2);
    Add(1.03f, 0.0f, 1.0f, 0.0f);  // 0.0009 square yards: dropped
    EXPECT_EQ(r.iLive, 2);
    // The distance counts from the last element kept, at 1.0: 0.035 squared is 0.001225 and is
    // enough. From the dropped 1.03 it would be 0.000025 and too little.
    Add(1.035f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(r.iLive, 4);
    // The pair lies 0.01 yards to either side, across the direction.
    EXPECT_FLOAT_EQ(r.pPositions[2][2], 0.01f);
    EXPECT_FLOAT_EQ(r.pPositions[3][2], -0.01f);
}

TEST_F(Trail, AReversalBreaksTheStrip) {
    Add(1.0f, 0.0f, 1.0f, 0.0f);
    Add(1.1f, 0.0f, 1.0f, 0.0f);
    const int32_t joined = r.iWrite;
    Add(1.2f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(r.iWrite - joined, 2) << "a continuing pair adds two indices";
    const int32_t before = r.iWrite;
    Add(1.1f, 0.0f, -1.0f, 0.0f);  // rolling back
    EXPECT_EQ(r.iWrite - before, 4) << "a reversal adds a break first";
    // The first three elements hold vertices 0 to 5 and the reversal holds 6 and 7. Repeating 5
    // and then leading with 6 makes triangles without area, which join the two pieces without
    // drawing anything between them.
    EXPECT_EQ(r.pIndices[before], 5);  // h + 1
    EXPECT_EQ(r.pIndices[before + 1], 6);  // g
}

TEST_F(Trail, The101stElementOverwritesTheOldestPair) {
    // The spacing of 0.05 (0.0025 squared) is above the distance limit, so no element is dropped
    // and 100 elements fill the 200 vertices.
    for (int i = 0; i < 100; ++i) Add(1.0f + 0.05f * float(i), 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(r.iLive, 200);
    EXPECT_EQ(r.iRead, 0);
    Add(1.0f + 0.05f * 100.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(r.iLive, 200);
    EXPECT_EQ(r.iOldest, 2);
    // The strip now starts at the oldest surviving pair, never at the overwritten one.
    EXPECT_EQ(r.iRead, 4);
    // The first element takes index entries 0 to 3, so the second one, whose pair starts at vertex
    // 2, begins at entry 4.
    EXPECT_EQ(r.pIndices[r.iRead], 2);
    EXPECT_FLOAT_EQ(r.pPositions[0][0], 6.0f);
}

TEST_F(Trail, ARestartedIndexRingCarriesItsLastTwoEntries) {
    int i = 0;
    while (r.iWrite < 598 && i < 1000) Add(1.0f + 0.05f * float(i++), 0.0f, 1.0f, 0.0f);
    const uint16_t e598 = r.pIndices[596], e599 = r.pIndices[597];
    Add(1.0f + 0.05f * float(i++), 0.0f, 1.0f, 0.0f);  // fills 598, 599
    const uint16_t last0 = r.pIndices[598], last1 = r.pIndices[599];
    (void)e598;
    (void)e599;
    // The ring of 600 entries is full, so this element starts over at 0. A strip forms each
    // triangle with the two vertices before it, hence the copies of entries 598 and 599 in 0 and
    // 1; the new pair goes to 2 and 3, and iWrite ends at 4.
    Add(1.0f + 0.05f * float(i++), 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(r.pIndices[0], last0);
    EXPECT_EQ(r.pIndices[1], last1);
    EXPECT_EQ(r.iWrite, 4);
}

TEST_F(Trail, TheDrawnStripFollowsTheRingAndSplitsWhenItWraps) {
    PsBallFx_RenderTrails();  // nothing to draw yet
    ASSERT_NE(r.spShader, nullptr);
    auto* data = static_cast<SD_SShaderObjectData_Prelit_Dynamic*>(r.spShader->pTypeData[0]);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->pPrimitives[0], 0u);
    int i = 0;
    for (; i < 10; ++i) Add(1.0f + 0.05f * float(i), 0.0f, 1.0f, 0.0f);
    PsBallFx_RenderTrails();
    ASSERT_EQ(data->pPrimitives[0], 1u);
    // pPrimitives[0] holds the number of primitives, and the records themselves start in the
    // element after it.
    const auto* prim = reinterpret_cast<const SD_SPrelitPrimitive*>(data->pPrimitives + 1);
    EXPECT_EQ(prim[0].uiCount, uint32_t(r.iWrite - r.iRead));
    // Past the index ring's end: the read position lies beyond the write position, two ranges.
    while (r.iRead <= r.iWrite && i < 2000) Add(1.0f + 0.05f * float(i++), 0.0f, 1.0f, 0.0f);
    ASSERT_GT(r.iRead, r.iWrite);
    PsBallFx_RenderTrails();
    ASSERT_EQ(data->pPrimitives[0], 2u);
    EXPECT_EQ(prim[0].uiCount, uint32_t(kTrailIndices - r.iRead));
    // The two ranges lie one after the other in the drawn data. With the read position at 500 and
    // the write position at 4, the first has 600 - 500 = 100 entries, so the second starts at 100
    // and has 4.
    EXPECT_EQ(prim[1].uiFirst, prim[0].uiCount);
    EXPECT_EQ(prim[1].uiCount, uint32_t(r.iWrite));
    for (uint32_t k = 0; k < data->uiIndicesUsed; ++k) EXPECT_LT(data->pIndices[k], uint16_t(kTrailVertices));
}

}  // namespace
