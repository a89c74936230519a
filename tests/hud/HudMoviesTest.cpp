// The sample disc's in-round movies: the round's root movie loads the HUD, the shot details and the
// second-stick overlay into its clips; every clip the HUD reaches is there, the movies' writes reach the
// screens' variables, and the movie functions act on their clips.

#include "core/Locale.h"
#include "hud/UIHighImpactMessages.h"
#include "hud/UILowImpactMessages.h"
#include "hud/GUI.h"
#include "hud/UISpudHud.h"
#include "tests/hud/RoundMoviesFixture.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifSubscriberManager.h"

namespace {

class Movies : public RoundMoviesTest {
protected:
    std::vector<const char*> MoviePaths() const override {
        return {"data/ui/round_root.zfx", "data/movies/round/HUD.zfx", "data/movies/round/shotinfo.zfx",
                "data/movies/round/secondstick.zfx", "data/movies/round/spudhud.zfx",
                "data/movies/round/lowimpactmessages.zfx", "data/movies/round/highimpactmessages.zfx"};
    }
};

TEST_F(Movies, EveryClipTheHudReachesIsThere) {
    std::vector<std::string> clips = {
        "iHud.fullScreenLayerClip.clubInfoClip", "iHud.fullScreenLayerClip.windInfoClip.windarrowparent.windArrowClip",
        "iHud.fullScreenLayerClip.lieInfoClip.liePics", "iHud.fullScreenLayerClip.targetInfoClip",
        "iHud.fullScreenLayerClip.puttInfoClip.slope", "iHud.fullScreenLayerClip.puttCamClip",
        "iHud.fullScreenLayerClip.caddyClip", "iHud.fullScreenLayerClip.bonusBall",
        "iHud.fullScreenLayerClip.northArrow", "iHud.fullScreenLayerClip.southArrow",
        "iHud.fullScreenLayerClip.eastArrow", "iHud.fullScreenLayerClip.westArrow",
        "iHud.fullScreenLayerClip.flyByButton", "iHud.fullScreenLayerClip.pointDownClip",
        "iHud.fullScreenLayerClip.confidenceBox.holeDialogSlider.slider", "iHud.fullScreenLayerClip.confidenceBox.hs4",
        "iHud.fullScreenLayerClip.confidenceBox.sks8", "iHud.fullScreenLayerClip.confidenceBox.r2",
        "iHud.fullScreenLayerClip.tabs.courseTab.m3", "iHud.fullScreenLayerClip.tabs.confidenceTab.m3.slider",
        "iHud.fullScreenLayerClip.tabs.confidenceTab.confidenceSlider",
        "iHud.fullScreenLayerClip.tabs.historyTab.m0", "iHud.postShotLayerClip.yardageClip.text",
        "iHud.postShotLayerClip.fader.slider.text", "iHud.postShotLayerClip.skillsPop",
        "iHud.postShotLayerClip.KorvoBox_postShot", "iHud.swingAnalyzer.clubPic",
        "iHud.SwingAnalyzer.powerBricks", "iHud.SwingAnalyzer.mainBall", "iHud.SwingAnalyzer.powerMeterBack",
        "iHud.swingAnalyzer.backswingMeter.fillRotate", "iHud.swingAnalyzer.feedbackArrows",
        "iHud.swingAnalyzer.downSwing", "iHud.swingAnalyzer.backSwing", "iHud.swingAnalyzer.swingMeter",
        "iHud.swingAnalyzer.puttMeter.backSwingMeter.backswingSlider",
        "iHud.swingAnalyzer.puttMeter.clubSpeedMeter.backswingSlider", "iHud.puttPreviewClip.slider",
        "iHud.puttPreviewClip.pointDownClip", "iHud.rpm", "iHud.devAlerts", "iHud.instruction",
        "iHud.tutorialObjectiveButton", "iHud.demoButtonClip", "iHud.demoIcon", "iShotInfo.shotClip.weather",
        "iShotInfo.shotClip.windarrowparent.windArrowClip", "isnlg", "hdsi"};
    for (int p = 0; p < 4; ++p) {
        const std::string tw = "iHud.tauntHudClip.tw" + std::to_string(p);
        clips.push_back(tw + ".windarrowparent.windArrowClip");
        clips.push_back(tw + ".tauntWindHex");
    }
    for (const std::string& c : clips) EXPECT_TRUE(IsClip(c)) << c;
    // The layers start hidden; the game shows them (opening the HUD shows the golfer-idle layer). The
    // post-shot layer is shown with each of its parts hidden.
    EXPECT_EQ(Number("iShotInfo._visible"), 0);
    EXPECT_EQ(Number("iHud.postShotLayerClip._visible"), 1);
    for (const char* part : {"yardageClip", "fader", "replayButton", "mulliganButton", "skillsPop", "KorvoBox_postShot"})
        EXPECT_EQ(Number(("iHud.postShotLayerClip." + std::string(part) + "._visible").c_str()), 0) << part;
}

// After a shot the yardage shows on the post-shot layer (the HUD shows and hides only the layer's parts;
// the layer used to stay hidden, so nothing of the post-shot phase was drawn). The pause menu's ghosting
// hides the layer and un-ghosting brings it back; the phase's end hides the yardage again.
TEST_F(Movies, TheYardageOfAShotShowsOnThePostShotLayer) {
    int32_t kind = 1, who = 1;
    float distance = 150.0f;
    Hint(242, &kind, &distance, &who);
    ASSERT_EQ(gUIHud.GetHudState(), 4);
    EXPECT_EQ(Number("iHud.postShotLayerClip._visible"), 1);
    EXPECT_EQ(Number("iHud.postShotLayerClip.yardageClip._visible"), 1);
    EXPECT_NE(TextOf("iHud.postShotLayerClip.yardageClip.text.txtDistance"), "");
    gUIHud.GhostFullScreenHud();
    EXPECT_EQ(Number("iHud.postShotLayerClip._visible"), 0);
    gUIHud.UnGhostFullScreenHud();
    EXPECT_EQ(Number("iHud.postShotLayerClip._visible"), 1);
    // The letters box shows on its "show" frame; the phase's end sends it back to "hide".
    ZifCallFunction("gotoAndPlay", nullptr, "iHud.postShotLayerClip.KorvoBox_postShot", 1, "show");
    for (int i = 0; i < 2; ++i) ZIF_vUpdate(20);
    EXPECT_EQ(Number("iHud.postShotLayerClip.KorvoBox_postShot._visible"), 1);
    Hint(244);
    for (int i = 0; i < 2; ++i) ZIF_vUpdate(20);
    EXPECT_EQ(Number("iHud.postShotLayerClip.yardageClip._visible"), 0);
    EXPECT_EQ(Number("iHud.postShotLayerClip.KorvoBox_postShot._visible"), 0);
}

// The HUD screen is opened by its movie once loaded: only then is it a listener, and without it no
// in-round button (START for the pause menu, CIRCLE for the shot details) reaches the HUD.
TEST_F(Movies, LoadingOpensTheHudScreenOnTopOfTheListeners) {
    EXPECT_NE(gUIHud.mState & ZifScreenSubscriber::kOpen, 0u);
    ASSERT_EQ(ZifControllerListener::Top(), static_cast<ZifControllerListener*>(&gUIHud));
    EXPECT_FALSE(gUIHud.IsInputDisabled());
    EXPECT_TRUE(GUI_UIVisible(0)) << "opening shows the full HUD";
    EXPECT_EQ(Number("iHud.fullScreenLayerClip._visible"), 1);
}

// The open shot details are the top listener, but they take no button: each goes on to the HUD, which
// closes them (here TRIANGLE), and the closing tells the HUD.
TEST_F(Movies, TheOpenShotDetailsPassTheirButtonsToTheHud) {
    constexpr int32_t kCircle = 1024, kTriangle = 16;
    gg.sixteenthFrames[1] = 1000;
    gUIHud.HandleInput(kCircle);
    gg.sixteenthFrames[1] = 1005;
    gUIHud.HandleInput(kCircle);
    ASSERT_EQ(gUIHud.mShotDetailsOpen, 1);
    for (int i = 0; i < 6; ++i) ZIF_vUpdate(20);
    ZifControllerListener* details =
        dynamic_cast<ZifScreenSubscriber*>(ZifSubscriberManager::GetManager()->GetZifSubscriber("hdsi"));
    ASSERT_NE(details, nullptr);
    ASSERT_EQ(ZifControllerListener::Top(), details);
    EXPECT_EQ(Number("iShotInfo._visible"), 1);
    for (int32_t button : {kCircle, kTriangle, 256, 512, 4096}) EXPECT_NE(details->HandleInput(button), 0) << button;
    gUIHud.HandleInput(kTriangle);
    for (int i = 0; i < 6; ++i) ZIF_vUpdate(20);
    EXPECT_EQ(Number("iShotInfo._visible"), 0);
    EXPECT_EQ(gUIHud.mShotDetailsOpen, 0);
    EXPECT_EQ(ZifControllerListener::Top(), static_cast<ZifControllerListener*>(&gUIHud));
}

TEST_F(Movies, TheMessageScreensAndTheStripShowTheirTexts) {
    // The low-impact strip takes a line's text when it is shown and empties its lines on HideMessages.
    gUILowImpactMessages.mLineCount = 0;
    gUILowImpactMessages.ShowMessage(UILowImpactMessages::kMiniGamePrompt, 0, 0, 0);
    const std::string line = TextOf("ihlim.t0");
    EXPECT_EQ(line, Locale_GetString("UI_LongDriveMiniHole"));
    gHudMovie->Call("HideMessages", "ihlim", "1");
    EXPECT_EQ(TextOf("ihlim.t0"), "");
    gUILowImpactMessages.mLineCount = 0;
    // The full-screen message: shown with its lines, and its hide ends with "vis" 0.
    UIHighImpactMessages& high = gUIHighImpactMessages;
    high.SetupMessageData(5, 0, 0, 1);
    gHudMovie->Call("ShowMessage", "ihhim");
    EXPECT_EQ(TextOf("ihhim.panel.as2"), Locale_GetString("UI_StatsLeader"));
    EXPECT_EQ(Number("ihhim.panel._visible"), 1);
    EXPECT_EQ(high.mVis, 1);
    gHudMovie->Call("HideMessage", "ihhim");
    EXPECT_EQ(high.mVis, 0);
    EXPECT_EQ(Number("ihhim.panel._visible"), 0);
    // The strip: a moment's banner on line 0, slid on and jumped off.
    gUISpudHud.SetupStatData(19);
    EXPECT_EQ(TextOf("ispud.strip.a0"), Locale_GetStringIndexed("UI_tx_type_000", 2));
    EXPECT_EQ(TextOf("ispud.strip.a2"), Locale_GetString("UI_trophy_ball"));
    gHudMovie->Call("SlideOn", "ispud");
    EXPECT_EQ(Number("ispud.strip._visible"), 1);
    gHudMovie->Call("JumpOff", "ispud");
    EXPECT_EQ(Number("ispud.strip._visible"), 0);
}

// An award message hides itself after four seconds (the movie's timer); an end-of-turn message (types 12
// to 22 and 25) stays until the game advances it.
TEST_F(Movies, OnlyAwardMessagesHideThemselves) {
    UIHighImpactMessages& high = gUIHighImpactMessages;
    for (int32_t type = 0; type <= 26; ++type) {
        high.mMt = type;
        gHudMovie->Call("ShowMessage", "ihhim");
        for (int i = 0; i < 5 * 50; ++i) ZIF_vUpdate(20);
        const bool endOfTurn = (type >= 12 && type <= 22) || type == 25;
        EXPECT_EQ(Number("ihhim.panel._visible"), endOfTurn ? 1 : 0) << "type " << type;
        gHudMovie->Call("HideMessage", "ihhim");
    }
}

TEST_F(Movies, LoadingReportsTheSpinBallAndTheOverlaysBox) {
    EXPECT_FLOAT_EQ(gUIHud.mTsx, 430.0f);
    EXPECT_FLOAT_EQ(gUIHud.mTsh, 40.0f);
    EXPECT_EQ(ui_obj_needToSetupTappaSpinnaData, 1) << "hts came after the area";
    UISecondAnalogStick& s = gUISecondAnalogStick;
    EXPECT_EQ(s.mCw, 64);
    EXPECT_EQ(s.mTdd, 8);
    // The box write laid the rings out from the component manager's fractions (0.3 and 0.1).
    EXPECT_EQ(s.mR2d, 44);
    EXPECT_EQ(s.mR1d, 38);
    EXPECT_EQ(s.mR2x, 400 + (64 - 44) / 2);
}

TEST_F(Movies, ClosingTheShotDetailsTellsTheHud) {
    gUIHud.mShotDetailsOpen = 1;
    gHudMovie->Call("gotoAndPlay", "hdsi", "open");
    ZIF_vUpdate(20);
    EXPECT_EQ(Number("iShotInfo._visible"), 1);
    EXPECT_FALSE(TextOf("iShotInfo.shotClip.txtPar").empty()) << "ex 0 filled the details";
    gHudMovie->Call("gotoAndPlay", "hdsi", "close");
    ZIF_vUpdate(20);
    EXPECT_EQ(Number("iShotInfo._visible"), 0);
    EXPECT_EQ(gUIHud.mShotDetailsOpen, 0) << "ex 1 closes the details";
}

TEST_F(Movies, TheHudsTextsAndFunctionsReachTheirClips) {
    UIHud::SetSkillZoneHorseInformation("Free shot");
    EXPECT_EQ(TextOf("iHud.fullScreenLayerClip.caddyClip.tip"), "Free shot");
    EXPECT_EQ(Number("iHud.fullScreenLayerClip.caddyClip._visible"), 1);
    // The development award's box shows with an award only, not whenever the post-shot layer comes back.
    EXPECT_EQ(Number("iHud.devAlerts.box._visible"), 0);
    UIHud::ShowDevAward(4, 2);
    ZIF_vUpdate(20);
    EXPECT_EQ(Number("iHud.devAlerts._visible"), 1);
    EXPECT_EQ(Number("iHud.devAlerts.box._visible"), 1);
    EXPECT_EQ(TextOf("iHud.devAlerts.kind"), "4");
    gHudMovie->Call("HideDevIcons", "iHUD");
    EXPECT_EQ(Number("iHud.devAlerts.box._visible"), 0);
    gHudMovie->Call("clubMotion", "iHUD", "2", "1");
    EXPECT_EQ(TextOf("iHud.clubClass"), "2") << "the upper-case name reaches the HUD";
    gHudMovie->Call("gotoAndPlay", "iHud.fullScreenLayerClip.lieInfoClip.liePics", "l5");
    ZIF_vUpdate(20);
    EXPECT_EQ(TextOf("iHud.fullScreenLayerClip.lieInfoClip.liePics.at"), "l5");
    // The HUD screen's own texts (the putt panel's lines) reach the HUD movie.
    gUIHud.SetFlashString("fullScreenLayerClip.puttInfoClip.txtDist", "%s", "7.0 ft to hole");
    EXPECT_EQ(TextOf("iHud.fullScreenLayerClip.puttInfoClip.txtDist"), "7.0 ft to hole");
    const float fairway = gg.options.fairwaySpeed;
    gg.options.fairwaySpeed = 0.0f;
    gUIHud.UpdateShotDetails();
    gg.options.fairwaySpeed = fairway;
    ZIF_vUpdate(20);
    EXPECT_EQ(TextOf("iShotInfo.shotClip.txtFSpeed"), "UI_SpdSlw");
}

// A labelled picture the game sends to its frame again while it stands there keeps what it shows: going
// to the current frame plays on into the next, which used to show the next lie, slope or one brick more.
TEST_F(Movies, APictureSentToItsFrameAgainKeepsIt) {
    struct Case {
        const char* clip;
        const char* label;
    };
    const Case cases[] = {{"iHud.fullScreenLayerClip.lieInfoClip.liePics", "l0"},
                          {"iHud.fullScreenLayerClip.lieInfoClip.liePics", "l4"},
                          {"iHud.fullScreenLayerClip.puttInfoClip.slope", "01"},
                          {"iHud.fullScreenLayerClip.bonusBall", "2x"},
                          {"iHud.SwingAnalyzer.powerBricks", "p2"},
                          {"iHud.swingAnalyzer.feedbackArrows", "hookYellow"},
                          {"iHud.fullScreenLayerClip.tabs.courseTab", "normal"}};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            gHudMovie->Call("gotoAndPlay", c.clip, c.label);
            for (int k = 0; k < 3; ++k) ZIF_vUpdate(20);
        }
        EXPECT_EQ(TextOf((std::string(c.clip) + ".at").c_str()), c.label) << c.clip;
    }
    // The bricks of "p2" are the first two of five.
    for (int b = 1; b <= 5; ++b)
        EXPECT_EQ(Number(("iHud.SwingAnalyzer.powerBricks.b" + std::to_string(b) + "._visible").c_str()), b <= 2 ? 1 : 0)
            << b;
    EXPECT_EQ(TextOf("iHud.fullScreenLayerClip.bonusBall.mult"), "2x");
    gHudMovie->Call("gotoAndPlay", "iHud.fullScreenLayerClip.bonusBall", "off");
    for (int k = 0; k < 3; ++k) ZIF_vUpdate(20);
    EXPECT_EQ(TextOf("iHud.fullScreenLayerClip.bonusBall.mult"), "");
}

