// The shot replay: the moment's layout against hand-made bytes, capture, a flight replayed bit for bit
// with its taunt wind, the records a replay leaves alone, the saved-replay user choice and the check of
// moments from storage.
#include <cstring>
#include "course/Weather.h"
#include "modes/GameModeSkillz18.h"
#include <vector>

#include "tests/golfer/SwingFixture.h"

namespace {

class ReplayTest : public SwingTest {
protected:
    void SetUp() override {
        SwingTest::SetUp();
        for (uint8_t slot = 0; slot < 4; ++slot) ResetProfile(slot);
        REPLAY_InitModule();
        ASSERT_NE(gReplayMgr, nullptr);
        P().CreatePlayer(0, 10, 0, 0, 0, 0, 0);
        P().replayWord = 0;
        gg.sixteenthFrames[1] = 1000;
    }
    void TearDown() override {
        REPLAY_CloseModule();
        gg.replaying = 0;
        for (uint8_t slot = 0; slot < 4; ++slot) ResetProfile(slot);
        SwingTest::TearDown();
    }
    // A small flight that, like the ball physics, draws one random value per step and bends the ball
    // with the taunt wind: the live sums while recording, the moment's while a replay runs. Returns the
    // ball's bytes after every step.
    std::vector<uint8_t> Fly(int frames, float liveScale) {
        PhysicsBall_t& ball = Shot().ball;
        ball.velocity[0] = 0.1f * static_cast<float>(Misc_RandFunc(static_cast<eRandomType>(0)) & 0xFF);
        ball.velocity[2] = 30.0f;
        std::vector<uint8_t> trace;
        for (int f = 0; f < frames; ++f) {
            float a = 0.0f, b = 0.0f;
            if (!REPLAY_PlayTauntWind(&a, &b)) {
                a = liveScale * 0.01f * static_cast<float>(f % 7);
                b = -liveScale * 0.02f * static_cast<float>(f % 5);
                if (!REPLAY_RecordTauntWind(a, b)) a = b = 0.0f;
            }
            const float bounce =
                static_cast<float>(Misc_RandFunc(static_cast<eRandomType>(0)) & 0x3FF) * 1e-4f;
            ball.position[0] += (ball.velocity[0] + ball.velocity[2] * a) / 36.0f + bounce;
            ball.position[2] += (ball.velocity[2] * (1.0f + b)) / 36.0f;
            const auto* bytes = reinterpret_cast<const uint8_t*>(&ball);
            trace.insert(trace.end(), bytes, bytes + sizeof ball);
            ++gg.sixteenthFrames[1];
        }
        return trace;
    }
    UserInfo* Slot(int32_t s) { return USERMgr()->GetUserInfoSlot(s, 1); }
    uint8_t* MomentBytes() { return reinterpret_cast<uint8_t*>(&currentReplayMoment); }
};

TEST_F(ReplayTest, CaptureFillsTheMomentAtItsOffsets) {
    IGameData& data = game();
    data.currentCourse = 5;
    data.currentHole = 17;
    data.currentHoleIndex = 2;
    data.flagPosition[2] = 3;
    P().hole.strokes[2] = 4;
    gg.teeColour[0] = 2;
    gg.courseSetting = 2;  // stored as 4
    gg.specialCourse[1] = 1;
    gg.expertMode = 1;
    gg.timeOfDayHour = 14;
    gg.timeOfDayMinute = -5;
    physicsWindDirection = 7;
    physicsWindSpeed = 2.5f;
    gCurGreenSpeed = 1.0f;
    gCurGreenBounceOffset = -0.5f;
    WE_gWeatherMgr.fRainIntensity = 0.257f;
    const float savedRingScale = GameModeSkillz18::m_ringScale;
    GameModeSkillz18::m_ringScale = 0.75f;  // the skills course's ring scale is kept with the moment
    Shot().ball.flags = 0x11223344u;
    Misc_SetSeedFunc(static_cast<eRandomType>(0), 77);
    const uint32_t seed = Misc_RandFunc(static_cast<eRandomType>(0));
    Misc_SetSeedFunc(static_cast<eRandomType>(0), 77);
    std::memset(&currentReplayMoment, 0xEE, sizeof currentReplayMoment);
    REPLAY_CaptureMoment(0, currentReplayMoment);
    EXPECT_EQ(static_cast<uint32_t>(gg.shotSeed), seed);

    struct Bytes {
        uint32_t offset;
        std::vector<uint8_t> expected;
    } table[] = {
        {0, {uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), uint8_t(seed)}},
        {4, {0xEE, 0xEE, 0xEE, 0xEE}},  // not written
        {16, {10}},                     // the golfer number: the golfer record's first byte
        {4360, {0, 0, 0, 5}},
        {4364, {0, 17, 2, 3}},  // hole, tee, flag
        {4368, {0, 0, 0, 0, 0, 0, 0, 0}},
        {4376, {1, 0xEE, 0, 4, 0, 25, 0, 7}},  // valid, course setting 2 as 4, weather 25, wind 7
        {4384, {0x3F, 0x80, 0, 0}},
        {4404, {0, 4}},
        {4408, {0xBF, 0, 0, 0}},
        {4416, {1, 0}},
        {4449, {1, 14, 0xFB, 0}},  // expert, time of day 14 and -5, season 0
        {4456, {0x40, 0x20, 0, 0}},
        {4468, {0x3F, 0x40, 0, 0, 0x11, 0x22, 0x33, 0x44, 0, 0, 0x03, 0xE8}},  // ring scale, flags, frame
        {4360 - 8, {0, 0, 0, 0, 0, 0, 0, 0}},  // the image slot's last 8 bytes
    };
    for (const Bytes& b : table)
        for (size_t i = 0; i < b.expected.size(); ++i)
            EXPECT_EQ(MomentBytes()[b.offset + i], b.expected[i]) << b.offset << "+" << i;
    Player_MC_t image{};
    P().CopyToMemoryCardData(&image);
    EXPECT_EQ(std::memcmp(currentReplayMoment.player, image.bytes, sizeof image.bytes), 0);
    WE_gWeatherMgr = {};
    GameModeSkillz18::m_ringScale = savedRingScale;
}

