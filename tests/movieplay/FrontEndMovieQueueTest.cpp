// The front end's movie queue on the display: a credits movie that the menus queue plays after the fade
// to black and ends early on any controller button, which the intro movie does not.
#include <gtest/gtest.h>

#include "createplayer/FEManager.h"
#include "frontend/SwapDisc.h"
#include "platform/wpad/WPAD.h"
#include "tests/movieplay/MoviePlayFixture.h"
#include "ui/UI_Manager.h"

namespace movie_test {
namespace {

class FrontEndMovieQueue : public MoviePlayTest {
protected:
    void SetUp() override {
        MoviePlayTest::SetUp();
        SwapDisc_Reset();
        FE_GlobalData = FE_GlobalData_t{};
        gUIManager = UI_Manager{};
    }
    // Queues one movie and runs the front end's frames until it has been played; the fields it took.
    uint32_t PlayQueued(int32_t kind) {
        FE_GlobalData.movieQueue[0].kind = kind;
        FE_GlobalData.movieRead = 0;
        FE_GlobalData.movieWrite = 1;
        const uint32_t start = Clock_RetraceCount();
        for (int frame = 0; frame < 40 && FE_GlobalData.movieRead == 0; ++frame) FE_movieFade();
        EXPECT_EQ(FE_GlobalData.movieRead, 1);
        EXPECT_EQ(gUIManager.fadeLevel, 0.0f);
        return Clock_RetraceCount() - start;
    }
};

TEST_F(FrontEndMovieQueue, AnyButtonSkipsTheCreditsButNotTheIntro) {
    fs::create_directories(DiscRoot() / "data" / "moviesp" / "legend");
    WriteMovie("credits", 60);
    WriteMovie("legend/KPIntro", 60);  // the intro's folder is named "Legend": the disc ignores case
    // The D-pad, which does not skip a movie by itself, is held from field 25 on: the credits' callback
    // ends them; the intro has no callback and plays to its end.
    script.Sample(F(25), 0, Buttons(WPAD_BUTTON_LEFT));
    StartInput();
    const uint32_t credits = PlayQueued(kFEMovieCredits);
    const uint32_t intro = PlayQueued(kFEMovieIntro);
    EXPECT_GT(intro, 60u);
    EXPECT_LT(credits + 20, intro) << "the credits ran on after the button";
}

}  // namespace
}  // namespace movie_test
