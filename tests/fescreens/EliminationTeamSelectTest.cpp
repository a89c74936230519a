// The elimination team select screen on a small roster (every golfer open but one) and up to two profiles:
// rows are edited by presses as the player makes them, with the movie's cursor row written by the test
// where the movie would write it. Movie calls and interface sounds are recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UICourseSelect.h"
#include "frontend/UIEliminationTeamSelect.h"
#include "frontend/UILoadProfile.h"
#include "game/GameManager.h"
#include "game/GolferStats.h"
#include "modes/ElimLineupManager.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "tests/support/ProfileSetup.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"

namespace {

class RecordingMovie : public FrontEndMovie {
public:
    void Call(const char* function, const char* target, const char* argument) override {
        lines.push_back(std::string(function) + " " + (target ? target : "-") +
                        (argument ? std::string(" ") + argument : ""));
    }
    void CallN(const char* function, const char* target, int32_t count, const char* const* args) override {
        std::string line = std::string(function) + " " + (target ? target : "-");
        for (int32_t i = 0; i < count; ++i) line += std::string(" ") + args[i];
        lines.push_back(line);
    }
    void SetInt(const char*, int32_t) override {}
    void SetFloat(const char*, float) override {}
    void SetText(const char*, const char*) override {}
    void PlayVideo(const char*, uint8_t) override {}
    bool Has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::vector<std::string> lines;
};

int gDoneCalls = 0;
void Done() {
    ++gDoneCalls;
}

using S = UIEliminationTeamSelect;
constexpr int32_t kLocked = 7;  // the one roster golfer nobody has opened

class EliminationTeamSelect : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        OpenProfilesOnce();
        savedRoster_.assign(GolferStats::sRoster, GolferStats::sRoster + kNumGolfers);
        for (int32_t id = 0; id <= 60; ++id) {
            GolferData_t& g = GolferStats::sRoster[id];
            g.golferIndex = static_cast<uint8_t>(id);
            std::snprintf(g.firstName, sizeof g.firstName, "Golfer %d", static_cast<int>(id));
            std::snprintf(g.lastName, sizeof g.lastName, "G%d", static_cast<int>(id));
            g.availableFromStart = id == kLocked ? 0 : 1;
        }
        for (uint8_t s = 0; s < 4; ++s) {
            ResetProfile(s);
            GetUserInfo(s)->mValid = 0;
            GetUserInfo(s)->mPresent = 0;
            GetUserInfo(s)->SetUnlockBit(kLocked, false);
        }
        saved_ = gFrontEndMovie;
        gFrontEndMovie = &movie;
        ASSERT_TRUE(GameMgr()->CreateGameMode(0));
        uitest::KeepStringTable(0, {{"UI_Empty", "Empty"},
                                    {"UI_Done", "Done"},
                                    {"UI_Edit", "Edit"},
                                    {"UI_Team", "Team <#>"},
                                    {"UI_LoadUser", "Load"}});
        uitest::UseLanguage(0);
        ElimLineupManager::GetSingletonPtr()->ResetLineup();
        gDoneCalls = 0;
        gUICourseSelect.Init();
        s().Init();
        s().Show(&Done);
        S::ShowCharSelSequence_func(s().Handle(), true, nullptr);
        movie.lines.clear();
    }
    void TearDown() override {
        s().Close();
        gUICourseSelect.Close();
        gFrontEndMovie = saved_;
        for (uint8_t p = 0; p < 4; ++p) {
            GetUserInfo(p)->mPresent = 0;
            GetUserInfo(p)->mValid = 0;
        }
        GetUserInfo(0)->mValid = 1;
        std::copy(savedRoster_.begin(), savedRoster_.end(), GolferStats::sRoster);
        ZifRuntimeTest::TearDown();
    }
    static S& s() { return gUIEliminationTeamSelect; }
    // A profile in a slot playing its created golfer.
    static void MakeProfile(uint8_t slot, const char* name) {
        UserInfo* p = GetUserInfo(slot);
        p->mPresent = 1;
        p->SetUserName(name);
        p->mGolferType = 65;
        p->mSwingMechanic = 2;
        p->mPuttMechanic = 0;
        s().InitTeamPlayersCharSelArray();
    }
    // The cursor on a row (the movie writes it back as it moves).
    static void Cursor(int32_t row) {
        s().sp0 = row;
        s().mActiveTeam = row >= 8 || row == S::kTeam1Done ? 1 : 0;
    }
    static void Press(int32_t button) { s().HandleInput(button); }
    // Edits a row up to the stage given (1 golfer chosen, 2 controller chosen, 3 ready) on a list position.
    static void Fill(int32_t row, int32_t position, int32_t stages = 3) {
        Cursor(row);
        Press(S::kCross);  // start editing
        s().TeamIterator(row)->mActiveIndex = position;
        for (int32_t i = 0; i < stages; ++i) Press(S::kCross);
    }
    static ElimTeammate_t& Row(int32_t r) { return s().mRows[r]; }

    RecordingMovie movie;
    FrontEndMovie* saved_ = nullptr;
    std::vector<GolferData_t> savedRoster_;
};

