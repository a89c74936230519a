// The editor's pro-shop and skill screens on the sample disc's movies, shown on a profile the way the editor
// shows them and driven by button presses delivered to whichever screen is on top of the listener stack:
// a cap bought through the purchase popup, its colour group stepped, taken out of the wardrobe, sold, and
// a hat previewed; skill points spent and bonus tokens placed on an owned item. Each story checks the
// screens that opened and closed, the interface sounds, the movie's texts and the profile's saved image,
// and runs twice from a fresh start with the same result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "career/EarningsInfo.h"
#include "career/PasswordManager.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FEManager.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldShop.h"
#include "customise/UIProShopMenu.h"
#include "customise/UISkills.h"
#include "graphics/LLDisp_Gc.h"
#include "savegame/MemCard.h"
#include "savegame/MemCardDialogs.h"
#include "savegame/SaveImages.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/fescreens/ScreenMovieFixture.h"
#include "tests/support/GaudLog.h"
#include "tests/support/ProfileSetup.h"
#include "tests/ui/StringTables.h"
#include "ui/ZifControllerListener.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifStreamSupport.h"

namespace {

constexpr int32_t kRight = 2, kDown = 4, kTriangle = 16, kCross = 256, kCircle = 1024;
constexpr int32_t kNextInGroup = UIProShopMenu::kNextInGroup, kPrevInGroup = UIProShopMenu::kPrevInGroup;

// Records: 0 Free cap, 1 Red cap (a group with 2 Blue cap), 3 Big hat (a power bonus).
constexpr const char* kCatalogue =
    "item \"Free cap\" cat=0 sub=\"Caps\" slot=0 level=0 sponsor=-1 lock=4:0\n"
    "item \"Red cap\" cat=0 sub=\"Caps\" slot=0 level=1 price=100 sponsor=-1 lock=4:0\n"
    "variant \"Blue cap\"\n"
    "item \"Big hat\" cat=0 sub=\"Caps\" slot=0 level=1 price=250 sponsor=-1 mod1=0:1 lock=4:0\n";
constexpr int32_t kRedCap = 1, kBlueCap = 2, kBigHat = 3;
constexpr uint32_t kStartMoney = 1000;

// A big-endian value of the saved image.
uint32_t Big(const std::vector<uint8_t>& image, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | image.at(at + size_t(i));
    return v;
}

class ProShopRun : public ScreenMovieTest {
protected:
    void SetUp() override {
        ScreenMovieTest::SetUp();
        LoadMovies({"ui/fe_root.zfx", "movies/proshop.zfx", "movies/skills.zfx"});
        if (HasFatalFailure()) return;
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
                                    {"UI_FMM_Wrdrb", "Wardrobe"},
                                    {"UI_Hats", "Hats"},
                                    {"UI_OwnedItems", "Owned items"},
                                    {"UI_None", "None"},
                                    {"UI_STAT_POWER", "Power"},
                                    {"UI_STAT_DRIVACC", "Accuracy"}});
        uitest::UseLanguage(0);
        crapw::Source s;
        std::string error;
        ASSERT_TRUE(crapw::ParseSource(kCatalogue, &s, &error)) << error;
        const crapw::Chunks chunks = crapw::Build(s, 0);
        FE_CrAPDB::LoadSymbolsfromStream(CrAPTestChunk(FourCC("CR_S"), chunks.symbols));
        FE_CrAPDB::LoadDBfromStream(CrAPTestChunk(FourCC("CR_A"), chunks.records));
        FE_CrAPDBMgr()->SetCurrentGender(0);
        profile->InitCrAPItemBitArrays();
        for (int g = 0; g < 2; ++g)
            for (int k = 0; k < 3; ++k) {
                manager.sale.category[g][k] = -1;
                for (int j = 0; j < 5; ++j) manager.sale.subIndex[g][k][j] = manager.sale.entry[g][k][j] = -1;
            }
        profile->GetExtended()->mMoney = kStartMoney;
        for (int l = 0; l < 10; ++l) EarningsInfo::mEarnings.attributeLevel[l].cost = 40;

