// The confidence model: its saved layout, score to confidence, the hole and shot histories, the shot
// score on a terrain hole, the overall value, the training events and the checks of a saved block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "ai/Confidence.h"
#include "ai/ShotRiskCalculator.h"
#include "game/CourseTable.h"
#include "career/UserInfoImage.h"
#include "tests/ai/AIFixture.h"
#include "tests/support/ProfileSetup.h"
#include "tests/support/DiagCapture.h"

namespace {

using ai_test::AITest;

std::unique_ptr<Confidence> Fresh() {
    auto c = std::make_unique<Confidence>();
    c->Init();
    return c;
}

const uint8_t* Bytes(const Confidence& c) {
    return reinterpret_cast<const uint8_t*>(&c);
}

TEST(ConfidenceLayout, InitWritesTheSavedBytesAtTheirOffsets) {
    auto c = Fresh();
    const uint8_t* b = Bytes(*c);
    // Course 1, hole 2: 2088 + 2 x 116.
    const size_t hole = 2088 + 232;
    EXPECT_EQ(static_cast<int8_t>(b[hole + 5]), -7) << "worst";
    const uint8_t best[4] = {0x00, 0x70, 0x00, 0x00};  // score 7 in bits 20-23, strokes 0
    EXPECT_EQ(std::memcmp(b + hole + 108, best, 4), 0);
    EXPECT_EQ(b[hole + 112], 2) << "ring index";
    EXPECT_EQ(b[39672 + 9 * 3 + 8], 4) << "shot-type ring index";
    // Training event 9: type 6, state 1 (free).
    EXPECT_EQ(b[39868 + 12 * 9 + 2], 6);
    EXPECT_EQ(b[39868 + 12 * 9 + 4], 1);

    c->overallConfidence = 0x01020304;
    c->shotConfidence = -2;
    c->training.events[0].position[1] = -32;
    c->buffer[4].Set(5, 25, 200);
    const uint8_t overall[4] = {1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(b + 39852, overall, 4), 0);
    const uint8_t minusTwo[4] = {0xFF, 0xFF, 0xFF, 0xFE};
    EXPECT_EQ(std::memcmp(b + 39840, minusTwo, 4), 0);
    EXPECT_EQ(b[39868 + 8], 0xFF);
    EXPECT_EQ(b[39868 + 9], 0xE0);
    // Shot record 4 of the buffer: its u16 at 18 = type | club << 3 | power << 8.
    EXPECT_EQ(b[39728 + 80 + 18], 200);
    EXPECT_EQ(b[39728 + 80 + 19], 5 | 25 << 3);
}

TEST(ConfidenceScores, ScoreToConfidenceWithParClamped) {
    struct Case {
        int32_t s, par, conf;
    } cases[] = {
        {0, 4, 70},  {-1, 4, 80}, {-2, 4, 90}, {3, 4, 40}, {1, 3, 61}, {-1, 3, 85},
        {-1, 2, 100}, {1, 10, 0},
        // Pars beyond 2..10 count as the nearest (11 would divide by zero).
        {1, 11, 0}, {-1, 1, 100}, {1, 0, 62},
    };
    for (const Case& k : cases) EXPECT_EQ(Confidence_ScoreToConfidence(k.s, k.par), k.conf) << k.s << " par " << k.par;
    EXPECT_EQ(ConfHoleWordScore(ConfHoleWordWith(0xAB00CDEFu, 15, -7)), -7);
    EXPECT_EQ(ConfHoleWordStrokes(ConfHoleWordWith(0xAB00CDEFu, 15, -7)), 15);
    EXPECT_EQ(ConfHoleWordWith(0xAB00CDEFu, 15, -7) & 0xFF00FFFFu, 0xAB00CDEFu) << "other bits kept";
}

class ConfidenceTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        c = Fresh();
        GameMgr()->GetGameData()->currentCourse = 2;
        GameMgr()->GetGameData()->currentHoleIndex = 3;
    }
    // Commits a hole score to par on course 2, hole 3 (the test's par is whatever the course table gives).
    void CommitToPar(int32_t s) {
        c->CommitScoreConfidenceBuffer(2, 3, GM_GetHolePar(2, 3) + s, 0);
    }
    std::unique_ptr<Confidence> c;
};

