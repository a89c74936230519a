// The pro-shop menu's three behaviours on a small catalogue made by the create-a-player writer: the shop's
// subcategory switching (clubs from index 1, wrapping) and the screens that ignore it, buying, previewing
// and the sell question (its price, the worn-item refusal, the question text read from the language data
// only as a two-text format), the help key of a worn shirt, the group buttons and their repeat guard, the
// head-start preset a list position picks, and the my-skills token popup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "career/PasswordManager.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FEManager.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldShop.h"
#include "customise/UIProShopMenu.h"
#include "createplayer/CrAPVitals.h"
#include "graphics/LLDisp_Gc.h"
#include "savegame/MemCardDialogs.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/FrontEndMovieLog.h"
#include "tests/support/GaudLog.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/UICheckedFormat.h"
#include "uiruntime/ZifStreamSupport.h"

namespace {

constexpr long kLeft = 1, kRight = 2, kTriangle = 16, kCross = 256, kCircle = 1024;

// Records (sponsor 16 unless given): 0 Free cap (no sponsor), 1 Red cap (group with 2 Blue cap and 3 Green
// cap), 4 Big hat (retail 250, sponsor 1), 5 Locked hat (with a message), 6 Polo (a shirt, group with
// 7 Blue polo), 8-13 clubs in six subcategories.
constexpr const char* kCatalogue =
    "item \"Free cap\" cat=0 sub=\"Caps\" slot=0 level=0 sponsor=-1 lock=4:0\n"
    "item \"Red cap\" cat=0 sub=\"Caps\" slot=0 level=1 price=100 lock=4:0\n"
    "variant \"Blue cap\"\n"
    "variant \"Green cap\"\n"
    "item \"Big hat\" cat=0 sub=\"Caps\" slot=0 level=1 price=250 sponsor=1 lock=4:0\n"
    "item \"Locked hat\" cat=0 sub=\"Visors\" slot=0 level=1 price=50 lock=12:0 msg=\"Win a cup first\"\n"
    "item \"Polo\" cat=1 sub=\"Polos\" slot=1 level=1 price=40 lock=4:0\n"
    "variant \"Blue polo\"\n"
    "item \"Driver\" cat=12 sub=\"Drivers\" slot=45 level=1 price=10 lock=4:0\n"
    "item \"Wood\" cat=12 sub=\"Woods\" slot=46 level=1 price=10 lock=4:0\n"
    "item \"Iron\" cat=12 sub=\"Irons\" slot=47 level=1 price=10 lock=4:0\n"
    "item \"Wedge\" cat=12 sub=\"Wedges\" slot=48 level=1 price=10 lock=4:0\n"
    "item \"Putter\" cat=12 sub=\"Putters\" slot=49 level=1 price=10 lock=4:0\n"
    "item \"Shaft\" cat=12 sub=\"Shafts\" slot=50 level=1 price=10 lock=4:0\n";

class ProShopBehaviors : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        profile = GetUserInfo(0);
        info = profile->GetCrAPInfo();
        ASSERT_NE(info, nullptr);
        PasswordManager::SetDefaults();
        manager = FE_Manager_t{};
        FE_manager = &manager;
        FE_CrAPDBMgr()->InitModule();
        FECrAPLoader::GetInstance()->Reset();
        sbGroupingEnabled = 1;
        uitest::KeepStringTable(0, {{"UI_FMCfrmSell", "Sell %s for %s?"},
                                    {"UI_UnequipSell", "Take it off first"},
                                    {"UI_Shirt", "Shirts"}});
        uitest::UseLanguage(0);
        UIFaceMold& e = gUIFaceMold;
        e.mState = 0;
        e.mNewUser = 0;
        e.mMode = 1;
        e.mLayout = 1;
        e.mCurrentFlowScreen = 1;
        e.mProShopSubIndex = 0;
        e.mLastEquippedAsset = e.mLastUnequippedAsset = -1;
        e.Init();
        gUIProShopMenu.mTokenPopupOpen = 0;
        gUIProShopMenu.mTokenRow = 0;
        gUIMemCardConfirmPopup.sMessage[0] = '\0';
        gUIMemCardMenuPopup.mQuestion = "";
        gUIMemCardMenuPopup.mCallbacks[0] = nullptr;
        PSMBehavior_ProShop::lastDirFrameCounter = 0;
        PSMBehavior_ProShop::lastDirection = 0;
        gDisplayFrameCounter = 1000;
        gFE_CrAP_Filter.master = 0;

