// The profile select screen on the four profile slots, the stored round and the storage actions it starts;
// movie calls are recorded and the storage record is the test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "career/MidRoundSave.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "customise/UIFaceMold.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UILoadProfile.h"
#include "savegame/MemCardDialogs.h"
#include "savegame/SavedGameTask.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "tests/support/ProfileSetup.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/UIVirtualKeyboard.h"

namespace {

// Puts the profile select screen into the state its open sequence would leave, sends it button
// bits or entry choices, and reads the outcome from its fields, the recorded movie lines, the
// storage action or a callback count. Storage work is not waited for: where a result matters, the
// test calls the completion callback itself with the result it wants. The four profile slots, the
// stored round and the popups are globals shared between tests, so SetUp and TearDown both put
// them back to a known state.
constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kUp = 8, kTriangle = 16, kCross = 256, kSquare = 512;

class RecordingMovie : public FrontEndMovie {
public:
    // Joins the call into one line, with "-" for a null target and nothing for a null argument:
    // FadeNewItems on iProfile without an argument becomes "FadeNewItems iProfile".
    void Call(const char* function, const char* target, const char* argument) override {
        lines.push_back(std::string(function) + " " + (target ? target : "-") + (argument ? std::string(" ") + argument : ""));
    }
    // The "set " prefix keeps variable writes apart from calls: writing 0 to
    // iProfile.menu.m0._visible gives "set iProfile.menu.m0._visible 0".
    void SetInt(const char* path, int32_t value) override { lines.push_back(std::string("set ") + path + " " + std::to_string(value)); }
    void SetFloat(const char*, float) override {}
    void PlayVideo(const char*, uint8_t) override {}
    // Matches a whole line exactly. Nothing clears the lines during a test, so this tells that a
    // call happened at some point, not when.
    bool Has(const std::string& line) const { return std::count(lines.begin(), lines.end(), line) > 0; }
    std::vector<std::string> lines;
};

// The screen takes a plain function pointer as its callback, so the count has to live outside the
// fixture. SetUp zeroes it; Open does not, so a second completed choice in one test makes it 2.
int gDone = 0;
void Done() { ++gDone; }

// The movie and the storage record are members that die with the fixture, while the screens reach
// them through global pointers. Both pointers must therefore be saved in SetUp and put back in
// TearDown.
class ProfileSelect : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        OpenProfilesOnce();
        saved_ = gFrontEndMovie;
        gFrontEndMovie = &movie;
        savedMemCardMgr_ = gMemCardMgr;
        MemCardMgr_Reset(&record_, "test");
        // Names none of the slots 0 to 3, so no slot counts as loaded until a test writes one.
        record_.m_nLoadedSlot = 4;
        gMemCardMgr = &record_;
        for (uint8_t s = 0; s < 4; ++s) ResetProfile(s);
        USERMgr()->SetCurrentPlayer(0);
        ClearSave();
        uitest::KeepStringTable(0, {{"UI_new", "New profile"},
                                    {"UI_load", "Load profile"},
                                    {"UI_Cancel", "Cancel"},
                                    {"UI_MemWrtWrnFMCh", "Choose one to delete"},
                                    {"UI_MemWrtWrnFM", "Delete<plr>?"},
                                    {"LOC_EMPTY", "Empty"}});
        uitest::UseLanguage(0);
        gUILoadProfile.Init();
        // An opening looks for a selectable slot from the one left here, so the slots the tests
        // expect depend on starting at 0.
        gUILoadProfile.m_currentSlot = 0;
        gUIMemCardBrowsePopup.Init();
        gUIMemCardMenuPopup.Init();
        gUIMemCardMenuPopup.mShown = 0;  // a question an earlier test left up (Init keeps the mark)
        gUIVirtualKeyboard.Init();
        gDone = 0;
    }
    void TearDown() override {
        // The editor some cases open is put back closed.
        gUIFaceMold.Close();
        gUIFaceMold.mDepth = 0;
        gUIFaceMold.mState = ZifScreenSubscriber::kClosed;
        // Tests read this mark to tell whether the editor was started, so one left up would make a
        // later check for 0 fail.
        gUIFaceMold.mShown = 0;
        gUIFaceMold.mNewUser = 0;
        gUILoadProfile.Close();
        gUIMemCardBrowsePopup.Close();
        gUIMemCardMenuPopup.Close();
        gUIVirtualKeyboard.Close();
        // The storage machine is stopped while gMemCardMgr still points at this fixture's record.
        SavedGameTask::ResetMachine();
        ClearSave();
        for (uint8_t s = 0; s < 4; ++s) ResetProfile(s);
        GetUserInfo(0)->mValid = 1;
        gMemCardMgr = savedMemCardMgr_;
        gFrontEndMovie = saved_;
        ZifRuntimeTest::TearDown();
    }
    // Looks a profile up by slot, whereas GetUserInfo goes by player number. The two can differ
    // once a player is bound to another slot, which the binding test relies on.
    static UserInfo* Slot(int32_t s) { return USERMgr()->GetUserInfoSlot(s, 0); }
    // Fills a slot with a named profile. With valid left at 0 the profile is not in the game and
    // can be chosen; with 1 the screen passes over it unless opened with the allow-valid option.
    static void Present(int32_t s, const char* name, uint8_t valid = 0) {
        Slot(s)->mPresent = 1;
        Slot(s)->mValid = valid;
        Slot(s)->SetUserName(name);
    }
    // Leaves a stored round that IsValid rejects, owned by no slot, as 4 is past the last one.
    static void ClearSave() {
        MIDROUND_SAVE_t* m = USERMgr()->GetMidRoundSave();
        m->hole = 0;
        m->gameModeId = -1;
        m->userSlot = 4;
        m->profileBound = 0;
    }
    // Leaves a valid stored round owned by the given slot. createdForIt marks the profile as made
    // for that round, which decides whether giving up the round also resets the profile.
    static void HoldSave(int32_t slot, uint8_t createdForIt = 0) {
        MIDROUND_SAVE_t* m = USERMgr()->GetMidRoundSave();
        m->hole = 3;
        m->gameModeId = 0;
        m->userSlot = slot;
        m->profileBound = createdForIt;
    }
    // Opens the screen and fills its entries as the open sequence does.
    void Open(unsigned long options, void (*callback)() = &Done, PlayerNumber_t player = 0) {
        // Each opening starts from a closed screen (the open sequence does not run here).
        gUILoadProfile.Close();
        gUILoadProfile.Init();
        gUILoadProfile.ShowLoadProfile(callback, player, options);
        gUILoadProfile.SetLevelItems();
        gUILoadProfile.InitMenuParams();
        // The cursor starts on the new profile entry, so a cross press straight after Open chooses
        // that entry.
        gUILoadProfile.mCursor.ActivateItem(0, 1);
    }
    // Entry 0 is the new profile, 1 is load and 2 shows the current slot.
    static UIProfileItem& Item(int i) { return gUILoadProfile.mItems.data[i]; }
    static void Choose(int entry) { gUILoadProfile.mCursor.ActivateItem(entry, 1); }
    // The storage action the screen last asked for; 0 means none was started.
    static int32_t Action() { return gMemCardMgr->m_eAction; }

    RecordingMovie movie;
    FrontEndMovie* saved_ = nullptr;
    MemCardMgr record_;
    MemCardMgr* savedMemCardMgr_ = nullptr;
};

