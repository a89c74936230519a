// The sample disc's movies of the profile select, biography and number-of-golfers screens: the front end's
// root movie loads each into its clip when the screen opens.
#include <gtest/gtest.h>

#include <string>

#include "frontend/UICharBio.h"
#include "frontend/UICharSelectNumGolfers.h"
#include "frontend/UILoadProfile.h"
#include "tests/support/ProfileSetup.h"
#include "tests/ui/StringTables.h"
#include "tests/fescreens/ScreenMovieFixture.h"
#include "uiruntime/ZifAPI.h"

namespace {

class ProfileMovies : public ScreenMovieTest {
protected:
    void SetUp() override {
        ScreenMovieTest::SetUp();
        LoadMovies({"ui/fe_root.zfx", "movies/iProfile.zfx", "movies/icbio.zfx", "movies/inumG.zfx"});
        if (HasFatalFailure()) return;
        gUILoadProfile.Init();
        gUICharSelectNumGolfers.Init();
        gUICharBio.Init();
    }
    void TearDown() override {
        gUILoadProfile.Close();
        gUICharSelectNumGolfers.Close();
        gUICharBio.Close();
        ScreenMovieTest::TearDown();
    }
};

TEST_F(ProfileMovies, OpeningEachScreenLoadsItsMovieWithItsClips) {
    struct Case {
        const char* signature;
        const char* clip;  // a clip the movie holds, away from its origin
        const char* property;
    };
    // The circular menu's nine-row window places ten item clips, m0 ... m9, whatever its item count.
    for (const Case& c : {Case{"prof", "iProfile.level1.menu.m2", "_y"}, Case{"prof", "iProfile.level1.menu.m9", "_y"},
                          Case{"prof", "iProfile.menu.m2", "_y"},
                          Case{"numG", "inumG.level1.menu.m3", "_x"}, Case{"cbio", "icbio.tbio", "_y"}}) {
        SCOPED_TRACE(c.clip);
        Open(c.signature);
        EXPECT_GT(Number(std::string(c.clip) + "." + c.property), 0);
    }
}

// The two circular-menu screens opened as the game opens them, on their own movies: the open sequence waits
// for the movie's answer after showing the level and again after the pull pass that draws the entries, so
// a movie whose pull pass does not answer leaves the screen opening for ever (it then takes no buttons).
TEST_F(ProfileMovies, CircularMenuScreensFinishOpeningWithTheirEntriesDrawn) {
    OpenProfilesOnce();
    for (uint8_t s = 0; s < 4; ++s) ResetProfile(s);
    uitest::KeepStringTable(0, {{"UI_new", "New profile"}, {"UI_load", "Load profile"}, {"UI_NmGlf", "Golfers"}});
    uitest::UseLanguage(0);
    struct Case {
        const char* name;
        void (*open)();
        ZifScreenSubscriber* screen;
        const char* text;  // an entry's text and what the movie shows there
        const char* shown;
    };
    const Case cases[] = {
        {"prof", [] { gUILoadProfile.ShowLoadProfile(nullptr, 0, 0); }, &gUILoadProfile, "iProfile.menu.m1.t",
         "Load profile"},
        {"numG", [] { gUICharSelectNumGolfers.OpenMenu(1, 4, nullptr); }, &gUICharSelectNumGolfers,
         "inumG.level1.menu.m1.t", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        int frames = 0;
        while (frames < 40 && (c.screen->mState & ZifScreenSubscriber::kOpen) == 0) {
            ZIF_vUpdate(20);
            ++frames;
        }
        EXPECT_NE(c.screen->mState & ZifScreenSubscriber::kOpen, 0u) << "still opening after " << frames << " frames";
        for (int i = 0; i < 10; ++i) ZIF_vUpdate(20);  // the entries are drawn a few frames after the opening
        EXPECT_EQ(Text(c.text), c.shown);
    }
    // The count picker's heading is the movie's variable its text field shows, from the string table.
    EXPECT_EQ(Text("inumG.title"), "Golfers");
    // The profile movie stays loaded under the next screen: hiding its entries hides its title too.
    EXPECT_EQ(Number("iProfile.title._visible"), 1);
    ZifCallFunction("HideMenu1", nullptr, "iProfile", 0);
    EXPECT_EQ(Number("iProfile.title._visible"), 0);
}

}  // namespace
