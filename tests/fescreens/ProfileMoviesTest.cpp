// The sample disc's movies of the profile select, biography and number-of-golfers screens: the front end's
// root movie loads each into its clip when the screen opens.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "frontend/UICharBio.h"
#include "frontend/UICharSelectNumGolfers.h"
#include "frontend/UILoadProfile.h"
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

}  // namespace