// ---- the list ----

TEST_F(EliminationTeamSelect, TheListHoldsTheRosterTheLoadEntryFourProfileEntriesAndAHiddenOne) {
    ASSERT_EQ(s().mList.count, 61);
    EXPECT_EQ(s().mList.data[33].id, 33);
    EXPECT_EQ(s().mList.data[34].id, 40);  // ids 34-39 are not listed
    EXPECT_EQ(s().mList.data[54].id, 60);
    EXPECT_EQ(s().mList.data[kLocked].lk, 1);
    EXPECT_EQ(s().mList.data[8].lk, 0);
    EXPECT_EQ(s().mLoadUserEntry, 55);
    EXPECT_EQ(s().mList.data[55].id, -1);
    EXPECT_STREQ(s().mList.data[55].t1, "Load");
    EXPECT_EQ(s().mList.data[56].id, -3);  // no profile present
    EXPECT_EQ(s().mReservedEntry, 60);
    // Both team lists start on the load-user entry; stepping on passes the empty profile entries and the
    // hidden entry and wraps to the first golfer.
    EXPECT_EQ(s().mTeamIterator[0].mActiveIndex, 55);
    EXPECT_EQ(s().mTeamIterator[1].mActiveIndex, 55);
    Cursor(0);
    Press(S::kCross);
    Press(S::kRight);
    EXPECT_EQ(s().mTeamIterator[0].mActiveIndex, 0);
    EXPECT_EQ(Row(0).mGolfer, 0);
    Press(S::kLeft);
    EXPECT_EQ(s().mTeamIterator[0].mActiveIndex, 55);
    EXPECT_EQ(Row(0).mGolfer, S::kNoGolfer);
}

// ---- shirts ----

TEST_F(EliminationTeamSelect, TheShirtPassVisitsTheRowsOnceInOrder) {
    struct Case {
        const char* what;
        int32_t position;  // the list entry of row 2
        int32_t start;
        int32_t expected;
    };
    // Rows 0 and 1 hold golfer 3 in shirts 1 and 0.
    Row(0).mGolfer = 3;
    Row(0).mShirt = 1;
    Row(1).mGolfer = 3;
    Row(1).mShirt = 0;
    for (const Case& c : {Case{"row 1 pushes 0 to 1; row 0 was already passed", 3, 0, 1},
                          Case{"start 1: row 0 pushes to 2", 3, 1, 2}, Case{"a start past 3 wraps", 3, 6, 2},
                          Case{"a golfer nobody else holds keeps the start", 4, 3, 3},
                          Case{"a locked golfer wears shirt 0", kLocked, 2, 0},
                          Case{"the load-user entry wears shirt 0", 55, 2, 0}}) {
        SCOPED_TRACE(c.what);
        s().mTeamIterator[0].mActiveIndex = c.position;
        Row(2).mGolfer = s().mList.data[c.position].id;
        EXPECT_EQ(s().ShirtPass(2, c.start), c.expected);
    }
}

TEST_F(EliminationTeamSelect, StartStepsTheShirtOfARosterGolferAndSkipsShirtsTakenByTheSameGolfer) {
    Fill(0, 3);  // golfer 3, shirt 0
    Fill(1, 3, 0);
    Row(1).mGolfer = 3;
    Row(1).mShirt = 3;
    movie.lines.clear();
    Press(S::kStart);  // from 3 + 1: shirt 0 is row 0's, so 1
    EXPECT_EQ(Row(1).mShirt, 1);
    EXPECT_TRUE(movie.Has("ToggleShirts ielts"));
    EXPECT_EQ(s().as, 1);
}