        crapw::Source s;
        std::string error;
        ASSERT_TRUE(crapw::ParseSource(kCatalogue, &s, &error)) << error;
        s.icons = {{1, 100}, {4, 101}};
        const crapw::Chunks chunks = crapw::Build(s, 0);
        FE_CrAPDB::LoadSymbolsfromStream(CrAPTestChunk(FourCC("CR_S"), chunks.symbols));
        FE_CrAPDB::LoadDBfromStream(CrAPTestChunk(FourCC("CR_A"), chunks.records));
        FE_CrAP_LoadAssetMapFromStream(CrAPTestChunk(FourCC("CR_M"), chunks.iconMap));
        FE_CrAPDBMgr()->SetCurrentGender(0);
        profile->InitCrAPItemBitArrays();
        for (int g = 0; g < 2; ++g)
            for (int k = 0; k < 3; ++k) {
                manager.sale.category[g][k] = -1;
                for (int j = 0; j < 5; ++j) manager.sale.subIndex[g][k][j] = manager.sale.entry[g][k][j] = -1;
            }
    }
    void TearDown() override {
        gUIFaceMold.Close();
        FE_CrAPDBMgr()->CloseModule();
        PasswordManager::SetDefaults();
        FE_manager = nullptr;
        ZifRuntimeTest::TearDown();
    }
    // The list of (category, subcategory index) with the menu's cursor on `position`.
    void List(short category, long subIndex, int32_t position = 0) {
        gUIFaceMold.SetupListCacheForCatAndSubCat(category, subIndex);
        Point(position);
    }
    void Point(int32_t position) {
        gUIProShopMenu.SetElemCount(gUIFaceMold.GetProShopMenuAssetListCount());
        gUIProShopMenu.ActivateItem(position);
    }
    std::vector<int> Listed() const {
        std::vector<int> out;
        for (int32_t i = 0; i < gUIFaceMold.GetProShopMenuAssetListCount(); ++i)
            out.push_back(gUIFaceMold.GetProShopMenuAssetList()[i]);
        return out;
    }
    // The list position of a record.
    int32_t At(int asset) const {
        const std::vector<int> l = Listed();
        for (size_t i = 0; i < l.size(); ++i)
            if (l[i] == asset) return int32_t(i);
        return -1;
    }
    void Own(long index) { FE_CrAP_SetItemBit(info->ownedBits, index, true); }
    bool Owns(long index) const { return FE_CrAP_TestItemBit(info->ownedBits, index); }
    void Wear(long index, int slot) { info->equipped[slot] = int32_t(index); }
    bool Input(IProShopMenuBehavior& b, long code, long index, long flow) {
        return b.OnInput(code, index, flow);
    }

    FE_Manager_t manager{};
    UserInfo* profile = nullptr;
    CrAPInfo_t* info = nullptr;
    FrontEndMovieLog movie;
};

