// The sample disc's movies of the course select, hole select, create-a-course, soundtrack and credit
// screens: the front end's root movie loads each into its clip when the screen opens, and the credits'
// movie turns pages through the screen's variables.
#include <gtest/gtest.h>

#include <string>

#include "core/Timer.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UICourseSelect.h"
#include "frontend/UICreateACourse.h"
#include "frontend/UICredits.h"
#include "frontend/UIEliminationTeamSelect.h"
#include "frontend/UIHoleSelect.h"
#include "frontend/UIQVSportsTunz.h"
#include "tests/fescreens/ScreenMovieFixture.h"
#include "uiruntime/ZifAPI.h"

namespace {

class ScreenMovies : public ScreenMovieTest {
protected:
    void SetUp() override {
        ScreenMovieTest::SetUp();
        LoadMovies({"ui/fe_root.zfx", "movies/icsel.zfx", "movies/ihsel.zfx", "movies/icrac.zfx", "movies/itunz.zfx",
                    "movies/icred.zfx", "movies/ielts.zfx"});
        if (HasFatalFailure()) return;
        for (UIMenuBase* s : std::initializer_list<UIMenuBase*>{&gUICourseSelect, &gUIHoleSelect, &gUICreateACourse,
                                                                 &gUIQVSportsTunz, &gUICredits})
            s->Init();
        gUIEliminationTeamSelect.Init();
    }
    void TearDown() override {
        gUIEliminationTeamSelect.Close();
        for (UIMenuBase* s : std::initializer_list<UIMenuBase*>{&gUICourseSelect, &gUIHoleSelect, &gUICreateACourse,
                                                                 &gUIQVSportsTunz, &gUICredits})
            s->Close();
        ScreenMovieTest::TearDown();
    }
};

TEST_F(ScreenMovies, OpeningEachScreenLoadsItsMovieWithItsItemClips) {
    struct Case {
        const char* signature;
        const char* lastItem;  // a clip the movie holds, placed below the first
    };
    for (const Case& c : {Case{"csel", "iCSel.level1.menu.m9"}, Case{"hsel", "ihsel.menu.m17"},
                          Case{"crac", "icrac.menu.m17"}, Case{"tunz", "itunz.menu.m7"},
                          Case{"cred", "icred.menu.m16"}, Case{"elts", "ielts.twoPlayers.team1.menuItemDone"}}) {
        SCOPED_TRACE(c.signature);
        EXPECT_EQ(Number(std::string(c.lastItem) + "._y"), 0) << "not loaded before the screen opens";
        Open(c.signature);
        EXPECT_GT(Number(std::string(c.lastItem) + "._y"), 0);
    }
    // The Done button's place as the create-a-course screen reads it lies below the grid's last row.
    EXPECT_GT(FrontEndMovie_Default()->GetFloat("icrac.menu.done._y") + FrontEndMovie_Default()->GetFloat("icrac.menu._y"),
              Number("icrac.menu.m8._y") + Number("icrac.menu._y"));
}

// A grid item names its round hole; a chosen one its course, the course's hole and par, one not chosen yet
// (hole -1) asks for a hole instead of showing a hole 0 of par 0.
TEST_F(ScreenMovies, TheCreateACourseGridNamesChosenHolesAndAsksForTheOthers) {
    Open("crac");
    UICreateACourse::DstMenuItem_crac& item = gUICreateACourse.mItems.current;
    struct Case {
        int32_t hole, par;
        const char* course;
        const char *top, *bottom;
    } cases[] = {{6, 4, "Ashbury Downs", "5. Ashbury Downs", "7   "}, {-1, 0, "Ashbury Downs", "5. ", ""}};
    for (const Case& c : cases) {
        item = UICreateACourse::DstMenuItem_crac{};
        item.label = "ia";
        item.index = 4;
        item.hole = c.hole;
        item.par = c.par;
        item.courseName = c.course;
        ZifCallFunction("Draw", nullptr, "icrac", 1, "4");
        const std::string top = Text("icrac.menu.m4.t"), bottom = Text("icrac.menu.m4.t2");
        EXPECT_EQ(top.rfind(c.top, 0), 0u) << top;
        EXPECT_NE(bottom.find(c.bottom), std::string::npos) << bottom;
        if (c.hole < 0) {
            EXPECT_EQ(top.find("Ashbury"), std::string::npos) << "no course for a hole not chosen: " << top;
            EXPECT_NE(top.find("UI_CracPickHole"), std::string::npos) << "the prompt's text: " << top;
        } else {
            EXPECT_NE(bottom.find(" 4"), std::string::npos) << "the par: " << bottom;
        }
    }
}

TEST_F(ScreenMovies, TheCourseSelectMovieAnswersWhetherItIsReady) {
    Open("csel");
    char reply[256] = {};
    FrontEndMovie* movie = FrontEndMovie_Default();
    movie->Ask("IsReadyForOptions", "iCSel", reply);
    EXPECT_STREQ(reply, "1");
    movie->Call("ClearReadyForOptions", "iCSel");
    movie->Ask("IsReadyForOptions", "iCSel", reply);
    EXPECT_STREQ(reply, "0");
    movie->Call("ShowCourseInfo", "iCSel");
    movie->Ask("IsReadyForOptions", "iCSel", reply);
    EXPECT_STREQ(reply, "1");
}

// The course select movie's panel follows the active item only (the one drawn with frame "a"), and asks for
// that course's logo and picture movies by the names the screen hands it, once per name.
TEST_F(ScreenMovies, TheCourseSelectMovieAsksForTheActiveCoursesPictures) {
    Open("csel");
    FrontEndMovie* movie = FrontEndMovie_Default();
    UICourseItem& item = gUICourseSelect.mItems.current;
    auto draw = [&](const char* label, const char* name, const char* logo, const char* picture) {
        item.stateLabel = label;
        item.name = name;
        item.logoName = logo;
        item.pictureName = picture;
        ZifCallFunction("Draw", nullptr, "iCSel", 1, "0");
    };
    auto text = [](const char* path) {
        ZifValue* v = ZifActionInterpreter::getVariable(Level(0), nullptr, (std::string("iCSel.") + path).c_str(),
                                                        true, true);
        ZifHold(v);
        ZifUtf8String s;
        v->toString(s);
        ZifRelease(v);
        return std::string(s.c_str());
    };
    draw("a", "Ashbury Downs", "logo_ashb.tga", "shot_ashb.tga");
    EXPECT_EQ(text("logoName"), "logo_ashb.tga");
    EXPECT_EQ(text("shotName"), "shot_ashb.tga");
    EXPECT_EQ(text("info.name"), "Ashbury Downs");
    // An item drawn without the highlight leaves the panel and the pictures to the active course.
    draw("ia", "Random 18", "logo_random18.tga", "shot_random18.tga");
    EXPECT_EQ(text("logoName"), "logo_ashb.tga");
    EXPECT_EQ(text("info.name"), "Ashbury Downs");
    draw("a", "Random 18", "logo_random18.tga", "shot_random18.tga");
    EXPECT_EQ(text("logoName"), "logo_random18.tga");
    EXPECT_EQ(text("shotName"), "shot_random18.tga");
    // Closing the screen's menu takes the panel and the pictures with it.
    movie->Call("HideMenu1", "iCSel");
    for (const char* clip : {"iCSel.info._visible", "iCSel.logoPic._visible", "iCSel.shotPic._visible"})
        EXPECT_EQ(Number(clip), 0) << clip;
    movie->Call("ShowMenu1", "iCSel");
    EXPECT_EQ(Number("iCSel.shotPic._visible"), 1);
}

TEST_F(ScreenMovies, TheCreditsMovieTurnsPagesThroughTheScreen) {
    // The screen as its opening leaves it: the first page, ready to turn, no legal panel.
    gUICredits.mPage = 0;
    gUICredits.mPageReady = 1;
    gUICredits.mLegalShown = 0;
    Open("cred");
    ZifCallFunction("AdvancePage", nullptr, "icred", 0);
    EXPECT_EQ(gUICredits.mPage, 1);
    EXPECT_EQ(gUICredits.mPageReady, 1);
    ZifCallFunction("RetractPage", nullptr, "icred", 0);
    EXPECT_EQ(gUICredits.mPage, 0);
    // The jump to the legal pages: the next turn goes from page 16 to 17.
    gUICredits.mPage = 16;
    ZifCallFunction("AdvancePage", nullptr, "icred", 0);
    EXPECT_EQ(gUICredits.mPage, 17);
    // Page 17 brings the legal panel up from the page-change callback, in the middle of the turn.
    EXPECT_EQ(gUICredits.mLegalShown, 1);
    EXPECT_EQ(Number("icred.legal._visible"), 1);
    EXPECT_EQ(gUICredits.mPageReady, 1) << "the turn that showed the panel still finishes";
    // Back to page 16 hides it again.
    ZifCallFunction("RetractPage", nullptr, "icred", 0);
    EXPECT_EQ(gUICredits.mPage, 16);
    EXPECT_EQ(gUICredits.mLegalShown, 0);
    EXPECT_EQ(Number("icred.legal._visible"), 0);
    // The legal panel shows and hides, reported back through "lo".
    ZifCallFunction("ShowLegalStuff", nullptr, "icred", 0);
    EXPECT_EQ(gUICredits.mLegalShown, 1);
    EXPECT_EQ(Number("icred.legal._visible"), 1);
    ZifCallFunction("HideLegalStuff", nullptr, "icred", 0);
    EXPECT_EQ(gUICredits.mLegalShown, 0);
    EXPECT_EQ(Number("icred.legal._visible"), 0);
    // Closing the screen takes the panel down with the lines and the title.
    ZifCallFunction("ShowLegalStuff", nullptr, "icred", 0);
    ZifCallFunction("HideBasicMenu", nullptr, "icred", 0);
    EXPECT_EQ(gUICredits.mLegalShown, 0);
    EXPECT_EQ(Number("icred.legal._visible"), 0);
    EXPECT_EQ(Number("icred.titleText._visible"), 0);
}

TEST_F(ScreenMovies, TheTeamSelectMovieKeepsTheCursorRowsAndDrawsTheLineups) {
    Open("elts");
    UIEliminationTeamSelect& s = gUIEliminationTeamSelect;
    FrontEndMovie* movie = FrontEndMovie_Default();
    auto change = [&](const char* cursor, const char* team, const char* step) {
        const char* args[3] = {cursor, team, step};
        movie->CallN("ChangeTeammate", "ielts", 3, args);
    };
    // The cursor rows the game reads back: down past row 7 reaches the Done item, then wraps to row 0.
    struct Step {
        const char* team;
        const char* step;
        int32_t row;
    };
    change("0", "0", "reset");
    EXPECT_EQ(s.sp0, 0);
    for (const Step& c : {Step{"0", "-1", -1}, Step{"0", "1", 0}, Step{"0", "1", 1}, Step{"1", "0", 9},
                          Step{"1", "-1", 8}, Step{"1", "-1", -2}, Step{"0", "0", -1}}) {
        change("0", c.team, c.step);
        EXPECT_EQ(s.sp0, c.row) << c.team << " " << c.step;
    }
    change("1", "1", "reset");
    EXPECT_EQ(s.sp1, 8);
    // The accepted mark.
    const char* accept[2] = {"1", "true"};
    movie->CallN("ChangeTeamAcceptStatus", "ielts", 2, accept);
    EXPECT_EQ(Number("ielts.twoPlayers.team1.acc._visible"), 1);
    // Team 1's rows are numbered from 9 for the controller marks.
    const char* pad[3] = {"10", "current", "1"};
    movie->CallN("ToggleControllerForTeammate", "ielts", 3, pad);
    EXPECT_EQ(Number("ielts.twoPlayers.team1.menuItem1.pad._visible"), 1);
    EXPECT_EQ(Number("ielts.twoPlayers.team0.menuItem1.pad._visible"), 0);
}

TEST_F(ScreenMovies, ThePointerOverAnotherTeamsRowMovesTheTeamSelectCursorThere) {
    Open("elts");
    UIEliminationTeamSelect& s = gUIEliminationTeamSelect;
    s.sp0 = 0;
    s.mActiveTeam = 0;
    // Team 1's third row lies at x 266-496, y 84-104 of the screen.
    EXPECT_EQ(s.HandleMouseInput(300, 90), 0);
    EXPECT_EQ(s.mActiveTeam, 1);
    EXPECT_EQ(s.sp0, 10);
    // Its Done item, below the eight rows.
    s.HandleMouseInput(300, 220);
    EXPECT_EQ(s.sp0, -2);
}

}  // namespace
