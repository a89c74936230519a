// The game exits, the wrap-up queries, the record-book readers, conceding and the sponsorship award.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "frontend/UICalendar.h"
#include "hud/GUI.h"
#include "savegame/AutoSaveInfo.h"
#include "career/GameModeDriverVKATour.h"
#include "career/GolferBonus.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Misc.h"
#include "course/HoleLoader.h"
#include "tests/support/FrontEndReset.h"
#include "frontend/GameExits.h"
#include "game/GOentry.h"
#include "game/GameState.h"
#include "savegame/SaveImages.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "ui/LoadingScreen.h"
#include "ui/UI_ComponentManager.h"

namespace {

// The hook is a plain function pointer without a context argument, so the names it receives go
// into a global list, which SetUp empties.
std::vector<std::string> gReleased;
void RecordRelease(const char* name) { gReleased.emplace_back(name); }

// Replaces the movie release hook with a recorder and gives the four players empty bonuses.
// TearDown puts back the hook, the mode, the sponsors and the driver, since these outlive a single
// test.
class ExitsTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        gLoadingSCreen.visible = false;
        FrontEndReset();
        gReleased.clear();
        gGameExitReleaseMovie = &RecordRelease;
        for (uint8_t slot = 0; slot < 4; ++slot) ResetProfile(slot);
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            GamePlayer* gp = GetGamePlayer(p);
            gp->playerNumber = p;
            // Controllers 0 to 3 are human; 9 would make the player a computer golfer, as the
            // concede test shows.
            gp->shot.controller = p;
            std::memset(gp->defaultBonus, 0, sizeof gp->defaultBonus);
        }
        gg.options.metric = 0;
        std::memset(gg.records, 0, sizeof gg.records);
        USERMgr()->SetCurrentPlayer(0);
    }
    void TearDown() override {
        gg.mode = 0;
        // The call returns a reference, so this assignment withdraws a request to leave the loop
        // that an exit may have raised.
        GO_LeaveLoopRequest() = 0;
        HoleLoader_ResetQueueNextHole();
        gGameExitReleaseMovie = saved_;
        // The sponsor table is a static member shared by the tests, so the terms written by Levels
        // have to be wiped here.
        for (auto& sp : GameModeDriverVKATour::m_VkaData.sponsors) sp = VkaSponsorship_t{};
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
        for (uint8_t slot = 0; slot < 4; ++slot) GetUserInfo(slot)->mPresent = 0;
        FrontEndReset();
        GameCoreTest::TearDown();
    }
    static GolferBonus_t* Bonus(PlayerNumber_t p) { return GM_GetGolferBonus(p); }
    // Initialised when the fixture is constructed, before SetUp installs the recorder, so it holds
    // the hook that was there before.
    void (*saved_)(const char*) = gGameExitReleaseMovie;
};

TEST_F(ExitsTest, WrapupIdZeroIsIdOneLessItsParts) {
    GolferBonus_t* b = Bonus(1);
    // Each value tells its own index: money[7] is 8007 and money[9] is 10009. The results below
    // thus show that id 19 reads the former and id 1 the latter.
    for (int32_t k = 0; k < kMoneyComponents; ++k) b->money[k] = 1000 * (k + 1) + k;  // word k+1
    int32_t expected = GM_vGetWrapupData(1, 1);
    // Id 0 is what remains of id 1 once these nine parts are taken off. The sum is built with the
    // same query, so it does not depend on which words the ids read.
    for (int32_t id : {2, 3, 4, 9, 10, 11, 13, 14, 19}) expected -= GM_vGetWrapupData(1, id);
    EXPECT_EQ(GM_vGetWrapupData(1, 0), expected);
    EXPECT_EQ(GM_vGetWrapupData(1, 1), 10009);
    EXPECT_EQ(GM_vGetWrapupData(1, 19), 8007);
    for (int32_t id : {6, 7, 12, 15, 20, 99, 105, 106, 199, 201})
        EXPECT_EQ(GM_vGetWrapupData(1, id), 0) << id;
    // Players run from 0 to 3; the nearest numbers on either side answer 0 and do not index
    // outside the array.
    EXPECT_EQ(GM_vGetWrapupData(4, 1), 0);
    EXPECT_EQ(GM_vGetWrapupData(-1, 1), 0);
}

