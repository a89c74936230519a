// The information panels: the wind's calm threshold and arrow, the lie pictures, the target panel's
// elevation bands, the club panel's redraw rule and the club names.
#include <cmath>

#include "shot/Wind.h"
#include "tests/hud/HudFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

class Panels : public HudTest {
protected:
    // Puts player 0 into a known full shot (type 1; type 0 is a putt) at rest on the tee, with no
    // wind and imperial units. The expected texts below rely on these values, so a test changes
    // only what it is about.
    void SetUp() override {
        HudTest::SetUp();
        for (int i = 0; i < 10; ++i) GLOBALS_SetVisualAidVal(i, 0);
        gg.options.metric = 0;
        Wind_SetPhysicsWind(0.0f, 0);
        G().shot.shotType = 1;
        G().shot.aimAngle = 0.0f;
        G().shot.ball.currentMaterial = 0;
        G().shot.ball.motionState = 0;
        G().shot.ball.lie = 0;
    }
    void TearDown() override {
        // The wind is set through a free function and not through the fixture's player, so it is
        // cleared here as well, before the base class tears down.
        Wind_SetPhysicsWind(0.0f, 0);
        HudTest::TearDown();
    }
    static GamePlayer& G() { return *GamePlayerMgr()->GetPlayer(0); }
    // Texts come back with their quotes and numbers without, hence "\"UI_WindCalm\"" but "1" in
    // the checks.
    std::string Value(const char* path) { return movie.values[path]; }
};

TEST_F(Panels, WindIsCalmUpToOneMileAnHourAndAlwaysForAPutt) {
    const char* speed = "iHud.fullScreenLayerClip.windInfoClip.txtSpeed";
    Wind_SetPhysicsWind(1.0f, 0);
    gUIHud.UpdateWindInfo();
    EXPECT_EQ(Value(speed), "\"UI_WindCalm\"");
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.windInfoClip._visible"), "1");
    Wind_SetPhysicsWind(7.9f, 0);
    gUIHud.UpdateWindInfo();
    EXPECT_EQ(Value(speed), "\"UI_WindSpeedStd\"");  // no string table: the key has no conversion
    // The wind is still 7.9 here. The putt alone turns the text to calm and hides the panel.
    G().shot.shotType = 0;
    gUIHud.UpdateWindInfo();
    EXPECT_EQ(Value(speed), "\"UI_WindCalm\"");
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.windInfoClip._visible"), "0");
}

TEST_F(Panels, TheWindArrowIsWrappedIntoOneTurn) {
    const char* rotation = "iHud.fullScreenLayerClip.windInfoClip.windarrowparent.windArrowClip._rotation";
    Wind_SetPhysicsWind(10.0f, 0);
    // Negative and large aims are included because the result must lie in a half-open range: a
    // full turn has to come out as 0, not 360.
    for (float aim : {0.0f, 1.0f, 7.0f, -20.0f, 100.0f}) {
        G().shot.aimAngle = aim;
        gUIHud.UpdateWindInfo();
        const float r = movie.floats[rotation];
        EXPECT_GE(r, 0.0f) << aim;
        EXPECT_LT(r, 360.0f) << aim;
    }
}

// Picture and text are chosen separately: lies 9 and 12 share picture l5 but keep their own keys.
// Material 151 overrides the lie, so lie 2 on it gives l5 and UI_Lie99.
TEST_F(Panels, LiePicturesAndKeys) {
    // The panel names the ball's lie (0 on the tee, 12 holed), not its motion: every ball here is at rest.
    const struct {
        int32_t state, material;
        const char* picture;
        const char* key;
    } cases[] = {{0, 0, "l0", "\"UI_Lie00\""}, {3, 0, "l2", "\"UI_Lie03\""}, {9, 0, "l5", "\"UI_Lie09\""},
                 {12, 0, "l5", "\"UI_Lie12\""}, {2, 151, "l5", "\"UI_Lie99\""}};
    for (const auto& c : cases) {
        G().shot.ball.lie = c.state;
        G().shot.ball.currentMaterial = c.material;
        // The last three cases all expect l5, so without this a line left by the case before would
        // satisfy the check.
        movie.lines.clear();
        gUIHud.UpdateLieInfo();
        EXPECT_TRUE(Wrote(std::string("gotoAndPlay iHud.fullScreenLayerClip.lieInfoClip.liePics ") + c.picture)) << c.state;
        EXPECT_EQ(Value("iHud.fullScreenLayerClip.lieInfoClip.txtLie"), c.key);
    }
}

