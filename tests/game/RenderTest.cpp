// The scene render dispatch, read as the order of the steps it names: which passes each view gets,
// when the golfer is hidden, what a cut-scene leaves out, and the first frame of a hole.
#include "course/Grass.h"
#include "game/GOentry.h"
#include "game/GamePlayer.h"
#include "game/GameState.h"
#include "graphics/ViewController.h"
#include "tests/game/GameFixture.h"

namespace {

// These tests render one frame at a time with the drawing steps recorded rather than run, then
// read from the log what each view would have drawn. SetUp switches all four views off and gives
// each player a visible golfer owned by the fixture; a test then activates views, sets the game
// state and calls a render entry point. Views cuts the log into one list per drawn view, and
// WatchHidden samples the golfer's hidden flag at the moment the characters are drawn, because the
// flag is put back before the call returns.
class Render : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        for (int v = 0; v < 4; ++v) {
            // The controllers are globals that the tests alter freely, so full copies are kept for
            // TearDown to put back.
            saved[v] = gViewControllers[v];
            gViewControllers[v].bActive = 0;
            gViewControllers[v].eActivePlayer = 0;
            gViewControllers[v].spRenderCtx = nullptr;
        }
        gg.mode = GS_IG_PLAY_HOLE;
        gg.pauseWord = 0;
        SetNumPlayers(1);
        // Each player's golfer is awake, shown and inside the view with its shadow.
        for (int p = 0; p < 4; ++p) {
            golfers[p].flags = 0;
            golfers[p].clipResult = golfers[p].shadowClipResult = 0;
            gsCharacterSelection[p].character = &golfers[p];
        }
    }
    void TearDown() override {
        // The golfers are members of the fixture and die with it, so the global selection must not
        // go on pointing at them.
        for (int p = 0; p < 4; ++p) gsCharacterSelection[p].character = nullptr;
        for (int v = 0; v < 4; ++v) gViewControllers[v] = saved[v];
        GameTest::TearDown();
    }
    void Activate(std::initializer_list<int> views) {
        for (int v : views) gViewControllers[v].bActive = 1;
    }
    // The steps of each drawn view, between its begin- and end-viewport hooks.
    std::vector<std::vector<std::string>> Views() const {
        // Begin, A, End, Begin, B, End gives {{A}, {B}}. Steps outside a pair, such as the frame
        // hooks, are dropped, and a view that draws nothing still gets an empty list, so the size
        // is the number of views drawn.
        std::vector<std::vector<std::string>> out;
        bool in = false;
        for (const auto& s : log.steps) {
            if (s == "SD_vBeginViewport()") {
                out.emplace_back();
                in = true;
            } else if (s == "SD_vEndViewport()") {
                in = false;
            } else if (in) {
                out.back().push_back(s);
            }
        }
        return out;
    }
    static bool Has(const std::vector<std::string>& steps, const std::string& s) {
        for (const auto& x : steps)
            if (x == s) return true;
        return false;
    }
    // Records whether player 0's golfer was hidden while the characters were drawn.
    void WatchHidden() {
        log.run = [this](const std::string& s) {
            // A prefix test, so it matches whatever argument the step carries. Bit 0 of the flags
            // is the hidden bit, and one entry is added for each time the characters are drawn.
            if (s.rfind("Character_RenderAll(", 0) == 0)
                hiddenWhileDrawn.push_back((golfers[0].flags & 1u) != 0);
            return false;
        };
    }

    xViewControllerData saved[4];
    TCharacter golfers[4];
    std::vector<bool> hiddenWhileDrawn;
};

TEST_F(Render, FullViewsGetTheWholePassAuxiliaryViewsAReducedOne) {
    // View 0 is a full view and view 2 an auxiliary one; the lists below come in drawing order.
    Activate({0, 2});
    GO_vRenderInGame();
    const auto views = Views();
    // Stops the test here if a view is missing, before the lists are indexed.
    ASSERT_EQ(views.size(), 2u);
    for (const char* s : {"Ter_RenderHole(v)", "PS_vSimulateAll(v)", "Grass_vRender()", "TARGET_RenderMarker(p)",
                          "GLW_vRenderGlows(view)", "SW_vUIUpdateIK(p)", "Character_RenderAll(0)"}) {
        EXPECT_TRUE(Has(views[0], s)) << s;
        EXPECT_FALSE(Has(views[1], s)) << s;
    }
    // The reduced pass still draws characters and particles, but with 4 as the character argument
    // where the full view passes 0.
    EXPECT_TRUE(Has(views[1], "Character_RenderAll(4)"));
    EXPECT_TRUE(Has(views[1], "PS_vRenderAll(v)"));
    EXPECT_EQ(log.steps.front(), "SD_vBeginFrame()");
    EXPECT_EQ(log.steps.back(), "SD_vEndFrame()");
}