        UIFaceMold& e = gUIFaceMold;
        e.mState = 0;
        e.mNewUser = 0;
        e.mMode = 1;
        e.mLayout = 1;
        e.mCurrentFlowScreen = 0;
        e.mProShopSubIndex = 0;
        e.mLastEquippedAsset = e.mLastUnequippedAsset = -1;
        e.Init();
        for (ZifScreenSubscriber* s2 : {static_cast<ZifScreenSubscriber*>(&gUIProShopMenu),
                                        static_cast<ZifScreenSubscriber*>(&gUIProShopPopup),
                                        static_cast<ZifScreenSubscriber*>(&gUISkills)})
            s2->mState = 0;
        gUIProShopMenu.mDepth = 0;
        gUIProShopMenu.Init();
        gUIProShopPopup.Init();
        gUISkills.Init();
        gUISkills.mResume = gUISkills.mChanged = 0;
        gUISkills.mRow = 0;
        // The sell question's popup, as other suites may have left it shown.
        gUIMemCardMenuPopup.mShown = 0;
        gUIMemCardMenuPopup.mState = 0;
        gUIMemCardMenuPopup.mDepth = 0;
        gUIMemCardMenuPopup.Init();
        gUIMemCardMenuPopup.mQuestion = "";
        gUIMemCardMenuPopup.mCallbacks[0] = nullptr;
        PSMBehavior_ProShop::lastDirFrameCounter = 0;
        PSMBehavior_ProShop::lastDirection = 0;
        gDisplayFrameCounter = 1000;
        gFE_CrAP_Filter = {};
        ZifControllerListener::ClearStack();
    }
    void TearDown() override {
        gUIProShopPopup.Close();
        gUIProShopMenu.Close();
        gUISkills.Close();
        if (gUIMemCardMenuPopup.mShown != 0) gUIMemCardMenuPopup.Hide();
        gUIMemCardMenuPopup.Close();
        gUIFaceMold.Close();
        ZifControllerListener::ClearStack();
        for (auto& row : EarningsInfo::mEarnings.attributeLevel) row.cost = 0;
        FE_CrAPDBMgr()->CloseModule();
        PasswordManager::SetDefaults();
        FE_manager = nullptr;
        ScreenMovieTest::TearDown();
    }

    static void Fields(int n) {
        for (int i = 0; i < n; ++i) ZIF_vUpdate(20);
    }
    static bool Opened(ZifScreenSubscriber& s) {
        for (int i = 0; i < 40 && (s.mState & ZifScreenSubscriber::kOpen) == 0; ++i) ZIF_vUpdate(20);
        Fields(3);
        return (s.mState & ZifScreenSubscriber::kOpen) != 0;
    }
    // A button press for the screen on top of the listener stack, then three fields. Presses wait while
    // icons stream (the menu drops them then, as it would a player's).
    static void Press(int32_t code) {
        for (int i = 0; i < 100 && ZIF::gZifStreamSupport != nullptr && ZIF::gZifStreamSupport->IsStreaming();
             ++i)
            ZIF_vUpdate(20);
        ZifControllerListener* top = ZifControllerListener::Top();
        ASSERT_NE(top, nullptr) << "no screen listens for button " << code;
        top->HandleInput(code);
        Fields(3);
    }
    // Moves the pro-shop menu's cursor down to the item of ASSET.
    void DownTo(int32_t asset) {
        for (int i = 0; i < 8 && Current() != asset; ++i) Press(kDown);
        ASSERT_EQ(Current(), asset);
    }
    static int32_t Current() { return static_cast<int32_t>(gUIFaceMold.GetCurrentProShopAsset()); }
    bool Owns(int32_t asset) const { return FE_CrAP_TestItemBit(info->ownedBits, asset); }
    bool InWardrobe(int32_t asset) const { return FE_CrAP_TestItemBit(info->wardrobeBits, asset); }
    // The image as the save writes it. Its pointer words hold the save buffer's address, which the game
    // keeps in one place: so does this buffer, or two runs would differ by where the heap put it.
    std::vector<uint8_t> SavedImage() const {
        static std::vector<uint8_t> buffer(kMCUserSize);
        std::fill(buffer.begin(), buffer.end(), uint8_t{0});
        MC_WriteUserBlocks(*profile, buffer.data());
        return buffer;
    }
    static std::vector<std::string> Sounds(const GaudLog& log) {
        std::vector<std::string> out;
        for (const std::string& c : log.Calls())
            if (c.rfind("Gaud_PlayUISound ", 0) == 0) out.push_back(c.substr(17));
        return out;
    }
    static std::vector<std::string> ScreenLines(const GaudLog& log) {
        std::vector<std::string> out;
        for (const std::string& l : log.lines())
            if (l.rfind("screen ", 0) == 0) out.push_back(l);
        return out;
    }
    // Notes what the movie shows at a step of a story.
    void Note(const char* step, std::initializer_list<const char*> paths) {
        for (const char* p : paths) {
            const std::string path(p);
            const bool number = path.find("._") != std::string::npos || path.ends_with(".lit");
            trace.push_back(std::string(step) + " " + path + "=" +
                            (number ? std::to_string(static_cast<int>(Number(path))) : Text(p)));
        }
    }

    // What a story leaves behind, compared with its repeat.
    struct Result {
        std::vector<std::string> sounds, screens, trace;
        std::vector<uint8_t> image;
    };
    Result Finish(const GaudLog& log) { return Result{Sounds(log), ScreenLines(log), trace, SavedImage()}; }

    // The shop: the cap is bought through the popup, its colour group stepped there and back, taken out of
    // the wardrobe, sold through the sell question, and the hat previewed through the popup.
    Result ShopStory() {
        trace.clear();
        GaudLog log;
        UIFaceMold& e = gUIFaceMold;
        UIProShopMenu& menu = gUIProShopMenu;
        e.mMode = 1;
        e.GoFlow(5);
        EXPECT_TRUE(Opened(menu));
        EXPECT_EQ(ZifControllerListener::Top(), &menu);
        Note("list", {"psmu.psmu.titleClip.txtTitle", "psmu.psmu.scrbar.txtCount"});

        DownTo(kRedCap);
        Note("cap",
             {"psmu.psmu.descClip.txtName", "psmu.psmu.descClip.txtPrice", "psmu.psmu.descClip.txtColor"});
        Press(kCross);
        EXPECT_TRUE(Opened(gUIProShopPopup));
        EXPECT_EQ(ZifControllerListener::Top(), &gUIProShopPopup) << "the popup takes the buttons";
        Note("popup", {"pspu.pspu.box.txtName", "pspu.pspu.box.txtPrice", "pspu.pspu.box.m0.lit"});
        Press(kCross);  // buy
        Fields(20);
        EXPECT_TRUE(Owns(kRedCap));
        EXPECT_TRUE(InWardrobe(kRedCap));
        EXPECT_EQ(profile->GetUserMoney(), kStartMoney - 100);
        EXPECT_EQ(ZifControllerListener::Top(), &menu) << "the menu has the buttons back";
        Note("bought", {"psmu.psmu.level1.menu.m1.equip.sub._visible", "iPSMenu.txtCurCash"});

        // The group buttons: the blue cap is listed in the red cap's place, and back.
        const int32_t at = menu.CurrentIndex();
        Press(kNextInGroup);
        EXPECT_EQ(Current(), kBlueCap);
        EXPECT_EQ(menu.CurrentIndex(), at);
        Note("blue", {"psmu.psmu.descClip.txtName", "psmu.psmu.descClip.txtColor",
                      "psmu.psmu.level1.menu.m1.own.sub._visible"});
        Press(kPrevInGroup);
        EXPECT_EQ(Current(), kRedCap) << "the other direction is no repeat of the first";

        // The wardrobe lists the cap; taking it out leaves the wardrobe empty. No button of the editor reaches
        // the wardrobe toggle yet, so it is called the way the editor's controls will call it.
        e.GoFlow(4);
        Fields(10);
        EXPECT_EQ(menu.GetElemCount(), 1);
        EXPECT_EQ(Current(), kRedCap);
        Note("wardrobe", {"psmu.psmu.titleClip.txtTitle"});
        e.ToggleWardrobeStatusForCurrentProShopItem();
        Fields(3);
        EXPECT_FALSE(InWardrobe(kRedCap));
        EXPECT_EQ(menu.GetElemCount(), 0);

        // Back in the hats: CIRCLE on the owned cap asks to sell it for a quarter of its price.
        e.GoFlow(5);
        Fields(10);
        DownTo(kRedCap);
        Press(kCircle);
        EXPECT_EQ(std::string(gUIMemCardMenuPopup.mQuestion), "Sell Red cap for $25?");
        EXPECT_EQ(gUIMemCardMenuPopup.mCallbacks[0], &FMSellAccepted);
        // The question's first answer, "Yes".
        EXPECT_EQ(ZifControllerListener::Top(), &gUIMemCardMenuPopup);
        Press(kCross);
        Fields(10);
        EXPECT_FALSE(Owns(kRedCap));
        EXPECT_EQ(profile->GetUserMoney(), kStartMoney - 100 + 25);
        Note("sold", {"psmu.psmu.level1.menu.m1.own.sub._visible", "iPSMenu.txtCurCash"});

        // The hat is previewed through the popup's second choice: the editor turns to its preview layout.
        DownTo(kBigHat);
        Press(kCross);
        EXPECT_TRUE(Opened(gUIProShopPopup));
        Press(kDown);
        Note("preview", {"pspu.pspu.box.txtName", "pspu.pspu.box.m1.lit", "pspu.pspu.box.m0.lit"});
        Press(kCross);
        Fields(20);
        EXPECT_EQ(e.mLayout, 8);
        EXPECT_FALSE(Owns(kBigHat));
        EXPECT_EQ(profile->GetUserMoney(), kStartMoney - 75);
        return Finish(log);
    }

    // The skills: a level of ball striking bought from its pool and the general pool, a second refused;
    // then the owned hat's token popup: two tokens placed on it.
    Result SkillsStory() {
        trace.clear();
        GaudLog log;
        UIFaceMold& e = gUIFaceMold;
        FE_CrAP_SetItemBit(info->ownedBits, kBigHat, true);
        profile->mNumTokens = 3;
        const int8_t kinds[3] = {0, 4, 0};
        for (int i = 0; i < 3; ++i) {
            profile->mTokenKinds[i] = kinds[i];
            profile->mTokenAssets[i] = -1;
        }
        profile->mDevPoints[0] = 4;  // 20 general points
        profile->mDevPoints[2] = 6;  // 30 accuracy points
        e.mMode = 3;
        e.GoFlow(1);
        EXPECT_TRUE(Opened(gUISkills));
        EXPECT_EQ(ZifControllerListener::Top(), &gUISkills);
        Press(kDown);
        Press(kDown);
        EXPECT_EQ(gUISkills.mRow, 2);
        Press(kRight);
        Press(kRight);  // 10 points left: refused
        Note("skills", {"skls.skls.fullclip.txtPtTot", "skls.skls.fullclip.m2.points.b0.st",
                        "skls.skls.fullclip.m2.points.b1.st"});
        EXPECT_EQ(profile->mStatDisplay[3], 1);
        EXPECT_EQ(profile->mDevPoints[2], 0);
        EXPECT_EQ(profile->mDevPoints[0], 2);
        Press(kTriangle);
        Fields(20);

        // The owned items with their tokens.
        e.GoFlow(2);
        UIProShopMenu& menu = gUIProShopMenu;
        EXPECT_TRUE(Opened(menu));
        EXPECT_EQ(ZifControllerListener::Top(), &menu);
        EXPECT_EQ(menu.GetElemCount(), 2) << "the free cap and the hat";
        DownTo(kBigHat);
        Press(kCross);
        EXPECT_EQ(menu.mTokenPopupOpen, 1);
        Press(kRight);  // a power token on row 0
        Press(kDown);
        Press(kRight);  // the next kind with a free token: the second power token
        Press(kRight);  // then the accuracy kind
        Note("tokens",
             {"psmu.psmu.token.m0.txtName", "psmu.psmu.token.m1.txtName", "psmu.psmu.token.m2.txtName",
              "psmu.psmu.binfo.m0.txtFree", "psmu.psmu.binfo.m1.txtFree"});
        Press(kCross);
        EXPECT_EQ(menu.mTokenPopupOpen, 0);
        return Finish(log);
    }

    FE_Manager_t manager{};
    UserInfo* profile = nullptr;
    CrAPInfo_t* info = nullptr;
    std::vector<std::string> trace;
};

