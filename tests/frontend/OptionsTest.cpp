// The option accessors: the global difficulty master, the course conditions, the play-now presets in the
// quick-play block, the set-up calls and the golfer names by top-level mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/GLOBALS.h"
#include "frontend/FE_Options.h"
#include "tests/support/FrontEndReset.h"
#include "game/GameState.h"
#include "platform/base/Endian.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "ui/UI_Manager.h"

namespace {

class OptionsTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        GLOBALS_SetDefaultOptions(&gg.options);
        FrontEndReset();
        gUIManager = UI_Manager{};
    }
    void TearDown() override {
        gg.mode = 0;
        FrontEndReset();
        GameCoreTest::TearDown();
    }
    static std::vector<int32_t> VisualAids() {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < kNumVisualAids; ++i) v.push_back(GLOBALS_GetVisualAidVal(i));
        return v;
    }
};

struct MasterCase {
    int32_t level;
    int32_t clubAccuracy0, aiPower, greenSpeed, wind;
    std::vector<int32_t> aids;  // aids 0-8 and the putt meter, which keeps the 1 set before
};

TEST_F(OptionsTest, MasterLevelsApplyTheirColumnsAndLeaveThePuttMeter) {
    const MasterCase cases[] = {
        {0, 13, 13, 13, 20, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {3, 109, 109, 99, 99, {0, 2, 0, 1, 1, 1, 1, 2, 1, 1}},
    };
    for (const MasterCase& c : cases) {
        SCOPED_TRACE(c.level);
        GLOBALS_SetDefaultOptions(&gg.options);
        GLOBALS_SetVisualAidVal(9, 1);
        GM_vSetAllFromMasterOption(c.level);
        for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(GLOBALS_GetMasterSliderVal(s), c.level);
        EXPECT_EQ(GLOBALS_GetClubAccuracyVal(0), c.clubAccuracy0);
        EXPECT_EQ(GM_vGetAIPowerOption(), c.aiPower);
        EXPECT_EQ(GM_vGetGreensOption(), c.greenSpeed);
        EXPECT_EQ(GM_vGetWind(), c.wind);
        EXPECT_FLOAT_EQ(FE_GetRememberedCondition(COND_GREEN_SPEED), c.greenSpeed / 100.0f);
        EXPECT_EQ(VisualAids(), c.aids);
    }
}

TEST_F(OptionsTest, CustomMasterLevelSetsOnlyTheSlidersAndOutOfRangeLevelsAreRefused) {
    GM_vSetGreensOption(42);
    GLOBALS_SetClubAccuracyVal(2, 77);
    GLOBALS_SetVisualAidVal(1, 2);
    GM_vSetAllFromMasterOption(4);
    for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(GLOBALS_GetMasterSliderVal(s), 4);
    EXPECT_EQ(GM_vGetGreensOption(), 42);
    EXPECT_EQ(GLOBALS_GetClubAccuracyVal(2), 77);
    EXPECT_EQ(GLOBALS_GetVisualAidVal(1), 2);
    // A level past the tables (a settings file or a bad row) changes nothing and says so.
    diag_.clear();
    GM_vSetAllFromMasterOption(5);
    GM_vSetAllFromMasterOption(-1);
    EXPECT_EQ(GLOBALS_GetMasterSliderVal(0), 4);
    EXPECT_TRUE(diag_.contains("master level"));
}

TEST_F(OptionsTest, OnlyTheWindClamps) {
    GM_vSetWind(150);
    EXPECT_FLOAT_EQ(gg.options.windStrength, 1.0f);
    EXPECT_FLOAT_EQ(FE_GetRememberedCondition(COND_WIND), 1.0f);
    EXPECT_EQ(GM_vGetWind(), 100);
    GM_vSetWind(-20);
    EXPECT_EQ(GM_vGetWind(), 0);
    GM_vSetRoughOption(150);
    EXPECT_EQ(GM_vGetRoughOption(), 150);
}

TEST_F(OptionsTest, PlayNowTeesRoundTripAndUnknownValuesFallBack) {
    const int32_t tees[] = {2, 1, 0, 3};
    for (int32_t i = 0; i < 4; ++i) {
        GM_vPlayNowSetTee(i);
        EXPECT_EQ(LoadBig<int32_t>(gg.options.quickPlay + kQuickPlayTee), tees[i]);
        EXPECT_EQ(GM_vPlayNowGetTee(), i);
        EXPECT_EQ(LookUpIndexFromTee(tees[i]), i);
    }
    GM_vPlayNowSetTee(9);
    EXPECT_EQ(LoadBig<int32_t>(gg.options.quickPlay + kQuickPlayTee), 2);
    EXPECT_EQ(LookUpIndexFromTee(7), 0);
}

TEST_F(OptionsTest, PlayNowModesGolfersAndCounts) {
    GM_vPlayNowSetGameModeOptionToggle2Plr(5);
    EXPECT_EQ(LoadBig<int32_t>(gg.options.quickPlay + kQuickPlayGameMode + 4), 25);
    EXPECT_EQ(GM_vPlayNowGetGameModeOptionToggle2Plr(), 5);
    // A mode another screen stored that the two-golfer list lacks (four-ball) reads as the first row.
    StoreBig<int32_t>(gg.options.quickPlay + kQuickPlayGameMode + 4, 20);
    EXPECT_EQ(GM_vPlayNowGetGameModeOptionToggle2Plr(), 0);
    // Rows past a list are refused.
    GM_vPlayNowSetGameModeOptionToggle1Plr(3);
    EXPECT_EQ(LoadBig<int32_t>(gg.options.quickPlay + kQuickPlayGameMode), 0);
    EXPECT_TRUE(diag_.contains("play-now game mode"));

    GM_vPlayNowSetGolfer_tOption(33);
    EXPECT_EQ(LoadBig<int32_t>(gg.options.quickPlay + kQuickPlayGolfer), 40);
    EXPECT_EQ(GM_vPlayNowGetGolfer_tOption(), 33);
    GM_vPlayNowSetProfileOption(1);
    EXPECT_EQ(GM_vPlayNowGetProfileOption(), 1);
    GM_vPlayNowSetGolfer_tOption(2);  // the profile's golfer stays chosen
    EXPECT_EQ(LoadBig<int32_t>(gg.options.quickPlay + kQuickPlayGolfer), 61);
    GM_vPlayNowSetProfileOption(0);
    GM_vPlayNowSetGolfer_tOption(54);
    EXPECT_EQ(LoadBig<int32_t>(gg.options.quickPlay + kQuickPlayGolfer), 0);

    GM_vPlayNowSetNumPlayersOption(3);
    EXPECT_EQ(gg.options.quickPlay[kQuickPlayNumPlayers], 4);
    EXPECT_EQ(GM_vPlayNowGetNumPlayersOption(), 3);
    GM_vPlayNowSetNumPlayersOption(4);
    EXPECT_EQ(gg.options.quickPlay[kQuickPlayNumPlayers], 4);
    // A settings file can hold a count outside 1-4: it reads as the first row.
    for (uint8_t stored : {0, 5, 0xFF}) {
        gg.options.quickPlay[kQuickPlayNumPlayers] = stored;
        EXPECT_EQ(GM_vPlayNowGetNumPlayersOption(), 0) << int(stored);
    }
}

TEST_F(OptionsTest, SwingStyleFourIsRefused) {
    GM_vSetGlobalSwingStyle(2);
    EXPECT_EQ(GLOBALS_GetGlobalSwingStyle(), 2);
    for (PlayerNumber_t p = 0; p < 4; ++p) EXPECT_EQ(GLOBALS_GetSwingStyleOfPlayer(p), 2);
    GM_vSetGlobalSwingStyle(4);
    EXPECT_EQ(GLOBALS_GetGlobalSwingStyle(), 2);
    for (PlayerNumber_t p = 0; p < 4; ++p) EXPECT_EQ(GLOBALS_GetSwingStyleOfPlayer(p), 2);
    EXPECT_TRUE(diag_.contains("swing style"));
}

TEST_F(OptionsTest, FlagsPuttMeterAndOnlineRows) {
    GM_vSetTapinsOption(7);
    EXPECT_EQ(GM_vGetTapinsOption(), 1);
    EXPECT_TRUE(GLOBALS_GetOptionFlag(OPTION_TAPINS));
    GM_vSetTapinsOption(0);
    EXPECT_EQ(GM_vGetTapinsOption(), 0);
    GM_vSetPuttMeterOptionInGame(1);
    EXPECT_EQ(GLOBALS_GetVisualAidVal(9), 0);
    EXPECT_EQ(GM_vGetPuttMeterOptionInGame(), 1);
    GM_OnlineSetCourse(5);
    EXPECT_EQ(GM_OnlineGetCourse(), 0);
}

TEST_F(OptionsTest, TeesOfTheGameAndTheSkillsEighteen) {
    GM_vSetTee(1);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(gg.teeColour[p], 1);
    ASSERT_TRUE(GameMgr()->CreateGameMode(13));
    GM_vSetTee(0);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(gg.teeColour[p], 0);
    GameMgr()->CreateGameMode(0);
}

TEST_F(OptionsTest, ControllersComputerPlayersAndBags) {
    FE_SetController(1, -1);
    EXPECT_EQ(gg.controller[1], 9);
    EXPECT_EQ(FE_GlobalData.controller[1], -1);
    FE_SetController(2, 3);
    EXPECT_EQ(gg.controller[2], 3);
    EXPECT_EQ(gUIManager.controllerInUse[3], 1);
    // With the front end's override the value is stored as it is.
    FE_Manager_t manager{};
    manager.controllerOverride = 1;
    FE_manager = &manager;
    FE_SetController(0, 9);
    EXPECT_EQ(gg.controller[0], 9);
    FE_SetController(4, 1);  // no fifth slot
    EXPECT_TRUE(diag_.contains("player slot"));

    FE_SetCPUPlayer(3, 1);
    EXPECT_EQ(FE_GlobalData.cpuPlayer[3], 1);
    gg.golfer[0] = 5;
    FE_SetDefaultClubs(0);
    EXPECT_EQ(gg.clubBag[0], kDefaultClubBag);
    // A created golfer whose profile is not bound plays the default bag.
    USERMgr()->mSlotPlayerNumber[1] = -1;
    gg.golfer[1] = 61;
    ASSERT_EQ(GetUserInfo(1), nullptr);
    FE_SetDefaultClubs(1);
    EXPECT_EQ(gg.clubBag[1], kDefaultClubBag);
    ResetProfile(1);
    GetUserInfo(1)->mGolferData.clubBag = 0x5u;
    FE_SetDefaultClubs(1);
    EXPECT_EQ(gg.clubBag[1], 0x5u);
}

TEST_F(OptionsTest, ExitUIByTopLevelMode) {
    // The hand-over marks the UI manager busy; in the club house nothing happens.
    gg.mode = GS_CLUBHOUSE_LOAD_HOLE;
    gUIManager.busy = 0;
    FE_ExitUI();
    EXPECT_EQ(gUIManager.busy, 0);
    gg.mode = GS_FE_RUN;
    FE_ExitUI();
    EXPECT_EQ(gUIManager.busy, 1);
}

TEST_F(OptionsTest, GolferNamesByTopLevelMode) {
    char name[64];
    gg.mode = GS_FE_STREAMING;
    std::strcpy(name, "untouched");
    GM_vGetGolferName(0, name, sizeof name);
    EXPECT_STREQ(name, "untouched");

    gg.mode = GS_FE_RUN;
    GolferData_t* g = GolferStats::GetGolferStats(3);
    ASSERT_NE(g, nullptr);
    std::strcpy(g->firstName, "Ada");
    std::strcpy(g->lastName, "Marsh");
    std::strcpy(g->nickname, "Steady");
    GM_vGetGolferName(3, name, sizeof name);
    EXPECT_STREQ(name, "Ada \"Steady\" Marsh");
    g->nickname[0] = 0;
    GM_vGetGolferName(3, name, sizeof name);
    EXPECT_STREQ(name, "Ada Marsh");

    gg.mode = GS_IG_PLAY_HOLE;
    gg.golfer[1] = 3;
    GamePlayer* player = GetGamePlayer(1);
    std::strcpy(player->golfer.nickname, "Dart");
    std::strcpy(player->golfer.lastName, "Vance");
    GM_vGetGolferName(1, name, sizeof name);
    EXPECT_STREQ(name, "Dart");
    // A refused nickname gives the last name.
    std::strcpy(player->golfer.nickname, "NA");
    GM_vGetGolferName(1, name, sizeof name);
    EXPECT_STREQ(name, "Vance");

    // A created golfer in the round: the first and last name of its roster record, which the round made from
    // the profile's record with the profile's persona name as the last name. The profile's user name is
    // its record's golfer name (the last name); the first name stays empty.
    ResetProfile(2);
    UserInfo* profile = GetUserInfo(2);
    ASSERT_NE(profile, nullptr);
    profile->SetUserName("Ann");
    EXPECT_STREQ(profile->mGolferData.firstName, "");
    EXPECT_STREQ(profile->mGolferData.lastName, "Ann");
    GolferData_t* created = GolferStats::GetGolferStats(61);
    ASSERT_NE(created, nullptr);
    const GolferData_t kept = *created;
    *created = profile->mGolferData;
    std::strcpy(created->lastName, "tree");
    gg.golfer[2] = 61;
    GM_vGetGolferName(2, name, sizeof name);
    EXPECT_STREQ(name, " tree");
    std::strcpy(created->firstName, "Oak");
    GM_vGetGolferName(2, name, sizeof name);
    EXPECT_STREQ(name, "Oak tree");
    *created = kept;
}

}  // namespace

