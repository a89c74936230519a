// The pro-shop item menu and the purchase popup: cursor moves at the list's ends, the scroll bar and
// counter, group changes, the token popup's cycling and the token distribution, the item box texts and the
// popup's wrap, hit boxes and choices.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "career/PasswordManager.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/CrAPSale.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FEManager.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldShop.h"
#include "customise/UIProShopMenu.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/FrontEndMovieLog.h"
#include "tests/support/GaudLog.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"

namespace {

// Records: 0 Red cap (slot 0), 1 Wool hat (slot 0), 2 Polo (slot 1).
constexpr const char* kCatalogue =
    "item \"Red cap\" cat=0 sub=\"Caps\" slot=0 level=1 price=100 sale=60 mod1=0:1 lock=4:0\n"
    "item \"Wool hat\" cat=0 sub=\"Caps\" slot=0 level=2 price=30 lock=4:0\n"
    "item \"Polo\" cat=1 sub=\"Polos\" slot=1 level=1 price=40 lock=4:0\n";
// These numbers are positions in kCatalogue, so reordering or inserting items there means changing
// them too. The tests use them both as worn items and as the asset a token sits on.
constexpr int16_t kCap = 0, kHat = 1, kPolo = 2;

// What the menu asks of its behaviour (the behaviours themselves are another screen's work).
struct RecordingBehavior : IProShopMenuBehavior {
    void OnInit(long flow) override { calls.push_back("OnInit " + std::to_string(flow)); }
    void UpdateMovieClip(long index, const char* clip, long flow) override {
        calls.push_back("UpdateMovieClip " + std::to_string(index) + " " + clip + " " + std::to_string(flow));
    }
    void OnMoveSelection(long index, long flow) override {
        calls.push_back("OnMoveSelection " + std::to_string(index) + " " + std::to_string(flow));
    }
    // The code comes in by reference, so a rewrite here is what the menu acts on afterwards. The
    // return value tells the menu whether to go on at all. This call leaves no entry in calls, so
    // the tests can look at the last entries without counting inputs.
    bool OnInput(long& code, long, long) override {
        if (code == replaceCode) code = replacement;
        return passOn;
    }
    void ChangeItemInGroup(long index, long direction, long) override {
        // Reads the flag from the global menu while the call is running. The recorded text
        // therefore shows that the flag was up during the change, which a check after HandleInput
        // returns could not show.
        calls.push_back("ChangeItemInGroup " + std::to_string(index) + " " + std::to_string(direction) + " kz " +
                        std::to_string(gUIProShopMenu.mChangingInGroup));
    }
    std::vector<std::string> calls;
    bool passOn = true;
    // As long as no button has this code, OnInput leaves the code as it came and only passOn
    // matters.
    long replaceCode = -100;
    long replacement = 0;
};

// A movie log that also answers clip properties (the popup's hit boxes).
struct PropertyMovie : FrontEndMovieLog {
    // A property that was not set reads as 0, so a test lists only the positions and sizes that
    // differ from 0.
    float GetFloat(const char* path) override {
        auto it = floats.find(path);
        return it == floats.end() ? 0.0f : it->second;
    }
    std::map<std::string, float> floats;
};

// Drives the global menu, popup and face mold objects against a small catalogue and a clean
// profile. The menu's calls are seen through behavior and its drawing through movie. Because those
// objects outlive a test, SetUp puts every field the tests rely on back to a known value.
class ProShopMenu : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        profile = GetUserInfo(0);
        info = profile->GetCrAPInfo();
        ASSERT_NE(info, nullptr);
        PasswordManager::SetDefaults();
        // The global pointer is aimed at a member of this fixture, so each test starts with its
        // own manager. TearDown has to clear the pointer again before the member goes away.
        manager = FE_Manager_t{};
        FE_manager = &manager;
        FE_CrAPDBMgr()->InitModule();
        FECrAPLoader::GetInstance()->Reset();
        // Language 0 gets just the strings that the tests compare, so a changed text here must be
        // changed in the expectations as well.
        uitest::KeepStringTable(0, {{"UI_None", "None"},
                                    {"UI_STAT_POWER", "Power"},
                                    {"UI_STAT_BALLSTR", "Strike"},
                                    {"UI_STAT_LUCK", "Luck"},
                                    {"UI_Free", "Free"},
                                    {"UI_Sale", "Sale"},
                                    {"UI_InStock", "In stock"},
                                    {"UI_Locked", "Locked"},
                                    {"UI_FMLvl", "Level %d"},
                                    {"UI_PSPch", "Buy"},
                                    {"UI_PSPchCnt", "Take"}});
        uitest::UseLanguage(0);
        // The catalogue text is parsed and built into a symbol chunk and a record chunk, which
        // then go in through the database's stream loaders. A mistake in kCatalogue stops the test
        // here with the parser's message.
        crapw::Source s;
        std::string error;
        ASSERT_TRUE(crapw::ParseSource(kCatalogue, &s, &error)) << error;
        const crapw::Chunks chunks = crapw::Build(s, 0);
        FE_CrAPDB::LoadSymbolsfromStream(CrAPTestChunk(FourCC("CR_S"), chunks.symbols));
        FE_CrAPDB::LoadDBfromStream(CrAPTestChunk(FourCC("CR_A"), chunks.records));
        FE_CrAPDBMgr()->SetCurrentGender(0);
        profile->InitCrAPItemBitArrays();
        // Fills the sale tables with -1 for both genders, all three kinds and all five places, so
        // no item starts on sale. The popup test later overwrites one entry with zeros, which are
        // real indices and not an empty mark.
        for (int g = 0; g < 2; ++g)
            for (int k = 0; k < 3; ++k) {
                manager.sale.category[g][k] = -1;
                for (int j = 0; j < 5; ++j) manager.sale.subIndex[g][k][j] = manager.sale.entry[g][k][j] = -1;
            }
        profile->mNumTokens = 0;
        // Clears every place of the token tables and not just those in use. Asset -1 means the
        // token is free; kind 0 is a real attribute (power), so the kind alone cannot mark an
        // unused place.
        for (int i = 0; i < UserInfo::kMaxTokens; ++i) {
            profile->mTokenAssets[i] = -1;
            profile->mTokenKinds[i] = 0;
        }
        // Asset 0 is the Red cap, so an empty wear slot has to be -1 and not 0.
        for (int s2 = 0; s2 < CrAPInfo_t::kNumWearSlots; ++s2) info->equipped[s2] = -1;

