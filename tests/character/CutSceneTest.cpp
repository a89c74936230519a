// The cut-scene database: its two chunks, the record queries, and a scene played by two golfers (the
// place, clubs, gloves and handedness of the scene, everything given back at the exit, and the fade at
// the longest clip's end).
#include <cstring>
#include <memory>

#include "anim/CharacterState.h"
#include "camera/CameraController.h"
#include "character/CutSceneDB.h"
#include "course/TerrainGameData.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "graphics/ViewController.h"
#include "tests/character/CharacterFixture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/CutSceneWriter.h"
#include "tools/writers/TerrainWriter.h"

namespace {

// Wraps raw bytes as a stream record under the given id, the form in which the two database
// callbacks take their data.
TStreamData* Chunk(uint32_t id, const cutscenewriter::Bytes& data) { return Record(id, 0, data); }
// Load pairs kCSD with the record table and kCSS with the name table.
constexpr uint32_t kCSD = 0x43535F44, kCSS = 0x43535F53;

}  // namespace

// Gives a test its own cut-scene database in place of the program's. The helpers add golfers and
// terrain for the tests that need them, and TearDown undoes what they left in the globals.
class CutSceneTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        // Must be read before own_ is built, because the constructor puts the new database into
        // ms_Singleton and the program's pointer would be lost.
        program_ = CutSceneDBManager::ms_Singleton;
        own_ = std::make_unique<CutSceneDBManager>();  // the test's own database becomes the current one
    }
    void TearDown() override {
        // The test's database goes first and the program's pointer is written back afterwards, so
        // ms_Singleton does not end up pointing at the destroyed object.
        own_.reset();
        CutSceneDBManager::ms_Singleton = program_;
        for (int32_t p = 0; p < 4; ++p) GetGamePlayer(p)->character = nullptr;
        for (CharacterSelection_t& s : gsCharacterSelection) s = {0, nullptr};
        // A test that never called Terrain() has nothing installed, hence the check before the
        // release.
        if (Ter_gTerrainGameDataMgr.GetTGD()) terrain_fixture::Release();
        // InitCutscene sets this to 0 and ExitCutscene sets it back to 1. A test that stops
        // between the two would otherwise leave it off for the tests that follow.
        gsIKEnabled = 1;
        CharacterTest::TearDown();
    }
    // Both callbacks are static and work on the current database, which SetUp made the test's own.
    // Records refer to names by offset, so the two tables must come from the same Database.
    void Load(const cutscenewriter::Database& d) {
        CutSceneDBManager::DBStreamCallback(Chunk(kCSD, d.records));
        CutSceneDBManager::SymbolStreamCallback(Chunk(kCSS, d.names));
    }
    // Two golfers for players 0 and 1, each with the writer's club set; player 1 is left-handed.
    void TwoGolfers() {
        ArenaBytes* clubs = new ArenaBytes(charw::WriteClubs(charw::ClubSet()));
        // The fixture takes ownership here, so the club file's bytes stay alive until the fixture
        // object is destroyed, which happens after TearDown.
        clubFiles_.emplace_back(clubs);
        gpClubs[0] = Character_LoadClubsFromMemory(clubs->p, clubs->size);
        ASSERT_NE(gpClubs[0], nullptr);
        for (int32_t p = 0; p < 2; ++p) {
            // The qualified name is needed because this class's own Load, which takes a Database,
            // hides the one inherited from CharacterTest.
            TCharacter* c = CharacterTest::Load(charw::WriteCharacter(charw::Golfer(p)), 23);
            ASSERT_NE(c, nullptr);
            c->playerNumber = p;
            c->clubSet = gpClubs[0];
            c->flags |= kCharacterGlove;
            gspCharacter[gsiNumCharacters++] = c;
            gsCharacterSelection[p] = {p, c};
            GetGamePlayer(p)->character = c;
            // Both golfers use view 0, which is why the fade test looks at gViewControllers[0]
            // whichever player it updates.
            GetGamePlayer(p)->viewIndex = 0;
            GetGamePlayer(p)->cameraViewIndex = 0;
        }
        // Gives the scene a non-zero handedness to clear and later restore. With two right-handed
        // golfers, a lost value would go unnoticed.
        GetGamePlayer(1)->character->skeleton->leftHanded = 1;
        GamePlayerMgr()->mNumPlayers = 2;
    }
    // A terrain whose tee location 2 and cup 0 are known.
    void Terrain() {
        TGD_TerrainInfo* tgd = terrain_fixture::Install(
            writers::WriteTgd(writers::MakeTgdGrid(2, 1, -50, -50, 100, std::vector<float>(6, 0.0f), {0, 1})));
        ASSERT_NE(tgd, nullptr);
        // The tee and the cup differ in x and z, so a golfer's position tells which of the two was
        // used to place him.
        const float tee[3] = {20.0f, 0.0f, 30.0f}, cup[3] = {5.0f, 0.0f, -7.0f};
        for (int32_t k = 0; k < 3; ++k) {
            tgd->Tees[2][k] = tee[k];
            tgd->Cups[0][k] = cup[k];
        }
        IGameData* d = GameMgr()->GetGameData();
        d->currentHoleIndex = 0;
        d->flagPosition[0] = 0;
        // The cup is written to the game data as well as to the terrain's table, so both sources
        // agree.
        for (int32_t k = 0; k < 3; ++k) d->cupLocation[k] = cup[k];
    }
    // Points into the live skeleton, so the values change when a scene moves the golfer. Copy them
    // to keep a position from before the scene.
    const float* Root(PlayerNumber_t p) { return GetGamePlayer(p)->character->skeleton->bones[0].localTrans; }

    CutSceneDBManager* program_ = nullptr;
    std::unique_ptr<CutSceneDBManager> own_;
    CutSceneDBManager& db() { return *own_; }
    std::vector<std::unique_ptr<ArenaBytes>> clubFiles_;
};