TEST_F(ProfileSelect, OpeningSkipsToTheFirstSelectableSlotAndFillsTheEntries) {
    Present(2, "Rowan");
    Present(3, "Quill", 1);  // in the game already
    Open(7);
    EXPECT_EQ(gUILoadProfile.m_currentSlot, 2);
    ASSERT_EQ(gUILoadProfile.mItems.count, 3);
    EXPECT_STREQ(Item(0).shown.get(), "New profile");
    EXPECT_STREQ(Item(1).shown.get(), "Load profile");
    EXPECT_STREQ(Item(2).shown.get(), "Rowan");
    EXPECT_EQ(gUILoadProfile.m_checkMidRoundSave, 1);
    EXPECT_EQ(gUILoadProfile.m_midRoundSaveFlag, 1);
    EXPECT_EQ(gUILoadProfile.m_noBind, 0);
    EXPECT_TRUE(movie.Has("ShowControllerHelpText _root.iTbox sel_adj_bck"));

    // Golfer selection's options (0x9C): profiles in the game may be chosen, the player is not rebound,
    // there is no new entry.
    gUILoadProfile.m_currentSlot = 3;
    // 0x9C is 0x80 + 0x10 + 8 + 4. Other tests here use 0x80 alone to drop the new entry and 0x10
    // to keep the player's binding. It shares bit 4 with the 7 used above but lacks 1 and 2, and
    // the stored round check stays off.
    Open(0x9C);
    EXPECT_EQ(gUILoadProfile.m_currentSlot, 3) << "a valid profile is selectable with the allow-valid bit";
    EXPECT_EQ(gUILoadProfile.m_allowValid, 1);
    EXPECT_EQ(gUILoadProfile.m_noBind, 1);
    EXPECT_EQ(gUILoadProfile.m_noNew, 1);
    EXPECT_EQ(gUILoadProfile.m_checkMidRoundSave, 0);
    // The new entry is emptied rather than removed, so load and the slot keep their places at 1
    // and 2.
    EXPECT_STREQ(Item(0).shown.get(), "");
    EXPECT_STREQ(Item(2).shown.get(), "Quill");
}

