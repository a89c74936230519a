// The front end's root movie draws the menus: a movie opens the vertical menu with its own answering clip
// and the menu clips show the items' texts and the highlight as the menu protocol fills them; the toggle
// menu shows option rows with their value texts; the circular menu's own movie, loaded into the root's
// clip, shows its levels; the keyboard's backdrop opens and closes as a screen.
#include <gtest/gtest.h>

#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Input.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ToolRun.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "ui/UIKeyboardBG.h"
#include "ui/UIMenuCirc.h"
#include "ui/UIMenuVert.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifSubscriberManager.h"
#include "uiruntime/ZifStreamSupport.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifCIH.h"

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
            "      push \"count\" \"3\"\n      setvariable\n"
            "      function GetElemCount\n        push \"count\"\n        getvariable\n        return\n      "
            "end\n"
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
    // A clip's alpha in per cent (from the clip's own record once set).
    static float Alpha(int k, const char* menu = "iVMenu.menu.m") {
        const std::string path = menu + std::to_string(k);
        auto* h = static_cast<ZifCIH*>(
            ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path.c_str(), true, true));
        if (h == nullptr || h->isUndefined()) return -1.0f;
        return h->procedural.raw() != 0 ? h->procedural.get()[7] : 100.0f;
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
    EXPECT_FLOAT_EQ(gUIMenuVert.mCursor.mSpacing, 36.0f);
    EXPECT_FLOAT_EQ(gUIMenuVert.mCursor.mScale, 1.1f) << "the movie asks for the active item's growth";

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

// A frame of the vertical menu while its window scrolls: the rows keep their spacing as they move, the row
// leaving at the top fades as it passes the top row's place, the row coming in at the bottom fades in by
// the same amount, and the window comes to rest two rows further down (the first row stays even).
TEST_F(MenuRootMovie, AFrameMidScrollFadesTheRowsAtBothEdges) {
    ZifSetInternalVariable("count", "20");
    ZifSetInternalVariable("iVMenu.growth", 1.0f);  // no growth: rows sit at their path positions
    zifCommand("mvnu_ShowMenu", "_root");
    Frames(12);
    ASSERT_NE(gUIMenuVert.mState & ZifScreenSubscriber::kOpen, 0u);
    auto y = [](int k) {
        float v = -1000.0f;
        ZifGetInternalVariable(("iVMenu.menu.m" + std::to_string(k) + "._y").c_str(), &v);
        return v;
    };
    EXPECT_FLOAT_EQ(y(0), 0.0f);
    EXPECT_FLOAT_EQ(y(8), 288.0f);
    EXPECT_FLOAT_EQ(Alpha(8), 0.0f) << "the ninth clip waits below the eight rows";
    // Down to the tenth item: the window moves two rows.
    for (int i = 0; i < 9; ++i) gUIMenuVert.HandleInput(4);
    Frames(2);
    EXPECT_FLOAT_EQ(y(0), -18.0f) << "a quarter of the way after one step";
    for (int k = 1; k < 9; ++k) EXPECT_FLOAT_EQ(y(k), -18.0f + 36.0f * float(k)) << k;
    EXPECT_FLOAT_EQ(Alpha(0), 50.0f);
    EXPECT_FLOAT_EQ(Alpha(8), 50.0f) << "one row fades out as the next fades in";
    EXPECT_FLOAT_EQ(Alpha(4), 100.0f);
    EXPECT_EQ(Text("iVMenu.menu.m8.t"), "Item 8");
    Frames(40);
    // At rest (the last draw came within the snap distance of the target): rows 2 to 9 show, row 9 in
    // the clip that row 0 left, highlighted.
    EXPECT_NEAR(y(1), -36.0f, 0.01f);
    EXPECT_NEAR(Alpha(1), 0.0f, 0.05f);
    EXPECT_NEAR(y(0), 252.0f, 0.01f);
    EXPECT_NEAR(Alpha(0), 100.0f, 0.01f);
    EXPECT_EQ(Text("iVMenu.menu.m0.t"), "Item 9");
    EXPECT_EQ(Number("iVMenu.menu.m0.lit"), 1);
}