TEST_F(ReplayTest, OnlyHumanShotsThatAreNotTapInsGetAMoment) {
    currentReplayMoment.valid = 1;
    P().replayWord = 8;  // a tap-in
    REPLAY_CaptureMoment(0, currentReplayMoment);
    EXPECT_EQ(currentReplayMoment.valid, 0);
    P().replayWord = 0;
    Shot().controller = kCtrlComputer;
    REPLAY_CaptureMoment(0, currentReplayMoment);
    EXPECT_EQ(currentReplayMoment.valid, 0);
    Shot().controller = 0;
    // A created golfer's moment carries the user's name.
    reinterpret_cast<uint8_t*>(&P().golfer)[0] = 61;
    Slot(0)->SetUserName("Marlowe");
    REPLAY_CaptureMoment(0, currentReplayMoment);
    EXPECT_EQ(currentReplayMoment.valid, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(MomentBytes() + 82), "Marlowe");
}

TEST_F(ReplayTest, AReloadedMomentReplaysTheFlightBitForBitTauntWindIncluded) {
    Misc_SetSeedFunc(static_cast<eRandomType>(0), 31337);
    REPLAY_Save(0);
    ASSERT_EQ(currentReplayMoment.valid, 1);
    const std::vector<uint8_t> live = Fly(620, 1.0f);  // past the 500 recorded frames
    EXPECT_NE(static_cast<float>(currentReplayMoment.tauntA[3]), 0.0f);
    EXPECT_FALSE(REPLAY_RecordTauntWind(1.0f, 1.0f));  // frame 620: past the record, no live taunt

    // To bytes and back, as the replay save does.
    std::vector<uint8_t> saved(MomentBytes(), MomentBytes() + sizeof currentReplayMoment);
    std::memset(&currentReplayMoment, 0, sizeof currentReplayMoment);
    std::memcpy(&currentReplayMoment, saved.data(), saved.size());
    ASSERT_TRUE(REPLAY_CheckMoment(currentReplayMoment));

    for (int run = 0; run < 2; ++run) {
        Misc_SetSeedFunc(static_cast<eRandomType>(0), 5 + run);  // whatever the stream held
        REPLAY_Play(0);
        ASSERT_EQ(gg.replaying, 1);
        EXPECT_EQ(P().replayWord & 1, 1);
        const std::vector<uint8_t> again = Fly(620, 3.0f);  // live taunts differ and are ignored
        EXPECT_EQ(again, live) << run;
        REPLAY_Stop();
        EXPECT_EQ(gg.replaying, 0);
    }
}