TEST_F(ProfileSelect, LeftAndRightPageTheSelectableSlotsOnly) {
    // Slot 0 is player 0's profile, in the game: not selectable.
    GetUserInfo(0)->mValid = 1;
    Open(3);
    EXPECT_STREQ(Item(2).shown.get(), "") << "no selectable slot: the slot entry is empty";
    // Paging works from the slot entry, so the cursor has to be there before left and right are
    // tried.
    Choose(2);
    GaudLog gaud;
    gUILoadProfile.HandleInput(kRight);
    gUILoadProfile.HandleInput(kLeft);
    // Sound 2 answers a page that finds no slot; a page that moves plays sound 4.
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 2"), 2);

    // These profiles appear after the opening, yet paging finds them, so the slots are examined at
    // each press and not remembered from the opening.
    Present(1, "Birch");
    Present(3, "Alder");
    gaud.clear();
    gUILoadProfile.HandleInput(kRight);
    EXPECT_EQ(gUILoadProfile.m_currentSlot, 1);
    gUILoadProfile.HandleInput(kRight);
    EXPECT_EQ(gUILoadProfile.m_currentSlot, 3);
    gUILoadProfile.HandleInput(kRight);
    EXPECT_EQ(gUILoadProfile.m_currentSlot, 1) << "3 wraps to 0, which is skipped";
    // Going left from 1 passes over 0 and wraps to 3.
    gUILoadProfile.HandleInput(kLeft);
    EXPECT_EQ(gUILoadProfile.m_currentSlot, 3);
    // Three rights and one left moved the slot since the log was cleared.
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 4"), 4);
    EXPECT_TRUE(movie.Has("FadeNewItems iProfile"));
    // On another entry left and right do nothing.
    Choose(1);
    gUILoadProfile.HandleInput(kRight);
    EXPECT_EQ(gUILoadProfile.m_currentSlot, 3);
    // DOWN from the load entry reaches the slot entry only when its slot is selectable.
    gUILoadProfile.HandleInput(kDown);
    EXPECT_EQ(gUILoadProfile.CurrentEntry(), 2);
    gUILoadProfile.HandleInput(kDown);
    EXPECT_EQ(gUILoadProfile.CurrentEntry(), 2) << "never past the last entry";
}