TEST_F(ProShopBehaviors, OnInitSetsTheTitleAndColourHintOfEachList) {
    char cheer[16] = "Cheer";
    FE_CrAP_AddCustomAnimation(*info, 0, cheer);
    struct Case {
        IProShopMenuBehavior* behaviour;
        long flow;
        const char* title;  // "<unset>": left as it was
        int32_t colourCycle;
        const char* subtitle;  // "<unset>": not written
        bool subtitleHidden;
    };
    const Case cases[] = {
        {&psmHeadStartDef, 3, "UI_HeadStart", 0, "<unset>", true},
        {&psmProShopDef, -1, "UI_Results", 1, "<unset>", true},
        {&psmProShopDef, 0, "<unset>", 1, "<unset>", false},
        {&psmProShopDef, 1, "Shirts", 1, "Polos", false},
        {&psmProShopDef, 4, "UI_FMM_Wrdrb", 0, "<unset>", false},
        {&psmProShopDef, 10, "UI_Clbs", 1, "Drivers", false},
        {&psmProShopDef, 14, "UI_Glvs", 0, "<unset>", true},
        {&psmProShopDef, 18, "UI_Era4", 1, "<unset>", false},
        {&psmProShopDef, 20, "UI_PosReac", 0, "UI_AnimUsing 1/8", false},
        {&psmProShopDef, 21, "UI_NegReac", 0, "UI_AnimUsing 0/8", false},
        {&psmProShopDef, 22, "UI_FetItm", 1, "<unset>", false},
        {&psmProShopDef, 23, "<unset>", 1, "<unset>", false},
        {&psmMySkillsDef, 0, "UI_OwnedItems", 1, "<unset>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flow);
        gUIFaceMold.mProShopSubIndex = 1;
        gUIProShopMenu.mColourCycleHint = 7;
        movie.Clear();
        c.behaviour->OnInit(c.flow);
        EXPECT_EQ(movie.Value("iPSMenu.titleClip.txtTitle"), c.title);
        EXPECT_EQ(gUIProShopMenu.mColourCycleHint, c.colourCycle);
        EXPECT_EQ(movie.Value("iPSMenu.subTitle.txtSubTitle"), c.subtitle);
        EXPECT_EQ(movie.Value("/psmu/psmu/subTitle/_visible"), c.subtitleHidden ? "0" : "<unset>");
        EXPECT_EQ(movie.Value("iPSMenu.scrbar.Enabled"), "1");
    }
}

// The table of contents of the front-end stream: "crap_0100" in both forms and one head-start icon.
void UseTableOfContents() {
    static uint8_t sToc[64];
    std::string toc = "&+crap_&=";
    toc += '\0';
    toc += '\1';
    toc += "&0100&0100_f&+hs_&f_2_03_04_0";
    ASSERT_LT(toc.size(), sizeof sToc);
    std::memcpy(sToc, toc.data(), toc.size());
    GetZifStreamSupport()->SetTableOfContents(sToc, uint32_t(toc.size()));
}

TEST_F(ProShopBehaviors, ItemIconsStartFromThePlaceholderAndTakeOnlyNamesTheStreamHolds) {
    UseTableOfContents();
    List(0, 1);
    info->gender = 1;
    struct Case {
        IProShopMenuBehavior* behaviour;
        int asset;  // -1: list position 3 of the head-start list
        const char* icon;
    };
    const Case cases[] = {
        {&psmMySkillsDef, 1, "crap_0100_f"},  // the female form the stream holds
        {&psmMySkillsDef, 4, "crap_xxxx"},    // 0101 is not in the stream
        {&psmProShopDef, 1, nullptr},         // the viewer's golfer is not ready: the placeholder only
        {&psmHeadStartDef, -1, "hs_f_2_03_04_0"},
    };
    UIFaceMold::selAge = 20;
    sFE_CrAP_SkinToneIndex = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon != nullptr ? c.icon : "placeholder");
        movie.Clear();
        c.behaviour->UpdateMovieClip(c.asset < 0 ? 3 : At(c.asset), "/psmu/psmu/iPSMenu/m2", 1);
        std::vector<std::string> loads;
        for (const std::string& l : movie.lines)
            if (l.rfind("game_loadMovie", 0) == 0 && l.find("/icon,") != std::string::npos)
                loads.push_back(l);
        std::vector<std::string> expected = {"game_loadMovie /psmu/psmu/iPSMenu/m2/icon,crap_xxxx.swf,"};
        if (c.icon != nullptr)
            expected.push_back(std::string("game_loadMovie /psmu/psmu/iPSMenu/m2/icon,") + c.icon + ".swf,");
        EXPECT_EQ(loads, expected);
    }
    UIFaceMold::selAge = 0;
    sFE_CrAP_SkinToneIndex = 0;
    GetZifStreamSupport()->SetTableOfContents(nullptr, 0);
}

