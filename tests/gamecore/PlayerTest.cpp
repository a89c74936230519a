// The player records: creation, club bags, attribute values, the replay image and the queries.
#include "career/GameModeDriver.h"
#include "career/UserInfo.h"
#include "platform/base/Endian.h"
#include "tests/gamecore/GameCoreFixture.h"

namespace {

// Every test here starts with a streamed roster in which records 10 and 62 hold the same golfer,
// so a difference between players made from them comes from the index and not from the data. The
// tests either build players with Create or write a whole record with Fill, then read the result
// back through the queries or the replay image.
class PlayerTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        roster::Golfer g;
        g.model = 12;
        g.first = "Ada";
        g.last = "Quill";
        // The series are spaced so that a result shows its source: stat 4 is 54 from the display
        // values and 34 from the playing values, with level 4. Levels repeat after six stats.
        for (int s = 0; s < 12; ++s) {
            g.display[s] = static_cast<int8_t>(50 + s);
            g.playing[s] = static_cast<int8_t>(30 + s);
            g.levels[s] = static_cast<int8_t>(s % 6);
        }
        std::vector<roster::Golfer> golfers(69);
        golfers[10] = g;
        golfers[62] = g;
        GolferStats::StreamCallback(MakeChunk(FourCC("stat"), roster::BuildRoster(golfers)));
    }
    void TearDown() override {
        // The profiles are reset before the base fixture goes down, so that nothing a test left in
        // them reaches the next one.
        for (int p = 0; p < 4; ++p) ResetProfile(static_cast<uint8_t>(p));
        GameCoreTest::TearDown();
    }
    // Fills slot p in place and returns a reference to it, so a second call for the same p
    // overwrites the record that an earlier reference still names. The roster must be loaded
    // first, as SetUp does.
    GamePlayer& Create(PlayerNumber_t p, Golfer_t golfer, PlayerCtrl_t ctrl = 0, uint32_t clubs = 0) {
        GamePlayer& player = *GetGamePlayer(p);
        player.CreatePlayer(p, golfer, ctrl, clubs, 0, 0, p & 1);
        return player;
    }
};

TEST_F(PlayerTest, CreatePlayerCopiesTheRosterAndFillsTheBag) {
    gg.numberOfPlayers = 1;
    mode().SelectHoleSet(2);  // nine holes to play
    GamePlayer& p = Create(0, 10);
    EXPECT_EQ(p.golfer.golferIndex, 10);
    EXPECT_EQ(p.golfer.modelId, 12);
    EXPECT_EQ(p.shot.displayAttr[3], 53);
    EXPECT_EQ(p.shot.playingAttr[3], 33);
    // No clubs were asked for, yet the bag is filled. The four bytes of 0x02A7FC44 have 1 + 5 + 6
    // + 2 = 14 bits set, one bit for each club, which is the count expected below.
    EXPECT_EQ(p.shot.clubBag, 0x02A7FC44u);
    EXPECT_EQ(p.golfer.clubBag, 0x02A7FC44u);
    EXPECT_EQ(PLR_CountClubs(0), 14);
    // The time is 500 for each hole to play: 9 * 500 = 4500. The hole set must therefore be
    // selected before the player is created.
    EXPECT_EQ(p.shot.puttPreviewTime, 4500.0f);
    EXPECT_EQ(p.newPlayer, 1);
    EXPECT_EQ(p.shot.shotType, 1);
    EXPECT_EQ(p.shot.shotSetting, 4);
    EXPECT_EQ(p.ballRotation[3], 1.0f);
    EXPECT_GE(p.shot.shotVariety, 3);
    EXPECT_LE(p.shot.shotVariety, 6);

    gg.gameFlags = 0x200;  // all clubs
    // The flag outweighs the request: one club is asked for, but the bag gets clubs 0 to 25, which
    // makes 26.
    Create(0, 10, 0, 1u << 3);
    EXPECT_EQ(PLR_CountClubs(0), 26);
    gg.gameFlags = 0;
    GameMgr()->CreateGameMode(36);  // mini golf: a quarter of the preview time
    mode().SelectHoleSet(2);         // its Init selected all 18 holes
    // 4500 / 4 = 1125. With 18 holes still selected the time would be 2250.
    EXPECT_EQ(Create(0, 10).shot.puttPreviewTime, 9 * 500 / 4.0f);
}

TEST_F(PlayerTest, ClubBagOperations) {
    Create(0, 10);
    EXPECT_TRUE(PLR_HasClub(0, 25));
    // The default bag has bit 25 set and bit 0 clear. Adding a club already held returns false,
    // while adding club 0 succeeds and takes the count from 14 to 15.
    EXPECT_FALSE(PLR_AddClub(0, 25));
    EXPECT_TRUE(PLR_AddClub(0, 0));
    EXPECT_EQ(PLR_CountClubs(0), 15);
    EXPECT_TRUE(PLR_RemoveClub(0, 0));
    EXPECT_FALSE(PLR_RemoveClub(0, 0));
    // Valid clubs end at 25; an index outside the range gives false.
    EXPECT_FALSE(PLR_AddClub(0, 26));
    EXPECT_FALSE(PLR_HasClub(0, -1));
}