// The toggle menu's rows: the option's name, its value text from the option's text function (or, without
// one, the game's name for the value: here its number), arrows except on headings, a cover on disabled
// options; a changed value is redrawn; DOWN skips the heading and the disabled option; accepting hides the
// menu.
void ValueText(int32_t, int32_t value) {
    ZifSetInternalVariable("iTglMenu.ct", ("Level " + std::to_string(value)).c_str());
}

struct Answer : UIResponseHandler {
    void onClose(void*) override { ++closes; }
    int closes = 0;
};

TEST_F(MenuRootMovie, TheToggleMenuShowsOptionRowsAndRedrawsAChangedValue) {
    const UIOptionRow rows[] = {
        {0, "UI_Sound", 3, 1, 0, {}, {}, &ValueText, {}},
        {1, "UI_Heading", 0, 0, 2, {}, {}, {}, {}},
        {2, "UI_Plain", 3, 1, 0, {}, {}, {}, {}},
        {3, "UI_Stop", 3, 2, 4, {}, {}, &ValueText, {}},
    };
    EXPECT_EQ(Number("iTglMenu._visible"), 0) << "hidden until a menu opens";
    Answer answer;
    gUIMenuToggle.mTitle = "Options";
    gUIMenuToggle.SetItemEnabled(2, false);
    gUIMenuToggle.ShowMenu(&answer, rows, 4, 0, kMenuAllocCopy);
    Frames(12);
    ASSERT_NE(gUIMenuToggle.mState & ZifScreenSubscriber::kOpen, 0u);
    EXPECT_EQ(Number("iTglMenu._visible"), 1);
    EXPECT_EQ(Text("iTglMenu.title"), "Options");
    EXPECT_FLOAT_EQ(gUIMenuToggle.mCursor.mScale, 1.1f);
    struct Row {
        int k;
        const char* name;
        const char* value;
        int arrows, dim, lit;
    };
    for (const Row& r : {Row{0, "UI_Sound", "Level 1", 1, 0, 1}, Row{1, "UI_Heading", "", 0, 0, 0},
                         Row{2, "UI_Plain", "1", 1, 1, 0}, Row{3, "UI_Stop", "Level 2", 1, 0, 0}}) {
        const std::string clip = "iTglMenu.menu.m" + std::to_string(r.k);
        EXPECT_EQ(Text((clip + ".t").c_str()), r.name) << r.k;
        EXPECT_EQ(Text((clip + ".v").c_str()), r.value) << r.k;
        EXPECT_EQ(Number((clip + ".arr._visible").c_str()), r.arrows) << r.k;
        EXPECT_EQ(Number((clip + ".dim._visible").c_str()), r.dim) << r.k;
        EXPECT_EQ(Number((clip + ".lit").c_str()), r.lit) << r.k;
    }
    EXPECT_EQ(Number("iTglMenu.menu.m4._visible"), 0) << "a row the four options leave empty is not drawn";
    EXPECT_EQ(Number("iTglMenu.menu.m3._visible"), 1);
    gUIMenuToggle.HandleInput(2);
    Frames(1);
    EXPECT_EQ(Text("iTglMenu.menu.m0.v"), "Level 2");
    gUIMenuToggle.HandleInput(2);
    Frames(1);
    EXPECT_EQ(Text("iTglMenu.menu.m0.v"), "Level 0") << "wrapped";
    gUIMenuToggle.HandleInput(4);  // over the heading and the disabled option
    Frames(2);
    EXPECT_EQ(gUIMenuToggle.mCursor.mActiveIndex, 3);
    EXPECT_EQ(Number("iTglMenu.menu.m3.lit"), 1);
    EXPECT_EQ(Number("iTglMenu.menu.m0.lit"), 0);
    gUIMenuToggle.HandleInput(256);
    Frames(12);
    EXPECT_EQ(answer.closes, 1);
    EXPECT_EQ(Number("iTglMenu._visible"), 0);
    gUIMenuToggle.SetItemEnabled(2, true);
}

