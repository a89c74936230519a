// The wrist-strap screen for real: its thread on the virtual clock with scripted controllers, the image
// names by language and shape, the refusals of bad image files, and the fallback without a thread.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/GolfAllocator.h"
#include "core/HomeButton.h"
#include "game/StrapScreen.h"
#include "platform/dvd/DVD.h"
#include "platform/host/Clock.h"
#include "platform/host/InputScript.h"
#include "platform/sc/SC.h"
#include "platform/wpad/KPAD.h"
#include "platform/wpad/WPAD.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/HomeButtonWriter.h"
#include "tools/writers/TplWriter.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> OneImageTpl(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    TplWriterImage img;
    std::string error;
    EXPECT_TRUE(TplMakeImage(rgba.data(), 8, 8, gxtex::kRGBA8, gxtex::kTlutRGB5A3, &img, &error)) << error;
    return TplWrite({img});
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

class Strap : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        root = fs::temp_directory_path() / ("korvo_strap_" + std::to_string(::getpid()));
        fs::remove_all(root);
        std::string error;
        ASSERT_TRUE(HomeButtonWriteResources(root.string(), &error)) << error;
        for (const char* l : {"j", "e", "g", "f", "s", "i", "d"}) {
            WriteFile(root / "data" / (std::string("strap_") + l + ".tpl"), OneImageTpl(255, 0, 0));
            WriteFile(root / "data" / (std::string("strap_") + l + "_wide.tpl"), OneImageTpl(255, 0, 0));
        }
        WriteFile(root / "data/hbttn2/loading.tpl", OneImageTpl(0, 0, 255));
        WriteFile(root / "data/hbttn2/chargement.tpl", OneImageTpl(0, 0, 255));
        SCHostSetLanguage(SC_LANG_ENGLISH);
        ASSERT_TRUE(DVDHostSetRoot(root.string().c_str()));
        HOMEBUTTON_HomeButtonInitOnce();
        ASSERT_EQ(gHomeButton.filesLoaded, 1);
        WPADHostReset();
        InputSource_Set(nullptr);
        StrapScreen_Reset();
        base = Clock_RetraceCount();
    }
    void TearDown() override {
        InputSource_Set(nullptr);
        WPADHostReset();
        StrapScreen_Reset();
        gStrapScreenData.finished.store(1);  // as a run that has shown the screen
        Displ_SetFrameEndCallback(nullptr);
        for (void* block : gHomeButton.files) gGolfAllocator.Free(block, 0);
        gGolfAllocator.Free(gHomeButton.work, 0);
        gGolfAllocator.Free(gHomeButton.soundWork, 0);
        gHomeButton = HomeButtonState{};
        SCHostSetLanguage(SC_LANG_ENGLISH);
        GLOBALS_SetWidescreen(0);
        fs::remove_all(root);
        DisplayTest::TearDown();
    }
    uint32_t F(uint32_t k) const { return base + k; }
    // Holds button b on channel 0 from field `from` to field `to` (50 fields a second).
    void Hold(uint32_t from, uint32_t to, uint32_t b) {
        InputState s;
        s.buttons = b;
        script.Sample(F(from), 0, s);
        script.Sample(F(to), 0, InputState{});
    }
    // Runs the screen as start-up does; the main thread reports loading done after `loadingMs`. Returns
    // the milliseconds until the thread finished.
    double Run(int64_t loadingMs) {
        InputSource_Set(&script);
        KPADInit();
        const OSTime start = OSGetTime();
        startStrapThread();
        if (loadingMs > 0) OSSleepTicks(OSMillisecondsToTicks(loadingMs));
        StrapScreen_FinishLoading();
        return static_cast<double>(OSTicksToMilliseconds(OSGetTime() - start));
    }

    fs::path root;
    uint32_t base = 0;
    InputScript script;
};

