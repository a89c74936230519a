// The user manager: player-number bindings, new profiles, the round redirection and the save walk; and
// the replay of the profile image reader's fuzzing corpus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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
#include "career/UserInfoImage.h"
#include "career/UserManager.h"
#include "shot/CustomSwing.h"
#include "tests/fuzz/ProfileImageHarness.h"
#include "tests/gamecore/GameCoreFixture.h"

namespace {

// Tests run against the one user manager that USERMgr() returns, so what a test leaves there would
// reach the next one; Restore() therefore runs both before and after each test body. Each of the
// four slots owns a profile and carries a player number. The tests change which number a slot
// carries, or let a round bind other profiles to the slots, then compare the numbers, the profiles
// and their flags. A helper sets up present profiles and another fills in the round's players. The
// last test feeds the corpus files to the image reader's fuzzing entry, and can write the seed
// files first.
class UserManagerTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        mgr = USERMgr();
        Restore();
    }
    void TearDown() override {
        // Restoring goes through the manager, so it comes before the base fixture is torn down.
        Restore();
        GameCoreTest::TearDown();
    }
    void Restore() {
        // This comes first because ending a redirected round puts back the numbers saved at its
        // start; run after the loop, it could overwrite the numbers set there. The argument 1 also
        // empties the round's player list, where 0 keeps it.
        mgr->RestoreUserInfoPointersForRound(1);
        for (int32_t s = 0; s < 4; ++s) {
            mgr->mSlotPlayerNumber[s] = s;
            // A read image brings its own identity words; each slot's profile gets its own back.
            mgr->GetUserInfoSlot(s, 1)->mUserNumber = s;
            mgr->GetUserInfoSlot(s, 1)->mOwnSlotIndex = s;
        }
        mgr->mCurrentPlayer = 0;
        // 4 is one past the last slot and stands for "no slot", here meaning that no new profile
        // is under way.
        mgr->mSlotBeforeNewUser = 4;
        mgr->mDemoRestore = 0;
        mgr->ClearNeedToSaveStates();
        gAutoSaveInfo = {};
        FE_GlobalData.gameTypeCode = 0;
        mgr->SetAllUserInfoDefaults();
        mgr->GetTempUserInfoSlot(0)->ResetUserInfo(0, 1);
        // A round marks the temporary profiles it binds as present, and some as guests. The marks
        // are cleared here so that they do not carry over into the next test.
        for (int n = 0; n < 4; ++n) {
            UserInfo* t = mgr->GetTempUserInfoSlot(n);
            t->mPresent = t->mValid = t->mIsGuest = 0;
        }
    }
    // With 1 as second argument the slot's own profile is returned even while a round redirects
    // the slot; with 0 it is the profile bound at the moment.
    UserInfo* Own(int32_t s) { return mgr->GetUserInfoSlot(s, 1); }
    // The valid flag, which marks a profile as in the game, is written each time: calling this
    // without the third argument clears a flag set earlier.
    void Present(int32_t s, const char* name, bool valid = false) {
        Own(s)->mPresent = 1;
        Own(s)->mValid = valid;
        Own(s)->SetUserName(name);
    }
    // Indexed by slot, with player numbers as values: {3, 1, 2, 0} means that slot 0 carries
    // number 3 and slot 3 carries number 0.
    std::vector<int32_t> Numbers() const { return {mgr->mSlotPlayerNumber, mgr->mSlotPlayerNumber + 4}; }
    // Fills in the round's players only; no slot is bound until RepointUserInfoPointersForRound
    // runs.
    void SetRound(std::initializer_list<std::pair<const char*, bool>> players) {
        RoundPlayers& r = mgr->GetRoundPlayers();
        r.SetNumPlayers(static_cast<int>(players.size()));
        int i = 0;
        for (const auto& [name, guest] : players) {
            r.GetSingleRoundPlayer(i)->SetUserName(name);
            r.GetSingleRoundPlayer(i)->SetPlayerIndex(i);
            r.GetSingleRoundPlayer(i)->mIsGuest = guest;
            ++i;
        }
    }
    UserManager* mgr = nullptr;
};