TEST_F(ProShopBehaviors, TheCurrentItemFillsTheDescriptionBox) {
    List(0, 0);
    gFE_Group_CurrentAssetIndexTable[FE_CrAPDBMgr()->GetAsset(1)->groupId] = 2;
    List(0, 0);
    FE_CrAP_SetItemBit(info->ownedBits, 0, false);
    struct Case {
        int asset;
        const char* colour;  // the group text
        const char* price;   // "<money>": a money text, not the free text
        const char* brand;
        const char* lockMessage;
        const char* availability;
        const char* sponsorShown;
    };
    const Case cases[] = {
        {2, "2 / 3", "<money>", "UI_Sponsor16", "", "UI_InStock", "0"},            // the second of three caps
        {4, " ", "<money>", "UI_Sponsor1", "", "UI_InStock", "1"},                 // one member, an icon
        {0, " ", "UI_Free", "", "", "UI_InStock", "0"},                            // level 0, no sponsor
        {5, " ", "<money>", "UI_Sponsor16", "Win a cup first", "UI_Locked", "0"},  // locked, its message
    };
    const std::string box = "/psmu/psmu/descClip/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        ASSERT_NE(At(c.asset), -1);
        Point(At(c.asset));
        movie.Clear();
        psmProShopDef.UpdateMovieClip(At(c.asset), "/psmu/psmu/iPSMenu/m1", 5);
        char name[50];
        FE_CrAPDBMgr()->GetAssetNameFromAssetID(c.asset, name, sizeof name);
        EXPECT_EQ(movie.Value(box + "txtName"), name);
        EXPECT_EQ(movie.Value(box + "txtColor"), c.colour);
        if (std::string(c.price) == "<money>")
            EXPECT_NE(movie.Value(box + "txtPrice").find_first_of("0123456789"), std::string::npos);
        else
            EXPECT_EQ(movie.Value(box + "txtPrice"), c.price);
        EXPECT_EQ(movie.Value(box + "txtBrand"), c.brand);
        EXPECT_EQ(movie.Value(box + "txtLockMsg"), c.lockMessage);
        EXPECT_EQ(movie.Value(box + "txtAvail"), c.availability);
        EXPECT_EQ(movie.Value("iPSMenu.descClip.sponw._visible"), c.sponsorShown);
        EXPECT_EQ(movie.Value("/psmu/psmu/iPSMenu/m1/tokens/_visible"), "0") << "a shop item shows no tokens";
    }
    // Another clip than the current item's leaves the box alone.
    Point(At(2));
    movie.Clear();
    psmProShopDef.UpdateMovieClip(At(4), "/psmu/psmu/iPSMenu/m3", 5);
    EXPECT_EQ(movie.Value(box + "txtName"), "<unset>");
    EXPECT_EQ(movie.Value("/psmu/psmu/iPSMenu/m3/own/sub/_visible"), "0");
}

TEST_F(ProShopBehaviors, ClubsSubcategoriesRunFromOneToFiveAndWrap) {
    struct Case {
        long code;
        int32_t from;
        int32_t to;
    };
    // The clubs screen has six subcategory indices; index 0 (every club) is never reached.
    const Case cases[] = {{kRight, 5, 1}, {kLeft, 1, 5}, {kRight, 1, 2}, {kLeft, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.code == kLeft ? " LEFT" : " RIGHT"));
        gUIFaceMold.mProShopSubIndex = c.from;
        List(12, c.from);
        GaudLog sounds;
        EXPECT_FALSE(Input(psmProShopDef, c.code, 0, 10)) << "the menu does not move on LEFT/RIGHT";
        EXPECT_EQ(gUIFaceMold.mProShopSubIndex, c.to);
        EXPECT_EQ(sounds.Count("Gaud_PlayUISound 4"), 1);
        // The list is that of the new subcategory (one club each) and the menu holds it from the top.
        ASSERT_EQ(gUIFaceMold.GetProShopMenuAssetListCount(), 1);
        EXPECT_EQ(Listed()[0], 8 + c.to - 1);
        EXPECT_EQ(gUIProShopMenu.GetElemCount(), 1);
        EXPECT_EQ(movie.Value("/psmu/psmu/scrnum"), "1 / 1");
    }
    // A category without the equipment's rule wraps to index 0 (the hats: every hat, caps, visors).
    const long hats = FE_CrAP_GetNumberOfSubcategoryIndicesForCategory(0);
    ASSERT_GE(hats, 2);
    gUIFaceMold.mProShopSubIndex = int32_t(hats - 1);
    EXPECT_FALSE(Input(psmProShopDef, kRight, 0, 5));
    EXPECT_EQ(gUIFaceMold.mProShopSubIndex, 0);
    EXPECT_FALSE(Input(psmProShopDef, kLeft, 0, 5));
    EXPECT_EQ(gUIFaceMold.mProShopSubIndex, hats - 1);
}