TEST_F(PlayerTest, GetStatByControllerGolferAndType) {
    gg.numberOfPlayers = 2;
    GamePlayer& human = Create(0, 10);
    GamePlayer& computer = Create(1, 10, kCtrlComputer);
    // The bonus is set after Create and on one stat, so the types can be told apart: type 0 is the
    // attribute with its level step, type 1 the bonus alone, type 2 the sum 54 + 10 + 5 = 69. An
    // unknown type gives 0.
    human.shot.attrBonus[4] = 5;
    // Stat 4 has level 4 (step 10), stat 5 level 5 (no step).
    EXPECT_EQ(PLR_GetStat(0, 4, 0), 54 + 10);
    EXPECT_EQ(PLR_GetStat(0, 4, 1), 5);
    EXPECT_EQ(PLR_GetStat(0, 4, 2), 54 + 10 + 5);
    EXPECT_EQ(PLR_GetStat(0, 4, 3), 0);
    EXPECT_EQ(PLR_GetStat(0, 5, 0), 55);
    EXPECT_EQ(PLR_GetStat(1, 4, 0), 34 + 10);  // computer players use the playing attributes
    // Stats run from 0 to 11, so 12 is the first index out of range and gives 0.
    EXPECT_EQ(PLR_GetStat(&computer.shot, 12, 0), 0);

    // A created golfer uses the playing attribute (the stroke mode does not use confidence).
    GamePlayer& created = Create(0, 62);
    // Record 62 has the same data as record 10, but the base is playing value 32 and not display
    // value 52, although the controller is human. Level 2 adds a step of 3.
    EXPECT_EQ(PLR_GetStat(&created.shot, 2, 0), 32 + 3);
}

TEST_F(PlayerTest, PuttingPreviewTimer) {
    GamePlayer& p = Create(0, 10);
    p.shot.puttPreviewTime = 10.7f;
    p.ReducePuttingPreviewTimer(0.5f);
    // The stored time is a whole number: 10.7 - 0.5 = 10.2 is kept as 10.
    EXPECT_EQ(p.shot.puttPreviewTime, 10.0f);
    p.ReducePuttingPreviewTimer(50.0f);
    // 10 - 50 would be negative, so the timer stops at zero.
    EXPECT_EQ(p.shot.puttPreviewTime, 0.0f);
}

TEST_F(PlayerTest, QueriesOfControllersAndShotRecords) {
    gg.numberOfPlayers = 4;
    const PlayerCtrl_t ctrls[4] = {3, 8, 9, 9};
    for (int p = 0; p < 4; ++p) {
        Create(p, 10, ctrls[p]);
        // The controller goes into both the player record and the global table, so a query gets
        // the same answer from either source.
        gg.controller[p] = ctrls[p];
    }
    EXPECT_TRUE(PLR_IsLocalHumanPlayer(0));
    EXPECT_TRUE(PLR_IsOnlinePlayer(1));
    EXPECT_FALSE(PLR_IsLocalHumanPlayer(1));
    EXPECT_TRUE(PLR_IsHumanPlayer(1));
    EXPECT_TRUE(PLR_IsAIPlayer(2));
    EXPECT_TRUE(PLR_IsHumanTeam(0));
    EXPECT_FALSE(PLR_IsHumanTeam(2));
    EXPECT_TRUE(GamePlayerMgr()->IsAITeam(3));
    EXPECT_TRUE(PLR_IsUsingAnalogController(2));
    // Of the controllers 3, 8, 9 and 9 just the local one counts; counting distinct values would
    // give 3.
    EXPECT_EQ(PLR_GetUniqueControllerCount(), 1);
    EXPECT_EQ(GetGamePlayerFromCoreShotInfo(GetGamePlayerCoreShotInfo(3)), 3);
    CoreShotInfo_t stranger{};
    // A record outside the player array gives 4, one past the last player number, so callers must
    // test for it before using the result as an index.
    EXPECT_EQ(GetGamePlayerFromCoreShotInfo(&stranger), 4);
    EXPECT_TRUE(PLR_IsHiddenStat(9));
    EXPECT_FALSE(PLR_IsHiddenStat(3));
    EXPECT_EQ(GetSponsorIconName(6), nullptr);
    EXPECT_EQ(GetSponsorIconName(30), nullptr);
    EXPECT_EQ(GetSponsorIconName(-1), nullptr);
    EXPECT_EQ(std::string(GetSponsorIconName(0)).rfind("i_sponsor_", 0), 0u);

    GetGamePlayer(0)->shot.ball.lie = 12;
    GOLFERSTATE_Set(5, 0);
    EXPECT_TRUE(PLR_FinishedHole(0));
    GOLFERSTATE_Set(26, 0);  // conceded
    // The ball's lie is unchanged, so the golfer state alone turns the answer to false.
    EXPECT_FALSE(PLR_FinishedHole(0));
    GOLFERSTATE_Set(0, 0);
}

