// The front-end manager: movie paths and the movie queue, biography chunks, putting a stored round back
// and handing the players over to a round, and the manager block's life.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "career/GameModeDriver.h"
#include "career/MidRoundSave.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourFlat.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "createplayer/FEManager.h"
#include "tests/support/FrontEndReset.h"
#include "frontend/SwapDisc.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GolferStats.h"
#include "game/IGameData.h"
#include "hud/UILoadingScreen.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/DiagCapture.h"
#include "ui/UI_Manager.h"
#include "ui/ZifControllerListener.h"

namespace {

// Starts each test with cleared profiles, language 0 and no game mode driver. The front end is
// opened but the manager block is not created; tests that need it call FE_InitManager themselves.
class FEManagerTest : public GameCoreTest {
protected:
    void SetUp() override {
        // The base fixture comes up first, because the resets below work on the game state it sets
        // up; TearDown accordingly leaves it for last.
        GameCoreTest::SetUp();
        FrontEndReset();
        gUIManager = UI_Manager{};
        Locale_SetLanguage(LOCALE_LANGUAGE_0);
        SwapDisc_Reset();
        FE_vOpenONCE();
        for (int p = 0; p < 4; ++p) ResetProfile(uint8_t(p));
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
    }
    void TearDown() override {
        // Some tests have already closed the manager or never created it, so the close has to
        // accept a missing block. It also frees the biography copies.
        FE_CloseManager();
        Locale_SetLanguage(LOCALE_LANGUAGE_0);
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
        FrontEndReset();
        // The stored round belongs to the user manager. It is cleared so that a later test does
        // not find a round waiting to be resumed.
        std::memset(static_cast<void*>(USERMgr()->GetMidRoundSave()), 0, sizeof(MIDROUND_SAVE_t));
        GameCoreTest::TearDown();
    }
    static std::string BioPath(int bio) {
        // The marker shows whether a refused number left the buffer alone: only then does the
        // result read "false:untouched".
        char out[128] = "untouched";
        return FE_GetBIOMovieName(bio, out, sizeof out) ? out : std::string("false:") + out;
    }
    static std::string MoviePath(const char* name) {
        char out[128];
        FE_MakeMoviePath(name, out, sizeof out);
        return out;
    }
};

TEST_F(FEManagerTest, MoviePathsAndBiographiesInBothLanguages) {
    EXPECT_EQ(MoviePath("credits"), "data/moviesp/credits.NGC");
    // File numbers run one ahead of the biography number, 0 giving bio01 and 33 giving bio34. From
    // 34 on the names are those of the legends, and 39 is the first number past the end.
    EXPECT_EQ(BioPath(0), "data/moviesp/bios/bio01.NGC");
    EXPECT_EQ(BioPath(33), "data/moviesp/bios/bio34.NGC");
    EXPECT_EQ(BioPath(34), "data/moviesp/legend/KPINTRO.NGC");
    EXPECT_EQ(BioPath(39), "false:untouched");
    EXPECT_EQ(BioPath(-1), "false:untouched");
    Locale_SetLanguage(LOCALE_LANGUAGE_1);
    EXPECT_EQ(MoviePath("credits"), "data/moviesp/credits_fr.NGC");
    EXPECT_EQ(BioPath(0), "data/moviesp/bios/bio01_fr.NGC");
    EXPECT_EQ(BioPath(38), "data/moviesp/legend/BJINTRO_fr.NGC");
}

TEST_F(FEManagerTest, OpeningSetsTheGlobalRecordAndTheLoadingBalls) {
    EXPECT_EQ(FE_GlobalData.feFlags[0], 1);
    EXPECT_EQ(FE_GlobalData.feFlags[1], 1);
    EXPECT_EQ(FE_GlobalData.feFlags[2], 0);
    // -1 marks that no return screen is stored.
    EXPECT_EQ(FE_GlobalData.returnTarget, -1);
    EXPECT_EQ(FE_GlobalData.feWords[0], 1);
    // The balls stand 0.045 apart starting at 0.6, so ball 7 is at 0.915.
    EXPECT_FLOAT_EQ(LS_BallTexMgr[7].x, 0.6f + 0.045f * 7);
    EXPECT_FLOAT_EQ(LS_BallTexMgr[3].y, 0.85f);
    FE_InitManager();
    ASSERT_NE(FE_manager, nullptr);
    EXPECT_EQ(FE_manager->secondByte, -1);
    EXPECT_STREQ(FE_manager->squareLogoName.Data(), "__LogoSquare");
    EXPECT_STREQ(FE_manager->wideLogoName.Data(), "__LogoRect");
    FE_CloseManager();
    EXPECT_EQ(FE_manager, nullptr);
}

TEST_F(FEManagerTest, QueueKindsThatPlayNothingStillFadeAdvanceAndWrap) {
    ASSERT_TRUE(SwapDisc_IsDone());
    // Six requests fill the queue; the write index has wrapped onto the read index.
    for (int i = 0; i < 6; ++i) FE_GlobalData.movieQueue[i].kind = (i % 3) * 2;  // 0, 2, 4
    // With read at 1 and write at 0, entries 1 to 5 are pending and entry 0 is not played,
    // although it is filled too.
    FE_GlobalData.movieRead = 1;
    FE_GlobalData.movieWrite = 0;
    int frames = 0;
    // The limit of 200 turns a queue that never advances into a failed check and not an endless
    // loop; five entries need about 100 frames.
    while (FE_GlobalData.movieRead != 0 && frames < 200) {
        FE_movieFade();
        ++frames;
    }
    EXPECT_EQ(FE_GlobalData.movieRead, 0);  // 1 .. 5, then wrapped to 0
    // Each entry waits about twenty frames of darkening (the fade's sum of 0.05 steps).
    EXPECT_GE(frames, 5 * 20);
    // One extra frame per entry is allowed, because twenty float additions of 0.05 need not add up
    // to exactly 1.
    EXPECT_LE(frames, 5 * 21);
    EXPECT_EQ(gUIManager.fadeLevel, 0.0f);
    // An empty queue: nothing happens.
    FE_GlobalData.movieWrite = 0;
    // Read and write are now both 0, and equal indices mean that nothing is pending.
    FE_movieFade();
    EXPECT_EQ(gUIManager.fadeLevel, 0.0f);
}

TEST_F(FEManagerTest, ASecondBiographyChunkReplacesTheFirst) {
    DiagCapture diag;
    FE_CharBios_LoadBIOfromStream(MakeChunk(FourCC("BIO "), {1, 2, 3}));
    FE_CharBios_LoadBIOfromStream(MakeChunk(FourCC("BIO "), {4, 5}));
    ASSERT_NE(characterBio, nullptr);
    EXPECT_EQ(characterBioSize, 2u);
    EXPECT_EQ(characterBio[0], 4);
    EXPECT_TRUE(diag.contains("replaces"));
    // "BIOs" differs from "BIO " in its last letter only and fills a separate copy, so the close
    // has two blocks to free.
    FE_CharBios_LoadBIOStringsfromStream(MakeChunk(FourCC("BIOs"), {'a', 0}));
    // Without a manager block the close still frees both copies (the fixture checks nothing is left).
    FE_CloseManager();
    EXPECT_EQ(characterBio, nullptr);
    EXPECT_EQ(characterBioStrings, nullptr);
}

// Fills the user manager's stored round with one that can be resumed and returns a reference to
// it, so that a test can spoil single fields before applying it. The round belongs to the slot of
// player 0, and `applied` starts at 1; a successful restore sets it to 0.
MIDROUND_SAVE_t& StoredRound(int players) {
    MIDROUND_SAVE_t& s = *USERMgr()->GetMidRoundSave();
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.userSlot = USERMgr()->LookUpPlayerSlot(0);
    s.gameModeId = 3;
    s.hole = 4;
    s.numPlayers = uint8_t(players);
    s.driverType = GM_DRIVER_QUICKPLAY;
    s.eventIndex = 7;
    s.eventDate = 1234;
    s.course = 2;
    s.selectedHoles = 0xFFFC0005u;  // holes 0 and 2, and bits above 17
    // All four golfers are filled in whatever the player count, so a restore that copies too many
    // is noticed.
    for (int p = 0; p < 4; ++p) s.players[p] = 10 + p;
    s.applied = 1;
    return s;
}

TEST_F(FEManagerTest, AResumedRoundOfOnePlayerAndOfFour) {
    // Player 0 starts on controller 0 below, so finding 2 afterwards proves that the resumed
    // player was given the active controller.
    ZifControllerListener::mActiveController = 2;
    for (int players : {1, 4}) {
        for (int p = 0; p < 4; ++p) {
            // Put back before each round, so that the second pass cannot succeed on values left by
            // the first.
            gg.controller[p] = p;
            FE_GlobalData.cpuPlayer[p] = 0;
            gg.golfer[p] = 0;
        }
        *GameMgr()->GetGameData() = IGameData{};
        MIDROUND_SAVE_t& s = StoredRound(players);
        FE_ImplementMidRoundSaveOpts();
        EXPECT_EQ(s.applied, 0);
        EXPECT_EQ(gg.numberOfPlayers, players);
        EXPECT_EQ(gg.golfer[0], 10);
        EXPECT_EQ(gg.controller[0], 2);
        EXPECT_EQ(FE_GlobalData.controller[0], 2);
        EXPECT_EQ(gUIManager.controllerInUse[2], 1);
        for (int p = 1; p < 4; ++p) {
            // Players after the first come back as computer golfers on controller 9. Places beyond
            // the count keep the values set above: with one player, gg.controller[3] is still 3.
            const bool cpu = p < players;
            EXPECT_EQ(FE_GlobalData.cpuPlayer[p], cpu ? 1 : 0) << p;
            EXPECT_EQ(gg.controller[p], cpu ? 9 : p) << p;
            EXPECT_EQ(gg.golfer[p], cpu ? 10 + p : 0) << p;
        }
        EXPECT_EQ(GMDriverMgr()->GetGameModeDriverType(), GM_DRIVER_QUICKPLAY);
        IGameData* d = GameMgr()->GetGameData();
        // The mask is spread into one entry per hole: its lowest bits are 101, so holes 0 and 2
        // are selected and hole 1 is not.
        EXPECT_EQ(d->holeSelected[0], 1);
        EXPECT_EQ(d->holeSelected[1], 0);
        EXPECT_EQ(d->holeSelected[2], 1);
    }
    ZifControllerListener::mActiveController = 0;
}

TEST_F(FEManagerTest, AStoredRoundOfAnotherSlotOrWithoutARoundIsNotPutBack) {
    DiagCapture diag;
    MIDROUND_SAVE_t& s = StoredRound(2);
    s.userSlot = USERMgr()->LookUpPlayerSlot(0) + 1;
    FE_ImplementMidRoundSaveOpts();
    // `applied` keeps its 1 and the count stays 1, not the record's 2, so a refusal changes
    // neither the record nor the game.
    EXPECT_EQ(s.applied, 1);
    EXPECT_EQ(gg.numberOfPlayers, 1);
    // The right slot but a record that holds no round (hole 0): refused with a diagnostic.
    s.userSlot = USERMgr()->LookUpPlayerSlot(0);
    s.hole = 0;
    FE_ImplementMidRoundSaveOpts();
    EXPECT_EQ(s.applied, 1);
    EXPECT_EQ(gg.numberOfPlayers, 1);
    EXPECT_TRUE(diag.contains("not put back"));
}

TEST_F(FEManagerTest, TheHandOversReturnScreen) {
    // The rows fix which rule wins. A stored 36 stays even in mode 10 with the first flag set,
    // where 7 and 11 both become 47. Without the flag, a stored 7 gives way to the mode's own
    // number, 10 or 28, and -1 gives way to 13.
    struct Case {
        int32_t stored;
        int32_t mode;
        uint8_t firstFlag;
        int32_t expected;
    } cases[] = {
        {36, 10, 1, 36}, {5, 3, 0, 5},   {52, 28, 0, 52}, {11, 10, 1, 47}, {11, 3, 0, 11},
        {7, 28, 0, 28},  {7, 10, 0, 10}, {-1, 13, 0, 13}, {7, 10, 1, 47},
    };
    // The first flag lives in the manager block, so the block has to exist before the loop writes
    // to it.
    FE_InitManager();
    for (const Case& c : cases) {
        FE_GlobalData.returnTarget = c.stored;
        GM_SetModeType(c.mode);
        FE_manager->firstFlag = c.firstFlag;
        FE_vExitUI();
        EXPECT_EQ(FE_GlobalData.returnTarget, c.expected) << c.stored << " mode " << c.mode;
    }
    // The tour season takes 23 over 11, not over 36.
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
    FE_GlobalData.returnTarget = 11;
    FE_vExitUI();
    EXPECT_EQ(FE_GlobalData.returnTarget, GM_Currently_VkaTourMode() ? 23 : 11);
    FE_GlobalData.returnTarget = 36;
    FE_vExitUI();
    EXPECT_EQ(FE_GlobalData.returnTarget, 36);
    // Opening the front end set flags 0 and 1. The hand-over clears flag 0 and leaves flag 1
    // standing.
    EXPECT_EQ(FE_GlobalData.feFlags[0], 0);
    EXPECT_EQ(FE_GlobalData.feFlags[2], 0);
    EXPECT_EQ(FE_GlobalData.feFlags[1], 1);
    EXPECT_EQ(gUIManager.busy, 1);
}

TEST_F(FEManagerTest, TheHandOverSetsUpEachPlayerAndSkipsOneWithoutAProfile) {
    DiagCapture diag;
    gg.numberOfPlayers = 3;
    gg.golfer[0] = 5;   // licensed, human
    gg.golfer[1] = 3;   // computer
    gg.golfer[2] = 61;  // created, human, without a profile
    gg.controller[0] = 0;
    gg.controller[1] = 1;
    gg.controller[2] = 2;
    FE_GlobalData.cpuPlayer[1] = 1;
    // Takes the profile away from player 2; the assertion below makes sure that the case really
    // arises.
    USERMgr()->mSlotPlayerNumber[2] = -1;
    ASSERT_EQ(GetUserInfo(2), nullptr);
    // Set beforehand, since otherwise the 0 expected after the hand-over would prove nothing.
    GetUserInfo(3)->mValid = 1;
    FE_vExitUI();
    EXPECT_EQ(GetUserInfo(0)->mValid, 1);
    // A computer player's profile is marked not valid, and its controller becomes 9, the number a
    // resumed round also gives to computer golfers.
    EXPECT_EQ(GetUserInfo(1)->mValid, 0);
    EXPECT_EQ(gg.controller[1], 9);
    EXPECT_EQ(GetUserInfo(3)->mValid, 0);  // beyond the players
    EXPECT_TRUE(diag.contains("player 2 has no profile"));
    EXPECT_EQ(gg.characterStyleWord[0] & 0x02000000u, 0x02000000u);
    EXPECT_EQ(gg.characterStyleWord[1], 0u);
}

TEST_F(FEManagerTest, ClosingCopiesCreatedGolfersIntoTheRosterKeepingHiddenStats) {
    gg.numberOfPlayers = 2;
    gg.golfer[0] = 61;
    gg.golfer[1] = 62;
    USERMgr()->mSlotPlayerNumber[1] = -1;  // no profile: skipped
    GolferData_t* r61 = GolferStats::GetGolferStats(61);
    GolferData_t* r62 = GolferStats::GetGolferStats(62);
    // The roster outlives the test, so golfer 61 is written back at the end. The copy of 62 serves
    // to prove that a player without a profile changes nothing.
    const GolferData_t before61 = *r61, before62 = *r62;
    UserInfo* u = GetUserInfo(0);
    u->mGolferData.characterStyle = 77;
    std::strcpy(u->GetPersonaNamePtr(0), "Persona");
    // The roster holds 90 and the profile 10 for each stat, so the value found later tells where
    // it came from: 10 was copied, 90 was kept because the stat is hidden.
    for (int s = 0; s < kNumStats; ++s) {
        r61->displayAttr[s] = 90;
        u->mGolferData.displayAttr[s] = 10;
    }
    FE_InitManager();
    FE_CloseManager();
    EXPECT_EQ(r61->characterStyle, 77);
    // The profile's persona name arrives as the roster entry's last name.
    EXPECT_STREQ(r61->lastName, "Persona");
    for (int s = 0; s < kNumStats; ++s)
        EXPECT_EQ(r61->displayAttr[s], PLR_IsHiddenStat(STAT_e(s)) ? 90 : 10) << s;
    EXPECT_EQ(std::memcmp(r62, &before62, sizeof before62), 0);
    EXPECT_EQ(FE_manager, nullptr);
    *r61 = before61;
}

}  // namespace