TEST_F(ConfidenceTest, HoleHistoryWeightsTheRecentScoresTheBestAndTheWorst) {
    const int32_t par = GM_GetHolePar(2, 3);
    EXPECT_EQ(c->ComputeHoleHistoryConfidence(2, 3), 0) << "never played";
    CommitToPar(1);
    const ConfHoleRecord& h = c->holes[2][3];
    EXPECT_EQ(h.attempts, 1);
    EXPECT_EQ(h.ringIndex, 0) << "the first score goes to slot 0";
    EXPECT_EQ(h.worst, 1);
    EXPECT_EQ(ConfHoleWordScore(h.bestWord), 1);
    // First attempt: L = 1 + 2/2 = 2; conf(s)/2 + conf(best)/4 + conf(worst)/4.
    const int32_t k = Confidence_ScoreToConfidence(1, par);
    EXPECT_EQ(c->ComputeHoleHistoryConfidence(2, 3), k / 2 + k / 4 + k / 4);
    EXPECT_EQ(c->holeConfidence, k / 2 + k / 4 + k / 4);

    CommitToPar(-1);
    CommitToPar(2);
    CommitToPar(0);
    EXPECT_EQ(h.attempts, 4);
    EXPECT_EQ(h.worst, 2);
    EXPECT_EQ(ConfHoleWordScore(h.bestWord), -1);
    EXPECT_EQ(c->GetCurrHoleHistoryScore(0, -3, 3, 0), 0);
    EXPECT_EQ(c->GetCurrHoleHistoryScore(1, -3, 3, 0), 2);
    EXPECT_EQ(c->GetCurrHoleHistoryScore(2, -3, 3, 0), -1);
    EXPECT_EQ(c->GetCurrHoleHistoryScore(3, -3, 3, 0), 0) << "only three are kept";
    EXPECT_EQ(c->FindLowestHoleScoreAttempt(), 2);
    // After four attempts the weights sum to less than one: even all-perfect confidences stay below 100.
    const float L = 1.0f + 0.5f + 1.0f / 3 + 0.25f + 0.5f;
    const float w = 1.0f / L;
    auto conf = [&](int32_t s) { return static_cast<float>(Confidence_ScoreToConfidence(s, par)); };
    const int32_t expect = static_cast<int32_t>(conf(0) * w) + static_cast<int32_t>(conf(2) * w / 2) +
                           static_cast<int32_t>(conf(-1) * w / 3) + static_cast<int32_t>(conf(-1) * w / 4) +
                           static_cast<int32_t>(conf(2) * w / 4);
    EXPECT_EQ(c->ComputeHoleHistoryConfidence(2, 3), expect);
    // Bars: 100 x (1 - (v - lo) / (hi - lo)), at least 3; 0 for a missing attempt.
    EXPECT_EQ(c->GetCurrHoleHistoryScore(1, -3, 3, 1), 16);
    EXPECT_EQ(c->GetCurrHoleHistoryScore(0, 0, 6, 1), 100);
    EXPECT_EQ(c->GetHoleWorstScore(-3, 2, 1), 3) << "the worst end of the range gives the shortest bar";
}

TEST_F(ConfidenceTest, CoursesWithoutHistoryReadAndWriteNothing) {
    DiagCapture diag;
    c->bufferCount = 3;
    c->CommitScoreConfidenceBuffer(25, 3, 9, 0);
    c->CommitScoreConfidenceBuffer(2, 18, 9, 0);
    EXPECT_TRUE(diag.contains("course 25 hole 3"));
    EXPECT_EQ(c->bufferCount, 0);
    EXPECT_EQ(c->ComputeHoleHistoryConfidence(25, 0), 0);
    EXPECT_EQ(c->ComputeHoleHistoryConfidence(-1, 0), 0);
    GameMgr()->GetGameData()->currentCourse = 31;
    EXPECT_EQ(c->GetCurrHoleHistoryScore(0, -3, 3, 1), 0);
    EXPECT_EQ(c->GetHoleBestScore(-3, 3, 1), 0);
    EXPECT_EQ(c->FindLowestHoleScoreAttempt(), -1);
    EXPECT_EQ(c->GetShotPath(0, 0), nullptr);
    EXPECT_EQ(c->training.GetNumValidEvents(), 0);
}