TEST_F(ProfileSelect, NoNewModeHidesTheNewEntryAndStartsOnLoad) {
    Present(1, "Birch");
    Open(0x80);
    EXPECT_STREQ(Item(0).shown.get(), "");
    // Open does not run this step, so it is called by hand. It hides the new entry's clip and
    // moves the cursor from entry 0 to the load entry.
    UILoadProfile::SetCurrentItemSequence_func(gUILoadProfile.Handle(), true, nullptr);
    EXPECT_TRUE(movie.Has("set iProfile.menu.m0._visible 0"));
    EXPECT_EQ(gUILoadProfile.CurrentEntry(), 1);
    gUILoadProfile.HandleInput(kUp);
    EXPECT_EQ(gUILoadProfile.CurrentEntry(), 1) << "UP from the load entry does nothing";
    // Neither the pointer nor a choice reaches the new entry.
    gUILoadProfile.HandleMouseInput(230, 100);
    EXPECT_EQ(gUILoadProfile.CurrentEntry(), 1);
    // Choosing by index goes past the cursor, so the selection itself has to refuse the hidden
    // entry: no editor opens and no storage action starts.
    gUILoadProfile.SelectProfileItemInMenu(0);
    EXPECT_EQ(gUIFaceMold.mShown, 0);
    EXPECT_EQ(Action(), 0);
    // The pointer takes the slot entry, whose slot is selectable.
    gUILoadProfile.HandleMouseInput(200, 300);
    EXPECT_EQ(gUILoadProfile.CurrentEntry(), 2);
}

TEST_F(ProfileSelect, ChoosingTheSlotBindsItCallsBackAndCloses) {
    Present(2, "Rowan");
    Open(7);
    Choose(2);
    gUILoadProfile.HandleInput(kCross);
    // The pointers are compared: player 0 refers to slot 2's own record, not to a copy of it.
    EXPECT_EQ(USERMgr()->GetUserInfo(0), Slot(2)) << "player 0 now plays with slot 2's profile";
    EXPECT_EQ(gg.golfer[0], 61);
    EXPECT_EQ(gDone, 1);
    EXPECT_EQ(gUILoadProfile.mDepth, 0);

    // Without binding the player keeps its profile.
    ResetProfile(0);
    // Writes the valid flag back to 0, so that slot 2 can be chosen again whatever the first
    // choice left in it.
    Present(2, "Rowan");
    Open(0x10 | 7);
    Choose(2);
    gUILoadProfile.HandleInput(kCross);
    EXPECT_EQ(USERMgr()->GetUserInfo(0), Slot(0));
    EXPECT_EQ(gDone, 2);
}

TEST_F(ProfileSelect, CancelClearsTheNameAndCloses) {
    Open(7);
    gUILoadProfile.m_pnText = "someone";
    GaudLog gaud;
    gUILoadProfile.HandleInput(kTriangle);
    // The name ends as an empty string, not as a null pointer.
    EXPECT_STREQ(gUILoadProfile.m_pnText, "");
    EXPECT_TRUE(movie.Has("ClearHelpText _root.iTbox vtsp"));
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 1"), 1);
    EXPECT_EQ(gUILoadProfile.mDepth, 0);
    // Cancelling does not call back, so the opener hears only of a completed choice.
    EXPECT_EQ(gDone, 0);
    // Without focus the screen ignores input.
    Open(7);
    gUILoadProfile.LooseFocus(ZifSignature("mcaa"));
    gUILoadProfile.HandleInput(kTriangle);
    EXPECT_EQ(gUILoadProfile.mDepth, 1);
}

TEST_F(ProfileSelect, NewProfileWithAFreeSlotStartsTheEditor) {
    // Slots 0, 2 and 3 stay free, so nothing has to be deleted first and the list of profiles is
    // not opened.
    Present(1, "Birch");
    Open(7);
    gUILoadProfile.HandleInput(kCross);  // entry 0
    EXPECT_EQ(gUIFaceMold.mNewUser, 1);
    EXPECT_EQ(gUIFaceMold.mShown, 1);
    EXPECT_EQ(gUIFaceMold.GetMode(), 0);
    EXPECT_EQ(gUIMemCardBrowsePopup.mDepth, 0);
}

