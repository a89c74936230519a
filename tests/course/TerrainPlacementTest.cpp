// Cup and tee placement, the pin moved by width, and the collision morph.
#include <memory>

#include "course/TerrainInternal.h"
#include "game/GameManager.h"
#include "modes/GameModes.h"
#include "tests/course/TerrainTestFixture.h"

using namespace terrain_test;

namespace {

void Actor(uint8_t kind, float x, float y, float z, uint8_t index) {
    TStreamData* c = terrain_fixture::MakeChunk(FourCC("Cact"), writers::WriteActorChunkData(3, kind, x, y, z, index), 3);
    if (kind == 6)
        Ter_ParseCupActor(c);
    else
        Ter_ParseTeeActor(c);
}

// A raised square (y 0.5) of cup geometry for one placement, over cell `cell` of a 10-yard grid.
void AddCup(writers::TgdDesc& d, uint32_t cell, uint8_t variant, float x0, float z0) {
    const uint32_t base = uint32_t(d.Vertices.size() / 3);
    d.Vertices.insert(d.Vertices.end(), {x0, 0.5f, z0, x0, 0.5f, z0 + 1, x0 + 1, 0.5f, z0, x0 + 1, 0.5f, z0 + 1});
    writers::TgdExtra e;
    e.ucVariant = variant;
    e.ucMaterial = kGreen;
    d.Cells[cell].Strips.push_back(writers::AddStrip(d, {base, base + 1, base + 2, base + 3}, {1, 1}, e));
}

}  // namespace

TEST_F(TerrainTest, CupGeometryPlacesTheCupsAndMissingPlacementsTakeTheFirstFound) {
    writers::TgdDesc d = Flat(2, 2, 10, 0, kGreen);
    AddCup(d, 0, 0x1, 2, 2);
    AddCup(d, 3, 0x4, 15, 16);
    AddCup(d, 1, 0x3, 12, 2);  // two placements: not cup geometry
    ASSERT_TRUE(Load(d));
    EXPECT_TRUE(Ter_bFoundCupGeometry);
    const float* c0 = Ter_GetCupLocation(0);
    EXPECT_EQ(c0[0], 2.5f);
    EXPECT_EQ(c0[1], 0.5f);
    EXPECT_EQ(c0[2], 2.5f);
    EXPECT_EQ(c0[3], 1.0f);
    EXPECT_EQ(Ter_GetCupLocation(2)[0], 15.5f);
    for (int p : {1, 3}) EXPECT_EQ(Ter_GetCupLocation(p)[0], 2.5f) << p;
    EXPECT_EQ(Ter_GetPublishedCupLocation()[0], 2.5f) << "the current placement's cup is published";
    EXPECT_EQ(Ter_GetCupLocation(7)[0], 2.5f) << "record 0 outside 0-3";

    // A cup actor for a placement with geometry gives way to the geometry's cup.
    Actor(6, 9, 9, 9, 2);
    EXPECT_EQ(Ter_GetCupLocation(2)[0], 15.5f);
}

// The game's readers of the cup (the pin display, the aiming aids, the cameras) take it from the game
// settings: a hole whose cup stayed at the origin there hid no pin for a putt beside the hole.
TEST_F(TerrainTest, TheCurrentPlacementsCupGoesIntoTheGameSettings) {
    std::unique_ptr<GameManager> own;
    if (!GameMgr()) own = std::make_unique<GameManager>();
    writers::TgdDesc d = Flat(2, 2, 10, 0, kGreen);
    AddCup(d, 0, 0x1, 2, 2);
    AddCup(d, 3, 0x4, 15, 16);
    Ter_SetRoundFlagPosition(2);
    ASSERT_TRUE(Load(d));
    float cup[4];
    GameMgr()->GetGameData()->GetCupLocation(cup);
    EXPECT_EQ(cup[0], 15.5f);
    EXPECT_EQ(cup[2], 16.5f);
    EXPECT_EQ(cup[3], 1.0f);
}