TEST_F(CutSceneTest, TheChunksGiveRecordsOfSixteenBytesAndNamesByOffset) {
    cutscenewriter::Database d;
    d.records = cutscenewriter::Record(0, 1, 5, 4, -1, 1, 2, -1, 3, 4);
    const cutscenewriter::Bytes second = cutscenewriter::Record(4, 0, -2, 4, 4, 0, 0, 4, 0, 0);
    d.records.insert(d.records.end(), second.begin(), second.end());
    // The count rounds down: 40 / 16 gives 2, and the 0xEE tail must not become a third record.
    d.records.resize(40, 0xEE);  // two records and 8 bytes over
    // "one" starts at offset 0 and "clip" at 4, each closed by a zero. The "xy" at offset 9 runs
    // to the end of the 11 bytes without one.
    d.names = {'o', 'n', 'e', 0, 'c', 'l', 'i', 'p', 0, 'x', 'y'};
    Load(d);
    EXPECT_EQ(db().GetRecordCount(), 2);
    EXPECT_EQ(db().GetNameTableSize(), 11);
    EXPECT_EQ(db().GetCameraType(0), 5);
    EXPECT_EQ(db().GetCameraType(1), -2);
    EXPECT_EQ(db().GetLocation(1), 0);
    // Covers the index just below the table, the first one past its two records and one far
    // beyond. Each must give the fallback value.
    for (int32_t outside : {-1, 2, 1000}) {
        EXPECT_EQ(db().GetCameraType(outside), -1);
        EXPECT_EQ(db().GetLocation(outside), -1);
        EXPECT_FALSE(db().IsUsingFemaleAnim(outside, 1));
    }
    EXPECT_FALSE(db().IsUsingFemaleAnim(0, 1)) << "no female clip";
    // Both conditions are needed: a record with a female clip and a non-zero second argument.
    // Record 0 fails the first, and the next call fails the second.
    EXPECT_TRUE(db().IsUsingFemaleAnim(1, 1));
    EXPECT_FALSE(db().IsUsingFemaleAnim(1, 0));
    EXPECT_STREQ(db().GetName(0), "one");
    EXPECT_STREQ(db().GetName(4), "clip");
    {
        DiagCapture diag;
        EXPECT_STREQ(db().GetName(9), "") << "no terminator inside the table";
        EXPECT_TRUE(diag.contains("terminator"));
    }
    // Offset 11 equals the table size, so it is the first one outside. It and a negative offset
    // read as an empty name.
    EXPECT_STREQ(db().GetName(11), "");
    EXPECT_STREQ(db().GetName(-3), "");

    db().SetCurrentCutScene(0);
    CutsceneAnimRecord r;
    ASSERT_TRUE(db().GetAnimRecord(&r));
    EXPECT_STREQ(r.names[0], "clip");
    EXPECT_STREQ(r.names[1], "");
    EXPECT_EQ(r.talk[0], 1);
    EXPECT_EQ(r.talk[3], 4);
    EXPECT_STREQ(db().GetCurrentName(), "one");
    // Selecting a scene that does not exist is accepted. The failure shows in the queries:
    // GetAnimRecord returns false and the current name is empty.
    db().SetCurrentCutScene(7);
    EXPECT_FALSE(db().GetAnimRecord(&r));
    EXPECT_STREQ(db().GetCurrentName(), "");

    // A second table replaces the first and frees it; a null chunk changes nothing.
    const int64_t held = arena_watch::BytesInUse();
    Load(d);
    // Both loads have the same sizes, so an unchanged total means the old buffers were released.
    // Keeping them would raise it.
    EXPECT_EQ(arena_watch::BytesInUse(), held);
    {
        DiagCapture diag;
        CutSceneDBManager::DBStreamCallback(nullptr);
        CutSceneDBManager::SymbolStreamCallback(nullptr);
        EXPECT_TRUE(diag.contains("NULL Stream pointer, cannot load cutscene nis db"));
    }
    EXPECT_EQ(db().GetRecordCount(), 2);
    db().Shutdown();
    EXPECT_EQ(db().GetRecordCount(), 0);
    EXPECT_EQ(db().GetNameTableSize(), 0);
}

