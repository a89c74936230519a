// The script conditions of bought clothing and bought equipment: per player of the game, from the
// create-a-player items the player's profile owns.
#include "ai/SitDev.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "tests/crapdb/CrAPFixture.h"

class SitDevOwnership : public CrAPFixture {
protected:
    void SetUp() override {
        CrAPFixture::SetUp();
        for (uint8_t slot = 1; slot < 4; ++slot) ResetProfile(slot);
        players_ = GamePlayerMgr()->mNumPlayers;
    }
    void TearDown() override {
        GamePlayerMgr()->mNumPlayers = players_;
        for (uint8_t slot = 1; slot < 4; ++slot) ResetProfile(slot);
        CrAPFixture::TearDown();
    }
    static CrAPInfo_t& CrapOf(uint8_t slot) { return *GetUserInfo(slot)->GetCrAPInfo(); }
    uint8_t players_ = 0;
};

TEST_F(SitDevOwnership, OnlyNonFreeItemsOfTheCategoriesOfPlayersInTheGameCount) {
    // 0 a paid shirt (clothing), 1 a paid driver (equipment), 2 a free cap (clothing, free),
    // 3 paid shoes of a category that is neither.
    Load(Parse("item Shirt cat=1 level=2\nitem Driver cat=12 level=1\nitem Cap cat=23 level=0\n"
               "item Shoes cat=3 level=1\n"));
    SetBit(CrapOf(0).ownedBits, 0);
    SetBit(CrapOf(1).ownedBits, 1);
    SetBit(CrapOf(1).ownedBits, 2);
    SetBit(CrapOf(1).ownedBits, 3);
    SetBit(CrapOf(2).ownedBits, 0);  // player 2 is not in the game
    SetBit(CrapOf(2).ownedBits, 1);
    GamePlayerMgr()->mNumPlayers = 2;
    std::memset(SitDev_gScriptMgr.boughtClothing, 0xFF, 4);
    std::memset(SitDev_gScriptMgr.boughtEquipment, 0xFF, 4);

    SitDev_SetFaceMoldClothesCondition();
    SitDev_SetFaceMoldEquipmentCondition();
    const uint8_t clothing[4] = {1, 0, 0, 0}, equipment[4] = {0, 1, 0, 0};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(SitDev_gScriptMgr.boughtClothing[p], clothing[p]) << p;
        EXPECT_EQ(SitDev_gScriptMgr.boughtEquipment[p], equipment[p]) << p;
    }

    // A locked item no longer counts.
    SetBit(CrapOf(0).lockedBits, 0);
    SitDev_SetFaceMoldClothesCondition();
    EXPECT_EQ(SitDev_gScriptMgr.boughtClothing[0], 0);
}