// ---- moves ----

TEST_F(EliminationTeamSelect, TeammatesMoveWithinTheirTeamOnly) {
    struct Case {
        int32_t row;
        int32_t button;
        int32_t to;  // -1: refused
    };
    for (const Case& c : {Case{0, S::kR1, -1}, Case{7, S::kL1, -1}, Case{8, S::kR1, -1}, Case{15, S::kL1, -1},
                          Case{3, S::kR1, 2}, Case{3, S::kL1, 4}, Case{8, S::kL1, 9}, Case{15, S::kR1, 14},
                          Case{S::kTeam0Done, S::kR1, -1}}) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " button " << c.button);
        for (int32_t r = 0; r < 16; ++r) s().ResetRow(r);
        if (c.row >= 0) Fill(c.row, 10 + c.row);
        Cursor(c.row);
        GaudLog gaud;
        Press(c.button);
        if (c.to < 0) {
            EXPECT_EQ(gaud.Count("Gaud_PlayUISound 2"), 1);
            if (c.row >= 0) {
                EXPECT_EQ(Row(c.row).mGolfer, 10 + c.row);
            }
            continue;
        }
        EXPECT_EQ(Row(c.to).mGolfer, 10 + c.row);
        EXPECT_EQ(Row(c.to).mReady, 1);
        EXPECT_EQ(Row(c.row).mGolfer, S::kNoGolfer);
        // The hand-over record travels with the teammate.
        EXPECT_EQ(s().mHandOver[c.to].listEntry, 10 + c.row);
        EXPECT_EQ(s().mHandOver[c.row].listEntry, -1);
        EXPECT_EQ(Row(c.to).mIterator, &s().mTeamIterator[c.row >= 8 ? 1 : 0]);
    }
}

TEST_F(EliminationTeamSelect, AMoveRenamesBothRowsAndRedrawsEveryRowsController) {
    Fill(9, 20);
    Row(9).mPlayController = 2;
    Cursor(9);
    movie.lines.clear();
    Press(S::kR1);
    EXPECT_TRUE(movie.Has("SetTeammateName ielts 1 1 Empty"));
    EXPECT_TRUE(movie.Has("SetTeammateName ielts 1 0 G20"));
    EXPECT_TRUE(movie.Has("ChangeTeammate ielts 0 1 -1"));
    // Team 1's rows are numbered from 9 for the movie.
    EXPECT_TRUE(movie.Has("ToggleControllerForTeammate ielts 9 current 1"));
    EXPECT_TRUE(movie.Has("ToggleControllerForTeammate ielts 10 current 0"));
    EXPECT_TRUE(movie.Has("ToggleControllerForTeammate ielts 7 current 0"));
    EXPECT_FALSE(movie.Has("ToggleControllerForTeammate ielts 8 current 0"));
}

TEST_F(EliminationTeamSelect, AnAcceptedTeamRefusesMovesAndDrops) {
    Fill(1, 5);
    Cursor(S::kTeam0Done);
    Press(S::kCross);
    ASSERT_EQ(s().dt0, 1);
    Cursor(1);
    GaudLog gaud;
    Press(S::kR1);
    Press(S::kSquare);
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 2"), 2);
    EXPECT_EQ(Row(1).mGolfer, 5);
    EXPECT_EQ(Row(1).mReady, 1);
}

// ---- accepting the teams and the hand-over ----

TEST_F(EliminationTeamSelect, ATeamIsAcceptedFromItsDoneItemOnlyWithAReadyTeammate) {
    Cursor(S::kTeam0Done);
    {
        GaudLog gaud;
        Press(S::kCross);
        EXPECT_EQ(gaud.Count("Gaud_PlayUISound 2"), 1);
        EXPECT_EQ(s().dt0, 0);
    }
    Fill(2, 4, 2);  // controller chosen, not ready
    Cursor(S::kTeam0Done);
    Press(S::kCross);
    EXPECT_EQ(s().dt0, 0);
    Cursor(2);
    Press(S::kCross);  // ready
    Cursor(S::kTeam0Done);
    movie.lines.clear();
    Press(S::kCross);
    EXPECT_EQ(s().dt0, 1);
    EXPECT_TRUE(movie.Has("ChangeTeamAcceptStatus ielts 0 true"));
    EXPECT_TRUE(movie.Has("SetTeammateName ielts 0 Done Edit"));
    // TRIANGLE on the Done item takes the acceptance back instead of leaving.
    Press(S::kTriangle);
    EXPECT_EQ(s().dt0, 0);
    EXPECT_TRUE(movie.Has("ChangeTeamAcceptStatus ielts 0 false"));
    EXPECT_EQ(gDoneCalls, 0);
}