// While the golfer editor's screen clip is open the toggle rows are narrow, so that even the grown active
// row ends left of the frame the golfer stands in; once it closes the rows are wide again.
TEST_F(MenuRootMovie, TheEditorsTogglePagesLeaveTheGolfersPlaceClear) {
    const UIOptionRow rows[] = {{0, "UI_Sound", 3, 1, 0, {}, {}, &ValueText, {}}, {1, "UI_Plain", 3, 1, 0, {}, {}, {}, {}}};
    Answer answer;
    gUIMenuToggle.ShowMenu(&answer, rows, 2, 0, kMenuAllocCopy);
    Frames(12);
    auto right = [] {
        float x = 0, menu = 0, row = 0, width = 0;
        ZifGetInternalVariable("iTglMenu._x", &x);
        ZifGetInternalVariable("iTglMenu.menu._x", &menu);
        ZifGetInternalVariable("iTglMenu.menu.m0._x", &row);
        ZifGetInternalVariable("iTglMenu.menu.m0._width", &width);
        return x + menu + row + width;
    };
    const float wide = right();
    float golfer = 0;
    ZifGetInternalVariable("iFaceMoldScreens.glfr.glfr.blending._x", &golfer);
    ASSERT_GT(golfer, 0.0f);
    ZifCallFunction("OpenScreen", nullptr, nullptr, 1, "fmac");
    Frames(4);
    EXPECT_LE(right(), golfer) << "rows drawn before the editor opened turn narrow; wide ones end at " << wide;
    EXPECT_EQ(Text("iTglMenu.menu.m0.v"), "Level 1");
    EXPECT_EQ(Number("iTglMenu.menu.m0.arr._visible"), 1) << "the arrows come back";
    EXPECT_EQ(Number("iTglMenu.menu.m1.dim._visible"), 0);
    gUIMenuToggle.HandleInput(2);  // redraws the active row
    Frames(12);
    EXPECT_EQ(Text("iTglMenu.menu.m0.v"), "Level 2") << "the narrow row shows the value";
    EXPECT_LE(right(), golfer);
    ZifCallFunction("OnCloseScreen", nullptr, nullptr, 1, "fmac");
    Frames(2);
    ZifCallFunction("CloseScreen", nullptr, nullptr, 1, "fmac");
    Frames(2);
    EXPECT_FLOAT_EQ(right(), wide);
    gUIMenuToggle.HandleInput(256);
    Frames(12);
}