// The in-round display name: a roster golfer's valid nickname, else the last name (one stored name shown
// as another); a created golfer's roster record; cut to the buffer; nothing outside players 0-3.
TEST_F(OptionsTest, PlayerDisplayNames) {
    GolferData_t* created = GolferStats::GetGolferStats(61);
    ASSERT_NE(created, nullptr);
    std::strcpy(created->lastName, "Persona");
    GamePlayer* player = GetGamePlayer(2);
    struct Case {
        Golfer_t golfer;
        const char* nickname;
        const char* lastName;
        int32_t size;
        const char* shown;
    } cases[] = {
        {3, "Dart", "Vance", 32, "Dart"},
        {3, "NA", "Vance", 32, "Vance"},  // not a valid nickname
        {3, "1911", "The Legend", 32, "LEGEND"},
        {3, "NA", "Vancouver", 4, "Van"},
        {61, "Dart", "Vance", 32, "Persona"},
    };
    for (const Case& c : cases) {
        gg.golfer[2] = c.golfer;
        std::strcpy(player->golfer.nickname, c.nickname);
        std::strcpy(player->golfer.lastName, c.lastName);
        char name[32];
        std::strcpy(name, "untouched");
        GM_vGetPlayerName(2, name, c.size);
        EXPECT_STREQ(name, c.shown) << c.golfer << " " << c.nickname << " " << c.lastName;
    }
    char name[32] = "untouched";
    GM_vGetPlayerName(4, name, sizeof name);
    EXPECT_STREQ(name, "");
    gg.golfer[2] = 0;
}