TEST_F(EliminationTeamSelect, ReadyRowsGoToTheLineupsAlternatingTeamsRowByRow) {
    // Golfer 12 plays for team 0 on row 1 and for team 1 on row 0, both in shirt 0: the one added later
    // takes the other outfit, so the order shows.
    Fill(0, 10);
    Fill(1, 12);
    Fill(2, 14, 2);  // not ready: left out
    Fill(8, 12);
    Fill(9, 11, 1);
    Row(9).mPlayController = -1;  // the computer
    Cursor(9);
    Press(S::kCross);
    Press(S::kCross);
    Cursor(S::kTeam0Done);
    Press(S::kCross);
    Cursor(S::kTeam1Done);
    movie.lines.clear();
    Press(S::kCross);
    ASSERT_EQ(s().dt1, 1);
    EXPECT_EQ(gDoneCalls, 1);
    EXPECT_TRUE(movie.Has("ClearHelpText _root.iTbox"));
    const ElimLineupManager& l = *ElimLineupManager::GetSingletonPtr();
    EXPECT_EQ(l.m_Lineup[0][0].golfer, 10);
    EXPECT_EQ(l.m_Lineup[0][1].golfer, 12);
    EXPECT_EQ(l.m_Lineup[0][1].variant, 1);
    EXPECT_EQ(l.m_Lineup[0][2].golfer, ElimLineupManager::kEmptySlot);
    EXPECT_EQ(l.m_Lineup[1][0].golfer, 12);
    EXPECT_EQ(l.m_Lineup[1][0].variant, 0);
    EXPECT_EQ(l.m_Lineup[1][1].golfer, 11);
    EXPECT_EQ(l.m_Lineup[1][1].controller, kPlayerCtrlComputer);
    EXPECT_EQ(l.m_Lineup[1][0].controller, 0);
}

TEST_F(EliminationTeamSelect, AProfilesCreatedGolferGoesToTheLineupByNameAndCanBePlayedByTheComputer) {
    MakeProfile(1, "Ann");
    ASSERT_EQ(s().mList.data[57].id, -2);
    Fill(0, 57, 1);
    EXPECT_EQ(Row(0).mIsProfile, 1);
    EXPECT_STREQ(Row(0).mProfileName, "Ann");
    EXPECT_EQ(Row(0).mSwingStyle, 2);
    EXPECT_EQ(Row(0).mPuttStyle, 0);
    // The controller cycle offers the computer after the controllers that are there.
    for (int i = 0; i < 5 && Row(0).mPlayController != -1; ++i) Press(S::kRight);
    EXPECT_EQ(Row(0).mPlayController, -1);
    Press(S::kCross);
    Press(S::kCross);
    ASSERT_EQ(Row(0).mReady, 1);
    EXPECT_STREQ(s().mHandOver[0].profileName, "Ann");
    EXPECT_EQ(s().mHandOver[0].teamMemberIndex, 0);
    // The profile is now taken for every other row.
    EXPECT_FALSE(s().IsTeamPlayerAvailable(57));
    Fill(8, 57, 1);
    GaudLog gaud;
    Press(S::kCross);
    Press(S::kCross);
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 2"), 1);
    EXPECT_EQ(Row(8).mReady, 0);
    // Team 1 takes a roster golfer; both teams accept.
    s().TeamIterator(8)->mActiveIndex = 5;
    Press(S::kTriangle);
    Press(S::kTriangle);
    Press(S::kTriangle);  // back out: the row is empty
    Fill(8, 5);
    Cursor(S::kTeam0Done);
    Press(S::kCross);
    Cursor(S::kTeam1Done);
    Press(S::kCross);
    const ElimLineupManager& l = *ElimLineupManager::GetSingletonPtr();
    EXPECT_EQ(l.m_Lineup[0][0].golfer, 61);
    EXPECT_STREQ(l.m_Lineup[0][0].descriptor.name, "Ann");
    EXPECT_EQ(l.m_Lineup[0][0].controller, kPlayerCtrlComputer);
    EXPECT_EQ(l.m_Lineup[1][0].golfer, 5);
}