TEST_F(UserManagerTest, AfterStartUpEachSlotCarriesItsOwnNumberAndProfile) {
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{0, 1, 2, 3}));
    for (int32_t s = 0; s < 4; ++s) {
        EXPECT_EQ(mgr->GetUserInfoSlot(s, 0), Own(s));
        EXPECT_EQ(GetUserInfo(static_cast<unsigned char>(s)), Own(s));
        EXPECT_FALSE(mgr->IsSlotRedirected(s));
        EXPECT_EQ(Own(s)->mUserNumber, s);
        EXPECT_EQ(Own(s)->mOwnSlotIndex, s);
        EXPECT_STREQ(Own(s)->GetCrAPInfo()->name, ("User" + std::to_string(s)).c_str());
    }
    EXPECT_EQ(GetUserInfo(4), nullptr) << "a number no slot carries has no profile";
    EXPECT_EQ(mgr->GetUserInfoSlot(4, 1), nullptr);
    EXPECT_EQ(mgr->GetUserInfoSlot(-1, 0), nullptr);
    EXPECT_EQ(mgr->LookUpPlayerSlot(7), 4);
    EXPECT_EQ(mgr->GetTeammateUserInfoSlot(0, 0), nullptr);
    EXPECT_EQ(SwapPlayerToActiveUserInfoSlot(1, 0), 0);
    EXPECT_EQ(SwapPlayerToActiveUserInfoSlot(1, 2), -1);
    EXPECT_FALSE(IsAnyUserProfileLoaded());
    Own(3)->mPresent = 1;
    EXPECT_TRUE(IsAnyUserProfileLoaded());
}

TEST_F(UserManagerTest, TheConfidenceRecordFollowsTheBinding) {
    const uint8_t* area = Own(2)->GetExtended()->mConfidence;
    mgr->SwapUsers(0, 2);
    const auto* record = reinterpret_cast<const uint8_t*>(GetUserConfidence(0));
    // The record is checked by range: after the swap, player 0's record must lie inside the
    // confidence area of slot 2's profile.
    EXPECT_GE(record, area);
    EXPECT_LT(record, area + sizeof(UserInfoExtended::mConfidence));
    EXPECT_NE(GetUserConfidence(2), GetUserConfidence(0));
    diag_.clear();
    // A number without a profile still yields a record, not null, and the failure shows only in
    // the diagnostics.
    EXPECT_NE(GetUserConfidence(4), nullptr);
    EXPECT_TRUE(diag_.contains("player number 4 has no profile"));
}

TEST_F(UserManagerTest, BindingChangesSwapNumbersBetweenTwoSlots) {
    struct Step {
        const char* what;
        void (*run)(UserManager*);
        std::vector<int32_t> numbers;
    };
    // The steps build on each other, so their order matters. From {3, 1, 2, 0}, making slot 2 the
    // current player's swaps its 2 with the 0 held by slot 3, giving {3, 1, 0, 2}. Loading number
    // 1 into slot 0 then swaps 3 and 1 between slots 0 and 1.
    const Step steps[] = {
        {"swap 0 and 3", [](UserManager* m) { m->SwapUsers(0, 3); }, {3, 1, 2, 0}},
        {"slot 2 becomes the current player's", [](UserManager* m) { m->SetCurrentUser(2); }, {3, 1, 0, 2}},
        {"number 1 loaded into slot 0", [](UserManager* m) { m->PutLoadedUserIntoSlot(1, 0); }, {1, 3, 0, 2}},
        {"a swap with a slot outside is refused", [](UserManager* m) { m->SwapUsers(0, 4); }, {1, 3, 0, 2}},
    };
    for (const Step& s : steps) {
        s.run(mgr);
        EXPECT_EQ(Numbers(), s.numbers) << s.what;
    }
}