TEST_F(ConfidenceTest, CommitKeepsTheBestAttemptsShotsAndTheBufferFollowsTheStrokes) {
    GamePlayer* gp = GetGamePlayer(0);
    gp->hole.strokes[3] = 1;
    const int16_t path[9] = {0, 0, 0, 100, 50, 400, 0, 0, 0};
    c->StoreShotPath(path);
    c->UpdateShotConfidenceStats(3, 1, 90, 0);
    EXPECT_EQ(c->bufferCount, 1);
    // A penalty stroke: the count follows the strokes, the passed record loses its power.
    c->buffer[1].Set(1, 7, 55);
    gp->hole.strokes[3] = 3;
    c->UpdateShotConfidenceStats(5, 2, 70, 0);
    EXPECT_EQ(c->bufferCount, 3);
    EXPECT_EQ(c->buffer[1].Power(), 70) << "the shot went to record 1";
    EXPECT_EQ(c->buffer[2].Power(), 0);
    gp->hole.strokes[3] = 40;
    c->UpdateShotConfidenceStats(5, 2, 70, 0);
    EXPECT_EQ(c->bufferCount, 5) << "never beyond the five records";
    c->UpdateShotConfidenceStats(5, 2, 70, 0);
    EXPECT_EQ(c->bufferCount, 5);
    CommitToPar(-1);
    EXPECT_EQ(c->bufferCount, 0);
    EXPECT_EQ(c->GetShotStatClub(0, 0), 3);
    EXPECT_EQ(c->GetShotStatPower(0, 0), 90);
    EXPECT_EQ(c->GetShotStatShotType(0, 0), 1);
    EXPECT_EQ(c->GetHoleStatNumStrokes(0), std::max(GM_GetHolePar(2, 3) - 1, 0));
    // The end point is empty: the distance runs to the middle point (10, 40 yards away).
    EXPECT_EQ(c->GetShotStatDistance(0, 0), 41);
    EXPECT_EQ(c->GetShotStatDistance(5, 0), 0);
    EXPECT_EQ(c->GetShotStatTotalDistance(1, 0), 41);
    EXPECT_EQ(c->GetShotStatClub(0, 1), 0) << "only the current hole's best attempt holds data";
    // A worse attempt leaves the best one alone.
    c->buffer[0].Set(1, 9, 10);
    CommitToPar(2);
    EXPECT_EQ(c->GetShotStatClub(0, 0), 3);
}

TEST_F(ConfidenceTest, ShotTypesKeepTheirLastFiveAndALongRunAverage) {
    ConfShotTypeRecord& t = c->shotTypes[2];
    // A ball in water scores 0 whatever the shot type.
    Hole();
    Player(0, 0, kLieWater, 0);
    for (int i = 0; i < 7; ++i) c->UpdateShotConfidenceStats(5, 2, 50, 0);
    EXPECT_EQ(t.count, 7);
    EXPECT_EQ(t.ringIndex, 1);
    EXPECT_EQ(c->ComputeShotTypeConfidence(2), 0);
    // A type outside 0 to 5 reaches only the buffer.
    DiagCapture diag;
    c->UpdateShotConfidenceStats(5, 6, 50, 0);
    EXPECT_TRUE(diag.contains("shot type 6"));
    EXPECT_EQ(c->shotTypes[0].count, 0);
    // The long-run average only once a sixth shot arrives: (score + (n - 5) x average) / (n - 4).
    t = ConfShotTypeRecord{};
    t.ringIndex = 4;
    t.count = 5;
    for (int8_t& v : t.last) v = 80;
    t.average = 0;
    GameMgr()->GetGameData()->currentGolfer = 0;
    GetGamePlayerCoreShotInfo(0)->shotType = 2;
    EXPECT_EQ(c->GetCurrShotTypeHistoryScore(0), 80);
    c->UpdateShotConfidenceStats(5, 2, 50, 0);
    EXPECT_EQ(t.average, 0) << "(0 + 0 x 0) / 1";
    EXPECT_EQ(c->FindLowestShotTypeAttempt(), 0);
    t.count = 8;
    t.average = 60;
    for (int8_t& v : t.last) v = 50;
    // n = 8: H = 1 + 1/2 + ... + 1/8; the last five weighted, the rest of the weight on the average.
    float H = 0;
    for (int i = 1; i <= 8; ++i) H += 1.0f / i;
    float rest = 1.0f, sum = 0.0f;
    for (int i = 1; i <= 5; ++i) rest -= (1.0f / H) / i, sum += 50.0f * (1.0f / H) / i;
    EXPECT_EQ(c->ComputeShotTypeConfidence(2), static_cast<int32_t>(sum + rest * 60.0f));
}