TEST_F(CutSceneTest, TwoGolfersPlayTheSceneAndGetEverythingBackExactly) {
    TwoGolfers();
    Terrain();
    cutscenewriter::CutScene tee, pin;
    tee.name = "tee";
    // Location 1 places the scene at the tee and location 0 beside the pin, as the positions
    // checked below show.
    tee.location = 1;
    pin.name = "pin";
    pin.location = 0;
    Load(cutscenewriter::Write({tee, pin}));

    struct Saved {
        CoreShotInfo_t shot;
        PhysicsBall_t predicted;
    } saved[2];
    for (int32_t p = 0; p < 2; ++p) {
        CoreShotInfo_t& s = GetGamePlayer(p)->shot;
        // The numbers differ by player: ball x is 1 and 2, aim z is 90 and 91. Giving one golfer
        // the other's saved shot would therefore fail the comparison.
        const float ball[4] = {1.0f + p, 0.5f, 2.0f, 1.0f}, aim[4] = {9.0f, 0.0f, 90.0f + p, 1.0f};
        std::memcpy(s.ball.position, ball, 16);
        std::memcpy(s.startPosition, ball, 16);
        std::memcpy(s.target, aim, 16);
        std::memcpy(s.secondPosition, aim, 16);
        s.ball.motionState = kBallPlaced;
        s.ball.lie = kLieFairway;
        // Taken after the last field is written and before InitCutscene changes the shot, so it is
        // the exact state the exit has to bring back.
        saved[p].shot = s;
    }
    // Copied value by value because Root returns a pointer to the bone that the scene is about to
    // move.
    const float golfer0[3] = {Root(0)[0], Root(0)[1], Root(0)[2]};

    // The tee: tee location 2, the irons by player, handedness cleared.
    db().SetCurrentCutScene(0);
    for (int32_t p = 0; p < 2; ++p) db().InitCutscene(p);
    EXPECT_TRUE(db().InCutScene());
    EXPECT_EQ(gsIKEnabled, 0);
    for (int32_t p = 0; p < 2; ++p) {
        EXPECT_FLOAT_EQ(Root(p)[0], 20.0f) << p;
        EXPECT_FLOAT_EQ(Root(p)[2], 30.0f) << p;
        EXPECT_EQ(GetGamePlayer(p)->shot.ball.motionState, 6);
        EXPECT_EQ(GetGamePlayer(p)->shot.target[0], 5.0f) << "the aim is the cup";
        EXPECT_EQ(GetGamePlayer(p)->character->skeleton->leftHanded, 0) << p;
    }
    EXPECT_EQ(GetGamePlayer(0)->character->club, 3);
    EXPECT_EQ(GetGamePlayer(1)->character->club, 4);
    // While the skeleton reads 0, the golfer's real handedness waits in the saved state, and the
    // exit puts it back.
    EXPECT_EQ(db().GetSavedState(1).leftHanded, 1);

    for (int32_t p = 0; p < 2; ++p) db().ExitCutscene(p);
    EXPECT_FALSE(db().InCutScene());
    EXPECT_EQ(gsIKEnabled, 1);
    for (int32_t p = 0; p < 2; ++p) {
        const CoreShotInfo_t& s = GetGamePlayer(p)->shot;
        EXPECT_EQ(std::memcmp(s.startPosition, saved[p].shot.startPosition, 16), 0) << p;
        EXPECT_EQ(std::memcmp(s.target, saved[p].shot.target, 16), 0) << p;
        EXPECT_EQ(std::memcmp(s.secondPosition, saved[p].shot.secondPosition, 16), 0) << p;
        // Compares the ball byte by byte, so the motion state that the scene set to 6 and the lie
        // must be back as well as the position.
        EXPECT_EQ(std::memcmp(&s.ball, &saved[p].shot.ball, sizeof s.ball), 0) << p;
    }
    EXPECT_EQ(GetGamePlayer(1)->character->skeleton->leftHanded, 1);
    EXPECT_FLOAT_EQ(Root(0)[0], golfer0[0]);
    EXPECT_FLOAT_EQ(Root(0)[2], golfer0[2]);
    EXPECT_NE(GetGamePlayer(1)->character->flags & kCharacterAsleep, 0u) << "the other golfer sleeps";

    // Beside the pin: 3 yards off the cup in x and z, the putter for player 0, the driver for player 1.
    db().SetCurrentCutScene(1);
    for (int32_t p = 0; p < 2; ++p) db().InitCutscene(p);
    for (int32_t p = 0; p < 2; ++p) {
        // Cup x 5 + 3 = 8 and cup z -7 + 3 = -4, the same spot for both golfers.
        EXPECT_FLOAT_EQ(Root(p)[0], 8.0f);
        EXPECT_FLOAT_EQ(Root(p)[2], -4.0f);
    }
    EXPECT_EQ(GetGamePlayer(0)->character->club, 2);
    EXPECT_EQ(GetGamePlayer(1)->character->club, 0);
    for (int32_t p = 0; p < 2; ++p) db().ExitCutscene(p);
}