// A player record with a distinct value in every field the image holds.
void Fill(GamePlayer& p) {
    p.playerNumber = 2;
    // The byte patterns are laid down first and the named fields set over them; the other order
    // would wipe those values. Products wrap at 256, so byte 37 of the golfer is 259 - 256 = 3.
    for (size_t i = 0; i < sizeof p.golfer; ++i)
        reinterpret_cast<uint8_t*>(&p.golfer)[i] = static_cast<uint8_t>(i * 7);
    auto* shot = reinterpret_cast<uint8_t*>(&p.shot);
    for (size_t i = 0; i < sizeof p.shot; ++i) shot[i] = static_cast<uint8_t>(i * 3 + 1);
    // The pattern could leave a controller that the loader refuses; 9 is accepted, 10 is not. The
    // player number and the two view indexes are likewise kept within their ranges.
    p.shot.controller = 9;
    p.shot.startPosition[0] = 1.5f;
    p.shot.ball.position[1] = -2.25f;
    p.shot.ball.flags = 0x80;
    p.shot.ball.owner = 2;
    p.hole.strokes[17] = 6;
    p.hole.gameScore = -3;
    p.hole.holeFlags[3][17] = 9;
    // The swing starts from zero instead of a pattern, so its bytes without a named value can be
    // expected as zero in the image.
    p.swing = SW_sSwingData{};
    p.swing.subState = 5;
    p.swing.boostLevel = -2;
    p.swing.vibrating = 0x7E;
    p.swing.tauntEffect[3] = 1.5f;
    p.presentationByte = 0x5A;
    p.viewIndex = 1;
    p.cameraViewIndex = 2;
    p.teePosition[3] = 4.0f;
    p.shotValues[1] = 0.75f;
    p.shotValue = 8.0f;
    p.analog[2] = -0.5f;
    p.shotValues2[0] = 3.0f;
    p.ballRotation[0] = 0.125f;
    p.predictedBall.velocity[2] = 6.5f;
    p.predictedBall.noGroundCount = 3;
    p.characterValues[1] = 2.5f;
    p.characterWord = 77;
    p.flagBytes[7] = 1;
    p.puttAim[391] = 0xEE;
    p.viewValues[7] = 0x44;
    p.replayWord = 123456;
    p.replayValue = 9.5f;
}

TEST_F(PlayerTest, ReplayImageLiesAtItsOffsetsBigEndian) {
    GamePlayer& p = *GetGamePlayer(0);
    Fill(p);
    Player_MC_t image;
    // Bytes that the copy skips keep 0xCD, which lets the test tell a gap from a field written as
    // zero.
    std::memset(image.bytes, 0xCD, sizeof image.bytes);
    p.CopyToMemoryCardData(&image);
    const uint8_t* b = image.bytes;
    struct Word {
        uint32_t offset;
        uint32_t value;
    } words[] = {
        {0x0000, 2},
        {0x0004, 0xCDCDCDCD},             // not written
        {0x01F8, 0x3FC00000},             // shot start x = 1.5
        {0x01F8 + 0x38, 9},               // controller
        {0x01F8 + 0x6C + 4, 0xC0100000},  // the ball's y = -2.25
        {0x01F8 + 0x6C + 136, 0},         // the ball's terrain pointer
        {0x01F8 + 0x6C + 200, 0x80},      // the ball's flags
        {0x03CC + 0x44, 6},               // strokes of round hole 18
        {0x03CC + 0x90, 0xFFFFFFFD},      // game score
        {0x0E24, 1},
        {0x0E28, 2},
        {0x0E2C + 12, 0x40800000},  // tee w = 4.0
        {0x0E2C + 20, 0x3F400000},  // second shot value = 0.75
        {0x0E44, 0x41000000},
        {0x0E48, 0xCDCDCDCD},      // not written
        {0x0E58 + 8, 0xBF000000},  // third analog value
        {0x0E58 + 12, 0x40400000},
        {0x0E58 + 20, 0x3E000000},  // ball rotation x
        {0x0E7C + 40, 0x40D00000},  // predicted ball velocity z = 6.5
        {0x0F48, 0},                // character link
        {0x0F4C + 4, 0x40200000},
        {0x0F54, 77},
        {0x10F0, 123456},
        {0x10F4, 0x41180000},
    };
    for (const Word& w : words) EXPECT_EQ(LoadBig<uint32_t>(b + w.offset), w.value) << std::hex << w.offset;
    EXPECT_EQ(b[0x0008], 0);                                        // golfer record byte 0
    EXPECT_EQ(b[0x0008 + 1], 7);                                    // byte 1 of the roster bytes
    // The ball lies 108 bytes into the shot, so this is shot byte 304: 304 * 3 = 912, which leaves
    // 144, plus 1 is 145.
    EXPECT_EQ(b[0x01F8 + 0x6C + 196], 3 * (0x6C + 196) % 256 + 1);  // unnamed ball bytes kept
    EXPECT_EQ(b[0x0E7C + 196], 3);                                  // no-ground count
    EXPECT_EQ(b[0x03CC + 0x220 + 3 * 18 + 17], 9);
    EXPECT_EQ(LoadBig<uint32_t>(b + 0x0708), 5u);               // swing sub-state
    EXPECT_EQ(LoadBig<uint16_t>(b + 0x0708 + 1376), 0xFFFEu);   // boost level -2
    EXPECT_EQ(b[0x0708 + 1336], 0x7E);                          // vibrating
    EXPECT_EQ(LoadBig<uint32_t>(b + 0x0708 + 1428), 0x3FC00000u);  // last taunt effect value 1.5
    // The swing block has 1816 bytes; the next one, at 0x0E20, is the presentation byte.
    EXPECT_EQ(b[0x0708 + 1815], 0);                             // the block's tail stays zero
    EXPECT_EQ(b[0x0E20], 0x5A);
    EXPECT_EQ(b[0x0E21], 0xCD);  // not written
    EXPECT_EQ(b[0x0F58 + 7], 1);
    EXPECT_EQ(b[0x0F60 + 391], 0xEE);
    EXPECT_EQ(b[0x10E8 + 7], 0x44);
}

