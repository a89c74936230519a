// Putting catalogue items on a writer-made viewer golfer and taking them off, checked on the skins' state
// buffers and the profile's copies; user logos, club skins, restoring after a preview; and the catalogue's
// group, sponsor and club-statistics look-ups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "character/Character.h"
#include "character/SkinPart.h"
#include "core/GLOBALS.h"
#include "createplayer/FECharRenderMgr.h"
#include "game/GolferStats.h"
#include "platform/base/Endian.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/skin/SkinFixture.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/SkinWriter.h"

namespace {

// Each test loads a small catalogue built in memory, puts records on or queries them through the
// FE_CrAP_ functions, and compares the result with the state buffers of synthetic skins, the
// big-endian copies in the profile, and the globals holding the previewed and replaced records.
// The fixture hangs body, head and club skins on one golfer and makes it the viewer's current
// character, which is how the apply functions reach the skins. Records are named by their position
// in the vector that was loaded. Steps within a test build on the state left by the steps before
// them, so their order matters.
class CrAPApplyTest : public CrAPProfileTest {
protected:
    // The base fixture has to run first, because info is used straight after it. Skins are loaded
    // before their pointers go into the golfer and the club set, and the viewer has to exist
    // before its current slot can be given the golfer.
    void SetUp() override {
        CrAPProfileTest::SetUp();
        // An empty slot holds -1, since 0 is a valid record number. A slot left filled would make
        // the first turn-on of a test take an item off and change gSavedAssetID.
        for (int s = 0; s < CrAPInfo_t::kNumWearSlots; ++s) info->equipped[s] = -1;
        gSavedAssetID = gPreviewAssetID = sForcedAssetID = -1;
        body = std::make_unique<LoadedSkin>(skinw::GolferSkin());
        head = std::make_unique<LoadedSkin>(skinw::GolferSkin());
        for (int c = 0; c < kClubSlots; ++c) {
            clubSkins[c] = std::make_unique<LoadedSkin>(skinw::ClubSkin(c));
            clubs.skins[c] = clubSkins[c]->skin;
        }
        golfer.skins[0] = body->skin;
        golfer.skins[1] = head->skin;
        golfer.clubSet = &clubs;
        viewer = FE_CharRenderMgr_Create();
        viewer->currentSlot->character = &golfer;
    }
    // The golfer is detached before the viewer is deleted. Being static, it also outlives the
    // skins this fixture owns, so its skin and club pointers are cleared here, before the members
    // they point into are destroyed. One test points gpClubs[0] at this fixture's club set, hence
    // the reset of that global too.
    void TearDown() override {
        viewer->currentSlot->character = nullptr;
        FE_CharRenderMgr_Delete();
        golfer.skins[0] = golfer.skins[1] = nullptr;
        golfer.clubSet = nullptr;
        gpClubs[0] = nullptr;
        CrAPProfileTest::TearDown();
    }
    // Loads the records keeping their own group ids.
    void LoadGrouped(const std::vector<crapw::Asset>& assets) {
        crapw::Source source;
        source.assets = assets;
        const crapw::Chunks chunks = crapw::Build(source, 0);
        // Both chunks are in place before the gender is set and the item bits are built, because
        // InitCrAPItemBitArrays derives the profile's owned and locked bits from the loaded
        // records.
        FE_CrAPDB::LoadSymbolsfromStream(CrAPTestChunk(FourCC("CR_S"), chunks.symbols));
        FE_CrAPDB::LoadDBfromStream(CrAPTestChunk(FourCC("CR_A"), chunks.records));
        FE_CrAPDBMgr()->SetCurrentGender(0);
        profile->InitCrAPItemBitArrays();
    }
    FE_CrAP_Asset_t* Rec(long i) { return FE_CrAPDBMgr()->GetAsset(i); }
    // Indices belong to one skin, so a name has to be looked up on the same skin whose state is
    // then read. PartState and TexState use the result as an array index directly, so the name
    // must exist in that skin.
    static int32_t Part(TSkin* s, const char* name) { return SkinPart_GetPartByHash(s, Hash(name)); }
    static int32_t Tex(TSkin* s, const char* name) { return SkinPart_GetTextureByHash(s, Hash(name)); }
    static SkinPart_StatePair PartState(TSkin* s, const char* name) { return s->partStates[0][Part(s, name)]; }
    static SkinPart_StatePair TexState(TSkin* s, const char* name) { return s->textureStates[0][Tex(s, name)]; }
    // The profile's saved copy of a body part or texture state (big-endian state word).
    int32_t SavedPart(const char* name) const {
        // A saved pair takes 8 bytes with the state in its first word, so part 3 is read at byte
        // 24. The index comes from the body skin, so this helper cannot be used for changes that
        // land on the head.
        return int32_t(LoadBig<uint32_t>(info->bodyPartStates + 8 * Part(body->skin, name)));
    }
    int32_t SavedTex(const char* name) const {
        return int32_t(LoadBig<uint32_t>(info->bodyTextureStates + 8 * Tex(body->skin, name)));
    }
    // Each club has its own saved array, indexed by the textures of that same club's skin.
    int32_t SavedClubTex(int club, const char* name) const {
        return int32_t(LoadBig<uint32_t>(info->clubTextureStates[club] + 8 * Tex(clubs.skins[club], name)));
    }

