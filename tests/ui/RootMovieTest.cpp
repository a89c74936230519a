// The sample disc's root movies drive a screen through its whole choreography, and `zfx run
// --subscribers` shows the manager's list with the screens' states.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tests/support/DiagCapture.h"
#include "tests/support/ToolRun.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifScreenSubscriber.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifCIH.h"
#include "ui/ZifSubscriberManager.h"

namespace {

// A root movie of data/ui with actions of a test put in front of its first frame's stop.
std::string RootWith(const std::string& file, const std::string& actions) {
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/data/ui/" + file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const size_t at = s.rfind("      stop\n");
    if (at == std::string::npos) return "";
    s.insert(at, actions);
    return s;
}

class RootMovie : public ZifMovieTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RootMovie, OpensAndClosesAScreenWithoutAClipOfItsOwn) {
    const std::string text = RootWith(GetParam(), "      geturl \"FSCommand:scre_AddScreen\" \"mine\"\n"
                                                  "      geturl \"FSCommand:mine_Show\" \"\"\n");
    ASSERT_FALSE(text.empty());
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(zfxw::CompileMovie(text, GetParam(), bytes, error)) << error;
    ASSERT_GE(Load(Keep(bytes)), 0);
    ZifSubscriberManager* m = ZifSubscriberManager::GetManager();
    for (int i = 0; i < 4; ++i) ZIF_vUpdate(20);
    ASSERT_EQ(m->mScreenManager.mScreens.count, 1);
    ZifScreenSubscriber* mine = m->mScreenManager.mScreens[0];
    EXPECT_EQ(mine->mState, ZifScreenSubscriber::kOpen) << "OpenScreen wrote mine_ac at once";
    EXPECT_FALSE(mine->IsInputDisabled());
    zifCommand("mine_Hide", "");
    for (int i = 0; i < 4; ++i) ZIF_vUpdate(20);
    EXPECT_EQ(m->mScreenManager.mScreens.count, 0) << "closed and destroyed by its own close sequence";
}

TEST_P(RootMovie, HoldsTheSevenPointerCursors) {
    const std::string text = RootWith(GetParam(), "");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(zfxw::CompileMovie(text, GetParam(), bytes, error)) << error;
    ASSERT_GE(Load(Keep(bytes)), 0);
    ZIF_vUpdate(20);
    char path[48];
    for (int32_t clip = 0; clip < 7; ++clip) {
        std::snprintf(path, sizeof path, "_root.icurs.cursor%d", clip);
        auto* h = static_cast<ZifCIH*>(
            ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path, true, true));
        ASSERT_NE(h, nullptr) << path;
        char name[64];
        EXPECT_STRNE(h->toString(name, sizeof name), "undefined") << path;
        // Placed at their start and moved by the cursor update.
        ZifControllerListener::SetCursorState(clip, 10.0f * float(clip), 50.0f, 50.0f);
        float x = -1.0f;
        std::snprintf(path, sizeof path, "_root.icurs.cursor%d._x", clip);
        ZifGetInternalVariable(path, &x);
        EXPECT_EQ(x, 10.0f * float(clip));
        ASSERT_NE(h->procedural.raw(), 0u) << "the alpha lies in the clip's own record";
        EXPECT_EQ(h->procedural.get()[7], 50.0f);
    }
}

// The cursor update runs before the runtime links a newly loaded root in the same field: that field writes
// nothing into the clips that are not there yet (no failed-write reports), the next one parks them.
TEST_P(RootMovie, TheCursorClipsAreWrittenFromTheFieldAfterTheRootIsLinked) {
    const std::string text = RootWith(GetParam(), "");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(zfxw::CompileMovie(text, GetParam(), bytes, error)) << error;
    ASSERT_GE(Load(Keep(bytes)), 0);
    EXPECT_FALSE(ZifRootMoviePlaying()) << "level 0 waits for the update that links the root";
    ZifForgetFailedWrites();  // every failed write is reported again
    DiagCapture diag;
    ZIF_vUpdate(20);
    EXPECT_TRUE(ZifRootMoviePlaying());
    EXPECT_FALSE(diag.contains("not written")) << diag.lines().front();
    // The aim-zone cursor: as placed (no property record of its own yet), then parked as an inactive one.
    auto* cursor = static_cast<ZifCIH*>(ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr,
                                                                           "_root.icurs.cursor4", true, true));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->procedural.raw(), 0u) << "written in the field the root was linked";
    ZIF_vUpdate(20);
    ASSERT_NE(cursor->procedural.raw(), 0u);
    EXPECT_EQ(cursor->procedural.get()[7], 50.0f);
    EXPECT_FALSE(diag.contains("not written"));
}