TEST_F(ProShopRun, BuyingGroupsWardrobeSellingAndPreviewRunTheSameTwice) {
    const Result first = ShopStory();
    for (const char* seen :
         {"list psmu.psmu.titleClip.txtTitle=Hats", "cap psmu.psmu.descClip.txtPrice=$100",
          "cap psmu.psmu.descClip.txtColor=1 / 2", "popup pspu.pspu.box.txtName=Red cap",
          "popup pspu.pspu.box.txtPrice=$100", "bought psmu.psmu.level1.menu.m1.equip.sub._visible=1",
          "bought iPSMenu.txtCurCash=$900", "blue psmu.psmu.descClip.txtName=Blue cap",
          "blue psmu.psmu.descClip.txtColor=2 / 2", "wardrobe psmu.psmu.titleClip.txtTitle=Wardrobe",
          "sold psmu.psmu.level1.menu.m1.own.sub._visible=0", "sold iPSMenu.txtCurCash=$925",
          "preview pspu.pspu.box.txtName=Big hat", "preview pspu.pspu.box.m1.lit=1"})
        EXPECT_TRUE(std::find(first.trace.begin(), first.trace.end(), seen) != first.trace.end()) << seen;
    // The hats' menu closes when the flow moves to the wardrobe and back; the sell question is its own popup.
    EXPECT_EQ(first.screens,
              (std::vector<std::string>{"screen psmu open", "screen pspu open", "screen pspu closed",
                                        "screen psmu closed", "screen psmu open", "screen psmu closed",
                                        "screen psmu open", "screen mcmu open", "screen mcmu closed",
                                        "screen pspu open", "screen pspu closed"}));
    // A move (0); the popup opened (1), its choice (1) and the purchase (1); the two group steps (4); a move
    // and the sell question (0, 1) with its answer (1); a move, the popup (1), a move in it (0), its choice
    // (1) and the preview (1).
    EXPECT_EQ(first.sounds, (std::vector<std::string>{"0", "1", "1", "1", "4", "4", "0", "1", "1", "0", "1",
                                                      "0", "1", "1"}));
    // The saved image: of the first 32 items only the free cap (bit 0) is owned - the cap was sold, the hat
    // only previewed - and the wardrobe is empty again.
    const size_t owned = kMCUserCrAP + offsetof(CrAPInfo_t, ownedBits);
    const size_t wardrobe = kMCUserCrAP + offsetof(CrAPInfo_t, wardrobeBits);
    EXPECT_EQ(Big(first.image, owned, 4), 1u);
    EXPECT_EQ(Big(first.image, wardrobe, 4), 0u);
    EXPECT_EQ(Big(first.image, kMCUserExtended + offsetof(UserInfoExtended, mMoney), 4), kStartMoney - 75);

    TearDown();
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    const Result second = ShopStory();
    EXPECT_EQ(second.trace, first.trace);
    EXPECT_EQ(second.sounds, first.sounds);
    EXPECT_EQ(second.screens, first.screens);
    EXPECT_TRUE(second.image == first.image) << "the repeat saves another profile";
}