TEST_F(TerrainTest, CupAndTeeActorsFillRecordsAndRefuseIndicesAboveThree) {
    ASSERT_TRUE(Load(Flat(2, 2, 10, 0, kGreen)));
    EXPECT_FALSE(Ter_bFoundCupGeometry);
    EXPECT_EQ(Ter_GetCupLocation(1)[3], 0.0f);
    Actor(6, 3, 0, 4, 1);
    Actor(5, 7, 1, 8, 3);
    EXPECT_EQ(Ter_GetCupLocation(1)[0], 3.0f);
    EXPECT_EQ(Ter_GetCupLocation(1)[3], 1.0f);
    EXPECT_EQ(Ter_GetTeeLocation(3)[2], 8.0f);
    DiagCapture diag;
    Actor(6, 3, 0, 4, 4);
    Actor(5, 3, 0, 4, 200);
    EXPECT_EQ(diag.lines().size(), 2u);
    // A skill-zone mode's cup list takes the cups instead, up to its 40 entries.
    ASSERT_TRUE(GameMgr()->CreateGameMode(22));
    skillzoneTarget.m_CupCount = GameModeSkillZone::kMaxCups - 2;
    for (int i = 0; i < 3; ++i) Actor(6, float(i), 0, 0, 0);
    EXPECT_EQ(skillzoneTarget.m_CupCount, GameModeSkillZone::kMaxCups);
    EXPECT_EQ(skillzoneTarget.m_Cups[GameModeSkillZone::kMaxCups - 1][0], 1.0f);
    EXPECT_EQ(skillzoneTarget.m_Cups[GameModeSkillZone::kMaxCups - 1][3], 1.0f);
    EXPECT_EQ(diag.lines().size(), 3u) << "the third cup is dropped with a diagnostic";
    ASSERT_TRUE(GameMgr()->CreateGameMode(0));
    EXPECT_EQ(Ter_GetCupLocation(0)[3], 0.0f) << "the cup record is not touched";
    terrain_fixture::Release();
    Actor(5, 1, 1, 1, 0);  // no terrain: only freed
}

TEST_F(TerrainTest, AWidthChangeThatTakesTheGreenFromTheCupMovesThePin) {
    // Four cells with a cup actor each; under cup 3 a green strip for width level 0 and fringe for 1-4.
    writers::TgdDesc d = Flat(2, 2, 10, 0, kGreen);
    d.Extras[3].cWidthType = 0;
    d.Extras[3].cWidthLow = 0;
    d.Extras[3].cWidthHigh = 0;
    const uint32_t base = uint32_t(d.Vertices.size() / 3);
    d.Vertices.insert(d.Vertices.end(), {10, 0, 10, 10, 0, 20, 20, 0, 10, 20, 0, 20});
    d.Cells[3].Strips.push_back(writers::AddStrip(d, {base, base + 1, base + 2, base + 3}, {1, 1},
                                                  {0, 0, kFringe, 1, 4, 0, -1}));
    TGD_TerrainInfo* tgd = Load(d);
    const float at[4][2] = {{5, 5}, {15, 5}, {5, 15}, {15, 15}};
    for (uint8_t p = 0; p < 4; ++p) Actor(6, at[p][0], 0, at[p][1], p);
    Ter_SetRoundFlagPosition(3);
    Ter_UpdateTerrainCollisionWidthData(tgd);
    EXPECT_EQ(Ter_GetRoundFlagPosition(), 3);
    Ter_gTerrainRendererMgr.aiWidthLevel[0] = 2;
    Ter_UpdateTerrainCollisionWidthData(tgd);
    EXPECT_EQ(Ter_GetRoundFlagPosition(), 2);
    EXPECT_EQ(Ter_GetPublishedCupLocation()[0], 5.0f);
    EXPECT_FALSE(Ter_gUsePinPlacementOverride);
}