// Drives UpdateCutscene directly, without InitCutscene, by setting the animation state and clip
// times by hand.
TEST_F(CutSceneTest, DoneGolfersAndTheFadeAtTheLongestClipEnd) {
    TwoGolfers();
    Load(cutscenewriter::Write({cutscenewriter::CutScene{}}));
    TCharacter* a = GetGamePlayer(0)->character;
    TCharacter* b = GetGamePlayer(1)->character;
    CameraController_t* cc = &gViewControllers[0].sCameraController;
    // Starts with no fade, so one found later was started by UpdateCutscene.
    cc->m_Settings.m_FadeState = CAMFADE_NONE;
    // Player 1 left the cut-scene state: done at once. Player 0's clip ends at 4 s, player 1's at 6 s.
    a->animStateWords[2] = kCharAnimState_CutScene;
    b->animStateWords[2] = 0;
    a->bodyTime.end = 4.0f;
    // The longer clip belongs to the golfer who has left the scene. If it still counted, the fade
    // would wait for 5.75 s and not start at 3.75.
    b->bodyTime.end = 6.0f;
    a->bodyTime.current = 3.5f;
    // Player 1 is updated first, so he is already done when player 0's update looks for the
    // longest remaining end.
    db().UpdateCutscene(1);
    EXPECT_TRUE(db().IsDone(1));
    db().UpdateCutscene(0);
    EXPECT_FALSE(db().IsDone(0));
    EXPECT_FALSE(CameraController_IsFadeOn(cc)) << "the longest remaining end is player 0's 4 s";
    // Exactly on the limit, which counts as reached. 3.75, 4 and 0.25 are exact in binary, so no
    // rounding blurs the comparison.
    a->bodyTime.current = 3.75f;
    db().UpdateCutscene(0);
    EXPECT_TRUE(db().IsDone(0));
    EXPECT_TRUE(CameraController_IsFadeOn(cc)) << "3.75 = 4 - 0.25";
}