        UIProShopMenu& m = gUIProShopMenu;
        // The menu is a global, so the state left by an earlier test is cleared before Init. The
        // behaviour and the other fields are set after Init, so that they hold whatever Init does
        // to them.
        m.mState = 0;
        m.Init();
        m.mpBehavior = &behavior;
        // An arbitrary number that the tests find again as the flow argument of the recorded
        // calls, as in "OnInit 7".
        m.mFlowScreen = 7;
        m.mTokenPopupOpen = 0;
        m.mTokenRow = 0;
        // The popup works on the cap: a token put in a row gets this item as its asset.
        m.mTokenItemId = kCap;
    }
    void TearDown() override {
        gUIProShopMenu.Close();
        gUIFaceMold.Close();
        FE_CrAPDBMgr()->CloseModule();
        PasswordManager::SetDefaults();
        // The manager it points to is a member of this fixture and is about to be destroyed.
        FE_manager = nullptr;
        ZifRuntimeTest::TearDown();
    }
    // A list of n items with the cursor on item 0.
    void List(int32_t n) {
        // The count is set first and the menu parameters and cursor are then set up again, so
        // nothing of a longer earlier list remains. Tests call this again in mid-run to change the
        // length, also with n = 0.
        UIProShopMenu& m = gUIProShopMenu;
        m.SetElemCount(n);
        m.InitMenuParams();
        m.mCursor.ListReset();
        m.ActivateItem(0);
    }
    // Appends a token, so its index is the number of Token calls before it; the tests compare
    // those indices with mRowTokens. The asset is an item number or -1 for a free token. There is
    // no bounds check, so a test must stay below UserInfo::kMaxTokens.
    void Token(int kind, int asset) {
        const int i = profile->mNumTokens++;
        profile->mTokenKinds[i] = static_cast<int8_t>(kind);
        profile->mTokenAssets[i] = static_cast<int16_t>(asset);
    }
    // Gives the name last written to a popup row, with rows counted from 0. A row not written
    // since the log was cleared reads as "<unset>".
    std::string RowName(int row) const {
        return movie.Value("/psmu/psmu/token/m" + std::to_string(row) + "/txtName");
    }

    FE_Manager_t manager{};
    UserInfo* profile = nullptr;
    CrAPInfo_t* info = nullptr;
    RecordingBehavior behavior;
    PropertyMovie movie;
};