// The flag stays with the player number, not with the profile: number 2 moves to slot 0 and takes
// the flag along.
TEST_F(UserManagerTest, LoadingIntoASlotMovesTheValidFlag) {
    Own(2)->mValid = 1;
    mgr->PutLoadedUserIntoSlot(2, 0);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{2, 1, 0, 3}));
    EXPECT_EQ(Own(0)->mValid, 1);
    EXPECT_EQ(Own(2)->mValid, 0);
}

TEST_F(UserManagerTest, StartingAndDiscardingANewProfile) {
    Present(0, "Ann");
    Present(1, "Bob");
    // Money beyond the starting 2500 makes the reset visible; without it, a profile left untouched
    // would pass the check below.
    Own(2)->AddUserMoney(40);
    // Slots 0 and 1 are taken, so slot 2 is used: it swaps numbers with slot 0, the current
    // player's, and slot 0 is remembered for the way back.
    mgr->StartNewUser();
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{2, 1, 0, 3}));
    EXPECT_EQ(mgr->mSlotBeforeNewUser, 0);
    EXPECT_EQ(GetCurrentUserInfo(), Own(2));
    EXPECT_EQ(Own(2)->GetExtended()->mMoney, 2500u) << "the new profile was reset";

    Own(2)->AddUserMoney(7);
    mgr->DiscardNewUserInfo();
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(mgr->mSlotBeforeNewUser, 4);
    EXPECT_EQ(Own(2)->GetExtended()->mMoney, 2500u);

    // With all four present, the highest slot not in the game is reused; with all in the game, slot 0.
    Present(2, "Cy", true);
    Present(3, "Di");
    EXPECT_EQ(mgr->GetNextEmptyUserNumber(), 3);
    for (int32_t s = 0; s < 4; ++s) Present(s, "X", true);
    EXPECT_EQ(mgr->GetNextEmptyUserNumber(), 0);
}

TEST_F(UserManagerTest, AOnePlayerRoundMarksTheRedirectionButMovesNothing) {
    // The binding is moved off {0, 1, 2, 3} first, so that a restore to the saved numbers can be
    // told from a reset to the default ones.
    mgr->SwapUsers(0, 1);
    SetRound({{"Ann", false}});
    mgr->RepointUserInfoPointersForRound(1);
    EXPECT_TRUE(mgr->IsRoundRedirected());
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 0, 2, 3}));
    mgr->mSlotPlayerNumber[2] = 3, mgr->mSlotPlayerNumber[3] = 2;  // changed during the round
    mgr->RestoreUserInfoPointersForRound(0);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 0, 2, 3})) << "the saved binding comes back";
    EXPECT_FALSE(mgr->IsRoundRedirected());
    EXPECT_EQ(mgr->GetRoundPlayers().mNumPlayers, 1);
}

TEST_F(UserManagerTest, ARoundOfAUserAndTwoGuestsBindsTemporaryProfiles) {
    Present(2, "Ann");
    SetRound({{"Ann", false}, {"g1", true}, {"g2", true}});
    mgr->RepointUserInfoPointersForRound(1);
    EXPECT_EQ(mgr->GetUserInfoSlot(0, 0), Own(2));
    // The loop runs past the three players on purpose: slot 3 gets a temporary profile too, with
    // an empty name and no guest flag.
    for (int32_t i = 1; i < 4; ++i) {
        UserInfo* t = mgr->GetUserInfoSlot(i, 0);
        EXPECT_EQ(t, mgr->GetTempUserInfoSlot(i)) << i;
        EXPECT_TRUE(t->mPresent && t->mIsTemp) << i;
        EXPECT_EQ(t->mTeamMemberIndex, i);
        EXPECT_EQ(t->mOwnSlotIndex, -1);
        EXPECT_EQ(t->mIsGuest, i < 3 ? 1 : 0) << i;
        EXPECT_STREQ(t->GetCrAPInfo()->name, i < 3 ? "BOGUS" : "") << i;
    }
    EXPECT_TRUE(mgr->IsSlotRedirected(0));
    // Slot 0 is bound to Ann's profile, whose mOwnSlotIndex is 2; temporary profiles have -1
    // there.
    EXPECT_TRUE(mgr->IsUserCreatedPlayer(0)) << "found through the profile's own slot";
    EXPECT_FALSE(mgr->IsUserCreatedPlayer(1));
    mgr->RestoreUserInfoPointersForRound(1);
    EXPECT_EQ(mgr->GetUserInfoSlot(0, 0), Own(0));
    EXPECT_EQ(mgr->GetRoundPlayers().mNumPlayers, 0);
    EXPECT_EQ(mgr->GetRoundPlayers().mPlayers[1].mIsGuest, 0);
}