TEST_F(ProShopBehaviors, LeftAndRightDoNothingOnScreensWithoutSubcategories) {
    List(0, 1);
    const std::vector<int> before = Listed();
    // Wardrobe, shafts, balls, grips, gloves, swings, both reactions and the featured items.
    for (long flow : {4L, 11L, 12L, 13L, 14L, 19L, 20L, 21L, 22L}) {
        for (long code : {kLeft, kRight}) {
            SCOPED_TRACE(std::to_string(flow) + (code == kLeft ? " LEFT" : " RIGHT"));
            gUIFaceMold.mProShopSubIndex = 2;
            GaudLog sounds;
            EXPECT_FALSE(Input(psmProShopDef, code, 0, flow)) << "not passed to the menu";
            EXPECT_EQ(gUIFaceMold.mProShopSubIndex, 2);
            EXPECT_EQ(sounds.Count("Gaud_PlayUISound"), 0);
            EXPECT_EQ(Listed(), before);
        }
    }
}

TEST_F(ProShopBehaviors, CircleOffersAnOwnedItemForAQuarterOfItsPriceUnlessItIsWorn) {
    List(0, 1);
    Own(4);
    Own(1);
    Wear(1, 0);
    {
        GaudLog sounds;
        EXPECT_FALSE(Input(psmProShopDef, kCircle, At(4), 5));
        EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, "Sell Big hat for $62?") << "250 / 4, truncated";
        EXPECT_EQ(gUIMemCardMenuPopup.mCallbacks[0], &FMSellAccepted);
        EXPECT_EQ(gUIMemCardMenuPopup.mNumChoices, 2);
        EXPECT_EQ(sounds.Calls(), (std::vector<std::string>{"Gaud_PlayUISound 1"}));
        EXPECT_TRUE(Owns(4)) << "nothing is sold before the answer";
    }
    gUIMemCardMenuPopup.mQuestion = "";
    {
        GaudLog sounds;
        EXPECT_FALSE(Input(psmProShopDef, kCircle, At(1), 5));
        EXPECT_EQ(std::string(gUIMemCardConfirmPopup.sMessage), "Take it off first");
        EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, "") << "no sell question for a worn item";
        EXPECT_EQ(sounds.Calls(), (std::vector<std::string>{"Gaud_PlayUISound 2"}));
        EXPECT_TRUE(Owns(1));
    }
    // A free item is neither previewed nor sold; one not owned is previewed.
    gUIFaceMold.SetLayout(1);
    EXPECT_FALSE(Input(psmProShopDef, kCircle, At(0), 5));
    EXPECT_EQ(gUIFaceMold.mLayout, 1);
}

TEST_F(ProShopBehaviors, SellQuestionUsesTheLanguageTextOnlyAsATwoTextFormat) {
    List(0, 1);
    Own(4);
    struct Case {
        const char* text;
        const char* shown;
        bool diagnostic;
    };
    const Case cases[] = {
        {"Sell %s for %s?", "Sell Big hat for $62?", false},
        {"%s: %s", "Big hat: $62", false},
        {"Sell %s for %d?", "Sell %s for %d?", true},  // an integer conversion would read a text as a number
        {"Sell %s %s %s", "Sell %s %s %s", true},      // a third text would be read past the two given
        {"Sell %n", "Sell %n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uitest::KeepStringTable(0, {{"UI_FMCfrmSell", c.text}});
        uitest::UseLanguage(0);
        gUIMemCardMenuPopup.mQuestion = "";
        DiagCapture diag;
        Input(psmProShopDef, kCircle, At(4), 5);
        EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, c.shown);
        EXPECT_EQ(diag.contains("UI_FMCfrmSell"), c.diagnostic);
    }
}

TEST(ProShopSampleTexts, TheSellQuestionOfEachLanguageTakesTheNameAndThePrice) {
    for (const char* file : {"en.txt", "fr.txt", "de.txt", "es.txt"}) {
        SCOPED_TRACE(file);
        int found = 0;
        for (const text::StringEntry& e : uitest::SampleStrings(file))
            if (e.key == "UI_FMCfrmSell") {
                ++found;
                EXPECT_TRUE(UIFormatMatches(e.text.c_str(), "ss")) << e.text;
            }
        EXPECT_EQ(found, 1);
    }
}