// A value's text for a row without a text function: the string table's names of the options that have
// them (keys shown as themselves here, with no table loaded), the modes, holes and tees the quick-play
// rows' indices stand for, no/yes for a switch, else the number.
TEST(ToggleValueText, NamesTheValuesTheStringTableNames) {
    struct Case {
        const char* labelKey;
        int32_t value, count;
        const char* text;
    } cases[] = {
        {"UI_SwingStyle", 1, 4, "UI_StandUpSwing_RH"},
        {"UI_SwingStyle", 9, 4, "9"},
        {"UI_SwingDiffMstr", 2, 3, "UI_Adv"},
        {"UI_GlobDiffMstr", 3, 5, "UI_DiffExpert"},
        {"UI_AIDiffMstr", 4, 5, "UI_DiffCustom"},
        {"UI_EnviroDiffMstr", 5, 5, "5"},
        {"UI_Gndr", 1, 2, "UI_Female"},
        {"UI_Hnd", 0, 2, "UI_StandUpSwing_RH"},
        {"UI_Difficulty", 0, 5, "UI_DiffAsIs"},
        {"UI_Difficulty", 4, 5, "UI_DiffExpert"},
        {"UI_NmGlf", 0, 4, "1"},
        {"UI_SpeedGolf", 0, 2, "UI_No"},
        {"UI_Vbratn", 1, 2, "UI_Yes"},
        {"UI_SndFXLvl", 5, 6, "5"},
        {nullptr, 1, 2, "UI_Yes"},
        // Quick play: an index into the play-now lists names what it stands for.
        {"UI_glf1", 1, 3, "UI_MM_Skills18"},
        {"UI_glf2", 1, 7, "UI_MM_Match"},
        {"UI_glf4", 10, 11, "UI_greensome"},
        {"UI_glf1", 3, 3, "3"},
        {"UI_HoleSelects", 0, 3, "UI_Fl18s"},
        {"UI_HoleSelects", 2, 3, "UI_Bck9s"},
        {"UI_HoleSelects", 1, 4, "UI_Fl18s"},  // the course options' row: the hole-set kinds themselves
        {"UI_HoleSelects", 3, 4, "UI_Bck9s"},
        {"UI_TSlcts", 0, 3, "UI_TeeColor2"},
        {"UI_TSlcts", 2, 3, "UI_TeeColor0"},
        {"UI_PinSlcts", 0, 4, "1"},
        {"UI_Course", 0, 19, "0"},  // no course table loaded
        {"UI_UnlkGlf", 99, 53, "99"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        EXPECT_STREQ(UIMenuToggle::ValueText(c.labelKey, c.value, c.count, buffer, sizeof buffer), c.text)
            << (c.labelKey ? c.labelKey : "(none)") << " " << c.value;
    }
}

// The golfer editor labels its rows with the label's text in the current language: its values are named
// all the same.
TEST(ToggleValueText, NamesTheValuesOfARowLabelledWithItsText) {
    const int32_t saved = currentLanguage;
    Locale_Reset();
    uitest::KeepSampleStrings();
    uitest::UseLanguage(1);
    char buffer[64];
    EXPECT_STREQ(UIMenuToggle::ValueText(Locale_GetString("UI_Gndr"), 1, 2, buffer, sizeof buffer),
                 Locale_GetString("UI_Female"));
    EXPECT_STREQ(UIMenuToggle::ValueText(Locale_GetString("UI_Hnd"), 1, 2, buffer, sizeof buffer),
                 Locale_GetString("UI_StandUpSwing_LH"));
    EXPECT_STREQ(UIMenuToggle::ValueText("UI_Gndr", 0, 2, buffer, sizeof buffer),
                 Locale_GetString("UI_Male"));
    EXPECT_STRNE(Locale_GetString("UI_Male"), "UI_Male") << "the French table names it";
    Locale_Reset();
    currentLanguage = saved;
}

// A toggle menu of ten visible rows (the options screens' and the play-now settings') has a row clip for
// each of its eleven slots: every row's alpha is written without a failed write, rows 0 to 9 show and the
// slot that scrolls in waits hidden. A menu of seven rows never writes the last three clips, which stay
// hidden.
TEST_F(MenuRootMovie, TheToggleMenuHasARowClipForEverySlotOfATenRowMenu) {
    static const char* const kNames[12] = {"UI_A", "UI_B", "UI_C", "UI_D", "UI_E", "UI_F",
                                           "UI_G", "UI_H", "UI_I", "UI_J", "UI_K", "UI_L"};
    UIOptionRow rows[12];
    for (int i = 0; i < 12; ++i) rows[i] = UIOptionRow{i, kNames[i], 2, 0, 0, {}, {}, {}, {}};
    // The clip's own alpha (the placement's colour until a script writes it), in per cent.
    auto alpha = [](int k) {
        const std::string path = "iTglMenu.menu.m" + std::to_string(k);
        auto* h = static_cast<ZifCIH*>(
            ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path.c_str(), true, true));
        return h == nullptr || h->isUndefined() ? -1.0f : 100.0f * h->cxform.mulA;
    };
    for (int visible : {7, 10}) {
        SCOPED_TRACE(visible);
        DiagCapture diag;
        Answer answer;
        gUIMenuToggle.mTitle = "Options";
        gUIMenuToggle.mVisibleRows = visible;
        gUIMenuToggle.ShowMenu(&answer, rows, 12, 0, kMenuAllocCopy);
        Frames(12);
        ASSERT_NE(gUIMenuToggle.mState & ZifScreenSubscriber::kOpen, 0u);
        EXPECT_FALSE(diag.contains("not written")) << (diag.lines().empty() ? "" : diag.lines().front());
        for (int k = 0; k < visible; ++k) EXPECT_NEAR(alpha(k), 100.0f, 0.01f) << k;
        for (int k = visible; k <= 10; ++k) EXPECT_FLOAT_EQ(alpha(k), 0.0f) << k;
        if (visible == 10) {
            EXPECT_EQ(Text("iTglMenu.menu.m9.t"), "UI_J");
        }
        gUIMenuToggle.HandleInput(256);
        Frames(12);
        EXPECT_EQ(answer.closes, 1);
    }
}