TEST_F(ProfileSelect, FullSlotsListTheProfilesNotInTheGameThenCancel) {
    Present(0, "Ash", 1);
    Present(1, "Birch");
    Present(2, "Cedar", 1);
    Present(3, "Damson");
    Open(6);  // the valid flags kept
    gUILoadProfile.HandleInput(kCross);
    // Ash and Cedar are in the game and left out, which leaves two names and the Cancel row.
    ASSERT_EQ(gLPDeleteCount, 3);
    EXPECT_STREQ(gMyDeleteUserArray[0], "Birch");
    EXPECT_STREQ(gMyDeleteUserArray[1], "Damson");
    EXPECT_STREQ(gMyDeleteUserArray[2], "Cancel");
    // Maps a row of the list to the profile it stands for: row 0 is Birch in slot 1, row 1 is
    // Damson in slot 3. Cancel maps to 4, which is no profile. The names and this map must keep
    // the same row order, or the wrong profile would be deleted.
    EXPECT_EQ(gLPplayerToEraseMap[0], 1);
    EXPECT_EQ(gLPplayerToEraseMap[1], 3);
    EXPECT_EQ(gLPplayerToEraseMap[2], 4);
    EXPECT_EQ(gUIMemCardBrowsePopup.mNumItems, 3);
    EXPECT_EQ(gUIMemCardBrowsePopup.mDepth, 1);
    // Cancel closes the list without a question.
    UILoadProfile_DeleteThisUserCB(2);
    EXPECT_EQ(gUIMemCardBrowsePopup.mDepth, 0);
    EXPECT_EQ(gUIMemCardMenuPopup.mShown, 0);
    EXPECT_EQ(gLPplayerToErase, 3) << "nothing picked";
}

TEST_F(ProfileSelect, DeletingAListedProfileAsksThenResetsItForTheNewOne) {
    Present(0, "Ash", 1);
    Present(1, "Birch");
    Present(2, "Cedar", 1);
    Present(3, "Damson");
    Open(6);  // the valid flags kept
    gUILoadProfile.HandleInput(kCross);
    UILoadProfile_DeleteThisUserCB(1);
    EXPECT_EQ(gLPplayerToErase, 3);
    // The <plr> tag of the question's text is replaced by the name with two spaces on each side,
    // so "Delete<plr>?" becomes "Delete  Damson  ?".
    EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, "Delete  Damson  ?");
    ASSERT_EQ(gUIMemCardMenuPopup.mNumChoices, 3);
    // Of the three choices the middle one alone carries a callback, so it is the one that deletes.
    EXPECT_EQ(gUIMemCardMenuPopup.mCallbacks[0], nullptr);
    EXPECT_EQ(gUIMemCardMenuPopup.mCallbacks[1], &UILoadProfile_DeleteUserAndStartNewFMCB);
    EXPECT_EQ(gUIMemCardMenuPopup.mCallbacks[2], nullptr);
    // Stands in for picking the middle choice. It works on the profile that the row callback
    // stored in gLPplayerToErase, so that callback has to run first.
    UILoadProfile_DeleteUserAndStartNewFMCB();
    EXPECT_EQ(Slot(3)->mPresent, 0) << "the profile was reset";
    EXPECT_EQ(gUIFaceMold.mShown, 1);
    EXPECT_EQ(gUIFaceMold.GetMode(), 0);
    // A row the list does not have is ignored.
    DiagCapture diag;
    UILoadProfile_DeleteThisUserCB(4);
    EXPECT_TRUE(diag.contains("does not exist"));
}

TEST_F(ProfileSelect, TheDeleteListSkipsAPlayerNumberWithoutAProfile) {
    // With every slot taken and none in the game, each profile would be listed if its player
    // number led to one.
    for (int32_t s = 0; s < 4; ++s) Present(s, (std::string("P") + std::to_string(s)).c_str());
    // Two slots carry player number 0: player 1 has no profile bound.
    USERMgr()->mSlotPlayerNumber[1] = 0;
    Open(7);
    DiagCapture diag;
    gUILoadProfile.SelectProfileItemInMenu(0);
    EXPECT_TRUE(diag.contains("player 1 has no profile bound"));
    // The player numbers are now 0, 0, 2 and 3. The list asks for players 0 to 3 in turn, reports
    // player 1 and goes on, giving three profiles and Cancel.
    ASSERT_EQ(gLPDeleteCount, 4);
    EXPECT_EQ(gLPplayerToEraseMap[0], 0);
    EXPECT_EQ(gLPplayerToEraseMap[1], 2);
    EXPECT_EQ(gLPplayerToEraseMap[2], 3);
    EXPECT_EQ(gLPplayerToEraseMap[3], 4);
}