TEST_F(ExitsTest, ProfileIdsAnswerZeroWithoutAProfileInUse) {
    UserInfo* u = GetUserInfo(2);
    u->GetExtended()->mMoney = 5000;
    u->GetExtended()->mTourCardLevel = 4;
    Bonus(2)->money[9] = 1200;
    u->mPresent = 1;
    // Id 16 is the profile's money less money[9], the word behind id 1: 5000 - 1200 = 3800.
    EXPECT_EQ(GM_vGetWrapupData(2, 16), 3800);
    EXPECT_EQ(GM_vGetWrapupData(2, 104), 4);
    // The money and the level are still stored; mPresent alone turns the answers to 0.
    u->mPresent = 0;
    for (int32_t id : {16, 103, 104}) EXPECT_EQ(GM_vGetWrapupData(2, id), 0) << id;
}

TEST_F(ExitsTest, AwardsSummaryAndListsStayInsideTheirCapacities) {
    GolferBonus_t* b = Bonus(0);
    EXPECT_EQ(GM_vGetWrapupData(0, 200), 5);
    b->awards3Count = 2;
    b->awards3[1] = 0xF0;
    EXPECT_EQ(GM_vGetWrapupData(0, 200), 7);
    EXPECT_EQ(GM_vGetWrapupAwardData(0, 0, 6), 2);
    // The third argument picks what is read: 6 is the count of awards3 and 7 its entry at the
    // given index. The byte 0xF0 is 240, which as a signed byte is 240 - 256 = -16.
    EXPECT_EQ(GM_vGetWrapupAwardData(0, 1, 7), -16);  // bytes read as signed
    // Index 5 of the five-entry list would be the next list's byte: refused.
    b->awards3Count = 0;
    b->awards4[0] = 9;
    EXPECT_EQ(GM_vGetWrapupAwardData(0, 6, 7), 0);
    EXPECT_EQ(GM_vGetWrapupAwardData(0, 20, 1), 0);
    EXPECT_EQ(GM_vGetWrapupAwardData(0, 0, 13), 0);
    b->tourCardAwarded = 1;
    // The list is empty again, so the tour card by itself raises the base of 5 by two.
    EXPECT_EQ(GM_vGetWrapupData(0, 200), 7);
}

TEST_F(ExitsTest, HandicapLinesSortTheDifferentials) {
    UserInfo* u = GetUserInfo(1);
    const int16_t d[10] = {40, -3, 12, 7, 7, 100, -20, 5, 33, 0};
    for (uint32_t i = 0; i < 10; ++i) u->SetLast10HandicapDifferentials(i, d[i]);
    u->mHandicap = 14;
    // Item 2 is the entry at index 0 as stored; it is not the largest, which would be 100.
    EXPECT_EQ(IG_vGetHandicapWrapupInfo(1, 2), 40);
    // Sorted, the ten are -20, -3, 0, 5, 7, 7, 12, 33, 40, 100. Items 3 to 7 are the lowest five,
    // so only one of the two sevens appears.
    const int32_t smallest[5] = {-20, -3, 0, 5, 7};
    for (int32_t k = 3; k <= 7; ++k) EXPECT_EQ(IG_vGetHandicapWrapupInfo(1, k), smallest[k - 3]);
    EXPECT_EQ(IG_vGetHandicapWrapupInfo(1, 8), 14);
    EXPECT_EQ(IG_vGetHandicapWrapupInfo(1, 9), 0);
    EXPECT_EQ(IG_vGetHandicapWrapupInfo(7, 8), 0);
}