TEST_F(ReplayTest, WatchingAReplayLeavesRecordsUserAndCountersAsTheyWere) {
    gg.records[100] = 5;
    *gReplayMessageCounters[0] = 3;
    *gReplayMessageCounters[19] = 2;
    Slot(0)->SetUserName("Before");
    REPLAY_Save(0);
    // The shot changes them; the replay puts them back, and so does a restore after it.
    for (int pass = 0; pass < 2; ++pass) {
        gg.records[100] = 9;
        *gReplayMessageCounters[0] = 7;
        *gReplayMessageCounters[19] = 0;
        Slot(0)->SetUserName("After");
        Shot().ball.position[0] = 123.0f;
        if (pass == 0)
            REPLAY_Play(0);
        else
            REPLAY_Restore(0);
        EXPECT_EQ(gg.records[100], 5) << pass;
        EXPECT_EQ(*gReplayMessageCounters[0], 3) << pass;
        EXPECT_EQ(*gReplayMessageCounters[19], 2) << pass;
        EXPECT_STREQ(Slot(0)->GetUserName(), "Before") << pass;
        EXPECT_EQ(Shot().ball.position[0], 0.0f) << pass;
    }
    *gReplayMessageCounters[0] = *gReplayMessageCounters[19] = 0;
}

TEST_F(ReplayTest, WithoutAManagerSavePlayAndRestoreWriteNothingThroughIt) {
    REPLAY_CloseModule();
    ASSERT_EQ(gReplayMgr, nullptr);
    currentReplayMoment.valid = 1;
    currentReplayMoment.seed = 5u;
    diag_.clear();
    REPLAY_Save(0);
    EXPECT_EQ(static_cast<uint32_t>(currentReplayMoment.seed), 5u);  // nothing captured
    Shot().ball.position[0] = 50.0f;
    REPLAY_Play(0);
    REPLAY_Restore(0);
    EXPECT_EQ(gg.replaying, 0);
    EXPECT_EQ(Shot().ball.position[0], 50.0f);
    EXPECT_EQ(diag_.lines().size(), 3u);
    REPLAY_InitModule();
}

