// The HUD's hints: what each changes in the HUD state, the movie and the screens around it; the
// bonus-ball step after every hint; the movie's extern commands.
#include <cctype>
#include <tuple>

#include "camera/CameraController.h"
#include "course/HoleLoader.h"
#include "game/GOentry.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverTrainingEvent.h"
#include "hud/UIScoreCard.h"
#include "graphics/ViewController.h"
#include "hud/UISpudHud.h"
#include "tests/hud/HudFixture.h"
#include "ui/LoadingScreen.h"
#include "ui/UI_ComponentManager.h"

namespace {

// Sends hints to the HUD and checks the state it ends in, the lines it writes to the recording
// movie and the effect on neighbouring screens. Simple hints go through a table of state before,
// hint and state after; those with pointers, several steps or shared screens have tests of their
// own. Later tests set a command number and call ExternSet, as well as writing the variables by
// name as the movie does, and the last one sends hints by screen signature. Much of the state is
// global, so tests put back what the fixture does not reset.
constexpr int32_t kStrokeModeForCard = 0;

struct HintCase {
    // Also becomes the test's name once its other characters are replaced, so two rows must still
    // differ after that.
    const char* name;
    int32_t state;      // HUD state before
    uint32_t id;
    // Travels in the hint's pointer argument as a plain number and is not an address.
    intptr_t a1;
    int32_t stateAfter;
    const char* write;  // a movie line that must appear ("" none)
    const char* absent; // a movie line that must not appear ("" none)
};

// As the rows use them, state 0 is the cleared HUD, 1 golfer idle, 3 ball in flight, 4 after the
// shot and 5 zoomed in. The last two rows send ids just outside the handled range and expect state
// 4 to stay.
const HintCase kHintCases[] = {
    {"232 in flight keeps the state", 3, 232, 1, 3, "", "iHud.swingAnalyzer.puttMeter._visible=0"},
    {"232 with 1 clears the idle HUD", 1, 232, 1, 0, "iHud.swingAnalyzer.puttMeter._visible=0", ""},
    {"232 with 0 keeps the state", 1, 232, 0, 1, "", "iHud.swingAnalyzer.puttMeter._visible=0"},
    {"233 with 1 enters golfer idle", 0, 233, 1, 1, "gotoAndPlay iHud.swingAnalyzer.downSwing reset", ""},
    {"233 with 2 does nothing", 0, 233, 2, 0, "", "gotoAndPlay iHud.swingAnalyzer.downSwing reset"},
    {"235 zooms in", 1, 235, 1, 5, "iHud.fullScreenLayerClip.westArrow._visible=0", ""},
    {"249 back to golfer idle", 5, 249, 0, 1, "icfmt._visible=1", ""},
    {"264 ball in flight", 1, 264, 0, 3, "", ""},
    {"244 hides the post-shot HUD", 4, 244, 1, 0, "gotoAndPlay iHud.postShotLayerClip.skillsPop off", ""},
    {"289 with 0 and no button", 1, 289, 0, 1, "", "HideReplay iHud"},
    {"290 with 0 and no button", 1, 290, 0, 1, "", "HideMulligan iHud"},
    {"381 with 0 and no icon", 1, 381, 0, 1, "", "HidePractice iHud"},
    {"289 with 1 shows the replay button", 1, 289, 1, 1, "ShowReplay iHud", ""},
    {"225 below the range", 4, 225, 1, 4, "", ""},
    {"386 above the range", 4, 386, 1, 4, "", ""},
};

class Hints : public HudTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(Hints, StateAndMovie) {
    const HintCase& c = GetParam();
    gUIHud.SetHudState(c.state);
    Hint(c.id, V(c.a1));
    EXPECT_EQ(gUIHud.GetHudState(), c.stateAfter);
    // An empty string starts with its terminator, so rows without an expected line skip the check.
    if (*c.write) {
        EXPECT_TRUE(Wrote(c.write)) << c.write;
    }
    if (*c.absent) {
        EXPECT_FALSE(Wrote(c.absent)) << c.absent;
    }
}

// Test names may hold only letters, digits and underscores, so "235 zooms in" becomes
// 235_zooms_in. The cast is needed because isalnum is undefined for a negative char.
INSTANTIATE_TEST_SUITE_P(Table, Hints, ::testing::ValuesIn(kHintCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

using HintEdges = HudTest;

TEST_F(HintEdges, TheEndOfRoundScreenClosesTheRound) {
    // With no local human player the end-of-round screen leaves the round as it first shows: no next hole,
    // the loading picture up.
    gLoadingSCreen.visible = false;
    // A next hole is queued first, so that the check at the end can tell that the hint took it
    // away.
    HoleLoader_QueueNextHole();
    const int32_t controller = GamePlayerMgr()->GetPlayer(0)->shot.controller;
    // Controller 9 stands for no local human player. The real one is put back before the checks,
    // so a failure cannot leave it changed.
    GamePlayerMgr()->GetPlayer(0)->shot.controller = 9;
    Hint(385, nullptr);
    GamePlayerMgr()->GetPlayer(0)->shot.controller = controller;
    EXPECT_TRUE(UI_ComponentManager::LoadingScreenIsVisible());
    EXPECT_FALSE(HoleLoader_IsNextHoleQueued());
}

TEST_F(HintEdges, TheStatStripComesWithTheIdleHudAndGoesWithTheBall) {
    // The strip's timer counts as running while its callback is registered with the thread
    // manager; with no manager it counts as off.
    auto timerOn = [] {
        ZifThreadManager* t = ZifThreadManager::GetManager();
        return t != nullptr && t->Find(gUISpudHud.Handle(), &UISpudHud::VisibilityTimerThread_func) != nullptr;
    };
    gUISpudHud.mBannerShown = 0;
    gUISpudHud.mMode = UISpudHud::kModeStats;
    gUIHud.SetHudState(5);
    Hint(249);
    EXPECT_EQ(gUISpudHud.mBannerShown, 1);
    EXPECT_TRUE(timerOn());
    Hint(264);
    EXPECT_EQ(gUISpudHud.mBannerShown, 0);
    EXPECT_EQ(gUISpudHud.mWaitingForFirst, 1);
    EXPECT_FALSE(timerOn());
}

// The training event's instruction panel: 383 shows it with the current lesson's clip (the others
// switched off) and holds back the idle HUD (233) until 384 closes it.
TEST_F(HintEdges, TheTrainingEventsInstructionPanelOpensAndCloses) {
    GameModeDriverManager* drivers = GMDriverMgr();
    // The driver in force is kept so that it can be put back below, both for the case without a
    // training event and for later tests.
    GameModeDriver* before = drivers->GetGameModeDriver();
    GameModeDriverTrainingEvent& event = trainingEventModeDriver;
    event.InitTutorialData();
    event.m_lesson = 1;
    event.m_textRequested = 1;
    drivers->SetGameModeDriverForTest(&event);
    Hint(383);
    EXPECT_TRUE(Wrote("gotoAndPlay iHud.instruction show"));
    EXPECT_EQ(event.m_textShowing, 1);
    EXPECT_EQ(event.m_textRequested, 0);
    for (const GameModeDriverTrainingEvent::TutorialEvent& lesson : event.m_lessons) {
        const std::string off = std::string(lesson.m_clipPath) + "=0";
        // Both directions are checked at once: the clips of the other lessons must be switched
        // off, and the clip of lesson 1 must not be.
        EXPECT_EQ(Wrote(off.c_str()), lesson.m_index != 1) << lesson.m_clipPath;
    }
    gUIHud.SetHudState(0);
    // The same hint is sent again after 384 and then enters state 1, which shows that the panel
    // was what held it back.
    Hint(233, V(1));
    EXPECT_EQ(gUIHud.GetHudState(), 0) << "the idle HUD waits while the panel is up";
    Hint(384);
    EXPECT_TRUE(Wrote("gotoAndPlay iHud.instruction hide"));
    EXPECT_EQ(event.m_textShowing, 0);
    Hint(233, V(1));
    EXPECT_EQ(gUIHud.GetHudState(), 1);
    // Without a training event both hints do nothing.
    drivers->SetGameModeDriverForTest(before);
    movie.lines.clear();
    Hint(383);
    Hint(384);
    EXPECT_FALSE(Wrote("gotoAndPlay iHud.instruction show"));
    EXPECT_FALSE(Wrote("gotoAndPlay iHud.instruction hide"));
    // The event is a global object, so its lesson data is set up afresh after the changes made
    // here.
    event.InitTutorialData();
}

// The fixture starts mLastClub at 7, so -1 can only come from the hint. In flight that is its one
// visible effect: the movie gets no line.
TEST_F(HintEdges, Hint232ClearsTheLastClubEvenInFlight) {
    gUIHud.SetHudState(3);
    Hint(232, V(1));
    EXPECT_EQ(gUIHud.mLastClub, -1);
    EXPECT_TRUE(movie.lines.empty());
}

TEST_F(HintEdges, ButtonsHideOnlyWhenShown) {
    for (auto [id, show, hide] : {std::tuple{289u, "ShowReplay iHud", "HideReplay iHud"},
                                  std::tuple{290u, "ShowMulligan iHud", "HideMulligan iHud"},
                                  std::tuple{381u, "ShowPractice iHud", "HidePractice iHud"}}) {
        movie.lines.clear();
        Hint(id, V(1));
        Hint(id, V(0));
        // The second hide finds the button already gone and must not call the movie again, hence
        // the count of one below.
        Hint(id, V(0));
        EXPECT_EQ(std::count(movie.lines.begin(), movie.lines.end(), show), 1) << id;
        EXPECT_EQ(std::count(movie.lines.begin(), movie.lines.end(), hide), 1) << id;
    }
}

TEST_F(HintEdges, ScorecardByHintShowsOnceAndHidesOnlyWhatItShowed) {
    // The driver and game mode must exist before the hint, since the scorecard takes its view from
    // the game type.
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
    GameMgr()->CreateGameMode(kStrokeModeForCard);  // a game type whose scorecard has a view
    // A write to the hole-set text serves as the sign of one showing of the card, so counting
    // these lines counts the showings.
    auto shows = [&] { return std::count_if(movie.lines.begin(), movie.lines.end(), [](const std::string& l) {
                           return l.rfind("iScoreCard.scoreCardClip.txtHoleSet=", 0) == 0;
                       }); };
    gUIScoreCard.mState = ZifScreenSubscriber::kClosed;
    Hint(248, V(-1));
    EXPECT_EQ(shows(), 0);
    Hint(248, V(0));
    Hint(248, V(0));
    EXPECT_EQ(shows(), 1);
    EXPECT_EQ(gUIScoreCard.mState & ZifScreenSubscriber::kClosed, 0u);
    Hint(248, V(-1));
    EXPECT_EQ(gUIScoreCard.mDismissed, 1) << "hidden";
    EXPECT_EQ(gUIHud.mScorecardShownByHint, 0);
    // The mark is cleared by hand so that a second hide would show up. None comes, because
    // mScorecardShownByHint is already 0.
    gUIScoreCard.mDismissed = 0;
    Hint(248, V(-1));
    EXPECT_EQ(gUIScoreCard.mDismissed, 0) << "not hidden again";
    gUIScoreCard.mState = ZifScreenSubscriber::kClosed;
    GameMgr()->CreateGameMode(0);
}

TEST_F(HintEdges, SpecialsPopupOnlyForTheSixKnownKinds) {
    // Kinds run from 0 to 5, so 6 and -1 are the nearest values outside. They are sent first,
    // while the popup still has the empty state of the fixture.
    Hint(378, V(6));
    Hint(378, V(-1));
    EXPECT_FALSE(PopupRequested());
    EXPECT_STREQ(gUIPopup.mKindName, "");
    Hint(378, V(5));
    EXPECT_TRUE(PopupRequested());
    EXPECT_STREQ(gUIPopup.mMessage.c_str(), "UI_BongSpec");  // no string table: the key
    EXPECT_STREQ(gUIPopup.mKindName, POPUP_Normal);
    EXPECT_EQ(gUIPopup.mMode, UIPopupDef::kModeNormal);
    EXPECT_EQ(gUIPopup.mHandler, nullptr);
}

TEST_F(HintEdges, CaddieTipModesAndLongTexts) {
    const std::string longText(400, 'x');
    // The first argument points to the mode, and the mode decides what the second one points to:
    // text for 5, a hint number for 1. The 400 characters are cut to 254.
    int32_t five = 5;
    Hint(234, &five, const_cast<char*>(longText.c_str()));
    EXPECT_EQ(std::string(gUIPopup.mMessage.c_str()).size(), 254u);
    EXPECT_STREQ(gUIPopup.mKindName, POPUP_Caddy);
    EXPECT_EQ(gUIPopup.mMode, UIPopupDef::kModeCaddy);
    EXPECT_TRUE(PopupRequested());
    int32_t mode = 1, number = 41;
    Hint(234, &mode, &number);
    // The number counts from 0 and the key from 1 with three digits, so 41 becomes 042.
    EXPECT_STREQ(gUIPopup.mMessage.c_str(), "PopUp_Hint_042");
    // The request from mode 1 is still pending and would hide the fact that mode 3 asks for
    // nothing.
    ResetPopup();
    mode = 3;
    Hint(234, &mode, &number);
    EXPECT_FALSE(PopupRequested()) << "other modes show nothing";
    EXPECT_STREQ(gUIPopup.mMessage.c_str(), "");
}

TEST_F(HintEdges, BonusBallStepRunsAfterEveryHintOnASkillZoneTee) {
    GM_SkillZoneTeeFlag() = 1;
    // Multipliers 2, 3 and 5 have a label of their own; 4 and 1 switch the ball off.
    for (auto [multiplier, label] : {std::pair{2, "2x"}, {3, "3x"}, {5, "5x"}, {4, "off"}, {1, "off"}}) {
        GamePlayerMgr()->GetPlayer(0)->skillZone.m_SZBallMultiplier = multiplier;
        // 225 and 386 lie outside the handled range and change nothing themselves, yet the
        // bonus-ball step still follows them.
        for (uint32_t id : {225u, 227u, 386u}) {
            movie.lines.clear();
            Hint(id);
            EXPECT_TRUE(Wrote(std::string("gotoAndPlay iHud.fullScreenLayerClip.bonusBall ") + label)) << id;
            EXPECT_TRUE(Wrote("iHud.fullScreenLayerClip.windInfoClip._visible=0")) << id;
        }
    }
    GM_SkillZoneTeeFlag() = 0;
    movie.lines.clear();
    Hint(225);
    EXPECT_TRUE(movie.lines.empty());
}

TEST_F(HintEdges, NothingBecomesVisibleInTheAttractDemo) {
    gg.demo = 1;
    Hint(281, V(1));
    EXPECT_TRUE(Wrote("iHud.demoButtonClip._visible=0"));
    EXPECT_EQ(gUIHud.mReplayLogoShown, 1);
    gUIHud.SetHudState(5);
    Hint(249);
    // Looks at all lines since the start of the test, so neither the hint with 1 nor the return to
    // golfer idle may have made a clip visible.
    for (const std::string& l : movie.lines) EXPECT_EQ(l.find("._visible=1"), std::string::npos) << l;
    // No sequenced show of the golfer-idle layer is queued in the demo.
    EXPECT_FALSE(Wrote("iHud.fullScreenLayerClip.clubInfoClip._visible=1"));
}

TEST_F(HintEdges, ExternCommandsFromTheMovie) {
    // 1 closes the shot details: the HUD comes back and the pause menu is closed.
    gUIHud.SetHudState(5);
    gUIHud.mShotDetailsOpen = 1;
    gUIHud.mExternCommand = 1;
    gg.pauseWord = 1;
    gUIHud.ExternSet();
    EXPECT_EQ(gUIHud.mShotDetailsOpen, 0);
    EXPECT_EQ(gg.pauseWord, 0) << "the pause menu closed";
    EXPECT_TRUE(Wrote("iHud.fullScreenLayerClip._visible=1"));
    // With the caddie tip open the flag still clears, nothing else happens.
    movie.lines.clear();
    caddieTipUp = 1;
    gg.pauseWord = 1;
    gUIHud.mShotDetailsOpen = 1;
    // The command is not set again: this call relies on the 1 still held in mExternCommand.
    gUIHud.ExternSet();
    caddieTipUp = 0;
    EXPECT_EQ(gUIHud.mShotDetailsOpen, 0);
    EXPECT_EQ(gg.pauseWord, 1) << "the pause menu stays";
    EXPECT_TRUE(movie.lines.empty());
    // 4 toggles the left stick in the shot record and its mirror; 3 reports it, +2 for swing style 3.
    GamePlayer* g = GamePlayerMgr()->GetPlayer(0);
    g->shot.leftSwingStick = 0;
    gUIHud.mExternCommand = 4;
    gUIHud.ExternSet();
    EXPECT_EQ(g->shot.leftSwingStick, 1);
    EXPECT_EQ(gUIHud.mLeftStickMirror, 1);
    gg.options.playerSwingStyle[0] = static_cast<SWING_STYLE_e>(3);
    // Reports the left stick, now 1 after the toggle, plus 2 for swing style 3, which gives the 3
    // expected below.
    gUIHud.mExternCommand = 3;
    gUIHud.ExternSet();
    EXPECT_EQ(gUIHud.mLeftStickForMovie, 3);
    gg.options.playerSwingStyle[0] = static_cast<SWING_STYLE_e>(0);
    gUIHud.mExternCommand = 8;
    gUIHud.ExternSet();
    EXPECT_TRUE(Wrote("clubMotion iHUD 3 1"));
}

// Closing the details while the golfer's view camera zooms to the aim point leaves the HUD ghosted; the
// pause menu still closes and the details flag still clears.
TEST_F(HintEdges, ClosingTheDetailsDuringTheZoomToAimKeepsTheHudGhosted) {
    CameraController_t* cc = ViewController_GetCameraControl(GamePlayerMgr()->GetPlayer(0)->viewIndex);
    ASSERT_NE(cc, nullptr);
    const CameraMode_t saved = cc->m_Mode;
    // The second mode is the counter-case: same steps, but the HUD layer comes back. The line is
    // therefore expected exactly when the mode is not the zoom.
    for (const CameraMode_t mode : {CAMMODE_ZOOMTOAIM, CAMMODE_SHOTSETUP}) {
        movie.lines.clear();
        cc->m_Mode = mode;
        gUIHud.SetHudState(5);
        gUIHud.mShotDetailsOpen = 1;
        gUIHud.mExternCommand = 1;
        gg.pauseWord = 1;
        gUIHud.ExternSet();
        EXPECT_EQ(gUIHud.mShotDetailsOpen, 0) << mode;
        EXPECT_EQ(gg.pauseWord, 0) << mode;
        EXPECT_EQ(Wrote("iHud.fullScreenLayerClip._visible=1"), mode != CAMMODE_ZOOMTOAIM) << mode;
    }
    // The camera control belongs to the player's view and not to the test, so its mode is put
    // back.
    cc->m_Mode = saved;
}

TEST_F(HintEdges, MovieWritesReachTheExternCommand) {
    gUIHud.mShotDetailsOpen = 1;
    ASSERT_NE(gUIHud.FindVariable("ex"), nullptr);
    // The movie writes text; the value is converted and the command runs at once, without a
    // separate ExternSet call. Command 1 closes the details.
    gUIHud.SetExternVariable("ex", "1");
    EXPECT_EQ(gUIHud.mShotDetailsOpen, 0);
    ui_obj_needToSetupTappaSpinnaData = 0;
    gUIHud.SetExternVariable("hts", "1");
    EXPECT_EQ(ui_obj_needToSetupTappaSpinnaData, 1);
    ASSERT_NE(gUIHud.FindVariable("son"), nullptr);
    EXPECT_EQ(gUIHud.FindVariable("tsh")->type, kZifVarFloat);
}

}  // namespace

namespace {

using SendHint = HudTest;

TEST_F(SendHint, ReachesTheRegisteredHudAndNothingElse) {
    gUIHud.SetHudState(1);
    SendHintToZifScreen("mhud", 264, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(gUIHud.GetHudState(), 3);
    // Unknown signatures, short names and built-in subscribers that are not screens hear nothing.
    for (const char* name : {"mhux", "mhu", "game", "sond"})
        SendHintToZifScreen(name, 233, V(1), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(gUIHud.GetHudState(), 3);
    // The first four characters pick the screen, so a longer name that starts with mhud still
    // arrives.
    SendHintToZifScreen("mhud_anything", 233, V(1), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(gUIHud.GetHudState(), 1);
}

}  // namespace