// A menu shown after another has the movie's own layout: the rows the last menu scrolled, faded and grew
// are laid out again before the menu reads its top and row spacing from them, so the spacing does not grow
// from one menu to the next and the rows a short menu never writes stay hidden.
TEST_F(MenuRootMovie, AMenuShownAfterAnotherStartsFromTheMoviesOwnLayout) {
    static const char* const kNames[14] = {"UI_A", "UI_B", "UI_C", "UI_D", "UI_E", "UI_F", "UI_G",
                                           "UI_H", "UI_I", "UI_J", "UI_K", "UI_L", "UI_M", "UI_N"};
    UIOptionRow rows[14];
    for (int i = 0; i < 14; ++i) rows[i] = UIOptionRow{i, kNames[i], 2, 0, 0, {}, {}, {}, {}};
    auto y = [](int k) {
        float v = -1000.0f;
        ZifGetInternalVariable(("iTglMenu.menu.m" + std::to_string(k) + "._y").c_str(), &v);
        return v;
    };
    // Ten rows, scrolled down to the last option: the rows move, the one leaving fades, the active grows.
    Answer first;
    gUIMenuToggle.mTitle = "Options";
    gUIMenuToggle.mVisibleRows = 10;
    gUIMenuToggle.ShowMenu(&first, rows, 14, 0, kMenuAllocCopy);
    Frames(12);
    ASSERT_NE(gUIMenuToggle.mState & ZifScreenSubscriber::kOpen, 0u);
    EXPECT_FLOAT_EQ(gUIMenuToggle.mCursor.mSpacing, 30.0f);
    for (int i = 0; i < 13; ++i) gUIMenuToggle.HandleInput(4);
    Frames(60);
    ASSERT_NE(y(0), 0.0f) << "the scroll moved the first clip";
    gUIMenuToggle.HandleInput(256);
    Frames(12);
    ASSERT_EQ(first.closes, 1);

    // Seven rows next: the same top and spacing as the first time, at full size, and no row below the
    // seventh showing.
    Answer second;
    gUIMenuToggle.mVisibleRows = 7;
    gUIMenuToggle.ShowMenu(&second, rows, 14, 0, kMenuAllocCopy);
    Frames(12);
    ASSERT_NE(gUIMenuToggle.mState & ZifScreenSubscriber::kOpen, 0u);
    EXPECT_FLOAT_EQ(gUIMenuToggle.mCursor.mTop, 0.0f);
    EXPECT_FLOAT_EQ(gUIMenuToggle.mCursor.mSpacing, 30.0f);
    EXPECT_EQ(Text("iTglMenu.menu.m0.t"), "UI_A");
    EXPECT_EQ(Number("iTglMenu.menu.m6._visible"), 1);
    for (int k = 1; k < 7; ++k) EXPECT_NEAR(y(k) - y(k - 1), 30.0f, 3.5f) << "a row and its grown neighbour";
    for (int k = 7; k <= 10; ++k) EXPECT_FLOAT_EQ(Alpha(k, "iTglMenu.menu.m"), 0.0f) << k;
    gUIMenuToggle.HandleInput(256);
    Frames(12);
    EXPECT_EQ(second.closes, 1);
}

// The circular menu's own movie, loaded into the root's clip "iCMenu" as the front end loads it: each level
// shows in place of the level below (which hides, so the rows of two levels are never drawn together),
// items are drawn into the level shown, the more-information panel and the pictures follow the active item.
// One screen at a time: an opaque backdrop covers the whole stage under every screen (the display keeps the
// last picture where nothing is drawn); every screen's own movie lies inside its screen clip, so closing or
// ghosting the screen hides it; and the circular menu is reachable as its screen, so a screen opened over it
// ghosts it.
TEST_F(MenuRootMovie, ScreensAreDrawnOneAtATimeOverAnOpaqueBackdrop) {
    auto clip = [](const std::string& path) {
        return ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path.c_str(), true, true);
    };
    EXPECT_EQ(Number("feBack._visible"), 1);
    EXPECT_GE(Number("feBack._width"), 683) << "as wide as the widescreen stage";
    EXPECT_GE(Number("feBack._height"), 448);
    const std::pair<const char*, const char*> screens[] = {
        {"prof", "iProfile"}, {"numG", "inumG"}, {"cbio", "icbio"}, {"kbrd", "ikbrd"}, {"char", "iCharSel"},
        {"csel", "iCSel"},    {"hsel", "ihsel"}, {"crac", "icrac"}, {"elts", "ielts"}, {"vkaa", "ivkaa"},
    };
    for (const auto& [screen, movie] : screens) {
        SCOPED_TRACE(movie);
        ZifValue* inside = clip(std::string(screen) + "." + movie);
        ASSERT_NE(inside, nullptr);
        EXPECT_FALSE(inside->isUndefined()) << "the movie's clip lies in the screen clip";
        EXPECT_EQ(clip(movie), inside) << "and the root's name reaches it";
    }
    ZifValue* circle = clip("iCMenu");
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(clip("mcnu"), circle);
    gUIMenuCirc.GhostScreen();
    EXPECT_EQ(Number("iCMenu._visible"), 0) << "ghosted under the screen over it";
    gUIMenuCirc.UnGhostScreen();
    EXPECT_EQ(Number("iCMenu._visible"), 1);
}

