// The sample disc's character select movie: the front end's root movie loads it when the screen opens, it
// lays the panels out in columns of 512 / np, draws each panel's highlighted golfer from the screen's list
// pull and answers the screen's stage and option calls.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "frontend/UICharacterSel.h"
#include "game/GameManager.h"
#include "game/GolferStats.h"
#include "tests/support/ProfileSetup.h"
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

class CharSelMovie : public ZifMovieTest {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        OpenProfilesOnce();
        for (uint8_t s = 0; s < 4; ++s) {
            ResetProfile(s);
            GetUserInfo(s)->mPresent = 0;
        }
        for (const char* path : {"data/ui/fe_root.zfx", "data/movies/icharsel.zfx"}) {
            std::vector<uint8_t> bytes;
            std::string error;
            ASSERT_TRUE(zfxw::CompileMovie(ReadSource(path), path, bytes, error)) << path << ": " << error;
            ASSERT_GE(Load(Keep(bytes)), 0) << path;
        }
        ZifUpdate(20);
        for (int32_t g = 0; g <= 60; ++g) saved_[g] = *GolferStats::GetGolferStats(g);
        for (int32_t g = 0; g <= 60; ++g) {
            GolferData_t* r = GolferStats::GetGolferStats(g);
            r->golferIndex = static_cast<uint8_t>(g);
            r->availableFromStart = g == 0 ? 0 : 1;
        }
        ASSERT_TRUE(GameMgr()->CreateGameMode(0));
        s().mState = ZifScreenSubscriber::kClosed;
        s().Init();
    }
    void TearDown() override {
        s().Close();
        s().mList.vFlush();
        for (int32_t g = 0; g <= 60; ++g) *GolferStats::GetGolferStats(g) = saved_[g];
        ZifMovieTest::TearDown();
    }
    static UICharacterSel& s() { return gUICharacterSel; }
    static float Number(const std::string& path) {
        float v = 0;
        ZifGetInternalVariable(path.c_str(), &v);
        return v;
    }
    static void Open(int32_t panels) {
        ZifCallFunction("OpenScreen", nullptr, nullptr, 1, "char");
        for (int i = 0; i < 6; ++i) ZIF_vUpdate(20);
        s().mNp = panels;
        s().mOf = 0;
        for (int32_t p = 0; p < panels; ++p) s().ResetPanel(p);
        for (int32_t& c : s().mControllerPanel) c = -1;
        UICharacterSel::ShowCharSelSequence_func(nullptr, false, nullptr);
    }
    GolferData_t saved_[61];
};

TEST_F(CharSelMovie, OpeningLoadsTheMovieAndItLaysOutTheShownPanels) {
    EXPECT_EQ(Number("iCharSel.p3._y"), 0) << "not loaded before the screen opens";
    Open(3);
    EXPECT_EQ(Number("iCharSel.p3._y"), 40);
    EXPECT_EQ(Number("iCharSel.pics"), 55) << "one picture per roster golfer offered";
    EXPECT_EQ(Number("iCharSel.iconsReady"), 1);
    ZifCallFunction("UpdateMenuItems", nullptr, "iCharSel", 0);
    EXPECT_EQ(Number("iCharSel.p2._visible"), 1);
    EXPECT_EQ(Number("iCharSel.p3._visible"), 0);
    // Each panel (124 wide) in the middle of its pointer column, a third of the stage.
    EXPECT_NEAR(Number("iCharSel.p1._x"), 512.0f / 3 + (512.0f / 3 - 124.0f) / 2, 0.01f);
    // Every panel's cursor is on golfer 0, which is locked.
    EXPECT_EQ(Number("iCharSel.p0.lock._visible"), 1);
    s().mIterators[1].ActivateItem(1, 1);
    EXPECT_EQ(Number("iCharSel.p1.lock._visible"), 0);
}

TEST_F(CharSelMovie, TheMovieAnswersTheStageAndOptionCalls) {
    Open(2);
    s().mAp = 1;
    s().mSlo = 2;
    ZifCallFunction("UpdateListOptions", nullptr, "iCharSel", 0);
    EXPECT_EQ(Number("iCharSel.p1.sel._y"), 125) << "option row 2 is the swing style's, the top row";
    EXPECT_EQ(Number("iCharSel.p1.statsBox._visible"), 0) << "the ratings open on demand";
    ZifCallFunction("ShowStats", nullptr, "iCharSel", 0);
    EXPECT_EQ(Number("iCharSel.p1.statsBox._visible"), 1);
    ZifCallFunction("ShowStats", nullptr, "iCharSel", 0);
    EXPECT_EQ(Number("iCharSel.p1.statsBox._visible"), 0);
    EXPECT_EQ(Number("iCharSel.teams._visible"), 0);
    ZifCallFunction("EnableTeams", nullptr, "iCharSel", 0);
    EXPECT_EQ(Number("iCharSel.teams._visible"), 1);
    EXPECT_EQ(Number("iCharSel.panel._y"), 350) << "the shirt button's panel";
    for (const char* stage : {"HasSelectedNothing", "HasSelectedPanel", "HasSelectedPlayer", "HasSelectedController",
                              "IsReady", "IsReadyHighlight", "PanelIsActive", "PanelIsInActive", "HideAllControllers",
                              "ToggleShirts", "PreloadIcons", "AddGolferPicsToArray", "UpdateMenuItem0",
                              "UpdateMenuItem3"})
        ZifCallFunction(stage, nullptr, "iCharSel", 0);
    for (const char* call : {"EnableSwing", "TextSwing", "TextPutt"})
        ZifCallFunction(call, nullptr, "iCharSel", 1, "1");
    EXPECT_EQ(Number("iCharSel.p1._visible"), 1);
}

// The screen takes the option row under the pointer by the stage's y: the movie's option mark then lands on
// the row under the pointer, down the panel's three rows (swing style, putt style, controller).
TEST_F(CharSelMovie, ThePointerMarksTheOptionRowUnderIt) {
    Open(1);
    s().mAp = 0;
    s().mControllerPanel[0] = 0;
    CharSelPanel_t& panel = s().mPanels[0];
    panel.mPanelChosen = 1;
    panel.mGolferChosen = 1;
    panel.mControllerChosen = 0;
    panel.mPlayController = 0;
    GLOBALS_SetSwingStyleOfPlayer(0, 0);
    const float x = Number("iCharSel.p0._x") + 60.0f;
    const float top = Number("iCharSel.p0._y");
    for (float y = 160.0f; y <= 245.0f; y += 5.0f) {
        s().HandleMouseInput(x, y);
        const float mark = top + Number("iCharSel.p0.sel._y") + 7.0f;  // the mark's middle on the stage
        EXPECT_NEAR(mark, y, 15.5f) << "the pointer at y " << y << " (option row " << panel.mOptionRow << ")";
    }
}

}  // namespace