TEST_F(ReplayTest, ChoosingTheUserOfALoadedReplay) {
    auto load = [this](const char* name, bool terminated) {
        REPLAY_CaptureMoment(0, currentReplayMoment);
        MomentBytes()[16] = 61;
        std::memset(MomentBytes() + 82, 'x', 32);
        std::memcpy(MomentBytes() + 82, name, std::strlen(name) + (terminated ? 1 : 0));
    };
    for (int32_t s = 0; s < 4; ++s) Slot(s)->mValid = 0;
    Slot(1)->mValid = 1;
    Slot(1)->SetUserName("Alpha");
    Slot(2)->mValid = 1;
    Slot(2)->SetUserName("Bravo");
    RoundPlayers& round = USERMgr()->GetRoundPlayers();

    load("bravo", true);  // found, without regard to case
    REPLAY_ChooseUser();
    EXPECT_EQ(gg.golfer[0], 61);
    EXPECT_EQ(USERMgr()->GetUserInfo(0), Slot(2));
    EXPECT_STREQ(round.GetSingleRoundPlayer(0)->mUserName, "bravo");
    EXPECT_EQ(round.mNumPlayers, 1);

    ResetProfile(0);
    USERMgr()->RestoreUserInfoPointersForRound(1);
    for (int32_t s = 0; s < 4; ++s) USERMgr()->mSlotPlayerNumber[s] = s;
    load("Charlie", false);  // not loaded, and a name that fills all 32 bytes
    REPLAY_ChooseUser();
    EXPECT_EQ(gg.golfer[0], 61);
    EXPECT_STREQ(round.GetSingleRoundPlayer(0)->mUserName, "Alpha");

    USERMgr()->RestoreUserInfoPointersForRound(1);
    for (int32_t s = 0; s < 4; ++s) USERMgr()->mSlotPlayerNumber[s] = s;
    Slot(1)->mValid = Slot(2)->mValid = 0;
    load("Charlie", true);
    REPLAY_ChooseUser();
    EXPECT_EQ(gg.golfer[0], 0);
    EXPECT_EQ(round.GetSingleRoundPlayer(0)->mIsGuest, 1);
    USERMgr()->RestoreUserInfoPointersForRound(1);
}

TEST_F(ReplayTest, AMomentFromStorageIsCheckedFieldByField) {
    REPLAY_CaptureMoment(0, currentReplayMoment);
    const REPLAY_MOMENT_t good = currentReplayMoment;
    ASSERT_TRUE(REPLAY_CheckMoment(good));
    const float nan = std::nanf("");
    struct Case {
        const char* field;
        void (*spoil)(REPLAY_MOMENT_t&);
    } cases[] = {
        {"valid", [](REPLAY_MOMENT_t& m) { m.valid = 2; }},
        {"golfer", [](REPLAY_MOMENT_t& m) { reinterpret_cast<uint8_t*>(&m)[16] = 69; }},
        {"controller",
         [](REPLAY_MOMENT_t& m) { StoreBig<uint32_t>(reinterpret_cast<uint8_t*>(&m) + 672, 10); }},
        {"tee", [](REPLAY_MOMENT_t& m) { m.tee = 4; }},
        {"flag", [](REPLAY_MOMENT_t& m) { m.flag = 200; }},
        {"hole", [](REPLAY_MOMENT_t& m) { m.hole = 18; }},
        {"hole", [](REPLAY_MOMENT_t& m) { m.hole = -1; }},
        {"wind_direction", [](REPLAY_MOMENT_t& m) { m.windDirection = 8; }},
        {"season", [](REPLAY_MOMENT_t& m) { m.season = 4; }},
        {"course", [](REPLAY_MOMENT_t& m) { m.course = -1; }},
        {"wind_speed", [](REPLAY_MOMENT_t& m) { m.windSpeed = std::nanf(""); }},
        {"green_hardness", [](REPLAY_MOMENT_t& m) { m.greenHardness = INFINITY; }},
        {"taunt", [](REPLAY_MOMENT_t& m) { m.tauntB[499] = std::nanf(""); }},
    };
    (void)nan;
    for (const Case& c : cases) {
        currentReplayMoment = good;
        c.spoil(currentReplayMoment);
        diag_.clear();
        EXPECT_FALSE(REPLAY_CheckMoment(currentReplayMoment)) << c.field;
        EXPECT_TRUE(diag_.contains(c.field)) << c.field;
        REPLAY_ChooseUser();  // a failing moment is marked invalid
        EXPECT_EQ(currentReplayMoment.valid, 0) << c.field;
    }
    // With a course table loaded, the course must be one of its rows.
    LoadPlainCourses(3);
    currentReplayMoment = good;
    currentReplayMoment.course = 3;
    EXPECT_FALSE(REPLAY_CheckMoment(currentReplayMoment));
    currentReplayMoment.course = 2;
    EXPECT_TRUE(REPLAY_CheckMoment(currentReplayMoment));
}

}  // namespace