TEST_F(UserManagerTest, ARoundPlayerWhoseNameNoProfileCarriesGetsATemporaryProfile) {
    Present(0, "Ann");
    SetRound({{"Ann", false}, {"Nobody", false}});
    diag_.clear();
    mgr->RepointUserInfoPointersForRound(0);
    UserInfo* bound = mgr->GetUserInfoSlot(1, 0);
    EXPECT_EQ(bound, mgr->GetTempUserInfoSlot(1)) << "not slot 0's profile, whose owner would be paid";
    EXPECT_EQ(bound->mIsGuest, 0);
    EXPECT_TRUE(diag_.contains("Nobody"));
    bound->AddUserMoney(100);
    EXPECT_EQ(Own(0)->GetExtended()->mMoney, 2500u);
}

TEST_F(UserManagerTest, NamesAreMatchedExactlyByLookUpAndWithoutCaseByUniqueness) {
    Present(1, "Ann");
    EXPECT_FALSE(mgr->IsUniqueUserName("ANN"));
    EXPECT_TRUE(mgr->IsUniqueUserName("Anne"));
    EXPECT_EQ(mgr->GetSlotByProfileName("ANN"), 4);
    // When no name matches, this call returns slot 0's profile instead of null, so the result
    // alone does not show that the name was found.
    EXPECT_EQ(mgr->GetTeamUserInfoByProfileName("ANN", 0), Own(0));
    EXPECT_EQ(mgr->GetSlotByProfileName("Ann"), 1);
    EXPECT_EQ(mgr->GetTeamUserInfoByProfileName("Ann", 0), Own(1));
}

TEST_F(UserManagerTest, TheSaveWalkVisitsEachFlaggedProfileAndMarksSharedNames) {
    Present(1, "Ann", true);
    Own(2)->mValid = 1;  // in the game without a profile
    mgr->FrontEndInit();
    EXPECT_EQ(mgr->mNeedToSave[1], 1);
    EXPECT_EQ(mgr->mNeedToSave[2], 1);
    EXPECT_EQ(mgr->mNeedToSave[0], 0);
    EXPECT_STREQ(Own(2)->GetUserName(), "UI_User") << "no string table: the text is its key";
    std::strcpy(gAutoSaveInfo.entries[1].szName, "Same");
    std::strcpy(gAutoSaveInfo.entries[2].szName, "Same");

    // The answers run 2 for slot 1, which has a profile, 1 for slot 2, which has none, and 0 once
    // no flagged slot is left. The walk also makes the profile it saves the current one.
    EXPECT_EQ(mgr->SaveUserAfterGameCompletion(), 2);
    EXPECT_EQ(gAutoSaveInfo.nIdenticalNameState, 1);
    EXPECT_EQ(GetCurrentUserInfo(), Own(1));
    EXPECT_EQ(mgr->SaveUserAfterGameCompletion(), 1) << "a profile not present is only initialised";
    EXPECT_EQ(mgr->SaveUserAfterGameCompletion(), 0);
    EXPECT_EQ(gAutoSaveInfo.nIdenticalNameState, 0);
}

TEST_F(UserManagerTest, FrontEntryRestoresTheAttractDemosBinding) {
    mgr->SwapUsers(0, 2);
    Own(1)->mValid = 1;
    mgr->SetDemoRestore(0);
    mgr->FrontEndInit();
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(mgr->mSlotBeforeNewUser, 4);
    EXPECT_EQ(Own(1)->mValid, 0);
    Own(3)->mValid = 1;
    FE_GlobalData.gameTypeCode = 41;  // a game type that keeps the save flags
    mgr->FrontEndInit();
    EXPECT_EQ(mgr->mNeedToSave[3], 0);
}