    // Lock mode 0 makes the record stand for itself. The link test overrides it with 28 to make
    // one record point at another.
    static crapw::Asset Item(const char* name, int category, const char* sub, int slot) {
        crapw::Asset a = CrAPItem(name, category, sub, slot);
        a.lockMode = 0;
        return a;
    }

    // These own the skins; the golfer and the club set hold plain pointers to them.
    std::unique_ptr<LoadedSkin> body, head, clubSkins[kClubSlots];
    TClubsS clubs{};
    // One golfer is shared by all tests of this class, so what a test changes on it stays until
    // SetUp or TearDown overwrites it.
    inline static TCharacter golfer;
    FE_sCharRenderMgr* viewer = nullptr;
};

// Takes slot 0 from empty to record 0, from 0 to 1, from 1 to 1 again, and then to empty.
// gSavedAssetID follows what each turn-on replaced: -1, then 0, then 1, so an item put on twice
// counts as its own predecessor.
TEST_F(CrAPApplyTest, AnOccupiedSlotIsResetBeforeTheNewItemAndTheSameItemTwiceChangesNothingMore) {
    crapw::Asset cap = Item("cap", 0, "caps", 0);
    cap.swapPart[0] = "hat";
    cap.swapNode[0] = "cap";
    cap.texture[0] = "Shirt";
    cap.textureNode[0] = "Striped";
    cap.tint[0] = "stripe_blue";
    crapw::Asset dye = Item("dye", 0, "caps", 0);
    dye.texture[6] = "HairColor";  // the head skin's change
    dye.textureNode[6] = "Colour";
    // No tint is set for change 6, so apart from the node this name is the only value in the
    // record that can account for the sub-state 1 expected on HairColor.
    dye.faceShadow[1] = "hair_black";
    Load({cap, dye});

    FE_CrAP_TurnOnAsset(Rec(0));
    EXPECT_EQ(PartState(body->skin, "hat").state, 1);
    EXPECT_EQ(TexState(body->skin, "Shirt").state, 2);
    EXPECT_EQ(TexState(body->skin, "Shirt").sub, 1) << "the tint by name";
    EXPECT_EQ(SavedPart("hat"), 1);
    EXPECT_EQ(SavedTex("Shirt"), 2);
    EXPECT_EQ(int32_t(info->equipped[0]), 0);
    EXPECT_EQ(gSavedAssetID, -1);
    EXPECT_EQ(viewer->appearanceChanged, 1);

    // Both records use slot 0, and the dye touches neither the hat nor the shirt. Without the
    // reset the hat would stay at 1 and the shirt at state 2, sub 1, with no worn item to explain
    // them.
    FE_CrAP_TurnOnAsset(Rec(1));
    EXPECT_EQ(PartState(body->skin, "hat").state, 0) << "the cap came off first";
    EXPECT_EQ(TexState(body->skin, "Shirt").state, 1) << "back to its \"Defaults\" node, tint 0";
    EXPECT_EQ(TexState(body->skin, "Shirt").sub, 0);
    EXPECT_EQ(TexState(head->skin, "HairColor").sub, 1) << "change 6 lands on the head skin";
    // The saved copy is compared as well, because a reset that changed only the live skin would
    // leave the cap's part state in the profile.
    EXPECT_EQ(SavedPart("hat"), 0);
    EXPECT_EQ(int32_t(info->equipped[0]), 1);
    EXPECT_EQ(gSavedAssetID, 0);
    EXPECT_EQ(gPreviewAssetID, 1);

    FE_CrAP_TurnOnAsset(Rec(1));
    EXPECT_EQ(TexState(head->skin, "HairColor").sub, 1);
    EXPECT_EQ(int32_t(info->equipped[0]), 1);
    EXPECT_EQ(gSavedAssetID, 1);

    FE_CrAP_TurnOffAsset(Rec(1));
    EXPECT_EQ(int32_t(info->equipped[0]), -1);
}

TEST_F(CrAPApplyTest, LinksSlotMinusOneGlovesAndTheWireConnection) {
    crapw::Asset cap = Item("cap", 0, "caps", 0);
    cap.swapPart[0] = "hat";
    cap.swapNode[0] = "cap";
    crapw::Asset link = Item("linked cap", 0, "caps", 0);
    // With mode 28 the lock value is a record number, so this record stands for record 0.
    link.lockMode = 28;
    link.lockValue = 0;
    crapw::Asset never = Item("never worn", 9, "wires", -1);
    never.swapPart[0] = "hat";
    never.swapNode[0] = "cap";
    crapw::Asset wire = Item("wire", 9, "wires", 5);
    crapw::Asset glove = Item("glove", 12, "Gloves", 10);
    glove.swapPart[0] = "GloveR";
    glove.swapNode[0] = "glove";
    Load({cap, link, never, wire, glove});

    // The linked record is applied as the record it names, also when reached through its triple.
    FE_CrAP_TurnOnPart(0, 1, 1, 1);
    // Entry 1 of the caps is record 1, the link, yet both the slot and the preview hold 0: the
    // link is resolved before either is stored.
    EXPECT_EQ(PartState(body->skin, "hat").state, 1);
    EXPECT_EQ(int32_t(info->equipped[0]), 0);
    EXPECT_EQ(gPreviewAssetID, 0);

    // The cap has to come off first. Record 2 names the same hat node, so a hat still showing
    // would hide whether the slot -1 record had applied anything.
    FE_CrAP_TurnOffAsset(Rec(0));
    FE_CrAP_TurnOnAsset(Rec(2));
    EXPECT_EQ(PartState(body->skin, "hat").state, 0) << "slot -1 changes nothing";
    EXPECT_EQ(TexState(body->skin, "wire").state, 0) << "not even the wire connection";
    // The preview id is set even though nothing was worn or changed, so gPreviewAssetID alone does
    // not tell that an item is on the golfer.
    EXPECT_EQ(gPreviewAssetID, 2);
    EXPECT_EQ(gSavedAssetID, -1);

    // This record names no texture, so the move of "wire" from state 0 to 1 comes from the wire
    // handling in the turn-on itself.
    FE_CrAP_TurnOnAsset(Rec(3));
    EXPECT_EQ(TexState(body->skin, "wire").state, 1) << "\"nowire\"";
    EXPECT_EQ(int32_t(info->equipped[5]), 3);

    FE_CrAP_TurnOnAsset(Rec(4));
    EXPECT_EQ(int32_t(info->equipped[10]), 4);
    FE_CrAP_TurnOffAsset(Rec(4));
    EXPECT_EQ(int32_t(info->equipped[10]), -1);
}

// All five records carry the same shaft and head changes and share slot 22, so the difference in
// which clubs change comes from the subcategory alone.
TEST_F(CrAPApplyTest, ClubItemsChangeTheSkinsTheirSubcategoryIndexNames) {
    std::vector<crapw::Asset> a;
    for (const char* sub : {"LOC_SUBCATEGORY_DRIVERS", "LOC_SUBCATEGORY_WOODS", "LOC_SUBCATEGORY_IRONS",
                            "LOC_SUBCATEGORY_WEDGES", "Bags"}) {
        crapw::Asset c = Item(sub, 12, sub, 22);
        c.texture[0] = "shaft";
        c.textureNode[0] = "graphite";
        c.tint[0] = "black";
        c.texture[1] = "QV_Driver";
        c.textureNode[1] = "titan";
        c.tint[1] = "gold";
        a.push_back(c);
    }
    Load(a);
    // An "all" text puts an extra entry in front of the real subcategories. With it, drivers,
    // woods, irons and wedges are 1 to 4; without it they are 0 to 3.
    const long base = gFE_SpecialAllCategoryText[12][0] ? 1 : 0;
    short category;
    long irons, wedges, entry;
    FE_CrAPDBMgr()->GetCategorySubcategoryAndEntryNumFromAssetID(2, &category, &irons, &entry, true);
    FE_CrAPDBMgr()->GetCategorySubcategoryAndEntryNumFromAssetID(3, &category, &wedges, &entry, true);
    ASSERT_EQ(irons, base + 2);
    ASSERT_EQ(wedges, base + 3);
    // The expected club lists below hold for irons at index 3 and wedges at index 4. Without the
    // "all" entry they would be 2 and 3, so the test is skipped instead of comparing against the
    // wrong clubs.
    if (base == 0) GTEST_SKIP() << "the subcategory indices 3 and 4 need the clubs' \"all\" text";
    struct Case {
        long record;
        std::vector<int> changed;  // club skins whose shaft takes the finish
    } cases[] = {{2, {3, 4, 5}}, {3, {3, 4, 5}}, {0, {0}}, {1, {1}}};
    // Irons and wedges both reach clubs 3, 4 and 5, while drivers and woods reach one club each.
    // Club 2 is in none of the lists and has to stay at state 0 throughout.
    for (const Case& c : cases) {
        // Shafts changed by the previous case would still read 1, so they all go back to state 0
        // before the next record is put on.
        for (int k = 0; k < kClubSlots; ++k) SkinPart_SetTextureState(clubs.skins[k], Tex(clubs.skins[k], "shaft"), 0, 0);
        FE_CrAP_TurnOnAsset(Rec(c.record));
        for (int k = 0; k < kClubSlots; ++k) {
            const bool on = std::find(c.changed.begin(), c.changed.end(), k) != c.changed.end();
            EXPECT_EQ(TexState(clubs.skins[k], "shaft").state, on ? 1 : 0) << c.record << " club " << k;
            // Clubs outside the list are compared too, so a state 1 left in the profile by the
            // previous case would show.
            EXPECT_EQ(SavedClubTex(k, "shaft"), on ? 1 : 0) << "the profile's copy, club " << k;
        }
    }
    // A club item under a subcategory that is no club key is an ordinary item: the clubs stay.
    SkinPart_SetTextureState(clubs.skins[0], Tex(clubs.skins[0], "shaft"), 0, 0);
    FE_CrAP_TurnOnAsset(Rec(4));
    EXPECT_EQ(TexState(clubs.skins[0], "shaft").state, 0);

    // A left-handed golfer's club head takes "DefaultL" where the texture has it.
    info->leftHanded = 1;
    // The node is chosen while the item is being applied, so the flag is set before the turn-on,
    // and the record is put on again after the flag goes back. Sub 1 shows that the gold tint is
    // kept with the left-handed node.
    FE_CrAP_TurnOnAsset(Rec(0));
    EXPECT_EQ(TexState(clubs.skins[0], "QV_Driver").state, 2);
    EXPECT_EQ(TexState(clubs.skins[0], "QV_Driver").sub, 1);
    info->leftHanded = 0;
    FE_CrAP_TurnOnAsset(Rec(0));
    EXPECT_EQ(TexState(clubs.skins[0], "QV_Driver").state, 1) << "\"titan\"";
}

TEST_F(CrAPApplyTest, ABallSetsTheLogoAndStripesInTheProfileAndTheGameRecord) {
    // The balls are the clubs' seventh subcategory (index 7 after the "all" entry).
    crapw::Source source;
    // Six filler records, each with a subcategory of its own, push "Balls" to seventh place and
    // make the ball record 6.
    for (int k = 1; k <= 6; ++k) source.assets.push_back(Item(("club" + std::to_string(k)).c_str(), 12, ("sub" + std::to_string(k)).c_str(), 22));
    crapw::Asset ball = Item("ball", 12, "Balls", 29);
    ball.texture[0] = "ball";
    ball.textureNode[0] = "LogoAlfa03";
    source.assets.push_back(ball);
    // A separate group id for each record keeps any two of them from forming a run of variants.
    for (size_t i = 0; i < source.assets.size(); ++i) source.assets[i].groupId = int32_t(i);
    crapw::Ball colours;
    // The twelve values are all different, for example 22 for band 2, channel 1, so a swapped band
    // or channel cannot pass unnoticed.
    for (int b = 0; b < 4; ++b)
        for (int k = 0; k < 3; ++k) colours.rgb[b][k] = uint8_t(10 * b + k + 1);
    source.balls = {colours};
    const crapw::Chunks chunks = crapw::Build(source, 0);
    FE_CrAPDB::LoadSymbolsfromStream(CrAPTestChunk(FourCC("CR_S"), chunks.symbols));
    FE_CrAPDB::LoadDBfromStream(CrAPTestChunk(FourCC("CR_A"), chunks.records));
    FE_CrAPDB::Balls_LoadDBfromStream(CrAPTestChunk(FourCC("CRAB"), chunks.balls));
    FE_CrAPDBMgr()->SetCurrentGender(0);
    profile->InitCrAPItemBitArrays();

    viewer->displayMode = 0;
    FE_CrAP_TurnOnAsset(Rec(6));
    EXPECT_STREQ(viewer->ballLogoName, "LogoAlfa03");
    EXPECT_EQ(viewer->ballLogoUpload, 1);
    EXPECT_EQ(profile->mBallIndex, 2);
    // The ball kind and the colours are kept both in the profile and in the game's style record.
    // Both are compared, since a change that wrote one of them would leave the two disagreeing.
    EXPECT_EQ(gg.characterStyle[0].ballKind, 2);
    for (int b = 0; b < 4; ++b)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(profile->mBallStripeColours[b][k], 10 * b + k + 1) << b << " " << k;
            EXPECT_EQ(gg.characterStyle[0].ballStripeColours[b][k], 10 * b + k + 1) << b << " " << k;
        }
    EXPECT_EQ(int32_t(info->equipped[29]), 6);
    EXPECT_EQ(viewer->tempDisplayMode, 2) << "the viewer switches to the ball";
}

