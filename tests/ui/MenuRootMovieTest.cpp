// The front end's root movie draws the general vertical menu: a movie opens it with its own answering
// clip, and the menu clips show the items' texts and the highlight as the menu protocol fills them.
#include <gtest/gtest.h>

#include <cstdarg>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Input.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "ui/UIMenuVert.h"
#include "ui/ZifControllerListener.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifAnimationPoolData.h"

namespace {

// The front end's root movie with actions of the test in front of its first frame's stop.
std::string FrontEndRootWith(const std::string& actions) {
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/data/ui/fe_root.zfx");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const size_t at = s.rfind("      stop\n");
    if (at == std::string::npos) return "";
    s.insert(at, actions);
    return s;
}

class MenuRootMovie : public ZifMovieTest {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        traces.clear();
        const std::string text = FrontEndRootWith(
            "      function GetElemCount\n        push \"3\"\n        return\n      end\n"
            "      function GetElem i\n        push \"Item \"\n        push \"i\"\n        getvariable\n"
            "        add2\n        push \"<br>more\"\n        add2\n        return\n      end\n"
            "      function OnClose r\n        push \"OnClose \"\n        push \"r\"\n        getvariable\n"
            "        add2\n        trace\n      end\n"
            "      function PopMi\n      end\n");
        ASSERT_FALSE(text.empty());
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(zfxw::CompileMovie(text, "fe_root.zfx", bytes, error)) << error;
        ASSERT_GE(Load(Keep(bytes)), 0);
        gZifFuncs.debugPrint = &Trace;
        ZifUpdate(20);
        // The tests press the menu's buttons themselves: controller 0, which points nowhere (no channel
        // keeps an earlier test's pointer), owns the pointer.
        Input_iInitModule();
        ZifControllerListener::ResetInputState();
        ZifControllerListener::ForceActiveCursor(true, 0);
    }
    void TearDown() override {
        ZifControllerListener::ForceActiveCursor(false, 0);
        ZifControllerListener::ResetInputState();
        ZifMovieTest::TearDown();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) ZIF_vUpdate(20);
    }
    static std::string Text(const char* path) {
        ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path, true, true);
        ZifHold(v);
        char buffer[256];
        const std::string s = v->toString(buffer, sizeof buffer);
        ZifRelease(v);
        return s;
    }
    static int32_t Number(const char* path) {
        int32_t v = -1;
        ZifGetInternalVariable(path, &v);
        return v;
    }
    static void Trace(const char* format, ...) {
        va_list args;
        va_start(args, format);
        char line[256];
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        std::string s(line);
        while (!s.empty() && s.back() == '\n') s.pop_back();
        if (s.rfind("ZifTrace: ", 0) == 0) traces.push_back(s.substr(10));
    }
    static inline std::vector<std::string> traces;
};

TEST_F(MenuRootMovie, TheVerticalMenuShowsItsItemsAndMovesItsHighlight) {
    EXPECT_EQ(Number("iVMenu._visible"), 0) << "hidden until a menu opens";
    zifCommand("mvnu_ShowMenu", "_root");
    Frames(12);
    ASSERT_NE(gUIMenuVert.mState & ZifScreenSubscriber::kOpen, 0u) << "the movie answered every wait";
    EXPECT_EQ(Number("iVMenu._visible"), 1);
    EXPECT_EQ(Text("iVMenu.menu.m0.t"), "Item 0");
    EXPECT_EQ(Text("iVMenu.menu.m0.t2"), "more");
    EXPECT_EQ(Text("iVMenu.menu.m2.t"), "Item 2");
    EXPECT_EQ(Number("iVMenu.menu.m0.lit"), 1) << "highlighted";
    EXPECT_EQ(Number("iVMenu.menu.m1.lit"), 0);
    EXPECT_FLOAT_EQ(gUIMenuVert.mCursor.mSpacing, 30.0f);

    gUIMenuVert.HandleInput(4);
    Frames(2);
    EXPECT_EQ(Number("iVMenu.menu.m0.lit"), 0);
    EXPECT_EQ(Number("iVMenu.menu.m1.lit"), 1);
    traces.clear();
    gUIMenuVert.HandleInput(256);
    EXPECT_EQ(traces, std::vector<std::string>{"OnClose 1"});

    zifCommand("mvnu_Hide", "");
    Frames(12);
    EXPECT_EQ(gUIMenuVert.mState, ZifScreenSubscriber::kClosed | ZifScreenSubscriber::kAnyState);
    EXPECT_EQ(Number("iVMenu._visible"), 0);
}

}  // namespace