TEST_F(ProShopBehaviors, CrossBuysThroughThePopupOnlyWhenThereIsSomethingToPay) {
    List(0, 0);
    // Locked: a sound and the record's message, nothing bought.
    {
        GaudLog sounds;
        Point(At(5));
        EXPECT_FALSE(Input(psmProShopDef, kCross, At(5), 5));
        EXPECT_EQ(std::string(gUIMemCardConfirmPopup.sMessage), "Win a cup first");
        EXPECT_EQ(sounds.Calls(), (std::vector<std::string>{"Gaud_PlayUISound 2"}));
        EXPECT_FALSE(Owns(5));
    }
    // Priced and not owned: the purchase popup (the money would pay for it).
    {
        profile->AddUserMoney(1000);
        GaudLog sounds;
        Point(At(4));
        EXPECT_FALSE(Input(psmProShopDef, kCross, At(4), 5));
        EXPECT_EQ(sounds.Calls(), (std::vector<std::string>{"Gaud_PlayUISound 1"}));
        EXPECT_FALSE(Owns(4)) << "the popup buys, not the button";
    }
    // Level 0, not owned: straight to the purchase path, no popup.
    FE_CrAP_SetItemBit(info->ownedBits, 0, false);
    Point(At(0));
    EXPECT_FALSE(Input(psmProShopDef, kCross, At(0), 5));
    EXPECT_EQ(gUIFaceMold.mLastEquippedAsset, 0) << "put on by the purchase path";
}

TEST_F(ProShopBehaviors, HelpOfAWornShirtShowsOneTwoThreeAndItsColours) {
    Own(6);
    Wear(6, 1);
    List(1, 1);
    ASSERT_EQ(At(6), 0);
    struct Case {
        uint8_t master;
        const char* key;
    };
    for (const Case& c : {Case{0, "ps123c"}, Case{1, "ps023c"}}) {
        SCOPED_TRACE(c.key);
        gFE_CrAP_Filter.master = c.master;
        movie.Clear();
        psmProShopDef.OnMoveSelection(0, 1);
        EXPECT_TRUE(movie.Has(std::string("ShowControllerHelpText _root.iTbox ") + c.key));
        EXPECT_EQ(movie.Value("/psmu/psmu/scrnum"), "1 / 1");
    }
}

TEST_F(ProShopBehaviors, GroupButtonsStepThroughTheColoursWithATenFrameGuard) {
    List(0, 1);
    const int32_t group = FE_CrAPDBMgr()->GetAsset(1)->groupId;
    int16_t* current = &gFE_Group_CurrentAssetIndexTable[group];
    *current = 1;
    struct Step {
        uint32_t frame;
        long direction;
        int16_t shown;  // the group's current item afterwards
    };
    const Step steps[] = {
        {1000, +1, 2},  // red -> blue
        {1010, +1, 2},  // 10 frames later in the same direction: ignored
        {1020, +1, 2},  // still 10 after the ignored call, which also took the counter
        {1031, +1, 3},  // 11 frames: blue -> green
        {1032, -1, 2},  // the other direction at once: green -> blue
        {1033, 0, 2},   // no direction changes nothing
        {1050, -1, 1},  // blue -> red
        {1070, -1, 3},  // red wraps to green
        {1090, +1, 1},  // green wraps to red
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        gDisplayFrameCounter = s.frame;
        GaudLog sounds;
        psmProShopDef.ChangeItemInGroup(At(*current), s.direction, 5);
        EXPECT_EQ(*current, s.shown);
        EXPECT_EQ(sounds.Count("Gaud_PlayUISound 4"), 1);
        EXPECT_NE(At(s.shown), -1) << "the rebuilt list shows the group's new colour";
    }
    // A group of one member: the list is rebuilt, nothing else changes.
    gDisplayFrameCounter = 2000;
    movie.Clear();
    psmProShopDef.ChangeItemInGroup(At(4), +1, 5);
    EXPECT_EQ(*current, 1);
    EXPECT_EQ(movie.Value("/psmu/psmu/nores/_alpha"), "0");
    // A position past the list does nothing at all.
    GaudLog sounds;
    psmProShopDef.ChangeItemInGroup(99, +1, 5);
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound"), 0);
}