// The golfer editor writes the visibility of its turn and zoom controls also before its own movie is loaded
// into its clip (as the front end starts and as the editor opens): the root's clip has places of those
// names until the movie replaces them, so no write goes astray.
TEST_F(MenuRootMovie, TheEditorsControlsCanBeWrittenBeforeItsMovieArrives) {
    DiagCapture diag;
    ZifSetInternalVariable("/fmac/fmac/zoomRotate/zoomShell/_visible", int32_t{0});
    ZifSetInternalVariable("/fmac/fmac/zoomRotate/_visible", int32_t{0});
    EXPECT_FALSE(diag.contains("names no clip")) << (diag.lines().empty() ? "" : diag.lines().front());
    EXPECT_EQ(Number("/fmac/fmac/zoomRotate/_visible"), 0);
}

TEST_F(MenuRootMovie, TheCircularMenuMovieShowsItsLevelsInTheRootsClip) {
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/data/movies/menuc.zfx");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(zfxw::CompileMovie(text.str(), "menuc.zfx", bytes, error)) << error;
    ASSERT_GE(Load(Keep(bytes)), 0);
    zifCommand("game_loadMovie", "iCMenu,menuc.swf");
    Frames(4);
    ASSERT_EQ(Number("iCMenu.level1._visible"), 0) << "loaded, every level hidden";

    ZifSetInternalVariable("count", "12");
    zifCommand("mcnu_ShowMenu", "_root");
    Frames(12);
    ASSERT_EQ(gUIMenuCirc.mLevel, 1);
    ASSERT_NE(gUIMenuCirc.mState & ZifScreenSubscriber::kOpen, 0u) << "the movie answered every wait";
    EXPECT_EQ(Number("iCMenu.level1._visible"), 1);
    EXPECT_EQ(Number("iCMenu.level2._visible"), 0);
    EXPECT_EQ(Text("iCMenu.level1.menu.m0.t"), "Item 0");
    EXPECT_EQ(Text("iCMenu.level1.menu.m0.t2"), "more");
    EXPECT_EQ(Text("iCMenu.level1.menu.m9.t"), "Item 9") << "ten clips: nine rows and the one coming in";
    EXPECT_EQ(Number("iCMenu.level1.menu.m0.lit"), 1);
    EXPECT_EQ(Number("iCMenu.level1.menu.m3.id"), 3);

    // More information shows the active item's text; moving on clears it and turns the picture.
    gUIMenuCirc.HandleInput(512);
    EXPECT_EQ(Number("iCMenu.moreInfo._visible"), 1);
    EXPECT_EQ(Text("iCMenu.moreInfo.info"), "Item 0");
    EXPECT_NE(Text("iCMenu.moreInfo.head"), "");
    gUIMenuCirc.HandleInput(4);
    Frames(2);
    EXPECT_EQ(Number("iCMenu.moreInfo._visible"), 0);
    EXPECT_EQ(Number("iCMenu.pics.pic"), 1) << "asked for before the move";
    gUIMenuCirc.HandleInput(4);
    Frames(1);
    EXPECT_EQ(Number("iCMenu.pics.pic"), 2) << "item 1's picture";

    // A second level over the first, then back.
    zifCommand("mcnu_ShowMenu", "_root");
    Frames(12);
    ASSERT_EQ(gUIMenuCirc.mLevel, 2);
    EXPECT_EQ(Number("iCMenu.level2._visible"), 1);
    EXPECT_EQ(Number("iCMenu.level1._visible"), 0) << "the level below is not drawn under the new one";
    EXPECT_EQ(Text("iCMenu.level2.menu.m1.t"), "Item 1");
    traces.clear();
    gUIMenuCirc.HandleInput(16);
    EXPECT_EQ(traces, std::vector<std::string>{"OnClose -1"});
    zifCommand("mcnu_Hide", "");  // the answering clip pops the level
    Frames(12);
    EXPECT_EQ(gUIMenuCirc.mLevel, 1);
    EXPECT_EQ(Number("iCMenu.level2._visible"), 0);
    EXPECT_EQ(Number("iCMenu.level1._visible"), 1) << "the level below is back";
    zifCommand("mcnu_Hide", "");
    Frames(12);
    EXPECT_EQ(gUIMenuCirc.mLevel, 0);
    EXPECT_EQ(Number("iCMenu.level1._visible"), 0);
}

