// The sample disc's scorecard and end-of-round movies: the round's root movie loads them into their
// clips; the scorecard's absolute texts and the screen's own ("/scor/scor/...") reach the same clip, and
// the end-of-round menus show their levels and answer the screen; the ball choice shows its two balls.
#include <fstream>
#include <sstream>

#include "course/HoleLoader.h"
#include "hud/UIEndGame.h"
#include "hud/UIScoreCard.h"
#include "hud/UIShotSelect.h"
#include "tests/hud/HudFixture.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifStreamSupport.h"

namespace {

std::string Source(const std::string& path) {
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CardMovies : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        TG_vInitModule();
        gHudMovie = HudMovie_Default();
        for (const char* path : {"data/ui/round_root.zfx", "data/movies/round/scorecard.zfx",
                                 "data/movies/round/endgame.zfx", "data/movies/round/shotselect.zfx"}) {
            std::vector<uint8_t> bytes;
            std::string error;
            ASSERT_TRUE(zfxw::CompileMovie(Source(path), path, bytes, error)) << error;
            kept_.push_back(std::make_unique<GameBlock>(bytes));
            int32_t slot = -1;
            ASSERT_TRUE(LoadZFXFromBinary(kept_.back()->data(), kept_.back()->size(), slot, true)) << path;
        }
        for (int i = 0; i < 6; ++i) ZIF_vUpdate(20);
        HoleLoader_ResetQueueNextHole();
    }
    void TearDown() override {
        gUIScoreCard.mState = ZifScreenSubscriber::kClosed;
        HudTest::TearDown();
        TG_vCloseModule();
    }
    static bool IsClip(const std::string& path) {
        ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path.c_str(), true, true);
        ZifHold(v);
        const bool clip = v != nullptr && v->isCIH(0);
        ZifRelease(v);
        return clip;
    }
    static std::string TextOf(const char* path) {
        ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path, true, true);
        ZifHold(v);
        char buffer[256];
        const std::string s = v != nullptr ? v->toString(buffer, sizeof buffer) : "";
        ZifRelease(v);
        return s;
    }
    static float Number(const char* path) {
        float v = -1.0f;
        ZifGetInternalVariable(path, &v);
        return v;
    }
    std::vector<std::unique_ptr<GameBlock>> kept_;
};

TEST_F(CardMovies, TheCardsClipsAreThereAndHiddenUntilTheScreensOpen) {
    for (const char* clip : {"iScoreCard.scoreCardClip.scoreLineClip4.score9", "iScoreCard.clipCommon.viewCard",
                             "iScoreCard.clipCommon.viewContinue", "iScoreCard.skinLeaderClip",
                             "iScoreCard.leaderClip.linePlayer", "iScoreCard.challengeClip", "iScoreCard.skillsClip",
                             "iEndGame.level3.menu.m7", "iEndGame.skills", "scor", "endg"})
        EXPECT_TRUE(IsClip(clip)) << clip;
    EXPECT_EQ(Number("iScoreCard._visible"), 0);
    EXPECT_EQ(Number("iEndGame._visible"), 0);
}

TEST_F(CardMovies, TheScreensOwnTextsAndTheAbsoluteOnesMeetInTheCard) {
    GetGamePlayer(0)->hole.strokes[0] = 3;
    GameMgr()->GetGameData()->currentHoleIndex = 1;
    GameMgr()->GetGameData()->SetHoleAsSelected(0, 1);
    GamePlayerMgr()->mNumPlayers = 1;
    gUIScoreCard.mViews[0] = 1;
    gUIScoreCard.mCurrentView = 0;
    gUIScoreCard.mFirstHole = 0;
    gUIScoreCard.UpdateData();
    EXPECT_EQ(TextOf("iScoreCard.scoreCardClip.txtScoreHeading1"), "1");
    EXPECT_EQ(TextOf("iScoreCard.scoreCardClip.scoreLineClip1.score1.txtScore1"), "3");
    EXPECT_EQ(TextOf("iScoreCard.scoreCardClip.scoreLineClip1.txtScoreC"), "3");
    GameMgr()->GetGameData()->SetHoleAsSelected(0, 0);
    GetGamePlayer(0)->hole.strokes[0] = 0;
}

TEST_F(CardMovies, OpeningTheCardFillsItAndShowsTheViewsLayout) {
    gUIScoreCard.mViews[0] = 4;
    gUIScoreCard.mMovieDispMode = 4;
    gUIScoreCard.mDismissed = 1;
    gHudMovie->Call("gotoAndPlay", "scor", "open");
    ZIF_vUpdate(20);
    EXPECT_EQ(gUIScoreCard.mDismissed, 0) << "the movie's ud refilled the card";
    EXPECT_EQ(Number("iScoreCard.skinLeaderClip._visible"), 1);
    EXPECT_EQ(Number("iScoreCard.leaderClip._visible"), 0);
    gUIScoreCard.mViews[0] = 0;
}

TEST_F(CardMovies, TheEndOfRoundMenusShowTheirLevelsAndAnswerTheScreen) {
    gHudMovie->Call("ShowMenu2", "iEndGame");
    EXPECT_EQ(Number("iEndGame.level2._visible"), 1);
    EXPECT_EQ(Number("iEndGame.level1._visible"), 0);
    gHudMovie->Call("HideSkillsButtons", "iEndGame");
    EXPECT_EQ(Number("iEndGame.skills._visible"), 0);
}

TEST_F(CardMovies, TheBallChoiceShowsBothBallsFromAPull) {
    std::snprintf(gUIShotSelect.mFirstName, sizeof gUIShotSelect.mFirstName, "Ann");
    std::snprintf(gUIShotSelect.mSecondName, sizeof gUIShotSelect.mSecondName, "Bea");
    gUIShotSelect.mCursor.mItems = gUIShotSelect.ComputedArray();
    gUIShotSelect.mNbrElems = 2;
    gUIShotSelect.mLevels[0] = {nullptr, reinterpret_cast<const UIMenuItemBaseSrc*>(&gUIShotSelect), 2, 0, 0};
    gUIShotSelect.mDepth = 1;
    gHudMovie->Call("ShowBasicMenu", "ishts");
    gHudMovie->Call("UpdateMenuItems", "ishts");
    EXPECT_EQ(Number("ishts.menu._visible"), 1);
    EXPECT_EQ(TextOf("ishts.menu.m0.n"), "Bea") << "item 0 is the partner's ball";
    EXPECT_EQ(TextOf("ishts.menu.m1.n"), "Ann");
    gUIShotSelect.mDepth = 0;
    gUIShotSelect.mNbrElems = 0;
}

}  // namespace