// For category 17 the next two arguments of FE_CrAP_TurnOnPart are a location and a logo number.
// The location's texture takes the logo number as its state, so logo 5 gives state 5. The shape
// goes to the texture numbered one lower: logo 1 sets "userlogo0" and logo 5 sets "userlogo4".
TEST_F(CrAPApplyTest, LogosPlaceTheirNodeAndShapeAndALocationOutsideDoesNothing) {
    Load({Item("cap", 0, "caps", 0)});
    static CrAPLogoBlock_t block;
    block.shape = 1;  // wide
    // The profile's own pointer is kept and put back at the end, so it does not go on naming test
    // data. The checks in between are all EXPECT, which do not leave the function, so the restore
    // is reached even when one fails.
    const be_ptr32<CrAPLogoBlock_t> kept = info->logo;
    info->logo = &block;
    TSkin* s = body->skin;
    const int32_t last = Tex(s, "userlogo4");
    // Starting from 1 makes the later state 0 prove that the square shape was really written.
    SkinPart_SetTextureState(s, last, 1, 0);

    FE_CrAP_TurnOnPart(17, 2, 0, 0);
    EXPECT_EQ(TexState(s, "ushirtlogoal").state, 0);
    EXPECT_EQ(TexState(s, "userlogo0").state, 0) << "logo 0 selects no shape";
    FE_CrAP_TurnOnPart(17, 3, 1, 0);
    EXPECT_EQ(TexState(s, "uhatlogof").state, 1);
    EXPECT_EQ(TexState(s, "userlogo0").state, 1) << "the profile's logo is wide";
    EXPECT_EQ(SavedTex("uhatlogof"), 1);
    DiagCapture diag;
    FE_CrAP_TurnOnPart(17, 10, 5, 0);
    EXPECT_EQ(TexState(s, "ulegtattoor").state, 5);
    EXPECT_EQ(TexState(s, "userlogo4").state, 0) << "logos 2-5 have no block of their own: square";
    EXPECT_TRUE(diag.contains("square"));
    FE_CrAP_TurnOnPart(17, 11, 1, 0);
    FE_CrAP_TurnOnPart(17, -1, 1, 0);
    EXPECT_TRUE(diag.contains("location 11"));
    EXPECT_TRUE(diag.contains("location -1"));
    info->logo = kept;
}