TEST_F(ExitsTest, RecordReadersConvertPerCourseDistancesToMetres) {
    GAME_RECORDS_t book{};
    book.courses[2][1][0].value = 300;
    book.courses[2][2][0].value = 300;
    // The sixteen characters fill the field and leave no room for a terminator, so the reader must
    // stop at 16 and add its own.
    std::memcpy(book.courses[2][2][0].name, "SIXTEEN_LETTERS!", 16);  // not terminated
    // The book's last course entry serves as the all-time table, which is read as table 0 although
    // the current course is 2.
    book.courses[kHSRCourses - 1][2][1].value = 300;
    std::memcpy(gg.records, &book, sizeof book);
    gg.mode = GS_FE_RUN;
    game().currentCourse = 2;
    EXPECT_EQ(GM_vGetRecordScore(1, 2, 0), 300);
    gg.options.metric = 1;
    // Type 2 converts as feet, 300 * 0.3048 = 91.44, and type 1 as yards, 300 * 0.9144 = 274.32,
    // both to whole numbers. The stored value stays 300.
    EXPECT_EQ(GM_vGetRecordScore(1, 2, 0), 91);
    EXPECT_EQ(GM_vGetRecordScore(1, 1, 0), 274);
    EXPECT_EQ(GM_vGetRecordScore(0, 2, 1), 300) << "the all-time table is not converted";
    char name[32];
    GM_vGetRecordName(1, 2, 0, name, sizeof name);
    EXPECT_STREQ(name, "SIXTEEN_LETTERS!");

    // Table 3, a rank, type or course outside the book: 0 and the name untouched.
    struct Case {
        int32_t table, type, rank, course;
    };
    for (const Case& c : {Case{3, 2, 0, 2}, Case{1, 2, 5, 2}, Case{1, 8, 0, 2}, Case{1, -1, 0, 2}, Case{1, 2, 0, 19},
                          Case{0, 9, 0, 2}, Case{1, 2, -1, 2}}) {
        game().currentCourse = c.course;
        // The marker is renewed for each case: a refused read returns 0 as the score but must not
        // write to the name buffer, not even a terminator.
        std::strcpy(name, "kept");
        EXPECT_EQ(GM_vGetRecordScore(c.table, c.type, c.rank), 0) << c.table << " " << c.type << " " << c.rank;
        GM_vGetRecordName(c.table, c.type, c.rank, name, sizeof name);
        EXPECT_STREQ(name, "kept");
    }
}

TEST_F(ExitsTest, AComputerGolferMayNotConcede) {
    game().currentGolfer = 1;
    GetGamePlayer(1)->shot.controller = 0;
    EXPECT_TRUE(GM_vAllowConcede());
    GetGamePlayer(1)->shot.controller = 9;
    EXPECT_FALSE(GM_vAllowConcede());
}

TEST_F(ExitsTest, ExitFromARoundReleasesTheRoundMoviesInOrder) {
    gg.mode = GS_IG_PLAY_HOLE;
    // Raised beforehand, together with expert mode and the queued hole, so that the exit can be
    // seen to clear them.
    gg.replaying = 1;
    gg.expertMode = 1;
    HoleLoader_QueueNextHole();
    GM_vExitGame();
    // Comparing whole lists checks the order of release as well as the names.
    EXPECT_EQ(gReleased, (std::vector<std::string>{"HUD", "highimpactmessages", "confidencemeter", "switchsticks",
                                                   "scorecard", "ring"}));
    EXPECT_TRUE(UI_ComponentManager::LoadingScreenIsVisible());
    EXPECT_EQ(gg.replaying, 0);
    EXPECT_EQ(gg.expertMode, 0);
    EXPECT_FALSE(HoleLoader_IsNextHoleQueued());
}

// Quitting from the pause menu leaves the round paused no longer: a pause kept into the front end let it
// read only the golfer's controller, so the main menu took no buttons.
TEST_F(ExitsTest, ExitFromThePausedRoundEndsThePause) {
    gg.mode = GS_IG_PLAY_HOLE;
    GUI_OpenPauseMenu();
    ASSERT_TRUE(GUI_IsPauseMenuOpen());
    GM_vExitGame();
    EXPECT_FALSE(GUI_IsPauseMenuOpen());
    EXPECT_EQ(gg.pauseWord, kGuiPauseNone);
}

TEST_F(ExitsTest, EndOfGameExitFromTheFrontEndReleasesNoRoundMovies) {
    // The mode decides: from the front end no round movies are released, yet the loading screen
    // still comes up and the queued hole is dropped.
    gg.mode = GS_FE_RUN;
    HoleLoader_QueueNextHole();
    GM_vEndOfGameExit();
    EXPECT_TRUE(gReleased.empty());
    EXPECT_TRUE(UI_ComponentManager::LoadingScreenIsVisible());
    EXPECT_FALSE(HoleLoader_IsNextHoleQueued());
    EXPECT_EQ(GO_LeaveLoopRequest(), 0);
    gg.mode = GS_IG_SHUTDOWN;
    GM_vEndOfGameExit();
    // The list was empty until here, so all six names come from this second call.
    EXPECT_EQ(gReleased.size(), 6u);
}

