// A golfer's looks: the club looks a roster golfer's statistics give its club set, the front end's first
// call only arming the club settings, the glove number of the game record, and the preset queries.
#include <cstring>
#include <string>

#include "character/SkinPart.h"
#include "createplayer/FECharRenderMgr.h"
#include "game/GolferStats.h"
#include "tests/character/CharacterFixture.h"
#include "tools/writers/SkinWriter.h"

namespace {

constexpr const char* kFamilies[6] = {"Drivers", "Fairwaywoods", "Putters", "3Irons", "7Irons", "Wedges"};

class CharacterLooksTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        stats = GolferStats::GetGolferStats(kGolfer);
        ASSERT_NE(stats, nullptr);
        saved = *stats;
    }
    void TearDown() override {
        *stats = saved;
        for (int32_t p = 0; p < 4; ++p) gg.gloveNumber[p] = gg.outfitNumber[p] = 0;
        CharacterTest::TearDown();
    }
    // The writer's club skins with the club families' geometry parts ("std" and "pro", and the same two on
    // "SHAFTS") and their shaft and grip texture parts under the names the looks use.
    void ClubSetWithLooks() {
        std::vector<charw::Club> clubs = charw::ClubSet();
        for (uint32_t s = 0; s < 6; ++s) {
            skinw::Skin k = skinw::ClubSkin(int32_t(s));
            skinw::AddPart(k.model, kFamilies[s], {{"std", {0}}, {"pro", {0, 1}}});
            skinw::AddPart(k.model, "SHAFTS", {{"std", {0}}, {"pro", {1}}});
            const std::string prefix = s < 2 ? "fwd_" : "pwi_";
            for (skinw::TexturePart& t : k.model.texParts)
                if (t.name == "shaft" || t.name == "grip") t.name = prefix + t.name;
            clubs[s].skin = skinw::WriteSkin(k);
        }
        clubFile = std::make_unique<ArenaBytes>(charw::WriteClubs(clubs));
        gpClubs[0] = Character_LoadClubsFromMemory(clubFile->p, clubFile->size);
    }
    // The writer's golfer with a "glove" texture part of three states.
    TCharacter* GolferWithGlove() {
        skinw::Skin body = skinw::GolferSkin();
        skinw::AddTextureSelectPart(body.model, "glove", {{"glove", {}}, {"glove1", {}}, {"glove2", {}}});
        charw::Character c = charw::Golfer(0);
        c.body = skinw::WriteSkin(body);
        TCharacter* ch = Load(charw::WriteCharacter(c), 23);
        if (!ch) return nullptr;
        gspCharacter[gsiNumCharacters++] = ch;
        ch->clubSet = gpClubs[0];
        return ch;
    }
    void SetName(uint16_t offset, const char* name) {
        std::memset(stats->AppearanceName(offset), 0, 16);
        std::memcpy(stats->AppearanceName(offset), name, std::strlen(name));
    }
    void SetValue(uint16_t offset, int16_t v) {
        stats->appearance[offset - 0xA0] = uint8_t(uint16_t(v) >> 8);
        stats->appearance[offset - 0xA0 + 1] = uint8_t(v);
    }
    static int32_t Part(TSkin* s, const char* name) { return SkinPart_GetPartByHash(s, Hash(name)); }
    static int32_t Tex(TSkin* s, const char* name) { return SkinPart_GetTextureByName(s, name); }

    static constexpr int32_t kGolfer = 40;
    GolferData_t* stats = nullptr;
    GolferData_t saved;
    std::unique_ptr<ArenaBytes> clubFile;
};

