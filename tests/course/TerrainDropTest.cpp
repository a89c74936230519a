// The drop search from the ball's history and from where the ball entered a hazard area, and the flag's
// animation by wind.
#include "ai/AIFeatureNetworkMgr.h"
#include "anim/SKALib.h"
#include "character/Character.h"
#include "game/GamePlayerManager.h"
#include "shot/Physics.h"
#include "shot/Wind.h"
#include "tests/character/CharacterFixture.h"
#include "tests/course/TerrainTestFixture.h"
#include "tools/writers/AnimLibraryWriter.h"
#include "tools/writers/CharacterWriter.h"
#include "tools/writers/AnimWriter.h"

using namespace terrain_test;

namespace {

class DropTest : public TerrainTest {
protected:
    void SetUp() override {
        // The animation pools and tables the flag test uses are made before the fixture counts the blocks.
        AnimSetUpOnce();
        SKALIB_InitModuleTables();
        TerrainTest::SetUp();
        // 100 x 100 yards of flat fairway; the cup at (90, 0, 50).
        ASSERT_TRUE(Load(Flat(20, 20, 5, 0)));
        Ter_ParseCupActor(terrain_fixture::MakeChunk(FourCC("Cact"),
                                                     writers::WriteActorChunkData(1, 6, 90, 0, 50, 0), 1));
        // The drop search reads player 0's records: ball, launch point, shot start and tee.
        static GamePlayerManager* own = GamePlayerMgr() ? nullptr : new GamePlayerManager();
        (void)own;
        GamePlayer* player = GamePlayerMgr()->GetPlayer(0);
        std::memset(static_cast<void*>(&player->shot), 0, sizeof player->shot);
        std::memset(player->teePosition, 0, sizeof player->teePosition);
        std::memset(gLastPreferredDropLocation, 0, sizeof gLastPreferredDropLocation);
        std::memset(gLastAcceptableDropLocation, 0, sizeof gLastAcceptableDropLocation);
        for (auto*& head : AIFeatureNetworkMgr::ms_Singleton->m_lists) head = nullptr;
    }
    void TearDown() override {
        for (auto*& head : AIFeatureNetworkMgr::ms_Singleton->m_lists) head = nullptr;
        TerrainTest::TearDown();
    }
    struct ShotFields {
        float* Ball;
        float* Launch;
        float* ShotStart;
        float* Tee;
    };
    static ShotFields Shot() {
        GamePlayer* p = GamePlayerMgr()->GetPlayer(0);
        return {p->shot.ball.position, p->shot.ball.launchPoint, p->shot.startPosition, p->teePosition};
    }
};

}  // namespace

TEST_F(DropTest, AHistoryLocationAtTheLaunchPointIsRefused) {
    P(Shot().Ball, 12, 0, 50);
    P(Shot().Launch, 10, 0, 50);
    P(gLastAcceptableDropLocation[0], 10, 0.5f, 50);
    float out[4];
    EXPECT_FALSE(Ter_SearchForDropLocation(0, 0, 0, out));
    EXPECT_EQ(out[0], 10.0f);
    P(gLastAcceptableDropLocation[0], 11, 0.5f, 50);
    EXPECT_TRUE(Ter_SearchForDropLocation(0, 0, 0, out));
    EXPECT_EQ(out[0], 11.0f);
    EXPECT_FALSE(Ter_SearchForDropLocation(4, 0, 0, out)) << "players are 0 to 3";
}

TEST_F(DropTest, TheTeeRuleRefusesHistoryNearTheTeeOfATeeShot) {
    P(Shot().Ball, 32, 0, 50);
    P(Shot().Launch, 10, 0, 50);
    P(Shot().ShotStart, 10, 0, 50);
    P(Shot().Tee, 10, 0, 50);
    P(gLastAcceptableDropLocation[0], 30, 0, 50);
    float out[4];
    EXPECT_FALSE(Ter_SearchForDropLocation(0, 0, 1, out));
    EXPECT_TRUE(Ter_SearchForDropLocation(0, 0, 0, out));
    P(Shot().ShotStart, 11, 0, 50);  // not played from the tee
    EXPECT_TRUE(Ter_SearchForDropLocation(0, 0, 1, out));
}