TEST_F(ProShopMenu, CursorStopsAtBothEndsWithTheRefusalSound) {
    UIProShopMenu& m = gUIProShopMenu;
    List(10);
    ASSERT_EQ(m.CurrentIndex(), 0);
    // Sound 2 is the refusal and sound 0 a move that worked. The counts run on through the test,
    // so the second refusal is expected as 2 and not 1.
    GaudLog sounds;
    m.HandleInput(UIProShopMenu::kUp);
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound 2"), 1) << "UP on the first item";
    EXPECT_EQ(m.CurrentIndex(), 0);
    // Nine moves take the cursor from item 0 to item 9, the last of ten, so the next DOWN is the
    // first to be refused.
    for (int i = 0; i < 9; ++i) m.HandleInput(UIProShopMenu::kDown);
    EXPECT_EQ(m.CurrentIndex(), 9);
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound 0"), 9);
    m.HandleInput(UIProShopMenu::kDown);
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound 2"), 2) << "DOWN on the last item";
    EXPECT_EQ(m.CurrentIndex(), 9) << "the highlight stays";
    EXPECT_EQ(behavior.calls.back(), "OnMoveSelection 9 7") << "a refused move still reports the selection";

    // The scroll bar: ten rows, seven shown; the counter follows the cursor.
    EXPECT_EQ(movie.Value("iPSMenu.scrbar.MaxVal"), "3");
    // A page is the seven visible rows. The largest value is the number of rows that do not fit:
    // 10 - 7 = 3.
    EXPECT_EQ(movie.Value("iPSMenu.scrbar.LargeChange"), "7");
    EXPECT_EQ(movie.Value("iPSMenu.scrbar.Value"), std::to_string(m.mCursor.mFirstRow));
    EXPECT_GT(m.mCursor.mFirstRow, 0) << "the window scrolled down";
    EXPECT_EQ(movie.Value("/psmu/psmu/scrbar/txtCount"), "10/10");
    EXPECT_TRUE(movie.Has("RefreshScrollBar iPSMenu"));

    // A short list never gives the bar a negative range.
    List(3);
    // Three rows in a window of seven would give 3 - 7 = -4, which must be held at 0. The cursor
    // is now on index 1, and the counter counts from one, hence "2/3".
    m.HandleInput(UIProShopMenu::kDown);
    EXPECT_EQ(movie.Value("iPSMenu.scrbar.MaxVal"), "0");
    EXPECT_EQ(movie.Value("/psmu/psmu/scrbar/txtCount"), "2/3");
}

TEST_F(ProShopMenu, TheBehaviourFiltersInputAndGroupChangesRaiseTheFlag) {
    UIProShopMenu& m = gUIProShopMenu;
    List(4);
    // The behaviour turns CROSS into DOWN; the menu goes on with the changed code.
    behavior.replaceCode = UIProShopMenu::kCross;
    behavior.replacement = UIProShopMenu::kDown;
    m.HandleInput(UIProShopMenu::kCross);
    EXPECT_EQ(m.CurrentIndex(), 1);
    // A behaviour that keeps the button stops the menu.
    behavior.passOn = false;
    m.HandleInput(UIProShopMenu::kDown);
    EXPECT_EQ(m.CurrentIndex(), 1);
    behavior.passOn = true;

    // The cursor is still on item 1 from the CROSS that was turned into DOWN. Previous is passed
    // on as direction -1 and next as 1, and the two calls must be the last two recorded.
    m.HandleInput(UIProShopMenu::kPrevInGroup);
    m.HandleInput(UIProShopMenu::kNextInGroup);
    EXPECT_EQ(behavior.calls[behavior.calls.size() - 2], "ChangeItemInGroup 1 -1 kz 1");
    EXPECT_EQ(behavior.calls.back(), "ChangeItemInGroup 1 1 kz 1");
    // The flag was 1 inside both calls and is down again afterwards. The menu itself leaves the
    // cursor alone; picking another item of the group is left to the behaviour.
    EXPECT_EQ(m.mChangingInGroup, 0);
    EXPECT_EQ(m.CurrentIndex(), 1);

    // Without items the group buttons and moves do nothing; without a behaviour nothing at all.
    List(0);
    // List itself may have reported a selection, so the record is emptied before the presses that
    // must add nothing.
    behavior.calls.clear();
    m.HandleInput(UIProShopMenu::kNextInGroup);
    m.HandleInput(UIProShopMenu::kDown);
    EXPECT_TRUE(behavior.calls.empty());
    List(4);
    m.mpBehavior = nullptr;
    GaudLog sounds;
    m.HandleInput(UIProShopMenu::kDown);
    EXPECT_EQ(m.CurrentIndex(), 0);
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound"), 0);
}