// The thread for real on the virtual clock: the notice cannot be skipped in its first second, a press
// held past it ends the notice, and with loading already done no loading picture follows.
TEST_F(Strap, ThreadEndsOnAPressHeldPastOneSecond) {
    Hold(10, 100, WPAD_BUTTON_A);  // 200 ms to 2 s
    const double ms = Run(0);
    EXPECT_GT(ms, 1500.0);
    EXPECT_LT(ms, 2300.0);
    EXPECT_EQ(gStrapScreenData.imageShown, 0);
    EXPECT_EQ(strapScreenComplete(), 1);
}

// The fade steps, one frame at a time on this thread; time passes by moving the screen's recorded
// moments back rather than the clock forward, which keeps the frames few.
class StrapSteps : public Strap {
protected:
    void SetUp() override {
        Strap::SetUp();
        InputSource_Set(&script);
        KPADInit();
    }
    void Start() {
        ASSERT_TRUE(InitStrapScreen());
        callStrapScreen();
    }
    void After(int64_t ms) {
        const uint32_t ticks = static_cast<uint32_t>(OSMillisecondsToTicks(ms));
        gStrapScreenData.startTick -= ticks;
        gStrapScreenData.fadeStartTick -= ticks;
        // A field passes between frames, as the thread's sleep lets it: the controllers deliver samples.
        Clock_WaitForRetrace();
        callStrapScreen();
    }
    void ExpectState(int32_t fade, int32_t image, uint8_t done) {
        EXPECT_EQ(gStrapScreenData.fadeState, fade);
        EXPECT_EQ(gStrapScreenData.imageShown, image);
        EXPECT_EQ(gStrapScreenData.done, done);
    }
};

TEST_F(StrapSteps, FadesInHoldsAndEndsByItselfAfterFifteenSeconds) {
    gStrapScreenData.loadingDone.store(1);
    Start();
    ExpectState(0, 0, 0);
    After(600);
    ExpectState(1, 0, 0);
    After(14000);
    ExpectState(1, 0, 0);
    After(500);  // past 15 s
    ExpectState(2, 0, 0);
    After(600);
    ExpectState(2, 0, 1);
    // Done with loading done: the thread ends here, before any loading picture.
    EXPECT_EQ(gStrapScreenData.loadingDone.load(), 1);
}

TEST_F(StrapSteps, LoadingStillGoingOnShowsTheLoadingPictureUntilDone) {
    Start();
    After(600);
    After(15000);
    After(600);
    ExpectState(2, 0, 1);
    After(50);
    ExpectState(0, 1, 0);  // the loading picture fades in
    After(600);
    ExpectState(1, 1, 0);
    After(5000);
    ExpectState(1, 1, 0);  // as long as loading goes on
    gStrapScreenData.loadingDone.store(1);
    After(50);
    ExpectState(2, 1, 0);
    After(600);
    ExpectState(2, 1, 1);
}

TEST_F(StrapSteps, APressBeforeOneSecondDoesNotEndTheNotice) {
    Hold(1, 3, WPAD_BUTTON_A);
    Start();
    for (int i = 0; i < 6; ++i) After(100);  // the press and its release are read before 1 s
    After(600);  // 1.2 s: skipping is allowed now, but the press is over
    After(100);
    ExpectState(1, 0, 0);
    EXPECT_EQ(gStrapScreenData.buttonedOut, 0);
}

TEST_F(StrapSteps, AHeldPressEndsTheNoticeOnceSkippingIsAllowed) {
    Hold(1, 10000, WPAD_BUTTON_B);
    Start();
    After(600);
    ExpectState(1, 0, 0);
    After(600);  // 1.2 s: skipping becomes allowed
    After(50);
    EXPECT_EQ(gStrapScreenData.buttonedOut, 1);
    ExpectState(2, 0, 0);
}

TEST_F(StrapSteps, TheHomeButtonIsPassedOnOnlyAfterOneSecond) {
    // A press passed on makes the home-button module react at the frame's end: the menu is not allowed
    // while the notice shows, so it shows its not-allowed icon.
    Hold(1, 10000, WPAD_BUTTON_HOME);
    gHomeButtonPressedThisFrame = -1;
    gHomeButton.lastClose -= OSMillisecondsToTicks(1000);  // the menu's guard after a close is long over
    Start();
    After(500);
    EXPECT_EQ(gHomeButton.iconShowing, 0);
    After(600);
    EXPECT_EQ(gHomeButton.iconShowing, 1);
    gHomeButton.iconShowing = 0;
    gHomeButtonPressedThisFrame = -1;
}