// In a round the pin is the game data's flag position of the round hole being played: the settings'
// pin chose no cup while the terrain kept a value of its own that only tools set.
TEST_F(TerrainTest, ThePinFollowsTheRoundHolesFlagPositionInTheGameData) {
    std::unique_ptr<GameManager> own;
    if (!GameMgr()) own = std::make_unique<GameManager>();
    IGameData* data = GameMgr()->GetGameData();
    const uint32_t savedHole = static_cast<uint32_t>(data->GetCurrentHoleIndex());
    writers::TgdDesc d = Flat(2, 2, 10, 0, kGreen);
    AddCup(d, 0, 0x1, 2, 2);
    AddCup(d, 3, 0x4, 15, 16);
    data->SetCurrentHole(4);
    data->flagPosition[4] = 2;
    data->flagPosition[5] = 0;
    TGD_TerrainInfo* tgd = Load(d);
    ASSERT_NE(tgd, nullptr);
    EXPECT_EQ(Ter_GetRoundFlagPosition(), 2);
    EXPECT_EQ(Ter_GetPublishedCupLocation()[0], 15.5f) << "the cup of placement 2 is published";
    EXPECT_EQ(ter_detail::CurrentPinMask(false), 0x4u);
    data->SetCurrentHole(5);
    EXPECT_EQ(Ter_GetRoundFlagPosition(), 0) << "the next round hole's own position";
    // A pin moved by the terrain (a width change) is this round hole's alone.
    Ter_SetRoundFlagPosition(1);
    EXPECT_EQ(data->flagPosition[5], 1);
    EXPECT_EQ(data->flagPosition[4], 2);
    data->flagPosition[4] = data->flagPosition[5] = 0;
    data->SetCurrentHole(savedHole);
}

// ---- Collision morph ----

TEST_F(TerrainTest, WithoutMorphBytesNothingIsCopiedButCellBoundsAreRecomputed) {
    writers::TgdDesc d = Flat(1, 1, 10, 2.5f);
    d.Cells[0].bAutoBounds = false;
    d.Cells[0].sTop = 100;
    d.Cells[0].sBottom = -100;
    TGD_TerrainInfo* tgd = Load(d);
    Ter_gTerrainGameDataMgr.CopyMorphedVerts();
    EXPECT_EQ(Ter_gTerrainGameDataMgr.pMorphedVerts, nullptr);
    Ter_UpdateTerrainCollisionMorphData(&Ter_gTerrainGameDataMgr);
    EXPECT_EQ(tgd->spCells.get()[0].sTop.get(), 3);
    EXPECT_EQ(tgd->spCells.get()[0].sBottom.get(), 1);
    EXPECT_TRUE(Ter_gUpdateCollision);
}

TEST_F(TerrainTest, ASharedVertexMorphsOnceAndRepeatedWeightsGiveTheSameHeights) {
    writers::TgdDesc d = Flat(2, 1, 10, 0);
    for (auto& p : d.Positions) p.ucMorph = 255;  // a full channel height up
    for (auto& e : d.Extras) e.cMorphChannel = 0;  // 4.5 yards
    TGD_TerrainInfo* tgd = Load(d);
    const float unmoved = tgd->spVertices.get()[1].y.get();
    Ter_gTerrainGameDataMgr.CopyMorphedVerts();
    EXPECT_EQ(Ter_gTerrainGameDataMgr.uiMorphedVertCount, 6u) << "six distinct vertices for eight positions";
    float (*copies)[3] = Ter_gTerrainGameDataMgr.pMorphedVerts;
    Ter_gTerrainGameDataMgr.CopyMorphedVerts();
    EXPECT_EQ(Ter_gTerrainGameDataMgr.pMorphedVerts, copies) << "a second call keeps the copies";
    EXPECT_EQ(Ter_gTerrainGameDataMgr.uiMorphedVertCount, 6u);
    float p[4];
    P(p, 10, 50, 5);  // on the shared edge
    const struct {
        float weights[4];
        float height;
    } steps[] = {
        {{1, 0, 0, 0}, 4.5f}, {{1, 0, 0, 0}, 4.5f}, {{0.5f, 0, 0, 0}, 2.25f}, {{0.5f, 0, 0, 1}, 2.25f},
        {{1, 0, 0, 0}, 4.5f},
    };
    for (const auto& s : steps) {
        std::memcpy(Ter_gTerrainRendererMgr.afMorphFactor, s.weights, sizeof s.weights);
        Ter_UpdateTerrainCollisionMorphData(&Ter_gTerrainGameDataMgr);
        EXPECT_NEAR(Ter_GetHighestGroundHeight(tgd, p), s.height, 1e-5) << s.weights[0];
    }
    EXPECT_EQ(tgd->spVertices.get()[1].y.get(), unmoved) << "the vertex array stays unmoved";
    EXPECT_EQ(tgd->spCells.get()[0].sTop.get(), 5);
}