TEST_F(ProShopRun, SkillPointsSpentAndTokensPlacedLandInTheSavedProfileTheSameTwice) {
    const Result first = SkillsStory();
    // The bought level's bar is lit as bought in this visit (not held from the start); the popup's rows
    // name the tokens placed and the distribution counts the one left free.
    for (const char* seen :
         {"skills skls.skls.fullclip.txtPtTot=10", "skills skls.skls.fullclip.m2.points.b0.st=on",
          "skills skls.skls.fullclip.m2.points.b1.st=off", "tokens psmu.psmu.token.m0.txtName=Power",
          "tokens psmu.psmu.token.m1.txtName=Accuracy", "tokens psmu.psmu.token.m2.txtName=None",
          "tokens psmu.psmu.binfo.m0.txtFree=x1", "tokens psmu.psmu.binfo.m1.txtFree=x0"})
        EXPECT_TRUE(std::find(first.trace.begin(), first.trace.end(), seen) != first.trace.end()) << seen;
    EXPECT_EQ(first.screens,
              (std::vector<std::string>{"screen skls open", "screen skls closed", "screen psmu open"}));
    // Two row moves (0), a level bought (4), the second refused (2), a move to the hat (0); placing tokens
    // is silent.
    EXPECT_EQ(first.sounds, (std::vector<std::string>{"0", "0", "4", "2", "0"}));
    EXPECT_EQ(Big(first.image, kMCUserBase + offsetof(UserInfo, mStatDisplay) + 3, 1), 1u);
    EXPECT_EQ(Big(first.image, kMCUserBase + offsetof(UserInfo, mDevPoints) + 2 * 2, 2), 0u);
    EXPECT_EQ(Big(first.image, kMCUserBase + offsetof(UserInfo, mDevPoints), 2), 2u);
    // The first power token and the accuracy token lie on the hat; the second power token, taken off again
    // when the row moved on to accuracy, is free.
    const uint32_t expected[3] = {uint32_t(kBigHat), uint32_t(kBigHat), 0xFFFFu};
    for (int token = 0; token < 3; ++token)
        EXPECT_EQ(Big(first.image, kMCUserBase + offsetof(UserInfo, mTokenAssets) + 2 * token, 2),
                  expected[token])
            << "token " << token;

    TearDown();
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    const Result second = SkillsStory();
    EXPECT_EQ(second.trace, first.trace);
    EXPECT_EQ(second.sounds, first.sounds);
    EXPECT_EQ(second.screens, first.screens);
    EXPECT_TRUE(second.image == first.image) << "the repeat saves another profile";
}

}  // namespace
