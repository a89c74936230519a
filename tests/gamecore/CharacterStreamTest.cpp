// The player manager's character streaming on writer-made files of a disc folder: the body model, the
// golfers' own model files and the clean-up after the passes.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "character/Character.h"
#include "character/CharacterTex.h"
#include "core/LLQuibFileIO.h"
#include "core/Resources.h"
#include "game/StreamManager.h"
#include "platform/dvd/DVD.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/anim/AnimFixture.h"
#include "tests/support/ScratchDir.h"
#include "tools/writers/CharacterWriter.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/TextureGroupWriter.h"
#include "graphics/TextureGroupManager.h"

namespace fs = std::filesystem;

namespace {

fs::path Root() {
    static const ScratchDir root("korvo_chars_", ScratchDir::Make::Nothing);
    return root;
}

class CharacterStreamTest : public GameCoreTest {
protected:
    static void SetUpTestSuite() {
        CoreSetUpOnce();
        static bool up = [] {
            fs::create_directories(Root() / "data/Char/Chars");
            std::ofstream(Root() / "warm.bin") << "warm";
            DVDHostSetRoot(Root().c_str());
            File_InitOnce();
            // The first open starts the device that resolves plain names (and takes its worker stack),
            // so that the memory check sees only what the streaming takes.
            File_Close(File_Open("warm.bin", 0));
            return true;
        }();
        (void)up;
    }
    void SetUp() override {
        AnimSetUpOnce();
        GameCoreTest::SetUp();
        gg.mode = 6;
        gg.gameFlags = 0x4;  // no display here: the loading screen runs its frames without drawing
        root_ = Root();
        fs::create_directories(root_ / "data/Char/Chars");
        ASSERT_TRUE(DVDHostSetRoot(root_.c_str()));
        Stream_InitOnce();
        Stream_InitModule();
        Resources_InitModule();
        StreamManager::InitOnce();  // the golfers stream through the hole list
    }
    void TearDown() override {
        StreamManager::CloseOnce();
        Stream_CloseModule();
        Resources_CloseModule();
        Stream_CloseOnce();
        fs::remove_all(root_ / "data");
        GameCoreTest::TearDown();
    }
    // A model file: a writer-made golfer of the gender as its 'CHR ' chunk and a face chunk.
    void WriteModelFile(const std::string& name, uint8_t marker, bool withTextures = false) {
        gcb::GcbWriter w;
        if (withTextures) {
            // A texture group whose one texture has the same name in every golfer's file.
            txgw::Group g;
            txgw::AddTexture(g, "skin0", gxtex::kRGB565, 4, 4,
                             {std::vector<gxtex::Rgba>(16, gxtex::Rgba{marker, marker, marker, 255})});
            w.AddChunk(course::Chunk("txfg", txgw::WriteBlock(g)));
        }
        w.AddChunk(course::Chunk("CHR ", charw::WriteCharacter(charw::Golfer(marker - 1))));
        w.AddChunk(course::Chunk("FXFF", std::vector<uint8_t>(16, marker)));
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(w.Write(&bytes, &error)) << error;
        std::ofstream(root_ / "data/Char/Chars" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(DVDHostSetRoot(root_.c_str()));  // the disc's listing is read when the root is set
    }
    fs::path root_;
};

TEST_F(CharacterStreamTest, BodyModelGolfersAndOwnModelFilesGetCharacters) {
    WriteModelFile("24char.gcb", 1);  // body model 23
    WriteModelFile("13char.gcb", 2);  // golfer model 12
    std::vector<roster::Golfer> golfers(69);
    golfers[7].model = 23;
    golfers[8].model = 12;
    GolferStats::StreamCallback(MakeChunk(FourCC("stat"), roster::BuildRoster(golfers)));
    gg.numberOfPlayers = 2;
    gg.golfer[0] = 7;
    gg.golfer[1] = 8;
    GamePlayerMgr()->CreateAll();
    GamePlayerMgr()->AddHoleCharacterStreamFiles();

    for (int p = 0; p < 2; ++p) {
        TCharacter* c = GetGamePlayer(p)->character;
        ASSERT_NE(c, nullptr) << p;
        EXPECT_EQ(c->playerNumber, p);
        EXPECT_EQ(gspCharacter[p + 1], c);
        EXPECT_EQ(GetGamePlayer(p)->newPlayer, 1);
    }
    EXPECT_EQ(gCharModelData, nullptr);  // the body model is given back after its pass
    EXPECT_EQ(gsiNumCharacters, 3);
    EXPECT_EQ(GamePlayerManager::mCurLoadCharIndex, -1);

    GamePlayerMgr()->DeleteAll();
    gsiNumCharacters = 0;
    for (int p = 0; p < 2; ++p) EXPECT_EQ(GetGamePlayer(p)->character, nullptr);
    // A face texture kept for a composite that never ran goes back with the golfers.
    for (TStreamData* face : gCharacterFaceTextures) EXPECT_EQ(face, nullptr);
    for (GolferData_t& r : GolferStats::sRoster) r = GolferData_t{};
}

TEST_F(CharacterStreamTest, AMissingModelFileLeavesThePlayerWithoutACharacter) {
    WriteModelFile("24char.gcb", 1);  // body model 23; golfer model 12 has no file
    std::vector<roster::Golfer> golfers(69);
    golfers[8].model = 12;
    golfers[7].model = 23;
    GolferStats::StreamCallback(MakeChunk(FourCC("stat"), roster::BuildRoster(golfers)));
    gg.numberOfPlayers = 2;
    gg.golfer[0] = 8;
    gg.golfer[1] = 7;
    GamePlayerMgr()->CreateAll();
    GamePlayerMgr()->AddHoleCharacterStreamFiles();
    EXPECT_EQ(GetGamePlayer(0)->character, nullptr);
    EXPECT_NE(GetGamePlayer(1)->character, nullptr);  // built from the body model alone
    EXPECT_TRUE(diag_.contains("13char.gcb"));
    EXPECT_EQ(gCharModelData, nullptr);
    EXPECT_EQ(gspCharacter[1], nullptr);  // only the golfer that was made entered the list
    EXPECT_EQ(gspCharacter[2], GetGamePlayer(1)->character);
    GamePlayerMgr()->DeleteAll();
    gsiNumCharacters = 0;
    for (GolferData_t& r : GolferStats::sRoster) r = GolferData_t{};
}

}  // namespace

namespace {

// Without a body model on the disc no golfer can be made: the players stay without characters and the
// list holds none of them.
TEST_F(CharacterStreamTest, NoBodyModelMakesNoGolfer) {
    std::vector<roster::Golfer> golfers(69);
    golfers[7].model = 23;
    GolferStats::StreamCallback(MakeChunk(FourCC("stat"), roster::BuildRoster(golfers)));
    gg.numberOfPlayers = 1;
    gg.golfer[0] = 7;
    GamePlayerMgr()->CreateAll();
    GamePlayerMgr()->AddHoleCharacterStreamFiles();
    EXPECT_EQ(GetGamePlayer(0)->character, nullptr);
    EXPECT_EQ(gspCharacter[1], nullptr);
    EXPECT_TRUE(diag_.contains("no body model"));
    GamePlayerMgr()->DeleteAll();
    gsiNumCharacters = 0;
    for (GolferData_t& r : GolferStats::sRoster) r = GolferData_t{};
}

}  // namespace

namespace {

// Two golfers whose files hold a texture of the same name: each claims its own group under its player
// number while it loads, the baked golfer keeps the claim, a look-up while one golfer's textures are
// current never finds the other's, and the groups go with their golfers.
TEST_F(CharacterStreamTest, GolfersWithTheSameTextureNameKeepTheirOwnGroups) {
    TG_vInitModule();
    WriteModelFile("24char.gcb", 1);                // body model 23
    WriteModelFile("13char.gcb", 2, true);          // golfer model 12
    WriteModelFile("14char.gcb", 3, true);          // golfer model 13
    std::vector<roster::Golfer> golfers(69);
    golfers[7].model = 12;
    golfers[8].model = 13;
    GolferStats::StreamCallback(MakeChunk(FourCC("stat"), roster::BuildRoster(golfers)));
    gg.numberOfPlayers = 2;
    gg.golfer[0] = 7;
    gg.golfer[1] = 8;
    GamePlayerMgr()->CreateAll();
    GamePlayerManager::mLoadPlayersPerHole = 1;  // each golfer is baked into its block at once
    GamePlayerMgr()->AddHoleCharacterStreamFiles();

    TG_STextureGroupManager* m = TG_spGetCurrentTextureGroupManager();
    HashString skin;
    skin.Set("skin0", 5);
    TX_STextureGroup* found[2] = {};
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        TCharacter* c = GetGamePlayer(p)->character;
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->textureGroupId, p);
        TG_vEnableReferenceIDManagement(1);
        TG_vSetCurrentReferenceID(p);
        TX_STextureGroupTexture* texture = nullptr;
        const int32_t slot = TG_iFindTextureGroupAndTexture(skin, &found[p], &texture, 0, 0);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(m->slots[slot].referenceID, p);
        EXPECT_NE(texture, nullptr);
    }
    TG_vEnableReferenceIDManagement(0);
    TG_vSetCurrentReferenceID(-1);
    EXPECT_NE(found[0], found[1]);
    EXPECT_EQ(m->referenceIDFiltering, 0) << "filtering stays off outside a golfer's load";
    EXPECT_EQ(m->currentReferenceID, -1) << "groups entered later are nobody's";

    GamePlayerMgr()->DeleteAll();
    gsiNumCharacters = 0;
    TX_STextureGroup* group = nullptr;
    TX_STextureGroupTexture* texture = nullptr;
    EXPECT_LT(TG_iFindTextureGroupAndTexture(skin, &group, &texture, 0, 0), 0) << "a golfer's groups outlived it";
    GamePlayerManager::mLoadPlayersPerHole = 0;
    TG_vCloseModule();
    for (GolferData_t& r : GolferStats::sRoster) r = GolferData_t{};
}

}  // namespace