// The panels a player reads at address lie inside the movie's 512 x 448 stage and none covers another
// (the lie panel used to run off the bottom, the elimination card's loading mark lay over the club name).
TEST_F(Movies, TheAddressPanelsFitTheStageWithoutCoveringEachOther) {
    const char* const panels[] = {"iHud.fullScreenLayerClip.clubInfoClip", "iHud.fullScreenLayerClip.lieInfoClip",
                                  "iHud.fullScreenLayerClip.windInfoClip", "iHud.fullScreenLayerClip.puttCamClip",
                                  "iHud.fullScreenLayerClip.flyByButton", "iHud.tutorialObjectiveButton"};
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (const char* p : panels) {
        const std::string s = p;
        // Each panel's place in the layer (the layer and the HUD sit at the origin).
        const float x = Number((s + "._x").c_str()), y = Number((s + "._y").c_str());
        const float w = Number((s + "._width").c_str()), h = Number((s + "._height").c_str());
        EXPECT_GT(w, 0.0f) << p;
        EXPECT_GE(x, 0.0f) << p;
        EXPECT_GE(y, 0.0f) << p;
        EXPECT_LE(x + w, 512.0f) << p;
        EXPECT_LE(y + h, 448.0f) << p;
        boxes.push_back({x, y, x + w, y + h});
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const bool apart = boxes[i].x1 <= boxes[j].x0 || boxes[j].x1 <= boxes[i].x0 || boxes[i].y1 <= boxes[j].y0 ||
                               boxes[j].y1 <= boxes[i].y0;
            EXPECT_TRUE(apart) << panels[i] << " covers " << panels[j];
        }
    // What only some moments show starts hidden: the elimination card, the shot clock's text, the
    // second stick's box (until its dot shows) and the help box's scroll arrows.
    EXPECT_EQ(Number("iescr._visible"), 0);
    EXPECT_EQ(Number("iHud.fullScreenLayerClip.puttCamClip._visible"), 0) << "an empty prompt";
    EXPECT_EQ(Number("iHud.clockField._visible"), 0);
    gHudMovie->Call("SetShockClockVis", "iHUD");
    EXPECT_EQ(Number("iHud.clockField._visible"), 1);
    gHudMovie->Call("SetShockClockVisOff", "iHUD");
    EXPECT_EQ(Number("iHud.clockField._visible"), 0);
    EXPECT_EQ(Number("isnlg.box._visible"), 0);
    gHudMovie->Call("ShowDot", "isnlg");
    EXPECT_EQ(Number("isnlg.box._visible"), 1);
    gHudMovie->Call("HideDot", "isnlg");
    EXPECT_EQ(Number("isnlg.box._visible"), 0);
    EXPECT_EQ(Number("_root.iTbox.upArrow._visible"), 0);
    EXPECT_EQ(Number("_root.iTbox.downArrow._visible"), 0);
}