TEST_F(TerrainTest, AChannelThreeChangeAloneWaitsWhileTheCollisionIsCurrent) {
    writers::TgdDesc d = Flat(1, 1, 10, 0);
    for (auto& p : d.Positions) p.ucMorph = 255;
    d.Extras[0].cMorphChannel = 3;
    TGD_TerrainInfo* tgd = Load(d);
    Ter_gTerrainGameDataMgr.CopyMorphedVerts();
    Ter_UpdateTerrainCollisionMorphData(&Ter_gTerrainGameDataMgr);
    Ter_gTerrainRendererMgr.afMorphFactor[3] = 1.0f;
    Ter_UpdateTerrainCollisionMorphData(&Ter_gTerrainGameDataMgr);
    float p[4];
    P(p, 4, 50, 4);
    EXPECT_EQ(Ter_GetHighestGroundHeight(tgd, p), 0.0f);
    Ter_gTerrainRendererMgr.afMorphFactor[0] = 0.001f;  // any other channel change applies all four
    Ter_UpdateTerrainCollisionMorphData(&Ter_gTerrainGameDataMgr);
    EXPECT_NEAR(Ter_GetHighestGroundHeight(tgd, p), 4.5f, 1e-5);
}

TEST_F(TerrainTest, ACupOnAMorphingGreenMovesWithIt) {
    writers::TgdDesc d = Flat(2, 2, 10, 0, kGreen);
    AddCup(d, 0, 0x1, 2, 2);
    for (auto& p : d.Positions) p.ucMorph = 128 + 127;
    for (auto& e : d.Extras) e.cMorphChannel = 2;  // 1 yard
    ASSERT_TRUE(Load(d));
    Ter_gTerrainGameDataMgr.CopyMorphedVerts();
    Ter_gTerrainRendererMgr.afMorphFactor[2] = 1.0f;
    Ter_UpdateTerrainCollisionMorphData(&Ter_gTerrainGameDataMgr);
    EXPECT_NEAR(Ter_GetCupLocation(0)[1], 1.5f, 1e-5);
}

TEST_F(TerrainTest, ObjectStripsMorphByTheirObjectsByteAndChannel) {
    writers::TgdDesc d = Flat(1, 1, 10, 0);
    d.Objects.resize(2);
    d.Objects[1].fRadius = 20;
    d.Objects[1].ucMorph = 128 - 127;  // down a full channel height
    d.Objects[1].cMorphChannel = 1;    // 3 yards
    const uint32_t base = uint32_t(d.Vertices.size() / 3);
    d.Vertices.insert(d.Vertices.end(), {0, 5, 0, 0, 5, 10, 10, 5, 0, 10, 5, 10});
    writers::TgdExtra e;
    e.usObject = 1;
    e.cMorphChannel = 0;  // not the one used
    d.Cells[0].Strips.push_back(writers::AddStrip(d, {base, base + 1, base + 2, base + 3}, {1, 1}, e));
    for (uint32_t k = 0; k < 4; ++k) d.Positions[d.Strips.back().uiFirst + k].ucMorph = 0x81;  // copied, not read
    TGD_TerrainInfo* tgd = Load(d);
    Ter_gTerrainGameDataMgr.CopyMorphedVerts();
    Ter_gTerrainRendererMgr.afMorphFactor[1] = 1.0f;
    Ter_gTerrainRendererMgr.afMorphFactor[0] = 1.0f;
    Ter_UpdateTerrainCollisionMorphData(&Ter_gTerrainGameDataMgr);
    float p[4];
    P(p, 4, 50, 4);
    EXPECT_NEAR(Ter_GetSupportingWorldHeight(tgd, p), 2.0f, 1e-5);
}