TEST_F(CharacterLooksTest, ARosterGolfersStatisticsChooseItsClubModelsFinishesAndTints) {
    ClubSetWithLooks();
    ASSERT_NE(gpClubs[0], nullptr);
    TCharacter* ch = GolferWithGlove();
    ASSERT_NE(ch, nullptr);
    gg.golfer[0] = kGolfer;
    // The driver is the "pro" model with the gold head, the shaft's finish named by -1 ("Defaults") and
    // a plain grip; the wedge keeps "std" with the head's first tint and a shaft tint of 0.
    SetName(kClubLookOffsets[0], "pro");
    SetValue(kClubLookOffsets[0] + 16, 1);   // head tint
    SetValue(kClubLookOffsets[0] + 18, -1);  // shaft: finish 1, "Defaults"
    SetValue(kClubLookOffsets[0] + 20, 0);   // grip tint
    SetName(kClubLookOffsets[5], "std");
    Character_SetTextureStates(ch, 0);

    TSkin* driver = gpClubs[0]->skins[0];
    EXPECT_EQ(driver->partStates[0][Part(driver, "Drivers")].state, 1);
    EXPECT_EQ(driver->partStates[0][Part(driver, "SHAFTS")].state, 1);
    EXPECT_EQ(driver->textureStates[0][Tex(driver, "QV_Driver")].state, 0);
    EXPECT_EQ(driver->textureStates[0][Tex(driver, "QV_Driver")].sub, 1) << "the gold head";
    EXPECT_EQ(driver->textureStates[0][Tex(driver, "fwd_shaft")].state, 0);
    EXPECT_EQ(driver->textureStates[0][Tex(driver, "fwd_grip")].sub, 0);
    TSkin* wedge = gpClubs[0]->skins[5];
    EXPECT_EQ(wedge->partStates[0][Part(wedge, "Wedges")].state, 0);
    EXPECT_EQ(wedge->partStates[0][Part(wedge, "SHAFTS")].state, 0);

    // The glove follows the player's glove number: "glove", then "glove" and the number.
    const int32_t glove = Tex(ch->skins[0], "glove");
    ASSERT_GE(glove, 0);
    EXPECT_EQ(ch->skins[0]->textureStates[0][glove].state, 0);
    gg.gloveNumber[0] = 2;
    Character_SetTextureStates(ch, 0);
    EXPECT_EQ(ch->skins[0]->textureStates[0][glove].state, 2);
    gg.gloveNumber[0] = 0;
    Character_SetTextureStates(ch, 0);
    EXPECT_EQ(ch->skins[0]->textureStates[0][glove].state, 0);
}

TEST_F(CharacterLooksTest, InTheFrontEndTheFirstCallOnlyArmsTheClubSettings) {
    ClubSetWithLooks();
    TCharacter* ch = GolferWithGlove();
    ASSERT_NE(ch, nullptr);
    gg.golfer[0] = kGolfer;
    SetName(kClubLookOffsets[0], "pro");
    ASSERT_NE(FE_CharRenderMgr_Create(), nullptr);
    FE_SetClubSettingsFromChar(false);
    gg.mode = GAMEMODE_FERUN;
    TSkin* driver = gpClubs[0]->skins[0];
    Character_SetClubStatesForCharacter(ch, 0, nullptr);
    EXPECT_TRUE(FE_GetClubSettingsFromChar());
    EXPECT_EQ(driver->partStates[0][Part(driver, "Drivers")].state, 0) << "nothing set yet";
    Character_SetClubStatesForCharacter(ch, 0, nullptr);
    EXPECT_EQ(driver->partStates[0][Part(driver, "Drivers")].state, 1);
    gg.mode = 6;
    FE_CharRenderMgr_Delete();
}

TEST_F(CharacterLooksTest, ThePresetNameMakesAPresetPlayerExceptForGolfer65) {
    SetName(0x128, "");
    EXPECT_TRUE(Character_GetPreset(kGolfer).IsEmpty());
    gg.golfer[1] = kGolfer;
    EXPECT_FALSE(Character_IsPresetPlayer(1));
    SetName(0x128, "fantasy_m");
    EXPECT_TRUE(Character_GetPreset(kGolfer).IsEquals(Hash("FANTASY_M")));
    EXPECT_TRUE(Character_IsPresetPlayer(1));
    GolferData_t& g65 = *GolferStats::GetGolferStats(65);
    const GolferData_t saved65 = g65;
    std::memcpy(g65.AppearanceName(0x128), "fantasy_f", 9);
    gg.golfer[1] = 65;
    EXPECT_FALSE(Character_IsPresetPlayer(1));
    g65 = saved65;
    EXPECT_FALSE(Character_IsPresetPlayer(4));
    EXPECT_TRUE(Character_GetPreset(-1).IsEmpty());
}

}  // namespace