TEST_F(ConfidenceTest, ShotScoresOnTheTestHole) {
    Hole();  // the cup at (0, 0, 120)
    struct Case {
        const char* what;
        int32_t type, lie;
        float start[2], ball[2], target[2];
        int32_t score;
    } cases[] = {
        // Holed: 100 - 30 x (6 - G) / 6 for G below 6 yards.
        {"holed from 3 yards", 0, kLieInCup, {0, 117}, {0, 120}, {0, 120}, 85},
        {"holed from 6 yards", 0, kLieInCup, {0, 114}, {0, 120}, {0, 120}, 100},
        {"tap-in from 0 yards", 0, kLieInCup, {0, 120}, {0, 120}, {0, 120}, 70},
        {"in water", 1, kLieWater, {0, -150}, {-50, 30}, {0, 120}, 0},
        {"out of bounds", 3, kLieOutOfBounds, {0, -150}, {300, 30}, {0, 120}, 0},
        // Putt on the green from 10 yards to 1 yard: 75 + 90 - 75.
        {"putt close", 0, kLieGreen, {0, 110}, {0, 119}, {0, 120}, 90},
        // Chip from 30 to 3 yards, ending on the green: 75 + 90 - 70.
        {"chip close", 2, kLieGreen, {0, 90}, {0, 117}, {0, 120}, 95},
        // Pitch from 50 yards ending in the fringe 10 short: 70 - 10 + (80 - 70).
        {"pitch short", 3, kLieFringe, {0, 70}, {0, 110}, {0, 120}, 70},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CoreShotInfo_t* shot = Player(k.start[0], k.start[1], k.lie, 0);
        shot->ball.position[0] = k.ball[0];
        shot->ball.position[2] = k.ball[1];
        shot->target[0] = k.target[0];
        shot->target[2] = k.target[1];
        EXPECT_EQ(c->CalculateShotScore(0, k.type, 5), k.score);
    }
}

TEST_F(ConfidenceTest, OverallIsAQuarterOfTheFourAndNeverAbove75WithoutSkill) {
    EXPECT_EQ(c->ComputeOverallConfidence(), 0) << "not enabled";
    c->overallEnabled = 1;
    c->holeConfidence = 100;
    c->shotConfidence = 100;
    c->riskConfidence = 100;
    EXPECT_EQ(c->ComputeOverallConfidence(), 75);
    EXPECT_EQ(c->overallConfidence, 75);
    c->holeConfidence = 41;
    c->shotConfidence = 0;
    c->riskConfidence = 0;
    EXPECT_EQ(c->ComputeOverallConfidence(), 10);
    // No calculator stored: the risk readers use the program's one.
    EXPECT_EQ(c->calculator.raw(), 0u);
    const int32_t risk = c->ComputeRiskConfidence();
    EXPECT_EQ(risk, static_cast<int32_t>(100.0f * (1.0f - RISK_GetInstancePtr()->Value())));
    EXPECT_EQ(c->GetTotalRisk(), static_cast<int32_t>(100.0f * RISK_GetInstancePtr()->Value()));
}

// ---- training events --------------------------------------------------------------------------------

TEST_F(ConfidenceTest, BadHolesAreListedOnceWithTheirSmallestBadScore) {
    CommitToPar(2);
    EXPECT_EQ(c->training.GetNumValidEvents(), 0) << "one double bogey is not a habit";
    CommitToPar(2);
    ASSERT_EQ(c->training.GetNumValidEvents(), 1);
    const TrainingEvent* e = c->training.GetValidEventPtr(0);
    EXPECT_EQ(e->course, 2);
    EXPECT_EQ(e->hole, 3);
    EXPECT_EQ(e->type, 6);
    EXPECT_EQ(e->value, 2);
    EXPECT_EQ(c->newTrainingEvent, 1);
    CommitToPar(3);
    CommitToPar(3);
    EXPECT_EQ(e->value, 2) << "the last three are 2, 3, 3";
    CommitToPar(4);
    EXPECT_EQ(e->value, 3) << "the last three are all triple bogey or worse";
    CommitToPar(2);
    CommitToPar(2);
    EXPECT_EQ(c->training.GetNumValidEvents(), 1) << "never a second entry for the hole";
    EXPECT_EQ(e->value, 3);
}

