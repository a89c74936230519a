// The sample disc's movies of the profile select, biography and number-of-golfers screens: the front end's
// root movie loads each into its clip when the screen opens.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "frontend/UICharBio.h"
#include "frontend/UICharSelectNumGolfers.h"
#include "frontend/UILoadProfile.h"
#include "tests/support/ProfileSetup.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "uiruntime/ZifAPI.h"

namespace {

std::string ReadSource(const std::string& path) {
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProfileMovies : public ZifMovieTest {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        for (const char* file : {"ui/fe_root.zfx", "movies/iProfile.zfx", "movies/icbio.zfx", "movies/inumG.zfx"}) {
            const std::string path = std::string("data/") + file;
            std::vector<uint8_t> bytes;
            std::string error;
            ASSERT_TRUE(zfxw::CompileMovie(ReadSource(path), path, bytes, error)) << path << ": " << error;
            ASSERT_GE(Load(Keep(bytes)), 0) << path;
        }
        ZifUpdate(20);
        gUILoadProfile.Init();
        gUICharSelectNumGolfers.Init();
        gUICharBio.Init();
    }
    void TearDown() override {
        gUILoadProfile.Close();
        gUICharSelectNumGolfers.Close();
        gUICharBio.Close();
        ZifMovieTest::TearDown();
    }
    static float Number(const std::string& path) {
        float v = 0;
        ZifGetInternalVariable(path.c_str(), &v);
        return v;
    }
    static std::string Text(const char* path) {
        ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path, true, true);
        ZifHold(v);
        char buffer[256];
        const std::string s = v->toString(buffer, sizeof buffer);
        ZifRelease(v);
        return s;
    }
    static void Open(const char* signature) {
        ZifCallFunction("OpenScreen", nullptr, nullptr, 1, signature);
        for (int i = 0; i < 6; ++i) ZIF_vUpdate(20);
    }
};

TEST_F(ProfileMovies, OpeningEachScreenLoadsItsMovieWithItsClips) {
    struct Case {
        const char* signature;
        const char* clip;  // a clip the movie holds, away from its origin
        const char* property;
    };
    for (const Case& c : {Case{"prof", "iProfile.level1.menu.m2", "_y"}, Case{"prof", "iProfile.menu.m2", "_y"},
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
    uitest::KeepStringTable(0, {{"UI_new", "New profile"}, {"UI_load", "Load profile"}});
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
}

}  // namespace