TEST_F(CrAPApplyTest, RestoreTakesThePreviewOffOrPutsTheReplacedItemBackThroughTheLoader) {
    crapw::Asset a = Item("a", 0, "caps", 0), b = Item("b", 0, "caps", 0);
    Load({a, b});
    // The loader is a single shared instance, so a request left from earlier would upset the idle
    // checks below.
    FECrAPLoader::GetInstance()->Reset();
    viewer->slot.ready = 1;  // the loader serves only a ready golfer

    // gSavedAssetID is -1 after this turn-on because the slot was empty. That is the case in which
    // a restore has nothing to put back and just removes the preview, clearing both globals.
    FE_CrAP_TurnOnAsset(Rec(1));  // nothing replaced
    ASSERT_EQ(int32_t(info->equipped[0]), 1);
    FE_CrAP_RestoreLastRemovedAsset();
    EXPECT_EQ(int32_t(info->equipped[0]), -1) << "the preview is taken off";
    EXPECT_TRUE(FECrAPLoader::GetInstance()->IsIdle()) << "caps have no geometry to stream";
    EXPECT_EQ(gSavedAssetID, -1);
    EXPECT_EQ(gPreviewAssetID, -1);

    FE_CrAP_TurnOnAsset(Rec(1));
    // Now the saved record is 1 and the preview is 0, so the restore has to bring record 1 back
    // through a loader request instead of emptying the slot.
    FE_CrAP_TurnOnAsset(Rec(0));  // replaces item 1
    ASSERT_EQ(int32_t(info->equipped[0]), 0);
    FE_CrAP_RestoreLastRemovedAsset();
    EXPECT_EQ(int32_t(info->equipped[0]), 1) << "the replaced item is back, by its forced index";
    EXPECT_EQ(sForcedAssetID, -1) << "the turn-on that applied the request consumed the forced index";
    EXPECT_TRUE(FECrAPLoader::GetInstance()->IsIdle());
    viewer->slot.ready = 0;
}