// The keyboard's backdrop is a screen clip of the root: it fades in, tells the screen it is open, fades out
// and is hidden when the screen closes.
TEST_F(MenuRootMovie, TheKeyboardBackdropOpensAndClosesAsAScreen) {
    EXPECT_EQ(Number("kbBG._visible"), 0);
    // The roster's backdrop screen, bound with the runtime's start.
    ZifScreenSubscriber* bg = &gUIKeyboardBG;
    ASSERT_EQ(ZifSubscriberManager::GetManager()->GetZifSubscriber("kbBG"), static_cast<IZifSubscriber*>(bg));
    EXPECT_EQ(bg->mPriority, 0);
    zifCommand("kbBG_Show", "");
    Frames(1);
    EXPECT_EQ(Number("kbBG._visible"), 1);
    EXPECT_NE(bg->mState & ZifScreenSubscriber::kOpening, 0u) << "fading in";
    Frames(6);
    EXPECT_EQ(bg->mState, ZifScreenSubscriber::kOpen);
    zifCommand("kbBG_Hide", "");
    Frames(8);
    EXPECT_EQ(Number("kbBG._visible"), 0);
}

// `zfx run` with scripted controllers over the front end's root movie: the movie opens the vertical menu
// with its own answering clip, the remote moves down twice and accepts or backs out, and the clip hears
// the choice.
TEST(MenuRootMovieRun, TheRemoteChoosesFromAMenuTheRootMovieOpened) {
    const std::string text = FrontEndRootWith(
        "      function GetElemCount\n        push \"5\"\n        return\n      end\n"
        "      function GetElem i\n        push \"Item \"\n        push \"i\"\n        getvariable\n"
        "        add2\n        return\n      end\n"
        "      function OnClose r\n        push \"OnClose \"\n        push \"r\"\n        getvariable\n"
        "        add2\n        trace\n      end\n"
        "      function PopMi\n      end\n"
        "      geturl \"FSCommand:mvnu_ShowMenu\" \"_root\"\n");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(zfxw::CompileMovie(text, "fe_root.zfx", bytes, error)) << error;
    namespace fs = std::filesystem;
    const fs::path movie = fs::temp_directory_path() / "korvo_ui_menu_run.zfx";
    const fs::path input = fs::temp_directory_path() / "korvo_ui_menu_run.input";
    std::ofstream(movie, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    struct Case {
        const char* last;
        const char* answer;
    };
    for (const Case& k : {Case{"a", "OnClose 2"}, Case{"minus", "OnClose -1"}}) {
        std::ofstream(input) << "frame 20\nsample 0 buttons=down\nframe +2\nsample 0 buttons=none\n"
                                "frame +4\nsample 0 buttons=down\nframe +2\nsample 0 buttons=none\n"
                                "frame +4\nsample 0 buttons="
                             << k.last << "\nframe +2\nsample 0 buttons=none\n";
        const ToolRun r = RunTool("zfx run --frames 45 --input '" + input.string() +
                                  "' --var iVMenu.menu.m2.lit '" + movie.string() + "'");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(std::string(" trace \"") + k.answer + "\"\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("45 var iVMenu.menu.m2.lit integer \"1\"\n"), std::string::npos) << r.out;
    }
    fs::remove(movie);
    fs::remove(input);
}

}  // namespace
