// Shot-type cycling: the default orders, mini golf, a forced type, the club on the green, the
// all-on-green flag, a corrupt type and the stance reset.
#include <algorithm>

#include "ai/AICore.h"
#include "ai/ShotType.h"
#include "modes/GameModeTutorial.h"
#include "tests/event/HubFixture.h"

namespace {

// The training event forces the shot type of its current record's kind.
class ForcingMode : public GameModeTrainingEvent {
public:
    ForcingMode() { m_record = &record; }
    TrainingEvent record{0, 0, 6, 0, 0, 0, {}};
};

}  // namespace

class ShotTypeTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        Course();
        for (int t = 0; t < 6; ++t) Shot()->defaultClub[t] = 10 + t;
        core().Init();
    }
    void TearDown() override {
        core().Close();
        HubTest::TearDown();
    }
    static AICore& core() { return *AICore::ms_Singleton; }
};

TEST_F(ShotTypeTest, DefaultOrders) {
    struct Case {
        float x;  // where the ball lies: 25 fairway with no chip (too far), 60 green, 45 fairway near enough
        int32_t lie;
        ShotType_t prev[7], next[7];  // by type 0-5 and a corrupt 6
    } cases[] = {
        {60.0f, kLieGreen, {2, 2, 3, 0, 1, 3, 1}, {3, 4, 0, 2, 3, 0, 1}},
        {15.0f, kLieFairway, {2, 5, 5, 4, 1, 3, 1}, {3, 4, 1, 5, 3, 1, 1}},
        {45.0f, kLieFairway, {2, 2, 5, 4, 1, 3, 1}, {3, 4, 1, 5, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        Ball(0, c.x, 0.0f, c.lie);
        for (ShotType_t t = 0; t < 7; ++t) {
            EXPECT_EQ(PrevDefaultShotType(t, 0), c.prev[t]) << c.x << " type " << t;
            EXPECT_EQ(NextDefaultShotType(t, 0), c.next[t]) << c.x << " type " << t;
        }
    }
}

TEST_F(ShotTypeTest, MiniGolfAndForcedTypes) {
    Ball(0, 25.0f, 0.0f, kLieFairway);
    ASSERT_TRUE(GameMgr()->CreateGameMode(36));
    Shot()->shotType = 1;
    GetShotType(0, false);
    EXPECT_EQ(Shot()->shotType, 0);
    Shot()->shotType = 1;
    GetShotType(0, true);
    EXPECT_EQ(Shot()->shotType, 0);

    ForcingMode mode;
    mode.SetGameData(GameMgr()->GetGameData());
    GameMgr()->SetGameModeForTest(&mode);
    GameMgr()->CreateGameMode(0);
    GameMgr()->SetGameModeForTest(&mode);
    const struct {
        uint8_t forced;
        bool previous;
        ShotType_t expected;
    } cases[] = {{4, false, 4}, {4, true, 4}, {6, false, 4}, {6, true, 5}, {9, false, 4}, {255, true, 5}};
    for (const auto& c : cases) {
        mode.record.type = c.forced;
        Shot()->shotType = 1;
        diag_.clear();
        GetShotType(0, c.previous);
        EXPECT_EQ(Shot()->shotType, c.expected) << int(c.forced);
        EXPECT_EQ(Shot()->club, Shot()->defaultClub[c.expected]);
        EXPECT_EQ(diag_.contains("no shot type"), c.forced != 6 && c.forced > 5) << int(c.forced);
    }
    GameMgr()->SetGameModeForTest(nullptr);
}

TEST_F(ShotTypeTest, OnTheGreenAPuttTakesThePutterAndOtherTypesKeepTheClub) {
    Ball(0, 60.0f, 0.0f, kLieGreen);
    Shot()->shotType = 2;
    Shot()->club = 18;
    GetShotType(0, false);  // chip -> putt
    EXPECT_EQ(Shot()->shotType, 0);
    EXPECT_EQ(Shot()->club, kExpertPutter) << "not the remembered club " << Shot()->defaultClub[0];
    EXPECT_EQ(gViewControllers[0].bAllPlayersOnGreen, 1);
    // The human's putt starts the advice phantom on a copy of the shot.
    EXPECT_EQ(core().m_phantomActive, 1);
    EXPECT_EQ(core().m_phantomRecord->shotType, 0);
    EXPECT_EQ(core().m_phantomRecord->club, kExpertPutter);
    core().ReleasePhantom();
    Shot()->shotType = 5;
    Shot()->club = 20;
    GetShotType(0, true);  // flop -> pitch
    EXPECT_EQ(Shot()->shotType, 3);
    EXPECT_EQ(Shot()->club, 20);
    EXPECT_EQ(core().m_phantomActive, 0) << "only from the chip";
}

TEST_F(ShotTypeTest, APhantomAtWorkIsNotStartedAgain) {
    Ball(0, 60.0f, 0.0f, kLieGreen);
    Shot()->shotType = 2;
    GetShotType(0, false);  // chip -> putt: the phantom starts
    ASSERT_EQ(core().m_phantomActive, 1);
    core().m_phantomReady = 1;  // it has its answer
    core().m_phantomFrames = 7;
    Shot()->shotType = 2;
    GetShotType(0, false);
    EXPECT_EQ(core().m_phantomReady, 1) << "a new phantom would start without an answer";
    EXPECT_EQ(core().m_phantomFrames, 7);
    core().ReleasePhantom();
    Shot()->shotType = 2;
    GetShotType(0, false);  // released: the next chip -> putt starts a fresh one
    EXPECT_EQ(core().m_phantomActive, 1);
    EXPECT_EQ(core().m_phantomReady, 0);
    EXPECT_EQ(core().m_phantomFrames, 0);
}

TEST_F(ShotTypeTest, AnotherPlayerOffTheGreenClearsTheAllOnGreenFlag) {
    Players(2);
    Ball(0, 60.0f, 0.0f, kLieGreen);
    Ball(1, 25.0f, 0.0f, kLieFairway);
    Shot()->shotType = 0;
    GetShotType(0, false);
    EXPECT_EQ(gViewControllers[0].bAllPlayersOnGreen, 0);
    GetGamePlayer(1)->viewIndex = 1;  // in another view it does not count
    Shot()->shotType = 0;
    GetShotType(0, false);
    EXPECT_EQ(gViewControllers[0].bAllPlayersOnGreen, 1);
}

TEST_F(ShotTypeTest, ACorruptTypeBecomesAFullSwingAndTheStanceResets) {
    Ball(0, 25.0f, 0.0f, kLieFairway);
    Shot()->shotType = 9;
    Shot()->ballInStance = 0.4f;
    Shot()->stance = -0.6f;
    GetShotType(0, false);
    EXPECT_EQ(Shot()->shotType, 1);
    EXPECT_EQ(Shot()->club, Shot()->defaultClub[1]);
    EXPECT_EQ(Shot()->rememberedShotType, 1);
    EXPECT_EQ(Shot()->ballInStance, 0.0f);
    EXPECT_EQ(Shot()->stance, 0.0f);
    EXPECT_EQ(Hints(), (std::vector<int32_t>{229, 231}));
}