TEST_F(ProfileSelect, AProfileOwningTheStoredRoundIsAskedAboutIt) {
    Present(2, "Rowan");
    HoldSave(2);
    Open(7 | 4);
    // The new entry has no slot of its own, yet choosing it raises the same question about slot 2
    // as choosing the slot entry does.
    for (int entry : {0, 2}) {
        SCOPED_TRACE(entry);
        Choose(entry);
        gUILoadProfile.HandleInput(kCross);
        EXPECT_EQ(Action(), UILoadProfile::kAskMidRoundSaveAction);
        EXPECT_EQ(gMemCardMgr->m_nUserSlot, 2);
        const int32_t* w = gMemCardMgr->m_Param.word;
        EXPECT_EQ(w[0], 2);
        EXPECT_EQ(w[1], 8);
        EXPECT_EQ(w[2], 41);
        EXPECT_EQ(w[3], 1);
        EXPECT_EQ(gMemCardMgr->m_pfnCompletion, &UILoadProfile_CheckMRSaveCompletionCB);
        // Clears the first pass's request, so that the second entry has to raise its own.
        SavedGameTask::ResetMachine();
        gMemCardMgr->m_eAction = 0;
    }
    // The choice waits for the answer, so the opener has not been called back yet.
    EXPECT_EQ(gDone, 0);
    // An opener that did not ask for the check takes the profile at once.
    Open(1);
    Choose(2);
    gUILoadProfile.HandleInput(kCross);
    EXPECT_EQ(Action(), 0);
    EXPECT_EQ(gDone, 1);
}

TEST_F(ProfileSelect, TheStoredRoundQuestionsAnswers) {
    struct Case {
        int32_t result;
        uint8_t createdForIt;
        bool cleared;
        bool profileReset;
    };
    // Result 1 gives up the round, and resets the profile too if it was made for that round.
    // Result 0 keeps both, unless the profile was made for the round, when both go. Any other
    // result, here 7, changes nothing.
    const Case cases[] = {{1, 0, true, false}, {1, 1, true, true}, {0, 0, false, false},
                          {0, 1, true, true},  {7, 1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.result << " created " << int(c.createdForIt));
        // An earlier case may have reset the profile or cleared the round, so both are set up anew
        // each time.
        Present(2, "Rowan");
        HoldSave(2, c.createdForIt);
        Open(7);
        Choose(2);
        UILoadProfile_CheckMRSaveCompletionCB(c.result);
        const MIDROUND_SAVE_t* m = USERMgr()->GetMidRoundSave();
        EXPECT_EQ(!m->IsValid(), c.cleared);
        EXPECT_EQ(Slot(2)->mPresent == 0, c.profileReset);
        // Once the profile is reset its slot can no longer be chosen, so the cursor drops from the
        // slot entry to the load entry.
        EXPECT_EQ(gUILoadProfile.CurrentEntry(), c.profileReset ? 1 : 2);
        ResetProfile(2);
    }
    // A stored round of another slot does not count.
    Present(2, "Rowan");
    // Result 1 with the created mark would clear the round and reset the profile if slot 2 owned
    // it; the round belongs to slot 1 and stays.
    HoldSave(1, 1);
    Open(7);
    Choose(2);
    UILoadProfile_CheckMRSaveCompletionCB(1);
    EXPECT_TRUE(USERMgr()->GetMidRoundSave()->IsValid());
    // Answer 0 on the load entry forgets the load.
    Choose(1);
    gUILoadProfile.m_loadResult = 1;
    UILoadProfile_CheckMRSaveCompletionCB(0);
    EXPECT_EQ(gUILoadProfile.m_loadResult, 0);
}