TEST_F(UserManagerTest, PushingAndSettingUpMoveAbsentProfilesAndPresentOnes) {
    Present(0, "Ann", true);
    Present(2, "Bob");
    Own(1)->mValid = 1;
    // Slot 1 swaps with the holder of number 0, giving {1, 0, 2, 3}; slot 3 then swaps with the
    // holder of number 1, now slot 0, giving {3, 0, 2, 1}.
    EXPECT_EQ(mgr->PushValidUsersToBackOfMgr(), 2);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{3, 0, 2, 1}))
        << "the absent slots 1 and 3 take numbers 0 and 1";
    for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(Own(s)->mValid, 0);

    Restore();
    Present(0, "Ann", true);
    Present(1, "Bob", true);
    Present(2, "Cy");
    const Golfer_t golfers[2] = {10, 62};  // a roster golfer for player 0, a created one for player 1
    PlayerNumber_t blocked[4] = {-1, -1, -1, -1};
    // Player 0 has a roster golfer, so Ann's profile gives way to the absent slot 3; player 1
    // keeps Bob's for the created golfer.
    EXPECT_EQ(mgr->SetUpForGame(2, golfers, blocked), 0);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{3, 1, 2, 0}));
    EXPECT_EQ(GetUserInfo(0), Own(3));
    EXPECT_EQ(Own(3)->mValid, 1);
    EXPECT_EQ(Own(0)->mValid, 0);

    // Now all four slots hold profiles, so there is no absent one to give player 0, who is
    // reported in the blocked list.
    Present(3, "Di");
    const Golfer_t roster[1] = {4};
    EXPECT_EQ(mgr->SetUpForGame(1, roster, blocked), 1);
    EXPECT_EQ(blocked[0], 0);
}

// ---- the fuzzing corpus of the image reader ----

namespace fs = std::filesystem;

fs::path CorpusDir() {
    return fs::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/profile_image";
}

TEST_F(UserManagerTest, TheImageReadersCorpusReplays) {
    // The variable only has to exist, so even an empty value rewrites the seeds.
    if (std::getenv("KORVO_WRITE_SEEDS")) {
        fs::create_directories(CorpusDir());
        // The profile is moved away from its defaults so that the seeds hold more than a freshly
        // reset profile.
        UserInfo* p = Own(1);
        p->AddNewToken(3, 9);
        p->GetSeasonInfo()->SetNumGuests(2);
        CrASInfo_tS* swing = p->GetCrASInfo();
        swing->mode = 2;
        CrAS_ApplyAdjustPercentage(*swing, 2, CrAS_AdjSwingTop, 70);
        CrAS_ApplyAdjustPercentage(*swing, 1, CrAS_AdjArmSpine, 20);
        CrAS_ApplyAdjustPercentage(*swing, 4, CrAS_AdjHand, 90);
        CrAS_ApplyAdjustPercentage(*swing, 3, CrAS_AdjKneeFlex, 40);
        for (int k = 0; k < 8; ++k) {
            const auto block = static_cast<UserInfoBlock>(k);
            std::vector<uint8_t> bytes(1 + UserInfoImage_Size(block));
            // Each seed is one byte with the block number followed by that block's image, which is
            // why the buffer is one byte larger than the image.
            bytes[0] = static_cast<uint8_t>(k);
            UserInfoImage_Write(*p, block, bytes.data() + 1);
            // The stream is a temporary that closes at the end of the statement, so the file is
            // complete before the replay below reads it.
            std::ofstream(CorpusDir() / ("seed_block" + std::to_string(k)), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    }
    int files = 0;
    for (const auto& entry : fs::directory_iterator(CorpusDir())) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        // No result is checked: an input passes when the reader returns from it.
        fuzz_profile::Run(bytes.data(), bytes.size());
        ++files;
    }
    // At least one file for each of the eight blocks; further inputs may be added without changing
    // the test.
    EXPECT_GE(files, 8);
}

}  // namespace