// Runs the sponsorship award with one present profile that has no money. All sponsors get the same
// terms, so the amounts paid do not depend on which sponsor is drawn.
class SponsorshipTest : public ExitsTest {
protected:
    void SetUp() override {
        ExitsTest::SetUp();
        profile = GetUserInfo(0);
        profile->mPresent = 1;
        profile->GetExtended()->mMoney = 0;
        // A completion of 0 is already met by a progress of 0, so an award is due at once.
        Levels(0, 1000, 250);
        Misc_InitModule(75);
    }
    // Every sponsor of the tour data with these values, under the tour driver.
    static void Levels(int32_t completion, int32_t start, int32_t perRound) {
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
        for (auto& sp : GameModeDriverVKATour::m_VkaData.sponsors) {
            sp.completionBonus = completion;
            sp.startCashBonus = start;
            sp.roundBonus = perRound;
        }
    }
    // Slots 0 to n-1 held by the sponsors given (in order; others from the allowed list not 5 or 17).
    void Hold(int32_t n, std::vector<int16_t> ids = {}) {
        const int16_t others[] = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 18, 19, 20, 23, 24, 26, 21, 27, 28, 29};
        for (int32_t i = 0; i < n; ++i) {
            SponsorshipInfo_t* s = profile->GetSponsorshipInfo(static_cast<unsigned long>(i));
            s->held = 1;
            // The list has 23 entries and then repeats: with 25 slots held, slots 23 and 24 get
            // sponsors 0 and 1 again.
            s->sponsor = i < static_cast<int32_t>(ids.size()) ? ids[i] : others[i % 23];
        }
    }
    UserInfo* profile = nullptr;
};

TEST_F(SponsorshipTest, NinthAndTenthSlotsTakeTheirSponsorsUnlessHeld) {
    Hold(8);
    int sponsor = -1, start = 0, perRound = 0;
    // Slots 0 to 7 are held, so this award goes to index 8, the ninth slot, whose sponsor is 5;
    // the next call fills the tenth with 17.
    ASSERT_EQ(GM_vVKATour_DisplaySponsorshipsPopup(&sponsor, &start, &perRound), 1);
    EXPECT_EQ(sponsor, 5);
    EXPECT_EQ(start, 1000);
    EXPECT_EQ(perRound, 250);
    // Only the starting cash is paid at once; the 250 per round is reported but not added.
    EXPECT_EQ(profile->GetExtended()->mMoney, 1000u);
    // Hold writes the slots directly and does not raise the level, so the level is 1 although nine
    // slots are held.
    EXPECT_EQ(profile->GetSponsorshipLevel(), 1);
    EXPECT_EQ(profile->GetSponsorshipInfo(8)->held, 1);
    ASSERT_EQ(GM_vVKATour_DisplaySponsorshipsPopup(&sponsor, &start, &perRound), 1);
    EXPECT_EQ(sponsor, 17);

    // With sponsor 5 already held, the ninth is a fresh draw that no earlier slot holds.
    ResetProfile(0);
    profile->mPresent = 1;
    Hold(8, {5});
    ASSERT_EQ(GM_vVKATour_DisplaySponsorshipsPopup(&sponsor, &start, &perRound), 1);
    EXPECT_NE(sponsor, 5);
    // The loop stops before slot 8, which now holds the drawn sponsor itself.
    for (int32_t i = 0; i < 8; ++i) EXPECT_NE(profile->GetSponsorshipInfo(i)->sponsor, sponsor);
}

TEST_F(SponsorshipTest, NoFreeSlotOrNoLevelChangesNothing) {
    Levels(5, 1000, 250);  // progress 0 never reaches them
    int sponsor = -1;
    EXPECT_EQ(GM_vVKATour_DisplaySponsorshipsPopup(&sponsor, nullptr, nullptr), 0);
    // Without an award the output is not written, so the -1 set above remains. Callers may pass
    // null for values they do not want.
    EXPECT_EQ(sponsor, -1);
    EXPECT_EQ(profile->GetSponsorshipInfo(0)->held, 0);
    Levels(0, 1000, 250);
    // The terms can be met again, so the full slots alone prevent the award.
    Hold(25);
    EXPECT_EQ(GM_vVKATour_DisplaySponsorshipsPopup(&sponsor, nullptr, nullptr), 0);
    EXPECT_EQ(profile->GetExtended()->mMoney, 0u);
}

}  // namespace