TEST_F(ProShopMenu, GoAndClipUpdatesReachTheBehaviour) {
    UIProShopMenu& m = gUIProShopMenu;
    // Turned off here so that the item sequence callback further down has a hidden state to write
    // to the toggle icons.
    gUIFaceMold.mShowToggleIcons = 0;
    m.mGo = 1;
    UIProShopMenu::NotifyGo_func(&m);
    EXPECT_EQ(behavior.calls.back(), "OnInit 7");
    // A handled "go" is marked with -1, so the request counts as used up.
    EXPECT_EQ(m.mGo, -1);
    // The clip update takes its arguments from these two fields, which have to be filled before
    // the callback runs.
    m.mClipItemIndex = 5;
    m.mClipName.Set("iPSMenu.menu.m3");
    UIProShopMenu::NotifyClipUpdate_func(&m);
    EXPECT_EQ(behavior.calls.back(), "UpdateMovieClip 5 iPSMenu.menu.m3 7");
    UIProShopMenu::SetCurrentItemSequence_func(nullptr, true, nullptr);
    EXPECT_EQ(movie.Value("/psmu/psmu/toggleIcons/_visible"), "0");
    List(0);
    // The "no results" clip is shown and hidden through its alpha: 100 for an empty list, 0 as
    // soon as there are items.
    UIProShopMenu::CheckNoResults_func(nullptr, true, nullptr);
    EXPECT_EQ(movie.Value("/psmu/psmu/nores/_alpha"), "100");
    List(2);
    UIProShopMenu::CheckNoResults_func(nullptr, true, nullptr);
    EXPECT_EQ(movie.Value("/psmu/psmu/nores/_alpha"), "0");

    // Without a behaviour "go" and clip updates do nothing.
    m.mpBehavior = nullptr;
    behavior.calls.clear();
    m.mGo = 1;
    UIProShopMenu::NotifyGo_func(&m);
    UIProShopMenu::NotifyClipUpdate_func(&m);
    EXPECT_TRUE(behavior.calls.empty());
    // The request stays at 1, since it is only marked as used when a behaviour has received it.
    EXPECT_EQ(m.mGo, 1);
}

TEST_F(ProShopMenu, TokenPopupWithoutTokensShowsFourEmptyRowsAndStaysEmpty) {
    UIProShopMenu& m = gUIProShopMenu;
    {
        // An empty list opens no popup.
        List(0);
        // The refusal has to be visible in the diagnostics as well, not only in the missing popup
        // frame.
        DiagCapture diag;
        m.ShowTokenPopup();
        EXPECT_FALSE(movie.Has("gotoAndStop iPSMenu lTokensOn"));
        EXPECT_TRUE(diag.contains("empty list"));
    }
    List(1);
    m.ShowTokenPopup();
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(RowName(r), "None");
        EXPECT_EQ(movie.Value("/psmu/psmu/token/m" + std::to_string(r) + "/icon1/txt"), "-");
        EXPECT_TRUE(movie.Has("game_loadMovie /psmu/psmu/token/m" + std::to_string(r) + "/icon1,bi_none"));
    }
    EXPECT_TRUE(movie.Has("gotoAndStop iPSMenu lTokensOn"));
    // With this flag up the buttons go to the token rows and not to the item list.
    m.mTokenPopupOpen = 1;
    // Clearing the log lets "<unset>" below prove that neither press drew the row again.
    movie.Clear();
    m.HandleInput(UIProShopMenu::kRight);
    m.HandleInput(UIProShopMenu::kLeft);
    EXPECT_EQ(m.mRowTokens[0], -1);
    EXPECT_EQ(movie.Value("/psmu/psmu/token/m0/txtName"), "<unset>") << "the row is not redrawn";
    // The log was cleared before the two presses, so these values were written by them: the nine
    // rows of the token distribution are drawn again even though no token could be placed.
    for (int k = 0; k < 9; ++k) {
        const std::string row = "/psmu/psmu/binfo/m" + std::to_string(k);
        EXPECT_EQ(movie.Value(row + "/txtFree"), "x0");
        EXPECT_TRUE(movie.Has("game_loadMovie " + row + "/tokens/icon1,bi_none"));
    }
}