TEST_F(DropTest, HazardReliefDropsAtTheNearestTeeUnlessTheShotCameFromATypeSeventeenArea) {
    SquareNetwork hazard(50, 40, 70, 60), start(0, 40, 20, 60);
    AIFeatureNetworkMgr::Node hazardNode{hazard.get(), nullptr, nullptr, 0, nullptr};
    AIFeatureNetworkMgr::Node startNode{start.get(), nullptr, nullptr, 0, nullptr};
    *AIFeatureNetworkMgr::GetNetworkListHead(15) = &hazardNode;
    Ter_ParseTeeActor(terrain_fixture::MakeChunk(FourCC("Cact"), writers::WriteActorChunkData(2, 5, 40, 0, 50, 1), 2));
    P(Shot().Ball, 60, 0, 50);
    P(Shot().Launch, 30, 0, 50);
    P(gLastPreferredDropLocation[0], 58, 0, 50);
    P(gLastAcceptableDropLocation[0], 57, 0, 50);
    float out[4] = {};
    ASSERT_TRUE(Ter_FindDropLocation(0, 1, 0, out));
    EXPECT_EQ(out[0], 40.0f) << "the tee nearest the entry point at x 50";
    P(Shot().Launch, 10, 0, 50);
    *AIFeatureNetworkMgr::GetNetworkListHead(17) = &startNode;
    ASSERT_TRUE(Ter_FindDropLocation(0, 1, 0, out));
    EXPECT_EQ(out[0], 58.0f) << "from the history";
    *AIFeatureNetworkMgr::GetNetworkListHead(17) = nullptr;
    ASSERT_TRUE(Ter_FindDropLocation(0, 0, 0, out));
    EXPECT_EQ(out[0], 57.0f) << "without hazard relief: the acceptable history location";
}

// The flag character turns to the wind and loops the clip of its strength from its own library.
TEST_F(DropTest, TheFlagTurnsToTheWindAndLoopsTheClipOfItsSpeed) {
    const int32_t savedMode = gg.mode;
    gg.mode = 6;
    Character_InitOnce();
    ArenaBytes file(charw::WriteCharacter(charw::Golfer(0)));
    TCharacter* flag = Character_LoadFromMemory(file.p, file.size, 0, 23, 0, 0, nullptr);
    ASSERT_NE(flag, nullptr);
    flag->gender = 2;
    flag->playerNumber = kSkeletalObjectPlayer;
    flag->objectId = 100;
    // The flag's library holds the calm and breezy clips only.
    animlib::Library lib;
    lib.lists = {{-1, 0, 0, 0, {"flagcalm", "flagbrzy"}}};
    const auto golferClips = anim::GolferClips();
    for (const char* name : {"flagcalm", "flagbrzy"}) {
        anim::Clip c = golferClips.front().second;
        c.name = name;
        lib.embedded[name] = anim::WriteClip(c);
    }
    const Bytes image = animlib::WriteSAL(lib);
    auto* block = static_cast<char*>(Anim_Alloc(uint32_t(image.size())));
    std::memcpy(block, image.data(), image.size());
    TSKALibrary* library = SKALIB_LoadSALFromMem(block, nullptr, uint32_t(image.size()));
    ASSERT_NE(library, nullptr);
    flag->animLibrary = library;
    gspCharacter[0] = flag;
    gsiNumCharacters = 1;

    auto clipName = [&]() -> std::string {
        const auto* clip = static_cast<const TSkeletonAnimation*>(flag->currentClips[0]);
        return clip ? std::string(clip->name, strnlen(clip->name, sizeof clip->name)) : "";
    };
    const struct {
        float speed;
        const char* clip;
    } cases[] = {{0, "flagcalm"}, {4.99f, "flagcalm"}, {5, "flagbrzy"}, {12.99f, "flagbrzy"}};
    for (const auto& c : cases) {
        Wind_SetPhysicsWind(c.speed, 6);
        Ter_OrientFlagForWindDirection();
        EXPECT_EQ(clipName(), c.clip) << c.speed;
    }
    // A strong wind wants "flagwind", which this flag lacks: it keeps the clip it plays.
    Wind_SetPhysicsWind(20, 6);
    Ter_OrientFlagForWindDirection();
    EXPECT_EQ(clipName(), "flagbrzy");

    // The root turns with the wind's direction (the strong wind loads no clip, so only the turn differs).
    float along[4], across[4];
    std::memcpy(along, flag->skeleton->bones[0].localRot, sizeof along);
    Wind_SetPhysicsWind(20, 0);
    Ter_OrientFlagForWindDirection();
    std::memcpy(across, flag->skeleton->bones[0].localRot, sizeof across);
    EXPECT_NE(std::memcmp(along, across, sizeof along), 0) << "a new wind direction turns the flag";

    gspCharacter[0] = nullptr;
    gsiNumCharacters = 0;
    flag->currentClips[0] = nullptr;
    Ter_OrientFlagForWindDirection();  // no flag character: nothing
    Character_Free(flag, 0);
    SKALIB_Free(library);
    Character_CloseOnce();
    gg.mode = savedMode;
}