TEST_F(Strap, ImageNamesByLanguageAndShape) {
    struct Case {
        uint8_t language;
        bool wide;
        const char* name;
    };
    for (const Case& c : {Case{0, false, "data/strap_j.tpl"}, Case{1, false, "data/strap_e.tpl"},
                          Case{1, true, "data/strap_e_wide.tpl"}, Case{3, true, "data/strap_f_wide.tpl"},
                          Case{6, false, "data/strap_d.tpl"}, Case{7, false, "data/strap_j.tpl"}}) {
        SCHostSetLanguage(c.language);
        GLOBALS_SetWidescreen(c.wide ? 1 : 0);
        EXPECT_STREQ(GetWristStrapScreenName(), c.name) << int(c.language);
    }
    SCHostSetLanguage(SC_LANG_FRENCH);
    EXPECT_STREQ(GetLoadingScreenName(), "data/hbttn2/chargement.tpl");
    SCHostSetLanguage(SC_LANG_GERMAN);
    EXPECT_STREQ(GetLoadingScreenName(), "data/hbttn2/loading.tpl");
}

TEST_F(Strap, BadImagesAreNamedAndRefused) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* reason;
    };
    const fs::path strap = root / "data/strap_e.tpl";
    const std::vector<Case> cases = {
        {"missing", [&] { fs::remove(strap); }, "missing"},
        {"not a palette", [&] { WriteFile(strap, std::vector<uint8_t>(64, 0xAB)); }, "not a texture palette"},
        {"no texture", [&] { WriteFile(strap, TplWrite({})); }, "no texture"},
        {"loading image missing", [&] { fs::remove(root / "data/hbttn2/loading.tpl"); }, "loading.tpl"},
    };
    for (const Case& c : cases) {
        WriteFile(strap, OneImageTpl(255, 0, 0));
        WriteFile(root / "data/hbttn2/loading.tpl", OneImageTpl(0, 0, 255));
        c.spoil();
        ASSERT_TRUE(DVDHostSetRoot(root.string().c_str()));
        DiagCapture diag;
        EXPECT_FALSE(InitStrapScreen()) << c.what;
        EXPECT_TRUE(diag.contains(c.reason)) << c.what;
        EXPECT_EQ(gStrapScreenData.strapImage, nullptr) << c.what;
        EXPECT_EQ(gStrapScreenData.loadingImage, nullptr) << c.what;
    }
}

TEST_F(Strap, WithoutTheHomeButtonMenuTheScreenRefuses) {
    gHomeButton.filesLoaded = 0;
    DiagCapture diag;
    EXPECT_FALSE(InitStrapScreen());
    EXPECT_TRUE(diag.contains("home-button"));
    gHomeButton.filesLoaded = 1;
}

TEST_F(Strap, ShowStrapDrawsOnceAndMarksTheScreenFinished) {
    const uint32_t frames = gFrameIndex;
    ShowStrap();
    EXPECT_EQ(gFrameIndex, frames + 1);
    EXPECT_EQ(strapScreenComplete(), 1);
    EXPECT_FALSE(drawStrapScreen(2, 0, 255, -10, 10, 10, -10));
    EXPECT_FALSE(drawStrapScreen(1, 0, 255, -10, 10, 10, -10));  // the loading image was never loaded
}

TEST_F(Strap, TheLockRecordsItsHolder) {
    lockStrapScreenMutex("Object3D_CreateFromStream");
    EXPECT_STREQ(lockMutexDesc, "Object3D_CreateFromStream");
    unlockStrapScreenMutex();
    EXPECT_EQ(lockMutexDesc, nullptr);
}

}  // namespace