// The sign picks up or down and the number is shown without it. Just under a foot the unit
// changes: 0.9 ft still reads 11 inches, while 0.945 ft already reads in feet and is cut down to
// 0, not rounded to 1.
TEST_F(Panels, TargetElevationBands) {
    const struct {
        float feet, inches;
        const char* text;
    } cases[] = {
        {0.0f, 0.0f, "\"UI_ElevLevel\""},
        {0.0f, -0.081f, "\"UI_ElevLevel\""},
        {0.0f, 0.081f, "\"UI_ElevUp 0 UI_DistAbrvInches\""},
        {0.9f, 11.0f, "\"UI_ElevUp 11 UI_DistAbrvInches\""},
        {0.945f, 11.34f, "\"UI_ElevUp 0 UI_DistAbrvFeet\""},
        {-3.0f, -36.0f, "\"UI_ElevDown 3 UI_DistAbrvFeet\""},
        {-0.5f, -6.0f, "\"UI_ElevDown 6 UI_DistAbrvInches\""},
    };
    for (const auto& c : cases) {
        gUIHud.UpdateTargetData(100.0f, c.feet, c.inches, 50.0f, 0);
        EXPECT_EQ(Value("iHud.fullScreenLayerClip.targetInfoClip.txtElev"), c.text) << c.inches;
    }
    // A putt shows tenths.
    G().shot.shotType = 0;
    gUIHud.UpdateTargetData(10.0f, 0.5f, 6.0f, 50.0f, 0);
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.targetInfoClip.txtElev"), "\"UI_ElevUp 6.0 UI_DistAbrvInches\"");
    // The last argument set to 1 replaces the distance with the hazard text.
    gUIHud.UpdateTargetData(10.0f, 0.5f, 6.0f, 50.0f, 1);
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.targetInfoClip.txtDist"), "\"UI_HdHzrd\"");
}

TEST_F(Panels, ClubNamesAndAClubOutsideTheBag) {
    G().shot.club = 25;
    EXPECT_STREQ(gUIHud.GetClubString(), "UI_HdP");
    G().shot.club = 0;
    EXPECT_STREQ(gUIHud.GetClubString(), "UI_HdD");
    G().shot.club = 17;
    EXPECT_STREQ(gUIHud.GetClubString(), "UI_Hd9I");
    // Created before the loop so that it catches the messages of the bad clubs. 26 is the first
    // number past the putter's 25; each bad club yields an empty string, not null.
    DiagCapture diag;
    for (Club_t club : {26, -1, 1000}) {
        G().shot.club = club;
        EXPECT_STREQ(gUIHud.GetClubString(), "") << club;
    }
    EXPECT_TRUE(diag.contains("no short name"));
    // The percentage is cut, not rounded: 42.7 shows as 42.
    gUIHud.UpdateTargetData(100.0f, 0.0f, 0.0f, 42.7f, 0);
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.targetInfoClip.txtPct"), "\" (42%)\"");
}

TEST_F(Panels, TheSameClubWithoutForceIsNotRedrawn) {
    G().shot.club = 12;
    gUIHud.mLastClub = -1;
    gUIHud.UpdateClubShotData(0);
    EXPECT_TRUE(Wrote("clubMotion iHUD 2 1"));  // no club shown yet: forced
    EXPECT_TRUE(Wrote("gotoAndPlay iHud.swingAnalyzer.clubPic Iron"));
    movie.lines.clear();
    gUIHud.UpdateClubShotData(0);
    // rfind with position 0 matches only at the start of the line, so this is a prefix test. Other
    // writes are allowed; only the club's motion must not be repeated.
    for (const std::string& l : movie.lines) EXPECT_EQ(l.rfind("clubMotion", 0), std::string::npos) << l;
    // A different club is redrawn without force, and the last number of clubMotion is then 0 where
    // the forced redraw above sent 1.
    G().shot.club = 25;
    gUIHud.UpdateClubShotData(0);
    EXPECT_TRUE(Wrote("clubMotion iHUD 0 0"));
    EXPECT_TRUE(Wrote("gotoAndPlay iHud.swingAnalyzer.clubPic Putter"));
}

}  // namespace