TEST_F(ProShopMenu, TokenRowsCycleThroughNoneAndReplaceTheirToken) {
    UIProShopMenu& m = gUIProShopMenu;
    List(1);
    Token(11, kCap);  // 0: luck, on the cap
    Token(0, -1);     // 1: power, free
    Token(3, -1);     // 2: strike, free
    Token(3, kPolo);  // 3: strike, on the polo (not the popup's item)
    m.ShowTokenPopup();
    // mRowTokens holds indices into the profile's token tables, not attributes. Row 0 holds token
    // 0, whose attribute is 11; an empty row holds -1.
    EXPECT_EQ(m.mRowTokens[0], 0);
    EXPECT_EQ(m.mRowTokens[1], -1) << "only tokens on the popup's item are shown";
    EXPECT_EQ(RowName(0), "Luck");
    EXPECT_EQ(movie.Value("/psmu/psmu/token/m0/icon1/txt"), "11");
    m.mTokenPopupOpen = 1;

    // 11 -> none -> 0.
    m.HandleInput(UIProShopMenu::kRight);
    EXPECT_EQ(m.mRowTokens[0], -1);
    EXPECT_EQ(profile->mTokenAssets[0], -1) << "the luck token is free again";
    EXPECT_EQ(RowName(0), "None");
    m.HandleInput(UIProShopMenu::kRight);
    // Power is attribute 0 but token 1 of the profile, so the row now reads 1 while its name is
    // that of attribute 0.
    EXPECT_EQ(m.mRowTokens[0], 1);
    EXPECT_EQ(profile->mTokenAssets[1], kCap);
    EXPECT_EQ(RowName(0), "Power");

    // RIGHT from power: no free token of 1 or 2, the strike token 2 replaces it and power is freed.
    m.HandleInput(UIProShopMenu::kRight);
    // The search passes attributes 1 and 2, of which there are no tokens, and stops at 3. Tokens 2
    // and 3 both have that attribute, but only token 2 is free. The power token it replaces must
    // get -1 back, or it would stay tied to the cap with no row showing it.
    EXPECT_EQ(m.mRowTokens[0], 2);
    EXPECT_EQ(profile->mTokenAssets[2], kCap);
    EXPECT_EQ(profile->mTokenAssets[1], -1);
    EXPECT_EQ(profile->mTokenAssets[3], kPolo) << "a token on another item is never taken";

    // UP on the first row and DOWN on the fourth do nothing; rows between move with their frames.
    m.HandleInput(UIProShopMenu::kUp);
    EXPECT_EQ(m.mTokenRow, 0);
    // Five presses from row 0 are two more than needed to reach row 3, so the surplus shows that
    // the cursor stops there and does not wrap.
    for (int i = 0; i < 5; ++i) m.HandleInput(UIProShopMenu::kDown);
    EXPECT_EQ(m.mTokenRow, 3);
    // The row that is left goes to frame "ia" and the row that is entered goes to frame "a".
    EXPECT_TRUE(movie.Has("gotoAndStop /psmu/psmu/token/m2 ia"));
    EXPECT_TRUE(movie.Has("gotoAndStop /psmu/psmu/token/m3 a"));

    // LEFT on the empty fourth row starts from 11 downwards: the luck token (free) is taken.
    m.HandleInput(UIProShopMenu::kLeft);
    // Token 1 (power) is free too, but going down from 11 meets the luck token first.
    EXPECT_EQ(m.mRowTokens[3], 0);
    EXPECT_EQ(profile->mTokenAssets[0], kCap);
}

TEST_F(ProShopMenu, DistributionCountsTokensOfTheWornItemOnly) {
    UIProShopMenu& m = gUIProShopMenu;
    // Two tokens of one attribute on the same item must fill two icons of the same row, the third
    // staying empty.
    Token(0, kCap);
    Token(0, kCap);
    Token(4, kHat);   // the hat shares the cap's slot and is not worn
    Token(3, -1);
    Token(3, -1);
    // Only the cap is worn. The hat's token must therefore not show in the accuracy row, although
    // both items belong to slot 0.
    info->equipped[0] = kCap;
    m.RefreshTokensDistribution();
    // Row 0 is power, row 1 accuracy (4), row 2 strike (3).
    EXPECT_TRUE(movie.Has("game_loadMovie /psmu/psmu/binfo/m0/tokens/icon1,bi_00"));
    EXPECT_TRUE(movie.Has("game_loadMovie /psmu/psmu/binfo/m0/tokens/icon2,bi_00"));
    EXPECT_TRUE(movie.Has("game_loadMovie /psmu/psmu/binfo/m0/tokens/icon3,bi_none"));
    EXPECT_TRUE(movie.Has("game_loadMovie /psmu/psmu/binfo/m1/tokens/icon1,bi_none"));
    EXPECT_TRUE(movie.Has("game_loadMovie /psmu/psmu/binfo/m2/freeIcon,bi_03"));
    // Both strike tokens have asset -1, so they count as free. The two power tokens are on the
    // cap, so their row shows x0.
    EXPECT_EQ(movie.Value("/psmu/psmu/binfo/m2/txtFree"), "x2");
    EXPECT_EQ(movie.Value("/psmu/psmu/binfo/m0/txtFree"), "x0");

    movie.Clear();
    // Changing the worn item alone moves the display: the cap's two power icons go and the hat's
    // accuracy icon appears, with no token touched.
    info->equipped[0] = kHat;
    m.RefreshTokensDistribution();
    EXPECT_TRUE(movie.Has("game_loadMovie /psmu/psmu/binfo/m0/tokens/icon1,bi_none")) << "the cap is off";
    EXPECT_TRUE(movie.Has("game_loadMovie /psmu/psmu/binfo/m1/tokens/icon1,bi_04"));
}