TEST_F(CrAPApplyTest, FacialFeaturesAndAnimationsHandOverToTheirAnimations) {
    // The record of the other gender comes first and its name matches too, so a look-up that
    // ignored gender would return record 0 instead of 1.
    crapw::Asset herFreckles = Item("Freckles", 24, "marks", -1), freckles = Item("FRECKLES", 24, "marks", -1);
    herFreckles.gender = 1;
    crapw::Asset swing = Item("swing", 13, "swings", 53);
    swing.swapNode[0] = "taunt1";
    Load({herFreckles, freckles, swing});
    // A starting value of -1 makes sure the first comparison sees a value written by the call. The
    // later look-up of "moles" then has to leave that value alone.
    viewer->lastSliderAsset = -1;
    FE_CrAP_TurnOnFacialFeature(24, "freckles");
    EXPECT_EQ(int32_t(viewer->lastSliderAsset), int32_t(Rec(1)->assetId))
        << "the current gender's record, any case, plays as a slider";
    FE_CrAP_TurnOnFacialFeature(24, "moles");
    EXPECT_EQ(int32_t(viewer->lastSliderAsset), int32_t(Rec(1)->assetId)) << "no such feature, no slider";
    // An animation item goes on only while the change flag is set.
    char taunt[] = "taunt1";
    // With the flag clear, the turn-on stops before it selects the animation or stores the
    // preview, which still holds the -1 from SetUp. The same call with the flag set does both.
    FE_CrAPDB::gFE_CrAPDB->changeFlag = 0;
    FE_CrAP_TurnOnPart(13, 0, 0, 1);
    EXPECT_FALSE(FE_CrAP_IsCustomAnimationSelected(*info, CustomAnim_Category_e(0), taunt));
    EXPECT_EQ(gPreviewAssetID, -1);
    FE_CrAPDB::gFE_CrAPDB->changeFlag = 1;
    FE_CrAP_TurnOnPart(13, 0, 0, 1);
    EXPECT_TRUE(FE_CrAP_IsCustomAnimationSelected(*info, CustomAnim_Category_e(0), taunt))
        << "the item's animation is selected in the profile";
    EXPECT_EQ(gPreviewAssetID, 2);
}