// ---- controller and styles ----

TEST_F(EliminationTeamSelect, TheOptionRowsAndStyleCyclesFollowTheRowsOwnStyles) {
    Fill(0, 3, 1);  // controller stage, styles 1 and 1 (the global defaults)
    Row(0).mSwingStyle = 1;
    Row(0).mPuttStyle = 1;
    Row(0).mPlayController = 0;
    struct Step {
        int32_t button;
        int32_t optionRow;
        int32_t slo;
        int32_t swing;
        int32_t putt;
    };
    // DOWN: controller, swing, putt; the swing row steps 1, 2 and back to 0 without a two-hand controller;
    // UP from the controller row goes to the putt row.
    for (const Step& c : {Step{S::kDown, 1, 2, 1, 1}, Step{S::kRight, 1, 2, 2, 1},
                          Step{S::kRight, 1, 2, 0, 1}, Step{S::kLeft, 1, 2, 2, 1}, Step{S::kDown, 2, 1, 2, 1},
                          Step{S::kRight, 2, 1, 2, 2}, Step{S::kRight, 2, 1, 2, 0},
                          Step{S::kLeft, 2, 1, 2, 2}, Step{S::kDown, 0, 0, 2, 2}, Step{S::kUp, 2, 1, 2, 2}}) {
        Press(c.button);
        EXPECT_EQ(Row(0).mOptionRow, c.optionRow) << c.button;
        EXPECT_EQ(s().slo, c.slo) << c.button;
        EXPECT_EQ(Row(0).mSwingStyle, c.swing) << c.button;
        EXPECT_EQ(Row(0).mPuttStyle, c.putt) << c.button;
    }
    // With the two-hand swing the putt row leaves the cycle, and its style stays.
    Row(0).mSwingStyle = 3;
    Row(0).mPuttStyle = 3;
    Row(0).mOptionRow = 1;
    Press(S::kDown);
    EXPECT_EQ(Row(0).mOptionRow, 0);
    Press(S::kUp);
    EXPECT_EQ(Row(0).mOptionRow, 1);
    Press(S::kRight);  // leaving the two-hand swing sets the standard putt
    EXPECT_EQ(Row(0).mSwingStyle, 0);
    EXPECT_EQ(Row(0).mPuttStyle, 1);
    // The computer has no option rows.
    Row(0).mPlayController = -1;
    Row(0).mOptionRow = 0;
    Press(S::kDown);
    EXPECT_EQ(Row(0).mOptionRow, 0);
}

// ---- backing out ----

TEST_F(EliminationTeamSelect, TriangleBeforeAGolferIsChosenEndsTheEditingAndEmptiesTheRow) {
    Cursor(3);
    Press(S::kCross);
    ASSERT_EQ(Row(3).mEditing, 1);
    Press(S::kRight);  // browsing sets the row's golfer
    ASSERT_EQ(Row(3).mGolfer, 0);
    movie.lines.clear();
    Press(S::kTriangle);
    EXPECT_EQ(Row(3).mEditing, 0);
    EXPECT_EQ(Row(3).mGolfer, S::kNoGolfer);
    EXPECT_EQ(s().mTeamIterator[0].mActiveIndex, s().mLoadUserEntry);
    EXPECT_TRUE(movie.Has("SetTeammateName ielts 0 3 Empty"));
    EXPECT_TRUE(movie.Has("SetMenuItemEditStatus ielts 0 0 normal"));
    // Back in the lineup: the next TRIANGLE leaves the screen.
    EXPECT_EQ(gDoneCalls, 0);

    // A ready row reopened and backed out of is empty, and its profile free again.
    MakeProfile(0, "Bea");
    Fill(4, 56);
    ASSERT_FALSE(s().IsTeamPlayerAvailable(56));
    Cursor(4);
    Press(S::kCross);
    Press(S::kTriangle);
    EXPECT_EQ(Row(4).mEditing, 0);
    EXPECT_EQ(Row(4).mIsProfile, 0);
    EXPECT_TRUE(s().IsTeamPlayerAvailable(56));
    // SQUARE in the golfer stage still does nothing.
    Cursor(5);
    Press(S::kCross);
    GaudLog gaud;
    Press(S::kSquare);
    EXPECT_EQ(Row(5).mEditing, 1);
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound"), 0);
}