TEST_F(ProShopBehaviors, HeadStartCircleAppliesThePresetOfGenderBracketAndPosition) {
    struct Case {
        uint8_t gender;
        int32_t age;
        long index;
        int32_t preset;
    };
    const Case cases[] = {
        {0, 10, 0, 0},  {0, 17, 3, 15}, {0, 34, 11, 35}, {0, 54, 0, 36},
        {0, 80, 5, 53}, {1, 10, 0, 60}, {1, 40, 7, 103}, {1, 99, 11, 119},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        info->gender = c.gender;
        UIFaceMold::selAge = c.age;
        EXPECT_EQ(PSMBehavior_HeadStart::PresetNumber(c.index), c.preset);
        // No presets are loaded here: the diagnostic names the preset the button asked for.
        DiagCapture diag;
        EXPECT_FALSE(Input(psmHeadStartDef, kCircle, c.index, 3));
        EXPECT_TRUE(diag.contains("no head-start preset " + std::to_string(c.preset) + " "));
    }
    EXPECT_TRUE(Input(psmHeadStartDef, kCross, 0, 3)) << "every other button goes to the menu";
    UIFaceMold::selAge = 0;
}

TEST_F(ProShopBehaviors, MySkillsCrossOpensAndClosesTheTokenPopup) {
    Own(1);
    Wear(1, 0);
    gUIFaceMold.SetupListCacheForSkills(-1, -1);
    Point(0);
    UIProShopMenu& menu = gUIProShopMenu;
    psmMySkillsDef.OnMoveSelection(0, 0);
    EXPECT_EQ(menu.mTokenItemId, gUIFaceMold.GetProShopMenuAssetList()[0]);
    // Tokens placed on the item show in ascending attribute order, on its clip and on the panel.
    profile->AddNewToken(9, int(menu.mTokenItemId));
    profile->AddNewToken(4, int(menu.mTokenItemId));
    for (const char* clip : {"/psmu/psmu/iPSMenu/m0", "/psmu/psmu/binfo"}) {
        SCOPED_TRACE(clip);
        movie.Clear();
        if (std::string(clip) == "/psmu/psmu/binfo")
            psmMySkillsDef.OnMoveSelection(0, 0);
        else
            psmMySkillsDef.UpdateMovieClip(0, clip, 0);
        const std::string c = clip;
        EXPECT_EQ(movie.Value(c + "/tokens/_visible"), "1");
        EXPECT_TRUE(movie.Has("game_loadMovie " + c + "/tokens/icon1,bi_04"));
        EXPECT_TRUE(movie.Has("game_loadMovie " + c + "/tokens/icon2,bi_09"));
        EXPECT_TRUE(movie.Has("game_loadMovie " + c + "/tokens/icon3,bi_none"));
    }
    menu.mTokenRow = 2;
    movie.Clear();
    EXPECT_FALSE(Input(psmMySkillsDef, kCross, 0, 0));
    EXPECT_EQ(menu.mTokenPopupOpen, 1);
    EXPECT_EQ(menu.mTokenRow, 0);
    EXPECT_TRUE(movie.Has("gotoAndPlay /psmu/psmu/token/m2 ia"));
    EXPECT_TRUE(movie.Has("gotoAndPlay /psmu/psmu/token/m0 a"));
    movie.Clear();
    EXPECT_FALSE(Input(psmMySkillsDef, kCross, 0, 0));
    EXPECT_EQ(menu.mTokenPopupOpen, 0);
    EXPECT_TRUE(movie.Has("gotoAndPlay iPSMenu lTokensOff"));
    // TRIANGLE closes an open popup; with it closed the menu takes it (and hides).
    EXPECT_FALSE(Input(psmMySkillsDef, kCross, 0, 0));
    EXPECT_FALSE(Input(psmMySkillsDef, kTriangle, 0, 0));
    EXPECT_EQ(menu.mTokenPopupOpen, 0);
    EXPECT_TRUE(Input(psmMySkillsDef, kTriangle, 0, 0));
    // An empty list has nothing to place tokens on.
    gUIFaceMold.mListCacheCount = 0;
    EXPECT_FALSE(Input(psmMySkillsDef, kCross, 0, 0));
    EXPECT_EQ(menu.mTokenPopupOpen, 0);
}

}  // namespace