// Writes through clip paths between a new root's load request and the update that links it land nowhere
// and are not reported (the round's scorecard prompts and shot clock text are written then); the same
// write into a clip the linked root lacks is reported.
TEST_P(RootMovie, WritesWhileNoRootPlaysAreNotReportedAsMissingClips) {
    const std::string text = RootWith(GetParam(), "");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(zfxw::CompileMovie(text, GetParam(), bytes, error)) << error;
    ASSERT_GE(Load(Keep(bytes)), 0);
    ASSERT_FALSE(ZifRootMoviePlaying());
    ZifForgetFailedWrites();
    DiagCapture diag;
    for (const char* path : {"iScoreCard.clipCommon.viewContinue._visible", "iNoClip.shown"})
        ZifSetInternalVariable(path, 1);
    ZifSetInternalVariable("iHud.shotClockText", "");
    EXPECT_FALSE(diag.contains("not written")) << diag.lines().front();
    ZIF_vUpdate(20);
    ASSERT_TRUE(ZifRootMoviePlaying());
    ZifSetInternalVariable("iNoClip.shown", 1);
    EXPECT_TRUE(diag.contains("\"iNoClip.shown\" not written: the path names no clip"));
}

TEST_P(RootMovie, HelpBoxShowsAHelpTextAndClearsIt) {
    // A test function that answers the help box's text.
    const std::string text = RootWith(GetParam(), "      function peek\n"
                                                  "        push \"iTbox\"\n"
                                                  "        getvariable\n"
                                                  "        push \"helpText\"\n"
                                                  "        getmember\n"
                                                  "        push \"msg\"\n"
                                                  "        getmember\n"
                                                  "        return\n"
                                                  "      end\n");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(zfxw::CompileMovie(text, GetParam(), bytes, error)) << error;
    ASSERT_GE(Load(Keep(bytes)), 0);
    ZIF_vUpdate(20);
    char shown[256];
    ZifCallFunction("ShowControllerHelpText", nullptr, "_root.iTbox", 1, "virKey");
    ZifCallFunction("peek", shown, "_root", 0);
    EXPECT_STRNE(shown, "");
    EXPECT_STRNE(shown, "undefined");
    ZifCallFunction("ClearHelpText", nullptr, "_root.iTbox", 0);
    ZifCallFunction("peek", shown, "_root", 0);
    EXPECT_STREQ(shown, "");
}

INSTANTIATE_TEST_SUITE_P(Ui, RootMovie, ::testing::Values("fe_root.zfx", "round_root.zfx"));

TEST(ZfxRunSubscribers, ListsTheManagerInOrderWithTheScreensStates) {
    const std::string text = RootWith("fe_root.zfx", "      geturl \"FSCommand:scre_AddScreen\" \"mi\\\"n\"\n"
                                                      "      geturl \"FSCommand:mi\\\"n_Show\" \"\"\n");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(zfxw::CompileMovie(text, "root.zfx", bytes, error)) << error;
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                            ("korvo_ui_subscribers_" + std::to_string(getpid()) + ".zfx");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const ToolRun r = RunTool("zfx run --frames 3 --subscribers '" + file.string() + "'");
    std::filesystem::remove(file);
    ASSERT_EQ(r.status, 0);
    // The screen was found last (its Show), so it is first; the manager's own follow. When the top screen
    // takes the pointer, the pointer's own screen "curs" shows after it and takes the first place instead.
    EXPECT_NE(r.out.find("3 subscriber \"mi\\\"n\" 4\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("3 subscriber \"tick\" -\n"), std::string::npos) << r.out;
    const size_t first = r.out.find("3 subscriber");
    EXPECT_TRUE(r.out.compare(first, 20, "3 subscriber \"mi\\\"n\"") == 0 ||
                r.out.compare(first, 20, "3 subscriber \"curs\" ") == 0)
        << r.out;
}

}  // namespace