TEST_F(EliminationTeamSelect, DroppingAReadyProfileTeammateFreesItsProfile) {
    MakeProfile(2, "Cy");
    Fill(6, 58);
    ASSERT_FALSE(s().IsTeamPlayerAvailable(58));
    Cursor(6);
    Press(S::kSquare);
    EXPECT_EQ(Row(6).mReady, 0);
    EXPECT_EQ(Row(6).mGolfer, S::kNoGolfer);
    EXPECT_TRUE(s().IsTeamPlayerAvailable(58));
}

// ---- a profile name no slot carries ----

TEST_F(EliminationTeamSelect, AProfileNameNoSlotCarriesChangesNothing) {
    MakeProfile(0, "Dee");
    const UICharItem reserved = s().mList.data[s().mReservedEntry];
    // A row that awaits a profile that never came (or one since renamed).
    Cursor(2);
    Press(S::kCross);
    s().mTeamIterator[0].mActiveIndex = 9;
    Row(2).mAwaitingProfile = 1;
    std::snprintf(Row(2).mProfileName, sizeof Row(2).mProfileName, "%s", "Ghost");
    DiagCapture diag;
    s().RefreshCharacter(0);
    EXPECT_TRUE(diag.contains("no profile slot carries the name \"Ghost\""));
    EXPECT_EQ(s().mTeamIterator[0].mActiveIndex, 9);
    EXPECT_EQ(Row(2).mAwaitingProfile, 1);
    EXPECT_EQ(std::memcmp(&s().mList.data[s().mReservedEntry], &reserved, sizeof reserved), 0);
    // A hand-over record with that name marks no profile valid.
    SelectedPlayer_SetName(&s().mHandOver[5], "Ghost");
    s().mHandOver[5].teamMemberIndex = 0;
    s().InitTeamPlayersCharSelArray();
    for (uint8_t p = 0; p < 4; ++p) EXPECT_EQ(GetUserInfo(p)->mValid, 0) << p;
    // Profile select handing back such a name leaves the cursor where it is.
    diag.clear();
    gUILoadProfile.m_pnText = "Ghost";
    s().RegainFocus(ZifSignature("prof"));
    EXPECT_TRUE(diag.contains("chosen name \"Ghost\""));
    EXPECT_EQ(s().mTeamIterator[0].mActiveIndex, 9);
    // The name a slot does carry moves the cursor onto that profile's entry.
    gUILoadProfile.m_pnText = "Dee";
    s().RegainFocus(ZifSignature("prof"));
    EXPECT_EQ(s().mTeamIterator[0].mActiveIndex, s().mFirstProfileEntry);
}

TEST_F(EliminationTeamSelect, TheLoadUserEntryOpensProfileSelectAndTheHiddenScreenPassesInput) {
    Cursor(0);
    Press(S::kCross);
    gUILoadProfile.m_playerNumber = 3;
    Press(S::kCross);  // on the load-user entry: profile select for the row's player
    EXPECT_NE(gUILoadProfile.m_playerNumber, 3);
    EXPECT_EQ(Row(0).mAwaitingProfile, 1);
    s().LooseFocus(ZifSignature("prof"));
    EXPECT_EQ(s().HandleInput(S::kCross), 1);
    EXPECT_EQ(s().HandleMouseInput(10, 10), 1);
    s().RegainFocus(ZifSignature("prof"));
    EXPECT_EQ(s().HandleInput(S::kCircle), 0);
}

TEST_F(EliminationTeamSelect, ACursorRowTheMovieCannotWriteIsIgnored) {
    DiagCapture diag;
    for (int32_t row : {-3, 16}) {
        s().sp0 = row;
        EXPECT_EQ(s().HandleInput(S::kCross), 0);
    }
    EXPECT_TRUE(diag.contains("cursor row -3"));
    EXPECT_TRUE(diag.contains("cursor row 16"));
}

}  // namespace
