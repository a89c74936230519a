// The pause menu: its entries by game situation, each action, the confirm and completion callbacks and
// the outside take-down by state.
#include "savegame/MemCardDialogs.h"
#include "tests/hud/HudPauseFixture.h"

#include "hud/UIScoreCard.h"

#include "career/MidRoundSave.h"
#include "core/Locale.h"
#include "career/UserManager.h"
#include "tests/support/ProfileSetup.h"

#include <algorithm>

namespace {

using Pause = HudPauseTest;

// A row sets one situation and lists the label keys the menu must then show, from top to bottom.
// FollowTheSituation applies the fields, opens the menu and compares the whole list, so a wrong
// order or an extra entry fails as surely as a missing one. The later tests press entries through
// gUIHud.onClose, which takes a position in the menu. Positions shift with the situation, so
// IndexOf finds the position of an action first.
struct EntryCase {
    const char* name;
    int32_t mode;
    uint8_t replay;       // the replay-playing flag
    uint8_t lastHole;     // no later hole is selected
    int32_t subState;     // the golfer's swing sub-state
    uint8_t stored;       // a replay moment is stored
    int32_t strokes;      // strokes on the current hole
    uint8_t concede;      // the mode allows conceding
    uint8_t practiceBit;  // bit 0 of the practice flags
    int32_t active;       // the active controller
    std::vector<std::string> entries;
};

// The values are positional and must keep the order of the EntryCase fields. The second row
// differs from the first in the active controller alone, 1 instead of 0, and loses the sticks
// entry. The row names become test names, so they must stay distinct once their spaces and
// punctuation are replaced.
const EntryCase kEntryCases[] = {
    {"stroke play", 0, 0, 0, 0, 0, 0, 0, 0, 0, {"UI_HdRsm", "UI_HdSwtchStck-Wii", "UI_HdOptns", "UI_HdScrCrd", "UI_HdQt"}},
    {"another controller has no sticks", 0, 0, 0, 0, 0, 0, 0, 0, 1, {"UI_HdRsm", "UI_HdOptns", "UI_HdScrCrd", "UI_HdQt"}},
    {"replay: neither sticks nor options", 0, 1, 0, 0, 0, 0, 0, 0, 0, {"UI_HdRsm", "UI_HdScrCrd", "UI_HdQt"}},
    {"practice before the last hole", 9, 0, 0, 0, 0, 0, 0, 0, 0,
     {"UI_HdRsm", "UI_HdSwtchStck-Wii", "UI_HdOptns", "UI_RstHl", "UI_NxtHl", "UI_HdQt"}},
    {"practice on the last hole", 9, 0, 1, 0, 0, 0, 0, 0, 0, {"UI_HdRsm", "UI_HdSwtchStck-Wii", "UI_HdOptns", "UI_RstHl", "UI_HdQt"}},
    {"mode 11: no options, no scorecard", 11, 0, 0, 0, 0, 0, 1, 0, 0, {"UI_HdRsm", "UI_HdSwtchStck-Wii", "UI_HdQt"}},
    {"mode 40 has no scorecard", 40, 0, 0, 0, 0, 0, 0, 0, 0, {"UI_HdRsm", "UI_HdSwtchStck-Wii", "UI_HdOptns", "UI_HdQt"}},
    {"post swing with a stored moment saves the replay", 0, 0, 0, 5, 1, 1, 0, 0, 0,
     {"UI_HdRsm", "UI_HdSwtchStck-Wii", "UI_HdOptns", "UI_HdScrCrd", "UI_SvRply", "UI_HdQt"}},
    {"idle with a stroke saves the previous shot", 0, 0, 0, 0, 1, 1, 0, 0, 0,
     {"UI_HdRsm", "UI_HdSwtchStck-Wii", "UI_HdOptns", "UI_HdScrCrd", "UI_SvPrvSht", "UI_HdQt"}},
    {"idle without a stroke saves nothing", 0, 0, 0, 0, 1, 0, 0, 0, 0,
     {"UI_HdRsm", "UI_HdSwtchStck-Wii", "UI_HdOptns", "UI_HdScrCrd", "UI_HdQt"}},
    {"mode 3 saves no replay", 3, 0, 0, 5, 1, 1, 0, 0, 0, {"UI_HdRsm", "UI_HdSwtchStck-Wii", "UI_HdOptns", "UI_HdScrCrd", "UI_HdQt"}},
    {"concede allowed", 0, 0, 0, 0, 0, 0, 1, 0, 0,
     {"UI_HdRsm", "UI_HdSwtchStck-Wii", "UI_HdOptns", "UI_HdScrCrd", "UI_CncdHl", "UI_HdQt"}},
    {"practice bit 0 blocks conceding", 0, 0, 0, 0, 0, 0, 1, 1, 0, {"UI_HdRsm", "UI_HdSwtchStck-Wii", "UI_HdOptns", "UI_HdScrCrd", "UI_HdQt"}},
    {"the fullest menu: nine entries", 9, 0, 0, 5, 1, 1, 1, 0, 0,
     {"UI_HdRsm", "UI_HdSwtchStck-Wii", "UI_HdOptns", "UI_RstHl", "UI_NxtHl", "UI_SvRply", "UI_CncdHl", "UI_HdQt"}},
};

// Google Test makes a new object of this class for each row, so a row starts from the state
// HudPauseTest::SetUp leaves and nothing set by one row reaches the next through the fixture.
class PauseEntries : public HudPauseTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(PauseEntries, FollowTheSituation) {
    const EntryCase& c = GetParam();
    // The game takes the row's mode id while testMode stands in as the mode object, so the concede
    // answer comes from the row. In mode 11 that answer is yes and the expected list still has no
    // concede entry.
    SetMode(c.mode);
    GM_ReplayPlayingFlag() = c.replay;
    // SetUp deselected all the holes and made hole 0 the current one, so selecting hole 3 is what
    // gives the round a later hole. Without it hole 0 is the last, and the practice menu loses
    // UI_NxtHl.
    if (!c.lastHole) GameMgr()->GetGameData()->SetHoleAsSelected(3, 1);
    GamePlayer* g = GamePlayerMgr()->GetPlayer(0);
    g->swing.subState = c.subState;
    currentReplayMoment.valid = c.stored;
    g->hole.strokes[0] = c.strokes;
    testMode.concede = c.concede;
    GetGamePlayer(0)->practiceFlags = c.practiceBit;
    ZifControllerListener::mActiveController = c.active;
    gUIHud.ShowPauseMenu();
    EXPECT_EQ(Entries(), c.entries);
    EXPECT_EQ(mOnlinePauseMenuState, kPauseMenu);
    // The dispatch map runs beside the entries and turns a position into an action. A shown entry
    // with a negative action would have nothing to run when chosen.
    for (int32_t i = 0; i < gUIMenuVert.mItemCount; ++i) EXPECT_GE(gPauseMenuDispatchMap[i], 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PauseEntries, ::testing::ValuesIn(kEntryCases), [](const auto& info) {
    std::string n;
    // Google Test takes only letters, digits and underscores here, so "stroke play" becomes
    // "stroke_play". The cast matters because isalnum is undefined for a negative char.
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// One person playing a created golfer over all 18 holes, the ball at rest in play after a stroke: the menu
// offers to save the round, just above Quit. A roster golfer's round has no such entry, nor has a round
// whose profile the slot does not really hold (nothing to keep the round in).
TEST_F(Pause, ACreatedGolfersRoundOfEighteenHolesOffersTheSaveAboveQuit) {
    OpenProfilesOnce();
    UserInfo* profile = GetUserInfo(0);
    ASSERT_NE(profile, nullptr);
    // The pause fixture's own SetUp and TearDown leave the profile's presence, the player count
    // and golfer 0 alone, so the test keeps their old values and puts them back at its end.
    const uint8_t present = profile->mPresent;
    profile->mPresent = 1;
    IGameData* d = GameMgr()->GetGameData();
    for (int i = 0; i < kRoundHoles; ++i) d->SetHoleAsSelected(i, 1);
    const uint8_t players = GamePlayerMgr()->mNumPlayers;
    const Golfer_t golfer = gg.golfer[0];
    GamePlayerMgr()->mNumPlayers = 1;
    GamePlayer* g = GamePlayerMgr()->GetPlayer(0);
    g->shot.controller = 0;
    g->shot.ball.motionState = kBallStopped;
    g->hole.strokes[0] = 1;
    // The roster numbers test an edge: 64 still offers the save and 65 does not. The first pair
    // spells out its type so that the bare braces after it can take the same one.
    for (const auto& [roster, saves] : {std::pair<Golfer_t, bool>{61, true}, {64, true}, {5, false}, {65, false}}) {
        SCOPED_TRACE(roster);
        gg.golfer[0] = roster;
        gUIHud.ShowPauseMenu();
        const std::vector<std::string> e = Entries();
        // The check must stop the test here, because with fewer than two entries e.size() - 2
        // would wrap round and index far outside the list.
        ASSERT_GE(e.size(), 2u);
        EXPECT_EQ(e.back(), "UI_HdQt");
        EXPECT_EQ(e[e.size() - 2] == "UI_HdSvGm", saves);
        // Emptying the menu makes the next pass prove that ShowPauseMenu built a new one, instead
        // of reading entries left from this roster number.
        gUIMenuVert.mItemCount = 0;
    }
    // Roster 61 was offered the save in the loop, so with all else unchanged its absence now can
    // come only from the profile's presence being 0.
    gg.golfer[0] = 61;
    profile->mPresent = 0;
    gUIHud.ShowPauseMenu();
    const std::vector<std::string> e = Entries();
    EXPECT_EQ(std::count(e.begin(), e.end(), "UI_HdSvGm"), 0) << "a profile not held by its slot";
    gUIMenuVert.mItemCount = 0;
    profile->mPresent = present;
    gg.golfer[0] = golfer;
    GamePlayerMgr()->mNumPlayers = players;
}

// The title function is a sequence step that gets asked again until it is done. While the menu is
// not yet open it answers "not finished" and writes nothing; once the menu is open it writes the
// title and finishes at once.
TEST_F(Pause, TheTitleWaitsForTheMenuToOpen) {
    gUIHud.ShowPauseMenu();
    EXPECT_EQ(UIHud::DoShowTitleSequence_func(nullptr, true, nullptr), kZifSequenceNotFinished);
    EXPECT_FALSE(Wrote("iVMenu.titleHolder.title=\"ui_paused\""));
    // No frames run in this test, so the open state is set by hand.
    gUIMenuVert.mState = ZifScreenSubscriber::kOpen;
    EXPECT_EQ(UIHud::DoShowTitleSequence_func(nullptr, true, nullptr), kZifSequenceAtOnce);
    EXPECT_TRUE(movie.values.count("iVMenu.titleHolder.title"));
}

TEST_F(Pause, ResumeCancelAndOutOfRangeAnswersCloseAndUnGhost) {
    // The menu here has five entries at positions 0 to 4. So 0 is resume, -1 is cancel, 5 is the
    // first position past the end and 9 lies well beyond it.
    for (intptr_t answer : {intptr_t{0}, intptr_t{-1}, intptr_t{5}, intptr_t{9}}) {
        gUIHud.SetHudState(1);
        gUIHud.ShowPauseMenu();  // resume, sticks, options, scorecard, quit
        gg.pauseWord = kGuiPauseMenu;
        // The recorded movie lines are dropped so that the un-ghosting line looked for below must
        // come from this answer and not from an earlier pass.
        movie.lines.clear();
        gUIHud.onClose(V(answer));
        EXPECT_TRUE(PauseClosed()) << answer;
        EXPECT_EQ(mOnlinePauseMenuState, kPauseNothing) << answer;
        EXPECT_TRUE(Wrote("iHud.fullScreenLayerClip._visible=1")) << answer;  // un-ghosted
        // The count of global controller disables must be back at zero after each close; a disable
        // left over would carry into the next pass.
        EXPECT_EQ(ZifControllerListener::sGlobalDisableRefCount, 0) << answer;
    }
}

TEST_F(Pause, QuitAsksAndEachAnswerEndsTheRightWay) {
    gUIHud.ShowPauseMenu();
    gUIHud.onClose(V(IndexOf(kPauseQuit)));
    EXPECT_EQ(mOnlinePauseMenuState, kPauseQuitQuestion);
    // Both choices are read next, so the count is a precondition. Their order gives the answers
    // below their meaning: 0 is No and 1 is Yes.
    ASSERT_EQ(gUIMemCardMenuPopup.mNumChoices, 2);
    EXPECT_STREQ(gMemCardOptionsArray[0].labelKey.get(), "UI_No");
    EXPECT_STREQ(gMemCardOptionsArray[1].labelKey.get(), "UI_Yes");
    EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, Locale_GetString("UI_MRS_ConfirmQuit"));
    gg.pauseWord = kGuiPauseMenu;
    gUIMemCardMenuPopup.onClose(UIResponseValue(0));  // no
    EXPECT_EQ(mOnlinePauseMenuState, kPauseNothing);
    EXPECT_TRUE(PauseClosed());

    // Yes inside the tutorials marks them done and ends the tutorial instead of leaving the game.
    inTutorials = 1;
    // Set so that the clearing by the tutorial's end can be seen. The question is not asked again:
    // the same popup takes the second answer.
    fullVisible = 1;
    gUIMemCardMenuPopup.onClose(UIResponseValue(1));
    EXPECT_EQ(inTutorials, 0);
    // SetUp cleared the four flags, so a sum of 4 means that each of them was set to 1.
    EXPECT_EQ(doneSwingTutorial + doneAimingTutorial + donePartialShotTutorial + donePuttTutorial, 4);
    EXPECT_EQ(fullVisible, 0);
}

TEST_F(Pause, ConcedeAsksThenConcedesAndAdvances) {
    // The entries are chosen while the menu is being built, so the option must be on before
    // ShowPauseMenu.
    testMode.concede = true;
    gUIHud.ShowPauseMenu();
    // Without the entry IndexOf gives -1, which onClose takes as a cancel, and the checks below
    // would then fail for a misleading reason.
    ASSERT_GE(IndexOf(kPauseConcede), 0);
    gUIHud.onClose(V(IndexOf(kPauseConcede)));
    EXPECT_EQ(mOnlinePauseMenuState, kPauseConcedeQuestion);
    EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, Locale_GetString("IG_COMMON_Pause_1"));
    // The HUD starts from a state other than none, so that reaching kHudNone after the answer
    // shows a real change.
    gUIHud.SetHudState(UIHud::kHudGolferIdle);
    gUIMemCardMenuPopup.onClose(UIResponseValue(1));
    EXPECT_EQ(gUIHud.GetHudState(), UIHud::kHudNone) << "the post-shot UI advanced";
    EXPECT_TRUE(Wrote("iHud.swingAnalyzer._visible=0"));
    EXPECT_EQ(mOnlinePauseMenuState, kPauseNothing);
}

TEST_F(Pause, ScorecardSticksAndOptionsStayPaused) {
    gUIScoreCard.mInteractive = 0;
    gUIHud.ShowPauseMenu();
    gUIHud.onClose(V(IndexOf(kPauseScorecard)));
    EXPECT_EQ(gUIScoreCard.mInteractive, 1) << "the card opened from the pause menu";
    // The scorecard has no pause state of its own and leaves the menu's state standing, while
    // switching sticks moves to a state of its own below.
    EXPECT_EQ(mOnlinePauseMenuState, kPauseMenu);

    gUIHud.ShowPauseMenu();
    gUIHud.onClose(V(IndexOf(kPauseSwitchSticksAction)));
    EXPECT_EQ(mOnlinePauseMenuState, kPauseSwitchSticks);
    EXPECT_TRUE(Wrote("ShowScreen - stik"));
}

TEST_F(Pause, OptionsDisableTheSwingRowsByIdInEitherLanguage) {
    for (int32_t language : {0, 1}) {
        Locale_SetLanguage(static_cast<Locale_Language_e>(language));
        // All the rows begin enabled in each pass, so a disabled row is the work of this opening
        // of the options and not left from the other language.
        gUIMenuToggle.mEnableMask[0] = 0xFFFFFFFFu;
        gg.options.playerSwingStyle[0] = static_cast<SWING_STYLE_e>(3);
        GamePlayerMgr()->GetPlayer(0)->shot.controller = kCtrlComputer;
        ZifControllerListener::mActiveController = kCtrlComputer;
        gUIHud.ShowPauseMenu();
        gUIHud.onClose(V(IndexOf(kPauseOptions)));
        EXPECT_FALSE(gUIMenuToggle.IsItemEnabled(0)) << language;  // swing style (33), a computer golfer
        EXPECT_FALSE(gUIMenuToggle.IsItemEnabled(1)) << language;  // putt meter (74), swing style 3
        EXPECT_TRUE(gUIMenuToggle.IsItemEnabled(2)) << language;
        EXPECT_EQ(gUIMenuToggle.mVisibleRows, 10);
        EXPECT_STREQ(gUIMenuToggle.mArrowText, "inGameOptionsWii");
        // Language 1 has one row fewer, 6 instead of 7, yet the same two rows must come out
        // disabled. That is why the rows are matched by id and not by a fixed place in the list.
        EXPECT_EQ(gUIMenuToggle.mLevels[gUIMenuToggle.mDepth - 1].count, language == 1 ? 6 : 7) << language;
        EXPECT_EQ(mOnlinePauseMenuState, kPauseMenu);
        // Close and Init bring the options screen back to its start, so the next language does not
        // open it on top of this one's levels.
        gUIMenuToggle.Close();
        gUIMenuToggle.Init();
    }
    // The pause fixture's TearDown does not touch the language, so the test puts it back itself.
    Locale_SetLanguage(static_cast<Locale_Language_e>(0));
}

TEST_F(Pause, RestartAndNextHoleCloseWithoutUnGhosting) {
    SetMode(9);
    // The next-hole entry needs a later hole than the current hole 0; mode 9 is the one whose menu
    // has restart and next hole.
    GameMgr()->GetGameData()->SetHoleAsSelected(4, 1);
    GM_ReplayPlayingFlag() = 0;
    gUIHud.ShowPauseMenu();
    // Set after the menu is built, so that the 0 checked below can only come from choosing
    // restart.
    gg.replaying = 1;
    gg.pauseWord = kGuiPauseMenu;
    gUIHud.onClose(V(IndexOf(kPauseRestartHole)));
    EXPECT_EQ(gg.replaying, 0);
    EXPECT_EQ(mOnlinePauseMenuState, kPauseNothing);
    EXPECT_TRUE(PauseClosed());

    gUIHud.ShowPauseMenu();
    gUIHud.onClose(V(IndexOf(kPauseNextHole)));
    // testMode counts its FinishHole calls, so 1 means that the hole was finished once and not
    // twice. The pause word needs no setting before this step, because PauseClosed already put it
    // back to the menu.
    EXPECT_EQ(testMode.finishes, 1);
    EXPECT_TRUE(PauseClosed());
}

TEST_F(Pause, SaveReplayCancelReopensTheMenu) {
    currentReplayMoment.valid = 1;
    GamePlayerMgr()->GetPlayer(0)->swing.subState = 5;
    gUIHud.ShowPauseMenu();
    gUIHud.onClose(V(IndexOf(kPauseSaveReplay)));
    EXPECT_EQ(gMemCardMgr->m_eAction, kSaveReplayAction);
    EXPECT_EQ(gMemCardMgr->m_Param.word[0], 0);
    // The save does not run here. The helper takes the completion callback and makes the save
    // machine idle, and the test then calls the callback with results of its choice.
    void (*done)(int32_t) = TakeSaveCompletion();
    ASSERT_NE(done, nullptr);
    // The menu and its state are wiped so that their return after the result -1 proves that the
    // completion opened the menu again.
    gUIMenuVert.mItemCount = 0;
    mOnlinePauseMenuState = kPauseNothing;
    done(-1);
    EXPECT_EQ(mOnlinePauseMenuState, kPauseMenu);
    EXPECT_GT(gUIMenuVert.mItemCount, 0);
    gg.pauseWord = kGuiPauseMenu;
    done(1);
    EXPECT_EQ(gg.pauseWord, kGuiPauseNone) << "the saved-game UI closed";
}

// One result given to the completion and what must follow. With both outcomes false the callback
// leaves the record and the pause alone, as for results 2 and 7.
struct MidRoundCase {
    int32_t result;
    bool record;     // the user manager has a record
    bool leaves;     // the round is left (the HUD hidden, the record stored)
    bool declined;   // un-ghosted and the saved-game UI closed
};

TEST_F(Pause, MidRoundSaveCompletionByResult) {
    gUIHud.ShowPauseMenu();
    // Start it from the menu when the game allows it; otherwise the completion is the same callback.
    UserManager* users = USERMgr();
    MIDROUND_SAVE_t record;
    MIDROUND_SAVE_t* saved = users->mMidRoundSave;
    // Result 1 leaves the round only if there is a record to store it in; without one it ends like
    // 0 and -1, as declined.
    const MidRoundCase cases[] = {
        {1, true, true, false}, {1, false, false, true}, {0, true, false, true},
        {-1, true, false, true}, {2, true, false, false}, {7, true, false, false},
    };
    for (const MidRoundCase& c : cases) {
        // The fill pattern marks the record as untouched: a field that still reads 0xAB afterwards
        // was not written.
        std::memset(static_cast<void*>(&record), 0xAB, sizeof record);
        users->mMidRoundSave = c.record ? &record : nullptr;
        ResetPopup();
        // A pass that leaves the round hides the HUD, so the open state is set again for each
        // case.
        gUIHud.mState = ZifScreenSubscriber::kOpen;
        gg.pauseWord = kGuiPauseMenu;
        UIHud_MidRoundPrepCompletedCB(c.result);
        EXPECT_EQ(record.store, c.leaves ? 1 : 0xAB) << c.result << c.record;
        // Declined, the pause menu closes; leaving the round ends the pause with it.
        EXPECT_EQ(gg.pauseWord == kGuiPauseNone, c.declined || c.leaves) << c.result << c.record;
        if (c.leaves) {
            // The round was captured into the record: its slot and the hole being played.
            EXPECT_EQ(static_cast<int32_t>(record.userSlot), users->LookUpPlayerSlot(0));
            // The record counts holes from one while the game counts from zero, so the current
            // index 0 is stored as 1.
            EXPECT_EQ(record.hole, GameMgr()->GetGameData()->GetCurrentHoleIndex() + 1);
        } else {
            // The cast brings the filled field down to one byte, so the comparison holds whatever
            // the field's sign or width.
            EXPECT_EQ(static_cast<uint8_t>(record.hole), 0xAB) << c.result << c.record;
        }
    }
    // The manager still points at the local record or at null, so its own pointer must go back
    // before the record goes out of scope.
    users->mMidRoundSave = saved;
    gUIHud.mState = ZifScreenSubscriber::kClosed;
}

TEST_F(Pause, HideOnlinePauseMenuByState) {
    // 0: nothing at all.
    gg.pauseWord = kGuiPauseMenu;
    // With no pause state set the call must not touch the pause word, even though the word says
    // the menu is up.
    gUIHud.HideOnlinePauseMenu();
    EXPECT_FALSE(PauseClosed());

    gUIHud.ShowPauseMenu();
    ASSERT_EQ(mOnlinePauseMenuState, kPauseMenu);
    gUIHud.HideOnlinePauseMenu();
    EXPECT_EQ(mOnlinePauseMenuState, kPauseNothing);
    EXPECT_TRUE(PauseClosed());

    // Both questions use the same popup, so it is opened directly and the state set by hand,
    // without going through the menu.
    for (int32_t state : {kPauseQuitQuestion, kPauseConcedeQuestion}) {
        gUIMemCardMenuPopup.ShowQueryPopup("q", "UI_No", &UIHud::CancelQuit, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, 0);
        ASSERT_TRUE(MC_ScreenUp(gUIMemCardMenuPopup));
        mOnlinePauseMenuState = state;
        gUIHud.HideOnlinePauseMenu();
        EXPECT_FALSE(MC_ScreenUp(gUIMemCardMenuPopup)) << state;
        EXPECT_EQ(gUIMemCardMenuPopup.mShown, 0) << state;
        EXPECT_EQ(mOnlinePauseMenuState, kPauseNothing);
        EXPECT_TRUE(PauseClosed()) << state;
        // The updates let the popup's hiding run out before the next question opens it, and before
        // its final state is read below.
        for (int i = 0; i < 10; ++i) {
            gUIMemCardMenuPopup.mSequence.ac = 1;
            ZifThreadManager::UpdateThread(ZifThreadManager::GetManager());
        }
    }
    // A question already taken down is not hidden again, but the pause still closes.
    const uint32_t closed = gUIMemCardMenuPopup.mState;
    mOnlinePauseMenuState = kPauseQuitQuestion;
    gUIHud.HideOnlinePauseMenu();
    EXPECT_EQ(gUIMemCardMenuPopup.mState, closed);
    EXPECT_TRUE(PauseClosed());

    // This state has a screen of its own, so taking it down hides that screen instead of the
    // question popup.
    mOnlinePauseMenuState = kPauseSwitchSticks;
    gUIHud.HideOnlinePauseMenu();
    EXPECT_TRUE(Wrote("HideScreen - stik"));
    EXPECT_TRUE(PauseClosed());
}

}  // namespace