// Award messages hide themselves (the movie's timer) and the screen closes after the last, also with no
// post-shot advance to close them (at the end of a round, over the scorecard, a record stayed up for good
// and its open screen kept every button from the card below).
TEST_F(Movies, AwardMessagesHideThemselvesAndTheScreenCloses) {
    UIHighImpactMessages& high = gUIHighImpactMessages;
    GUI_QueUIMessageMessage(11, 0, 0, 0);
    GUI_QueUIMessageMessage(11, 0, 0, 0);
    GUI_StartAwardUI();
    high.ShowAwardMessages();
    for (int i = 0; i < 10; ++i) ZIF_vUpdate(20);
    ASSERT_EQ(high.mState & ZifScreenSubscriber::kClosed, 0u);
    EXPECT_EQ(Number("ihhim.panel._visible"), 1);
    EXPECT_TRUE(GUI_IsAwardMessageQueued()) << "the second waits";
    // Four seconds later the movie has hidden the first and the second shows.
    for (int i = 0; i < 210; ++i) ZIF_vUpdate(20);
    EXPECT_FALSE(GUI_IsAwardMessageQueued());
    EXPECT_EQ(Number("ihhim.panel._visible"), 1);
    EXPECT_EQ(high.mState & ZifScreenSubscriber::kClosed, 0u) << "closed too early";
    for (int i = 0; i < 230; ++i) ZIF_vUpdate(20);
    EXPECT_EQ(Number("ihhim.panel._visible"), 0);
    EXPECT_NE(high.mState & ZifScreenSubscriber::kClosed, 0u);
    GUI_PostShotUIFinished();
}

}  // namespace