TEST_F(ProShopMenu, TokensWithABadAttributeOrAssetCountAsUnplaced) {
    UIProShopMenu& m = gUIProShopMenu;
    List(1);
    Token(13, kCap);  // 0: no such attribute, on the cap
    Token(0, 999);    // 1: power, on an asset the catalogue does not hold
    Token(-4, -1);    // 2: no such attribute, free
    info->equipped[0] = kCap;
    // Captures from before the popup opens, because both bad tokens are reported while it is being
    // filled.
    DiagCapture diag;
    m.ShowTokenPopup();
    EXPECT_EQ(m.mRowTokens[0], -1) << "the token of attribute 13 is not shown on the cap";
    EXPECT_TRUE(diag.contains("attribute 13"));
    EXPECT_TRUE(diag.contains("asset 999"));
    m.RefreshTokensDistribution();
    // The token says it is on asset 999, but no such item exists, so it is counted as free and not
    // lost to the player.
    EXPECT_EQ(movie.Value("/psmu/psmu/binfo/m0/txtFree"), "x1") << "the power token counts as free";
    EXPECT_TRUE(movie.Has("game_loadMovie /psmu/psmu/binfo/m0/tokens/icon1,bi_none"));

    // The power token can be placed; the bad-attribute tokens are never taken.
    m.mTokenPopupOpen = 1;
    m.HandleInput(UIProShopMenu::kRight);
    // The power token is taken although its asset was 999 and not -1, and its asset becomes the
    // cap. Token 2 has asset -1 but attribute -4, so being free is not enough to be picked.
    EXPECT_EQ(m.mRowTokens[0], 1);
    EXPECT_EQ(profile->mTokenAssets[1], kCap);
    EXPECT_EQ(profile->mTokenAssets[2], -1);
    // Going back the other way must not reach the tokens of attribute 13 or -4 either, whatever
    // the row ends on.
    m.HandleInput(UIProShopMenu::kLeft);
    m.HandleInput(UIProShopMenu::kLeft);
    EXPECT_NE(m.mRowTokens[0], 0);
    EXPECT_NE(m.mRowTokens[0], 2);

    // A token count beyond the tables is held to them.
    diag.clear();
    // Only the count is raised; the tables keep their size. SetUp filled all their places, so a
    // walk up to their end reads known values.
    profile->mNumTokens = 600;
    m.RefreshTokensDistribution();
    EXPECT_TRUE(diag.contains("600 tokens"));
}

TEST_F(ProShopMenu, ItemBoxTexts) {
    UIProShopMenu& m = gUIProShopMenu;
    // The arguments are name, price, sale price, three texts and the availability, where 0 is in
    // stock and 1 is locked. The prices are only compared with "Free" and with an empty text, so
    // the test does not depend on how money is written.
    m.SetMenuItemBoxInfo("Red cap", 100, 60, "Brand", "Red", "", 0);
    EXPECT_EQ(movie.Value("/psmu/psmu/descClip/txtName"), "Red cap");
    EXPECT_NE(movie.Value("/psmu/psmu/descClip/txtPrice"), "Free");
    EXPECT_NE(movie.Value("/psmu/psmu/descClip/saleClip/text/txtPrice"), "");
    EXPECT_EQ(movie.Value("/psmu/psmu/descClip/saleClip/text/txtSale"), "Sale");
    EXPECT_EQ(movie.Value("/psmu/psmu/descClip/txtAvail"), "In stock");
    m.SetMenuItemBoxInfo("Free cap", 0, 0, "", "", "Level 3", 1);
    // A price of 0 shows the word and not a zero, and a sale price of 0 empties the sale label
    // left by the call before.
    EXPECT_EQ(movie.Value("/psmu/psmu/descClip/txtPrice"), "Free");
    EXPECT_EQ(movie.Value("/psmu/psmu/descClip/saleClip/text/txtSale"), "");
    EXPECT_EQ(movie.Value("/psmu/psmu/descClip/txtAvail"), "Locked");
    m.SetMenuItemBoxInfo("x", 0, 0, "", "", "", 7);
    EXPECT_EQ(movie.Value("/psmu/psmu/descClip/txtAvail"), "Locked") << "other availabilities leave it";

    // The level text takes one integer; any other text from the disc is shown as it stands.
    struct Case {
        const char* text;
        long level;
        const char* shown;
        bool diagnosed;
    };
    for (const Case& c : {Case{"Level %d", 3, "Level 3", false}, Case{"Level %d", 0, "", false},
                          Case{"Lv %s", 2, "Lv %s", true}, Case{"Lv %d %d", 2, "Lv %d %d", true}}) {
        SCOPED_TRACE(c.text);
        // Replaces the level string for each case; the language is then selected again before the
        // menu reads it.
        uitest::KeepStringTable(0, {{"UI_FMLvl", c.text}});
        uitest::UseLanguage(0);
        DiagCapture diag;
        m.SetMenuItemBoxModInfo(c.level, -1, 0, -1, 0);
        EXPECT_EQ(movie.Value("/psmu/psmu/descClip/txtLevel"), c.shown);
        EXPECT_EQ(!diag.lines().empty(), c.diagnosed);
    }

    // One modifier takes the middle icon, two the outer ones.
    movie.Clear();
    // Attribute 9 is the only modifier, as -1 stands for none. The icon name is the attribute in
    // two digits: bi_09.
    m.SetMenuItemBoxModInfo(1, 9, 1, -1, 0);
    EXPECT_EQ(movie.Value("/psmu/psmu/descClip/iconM/_visible"), "1");
    EXPECT_EQ(movie.Value("/psmu/psmu/descClip/iconL/_visible"), "0");
    EXPECT_TRUE(movie.Has("game_loadMovie /psmu/psmu/descClip/iconM,bi_09"));
    // Attribute 0 is a real modifier here, so the menu must test for -1 and not for zero when it
    // decides between one icon and two.
    m.SetMenuItemBoxModInfo(1, 0, 1, 11, 1);
    EXPECT_EQ(movie.Value("/psmu/psmu/descClip/iconL/_visible"), "1");
    EXPECT_EQ(movie.Value("/psmu/psmu/descClip/iconR/_visible"), "1");
    EXPECT_EQ(movie.Value("/psmu/psmu/descClip/iconM/_visible"), "0");
    EXPECT_TRUE(movie.Has("game_loadMovie /psmu/psmu/descClip/iconR,bi_11"));
}

