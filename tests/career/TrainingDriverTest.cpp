// The training-event driver: the tutorial's lessons, their texts and speech, the sub-screens, applying a
// training event and placing the ball after the hole loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/GameModeDriverTrainingEvent.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "tests/career/AwardsFixture.h"

namespace {

struct Recorder : TutorialOutput {
    std::vector<std::string> ints;
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<int> lines;
    void SetVariable(const char* name, int32_t value) override { ints.push_back(std::string(name) + "=" + std::to_string(value)); }
    void SetVariable(const char* name, const char* text) override { texts.emplace_back(name, text); }
    void StartComment(uint16_t line) override { lines.push_back(line); }
    std::string Text(const std::string& name) const {
        for (const auto& t : texts)
            if (t.first == name) return t.second;
        return "<none>";
    }
};

class TrainingDriverTest : public AwardsTest {
protected:
    void SetUp() override {
        AwardsTest::SetUp();
        kept_ = gTutorialOutput;
        gTutorialOutput = &rec_;
        d().Reset();
    }
    void TearDown() override {
        gTutorialOutput = kept_;
        Locale_SetLanguage(static_cast<Locale_Language_e>(0));
        d().Reset();
        d().m_tutorialMode = 0;
        AwardsTest::TearDown();
    }
    static GameModeDriverTrainingEvent& d() { return trainingEventModeDriver; }
    Recorder rec_;
    TutorialOutput* kept_ = nullptr;
};

// After Reset: no event, lesson 0 at sub-screen 0, and the six lessons with their positions scaled by 32
// and truncated, their counts and their first sub-screens counted over all lessons.
TEST_F(TrainingDriverTest, ResetBuildsTheSixLessons) {
    EXPECT_EQ(d().m_trainingEvent, nullptr);
    EXPECT_EQ(d().m_lesson, 0);
    EXPECT_EQ(d().m_subScreen, 0);
    EXPECT_EQ(d().m_textShowing, 0);
    struct Row {
        const char* name;
        uint8_t type;
        int16_t x, y, z;
        int32_t first;
    };
    const Row rows[6] = {{"Full", 1, 11104, 1600, 1168, 0},       {"Aim", 1, -4172, 960, -473, 5},
                         {"Draw", 1, 4960, 960, -400, 7},         {"Fade", 1, 4960, 960, -400, 8},
                         {"Partial", 3, -4938, 960, 228, 9},      {"Putting", 0, -7353, 960, 211, 10}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto& l = d().m_lessons[i];
        EXPECT_STREQ(l.m_name, rows[i].name);
        EXPECT_EQ(l.type, rows[i].type);
        EXPECT_EQ(int16_t(l.position[0]), rows[i].x);
        EXPECT_EQ(int16_t(l.position[1]), rows[i].y);
        EXPECT_EQ(int16_t(l.position[2]), rows[i].z);
        EXPECT_EQ(l.m_firstSubScreen, rows[i].first);
        EXPECT_EQ(l.m_index, i);
        EXPECT_EQ(l.hole, 6);
        EXPECT_EQ(l.value, 2);
        EXPECT_EQ(l.state, 0);
    }
    EXPECT_STREQ(d().m_lessons[4].m_clipPath, "iHud.instruction.Approach._visible");
    const GameModeDriverTrainingEvent::TutorialEvent fresh;
    EXPECT_EQ(fresh.type, 6);
    EXPECT_EQ(fresh.state, 1);
    EXPECT_EQ(fresh.value, 0);
}

// Speech starts on every sub-screen but the very first (lesson 0, sub-screen 0); French lines are 16 on.
TEST_F(TrainingDriverTest, LessonTextsSpeechAndCallout) {
    struct Case {
        int lesson, sub, language;
        std::vector<int> lines;
        const char* body;
        const char* callout;
    };
    const Case cases[] = {
        {0, 0, 0, {}, "UI_WiiTutorial_TextFull0", "1 UI_of 5  UI_Next1"},
        {1, 1, 0, {6}, "UI_WiiTutorial_TextAim1", "2 UI_of 2  UI_practice"},
        {1, 1, 1, {22}, "UI_WiiTutorial_TextAim1", "2 UI_of 2  UI_practice"},
        {5, 5, 0, {15}, "UI_WiiTutorial_TextPutting5", "6 UI_of 6  UI_practice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lesson << "/" << c.sub << " language " << c.language);
        rec_ = Recorder{};
        Locale_SetLanguage(static_cast<Locale_Language_e>(c.language));
        d().m_lesson = c.lesson;
        d().m_subScreen = c.sub;
        d().SetupTutorialTextAndAudio();
        EXPECT_EQ(rec_.lines, c.lines);
        EXPECT_EQ(rec_.ints, std::vector<std::string>{std::string(d().m_lessons[c.lesson].m_clipPath) + "=1"});
        EXPECT_EQ(rec_.Text("iHud.instruction.txtTitle"),
                  std::string("UI_WiiTutorial_Title") + d().m_lessons[c.lesson].m_name);
        EXPECT_EQ(rec_.Text("iHud.instruction.txtBody"), c.body);
        EXPECT_EQ(rec_.Text("iHud.instruction.txtCallout"), c.callout);
    }
}

TEST_F(TrainingDriverTest, SubScreensAdvanceWithinTheLessonAndStepBackFromItsEnd) {
    d().m_lesson = 2;  // one sub-screen
    d().m_subScreen = 0;
    EXPECT_FALSE(d().AdvanceSubScreen());
    d().m_lesson = 0;  // five
    d().m_subScreen = 3;
    EXPECT_TRUE(d().AdvanceSubScreen());
    EXPECT_FALSE(d().AdvanceSubScreen());
    struct Case {
        int from, to;
    };
    for (const Case& c : {Case{7, 3}, Case{5, 3}, Case{4, 4}, Case{0, 0}}) {
        d().m_subScreen = c.from;
        d().SetLastSubscreen();
        EXPECT_EQ(d().m_subScreen, c.to) << "from " << c.from;
    }
    // From count - 2 the next advance lands on the last sub-screen.
    d().m_subScreen = 7;
    d().SetLastSubscreen();
    EXPECT_TRUE(d().AdvanceSubScreen());
    EXPECT_EQ(d().m_subScreen, 4);
}

// The tutorial seats golfer 0 as a guest; a menu training event the profile's created golfer. Either
// way one human player, with only the event's round hole selected and current.
TEST_F(TrainingDriverTest, ApplyingATrainingEventSetsUpOnePlayerOnItsHole) {
    d().SetMode(1);
    EXPECT_EQ(d().m_trainingEvent, &d().m_lessons[0]);
    EXPECT_EQ(gg.numberOfPlayers, 1);
    EXPECT_EQ(USERMgr()->GetRoundPlayers().mNumPlayers, 1);
    EXPECT_EQ(USERMgr()->GetRoundPlayers().mPlayers[0].mIsGuest, 1);
    EXPECT_EQ(gg.golfer[0], 0);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(game().IsHoleSelected(i), i == 6) << i;
    EXPECT_EQ(game().GetCurrentHoleIndex(), 6);

    d().SetMode(0);
    TrainingEvent menu{};
    menu.course = 0;
    menu.hole = 2;
    menu.type = 6;
    d().SetTrainingData(&menu);
    EXPECT_EQ(gg.golfer[0], 61);
    EXPECT_EQ(game().GetCurrentHoleIndex(), 2);
}

// The training-events menu is reached through a profile select that clears every valid flag. Starting an
// event from the menu puts the loaded profile back in the game, so the round's passed event and confidence
// are saved after it; the tutorial's guest golfer and a player 0 without a loaded profile stay out.
TEST_F(TrainingDriverTest, StartingAMenuEventPutsTheLoadedProfileInTheGameSoItIsSavedAfterTheRound) {
    UserManager* users = USERMgr();
    UserInfo* player0 = users->GetUserInfo(0);
    ASSERT_NE(player0, nullptr);
    const uint8_t present = player0->mPresent, valid = player0->mValid;
    TrainingEvent menu{};
    menu.hole = 2;
    menu.type = 6;
    struct Case {
        const char* what;
        uint8_t tutorial, loaded, inGame;
    };
    for (const Case& c : {Case{"a menu event", 0, 1, 1}, Case{"no loaded profile", 0, 0, 0},
                          Case{"the tutorial", 1, 1, 0}}) {
        SCOPED_TRACE(c.what);
        player0->mPresent = c.loaded;
        users->ResetUsersValidStatus();
        users->ClearNeedToSaveStates();
        d().m_tutorialMode = c.tutorial;
        d().m_trainingEvent = &menu;
        d().StartEvent();
        EXPECT_EQ(player0->mValid, c.inGame);
        users->FrontEndInit();
        EXPECT_EQ(users->SaveUserAfterGameCompletion(), c.inGame ? 2 : 0);
    }
    // No event set: nothing starts and the profile stays out.
    player0->mPresent = 1;
    users->ResetUsersValidStatus();
    d().m_tutorialMode = 0;
    d().m_trainingEvent = nullptr;
    d().StartEvent();
    EXPECT_EQ(player0->mValid, 0);
    player0->mPresent = present;
    player0->mValid = valid;
}

// The ball is dropped at the event's position; without ground there, or with type 6, nothing changes.
TEST_F(TrainingDriverTest, TheBallIsPlacedOnlyWhenItCanBeDropped) {
    GamePlayer* gp = GetGamePlayer(0);
    gp->shot.ball.terrain = Ter_gTerrainGameDataMgr.GetTGD();
    struct Case {
        const char* what;
        uint8_t type;
        float x;
        bool placed;
    };
    for (const Case& c : {Case{"on the fairway", 3, 60.0f, true}, Case{"off the terrain", 3, 900.0f, false},
                          Case{"type 6", 6, 60.0f, false}}) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < 4; ++k) gp->shot.startPosition[k] = -1.0f;
        gp->shot.shotType = 1;
        TrainingEvent e{};
        e.type = c.type;
        e.position[0] = static_cast<int16_t>(c.x * 32.0f);
        e.position[1] = 0;
        e.position[2] = 0;
        d().m_trainingEvent = &e;
        d().PostHoleLoadInit();
        if (c.placed) {
            EXPECT_FLOAT_EQ(gp->shot.startPosition[0], 60.0f);
            EXPECT_EQ(gp->shot.shotType, 3);
        } else {
            EXPECT_EQ(gp->shot.startPosition[0], -1.0f);
            EXPECT_EQ(gp->shot.shotType, 1);
        }
        d().m_trainingEvent = nullptr;
    }
    // After Reset no event is set: nothing is read.
    d().Reset();
    d().PostHoleLoadInit();
    EXPECT_EQ(gp->shot.shotType, 1);
}

}  // namespace