TEST_F(CrAPApplyTest, GroupRunsApartAndTheCurrentItemOfTheFirstQuery) {
    std::vector<crapw::Asset> a;
    // The ids form three runs: records 0 to 2, record 3, and record 4. Record 4 has id 5 like the
    // first run, but the 7 in between separates it. Record 1 is of another gender: it is left out
    // of the count without splitting its run, so the first group is records 0 and 2.
    for (int g : {5, 5, 5, 7, 5}) {
        crapw::Asset r = Item(("v" + std::to_string(a.size())).c_str(), 0, "caps", 0);
        r.groupId = g;
        a.push_back(r);
    }
    a[1].gender = 1;  // another gender's variant does not count
    LoadGrouped(a);
    const long sub = gFE_SpecialAllCategoryText[0][0] ? 1 : 0;
    // The -1 filling shows where the function stopped writing: the group has two members, so
    // out[2] must still be -1.
    long out[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(FE_CrAP_GetAllAssetsInGroup(2, out, 8, 0, sub, 0), 2) << "the first query sets the current item";
    EXPECT_EQ(std::vector<long>(out, out + 3), (std::vector<long>{0, 2, -1}));
    EXPECT_EQ(FE_CrAP_GetAllAssetsInGroup(0, out, 8, 0, sub, 0), 2) << "and later ones keep it";
    long position = -9;
    EXPECT_EQ(FE_CrAP_GetNumberOfAssetsInGroup(2, &position, 0, sub, 0), 2);
    // Positions count matching members from 0, so record 2 is at position 1, because record 1 is
    // passed over.
    EXPECT_EQ(position, 1);
    EXPECT_EQ(FE_CrAP_GetNumberOfAssetsInGroup(4, &position, 0, sub, 0), 1) << "a run apart is a group of its own";
    EXPECT_EQ(position, 0);
    EXPECT_EQ(FE_CrAP_GetNumberOfAssetsInGroup(3, &position, 0, sub, 0), 1);
    long one[1] = {-1};
    FE_CrAP_GetAllAssetsInGroup(2, one, 1, 0, sub, 0);
    EXPECT_EQ(one[0], 0) << "at most maxCount records from the run's start";

    char name[8];
    EXPECT_TRUE(FE_CrAP_GetSubCategoryNameForCategoryAndSubcategoryIndex(0, sub, name, sizeof name));
    EXPECT_STREQ(name, "caps");
    EXPECT_FALSE(FE_CrAP_GetSubCategoryNameForCategoryAndSubcategoryIndex(30, sub, name, sizeof name));
    EXPECT_FALSE(FE_CrAP_GetSubCategoryNameForCategoryAndSubcategoryIndex(0, sub + 5, name, sizeof name));
}

TEST_F(CrAPApplyTest, SponsorItemsSkipAnimationsAndStopAtSixtyFour) {
    std::vector<crapw::Asset> a;
    // There are 54 wear slots and record s goes with slot s. Record 0 is in category 13, the
    // animations, which leaves 53 items that count for the sponsor.
    for (int s = 0; s < CrAPInfo_t::kNumWearSlots; ++s) {
        crapw::Asset r = Item(("item" + std::to_string(s)).c_str(), s == 0 ? 13 : 1, "shirts", s);
        r.sponsor = 3;
        a.push_back(r);
    }
    Load(a);
    // The slots are filled directly without putting anything on, as the sponsor count works from
    // the equipped records and needs no skin changes.
    for (int s = 0; s < CrAPInfo_t::kNumWearSlots; ++s) info->equipped[s] = s;
    // One held sponsorship of sponsor 3: the 53 items that are no animation.
    SponsorshipInfo_t* first = profile->GetSponsorshipInfo(0);
    ASSERT_NE(first, nullptr);
    *first = {1, 0, 3};
    EXPECT_EQ(FE_CrAP_GetNumSponsorshipItems(), 53);
    EXPECT_EQ(gFE_EquippedSponsorshipItems[0].sponsorId, 3);
    // Slot 0 holds the animation, so the list begins with the record from slot 1.
    EXPECT_STREQ(gFE_EquippedSponsorshipItems[0].name, "item1");
    // Two sponsorships of the same sponsor name 106: the list holds 64.
    *profile->GetSponsorshipInfo(1) = {1, 0, 3};
    DiagCapture diag;
    EXPECT_EQ(FE_CrAP_GetNumSponsorshipItems(), 64);
    EXPECT_TRUE(diag.contains("more than 64"));
    *first = {};
    *profile->GetSponsorshipInfo(1) = {};
}

TEST_F(CrAPApplyTest, ClubStatisticsLookUpWithThePutterRetryAndKindsOutside) {
    crapw::Asset driver = Item("driver", 12, "LOC_SUBCATEGORY_DRIVERS", 22);
    driver.swapNode[0] = "driver9";
    driver.tint[0] = "gold";
    crapw::Asset putter = Item("putter", 12, "LOC_SUBCATEGORY_PUTTERS", 26);
    putter.swapNode[0] = "qv_p";
    putter.tint[0] = "gold";
    // The club look-up searches category 12 up to the first record of category 13.
    Load({driver, putter, Item("dance", 13, "dances", -1)});
    gpClubs[0] = &clubs;
    static GolferData_t stats;
    // All 16 bytes are cleared before 7 are copied, so the driver's name ends in zeros.
    std::memset(stats.AppearanceName(0xA0), 0, 16);
    std::memcpy(stats.AppearanceName(0xA0), "driver9", 7);
    std::memcpy(stats.AppearanceName(0xD0), "unknown", 7);
    // The appearance array begins at offset 0xA0, so 0xB0 is index 16 and 0xE0 is index 64. In
    // both cases the tint number lies 16 bytes after the start of the name it belongs to.
    StoreBig<uint16_t>(stats.appearance + (0xB0 - 0xA0), 1);  // the driver's head tint: "gold"
    StoreBig<uint16_t>(stats.appearance + (0xE0 - 0xA0), 1);
    EXPECT_EQ(FE_AssetIDFromClubStats(0, &stats), 0);
    // "unknown" is the node of no loaded record, so the first attempt finds nothing and the second
    // one, with the fixed name, reaches record 1. The tint still has to match.
    EXPECT_EQ(FE_AssetIDFromClubStats(2, &stats), 1) << "the putter retries as \"qv_p\"";
    EXPECT_EQ(FE_AssetIDFromClubStats(3, &stats), -1) << "kind 3 has no club looks";
    DiagCapture diag;
    EXPECT_EQ(FE_AssetIDFromClubStats(6, &stats), -1);
    EXPECT_EQ(FE_AssetIDFromClubStats(-1, &stats), -1);
    EXPECT_TRUE(diag.contains("club kind 6"));
    gpClubs[0] = nullptr;
    EXPECT_EQ(FE_AssetIDFromClubStats(0, &stats), -1) << "no club set";
}

TEST_F(CrAPApplyTest, LockValuesFreeingAndPrices) {
    std::vector<crapw::Asset> a;
    for (int i = 0; i < 5; ++i) {
        crapw::Asset r = Item(("prize" + std::to_string(i)).c_str(), 1, "shirts", 1);
        r.lockMode = 17;
        r.lockValue = 4;
        r.retailPrice = 100 + i;
        r.salePrice = 50 + i;
        a.push_back(r);
    }
    // This leaves prize1 to prize4 for the current gender, so entry 0 is prize1 and entry 1 is
    // prize2, with prices 102 and 52.
    a[0].gender = 1;
    Load(a);
    char n1[8], n2[8], n3[3];
    // Four records match, but the result stops at 3. The last buffer has 3 bytes, so its name is
    // cut to "pr" plus the terminator.
    EXPECT_EQ(FE_CrAP_GetFirstThreeItemsWithLockModeAndVal(17, 4, n1, 8, n2, 8, n3, 3), 3);
    EXPECT_STREQ(n1, "prize1") << "another gender's item does not count";
    EXPECT_STREQ(n3, "pr");
    EXPECT_EQ(FE_CrAP_GetFirstThreeItemsWithLockModeAndVal(17, 5, n1, 8, n2, 8, n3, 3), 0);
    const long sub = gFE_SpecialAllCategoryText[1][0] ? 1 : 0;
    EXPECT_EQ(FE_CrAP_GetPartGMLockID(1, sub, 0), 17);
    EXPECT_EQ(FE_CrAP_GetPartRetailPrice(1, sub, 1), 102);
    EXPECT_EQ(FE_CrAP_GetPartSalePrice(1, sub, 1), 52);
    EXPECT_EQ(FE_CrAP_GetPartSalePrice(1, sub, 99), -1);

    DiagCapture diag;
    // After this the look-ups have to answer as they do for an empty catalogue: 0 for counts and
    // -1 for a lock id.
    FE_CrAP_FreeCrAP_DB();
    EXPECT_EQ(FE_CrAP_GetNumEntriesInCrAPDB(), 0) << "no look-up reads the freed table";
    EXPECT_EQ(FE_CrAP_GetPartGMLockID(1, sub, 0), -1);
    EXPECT_EQ(FE_CrAP_GetFirstThreeItemsWithLockModeAndVal(17, 4, n1, 8, n2, 8, n3, 3), 0);
    EXPECT_TRUE(diag.contains("freed"));
}

}  // namespace