TEST_F(ProShopMenu, IndicatorsAndSponsorIcons) {
    UIProShopMenu& m = gUIProShopMenu;
    // The third flag is owned and the fourth is free. This item is both owned and equipped, and
    // the two marks exclude each other.
    m.SetMenuItemStatIndicators("c", false, true, true, false, true, true, false);
    EXPECT_EQ(movie.Value("c/own/sub/_visible"), "0") << "an equipped item shows equipped, not owned";
    EXPECT_EQ(movie.Value("c/equip/sub/_visible"), "1");
    EXPECT_EQ(movie.Value("c/sale/sub/_visible"), "1");
    EXPECT_TRUE(movie.Has("gotoAndStop c/freeClip ia"));
    struct Case {
        int language;
        const char* frame;
    };
    // Languages 1, 2 and 3 have frames of their own, numbered in the opposite order (a3, a2, a1);
    // 0 and 5 share a0.
    for (const Case& c : {Case{0, "a0"}, Case{1, "a3"}, Case{2, "a2"}, Case{3, "a1"}, Case{5, "a0"}}) {
        uitest::UseLanguage(c.language);
        m.SetMenuItemStatIndicators("c", false, false, true, true, false, false, false);
        // Compares the last logged line, since Has would also find a frame from an earlier round.
        // The free clip must therefore stay the last thing this call logs.
        EXPECT_TRUE(movie.lines.back() == std::string("gotoAndStop c/freeClip ") + c.frame) << c.language;
        EXPECT_EQ(movie.Value("c/own/sub/_visible"), "0") << "a free item is not shown as owned";
    }
    // A first value of -2 hides the whole token group, while -1 in the next call only leaves a
    // single place without an icon.
    m.SetMenuItemTokenIndicators("c", -2, 0, 0, 0);
    EXPECT_EQ(movie.Value("c/tokens/_visible"), "0");
    m.SetMenuItemTokenIndicators("c", 4, -1, 40, -1);
    EXPECT_EQ(movie.Value("c/tokens/_visible"), "1");
    EXPECT_TRUE(movie.Has("game_loadMovie c/tokens/icon1,bi_04"));
    // Attribute 40 would ask for a picture that does not exist, so it gets the empty icon just as
    // -1 does.
    EXPECT_TRUE(movie.Has("game_loadMovie c/tokens/icon3,bi_none")) << "no icon exists past attribute 11";

    m.SetSponsorIcon("spon_03");
    EXPECT_EQ(movie.Value("iPSMenu.descClip.sponw._visible"), "1");
    EXPECT_TRUE(movie.Has("game_loadMovie iPSMenu.descClip.sponb,spon_03"));
    m.SetSponsorIcon("");
    EXPECT_EQ(movie.Value("iPSMenu.descClip.sponb._visible"), "0");
}