TEST_F(Render, AnInactiveViewIsSkippedWithItsHooks) {
    Activate({1, 3});
    GO_vRenderInGame();
    EXPECT_EQ(Views().size(), 2u);
    // Two rather than four: an inactive view does not even get its begin and end hooks.
    EXPECT_EQ(log.Count("SD_vBeginViewport()"), 2);
    EXPECT_EQ(log.Count("SD_vEndViewport()"), 2);
}

TEST_F(Render, GreenMorphDrawsNoGridNoBreakLineNoBallsAndHidesTheGolfer) {
    Activate({0});
    SetGolferStates(10);
    WatchHidden();
    GO_vRenderInGame();
    const auto v = Views().at(0);
    for (const char* s : {"GR_UpdateGreenGrid(v)", "GR_DrawGreenGrid(v)", "GR_DrawGreenGridDots(v)", "BreakLine_Render(v)",
                          "DynObj_RenderBalls(v)"})
        EXPECT_FALSE(Has(v, s)) << s;
    // A single true also says that the characters were drawn exactly once, with the golfer hidden
    // at that moment.
    EXPECT_EQ(hiddenWhileDrawn, std::vector<bool>{true});
    EXPECT_EQ(golfers[0].flags & 1u, 0u);  // shown again after the view

    log.steps.clear();
    // The samples pile up from one render to the next, so the old one must go before the second
    // comparison.
    hiddenWhileDrawn.clear();
    SetGolferStates(22);  // the hole-history fly-by draws the ball trace
    GO_vRenderInGame();
    EXPECT_TRUE(Has(Views().at(0), "BallTraceLine_Render()"));
    EXPECT_TRUE(Has(Views().at(0), "DynObj_RenderBalls(v)"));
    EXPECT_EQ(hiddenWhileDrawn, std::vector<bool>{false});
}

// One row sets the mode type, the pause word and the golfers' state, and says whether the golfer
// is hidden while drawn.
struct HideCase {
    int32_t modeType;
    int32_t pause;
    int32_t state;
    bool hidden;
};

class HideTest : public Render, public ::testing::WithParamInterface<HideCase> {};

TEST_P(HideTest, GolferHiddenWhilePausedExceptInPracticeAndTheStarChallenge) {
    const HideCase& c = GetParam();
    Activate({0});
    SetModeType(c.modeType);
    gg.pauseWord = c.pause;
    SetGolferStates(c.state);
    WatchHidden();
    GO_vRenderInGame();
    EXPECT_EQ(hiddenWhileDrawn, std::vector<bool>{c.hidden});
}

// Pausing hides the golfer in mode 0 but not in 9 or 28. State 25 works the other way round: it
// hides the golfer in 9 and 28 and leaves him shown in mode 0.
INSTANTIATE_TEST_SUITE_P(Table, HideTest,
                         ::testing::Values(HideCase{0, 0, 0, false}, HideCase{0, 1, 0, true},  // stroke play, paused
                                           HideCase{9, 1, 0, false}, HideCase{9, 0, 25, true},  // practice: placing the ball
                                           HideCase{28, 1, 0, false}, HideCase{28, 0, 25, true},
                                           HideCase{0, 0, 25, false}));

TEST_F(Render, ACutSceneDrawsNoShadowsAndNoInterface) {
    Activate({0});
    SetNumPlayers(2);
    GO_vRenderInGame();
    // Two players give two shadow textures and two ground shadows, which proves that these steps
    // happen normally before the cut-scene is shown to drop them.
    EXPECT_EQ(log.Count("shadowGenerateTexture(c, 0, 0)"), 2);
    EXPECT_EQ(log.Count("shadowRenderMapToGround(PlayerCharacter(i), 0, 0)"), 2);
    EXPECT_TRUE(log.Has("GO_vRenderZifTest()"));

    log.steps.clear();
    CutSceneDBManager::ms_Singleton->SetRunning(1);
    GO_vRenderInGame();
    EXPECT_FALSE(log.Has("shadowGenerateTexture(c, 0, 0)"));
    EXPECT_FALSE(log.Has("shadowRenderMapToGround(PlayerCharacter(i), 0, 0)"));
    EXPECT_FALSE(log.Has("SkeletalObject_ShadowAll()"));
    EXPECT_FALSE(log.Has("GO_vRenderZifTest()"));
    // The manager is a singleton that outlives the test, and TearDown does not reset it.
    CutSceneDBManager::ms_Singleton->SetRunning(0);
}