TEST_F(ProfileSelect, LoadingMovesToTheLoadedSlotAndClearsItsUnaskedStoredRound) {
    Open(1);  // no profile selectable yet; no check asked
    Choose(1);
    gUILoadProfile.HandleInput(kCross);
    EXPECT_EQ(Action(), UILoadProfile::kLoadProfileAction);
    EXPECT_EQ(gMemCardMgr->m_Param.word[0], 1);
    EXPECT_EQ(gMemCardMgr->m_Param.word[1], 0);
    // The load is not run. The lines below leave by hand what a finished one would: a filled slot,
    // its stored round, the slot's number and a result of 1. All of it must be in place before
    // focus returns and the screen reads it.
    SavedGameTask::ResetMachine();
    // The load filled slot 1, whose file held a stored round.
    Present(1, "Birch");
    HoldSave(1, 0);
    gMemCardMgr->m_nLoadedSlot = 1;
    UILoadProfile_SetMemCardLoadRslt(1);
    gUILoadProfile.RegainFocus(ZifSignature("mcaa"));
    EXPECT_EQ(gUILoadProfile.m_currentSlot, 1);
    EXPECT_EQ(gUILoadProfile.CurrentEntry(), 2);
    EXPECT_FALSE(USERMgr()->GetMidRoundSave()->IsValid()) << "an opener without the check clears it";
    EXPECT_EQ(gUILoadProfile.m_active, 1);
}

TEST_F(ProfileSelect, RenamingThePersonaSavesAndAFailedSaveUndoesIt) {
    Present(2, "Rowan");
    Slot(2)->mGolferType = 61;  // a created golfer: its persona name is its own
    Slot(2)->SetPersonaName("Old Name");
    Open(7);
    // The menus hold no persona entry; the slot entry stands in for one a movie-made level would give.
    Item(2).item = kProfileItemPersona;
    Choose(2);
    ASSERT_TRUE(gUILoadProfile.UpdateHelpTextAndCheckForKeyboard());
    EXPECT_TRUE(movie.Has("ShowControllerHelpText _root.iTbox LPRC"));
    gUILoadProfile.HandleInput(kSquare);
    // The keyboard hands its text back through this callback, which the test then calls itself
    // after setting the accepted mark and the text.
    EXPECT_EQ(gUIVirtualKeyboard.mAcceptCallback, &RenameEgoCB);
    // The empty-name text is refused, ignoring case.
    gUIVirtualKeyboard.mAccepted = 1;
    // LOC_EMPTY is "Empty" in the test's table, so this differs from it in case alone.
    gUIVirtualKeyboard.mText.Set("EMPTY");
    RenameEgoCB();
    EXPECT_EQ(Action(), 0);
    gUIVirtualKeyboard.mText.Set("Ace");
    RenameEgoCB();
    // The name changes before the save is known to have worked, so the old one must be kept until
    // the result arrives.
    EXPECT_STREQ(Slot(2)->GetPersonaNamePtr(0), "Ace");
    EXPECT_EQ(Action(), 0x10001);
    EXPECT_EQ(gMemCardMgr->m_Param.word[1], 2) << "the player number bound to slot 2";
    RenameEgoSaveCB(0);
    EXPECT_STREQ(Slot(2)->GetPersonaNamePtr(0), "Ace");
    // A result of 0 keeps the new name, and a negative one brings the old one back. The old name
    // is still held after the 0 above, so both results can be tried in a row.
    RenameEgoSaveCB(-1);
    EXPECT_STREQ(Slot(2)->GetPersonaNamePtr(0), "Old Name");
    // A cancelled keyboard changes nothing.
    SavedGameTask::ResetMachine();
    gMemCardMgr->m_eAction = 0;
    // The text still reads "Ace", so the accepted mark alone stops the rename.
    gUIVirtualKeyboard.mAccepted = 0;
    RenameEgoCB();
    EXPECT_EQ(Action(), 0);
}

}  // namespace