TEST_F(ProShopMenu, PurchasePopupWrapsHitsAndChooses) {
    UIProShopPopup& p = gUIProShopPopup;
    // The popup is a global too and SetUp does not touch it, so its state and choice are set here
    // before any input.
    p.mState = 0;
    p.Init();
    p.mChoice = 0;
    p.mChoiceCount = 3;
    GaudLog sounds;
    // With three choices, 0 - 1 wraps to 2, unlike the item list and the token rows, which stop at
    // their ends.
    p.HandleInput(UIProShopMenu::kUp);
    EXPECT_EQ(p.mChoice, 2) << "UP from buy goes to cancel";
    p.HandleInput(UIProShopMenu::kDown);
    EXPECT_EQ(p.mChoice, 0) << "DOWN from cancel goes to buy";
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound 0"), 2);
    EXPECT_TRUE(movie.Has("gotoAndStop /pspu/pspu/box/m2 a"));

    // Boxes: the box at (100, 50); buttons centred at their own position plus the box's, 80 x 20.
    movie.floats = {{"/pspu/pspu/box/_x", 100.0f},       {"/pspu/pspu/box/_y", 50.0f},
                    {"/pspu/pspu/box/m0/_width", 80.0f}, {"/pspu/pspu/box/m0/_height", 20.0f},
                    {"/pspu/pspu/box/m1/_y", 30.0f},     {"/pspu/pspu/box/m1/_width", 80.0f},
                    {"/pspu/pspu/box/m1/_height", 20.0f}, {"/pspu/pspu/box/m2/_y", 60.0f},
                    {"/pspu/pspu/box/m2/_width", 80.0f}, {"/pspu/pspu/box/m2/_height", 20.0f}};
    // Button 1 has its centre at (100 + 0, 50 + 30) = (100, 80), so this is a hit in the middle. A
    // hit returns 0 and selects the button.
    EXPECT_EQ(p.HandleMouseInput(100.0f, 80.0f), 0);
    EXPECT_EQ(p.mChoice, 1);
    // Button 2 is centred at (100, 110) and reaches 40 to each side and 10 up and down: x 60 to
    // 140, y 100 to 120. The edges count as inside.
    EXPECT_EQ(p.HandleMouseInput(140.0f, 120.0f), 0) << "the corner of the last box is inside";
    EXPECT_EQ(p.mChoice, 2);
    // The opposite corner of button 0, which is centred at (100, 50): 100 - 40 = 60 and 50 - 10 =
    // 40.
    EXPECT_EQ(p.HandleMouseInput(60.0f, 40.0f), 0);
    EXPECT_EQ(p.mChoice, 0);
    p.mState = ZifScreenSubscriber::kClosed;
    // One unit to the right of the edge at 140. The choice must stay as it was when nothing is
    // hit.
    EXPECT_EQ(p.HandleMouseInput(141.0f, 50.0f), 1) << "no hit on a closed popup passes the pointer on";
    EXPECT_EQ(p.mChoice, 0);

    // The texts of the current item, at its sale price.
    UIFaceMold& e = gUIFaceMold;
    // Category 0, subcategory 0 holds the cap and the hat, hence 2. The popup takes its item from
    // the menu's cursor, so the menu is given the same count and put on entry 0, the cap.
    ASSERT_EQ(e.SetupListCacheForCatAndSubCat(0, 0), 2);
    gUIProShopMenu.SetElemCount(2);
    gUIProShopMenu.mCursor.ListReset();
    gUIProShopMenu.ActivateItem(0);
    e.mNewUser = 0;
    // The command's name is arbitrary here; the call is used to make the popup fill in its texts.
    p.FSCommand("anything", "");
    EXPECT_EQ(movie.Value("/pspu/pspu/box/txtBuy"), "Buy");
    EXPECT_EQ(movie.Value("/pspu/pspu/box/txtName"), "Red cap");
    // Kept to compare with the price drawn once the cap is on sale, so the format of money does
    // not matter.
    const std::string retail = movie.Value("/pspu/pspu/box/txtPrice");
    const int k = FE_CrAP_SaleKindIndexOfCategory(0);
    // Puts the cap on sale for gender 0: category 0, first subcategory, first entry. Its price
    // then changes from 100 to the 60 given in the catalogue.
    manager.sale.category[0][k] = 0;
    manager.sale.subIndex[0][k][0] = 0;
    manager.sale.entry[0][k][0] = 0;
    e.mNewUser = 1;
    p.FSCommand("anything", "");
    EXPECT_EQ(movie.Value("/pspu/pspu/box/txtBuy"), "Take");
    EXPECT_NE(movie.Value("/pspu/pspu/box/txtPrice"), retail) << "on sale the sale price is shown";
    e.mNewUser = 0;

    // Cancel buys nothing; accept clears the help and closes.
    const uint32_t money = profile->GetUserMoney();
    // The pointer check above left the popup closed, so it is opened again for CROSS to act on the
    // current choice.
    p.mState = ZifScreenSubscriber::kOpen;
    p.mChoice = UIProShopPopup::kCancel;
    p.HandleInput(UIProShopMenu::kCross);
    EXPECT_EQ(profile->GetUserMoney(), money);
    // Unchanged money alone would not rule out an item given for nothing, so the cap's owned bit
    // is checked too.
    EXPECT_FALSE(FE_CrAP_TestItemBit(info->ownedBits, kCap));
    EXPECT_TRUE(movie.Has("ClearHelpText _root.iTbox "));
    // The state is a set of bits, and the test asks only that closing has begun, not that it has
    // finished.
    EXPECT_NE(p.mState & ZifScreenSubscriber::kClosing, 0u);
}

}  // namespace