// The sample disc's flag holder waves: as the disc's skeletal object 100 with the disc's flag library, the
// hole's calm wind starts its calm clip, and frame by frame the clip turns the pole bone (which carries
// the cloth) one way and the other about the pole, and round again as it loops.
TEST_F(DropTest, TheSampleDiscsFlagWavesFrameByFrame) {
    const int32_t savedMode = gg.mode;
    gg.mode = 6;
    Character_InitOnce();
    ArenaBytes file(charw::WriteCharacter(charw::Flag()));
    TCharacter* flag = Character_LoadFromMemory(file.p, file.size, 0, 100, 0, 0, nullptr);
    ASSERT_NE(flag, nullptr);
    flag->playerNumber = kSkeletalObjectPlayer;
    flag->objectId = 100;
    const Bytes image = animlib::FlagLibrary();
    auto* block = static_cast<char*>(Anim_Alloc(uint32_t(image.size())));
    std::memcpy(block, image.data(), image.size());
    TSKALibrary* library = SKALIB_LoadSALFromMem(block, nullptr, uint32_t(image.size()));
    ASSERT_NE(library, nullptr);
    flag->animLibrary = library;
    gspCharacter[0] = flag;
    gsiNumCharacters = 1;

    Wind_SetPhysicsWind(2.0f, 3);
    const auto* clip = static_cast<const TSkeletonAnimation*>(flag->currentClips[0]);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(std::string(clip->name, strnlen(clip->name, sizeof clip->name)), "flagcalm");
    // The pole's turn about the vertical (radians, from its rotation) over three seconds of fields: the
    // calm clip swings it there and back in two seconds.
    float least = 0.0f, most = 0.0f, mostAgain = 0.0f;
    for (int f = 0; f < 150; ++f) {
        Character_UpdateAnimation(flag, 0.02f, 0);
        const float* q = flag->skeleton->bones[1].localRot;
        float turn = 2.0f * std::atan2(q[1], q[3]);
        if (turn > 3.1415927f) turn -= 6.2831853f;
        if (turn < -3.1415927f) turn += 6.2831853f;
        least = std::min(least, turn);
        most = std::max(most, turn);
        if (f >= 100) mostAgain = std::max(mostAgain, turn);
    }
    EXPECT_LT(least, -0.1f) << "the pole turns one way";
    EXPECT_GT(most, 0.1f) << "and the other";
    EXPECT_GT(mostAgain, 0.1f) << "and again after the clip's end: it loops";

    gspCharacter[0] = nullptr;
    gsiNumCharacters = 0;
    flag->currentClips[0] = nullptr;
    Character_Free(flag, 0);
    SKALIB_Free(library);
    Character_CloseOnce();
    gg.mode = savedMode;
}