TEST_F(Render, ShadowlessAndClippedCharactersCastNone) {
    Activate({0});
    SetNumPlayers(3);
    // Three players take part and one shadow is expected: player 1 is asleep, player 2 is hidden
    // by the green camera of the view that follows it, and player 0 is left.
    golfers[1].flags = kCharacterAsleep;
    // Player 2 is the one view 0 follows, and the green camera hides the golfer it follows.
    gg.numberOfPlayers = 3;
    const int32_t view = GetGamePlayer(2)->viewIndex;
    GetGamePlayer(2)->viewIndex = 0;
    gViewControllers[0].eActivePlayer = 2;
    gViewControllers[0].sCameraController.m_Mode = CAMMODE_GREEN;
    gViewControllers[0].sCameraController.m_Settings.m_pCurLink = nullptr;
    GO_vRenderInGame();
    EXPECT_EQ(log.Count("shadowGenerateTexture(c, 0, 0)"), 1);
    // The view index belongs to the game player, not to the view controllers that TearDown
    // restores, so it is put back here.
    GetGamePlayer(2)->viewIndex = view;
}

TEST_F(Render, TheFirstFrameOfAHoleDrawsNoScene) {
    uint8_t first = 1;
    // The flag works in both directions: it tells the call that this is a hole's first frame, and
    // the call clears it, so the same variable makes the second call draw the scene.
    GO_vRenderSceneForMainLoop(&first);
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(log.Has("GO_vRenderInGame()"));
    // Skipping the scene does not skip the frame: events are still processed and the frame is
    // still ended.
    EXPECT_TRUE(log.Has("SitDev_ProcessEventQueue()"));
    EXPECT_TRUE(log.Has("Displ_FrameEnd()"));
    log.steps.clear();
    GO_vRenderSceneForMainLoop(&first);
    EXPECT_TRUE(log.Has("GO_vRenderInGame()"));
}

TEST_F(Render, FrontEndFramesMarkTheFrontEndAndUploadItsTextures) {
    gg.mode = GS_FE_RUN;
    // Set to the opposite of what is expected, so that the 1 below must come from the render call.
    // The club-house frame later has to turn it back to 0.
    _InFrontend = 0;
    GO_vRenderSceneForMainLoop(nullptr);
    EXPECT_EQ(_InFrontend, 1);
    EXPECT_TRUE(log.Has("GO_vRenderZifTest()"));
    EXPECT_TRUE(log.Has("Character_ManageGolfersStaticTexturesUploadFE()"));
    EXPECT_FALSE(log.Has("Character_ManageGolfersStaticTexturesUpload()"));
    log.steps.clear();
    gg.mode = GS_CLUBHOUSE;
    GO_vRenderSceneForMainLoop(nullptr);
    EXPECT_EQ(_InFrontend, 0);
    EXPECT_TRUE(log.Has("GO_vRenderClubHouse()"));
}

TEST_F(Render, ExternalRenderFollowsTheMode) {
    // Pairs each mode with the step its render must begin with; loading a hole starts with the
    // same step as the front end.
    for (auto [mode, first] : std::vector<std::pair<int32_t, std::string>>{
             {GS_IG_PLAY_HOLE, "GO_vRenderInGame()"}, {GS_CLUBHOUSE, "GO_vRenderClubHouse()"},
             {GS_FE_RUN, "GO_vRenderZifTest()"}, {GS_IG_LOAD_HOLE, "GO_vRenderZifTest()"}}) {
        log.steps.clear();
        gg.mode = mode;
        GO_vRenderFEExt();
        ASSERT_FALSE(log.steps.empty());
        EXPECT_EQ(log.steps.front(), first) << mode;
        // This entry point draws without starting a display frame of its own.
        EXPECT_FALSE(log.Has("Displ_FrameStart()"));
    }
}

}  // namespace