TEST_F(PlayerTest, ReplayImageRoundTripKeepsLiveLinksAndOtherFields) {
    GamePlayer& source = *GetGamePlayer(0);
    Fill(source);
    // Both images start zeroed, so the gaps that the copy skips compare equal in the final memcmp.
    Player_MC_t image{};
    source.CopyToMemoryCardData(&image);

    GamePlayer& target = *GetGamePlayer(1);
    std::memset(static_cast<void*>(&target), 0, sizeof target);
    // These addresses are made up and serve for comparison alone; nothing may follow them.
    auto* character = reinterpret_cast<TCharacter*>(0x1234560);
    auto* terrain = reinterpret_cast<TGD_TerrainInfo*>(0x2345670);
    target.character = character;
    target.shot.ball.terrain = terrain;
    target.shot.ball.lastActor = reinterpret_cast<TBasicActorS*>(0x3456780);
    target.bpTarget[1] = 7.0f;
    target.profileId = 99;
    ASSERT_TRUE(target.CopyFromMemoryCardData(&image));
    EXPECT_EQ(target.character, character);
    EXPECT_EQ(target.shot.ball.terrain.get(), terrain);
    // The last actor is cleared on loading, unlike the character and terrain links, which keep the
    // target's own values.
    EXPECT_EQ(target.shot.ball.lastActor.get(), nullptr);
    EXPECT_EQ(target.bpTarget[1], 7.0f);
    EXPECT_EQ(target.profileId, 99u);

    Player_MC_t again{};
    target.CopyToMemoryCardData(&again);
    // A field lost or changed while loading would differ when written out again.
    EXPECT_EQ(std::memcmp(image.bytes, again.bytes, sizeof image.bytes), 0);
}

TEST_F(PlayerTest, ReplayImageWithForeignValuesIsRefused) {
    GamePlayer& source = *GetGamePlayer(0);
    Fill(source);
    Player_MC_t good{};
    source.CopyToMemoryCardData(&good);
    struct Case {
        uint32_t offset;
        uint32_t value;
    } cases[] = {{0x0000, 4}, {0x0000, 0xFFFFFFFF}, {0x0E24, 3}, {0x0E28, 0xFFFFFFFF}, {0x01F8 + 0x38, 10}};
    GamePlayer& target = *GetGamePlayer(1);
    for (const Case& c : cases) {
        Player_MC_t bad = good;
        StoreBig<uint32_t>(bad.bytes + c.offset, c.value);
        // The good image carries 123456 here, so a 5 that survives shows that the refusal came
        // before this field was loaded.
        target.replayWord = 5;
        // Clearing the messages ties the "refused" below to this case and not to an earlier one.
        diag_.clear();
        EXPECT_FALSE(target.CopyFromMemoryCardData(&bad)) << std::hex << c.offset;
        EXPECT_EQ(target.replayWord, 5);
        EXPECT_TRUE(diag_.contains("refused"));
    }
}

}  // namespace