TEST_F(ConfidenceTest, PoorShotTypesFillOrReplaceTheirEvent) {
    ConfShotTypeRecord& t = c->shotTypes[3];
    auto rated = [&](std::initializer_list<int> scores) {
        t = ConfShotTypeRecord{};
        t.ringIndex = -1;
        for (int s : scores) t.last[++t.ringIndex] = static_cast<int8_t>(s);
        t.count = static_cast<int8_t>(scores.size());
    };
    GetGamePlayerCoreShotInfo(0)->startPosition[0] = 2.5f;
    rated({70, 40, 45, 90, 30});
    c->CheckAndAddTrainingEvent(4, 7, 3, 30, 0);
    ASSERT_EQ(c->training.GetNumValidEvents(), 1);
    TrainingEvent& e = *c->training.GetValidEventPtr(0);
    EXPECT_EQ(e.value, 30);
    EXPECT_EQ(e.position[0], 80) << "2.5 yards x 32";
    // The same type on another hole replaces it.
    c->CheckAndAddTrainingEvent(5, 1, 3, 20, 0);
    EXPECT_EQ(c->training.GetNumValidEvents(), 1);
    EXPECT_EQ(e.course, 5);
    // A newest rating above the fail mark adds nothing; two failures are not enough.
    c->newTrainingEvent = 0;
    c->CheckAndAddTrainingEvent(5, 1, 2, 60, 0);
    rated({40, 45, 90});
    c->CheckAndAddTrainingEvent(5, 1, 4, 40, 0);
    EXPECT_EQ(c->newTrainingEvent, 0);
    // With all ten in use and none of the type, nothing is added.
    for (TrainingEvent& ev : c->training.events) ev = {1, 1, 6, 3, 0, 0, {}};
    EXPECT_EQ(c->training.GetFirstAvailableEvent(9, 9, 4, 10), -1);
    EXPECT_EQ(c->training.GetFirstAvailableEvent(9, 9, 6, 3), -1);
    EXPECT_EQ(c->training.GetFirstAvailableEvent(1, 1, 6, 4), 0) << "a worse result replaces the listed hole";
    EXPECT_EQ(c->training.GetValidEventPtr(10), nullptr);
}

// ---- saved blocks -----------------------------------------------------------------------------------

TEST(ConfidenceImage, RefusesBlocksWithIndexesOutsideTheirRanges) {
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"hole ring index 3", 2088 * 4 + 116 * 5 + 112, 3},
        {"hole ring index -1", 112, 0xFF},
        {"shot-type ring index 5", 39672 + 9 * 2 + 8, 5},
        {"buffer count 6", 39832, 6},
        {"buffer count -1", 39832, 0xFF},
        {"training hole 18", 39868 + 12 * 4 + 1, 18},
        {"training type 7", 39868 + 12 * 9 + 2, 7},
    };
    auto c = Fresh();
    EXPECT_TRUE(Confidence_CheckImage(Bytes(*c), sizeof *c));
    for (const Case& k : cases) {
        auto bad = Fresh();
        reinterpret_cast<uint8_t*>(bad.get())[k.offset] = k.value;
        DiagCapture diag;
        EXPECT_FALSE(Confidence_CheckImage(Bytes(*bad), sizeof *bad)) << k.what;
        EXPECT_FALSE(diag.lines().empty()) << k.what;
    }
    EXPECT_FALSE(Confidence_CheckImage(Bytes(*c), sizeof *c - 1));
}

}  // namespace

namespace {

// A profile's saved extended block carries the confidence record as its bytes; a bad record refuses the
// block, and the calculator word is neither written nor read.
TEST(ConfidenceImage, TheProfileImageCarriesAndChecksTheRecord) {
    OpenProfilesOnce();
    UserInfo* user = GetUserInfo(0);
    ASSERT_NE(user->GetExtended(), nullptr);
    Confidence* c = reinterpret_cast<Confidence*>(user->GetExtended()->mConfidence);
    c->Init();
    c->holes[3][4].attempts = 9;
    c->calculator = RISK_GetInstancePtr();
    std::vector<uint8_t> image(UserInfoImage_Size(UserInfoBlock::Extended));
    UserInfoImage_Write(*user, UserInfoBlock::Extended, image.data());
    const size_t at = 42900;
    EXPECT_EQ(image[at + 3 * 2088 + 4 * 116], 9);
    EXPECT_EQ(LoadBig<uint32_t>(image.data() + at + 39860), 0u) << "no calculator in a save";
    c->holes[3][4].attempts = 0;
    ASSERT_TRUE(UserInfoImage_Read(*user, UserInfoBlock::Extended, image.data()));
    EXPECT_EQ(c->holes[3][4].attempts, 9);
    EXPECT_EQ(c->calculator.get(), RISK_GetInstancePtr()) << "the profile keeps its own calculator word";
    image[at + 39832] = 6;  // a buffer count of 6
    DiagCapture diag;
    EXPECT_FALSE(UserInfoImage_Read(*user, UserInfoBlock::Extended, image.data()));
    EXPECT_TRUE(diag.contains("buffer count 6"));
    c->Init();
}

}  // namespace
